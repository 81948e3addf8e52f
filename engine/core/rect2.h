#pragma once
#include <algorithm>

#include "engine/core/vec2.h"

// An axis-aligned rectangle of reals: position is the top-left corner, size may be zero.
struct Rect2 {
    Vec2 position;
    Vec2 size;

    constexpr Rect2() = default;
    constexpr Rect2(Vec2 p, Vec2 s) : position(p), size(s) {}
    constexpr Rect2(float x, float y, float w, float h) : position(x, y), size(w, h) {}
    constexpr bool operator==(const Rect2&) const = default;

    constexpr Vec2 end() const { return position + size; }
    constexpr Vec2 center() const { return position + size * 0.5f; }
    constexpr bool has_area() const { return size.x > 0.0f && size.y > 0.0f; }
    // True when the point lies inside (the far edges excluded).
    constexpr bool has_point(Vec2 p) const {
        return p.x >= position.x && p.y >= position.y && p.x < position.x + size.x &&
               p.y < position.y + size.y;
    }
    constexpr bool intersects(const Rect2& o) const {
        return position.x < o.position.x + o.size.x && o.position.x < position.x + size.x &&
               position.y < o.position.y + o.size.y && o.position.y < position.y + size.y;
    }
    // The common part; an empty rectangle when there is none.
    Rect2 intersection(const Rect2& o) const {
        Vec2 a{std::max(position.x, o.position.x), std::max(position.y, o.position.y)};
        Vec2 b{std::min(end().x, o.end().x), std::min(end().y, o.end().y)};
        if (b.x <= a.x || b.y <= a.y) return Rect2(a, Vec2{});
        return Rect2(a, b - a);
    }
    // The smallest rectangle holding both.
    Rect2 merge(const Rect2& o) const {
        Vec2 a{std::min(position.x, o.position.x), std::min(position.y, o.position.y)};
        Vec2 b{std::max(end().x, o.end().x), std::max(end().y, o.end().y)};
        return Rect2(a, b - a);
    }
    // Grown by d on every side.
    constexpr Rect2 grown(float d) const {
        return Rect2(position - Vec2{d, d}, size + Vec2{2 * d, 2 * d});
    }
};
