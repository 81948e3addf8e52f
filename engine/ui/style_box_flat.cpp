/*
 * Draws the box in one of two ways. Rounded corners use a filled polygon and a stroked outline,
 * which has a single width, so they need equal borders or none; otherwise the box is built from
 * plain rectangles with square corners, even if a radius is set.
 */
#include "engine/ui/style_box_flat.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/scene/canvas_item.h"

StyleBoxFlat::StyleBoxFlat(Color fill, Color border, float border_width, float content_margin)
    : _bg(fill), _border_color(border) {
    set_border_width_all(border_width);
    // Setting this replaces the border widths as content margins; a negative value leaves them in
    // force.
    set_content_margin_all(content_margin);
}

namespace {
// Points of a rounded rectangle, clockwise from the top-left corner's start.
std::vector<Vec2> rounded(Rect2 r, float radius, int detail) {
    // Corners may not overlap, so a radius of 8 on a 40 by 10 box becomes 5.
    radius = std::min({radius, r.size.x * 0.5f, r.size.y * 0.5f});
    std::vector<Vec2> pts;
    if (radius <= 0.0f) {
        pts = {r.position, {r.end().x, r.position.y}, r.end(), {r.position.x, r.end().y}};
        return pts;
    }
    const Vec2 centres[4] = {r.position + Vec2{radius, radius},
                             {r.end().x - radius, r.position.y + radius},
                             r.end() - Vec2{radius, radius},
                             {r.position.x + radius, r.end().y - radius}};
    const float pi = std::numbers::pi_v<float>;
    for (int c = 0; c < 4; ++c) {
        // With y pointing down, angle pi is the left end of the top-left arc and growing angles
        // run clockwise. Each corner adds detail + 1 points, both ends included, so a detail of 6
        // gives 28 in all. detail must be at least 1, as it divides below.
        float start = pi + c * pi * 0.5f;
        for (int i = 0; i <= detail; ++i) {
            float a = start + (pi * 0.5f) * static_cast<float>(i) / static_cast<float>(detail);
            pts.push_back(centres[c] + Vec2{std::cos(a), std::sin(a)} * radius);
        }
    }
    return pts;
}
}  // namespace

void StyleBoxFlat::draw(CanvasItem& item, Rect2 rect) const {
    if (!rect.has_area()) return;
    const float l = _border[0], t = _border[1], r = _border[2], b = _border[3];
    const bool has_border = _border_color.a > 0.0f && (l > 0 || t > 0 || r > 0 || b > 0);
    const bool uniform = l == t && t == r && r == b;
    if (_radius > 0.0f && (!has_border || uniform)) {
        if (_draw_center && _bg.a > 0.0f) item.draw_polygon(rounded(rect, _radius, _detail), _bg);
        if (has_border) {
            // The ring is drawn along its middle line, as wide as the border.
            Rect2 mid = rect.grown(-l * 0.5f);
            // For a border of 4 and a radius of 10, the line runs 2 inside the edge with radius 8,
            // so the stroke covers exactly the outer 4.
            item.draw_polyline(rounded(mid, std::max(0.0f, _radius - l * 0.5f), _detail),
                               _border_color, l, true);
        }
        return;
    }
    if (_draw_center && _bg.a > 0.0f) {
        // Here the fill stops at the border, so a translucent border does not mix with it.
        Rect2 inner =
            has_border ? Rect2(rect.position + Vec2{l, t}, rect.size - Vec2{l + r, t + b}) : rect;
        if (inner.has_area()) item.draw_rect(inner, _bg);
    }
    if (!has_border) return;
    const float w = rect.size.x, h = rect.size.y;
    const Vec2 p = rect.position;
    if (t > 0) item.draw_rect(Rect2(p.x, p.y, w, std::min(t, h)), _border_color);
    if (b > 0)
        item.draw_rect(Rect2(p.x, p.y + h - std::min(b, h), w, std::min(b, h)), _border_color);
    // The sides fit between top and bottom, so they do not paint the corners a second time: a
    // height of 20 with borders 2 and 3 leaves 15.
    const float side_h = h - t - b;
    if (side_h > 0) {
        if (l > 0) item.draw_rect(Rect2(p.x, p.y + t, std::min(l, w), side_h), _border_color);
        if (r > 0)
            item.draw_rect(Rect2(p.x + w - std::min(r, w), p.y + t, std::min(r, w), side_h),
                           _border_color);
    }
}
