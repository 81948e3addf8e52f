/*
 * Works out which map cells people stand on and opens or closes the doors beside them.
 * _update_doors turns view positions into cells and hands them to update_for_tiles, which compares
 * each door with its stored state and writes the matching tile into the map layer when the two
 * differ.
 */
#include "client/scenes/world/zone_doors.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "client/scripts/map_loader.h"
#include "client/scripts/zone_map.h"
#include "engine/scene/node_2d.h"
#include "engine/scene/tile_layer.h"

ZoneDoors::ZoneDoors(std::shared_ptr<ZoneMap> map) : _map(std::move(map)) {}

bool ZoneDoors::is_open(Vec2i cell) const {
    const auto it = _doors_open.find(cell);
    return it != _doors_open.end() && it->second;
}

void ZoneDoors::_update_doors(const std::vector<Node2D*>& people) {
    if (!_map || _map->doors.empty()) return;
    std::vector<Vec2i> tiles;
    tiles.reserve(people.size());
    for (Node2D* view : people) {
        // A view being freed is still in the lists until its frame ends.
        if (!view || view->is_queued_for_deletion() || !view->is_visible()) continue;
        const Vec2 p = view->position();
        // Floor rather than a bare cast keeps positions left of or above the origin in their own
        // cell: x = -5 gives -0.16 and so cell -1, where a cast would give 0.
        tiles.push_back(
            {static_cast<int>(std::floor(p.x / TILE)), static_cast<int>(std::floor(p.y / TILE))});
    }
    update_for_tiles(tiles);
}

void ZoneDoors::update_for_tiles(const std::vector<Vec2i>& tiles) {
    if (!_map) return;
    for (const ZoneMap::Door& door : _map->doors) {
        bool near = false;
        for (const Vec2i& t : tiles) {
            if (std::abs(t.x - door.cell.x) <= 1 && std::abs(t.y - door.cell.y) <= 1) {
                near = true;
                break;
            }
        }
        if (is_open(door.cell) == near) continue;
        // Stored before the layer is looked up, so is_open follows the people even for a door with
        // no layer or no look for this state.
        _doors_open[door.cell] = near;
        TileLayer* layer = _map->layer(door.layer);
        if (!layer) continue;
        const ZoneMap::AtlasRef& look = near ? door.open : door.closed;
        if (look.source < 0) continue;
        // The cell keeps its flip.
        const int alternative = layer->cell_alternative(door.cell);
        MapLoader::ensure_tile(layer->tile_set(), look.source, look.atlas, alternative);
        layer->set_cell(door.cell, look.source, look.atlas, alternative);
    }
}
