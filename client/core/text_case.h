#pragma once
#include <string>
#include <string_view>

// Letter case of player-facing texts in UTF-8: ASCII and the Latin letters of Portuguese and
// its neighbours (Latin-1 and Latin Extended-A); every other character is kept as it is.
// Class-level only.
class TextCase {
  public:
    TextCase() = delete;

    static std::string lower(std::string_view text);
    static std::string upper(std::string_view text);
    // The text without white space at both ends.
    static std::string_view trim(std::string_view text);
    // Whether two texts are equal once trimmed and compared without regard to letter case.
    static bool same_name(std::string_view a, std::string_view b);
};
