#pragma once
#include <cmath>

// A 2D vector of reals: positions, offsets and sizes in pixels.
struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2 operator*(Vec2 o) const { return {x * o.x, y * o.y}; }
    constexpr Vec2 operator/(Vec2 o) const { return {x / o.x, y / o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2& operator+=(Vec2 o) { return *this = *this + o; }
    constexpr Vec2& operator-=(Vec2 o) { return *this = *this - o; }
    constexpr Vec2& operator*=(float s) { return *this = *this * s; }
    constexpr bool operator==(const Vec2&) const = default;

    // Length of the vector.
    float length() const { return std::sqrt(x * x + y * y); }
    // Squared length (no square root).
    constexpr float length_squared() const { return x * x + y * y; }
    // Unit vector in the same direction; zero for the zero vector.
    Vec2 normalized() const {
        float l = length();
        return l > 0.0f ? Vec2{x / l, y / l} : Vec2{};
    }
    // The unit direction from one point to another; (1, 0) when the two coincide, so that
    // whatever is pushed, thrown or turned along it always has a way to go.
    static Vec2 direction(Vec2 from, Vec2 to) {
        const Vec2 d = (to - from).normalized();
        return d == Vec2{} ? Vec2{1.0f, 0.0f} : d;
    }
    constexpr float dot(Vec2 o) const { return x * o.x + y * o.y; }
    constexpr float cross(Vec2 o) const { return x * o.y - y * o.x; }
    // Angle from the x axis in radians (y down, so positive turns clockwise on screen).
    float angle() const { return std::atan2(y, x); }
    // The vector turned by the angle in radians.
    Vec2 rotated(float radians) const {
        float c = std::cos(radians), s = std::sin(radians);
        return {x * c - y * s, x * s + y * c};
    }
    // Perpendicular vector (a quarter turn).
    constexpr Vec2 orthogonal() const { return {-y, x}; }
    float distance_to(Vec2 o) const { return (o - *this).length(); }
    // Linear blend toward o by t.
    constexpr Vec2 lerp(Vec2 o, float t) const { return *this + (o - *this) * t; }
    // Unit vector at an angle.
    static Vec2 from_angle(float radians) { return {std::cos(radians), std::sin(radians)}; }
};
