#include "client/scripts/blind_veil.h"

#include <cmath>
#include <numbers>
#include <vector>

BlindVeil::BlindVeil() : Node2D("Blind") {
    set_z_index(Z);
}

void BlindVeil::draw() {
    const Vec2 c = CENTRE;
    const float step = std::numbers::pi_v<float> / static_cast<float>(HALF_POINTS - 1);
    // Two halves that share the middle line exactly: the rasteriser fills a shared edge once,
    // where an overlap would draw a darker hairline (the veil is not opaque). Each runs round
    // the outer square and back along its half of the hole.
    for (const float side : {-1.0f, 1.0f}) {
        std::vector<Vec2> points{c + Vec2(-OUTER, 0.0f), c + Vec2(-OUTER, side * OUTER),
                                 c + Vec2(OUTER, side * OUTER), c + Vec2(OUTER, 0.0f)};
        for (int k = 0; k < HALF_POINTS; ++k) {
            const bool end = k == 0 || k == HALF_POINTS - 1;
            const float a = static_cast<float>(k) * step;
            // The ends lie on the middle line itself, not a rounding error off it.
            const float y = end ? 0.0f : side * std::sin(a) * INNER;
            points.push_back(c + Vec2(end ? (k == 0 ? INNER : -INNER) : std::cos(a) * INNER, y));
        }
        draw_polygon(points, DARK);
    }
    for (int k = 0; k < RIM_RINGS; ++k) {
        const float r = INNER - 1.5f - 3.0f * static_cast<float>(k);
        draw_arc(c, r, 0.0f, 2.0f * std::numbers::pi_v<float>, RING_SEGMENTS,
                 Color(0, 0, 0, 0.5f - 0.11f * static_cast<float>(k)), 3.0f);
    }
}
