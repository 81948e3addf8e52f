/*
 * Insets its children by four theme constants. The minimum size is the largest child minimum on
 * each axis plus the margins, and the children share one inner rectangle, so several of them
 * overlap.
 */
#include "engine/ui/margin_container.h"

#include <algorithm>

void MarginContainer::set_margins(float left, float top, float right, float bottom) {
    add_theme_constant_override("margin_left", left);
    add_theme_constant_override("margin_top", top);
    add_theme_constant_override("margin_right", right);
    add_theme_constant_override("margin_bottom", bottom);
}

Vec2 MarginContainer::_minimum_size() const {
    Vec2 m;
    for (Control* c : _sortable_children()) {
        const Vec2 cm = c->combined_minimum_size();
        m = {std::max(m.x, cm.x), std::max(m.y, cm.y)};
    }
    return m + Vec2{theme_constant("margin_left") + theme_constant("margin_right"),
                    theme_constant("margin_top") + theme_constant("margin_bottom")};
}

void MarginContainer::_sort() {
    const float l = theme_constant("margin_left"), t = theme_constant("margin_top");
    const Vec2 inner =
        size() - Vec2{l + theme_constant("margin_right"), t + theme_constant("margin_bottom")};
    // A 100 by 40 container with margins of 8 at the sides and 4 above and below gives 84 by 32 at
    // (8, 4). Margins larger than the container give a zero size, not a negative one.
    const Rect2 r(l, t, std::max(0.0f, inner.x), std::max(0.0f, inner.y));
    for (Control* c : _sortable_children())
        fit_child_in_rect(c, r);
}
