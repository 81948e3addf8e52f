/*
 * Gives every child a box of the set ratio, derived from the container's size by the stretch mode,
 * then aligns it on each axis. Setters only queue a layout; _sort does the work.
 */
#include "engine/ui/aspect_ratio_container.h"

#include <algorithm>
#include <cmath>

void AspectRatioContainer::set_ratio(float ratio) {
    // A rejected value leaves the old ratio, since _sort divides by it.
    if (!std::isfinite(ratio) || ratio <= 0) return;
    _ratio = ratio;
    queue_layout();
}

void AspectRatioContainer::set_stretch(Stretch s) {
    _stretch = s;
    queue_layout();
}

void AspectRatioContainer::set_alignment(Align horizontal, Align vertical) {
    _h = horizontal;
    _v = vertical;
    queue_layout();
}

Vec2 AspectRatioContainer::_minimum_size() const {
    Vec2 m;
    for (Control* c : _sortable_children()) {
        const Vec2 cm = c->combined_minimum_size();
        m = {std::max(m.x, cm.x), std::max(m.y, cm.y)};
    }
    return m;
}

void AspectRatioContainer::_sort() {
    const Vec2 s = size();
    for (Control* c : _sortable_children()) {
        const Vec2 m = c->combined_minimum_size();
        Vec2 box;
        switch (_stretch) {
            case Stretch::WIDTH_CONTROLS_HEIGHT:
                box = {s.x, s.x / _ratio};
                break;
            case Stretch::HEIGHT_CONTROLS_WIDTH:
                box = {s.y * _ratio, s.y};
                break;
            case Stretch::FIT:
                // In 200 x 100 with ratio 1, 2 > 1 makes height the limit: FIT gives 100 x 100,
                // COVER 200 x 200.
                box = s.x / s.y > _ratio ? Vec2{s.y * _ratio, s.y} : Vec2{s.x, s.x / _ratio};
                break;
            case Stretch::COVER:
                box = s.x / s.y > _ratio ? Vec2{s.x, s.x / _ratio} : Vec2{s.y * _ratio, s.y};
                break;
        }
        // Dividing by a tiny ratio can overflow to infinity.
        if (!std::isfinite(box.x) || !std::isfinite(box.y)) box = s;
        // A child's minimum wins over the ratio, and may make the box larger than the container; a
        // centred box then starts at a negative offset.
        box = {std::max(box.x, m.x), std::max(box.y, m.y)};
        auto place = [](Align a, float room, float len) {
            if (a == Align::BEGIN) return 0.0f;
            if (a == Align::END) return room - len;
            return std::floor((room - len) * 0.5f);
        };
        _place(c, Rect2(place(_h, s.x, box.x), place(_v, s.y, box.y), std::round(box.x),
                        std::round(box.y)));
    }
}
