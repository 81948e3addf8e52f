#pragma once
#include <cstdint>
#include <string_view>

// A colour of four reals. Components are usually 0 to 1; a modulate above 1 brightens, so
// nothing here clamps except the packing to 8 bits.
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
    constexpr Color operator-(const Color& o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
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
    static constexpr Color from_hex(std::string_view text, Color fallback = Color(1, 1, 1, 1)) {
        if (!text.empty() && text.front() == '#') text.remove_prefix(1);
        if (text.size() != 3 && text.size() != 6 && text.size() != 8) return fallback;
        int d[8] = {};
        for (size_t i = 0; i < text.size(); ++i) {
            d[i] = _hex_digit(text[i]);
            if (d[i] < 0) return fallback;
        }
        if (text.size() == 3) {
            return from_rgba8(static_cast<uint8_t>(d[0] * 17), static_cast<uint8_t>(d[1] * 17),
                              static_cast<uint8_t>(d[2] * 17));
        }
        const int alpha = text.size() == 8 ? d[6] * 16 + d[7] : 255;
        return from_rgba8(static_cast<uint8_t>(d[0] * 16 + d[1]),
                          static_cast<uint8_t>(d[2] * 16 + d[3]),
                          static_cast<uint8_t>(d[4] * 16 + d[5]), static_cast<uint8_t>(alpha));
    }
    // Short form for palette constants: Color::hex("e8e4dc"); white when malformed.
    static constexpr Color hex(std::string_view text) { return from_hex(text); }
    // Colour from 8-bit components.
    static constexpr Color from_rgba8(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
    // Packs to 8-bit RGBA (clamped to 0..1 first), red in the lowest byte.
    constexpr uint32_t to_rgba8() const {
        return _q(r) | (_q(g) << 8) | (_q(b) << 16) | (_q(a) << 24);
    }

  private:
    static constexpr int _hex_digit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }
    static constexpr uint32_t _q(float v) {
        // NaN compares false both ways and lands on 0.
        const float c = v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
        return static_cast<uint32_t>(c * 255.0f + 0.5f);
    }
};
