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
    // Two halves that overlap by a pixel along the middle line, so that no seam shows; each
    // runs round the outer square and back along its half of the hole.
    for (const float side : {-1.0f, 1.0f}) {
        const float seam = -side * 0.5f;
        std::vector<Vec2> points{c + Vec2(-OUTER, seam), c + Vec2(-OUTER, side * OUTER),
                                 c + Vec2(OUTER, side * OUTER), c + Vec2(OUTER, seam)};
        for (int k = 0; k < HALF_POINTS; ++k) {
            const float a = static_cast<float>(k) * step;
            points.push_back(c + Vec2(std::cos(a) * INNER, side * std::sin(a) * INNER + seam));
        }
        draw_polygon(points, DARK);
    }
    for (int k = 0; k < RIM_RINGS; ++k) {
        const float r = INNER - 1.5f - 3.0f * static_cast<float>(k);
        draw_arc(c, r, 0.0f, 2.0f * std::numbers::pi_v<float>, RING_SEGMENTS,
                 Color(0, 0, 0, 0.5f - 0.11f * static_cast<float>(k)), 3.0f);
    }
}
