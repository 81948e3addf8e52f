/*
 * Converts between UTF-8 bytes and code points by hand, with length built on decode and encode
 * built on append. Decoding does not fail: it replaces what it cannot read and carries on from the
 * next byte.
 */
#include "engine/render/utf8.h"

std::u32string Utf8::decode(std::string_view s) {
    std::u32string out;
    // A code point takes at least one byte, so the byte count is an upper bound.
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int n = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xe0) == 0xc0) {
            n = 1;
            cp = c & 0x1f;
        } else if ((c & 0xf0) == 0xe0) {
            n = 2;
            cp = c & 0x0f;
        } else if ((c & 0xf8) == 0xf0) {
            n = 3;
            cp = c & 0x07;
        } else {
            // Reached by a continuation byte with no lead before it (0x80 to 0xbf) and by 0xf8 and
            // above.
            out.push_back(0xfffd);
            ++i;
            continue;
        }
        // The last byte of the sequence must lie inside the text. A lone E2 82 at the end needs
        // index 2 of a size of 2, so it is refused and gives two U+FFFD, one per byte.
        bool ok = i + static_cast<size_t>(n) < s.size();
        for (int k = 1; ok && k <= n; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xc0) != 0x80) {
                ok = false;
                break;
            }
            // Each continuation byte adds 6 bits: E2 82 AC grows from 0x2 to 0x82 to 0x20AC.
            cp = (cp << 6) | (cc & 0x3f);
        }
        // Smallest code point allowed for each count of continuation bytes. It rejects overlong
        // forms such as C0 80, which would otherwise decode to 0.
        static constexpr char32_t MIN_FOR[] = {0, 0x80, 0x800, 0x10000};
        if (!ok || cp < MIN_FOR[n] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) {
            out.push_back(0xfffd);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(n) + 1;
    }
    return out;
}

void Utf8::append(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xc0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xe0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
    } else {
        out.push_back(static_cast<char>(0xf0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
    }
}

std::string Utf8::encode(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text)
        append(out, c);
    return out;
}

size_t Utf8::length(std::string_view text) {
    return decode(text).size();
}
