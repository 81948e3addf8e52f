/*
 * Shows translated text, optionally wrapped or shortened with an ellipsis. The text is broken into
 * lines lazily: setters that affect the lines clear _lines_valid, and _relayout rebuilds them when
 * a measurement, a query or a draw next needs them. Setters that affect only painting just queue a
 * redraw. When wrapping or ellipsis is on, the lines also depend on the width, so the layout step
 * checks whether the height must be reported again.
 */
#include "engine/ui/label.h"

#include <algorithm>
#include <cmath>

#include "engine/render/font.h"
#include "engine/render/text_layout.h"
#include "engine/render/utf8.h"
#include "engine/ui/style_box.h"

Label::Label() {
    set_mouse_filter(MouseFilter::IGNORE);
}

// Delegates first so that the mouse filter is set here as well.
Label::Label(std::string text) : Label() {
    set_text(std::move(text));
}

void Label::set_text(std::string text) {
    if (text == _text) return;
    _text = std::move(text);
    _translation_changed();
}

// Keeps the source text in _text and its translation in _shown, so a new translation can be
// fetched without the caller setting the text again. An unchanged translation returns early only
// while the lines are still valid.
void Label::_translation_changed() {
    std::string shown = tr(_text);
    if (shown == _shown && _lines_valid) return;
    _shown = std::move(shown);
    _lines_valid = false;
    update_minimum_size();
    queue_redraw();
}

// Font and size are read again in _relayout, so dropping the lines is enough to pick up new ones.
void Label::_theme_changed() {
    _lines_valid = false;
}

void Label::set_outline(int size, Color color) {
    add_theme_constant_override("outline_size", static_cast<float>(size));
    add_theme_color_override("font_outline_color", color);
}

void Label::set_shadow(Color color, Vec2 offset) {
    add_theme_color_override("font_shadow_color", color);
    add_theme_constant_override("shadow_offset_x", offset.x);
    add_theme_constant_override("shadow_offset_y", offset.y);
}

void Label::set_horizontal_alignment(HAlign a) {
    _h_align = a;
    queue_redraw();
}

void Label::set_vertical_alignment(VAlign a) {
    _v_align = a;
    queue_redraw();
}

void Label::set_autowrap(bool on) {
    if (on == _wrap) return;
    _wrap = on;
    _lines_valid = false;
    update_minimum_size();
    queue_redraw();
}

void Label::set_ellipsis(bool on) {
    if (on == _ellipsis) return;
    _ellipsis = on;
    _lines_valid = false;
    update_minimum_size();
    queue_redraw();
}

void Label::set_drawn_as_picture(bool on) {
    if (on == _as_picture) return;
    _as_picture = on;
    queue_redraw();
}

void Label::set_visible_ratio(float ratio) {
    // NaN or infinity shows the whole text. A stored NaN would never compare equal below and would
    // defeat the early return.
    ratio = std::isfinite(ratio) ? std::clamp(ratio, 0.0f, 1.0f) : 1.0f;
    if (ratio == _visible_ratio) return;
    _visible_ratio = ratio;
    _lines_valid = false;
    queue_redraw();
}

// 0 means no width limit. It is also the result when the style's margins leave no room, and
// _relayout then turns wrapping and ellipsis off.
float Label::_width_for_layout() const {
    if (!_wrap && !_ellipsis) return 0.0f;
    const float w = size().x - theme_stylebox("normal").minimum_size().x;
    return w > 0 ? w : 0.0f;
}

// Every reader of _lines, _line_h or _text_width must call this first. The cached lines hold for
// one width only; a label that neither wraps nor shortens always has width 0 here, so resizing
// doesn't rebuild it.
void Label::_relayout() const {
    const float width = _width_for_layout();
    if (_lines_valid && width == _lines_width) return;
    _lines.clear();
    _lines_width = width;
    _lines_valid = true;
    _text_width = 0;
    const auto font = theme_font();
    const float fs = theme_font_size();
    _line_h = 0;
    // Without a font the result is cached too, as no lines with zero height, until the lines are
    // invalidated or the layout width changes.
    if (!font) return;
    TextLayout::Options o;
    // Before the label has a width, a wrapped text is measured on one line per paragraph.
    o.width = width;
    o.wrap = _wrap && width > 0;
    o.ellipsis = _ellipsis && width > 0;
    o.visible_ratio = _visible_ratio;
    TextLayout layout(*font, fs, _shown, o);
    _line_h = layout.line_height();
    _text_width = layout.width();
    for (const auto& l : layout.lines())
        _lines.push_back({Utf8::encode(l.text), l.width});
}

float Label::line_height() const {
    _relayout();
    return _line_h + theme_constant("line_spacing");
}

std::vector<std::string> Label::lines() const {
    _relayout();
    std::vector<std::string> out;
    for (const auto& l : _lines)
        out.push_back(l.text);
    return out;
}

Vec2 Label::_minimum_size() const {
    _relayout();
    const Vec2 style = theme_stylebox("normal").minimum_size();
    const float spacing = theme_constant("line_spacing");
    // An empty label still reserves the height of one line, and n - 1 can't wrap below zero. Three
    // lines of 20 with spacing 2 need 60 + 4 = 64.
    const size_t n = std::max<size_t>(1, _lines.size());
    const float h = _line_h * static_cast<float>(n) + spacing * static_cast<float>(n - 1);
    // A label that can wrap or shorten asks for no text width, so that its container may make it
    // narrower than its text.
    const float w = (_wrap || _ellipsis) ? 0.0f : std::ceil(_text_width);
    return Vec2{w, std::ceil(h)} + style;
}

void Label::_layout_children() {
    Control::_layout_children();
    if (!_wrap && !_ellipsis) return;
    // A wrapped label's height follows its width.
    const size_t before = _lines.size();
    // Both values must be read before _relayout, which overwrites them. A rebuild that was already
    // pending may have changed the height even with an equal line count, for instance through a
    // new font size, so it is reported as well.
    const bool had = _lines_valid;
    _relayout();
    if (!had || _lines.size() != before) update_minimum_size();
    queue_redraw();
}

void Label::draw() {
    _relayout();
    const auto font = theme_font();
    // Without lines the background style isn't drawn either, and the unsigned size() - 1 below
    // stays valid.
    if (!font || _lines.empty()) return;
    const StyleBox& style = theme_stylebox("normal");
    style.draw(*this, Rect2(Vec2{}, size()));
    const Rect2 box = style.content_rect(Rect2(Vec2{}, size()));
    const float spacing = theme_constant("line_spacing");
    const float total = _line_h * static_cast<float>(_lines.size()) +
                        spacing * static_cast<float>(_lines.size() - 1);
    float y = box.position.y;
    // Flooring keeps the offset whole: a box of 51 with 20 of text shifts by 15. Text taller than
    // the box gives a negative offset and sticks out at both ends.
    if (_v_align == VAlign::CENTER) y += std::floor((box.size.y - total) * 0.5f);
    if (_v_align == VAlign::BOTTOM) y += box.size.y - total;
    TextStyle ts;
    ts.size = theme_font_size();
    ts.color = theme_color("font_color");
    ts.outline = static_cast<int>(theme_constant("outline_size"));
    ts.outline_color = theme_color("font_outline_color");
    ts.shadow_color =
        has_theme_color("font_shadow_color") ? theme_color("font_shadow_color") : Color(0, 0, 0, 0);
    ts.shadow_offset = {theme_constant("shadow_offset_x"), theme_constant("shadow_offset_y")};
    // A visible shadow with no offset would lie exactly under the glyphs, so it is moved by one
    // pixel each way.
    if (ts.shadow_offset == Vec2{} && ts.shadow_color.a > 0) ts.shadow_offset = {1, 1};
    ts.as_picture = _as_picture;
    for (const Line& l : _lines) {
        float x = box.position.x;
        // Each line is aligned by its own width, not by that of the widest line.
        if (_h_align == HAlign::CENTER) x += std::floor((box.size.x - l.width) * 0.5f);
        if (_h_align == HAlign::RIGHT) x += box.size.x - l.width;
        // Empty lines draw nothing but still advance y, which keeps blank lines in the text.
        if (!l.text.empty()) draw_string(font, {x, y}, l.text, ts);
        y += _line_h + spacing;
    }
}
