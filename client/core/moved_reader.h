#pragma once
#include <optional>
#include <string_view>

#include "engine/io/json.h"

// A narrow reader for the body of the zone's most frequent push, "MOVED": an object of plain
// members (whole numbers, short plain texts, true, false, null) and one "moves" list of flat
// objects of the same plain members. Anything else (escapes, non-ASCII text, reals, nesting,
// repeated keys, more than a handful of members, a large body) is refused, and the caller reads
// the text with the general reader; what this reader does take reads to the value the general
// reader would give for the same text.
class MovedReader {
  public:
    // Above this size the general reader takes the body (this reader then stays far inside the
    // general reader's caps on keys and values).
    static constexpr size_t MAX_BYTES = 64u << 10;
    // Members of one object this reader handles.
    static constexpr size_t MAX_MEMBERS = 16;

    // Reads the text into `body`, reusing what a previous read left there: moves of the shape
    // of the last push (the same keys in the same order) are overwritten in place, so a steady
    // stream of pushes allocates nothing. False when the text is not of the narrow shape; body
    // is then left in no particular state.
    static bool read_into(std::string_view text, Json& body);
    // The same into a fresh value.
    static std::optional<Json> read(std::string_view text);
};
