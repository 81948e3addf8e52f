/*
 * Lays out and draws a toggle as a box with its label to the right, with _box_size feeding both
 * the minimum size and the drawing so that the two agree.
 */
#include "engine/ui/check_box.h"

#include <algorithm>
#include <cmath>

#include "engine/render/texture.h"
#include "engine/ui/style_box.h"

CheckBox::CheckBox() {
    set_toggle_mode(true);
    set_alignment(HAlign::LEFT);
}

CheckBox::CheckBox(std::string text) : CheckBox() {
    set_text(std::move(text));
}

Vec2 CheckBox::_box_size() const {
    if (auto icon = theme_icon(is_pressed() ? "checked" : "unchecked")) return icon->size();
    const float s = theme_constant("box_size");
    return {s, s};
}

Vec2 CheckBox::_minimum_size() const {
    const Vec2 box = _box_size();
    const Vec2 label = _label_size();
    // Without a label no gap is asked for, so the minimum is the box plus the style's own margins.
    const float sep = label.x > 0 ? theme_constant("h_separation") : 0.0f;
    return Vec2{std::ceil(box.x + sep + label.x), std::ceil(std::max(box.y, label.y))} +
           theme_stylebox("normal").minimum_size();
}

void CheckBox::draw() {
    const Rect2 whole(Vec2{}, size());
    theme_stylebox(draw_state()).draw(*this, whole);
    const Rect2 area = _content_rect();
    const Vec2 box = _box_size();
    const Rect2 br(area.position.x, area.position.y + std::floor((area.size.y - box.y) * 0.5f),
                   box.x, box.y);
    if (auto icon = theme_icon(is_pressed() ? "checked" : "unchecked")) {
        draw_texture_rect(icon, br);
    } else {
        theme_stylebox("box").draw(*this, br);
        // The mark is inset by a quarter of the box, at least 2 pixels: a 16 pixel box gets an 8
        // pixel mark, a 6 pixel box a 2 pixel one.
        if (is_pressed())
            draw_rect(br.grown(-std::max(2.0f, box.x * 0.25f)), theme_color("check_color"));
    }
    const float sep = theme_constant("h_separation");
    _draw_label(Rect2(br.end().x + sep, area.position.y,
                      std::max(0.0f, area.end().x - br.end().x - sep), area.size.y));
    if (has_focus()) theme_stylebox("focus").draw(*this, whole);
}
