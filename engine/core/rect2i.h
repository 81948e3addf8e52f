#pragma once
#include "engine/core/vec2i.h"

// An axis-aligned rectangle of whole pixels (atlas regions, image areas).
struct Rect2i {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;

    constexpr bool operator==(const Rect2i&) const = default;
    constexpr bool has_area() const { return w > 0 && h > 0; }
    constexpr Vec2i size() const { return {w, h}; }
};
