#pragma once
#include <string>
#include <string_view>

// UTF-8 conversions. Malformed bytes decode to U+FFFD, never past the end of the text.
class Utf8 {
  public:
    // The code points of the text.
    static std::u32string decode(std::string_view text);
    // UTF-8 text of the code points.
    static std::string encode(std::u32string_view text);
    // Appends one code point.
    static void append(std::string& out, char32_t c);
    // Number of code points.
    static size_t length(std::string_view text);
};
