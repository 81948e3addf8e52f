/*
 * Gives each visible child its minimum size and lays them over one another around one point, the
 * container's middle or its top-left corner.
 */
#include "engine/ui/center_container.h"

#include <algorithm>
#include <cmath>

void CenterContainer::set_use_top_left(bool on) {
    _top_left = on;
    update_minimum_size();
    queue_layout();
}

Vec2 CenterContainer::_minimum_size() const {
    // Children centred on the corner hang out on both sides of it, so no size of the container
    // would hold them.
    if (_top_left) return {};
    Vec2 m;
    for (Control* c : _sortable_children()) {
        const Vec2 cm = c->combined_minimum_size();
        m = {std::max(m.x, cm.x), std::max(m.y, cm.y)};
    }
    return m;
}

void CenterContainer::_sort() {
    for (Control* c : _sortable_children()) {
        const Vec2 m = c->combined_minimum_size();
        const Vec2 at = _top_left ? Vec2{std::floor(-m.x * 0.5f), std::floor(-m.y * 0.5f)}
                                  : Vec2{std::floor((size().x - m.x) * 0.5f),
                                         std::floor((size().y - m.y) * 0.5f)};
        _place(c, Rect2(at, m));
    }
}
