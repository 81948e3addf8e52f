/*
 * Works out the margins shared by the styles: a negative stored margin means unset and is answered
 * by the subclass through _default_margin().
 */
#include "engine/ui/style_box.h"

float StyleBox::content_margin(Side side) const {
    float v = _content[side_index(side)];
    return v >= 0.0f ? v : _default_margin(side);
}

Vec2 StyleBox::minimum_size() const {
    return {content_margin(Side::LEFT) + content_margin(Side::RIGHT),
            content_margin(Side::TOP) + content_margin(Side::BOTTOM)};
}

Rect2 StyleBox::content_rect(Rect2 rect) const {
    float l = content_margin(Side::LEFT), t = content_margin(Side::TOP);
    Vec2 size = rect.size - minimum_size();
    // Margins of 8 and 8 in a width of 10 give width 0, not -6.
    size.x = size.x > 0 ? size.x : 0;
    size.y = size.y > 0 ? size.y : 0;
    return Rect2(rect.position + Vec2{l, t}, size);
}
