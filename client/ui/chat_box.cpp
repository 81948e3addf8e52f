/*
 * Keeps recent chat lines of every channel in one bounded queue and draws the selected channel
 * either as a short strip of newest lines or as a window with tabs, a scrolling history and an
 * input row. New lines go through add_message(), which updates the queue, the unread marks and
 * whichever view is showing. The selected channel, the open flag and the docked flag together
 * decide what is visible, so the methods changing them also rebuild the views. Typed text leaves
 * through the message_sent signal. While the box is open and undocked on a phone, process() refits
 * the window above the on-screen keyboard every frame.
 */
#include "client/ui/chat_box.h"

#include <algorithm>
#include <memory>

#include "client/core/game_data.h"
#include "client/core/screen_fit.h"
#include "engine/core/scene_tree.h"
#include "engine/io/json.h"
#include "engine/ui/button.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/panel.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/scroll_area.h"
#include "engine/ui/style_box_empty.h"
#include "engine/ui/style_box_flat.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/vbox_container.h"

namespace {

constexpr std::string_view PLACEHOLDER = "Mensagem (Enter envia)";
constexpr std::string_view PLACEHOLDER_READ_ONLY = "Só leitura";

std::shared_ptr<StyleBox> window_style() {
    return UiKit::style("panel", UiKit::_box(UiKit::PANEL, UiKit::EDGE, 1, 6));
}

}  // namespace

// A limit outside 1 to 10000 is replaced by the default instead of being clamped: 0 and 10001 both
// give DEFAULT_MAX_CHARS.
int ChatBox::say_max_chars() {
    const Json& limits = jobj(GameData::instance().protocol, "limits");
    const int64_t n = jint(limits, "say_max_chars", DEFAULT_MAX_CHARS);
    return n > 0 && n <= 10000 ? int(n) : DEFAULT_MAX_CHARS;
}

ChatBox::ChatBox() {
    set_mouse_filter(MouseFilter::IGNORE);

    _preview_back = add<Panel>();
    auto back = std::make_shared<StyleBoxFlat>();
    back->set_bg_color(PREVIEW_BACK);
    back->set_corner_radius_all(3);
    _preview_back->add_theme_stylebox_override("panel", back);
    _preview_back->set_anchors_and_offsets_preset(Preset::FULL_RECT);
    _preview_back->set_visible(false);
    // The preview labels and their container ignore the mouse, so a press on the strip lands on
    // this panel and opens the chat.
    _preview_back->gui_input.connect(this, [this](const InputEvent& e) {
        if (!e.is_button(MouseButton::LEFT, true)) return;
        _preview_back->accept_event();
        open_chat();
    });

    _preview = add<VBoxContainer>();
    _preview->set_separation(0);
    _preview->set_mouse_filter(MouseFilter::IGNORE);
    _preview->set_anchors_preset(Preset::FULL_RECT);
    _preview->set_offsets(4, 1, -4, 0);

    _window = add<PanelContainer>();
    _window->add_theme_stylebox_override("panel", window_style());
    auto* column = _window->add<VBoxContainer>();
    column->set_separation(2);

    auto* tabs = column->add<HBoxContainer>();
    tabs->set_separation(2);
    for (size_t i = 0; i < CHANNELS.size(); ++i) {
        auto* b = tabs->add<Button>(std::string(CHANNELS[i].label));
        b->set_font_size(7);
        b->set_custom_minimum_size({0, 16});
        b->set_h_size_flags(SIZE_EXPAND_FILL);
        b->set_clip_text(true);
        b->set_tooltip_text(std::string(CHANNELS[i].label));
        // The handler captures its own copy of the id, which outlives this loop iteration.
        const std::string id(CHANNELS[i].id);
        b->pressed.connect(this, [this, id] { set_channel(id); });
        _tabs[i] = b;
    }

    _history = column->add<ScrollArea>();
    _history->set_horizontal_mode(ScrollArea::Mode::DISABLED);
    _history->set_vertical_mode(ScrollArea::Mode::AUTO);
    _history->set_v_size_flags(SIZE_EXPAND_FILL);
    _history_list = _history->add<VBoxContainer>();
    _history_list->set_separation(1);
    _history_list->set_h_size_flags(SIZE_EXPAND_FILL);
    _history_list->set_mouse_filter(MouseFilter::IGNORE);

    auto* row = column->add<HBoxContainer>();
    row->set_separation(4);
    _to = static_cast<LineEdit*>(row->add_child(UiKit::line_edit("Para (nome)")));
    _to->set_custom_minimum_size({90, float(UiKit::TOUCH_HEIGHT)});
    _to->set_visible(false);
    _msg = static_cast<LineEdit*>(row->add_child(UiKit::line_edit(std::string(PLACEHOLDER))));
    _msg->set_h_size_flags(SIZE_EXPAND_FILL);
    // The limit is read once, while the box is built, so the protocol data must be loaded by then
    // for its value to count.
    _msg->set_max_length(size_t(say_max_chars()));
    _msg->text_submitted.connect(this, [this](const std::string&) { _submit(); });
    _send = static_cast<Button*>(row->add_child(UiKit::button("Enviar", 52)));
    _send->pressed.connect(this, [this] { _submit(); });
    _close = static_cast<Button*>(row->add_child(UiKit::button("X", UiKit::TOUCH_HEIGHT)));
    _close->pressed.connect(this, [this] { close_chat(); });

    _place_window();
    _window->set_visible(false);
    _refresh_tabs();
}

// ---- Lines ------------------------------------------------------------------------------

void ChatBox::add_message(std::string_view speaker, std::string_view text, Color color,
                          std::string_view channel) {
    // A line without a speaker is stored without the colon prefix. The byte limit below applies to
    // the composed line, so a long speaker name leaves less room for the text.
    std::string composed =
        speaker.empty() ? std::string(text) : std::string(speaker) + ": " + std::string(text);
    _lines.push_back({UiKit::printable(composed, MAX_LINE_BYTES), color, std::string(channel)});
    while (_lines.size() > size_t(KEEP))
        _lines.pop_front();
    const Line& line = _lines.back();
    // Only lines for other channels become unread. One for the selected channel does not, even
    // while the window is closed, because the preview strip shows it.
    if (line.channel != _channel) {
        _unread.insert(line.channel);
        _refresh_tabs();
    }
    _refresh_preview();
    // The history is extended only while the window shows. While it is closed the list goes stale,
    // which is why open_chat() rebuilds it.
    if ((_open || _docked) && line.channel == _channel) {
        _append_history(line);
        _scroll_to_end_next_frame();
    }
}

void ChatBox::private_received(std::string_view from, std::string_view text) {
    // The sender becomes the recipient only when the field is blank, so an incoming message never
    // redirects a reply already addressed to someone else.
    if (UiKit::trimmed(_to->text()).empty()) _to->set_text(UiKit::printable(from, MAX_NAME_BYTES));
    add_message(from, text, UiKit::GOLD, "privado");
}

void ChatBox::whisper(std::string_view name) {
    // The name is filled in before open_chat(), which puts the focus on the message field when a
    // recipient is present and on the recipient field when it is blank.
    _to->set_text(UiKit::printable(name, MAX_NAME_BYTES));
    set_channel("privado");
    open_chat();
}

std::unique_ptr<Label> ChatBox::_line_label(const Line& line, bool one_line) const {
    auto label = UiKit::label(line.text, 8, line.color);
    // Players' texts appear exactly as typed.
    label->set_auto_translate(false);
    if (one_line) {
        label->set_ellipsis(true);
        label->set_clip_contents(true);
    } else {
        label->set_autowrap(true);
    }
    label->set_outline(3, OUTLINE);
    label->set_mouse_filter(MouseFilter::IGNORE);
    label->set_h_size_flags(SIZE_EXPAND_FILL);
    return label;
}

void ChatBox::_append_history(const Line& line) {
    _history_list->add_child(_line_label(line, false));
    // Child 0 is the oldest label, so trimming from the front keeps the newest HISTORY lines.
    while (_history_list->child_count() > size_t(HISTORY))
        _history_list->remove_child(_history_list->child(0));
}

void ChatBox::_rebuild_history() {
    while (_history_list->child_count() > 0)
        _history_list->remove_child(_history_list->child(0));
    // Matching lines are collected from the newest backwards and then added in reverse, so the
    // list reads oldest to newest. With a limit of 2 and lines a, b, c, it collects c, b and shows
    // b, c. The pointers stay valid because the queue is not changed in between.
    std::vector<const Line*> mine;
    for (auto it = _lines.rbegin(); it != _lines.rend() && mine.size() < size_t(HISTORY); ++it)
        if (it->channel == _channel) mine.push_back(&*it);
    for (auto it = mine.rbegin(); it != mine.rend(); ++it)
        _history_list->add_child(_line_label(**it, false));
    _scroll_to_end_next_frame();
}

void ChatBox::_scroll_to_end_next_frame() {
    // The labels have their sizes once this frame's layout has run.
    auto once = std::make_shared<Connection>();
    *once = SceneTree::instance().frame_ended.connect(this, [this, once] {
        once->disconnect();
        // The box may have left the tree between the request and the end of the frame.
        if (!is_inside_tree()) return;
        UiRoot::instance().update_layout();
        _history->set_scroll_vertical(_history->max_scroll().y);
    });
}

void ChatBox::_refresh_preview() {
    while (_preview->child_count() > 0)
        _preview->remove_child(_preview->child(0));
    // The old labels are removed in every state, but new ones are made only for the closed,
    // undocked strip. The backdrop also needs at least one line, so an empty channel shows no bare
    // panel.
    const bool closed_strip = !_open && !_docked;
    std::vector<const Line*> newest;
    for (auto it = _lines.rbegin(); it != _lines.rend() && newest.size() < size_t(PREVIEW); ++it)
        if (it->channel == _channel) newest.push_back(&*it);
    if (closed_strip) {
        for (auto it = newest.rbegin(); it != newest.rend(); ++it)
            _preview->add_child(_line_label(**it, true));
    }
    _preview->set_visible(closed_strip);
    _preview_back->set_visible(closed_strip && !newest.empty());
}

// ---- Tabs and channels --------------------------------------------------------------------

Button* ChatBox::tab(std::string_view id) const {
    // An unknown id gives null, which set_channel() uses to reject channels without a tab.
    for (size_t i = 0; i < CHANNELS.size(); ++i)
        if (CHANNELS[i].id == id) return _tabs[i];
    return nullptr;
}

std::vector<Label*> ChatBox::history_labels() const {
    std::vector<Label*> out;
    // The cast relies on the list holding nothing but labels made by _line_label().
    for (Control* c : _history_list->child_controls())
        out.push_back(static_cast<Label*>(c));
    return out;
}

std::vector<Label*> ChatBox::preview_labels() const {
    std::vector<Label*> out;
    for (Control* c : _preview->child_controls())
        out.push_back(static_cast<Label*>(c));
    return out;
}

void ChatBox::_refresh_tabs() {
    for (size_t i = 0; i < CHANNELS.size(); ++i) {
        const std::string id(CHANNELS[i].id);
        // Selection wins over unread. The modulate reset below clears whatever tint the blinking
        // in process() left on a tab.
        const Color c = id == _channel ? UiKit::GOLD : is_unread(id) ? UiKit::GREEN : UiKit::MUTED;
        _tabs[i]->set_text_color(c);
        _tabs[i]->set_self_modulate(Color(1, 1, 1, 1));
    }
}

void ChatBox::set_channel(std::string_view id) {
    if (!tab(id)) return;
    _channel = std::string(id);
    // The unread mark goes before the tabs are recoloured.
    _unread.erase(_channel);
    _blink = 0.0;
    _to->set_visible(_channel == "privado");
    const bool ro = _read_only();
    _msg->set_editable(!ro);
    _send->set_disabled(ro);
    _msg->set_placeholder(std::string(ro ? PLACEHOLDER_READ_ONLY : PLACEHOLDER));
    _refresh_tabs();
    _rebuild_history();
    _refresh_preview();
}

void ChatBox::process(double delta) {
    if (is_unread("privado") && _channel != "privado") {
        _blink += delta;
        // Whole blink periods are counted and even ones are lit. With a period of 0.5 s, 0.3 s
        // gives 0 and is lit, 0.7 s gives 1 and is muted. set_channel() resets the timer.
        const bool lit = int(_blink / BLINK_S) % 2 == 0;
        Button* b = tab("privado");
        b->set_text_color(lit ? UiKit::GOLD : UiKit::MUTED);
        b->set_self_modulate(lit ? BLINK_GOLD : Color(1, 1, 1, 1));
    }
    _fit_keyboard();
}

// ---- Open, close, dock ---------------------------------------------------------------------

void ChatBox::open_chat() {
    const bool was = _open;
    _open = true;
    _window->set_visible(true);
    _preview->set_visible(false);
    _preview_back->set_visible(false);
    _rebuild_history();
    if (_channel == "privado" && UiKit::trimmed(_to->text()).empty()) {
        _to->grab_focus();
    } else {
        _msg->grab_focus();
    }
    // The signal reports changes only, so opening an already open chat rebuilds and refocuses
    // without announcing it.
    if (!was) open_changed.emit(true);
}

void ChatBox::close_chat() {
    const bool was = _open;
    // Cleared before _refresh_preview(), which fills the strip only when the chat counts as
    // closed.
    _open = false;
    _to->release_focus();
    _msg->release_focus();
    // Undocked, closing drops the draft and undoes any keyboard placement. Docked, the window and
    // its text stay and only the focus is released.
    if (!_docked) {
        _window->set_visible(false);
        _place_window();
        _msg->set_text("");
        _refresh_preview();
    }
    if (was) open_changed.emit(false);
}

void ChatBox::toggle() {
    if (_open) {
        close_chat();
    } else {
        open_chat();
    }
}

bool ChatBox::is_typing() const {
    // A non-blank draft counts as typing even without focus, while a recipient name alone does
    // not.
    return _to->has_focus() || _msg->has_focus() || !UiKit::trimmed(_msg->text()).empty();
}

void ChatBox::set_docked(bool on) {
    _docked = on;
    _open = false;
    _msg->release_focus();
    if (on) {
        _window->add_theme_stylebox_override("panel", std::make_shared<StyleBoxEmpty>());
        _window->set_anchors_preset(Preset::FULL_RECT);
        _window->set_offsets(0, 0, 0, 0);
        // Were this left true, the next _fit_keyboard() would call _place_window() and overwrite
        // the docked placement.
        _lifted = false;
        _window->set_visible(true);
        _close->set_visible(false);
        _preview->set_visible(false);
        _preview_back->set_visible(false);
        _rebuild_history();
    } else {
        _window->add_theme_stylebox_override("panel", window_style());
        _close->set_visible(true);
        _place_window();
        _window->set_visible(false);
        _refresh_preview();
    }
}

void ChatBox::_place_window() {
    // Anchored to the bottom edge at full width, the window reaches OPEN_H upwards.
    _window->set_anchors(0, 1, 1, 1);
    _window->set_offsets(0, -OPEN_H, 0, 0);
    _lifted = false;
}

Rect2 ChatBox::keyboard_fit(Vec2 screen, float keyboard_px, float window_h) {
    // Converts window pixels to screen units. On a 200-unit-high screen in a 1000-pixel window, a
    // 400-pixel keyboard takes 80 units and leaves 120. One of 100 pixels gives 20, below the
    // threshold of 40, so half the screen is assumed and 100 remain. The result never drops below
    // OPEN_H.
    float keyboard = keyboard_px * screen.y / std::max(window_h, 1.0f);
    // A keyboard lower than a fifth of the screen is taken as not reported yet.
    if (keyboard < 0.2f * screen.y) keyboard = 0.5f * screen.y;
    return Rect2(Vec2{}, Vec2{screen.x, std::max(OPEN_H, screen.y - keyboard)});
}

void ChatBox::_fit_keyboard() {
    const bool applies = _open && !_docked && ScreenFit::instance().is_phone();
    if (!applies) {
        // The flag makes the return to the normal place happen once, not every frame.
        if (_lifted) _place_window();
        return;
    }
    const Vec2 screen = UiRoot::instance().screen_size();
    // Without a keyboard source the height is 0, so keyboard_fit() assumes half the screen.
    const auto [keyboard, window_h] = _keyboard ? _keyboard() : std::pair{0.0f, screen.y};
    const Rect2 to = keyboard_fit(screen, keyboard, window_h);
    // Out of the HUD's layout: placed against the screen, wherever the box itself sits.
    const Vec2 at = to.position - screen_rect().position;
    // With all anchors at zero the offsets count from the box's own corner. For a box at (10,
    // 300), the screen corner is at (-10, -300).
    _window->set_anchors(0, 0, 0, 0);
    _window->set_offsets(at.x, at.y, at.x + to.size.x, at.y + to.size.y);
    _lifted = true;
}

// ---- Input ---------------------------------------------------------------------------------

void ChatBox::_submit() {
    const std::string text(UiKit::trimmed(_msg->text()));
    // Submitting a blank message closes the chat.
    if (text.empty()) {
        close_chat();
        return;
    }
    const bool command = text.front() == '/';
    if (_read_only() && !command) return;
    // Commands go out as "local" whichever tab is selected, so a read-only channel does not hold
    // them back.
    const std::string channel = command ? std::string("local") : _channel;
    // A message_sent handler may destroy this box, so no member is touched afterwards until the
    // watch shows it is still alive.
    auto alive = lifetime().watch();
    message_sent.emit(channel, text, std::string(UiKit::trimmed(_to->text())));
    if (alive.expired()) return;
    // close_chat() clears the field only when undocked, so the docked box depends on this line.
    _msg->set_text("");
    close_chat();
}

void ChatBox::_gui_input(InputEvent& event) {
    // Escape is consumed only while the chat is open; otherwise the event is left unaccepted here.
    if (_open && event.is_key_press(Key::ESCAPE)) {
        close_chat();
        accept_event();
    }
}
