#pragma once
#include <cstdint>
#include <string_view>

// A colour of four reals. Components are usually 0 to 1; a modulate above 1 brightens.
struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;

    // Component-wise product (modulation).
    constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    // The same colour at another opacity.
    constexpr Color with_alpha(float alpha) const { return {r, g, b, alpha}; }
    // Each of red, green and blue moved the fraction t of the way to 1.
    constexpr Color lightened(float t) const {
        return {r + (1 - r) * t, g + (1 - g) * t, b + (1 - b) * t, a};
    }
    // Each of red, green and blue multiplied by 1 - t.
    constexpr Color darkened(float t) const { return {r * (1 - t), g * (1 - t), b * (1 - t), a}; }
    // Linear blend toward o by t.
    constexpr Color lerp(const Color& o, float t) const {
        return {r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t, a + (o.a - a) * t};
    }

    // Reads "rrggbb", "rrggbbaa", "rgb" with or without a leading '#'; fallback when malformed.
    static Color from_hex(std::string_view text, Color fallback = Color(1, 1, 1, 1));
    // Colour from 8-bit components.
    static constexpr Color from_rgba8(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
    // Packs to 8-bit RGBA (clamped), red in the lowest byte.
    uint32_t to_rgba8() const;
};
