/*
 * Input events edit or move the caret in the buffer, and the text is then wrapped into rows of
 * index ranges that drawing, hit testing and scrolling share. The rows are a cache rebuilt on
 * demand by const methods, so a change of text or font has to clear _rows_valid; a change of width
 * is noticed by itself. User edits end in _changed, which wraps, scrolls, redraws and then emits
 * the signal. Caret positions are indices into the whole text, and rows turn them into pixels and
 * back.
 */
#include "engine/ui/text_edit.h"

#include <algorithm>
#include <cmath>

#include "engine/render/font.h"
#include "engine/render/utf8.h"
#include "engine/ui/style_box.h"
#include "engine/ui/ui_root.h"

TextEdit::TextEdit() {
    set_focus_mode(FocusMode::ALL);
    set_clip_contents(true);
    // Without this the buffer would drop the line breaks that Enter and set_text insert.
    _buf.set_multiline(true);
}

void TextEdit::set_text(std::string text) {
    _buf.set_text(text);
    _rows_valid = false;
    _keep_caret_visible();
    queue_redraw();
}

void TextEdit::set_placeholder(std::string text) {
    _placeholder = std::move(text);
    queue_redraw();
}

void TextEdit::set_editable(bool on) {
    _editable = on;
    queue_redraw();
}

void TextEdit::set_caret(size_t index) {
    _buf.set_caret(index);
    _keep_caret_visible();
    queue_redraw();
}

Rect2 TextEdit::_area() const {
    // The "normal" box sets the text area in each state, so the text does not shift when draw
    // switches to "focus" or "read_only".
    return theme_stylebox("normal").content_rect(Rect2(Vec2{}, size()));
}

float TextEdit::_line_h() const {
    const auto font = theme_font();
    // The height without a font is not zero because a mouse press divides by it.
    return font ? font->line_height(theme_font_size()) : 10.0f;
}

void TextEdit::_rebuild() const {
    const float width = _area().size.x;
    if (_rows_valid && width == _rows_width) return;
    _rows.clear();
    _rows_valid = true;
    _rows_width = width;
    const auto font = theme_font();
    const float fs = theme_font_size();
    const std::u32string& t = _buf.chars();
    size_t start = 0;
    // Each pass handles one paragraph and adds at least one row, so empty text gives the row 0-0
    // and "a" plus a line break gives 0-1 and 2-2. The line break itself belongs to no row.
    while (true) {
        size_t nl = t.find(U'\n', start);
        if (nl == std::u32string::npos) nl = t.size();
        // One paragraph, wrapped greedily at blanks (or inside a word too long for a line).
        size_t row_start = start;
        float x = 0;
        size_t last_blank = std::u32string::npos;
        char32_t prev = 0;
        for (size_t i = start; i < nl; ++i) {
            const float adv = font ? font->advance(prev, t[i], fs) : 0.0f;
            // The test i > row_start puts at least one character in a row, even one wider than the
            // field; without it the cut would make no progress.
            if (width > 0 && x + adv > width && i > row_start) {
                // With width 50 and advances of 10, "aaa bbb" overflows at index 5. The last blank
                // is at 3, so the cut is 4, giving rows 0-4 and 4-7; the blank stays at the end of
                // the upper row.
                size_t cut = i;
                if (last_blank != std::u32string::npos && last_blank > row_start)
                    cut = last_blank + 1;
                _rows.push_back({row_start, cut});
                row_start = cut;
                last_blank = std::u32string::npos;
                // Measure again from the new row start.
                x = 0;
                // An advance depends on the character before it, so the part carried over is
                // measured afresh as if nothing preceded it.
                prev = 0;
                for (size_t k = row_start; k < i; ++k) {
                    x += font ? font->advance(prev, t[k], fs) : 0.0f;
                    prev = t[k];
                }
            }
            if (t[i] == U' ') last_blank = i;
            x += font ? font->advance(prev, t[i], fs) : 0.0f;
            prev = t[i];
        }
        _rows.push_back({row_start, nl});
        if (nl >= t.size()) break;
        start = nl + 1;
    }
}

std::vector<std::string> TextEdit::visual_lines() const {
    _rebuild();
    std::vector<std::string> out;
    for (const Row& r : _rows)
        out.push_back(
            Utf8::encode(std::u32string_view(_buf.chars()).substr(r.start, r.end - r.start)));
    return out;
}

// An index on the border of two wrapped rows belongs to the lower one: with rows 0-4 and 4-7,
// index 4 is in the second. Before a line break the next row starts one later, so the index stays
// at the end of its own row.
size_t TextEdit::_row_of(size_t index) const {
    _rebuild();
    for (size_t i = 0; i < _rows.size(); ++i) {
        const bool last = i + 1 == _rows.size();
        if (index < _rows[i].end || (index == _rows[i].end && (last || _rows[i + 1].start > index)))
            return i;
    }
    return _rows.empty() ? 0 : _rows.size() - 1;
}

float TextEdit::_x_in_row(const Row& r, size_t index) const {
    const auto font = theme_font();
    if (!font) return 0;
    const float fs = theme_font_size();
    float x = 0;
    char32_t prev = 0;
    for (size_t i = r.start; i < index && i < r.end; ++i) {
        x += font->advance(prev, _buf.chars()[i], fs);
        prev = _buf.chars()[i];
    }
    return x;
}

// Picks the caret position nearest to x, and the earlier one on a tie. With advances of 10, x = 14
// is 4 away from the first boundary and 6 from the second, so the result is r.start + 1.
size_t TextEdit::_index_in_row(const Row& r, float x) const {
    size_t best = r.start;
    float best_d = std::fabs(x);
    for (size_t i = r.start + 1; i <= r.end; ++i) {
        const float d = std::fabs(_x_in_row(r, i) - x);
        if (d < best_d) {
            best_d = d;
            best = i;
        }
    }
    return best;
}

void TextEdit::_keep_caret_visible() {
    _rebuild();
    const float lh = _line_h();
    const float top = static_cast<float>(_row_of(_buf.caret())) * lh;
    const float page = _area().size.y;
    // Scrolls by the least that shows the caret's row. With rows 10 high and a page of 30, row 5
    // has its top at 50, so an offset of 0 becomes 30. The top is tested last and wins if the page
    // is lower than a row.
    if (top + lh - _scroll_y > page) _scroll_y = top + lh - page;
    if (top < _scroll_y) _scroll_y = top;
    const float total = static_cast<float>(_rows.size()) * lh;
    // After text is deleted the old offset may lie past the end, so it is pulled back to the last
    // full page, or to 0 when all rows fit.
    _scroll_y = std::clamp(_scroll_y, 0.0f, std::max(0.0f, total - page));
}

// The rows and the scroll offset are brought up to date before the signal, so a handler that asks
// for them sees the new text. set_text does not come through here and emits nothing.
void TextEdit::_changed() {
    _rows_valid = false;
    _keep_caret_visible();
    queue_redraw();
    text_changed.emit(_buf.text());
}

Vec2 TextEdit::_minimum_size() const {
    return Vec2{_line_h() * 2, _line_h() * 2} + theme_stylebox("normal").minimum_size();
}

void TextEdit::_layout_children() {
    Control::_layout_children();
    // Forces a new wrap even when the width is the same, as the width test in _rebuild would
    // otherwise keep the old rows.
    _rows_valid = false;
    _keep_caret_visible();
}

void TextEdit::_gui_input(InputEvent& e) {
    // The branches below index _rows directly, so it has to match the text first.
    _rebuild();
    const bool shift = (e.mods & InputEvent::MOD_SHIFT) != 0;
    const bool ctrl = (e.mods & (InputEvent::MOD_CTRL | InputEvent::MOD_META)) != 0;
    if (e.kind == InputEvent::Kind::TEXT) {
        if (_editable && _buf.insert(e.text)) _changed();
        accept_event();
        return;
    }
    if (e.kind == InputEvent::Kind::KEY) {
        // Escape and Tab are left unaccepted. Other keys are accepted on release too, though only
        // a press acts.
        if (!has_focus() || e.key == Key::ESCAPE || e.key == Key::TAB) return;
        accept_event();
        if (!e.pressed) return;
        const size_t row = _row_of(_buf.caret());
        switch (e.key) {
            case Key::ENTER:
            case Key::KP_ENTER:
                if (_editable && _buf.insert("\n")) _changed();
                // Edits return here because _changed has already scrolled and redrawn; caret
                // movements break out to the same steps after the switch.
                return;
            case Key::BACKSPACE:
                if (_editable && _buf.erase_back()) _changed();
                return;
            case Key::DEL:
                if (_editable && _buf.erase_forward()) _changed();
                return;
            case Key::LEFT:
                _buf.move_left(shift);
                break;
            case Key::RIGHT:
                _buf.move_right(shift);
                break;
            case Key::UP:
            case Key::DOWN: {
                const bool up = e.key == Key::UP;
                if ((up && row == 0) || (!up && row + 1 >= _rows.size())) {
                    _buf.set_caret(up ? 0 : _buf.length(), shift);
                } else {
                    // Moving between rows keeps the pixel position, not the count of characters,
                    // since advances differ. In a shorter row the caret lands at its end.
                    const float x = _x_in_row(_rows[row], _buf.caret());
                    _buf.set_caret(_index_in_row(_rows[up ? row - 1 : row + 1], x), shift);
                }
                break;
            }
            case Key::HOME:
                _buf.set_caret(_rows[row].start, shift);
                break;
            case Key::END:
                _buf.set_caret(_rows[row].end, shift);
                break;
            default:
                if (ctrl && e.key == Key::A) _buf.select_all();
                // Copying also works in a read-only field, where a cut only copies.
                if (ctrl && (e.key == Key::C || e.key == Key::X) && _buf.has_selection()) {
                    UiRoot::instance().set_clipboard(_buf.selected_text());
                    if (e.key == Key::X && _editable && _buf.erase_selection()) _changed();
                }
                if (ctrl && e.key == Key::V && _editable &&
                    _buf.insert(UiRoot::instance().clipboard()))
                    _changed();
                break;
        }
        _keep_caret_visible();
        queue_redraw();
        return;
    }
    if (e.kind == InputEvent::Kind::MOUSE_BUTTON && e.button == MouseButton::LEFT && e.pressed) {
        accept_event();
        const Rect2 a = _area();
        const float lh = _line_h();
        if (_rows.empty()) return;
        // Turns the press into a height within the whole text: 14 below the area's top with an
        // offset of 30 gives 44, which is row 4 at a line height of 10.
        const float rel = e.position.y - a.position.y + _scroll_y;
        // The height is raised to 0 before the cast, since converting a negative float to size_t
        // is undefined; a press below the last row counts as on it.
        const size_t row =
            std::min(_rows.size() - 1, static_cast<size_t>(std::max(0.0f, std::floor(rel / lh))));
        _buf.set_caret(_index_in_row(_rows[row], e.position.x - a.position.x), shift);
        queue_redraw();
        return;
    }
    if (e.kind == InputEvent::Kind::MOUSE_WHEEL && e.wheel.y != 0) {
        const float before = _scroll_y;
        const float lh = _line_h();
        const float total = static_cast<float>(_rows.size()) * lh;
        _scroll_y = std::clamp(_scroll_y - e.wheel.y * lh * 3, 0.0f,
                               std::max(0.0f, total - _area().size.y));
        // At either end of the text the wheel moves nothing and the event stays unaccepted.
        if (_scroll_y != before) {
            accept_event();
            queue_redraw();
        }
    }
}

void TextEdit::draw() {
    _rebuild();
    const Rect2 whole(Vec2{}, size());
    theme_stylebox(!_editable ? "read_only" : has_focus() ? "focus" : "normal").draw(*this, whole);
    const Rect2 a = _area();
    const auto font = theme_font();
    if (!font) return;
    const float fs = theme_font_size();
    const float lh = _line_h();
    TextStyle ts;
    ts.size = fs;
    if (_buf.length() == 0 && !_placeholder.empty()) {
        ts.color = theme_color("font_placeholder_color");
        draw_string(font, a.position, tr(_placeholder), ts);
    }
    ts.color = theme_color("font_color");
    const Color sel = theme_color("selection_color");
    for (size_t i = 0; i < _rows.size(); ++i) {
        const float y = a.position.y + static_cast<float>(i) * lh - _scroll_y;
        // Rows wholly outside the area are skipped; those partly inside are drawn in full.
        if (y + lh < a.position.y || y > a.end().y) continue;
        const Row& r = _rows[i];
        if (_buf.has_selection() && has_focus()) {
            // The selection is cut to this row: 2-6 over row 4-7 marks 4-6. It is drawn before the
            // text so that the letters lie on top.
            const size_t s0 = std::max(r.start, _buf.selection_start());
            const size_t s1 = std::min(r.end, _buf.selection_end());
            if (s1 > s0) {
                const float x0 = _x_in_row(r, s0), x1 = _x_in_row(r, s1);
                draw_rect(Rect2(a.position.x + x0, y, x1 - x0, lh), sel);
            }
        }
        if (r.end > r.start)
            draw_string(
                font, {a.position.x, y},
                Utf8::encode(std::u32string_view(_buf.chars()).substr(r.start, r.end - r.start)),
                ts);
    }
    if (has_focus() && _editable && !_rows.empty()) {
        const size_t row = _row_of(_buf.caret());
        const float x = a.position.x + _x_in_row(_rows[row], _buf.caret());
        const float y = a.position.y + static_cast<float>(row) * lh - _scroll_y;
        draw_rect(Rect2(std::floor(x), y, 1, lh), theme_color("caret_color"));
    }
}
