#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "client/scripts/zone_map.h"
#include "engine/core/rect2i.h"
#include "engine/scene/node_2d.h"

class Sprite;

// The pictures of the city's buildings: an interior picture per building that has one, which
// the world screen shows while the player stands inside. Facades are switched off, so `build`
// gives an empty layer. Class-level only.
class BuildingSkins {
  public:
    // Facades and apartment pictures are off.
    static constexpr bool ENABLED = false;
    static constexpr int TILE = 32;
    // Art group of the interior pictures (client/assets/interiors/).
    static constexpr std::string_view INT_GROUP = "interiors";

    // Orders building rectangles (row, column, then size) so they can key a map.
    struct RectOrder {
        bool operator()(const Rect2i& a, const Rect2i& b) const {
            if (a.y != b.y) return a.y < b.y;
            if (a.x != b.x) return a.x < b.x;
            if (a.w != b.w) return a.w < b.w;
            return a.h < b.h;
        }
    };
    // A layer of building pictures and the picture of each building rectangle.
    struct Skins {
        std::unique_ptr<Node2D> node;
        std::map<Rect2i, Sprite*, RectOrder> by_rect;
    };

    // The building's service when it has one, else its name in lower case with every blank
    // turned into "_".
    static std::string key_of(const ZoneMap::Building& building);
    // The facade layer: empty while facades are off; changes no tile.
    static Skins build(const ZoneMap& map);
    // A layer with one hidden picture per building that has interior art, each covering its
    // building's rectangle.
    static Skins build_interiors(const ZoneMap& map);
};
