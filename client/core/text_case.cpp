/*
 * Changes letter case by decoding UTF-8 to code points, mapping each one by range and encoding the
 * result again. Names are compared by trimming first and then lowering both sides, so " Ana"
 * equals "ANA".
 */
#include "client/core/text_case.h"

#include "engine/render/utf8.h"

namespace {

char32_t to_lower(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 32;
    // U+00D7, the multiplication sign, lies among the capitals but is no letter.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    // Latin Extended-A pairs capitals on even code points with small letters on the next one,
    // except for the stretch from U+0139 to U+0148 and from U+0179 to U+017E, where they are odd.
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return (c % 2 == 0) ? c + 1 : c;
    // U+0141 is odd, so it becomes U+0142; U+0142 itself is even and stays.
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c % 2 == 1) ? c + 1 : c;
    // This capital's small letter lies back in Latin-1, outside the pairing above.
    if (c == 0x178) return 0xFF;
    return c;
}

char32_t to_upper(char32_t c) {
    if (c >= U'a' && c <= U'z') return c - 32;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
    if (c == 0xFF) return 0x178;
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return (c % 2 == 1) ? c - 1 : c;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c % 2 == 0) ? c - 1 : c;
    return c;
}

template <class F>
std::string map_letters(std::string_view text, F f) {
    std::u32string cps = Utf8::decode(text);
    for (char32_t& c : cps)
        c = f(c);
    return Utf8::encode(cps);
}

bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

}  // namespace

std::string TextCase::lower(std::string_view text) {
    return map_letters(text, to_lower);
}

std::string TextCase::upper(std::string_view text) {
    return map_letters(text, to_upper);
}

// Returns a view into the caller's text, so that text must outlive the result.
std::string_view TextCase::trim(std::string_view text) {
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool TextCase::same_name(std::string_view a, std::string_view b) {
    return lower(trim(a)) == lower(trim(b));
}
