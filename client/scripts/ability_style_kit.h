#pragma once
#include <algorithm>
#include <cmath>

#include "client/scripts/fx_node.h"
#include "engine/core/color.h"
#include "engine/core/random.h"

// The small drawing helpers every group of ability-style routines uses: fades over a node's
// life (t runs 0..1), a random spread, colours from the tables' hex texts and the flattened
// drawing of floor shapes.
namespace ability_style_kit {

inline float frac(float x) {
    return x - std::floor(x);
}
// Full until the last third (or quarter) of the life, then fading to nothing.
inline float fade3(float t) {
    return std::min(1.0f, 3.0f * (1.0f - t));
}
inline float fade4(float t) {
    return std::min(1.0f, 4.0f * (1.0f - t));
}
inline float rnd(float lo, float hi) {
    return static_cast<float>(Random::shared().range(lo, hi));
}
inline Color hex(const char* text) {
    return Color::from_hex(text);
}
// Floor shapes are drawn squashed to y of their height, then the transform is undone.
inline void squash(FxNode& c, float y) {
    c.draw_set_transform({0, 0}, 0.0f, {1.0f, y});
}
inline void unsquash(FxNode& c) {
    c.draw_set_transform({0, 0});
}

}  // namespace ability_style_kit
