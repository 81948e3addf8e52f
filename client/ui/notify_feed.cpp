/*
 * Keeps a bounded list of coloured notice lines in a scrolling column and restyles it between a
 * docked and a floating look. Each posted text passes the repeat check, becomes a label at the end
 * of the list, and pushes out the oldest once there are too many. Visibility is then worked out
 * again for the lines kept, and one scroll to the bottom is left for the end of the frame. _lines
 * mirrors the labels of _list in the same order, which the index-based getters rely on.
 */
#include "client/ui/notify_feed.h"

#include <memory>

#include "client/ui/ui_kit.h"
#include "engine/core/clock.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_area.h"
#include "engine/ui/style_box_empty.h"
#include "engine/ui/style_box_flat.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/vbox_container.h"

NotifyFeed::NotifyFeed() {
    set_mouse_filter(MouseFilter::IGNORE);
    auto* column = Node::add<VBoxContainer>();
    column->set_separation(2);
    column->set_mouse_filter(MouseFilter::IGNORE);
    _title = static_cast<Label*>(column->add_child(UiKit::label("Notificações", 8, UiKit::GOLD)));
    _scroll = column->add<ScrollArea>();
    _scroll->set_horizontal_mode(ScrollArea::Mode::DISABLED);
    _scroll->set_vertical_mode(ScrollArea::Mode::NEVER);
    _scroll->set_mouse_filter(MouseFilter::IGNORE);
    _scroll->set_v_size_flags(SIZE_EXPAND_FILL);
    _list = _scroll->add<VBoxContainer>();
    _list->set_separation(1);
    _list->set_mouse_filter(MouseFilter::IGNORE);
    _list->set_h_size_flags(SIZE_EXPAND_FILL);
    // Last, because it shows or hides _title, which must exist by then.
    set_docked(true);
}

void NotifyFeed::enter_tree() {
    PanelContainer::enter_tree();
    if (!is_in_group(GROUP)) add_to_group(std::string(GROUP));
}

void NotifyFeed::add(std::string_view text, Color color) {
    const int64_t now = Clock::ticks_ms();
    // Only the latest accepted text is compared, so A, B, A within a second all appear. A repeat
    // 999 ms after the showing is dropped, one at 1000 ms is posted.
    if (text == _last_text && now - _last_ms < REPEAT_MS) return;
    _last_text = std::string(text);
    _last_ms = now;
    _add_line(text, color);
    _apply_visibility();
    _scroll_to_end_next_frame();
}

void NotifyFeed::add_lines(const std::vector<std::string>& texts, Color color) {
    if (texts.size() <= size_t(MAX_LINES)) {
        for (const std::string& text : texts)
            add(text, color);
        return;
    }
    // One place is kept for the count: 45 texts give the first 39 and then "+6", which makes 40
    // lines. Every line goes through add, so equal neighbours still merge.
    const size_t shown = size_t(MAX_LINES) - 1;
    for (size_t i = 0; i < shown; ++i)
        add(texts[i], color);
    add("+" + std::to_string(texts.size() - shown), color);
}

void NotifyFeed::_add_line(std::string_view text, Color color) {
    auto label = UiKit::label(UiKit::printable(text, MAX_LINE_BYTES, true), 8, color);
    label->set_autowrap(true);
    // The outline is fixed when the line is made; set_docked changes the frame, title and
    // visibility but leaves existing labels as they are.
    label->set_outline(_docked ? 0 : 3, OUTLINE);
    label->set_mouse_filter(MouseFilter::IGNORE);
    label->set_h_size_flags(SIZE_EXPAND_FILL);
    _lines.push_back(static_cast<Label*>(_list->add_child(std::move(label))));
    while (_lines.size() > size_t(MAX_LINES)) {
        // The label leaves the list and the deque together, so that no index leads to a label
        // already taken out.
        _list->remove_child(_lines.front());
        _lines.pop_front();
    }
}

void NotifyFeed::set_docked(bool on) {
    _docked = on;
    if (on) {
        add_theme_stylebox_override(
            "panel", UiKit::style("inset", UiKit::_box(Color::from_rgba8(0x16, 0x15, 0x1a),
                                                       UiKit::EDGE, 1, 4)));
    } else {
        add_theme_stylebox_override("panel", std::make_shared<StyleBoxEmpty>());
    }
    _title->set_visible(on);
    _apply_visibility();
}

void NotifyFeed::_apply_visibility() {
    for (size_t i = 0; i < _lines.size(); ++i)
        _lines[i]->set_visible(line_visible(i));
}

void NotifyFeed::_scroll_to_end_next_frame() {
    // The new line has its size once this frame's layout has run.
    if (_scroll_pending) return;
    _scroll_pending = true;
    auto once = std::make_shared<Connection>();
    *once = SceneTree::instance().frame_ended.connect(this, [this, once] {
        // Makes the connection one-shot. The shared pointer lets the handler reach its own
        // connection, which is only assigned after the lambda has been built.
        once->disconnect();
        _scroll_pending = false;
        // The layout is brought up to date first, because max_scroll depends on the height of the
        // new lines.
        UiRoot::instance().update_layout();
        _scroll->set_scroll_vertical(_scroll->max_scroll().y);
    });
}

const std::string& NotifyFeed::line_text(size_t i) const {
    // Static, so that the reference returned for an index out of range stays valid after the call.
    static const std::string none;
    return i < _lines.size() ? _lines[i]->text() : none;
}

Color NotifyFeed::line_color(size_t i) const {
    return i < _lines.size() ? _lines[i]->theme_color("font_color") : Color();
}

int NotifyFeed::line_outline(size_t i) const {
    return i < _lines.size() ? int(_lines[i]->theme_constant("outline_size")) : 0;
}

bool NotifyFeed::line_visible(size_t i) const {
    if (i >= _lines.size()) return false;
    // With 5 lines, floating shows indexes 2, 3 and 4. Adding on the left avoids size() - 3, which
    // would wrap round in unsigned arithmetic with fewer than 3 lines.
    return _docked || i + FLOATING_LINES >= _lines.size();
}
