#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "client/scripts/zone_npc.h"
#include "engine/core/rect2i.h"
#include "engine/core/vec2.h"
#include "engine/core/vec2i.h"

class TileLayer;
class PathGrid;

// A zone as its map file describes it: tile layers, the blocked and floor grids, the logic
// objects and the spots the scene dressing uses. Built by MapLoader::load_zone and then shared
// by reference (std::shared_ptr) between the world screen, the path finding, the views and the
// maps; several of them change it in place. Rects of logic objects are in cells. Main thread only.
class ZoneMap {
  public:
    // A tile of the shared tile set: source -1 when no tileset holds the tile.
    struct AtlasRef {
        int source = -1;
        Vec2i atlas;
        bool operator==(const AtlasRef&) const = default;
    };
    struct Portal {
        Rect2i rect;
        std::string target_zone;
        std::string target_spawn;
        bool rift = false;  // added by the rift portals, not read from the map
    };
    struct Building {
        Rect2i rect;
        std::string name;
        std::string service;  // a service id
    };
    struct Apartment {
        Rect2i rect;
        std::string lot_id;
    };
    struct Lot {
        Rect2i rect;
        std::string id;
        int number = 0;  // the text after the first "_lote_" of the id
    };
    struct Plaque {
        Vec2i tile;
        std::string text;
    };
    struct Tower {
        Vec2i tile;
        std::string side;
    };
    struct Passerby {
        Rect2i area;
        Vec2i tile;
        std::string id, label, costume;
        int sex = 0;
        std::vector<int> rows;  // absolute rows
    };
    struct HuntingArea {
        Rect2i rect;
        std::string spec;  // "creatures": comma-separated, creature type id before ":"
    };
    struct Door {
        std::string layer;
        Vec2i cell;
        AtlasRef closed, open;
    };
    struct LangCell {
        std::string layer;
        Vec2i cell;
        AtlasRef pt, en;
        int alternative = 0;
    };
    struct Flame {
        Vec2 point;  // pixels
        int size = 0;
    };
    struct Tree {
        Vec2 foot;  // pixels
        float width = 0;
    };
    // A cell of a tile layer as the city towers saved it: source -1 for an empty cell.
    struct TowerCell {
        std::string layer;  // "walls" or "above"
        Vec2i cell;
        int source = -1;
        Vec2i atlas;
        int alternative = 0;
    };
    // Ground kinds of "floor".
    static constexpr uint8_t FLOOR_NONE = 0, FLOOR_LOOSE = 1, FLOOR_WATER = 2, FLOOR_PLANT = 3;

    std::string id;
    std::string name;
    std::string safety;
    std::string biome;
    std::string light;  // "escura" marks a dark zone
    int gas = 0;
    std::string fog;  // a colour in hex text; "" for none
    bool space = false;
    double dim = 0.0;
    int width = 0;
    int height = 0;

    std::vector<uint8_t> blocked;  // width x height, row-major; 1 blocks movement
    std::vector<uint8_t> floor;    // width x height, row-major; FLOOR_*
    std::vector<Portal> portals;
    std::vector<ZoneNpc> npcs;
    std::vector<Passerby> passersby;
    std::map<Vec2i, std::string> nodes;  // resource nodes by their top-left cell
    std::vector<Building> buildings;
    std::vector<Apartment> apartments;
    std::vector<Lot> lots;
    std::vector<HuntingArea> hunting;
    std::vector<Plaque> plaques;
    std::vector<Tower> towers;
    std::vector<Vec2i> signs;
    std::vector<Door> doors;
    std::vector<LangCell> lang_cells;
    std::vector<Vec2i> glows;
    std::vector<Vec2i> night_lights;
    std::vector<Flame> flames;
    std::map<std::string, std::vector<Vec2i>> ambient;  // ambient kind -> cells
    std::vector<Tree> trees;

    // Kept by the world screen's lot code before it blocks lots.
    std::vector<uint8_t> blocked_base;
    // The map's own cells around its towers, saved by the city towers on their first call.
    std::optional<std::vector<TowerCell>> tower_saved;
    // Tile source of the towers (of the "walls" cell under the first tower); -1 for none.
    int tower_source = -1;

    // The cached search grids of the path finding, made on first use. Whoever changes `blocked`
    // or `portals` calls invalidate_paths() afterwards.
    std::shared_ptr<PathGrid> astar;
    std::shared_ptr<PathGrid> astar_safe;
    void invalidate_paths() {
        astar.reset();
        astar_safe.reset();
    }

    // Tile layers by name, in the order the file gave them (a later layer of the same name
    // replaces an earlier one). The record owns a layer until the scene takes it.
    void put_layer(const std::string& layer_name, std::unique_ptr<TileLayer> layer);
    // The layer of that name while it lives (in the record or in a scene); null otherwise.
    TileLayer* layer(const std::string& layer_name) const;
    // Hands the layer to a scene; the record still finds it through layer() while it lives.
    std::unique_ptr<TileLayer> take_layer(const std::string& layer_name);
    std::vector<std::string> layer_names() const;

    bool in_bounds(Vec2i c) const { return c.x >= 0 && c.y >= 0 && c.x < width && c.y < height; }

    ZoneMap();
    ~ZoneMap();
    ZoneMap(const ZoneMap&) = delete;
    ZoneMap& operator=(const ZoneMap&) = delete;

  private:
    struct LayerSlot {
        std::string name;
        std::unique_ptr<TileLayer> owned;
        TileLayer* layer = nullptr;
        std::weak_ptr<void> life;
    };
    std::vector<LayerSlot> _layers;
};
