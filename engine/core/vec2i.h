/*
 * Gives whole-number 2D vectors value semantics, ordering and a hash, so that they can be keys in
 * ordered and unordered containers alike.
 */
#pragma once
#include <cstddef>
#include <functional>

// A 2D vector of whole numbers: cells, pixel sizes.
struct Vec2i {
    int x = 0;
    int y = 0;

    constexpr Vec2i() = default;
    constexpr Vec2i(int x_, int y_) : x(x_), y(y_) {}
    constexpr Vec2i operator+(Vec2i o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2i operator-(Vec2i o) const { return {x - o.x, y - o.y}; }
    constexpr bool operator==(const Vec2i&) const = default;
    constexpr auto operator<=>(const Vec2i&) const = default;
};

template <>
struct std::hash<Vec2i> {
    size_t operator()(const Vec2i& v) const noexcept {
        // The unsigned cast stops a negative y from sign-extending over the half that holds x: (1,
        // -1) gives 0x1FFFFFFFF.
        return std::hash<long long>()((static_cast<long long>(v.x) << 32) ^
                                      static_cast<unsigned int>(v.y));
    }
};
