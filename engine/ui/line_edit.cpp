/*
 * Edits one line of text held in a text buffer and draws the part that fits. Input events change
 * the buffer or move the caret, then the scroll offset is adjusted so the caret stays in view, and
 * a redraw is queued. Drawing, scrolling and mouse hits share one table of character edges,
 * computed from the text as displayed, so a masked text is measured by its masks. Edits by the
 * user pass through one function that also emits the change signal, while setting the text from
 * code bypasses it.
 */
#include "engine/ui/line_edit.h"

#include <algorithm>
#include <cmath>

#include "engine/render/font.h"
#include "engine/render/utf8.h"
#include "engine/ui/style_box.h"
#include "engine/ui/ui_root.h"

LineEdit::LineEdit() {
    // Key events are ignored without focus, so the field must be able to take it.
    set_focus_mode(FocusMode::ALL);
}

LineEdit::LineEdit(std::string placeholder) : LineEdit() {
    set_placeholder(std::move(placeholder));
}

void LineEdit::set_text(std::string text) {
    _buf.set_text(text);
    _keep_caret_visible();
    queue_redraw();
}

void LineEdit::set_placeholder(std::string text) {
    _placeholder = std::move(text);
    queue_redraw();
}

void LineEdit::set_max_length(size_t n) {
    // A lower limit can shorten the text already held; comparing before and after emits
    // text_changed just when that happened.
    const std::string before = _buf.text();
    _buf.set_max_length(n);
    if (_buf.text() != before) _changed();
}

void LineEdit::set_secret(bool on) {
    if (on == _secret) return;
    _secret = on;
    // The mask has other widths than the real characters, so the caret moves on screen although
    // its index stays the same.
    _keep_caret_visible();
    queue_redraw();
}

void LineEdit::set_secret_character(char32_t c) {
    // Control characters are refused and the previous mask character stays.
    if (c < 0x20) return;
    _secret_char = c;
    queue_redraw();
}

void LineEdit::set_editable(bool on) {
    _editable = on;
    queue_redraw();
}

void LineEdit::set_alignment(HAlign a) {
    _align = a;
    queue_redraw();
}

void LineEdit::set_caret(size_t index) {
    _buf.set_caret(index);
    _keep_caret_visible();
    queue_redraw();
}

void LineEdit::select_all() {
    _buf.select_all();
    queue_redraw();
}

VirtualKeyboard LineEdit::virtual_keyboard() const {
    // Switching the keyboard off wins over secret mode, which in turn wins over the chosen kind.
    if (!_keyboard_on) return VirtualKeyboard::NONE;
    return _secret ? VirtualKeyboard::PASSWORD : _keyboard;
}

// One displayed character stands for one buffer character in both modes, so caret and selection
// indexes can be used directly on the table from _positions().
std::u32string LineEdit::_display() const {
    if (_secret) return std::u32string(_buf.length(), _secret_char);
    return _buf.chars();
}

std::string LineEdit::display_text() const {
    return Utf8::encode(_display());
}

// Returns one more entry than there are characters: entry i is the left edge of character i and
// the last is the full width. The result is therefore never empty, and callers may use back() even
// for an empty text. Without a font the entries are all zero.
std::vector<float> LineEdit::_positions(const std::u32string& s) const {
    std::vector<float> xs(s.size() + 1, 0.0f);
    const auto font = theme_font();
    if (!font) return xs;
    const float fs = theme_font_size();
    float x = 0;
    char32_t prev = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        // The advance takes the previous character too, so widths are summed from the start of the
        // text and not looked up one by one.
        x += font->advance(prev, s[i], fs);
        prev = s[i];
        xs[i + 1] = x;
    }
    return xs;
}

// The width depends on the line height and not on the text, so typing never resizes the field.
Vec2 LineEdit::_minimum_size() const {
    const auto font = theme_font();
    const float h = font ? font->line_height(theme_font_size()) : 0.0f;
    return Vec2{std::ceil(h * 2), std::ceil(h)} + theme_stylebox("normal").minimum_size();
}

void LineEdit::_keep_caret_visible() {
    const Rect2 area = theme_stylebox("normal").content_rect(Rect2(Vec2{}, size()));
    const auto xs = _positions(_display());
    const float caret = xs[std::min(_buf.caret(), xs.size() - 1)];
    // One pixel is kept free for the caret. With an area 101 wide the limit is 100: a caret at 180
    // moves the scroll from 0 to 80. If the text then shrinks to 120 with the caret at 50, the
    // scroll drops to 50, and the clamp below brings it to 20 so no empty space is left at the
    // end.
    const float width = std::max(1.0f, area.size.x - 1);
    const float text_w = xs.back();
    if (caret - _scroll_x > width) _scroll_x = caret - width;
    if (caret < _scroll_x) _scroll_x = caret;
    _scroll_x = std::clamp(_scroll_x, 0.0f, std::max(0.0f, text_w - width));
}

void LineEdit::_layout_children() {
    Control::_layout_children();
    // Text set before the field had its width (a saved name filled in as a screen is built)
    // was scrolled for a width of nothing: place it again for the real one.
    _keep_caret_visible();
    queue_redraw();
}

// Turns an x inside the control into the nearest gap between characters, using the same scroll and
// alignment offsets as draw(). With edges at 0, 10 and 20, an x of 14 gives 1 and 16 gives 2; a
// tie at 15 goes to the earlier gap.
size_t LineEdit::_index_at(float x) const {
    const Rect2 area = theme_stylebox("normal").content_rect(Rect2(Vec2{}, size()));
    const auto xs = _positions(_display());
    float origin = area.position.x - _scroll_x;
    const float text_w = xs.back();
    if (_align == HAlign::CENTER && text_w < area.size.x) origin += (area.size.x - text_w) * 0.5f;
    if (_align == HAlign::RIGHT && text_w < area.size.x) origin += area.size.x - text_w;
    const float rel = x - origin;
    size_t best = 0;
    for (size_t i = 0; i < xs.size(); ++i) {
        if (std::fabs(xs[i] - rel) < std::fabs(xs[best] - rel)) best = i;
    }
    return best;
}

// The signal comes last, so a handler finds the scroll already updated. A handler may call
// set_text() without looping, since that does not emit.
void LineEdit::_changed() {
    _keep_caret_visible();
    queue_redraw();
    text_changed.emit(_buf.text());
}

void LineEdit::_focus_changed(bool on) {
    if (!on) {
        // Ending the drag here keeps later pointer motion from selecting in a field that has lost
        // the focus.
        _buf.deselect();
        _selecting = false;
    }
    queue_redraw();
}

// Returns whether the key is used up. Escape and Tab are left to others; erasing keys are used up
// even when nothing is erased. Caret moves break out to the shared scroll and redraw at the end,
// which edits already get from _changed().
bool LineEdit::_handle_key(const InputEvent& e) {
    const bool shift = (e.mods & InputEvent::MOD_SHIFT) != 0;
    const bool ctrl = (e.mods & (InputEvent::MOD_CTRL | InputEvent::MOD_META)) != 0;
    switch (e.key) {
        case Key::ENTER:
        case Key::KP_ENTER: {
            text_submitted.emit(_buf.text());
            return true;
        }
        case Key::BACKSPACE:
            if (_editable && _buf.erase_back()) _changed();
            return true;
        case Key::DEL:
            if (_editable && _buf.erase_forward()) _changed();
            return true;
        case Key::LEFT:
            _buf.move_left(shift);
            break;
        case Key::RIGHT:
            _buf.move_right(shift);
            break;
        case Key::HOME:
            _buf.move_home(shift);
            break;
        case Key::END:
            _buf.move_end(shift);
            break;
        case Key::ESCAPE:
        case Key::TAB:
            return false;
        default:
            if (ctrl && e.key == Key::A) {
                _buf.select_all();
            } else if (ctrl && (e.key == Key::C || e.key == Key::X)) {
                // A secret is never copied out of its field.
                if (!_secret && _buf.has_selection()) {
                    // The copy must come before the erase, which removes the selection. In a
                    // read-only field, cut works as copy.
                    UiRoot::instance().set_clipboard(_buf.selected_text());
                    if (e.key == Key::X && _editable && _buf.erase_selection()) _changed();
                }
            } else if (ctrl && e.key == Key::V) {
                if (_editable && _buf.insert(UiRoot::instance().clipboard())) _changed();
            }
            // Every other key is typing: it must not reach the world.
            return true;
    }
    _keep_caret_visible();
    queue_redraw();
    return true;
}

void LineEdit::_gui_input(InputEvent& e) {
    switch (e.kind) {
        case InputEvent::Kind::TEXT:
            if (!_editable) return;
            if (_buf.insert(e.text)) _changed();
            accept_event();
            return;
        case InputEvent::Kind::KEY:
            if (!has_focus()) return;
            if (!e.pressed) {
                // The release is taken like the press, so no one else sees half of a keystroke;
                // Escape and Tab pass in both directions.
                if (e.key != Key::ESCAPE && e.key != Key::TAB) accept_event();
                return;
            }
            if (_handle_key(e)) accept_event();
            return;
        case InputEvent::Kind::MOUSE_BUTTON:
            if (e.button != MouseButton::LEFT) return;
            accept_event();
            if (e.pressed) {
                if (e.double_click) {
                    // A double click does not start a drag, so a small movement before the release
                    // cannot shrink the full selection.
                    _buf.select_all();
                } else {
                    _buf.set_caret(_index_at(e.position.x), (e.mods & InputEvent::MOD_SHIFT) != 0);
                    _selecting = true;
                }
            } else {
                _selecting = false;
            }
            _keep_caret_visible();
            queue_redraw();
            return;
        case InputEvent::Kind::MOUSE_MOTION:
            if (_selecting && e.holds(MouseButton::LEFT)) {
                _buf.set_caret(_index_at(e.position.x), true);
                _keep_caret_visible();
                queue_redraw();
                accept_event();
            }
            return;
        default:
            return;
    }
}

void LineEdit::draw() {
    const Rect2 whole(Vec2{}, size());
    // Read-only takes precedence over focus.
    const char* style = !_editable ? "read_only" : has_focus() ? "focus" : "normal";
    theme_stylebox(style).draw(*this, whole);
    // The content area comes from the "normal" style in every state, as in _index_at() and
    // _keep_caret_visible(), so the text does not shift on focus and clicks match what is drawn.
    const Rect2 area = theme_stylebox("normal").content_rect(whole);
    const auto font = theme_font();
    if (!font) return;
    const float fs = theme_font_size();
    const float lh = font->line_height(fs);
    const float y = area.position.y + std::floor((area.size.y - lh) * 0.5f);
    TextStyle ts;
    ts.size = fs;
    if (_buf.length() == 0) {
        if (!_placeholder.empty()) {
            ts.color = theme_color("font_placeholder_color");
            // Translated at drawing time, so a change of language needs no more than a redraw.
            std::string p = tr(_placeholder);
            float x = area.position.x;
            const float w = font->string_width(p, fs);
            if (_align == HAlign::CENTER) x += std::floor((area.size.x - w) * 0.5f);
            if (_align == HAlign::RIGHT) x += area.size.x - w;
            draw_string(font, {x, y}, p, ts);
        }
    } else {
        const std::u32string shown = _display();
        const auto xs = _positions(shown);
        float origin = area.position.x - _scroll_x;
        // Alignment applies while the text is narrower than the area; a longer text is placed by
        // the scroll alone.
        if (_align == HAlign::CENTER && xs.back() < area.size.x)
            origin += std::floor((area.size.x - xs.back()) * 0.5f);
        if (_align == HAlign::RIGHT && xs.back() < area.size.x) origin += area.size.x - xs.back();
        if (_buf.has_selection() && has_focus()) {
            const float a = origin + xs[_buf.selection_start()];
            const float b = origin + xs[_buf.selection_end()];
            // The selection may reach beyond the visible part, so it is cut to the area.
            const float l = std::max(a, area.position.x), r = std::min(b, area.end().x);
            if (r > l) draw_rect(Rect2(l, y, r - l, lh), theme_color("selection_color"));
        }
        // Only the characters inside the field are drawn.
        size_t first = 0, last = shown.size();
        // Characters partly inside are kept. With characters 10 wide, an origin of -15 and an area
        // from 0 to 20, a text of five is cut to characters 1 to 3, which span -5 to 25.
        while (first < shown.size() && origin + xs[first + 1] <= area.position.x)
            ++first;
        while (last > first && origin + xs[last - 1] >= area.end().x)
            --last;
        ts.color = theme_color("font_color");
        if (last > first) {
            draw_string(font, {origin + xs[first], y},
                        Utf8::encode(std::u32string_view(shown).substr(first, last - first)), ts);
        }
    }
    if (has_focus() && _editable) {
        const auto xs = _positions(_display());
        float origin = area.position.x - _scroll_x;
        if (_buf.length() > 0) {
            if (_align == HAlign::CENTER && xs.back() < area.size.x)
                origin += std::floor((area.size.x - xs.back()) * 0.5f);
            if (_align == HAlign::RIGHT && xs.back() < area.size.x)
                origin += area.size.x - xs.back();
        }
        // The clamp keeps the one-pixel caret inside the area when it stands at the very end.
        const float cx = std::clamp(origin + xs[std::min(_buf.caret(), xs.size() - 1)],
                                    area.position.x, area.end().x - 1);
        draw_rect(Rect2(std::floor(cx), y, 1, lh), theme_color("caret_color"));
    }
}
