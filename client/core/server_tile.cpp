/*
 * Clamps numbers from records to a bounded tile range: 5000000 becomes 1000000, and reach() also
 * turns -3 into 0.
 */
#include "client/core/server_tile.h"

#include <algorithm>

int ServerTile::coord(int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, -LIMIT, LIMIT));
}

Vec2i ServerTile::of(const Json& rec, std::string_view x_key, std::string_view y_key) {
    return {coord(jint(rec, x_key, 0)), coord(jint(rec, y_key, 0))};
}

int ServerTile::reach(int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, 0, LIMIT));
}
