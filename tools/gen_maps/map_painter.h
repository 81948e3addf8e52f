#pragma once
#include <filesystem>
#include <string>

#include "engine/io/json.h"

class Image;

// Paints the placeholder tileset (plain pixel art: ground, water, walls, trees, a sign, a door,
// a lamp, ...) and writes one small map per zone of the world table, with portals between the
// zones, the NPCs, buildings, lots, plaques, resource nodes and hunting areas the tables
// suggest. Output is the same for the same tables, so the committed files can be checked.
class MapPainter {
  public:
    // Local tile numbers of the tileset.
    enum Tile : int {
        GRASS = 0,
        EARTH = 1,
        SAND = 2,
        WATER = 3,
        PAVING = 4,
        BRICK = 5,
        STONE_WALL = 6,
        CAVE_WALL = 7,
        BUSH = 8,
        TREE_TL = 9,
        TREE_TR = 10,
        TREE_BL = 11,
        TREE_BR = 12,
        SIGN = 13,
        DOOR = 14,
        DOOR_OPEN = 15,
        LAMP = 16,
        CAMPFIRE = 17,
        ROOF = 18,
        SHOP_SIGN_PT = 19,
        SHOP_SIGN_EN = 20,
        CAVE_FLOOR = 21,
        RUBBLE = 22,
        DOCK = 23,
        COUNT = 32,
    };
    static constexpr int COLUMNS = 8;
    static constexpr const char* TILESET = "tilesets/veldrun.json";

    // The tileset picture (8 x 4 tiles of 32 px).
    static Image paint_tileset();
    // The tileset file for that picture.
    static Json tileset_json();
    // The map of one zone of the world table ("zones" entry), given the whole data folder's
    // tables (world, npcs, creatures, gathering, housing).
    static Json zone_map(const Json& zone, const Json& world, const Json& npcs,
                         const Json& creatures, const Json& gathering, const Json& housing);
    // Writes the tileset and every zone's map under <root>/shared/maps; the number of files
    // written, -1 on failure.
    static int write_all(const std::filesystem::path& root);
};
