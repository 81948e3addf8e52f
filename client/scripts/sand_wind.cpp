/*
 * Turns white noise into wind: next moves both filter states on by one random draw, so successive
 * fill calls continue the same sound.
 */
#include "client/scripts/sand_wind.h"

#include <algorithm>

float SandWind::next(Random& rng, float gust, float opacity) {
    const float w = static_cast<float>(rng.range(-1.0, 1.0));
    // One step adds at most 0.04, and the 0.995 leak keeps pulling the walk back toward zero.
    _brown = std::clamp(_brown + 0.04f * w, -1.0f, 1.0f) * 0.995f;
    _brown2 = 0.9f * _brown2 + 0.1f * w;
    return mix(_brown, _brown2, gust, opacity);
}

float SandWind::mix(float brown, float brown2, float gust, float opacity) {
    const float v = (0.8f * brown + 0.25f * brown2 * gust) * gust * opacity;
    return std::clamp(v, -1.0f, 1.0f);
}

void SandWind::fill(Random& rng, float gust, float opacity, std::span<float> out) {
    for (float& s : out)
        s = next(rng, gust, opacity);
}
