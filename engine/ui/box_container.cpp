/*
 * Measures and places children along one axis, with _vertical choosing which. _sort starts each
 * child at its minimum, shares the free space among the expanding ones, then walks the row placing
 * rectangles.
 */
#include "engine/ui/box_container.h"

#include <algorithm>
#include <cmath>

void BoxContainer::set_separation(float pixels) {
    add_theme_constant_override("separation", pixels);
}

void BoxContainer::set_alignment(Alignment a) {
    _alignment = a;
    queue_layout();
}

Vec2 BoxContainer::_minimum_size() const {
    const float sep = separation();
    float along = 0, across = 0;
    int n = 0;
    for (Control* c : _sortable_children()) {
        const Vec2 m = c->combined_minimum_size();
        along += _vertical ? m.y : m.x;
        across = std::max(across, _vertical ? m.x : m.y);
        ++n;
    }
    if (n > 1) along += sep * static_cast<float>(n - 1);
    return _vertical ? Vec2{across, along} : Vec2{along, across};
}

void BoxContainer::_sort() {
    const auto kids = _sortable_children();
    // The size() - 1 below would wrap around for an empty list.
    if (kids.empty()) return;
    const float sep = separation();
    const float axis_size = _vertical ? size().y : size().x;
    const float cross_size = _vertical ? size().x : size().y;

    struct Entry {
        float min = 0;
        float final = 0;
        float ratio = 0;
        bool stretch = false;
    };
    std::vector<Entry> e(kids.size());
    float min_total = 0, stretch_avail = 0, ratio_total = 0;
    for (size_t i = 0; i < kids.size(); ++i) {
        const Vec2 m = kids[i]->combined_minimum_size();
        e[i].min = e[i].final = _vertical ? m.y : m.x;
        min_total += e[i].min;
        const int flags = _vertical ? kids[i]->v_size_flags() : kids[i]->h_size_flags();
        if ((flags & SIZE_EXPAND) && kids[i]->stretch_ratio() > 0) {
            e[i].stretch = true;
            e[i].ratio = kids[i]->stretch_ratio();
            stretch_avail += e[i].min;
            ratio_total += e[i].ratio;
        }
    }
    // Zero when the minimums do not fit; the children then run past the end instead of shrinking.
    const float free =
        std::max(0.0f, axis_size - sep * static_cast<float>(kids.size() - 1) - min_total);
    // Expanding children share their own minimums plus the free space, so the ratios apply to
    // whole sizes and not just to the extra.
    stretch_avail += free;
    // Recorded before the loop lowers ratio_total; alignment applies only when no child expands.
    const bool stretched = ratio_total > 0;
    // A child whose share is below its minimum keeps its minimum and drops out; the others
    // share again what is left.
    while (ratio_total > 0) {
        bool refit = false;
        for (Entry& x : e) {
            if (!x.stretch) continue;
            const float share = stretch_avail * x.ratio / ratio_total;
            // With 300 pixels, no separation, equal ratios and minimums 200 and 50, each share is
            // 150. The first child keeps 200 and drops out, and the next pass gives the second the
            // remaining 100. Shares set earlier in this pass used the old totals, hence the
            // restart.
            if (share < x.min) {
                x.stretch = false;
                x.final = x.min;
                ratio_total -= x.ratio;
                stretch_avail -= x.min;
                refit = true;
                break;
            }
            x.final = share;
        }
        if (!refit) break;
    }
    float ofs = 0;
    if (!stretched) {
        if (_alignment == Alignment::CENTER) ofs = std::floor(free * 0.5f);
        if (_alignment == Alignment::END) ofs = free;
    }
    for (size_t i = 0; i < kids.size(); ++i) {
        if (i > 0) ofs += sep;
        // Both edges are rounded, not the length, so rounding errors do not add up: three shares
        // of 33.33 become 33, 34 and 33 pixels and still end at 100.
        const float from = std::round(ofs);
        const float to = std::round(ofs + e[i].final);
        ofs += e[i].final;
        const Rect2 r = _vertical ? Rect2(0, from, cross_size, to - from)
                                  : Rect2(from, 0, to - from, cross_size);
        fit_child_in_rect(kids[i], r);
    }
}
