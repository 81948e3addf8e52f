/*
 * Converts colours from hex text and to packed 8-bit values.
 */
#include "engine/core/color.h"

#include <algorithm>

namespace {
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

Color Color::from_hex(std::string_view text, Color fallback) {
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    int d[8];
    // Also keeps the loop below within the eight entries of d.
    if (text.size() != 3 && text.size() != 6 && text.size() != 8) return fallback;
    for (size_t i = 0; i < text.size(); ++i) {
        d[i] = hex_digit(text[i]);
        if (d[i] < 0) return fallback;
    }
    if (text.size() == 3) {
        // Times 17 doubles a digit: 8 becomes 136 (hex 88), f becomes 255.
        return from_rgba8(d[0] * 17, d[1] * 17, d[2] * 17);
    }
    uint8_t a = text.size() == 8 ? static_cast<uint8_t>(d[6] * 16 + d[7]) : 255;
    return from_rgba8(d[0] * 16 + d[1], d[2] * 16 + d[3], d[4] * 16 + d[5], a);
}

uint32_t Color::to_rgba8() const {
    auto q = [](float v) {
        // Adding 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
        return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
    };
    return q(r) | (q(g) << 8) | (q(b) << 16) | (q(a) << 24);
}
