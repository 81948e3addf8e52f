#pragma once
#include <string>
#include <string_view>

// What the library's search reads of its rich-text markup. Class-level only.
class WikiText {
  public:
    WikiText() = delete;

    // What a reader sees of a markup text: every "[" up to the next "]" removed, and the
    // picture names between picture tags with them. Linear in the text's length.
    static std::string plain(std::string_view markup);
    // A typed search as it is compared: blanks trimmed from both ends, in lower case (accents
    // kept, not folded away).
    static std::string query(std::string_view typed);
    // Whether a query (as `query` gives it) occurs in the lower-case plain text of a markup
    // text; the empty query occurs everywhere.
    static bool found_in(std::string_view markup, std::string_view query);
};
