#pragma once
#include <cstdint>
#include <string_view>

#include "engine/core/vec2i.h"
#include "engine/io/json.h"

// A tile coordinate the server sent, held inside the range that pixel sums (tile times tile size,
// a step or a reach added) still fit in an int. Everything the world screen learns of a place
// passes through here once, so the arithmetic after it never needs its own guard.
class ServerTile {
  public:
    static constexpr int64_t LIMIT = 1'000'000;

    static int coord(int64_t v);
    // The tile under the two keys of a record; missing or wrong-typed values give 0.
    static Vec2i of(const Json& rec, std::string_view x_key = "x", std::string_view y_key = "y");
    // A reach or range from the server, at least 0 and no further than the bound.
    static int reach(int64_t v);
};
