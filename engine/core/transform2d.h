#pragma once
#include <cmath>

#include "engine/core/rect2.h"
#include "engine/core/vec2.h"

// An affine 2D transform: x axis, y axis and origin (columns of a 2x3 matrix).
struct Transform2D {
    Vec2 x{1.0f, 0.0f};
    Vec2 y{0.0f, 1.0f};
    Vec2 origin;

    constexpr Transform2D() = default;
    constexpr Transform2D(Vec2 x_, Vec2 y_, Vec2 o) : x(x_), y(y_), origin(o) {}
    constexpr bool operator==(const Transform2D&) const = default;

    // Translation, then rotation (radians), then scale, applied to a point in that order
    // from the outside in: p' = T * R * S * p.
    static Transform2D make(Vec2 position, float rotation, Vec2 scale) {
        float c = std::cos(rotation), s = std::sin(rotation);
        return {{c * scale.x, s * scale.x}, {-s * scale.y, c * scale.y}, position};
    }
    static constexpr Transform2D translation(Vec2 p) { return {{1, 0}, {0, 1}, p}; }
    static constexpr Transform2D scaling(Vec2 s) { return {{s.x, 0}, {0, s.y}, {}}; }

    // Maps a point.
    constexpr Vec2 xform(Vec2 p) const { return x * p.x + y * p.y + origin; }
    // Maps a direction (no translation).
    constexpr Vec2 basis_xform(Vec2 v) const { return x * v.x + y * v.y; }
    // This transform applied after o: (a * b)(p) = a(b(p)).
    constexpr Transform2D operator*(const Transform2D& o) const {
        return {basis_xform(o.x), basis_xform(o.y), xform(o.origin)};
    }
    constexpr float determinant() const { return x.x * y.y - x.y * y.x; }
    // The inverse; the identity when the transform is singular.
    Transform2D affine_inverse() const {
        float det = determinant();
        if (det == 0.0f) return {};
        float inv = 1.0f / det;
        Vec2 ix{y.y * inv, -x.y * inv};
        Vec2 iy{-y.x * inv, x.x * inv};
        Transform2D r{ix, iy, {}};
        r.origin = -r.basis_xform(origin);
        return r;
    }
    Vec2 get_scale() const {
        float sx = x.length();
        float sy = y.length();
        return {determinant() < 0 ? -sx : sx, sy};
    }
    float get_rotation() const { return std::atan2(x.y, x.x); }
    // True when the axes are not turned (scale and translation only).
    constexpr bool is_axis_aligned() const { return x.y == 0.0f && y.x == 0.0f; }
    // Bounding box of a mapped rectangle.
    Rect2 xform_rect(const Rect2& r) const {
        Vec2 a = xform(r.position), b = xform({r.end().x, r.position.y});
        Vec2 c = xform(r.end()), d = xform({r.position.x, r.end().y});
        Vec2 lo{std::fmin(std::fmin(a.x, b.x), std::fmin(c.x, d.x)),
                std::fmin(std::fmin(a.y, b.y), std::fmin(c.y, d.y))};
        Vec2 hi{std::fmax(std::fmax(a.x, b.x), std::fmax(c.x, d.x)),
                std::fmax(std::fmax(a.y, b.y), std::fmax(c.y, d.y))};
        return Rect2(lo, hi - lo);
    }
};
