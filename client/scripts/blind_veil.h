#pragma once
#include "engine/core/color.h"
#include "engine/core/vec2.h"
#include "engine/scene/node_2d.h"

// The darkness of a blinded player: everything black but a clear round hole about the player,
// whose rim darkens softly. Hung on the own player's view so that the hole follows it; the
// world screen fades it in and out and frees it, the veil itself only draws.
class BlindVeil : public Node2D {
  public:
    // The radius of the clear hole and how far the black reaches in each direction.
    static constexpr float INNER = 1.6f * 32.0f;
    static constexpr float OUTER = 2400.0f;
    static constexpr Color DARK = Color(0, 0, 0, 0.97f);
    // The hole sits a little above the standing point, around the body.
    static constexpr Vec2 CENTRE{0.0f, -4.0f};
    // The soft rim: this many rings, 3 px apart and 3 px wide.
    static constexpr int RIM_RINGS = 4;
    static constexpr int HALF_POINTS = 25;
    static constexpr int RING_SEGMENTS = 48;
    static constexpr int Z = 50;

    BlindVeil();

  protected:
    void draw() override;
};
