/*
 * Packs children into lines along a main axis (x, or y when vertical) and stacks the lines across
 * it. The sort first assigns children to lines and then places them. The cross size depends on the
 * room available, so it is known only after a sort, which stores it in _cross for the minimum size
 * to report. A changed _cross requests a new minimum size.
 */
#include "engine/ui/flow_container.h"

#include <algorithm>
#include <cmath>

void FlowContainer::set_separation(float h, float v) {
    add_theme_constant_override("h_separation", h);
    add_theme_constant_override("v_separation", v);
}

void FlowContainer::set_alignment(Alignment a) {
    _alignment = a;
    queue_layout();
}

// Along the main axis the widest child is enough, since lines can break between any two children.
// The other axis repeats the result of the last sort, 0 before the first one.
Vec2 FlowContainer::_minimum_size() const {
    float widest = 0;
    for (Control* c : _sortable_children()) {
        const Vec2 m = c->combined_minimum_size();
        widest = std::max(widest, _vertical ? m.y : m.x);
    }
    return _vertical ? Vec2{_cross, widest} : Vec2{widest, _cross};
}

void FlowContainer::_sort() {
    const auto kids = _sortable_children();
    const float gap = theme_constant(_vertical ? "v_separation" : "h_separation");
    const float line_gap = theme_constant(_vertical ? "h_separation" : "v_separation");
    const float room = _vertical ? size().y : size().x;
    auto along = [this](Vec2 v) { return _vertical ? v.y : v.x; };
    auto across = [this](Vec2 v) { return _vertical ? v.x : v.y; };

    struct Line {
        size_t first = 0, count = 0;
        float used = 0, thick = 0;
        int expanders = 0;
    };
    std::vector<Line> lines;
    for (size_t i = 0; i < kids.size(); ++i) {
        const Vec2 m = kids[i]->combined_minimum_size();
        const int flags = _vertical ? kids[i]->v_size_flags() : kids[i]->h_size_flags();
        // A child wider than the room still gets a line of its own. With room 100 and gap 4,
        // children of 40, 40 and 30 break before the third: 84 + 4 + 30 = 118.
        if (lines.empty() ||
            (lines.back().count > 0 && lines.back().used + gap + along(m) > room)) {
            lines.push_back({i, 0, 0, 0, 0});
        }
        Line& l = lines.back();
        l.used += (l.count > 0 ? gap : 0) + along(m);
        l.thick = std::max(l.thick, across(m));
        if (flags & SIZE_EXPAND) ++l.expanders;
        ++l.count;
    }
    float pos_across = 0;
    for (const Line& l : lines) {
        const float free = std::max(0.0f, room - l.used);
        float pos = 0;
        // Expanding children use up the free space themselves, so alignment has something to shift
        // only without them.
        if (l.expanders == 0) {
            if (_alignment == Alignment::CENTER) pos = std::floor(free * 0.5f);
            if (_alignment == Alignment::END) pos = free;
        }
        for (size_t k = 0; k < l.count; ++k) {
            Control* c = kids[l.first + k];
            const Vec2 m = c->combined_minimum_size();
            const int flags = _vertical ? c->v_size_flags() : c->h_size_flags();
            float len = along(m);
            // With room 100, 84 used and two expanders, each grows by 8.
            if ((flags & SIZE_EXPAND) && l.expanders > 0) len += free / l.expanders;
            const Rect2 r = _vertical ? Rect2(pos_across, pos, l.thick, len)
                                      : Rect2(pos, pos_across, len, l.thick);
            fit_child_in_rect(c, Rect2(std::round(r.position.x), std::round(r.position.y),
                                       std::round(r.size.x), std::round(r.size.y)));
            pos += len + gap;
        }
        pos_across += l.thick + line_gap;
    }
    _line_count = static_cast<int>(lines.size());
    // The loop adds a gap after the last line too, so one is taken off.
    const float cross = lines.empty() ? 0.0f : pos_across - line_gap;
    // Reporting only a change lets the exchange between width and height settle instead of asking
    // for a new layout after every sort.
    if (cross != _cross) {
        // The height follows the width: tell the containers above.
        _cross = cross;
        update_minimum_size();
    }
}
