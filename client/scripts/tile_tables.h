#pragma once
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "client/scripts/zone_map.h"
#include "engine/core/vec2i.h"

class Material;
class TileSet;

// What every special tile of a set of tilesets is, keyed by global tile id (gid): the map loader
// asks these tables cell by cell. Built once per combination of tilesets, scene-effect level and
// sway, kept in the loader's small cache together with the tile set every layer of those maps
// draws with.
struct TileTables {
    // One readable tileset of the map: gids first .. first + count - 1.
    struct Source {
        int first = 0;
        int count = 0;
        int columns = 1;
        int id = -1;  // source id in the tile set
    };
    struct Variants {
        std::vector<ZoneMap::AtlasRef> options;
        int chance = 50;  // whole percent
    };
    // An edge set of the transitions atlas: 16 tiles per version from `first`.
    struct Edge {
        int source = -1;
        int first = 0;
        int columns = 16;
        int versions = 1;
    };
    struct FlameSpot {
        int x = 0;  // pixel offsets from the tile's top-left corner
        int y = 0;
        int size = 0;
    };
    struct TreePiece {
        std::string base;
        int column = 0;
        int row = 0;
    };

    std::shared_ptr<TileSet> tile_set;
    std::vector<Source> sources;
    std::unordered_set<int> solid;
    std::unordered_set<int> sign_gids;
    std::unordered_map<int, int> door_gids;  // gid -> gid of the open form
    std::unordered_map<int, int> en_gids;    // gid -> gid of the English form
    std::unordered_map<int, Variants> variants;
    std::unordered_map<int, Edge> edges;
    std::unordered_set<int> edge_solid;
    std::unordered_set<int> glow_gids;
    std::unordered_map<int, std::string> amb_gids;  // gid -> ambient kind
    std::unordered_map<int, std::vector<FlameSpot>> flame_gids;
    std::unordered_map<int, uint8_t> floor_gids;  // gid -> ZoneMap::FLOOR_*
    std::unordered_map<int, TreePiece> tree_gids;
    std::map<std::string, Vec2i> tree_size;  // base name -> size in tiles
    std::unordered_set<int> night_gids;
    std::shared_ptr<Material> sway;  // the plant-sway material of this entry, or none
};
