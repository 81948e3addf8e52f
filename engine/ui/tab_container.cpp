/*
 * Shows one child control at a time under a row of tabs. The pages are the child controls in
 * order, and tabs, titles and _current all refer to them by index. A click goes through
 * _gui_input() to set_current_tab(), which only records the choice and queues a layout; _sort()
 * then shows the chosen page and hides the others. tab_rects() is the one source of tab positions
 * for measuring, drawing and hit testing, so these agree.
 */
#include "engine/ui/tab_container.h"

#include <algorithm>
#include <cmath>

#include "engine/render/font.h"
#include "engine/ui/style_box.h"

TabContainer::TabContainer() {
    set_mouse_filter(MouseFilter::STOP);
}

std::vector<Control*> TabContainer::_pages() const {
    return child_controls();
}

int TabContainer::tab_count() const {
    return static_cast<int>(_pages().size());
}

Control* TabContainer::tab_control(int index) const {
    const auto pages = _pages();
    if (index < 0 || index >= static_cast<int>(pages.size())) return nullptr;
    return pages[static_cast<size_t>(index)];
}

void TabContainer::set_tab_title(int index, std::string title) {
    if (index < 0) return;
    // A title may be set before its page exists. Setting index 2 on an empty list makes three
    // entries, and the blank ones fall back to the control's name in tab_title().
    if (static_cast<size_t>(index) >= _titles.size())
        _titles.resize(static_cast<size_t>(index) + 1);
    _titles[static_cast<size_t>(index)] = std::move(title);
    update_minimum_size();
    queue_redraw();
}

std::string TabContainer::tab_title(int index) const {
    if (index >= 0 && static_cast<size_t>(index) < _titles.size() &&
        !_titles[static_cast<size_t>(index)].empty())
        return _titles[static_cast<size_t>(index)];
    Control* c = tab_control(index);
    return c ? c->name() : std::string();
}

void TabContainer::set_current_tab(int index) {
    const int n = tab_count();
    if (n == 0 || index < 0 || index >= n) return;
    const bool changed = index != _current;
    _current = index;
    queue_layout();
    queue_redraw();
    // Emitted last, so that a handler already finds the new index in _current, and only on a real
    // change.
    if (changed) tab_changed.emit(index);
}

void TabContainer::set_tabs_visible(bool on) {
    if (on == _tabs_visible) return;
    _tabs_visible = on;
    // Hidden tabs have no rectangles, so an old hover index would point at nothing.
    _hover_tab = -1;
    update_minimum_size();
    queue_layout();
    queue_redraw();
}

float TabContainer::_tab_height() const {
    // Zero height lets the panel start at the top edge when the tabs are hidden.
    if (!_tabs_visible) return 0.0f;
    const auto font = theme_font();
    const float text = font ? font->line_height(theme_font_size()) : 0.0f;
    return std::ceil(text + theme_stylebox("tab_selected").minimum_size().y);
}

float TabContainer::_tab_width(int index) const {
    const auto font = theme_font();
    const float text = font ? font->string_width(tr(tab_title(index)), theme_font_size()) : 0.0f;
    // Measured with the selected style for every tab, so that selecting one does not shift the
    // row. The title is translated first, as in draw(), to fit the text really shown.
    return std::ceil(text + theme_stylebox("tab_selected").minimum_size().x);
}

std::vector<Rect2> TabContainer::tab_rects() const {
    std::vector<Rect2> out;
    if (!_tabs_visible) return out;
    const float h = _tab_height();
    const float gap = theme_constant("tab_separation");
    float x = 0;
    for (int i = 0; i < tab_count(); ++i) {
        const float w = _tab_width(i);
        out.emplace_back(x, 0, w, h);
        // Widths of 40 and 50 with a gap of 4 give tabs at 0 to 40 and 44 to 94. The minimum width
        // uses the tabs' ends, so the gap after the last one does not count.
        x += w + gap;
    }
    return out;
}

Vec2 TabContainer::_minimum_size() const {
    Vec2 page;
    // Every page counts, shown or not, so that switching tabs does not resize the container.
    for (Control* c : _pages()) {
        const Vec2 m = c->combined_minimum_size();
        page = {std::max(page.x, m.x), std::max(page.y, m.y)};
    }
    page = page + theme_stylebox("panel").minimum_size();
    float tabs = 0;
    for (const Rect2& r : tab_rects())
        tabs = std::max(tabs, r.end().x);
    return {std::max(page.x, tabs), page.y + _tab_height()};
}

void TabContainer::_sort() {
    const auto pages = _pages();
    if (pages.empty()) return;
    // Removed pages can leave the index too high: 3 with two pages left becomes 1. The return
    // above matters here, as std::clamp needs a lower bound no greater than the upper.
    _current = std::clamp(_current, 0, static_cast<int>(pages.size()) - 1);
    const float th = _tab_height();
    const Rect2 area =
        theme_stylebox("panel").content_rect(Rect2(0, th, size().x, std::max(0.0f, size().y - th)));
    for (size_t i = 0; i < pages.size(); ++i) {
        const bool current = static_cast<int>(i) == _current;
        if (pages[i]->is_visible() != current) pages[i]->set_visible(current);
        // Hidden pages are not placed; each gets its rectangle when a layout finds it current.
        if (current) fit_child_in_rect(pages[i], area);
    }
}

void TabContainer::draw() {
    const float th = _tab_height();
    theme_stylebox("panel").draw(*this, Rect2(0, th, size().x, std::max(0.0f, size().y - th)));
    const auto font = theme_font();
    const float fs = theme_font_size();
    const auto rects = tab_rects();
    for (size_t i = 0; i < rects.size(); ++i) {
        const int idx = static_cast<int>(i);
        const bool sel = idx == _current;
        // Selection wins over hover, and a theme without a hover style falls back to the
        // unselected one.
        const char* style = sel ? "tab_selected"
                            : (idx == _hover_tab && has_theme_stylebox("tab_hovered"))
                                ? "tab_hovered"
                                : "tab_unselected";
        const StyleBox& sb = theme_stylebox(style);
        sb.draw(*this, rects[i]);
        if (!font) continue;
        TextStyle ts;
        ts.size = fs;
        ts.color = theme_color(sel ? "font_selected_color" : "font_unselected_color");
        const Rect2 inner = sb.content_rect(rects[i]);
        draw_string(font, inner.position, tr(tab_title(idx)), ts);
    }
}

void TabContainer::_gui_input(InputEvent& e) {
    if (e.kind == InputEvent::Kind::MOUSE_MOTION || e.kind == InputEvent::Kind::MOUSE_BUTTON) {
        const auto rects = tab_rects();
        // Worked out on button events as well as motion, so a press with no motion before it still
        // finds its tab. Off the tabs it stays -1, which clears the highlight.
        int over = -1;
        for (size_t i = 0; i < rects.size(); ++i) {
            if (rects[i].has_point(e.position)) over = static_cast<int>(i);
        }
        if (over != _hover_tab) {
            _hover_tab = over;
            queue_redraw();
        }
        // Only a left press on a tab is accepted.
        if (e.is_button(MouseButton::LEFT, true) && over >= 0) {
            set_current_tab(over);
            accept_event();
        }
    }
}
