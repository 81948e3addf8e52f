#pragma once
#include <optional>
#include <string>
#include <string_view>

// Base64 of the game server's wire: standard alphabet with padding on output; on input either
// alphabet, padded or not (match data, token claims).
class Base64 {
  public:
    // Standard alphabet, padded.
    static std::string encode(std::string_view bytes);
    // The bytes, or nothing when the text holds a character of neither alphabet, a misplaced
    // padding or an impossible length.
    static std::optional<std::string> decode(std::string_view text);
};
