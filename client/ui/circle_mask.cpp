/*
 * Works the disc out from the control's current size and fill at each call, so a resize or a new
 * fill has only to ask for a redraw.
 */
#include "client/ui/circle_mask.h"

#include <algorithm>

CircleMask::CircleMask() {
    set_mouse_filter(MouseFilter::IGNORE);
    set_clip_children(true);
    resized.connect(this, [this] { queue_redraw(); });
}

void CircleMask::set_fill(float fill) {
    // A fraction outside 0..1 would leave the control or turn the disc inside out.
    _fill = std::clamp(fill, 0.0f, 1.0f);
    queue_redraw();
}

float CircleMask::disc_radius() const {
    // At 100 by 60 and fill 0.86 this gives 60 * 0.5 * 0.86 = 25.8.
    return std::min(size().x, size().y) * 0.5f * _fill;
}

bool CircleMask::contains(Vec2 local) const {
    const float r = disc_radius();
    return (local - disc_centre()).length_squared() <= r * r;
}

Rect2 CircleMask::clip_rect() const {
    const float r = disc_radius();
    const Vec2 c = disc_centre();
    return Rect2(c - Vec2{r, r}, Vec2{2 * r, 2 * r});
}
