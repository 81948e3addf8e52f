#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

// Bounds on one outside document: its size, its nesting, the keys of any one object and the
// values in all of it. Reading stops at the first bound passed.
struct JsonLimits {
    // A full zone's largest push (a WELCOME of the most players and creatures a zone keeps, about
    // 20 values each) stays far below these; the data tables' largest object has a few thousand
    // keys.
    static constexpr size_t DEFAULT_MAX_KEYS = 16384;
    static constexpr size_t DEFAULT_MAX_VALUES = 1000000;

    size_t max_bytes = 16u * 1024u * 1024u;
    int max_depth = 64;
    size_t max_keys = DEFAULT_MAX_KEYS;
    size_t max_values = DEFAULT_MAX_VALUES;
    // When set, an array under a key of this name made only of whole numbers from 0 to
    // 2^32 - 1 is kept as a binary value of subtype PACKED_U32: the numbers as little-endian
    // 32-bit words, four bytes a number instead of a value each (a map layer's cells). Each
    // number still counts as a value. Any other array under that key reads as usual.
    std::string_view packed_key;
    static constexpr uint64_t PACKED_U32 = 32;
};

// A strict JSON reader whose time is linear in the text: one pass, no backtracking, and a
// duplicate-key check that stays constant per key in objects of any size (the last value of a
// repeated key wins, in the place of the first). Whole numbers read as unsigned when not
// negative and as signed when negative, reals as double; strings must be valid UTF-8 with
// paired surrogate escapes; a leading byte-order mark is skipped. Never throws.
class JsonReader {
  public:
    enum class Fault { NONE, SYNTAX, TOO_LONG, TOO_DEEP, TOO_MANY_KEYS, TOO_MANY_VALUES };

    // The document, or nothing with the reason in fault.
    static std::optional<nlohmann::ordered_json> read(std::string_view text,
                                                      const JsonLimits& limits,
                                                      Fault* fault = nullptr);
    // A short name of the fault for log lines.
    static std::string_view fault_name(Fault fault);
};
