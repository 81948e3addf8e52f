/*
 * Repaints a map's watch towers with the tile piece of a city tier. On its first run for a map,
 * apply saves the cells around the towers; each run puts them back, wipes the tower the map drew
 * and lays the piece down. Pieces come through _piece, which fills one static cache from a JSON
 * file, while the saved cells and the tileset source stay in the ZoneMap itself. Restoring must
 * come before painting, or parts of the last tier's piece could remain.
 */
#include "client/scripts/city_towers.h"

#include <algorithm>

#include "client/scripts/map_loader.h"

#include "engine/io/json.h"
#include "engine/io/vfs.h"
#include "engine/scene/tile_layer.h"

namespace {

// A piece as the file gives it, or an empty piece when it is malformed or larger than the
// area saved per tower (its outer cells would never be put back).
CityTowers::Piece read_piece(const Json& rec) {
    CityTowers::Piece p;
    if (!rec.is_object()) return p;
    const int64_t w = jint(rec, "w", 0);
    const int64_t h = jint(rec, "h", 0);
    const Json& rows = jarr(rec, "ids");
    // The row count, and below it each row's length, must match h and w, because apply indexes ids
    // by them without checking again.
    if (w < 1 || h < 1 || w > CityTowers::AREA || h > CityTowers::AREA || rows.size() != size_t(h))
        return p;
    std::vector<std::vector<int>> ids;
    for (const Json& row : rows) {
        if (!row.is_array() || row.size() != size_t(w)) return p;
        std::vector<int> line;
        for (const Json& id : row) {
            // The upper bound keeps the cast to int below from losing bits.
            if (!is_number(id) || as_int(id, -1) < 0 || as_int(id, -1) > (1 << 24)) return p;
            line.push_back(int(as_int(id)));
        }
        ids.push_back(std::move(line));
    }
    p.w = int(w);
    p.h = int(h);
    // Rows above `top` go to the layer over the actors: 0 puts the whole piece in the walls, h
    // none of it.
    p.top = int(std::clamp<int64_t>(jint(rec, "top", 0), 0, h));
    p.ids = std::move(ids);
    return p;
}

void put_back(TileLayer& layer, const ZoneMap::TowerCell& c) {
    // A negative source records a cell that was empty when saved, so putting it back means erasing
    // it.
    if (c.source < 0) {
        layer.erase_cell(c.cell);
        return;
    }
    MapLoader::ensure_tile(layer.tile_set(), c.source, c.atlas, c.alternative);
    layer.set_cell(c.cell, c.source, c.atlas, c.alternative);
}

}  // namespace

CityTowers::Piece CityTowers::_piece(std::string_view name) {
    if (_pieces.empty()) {
        auto text = Vfs::instance().read_data(PIECES_PATH);
        auto doc = text ? JsonIo::parse_object(*text) : std::nullopt;
        if (!doc) return {};  // tried again on the next call
        // A malformed tier still gets an entry, an empty piece, so the cache is filled and the
        // file is not read again for it.
        for (std::string_view tier : TIER_PIECES)
            _pieces[std::string(tier)] = read_piece(jget(*doc, tier));
    }
    auto it = _pieces.find(name);
    return it == _pieces.end() ? Piece{} : it->second;
}

std::vector<Vec2i> CityTowers::_area(const ZoneMap::Tower& tower) {
    const bool left = tower.side == "l";
    // For a tile at (10, 20) the columns are 8 to 10 on the left side and 10 to 12 otherwise; the
    // rows are 18 to 20.
    const int x0 = left ? tower.tile.x - (AREA - 1) : tower.tile.x;
    std::vector<Vec2i> cells;
    for (int y = tower.tile.y - (AREA - 1); y <= tower.tile.y; ++y)
        for (int x = x0; x < x0 + AREA; ++x)
            cells.push_back({x, y});
    return cells;
}

void CityTowers::_forget() {
    _pieces.clear();
}

void CityTowers::apply(ZoneMap& map, int tier) {
    TileLayer* walls = map.layer("walls");
    TileLayer* above = map.layer("above");
    if (map.towers.empty() || !walls || !above) return;
    const Piece piece = _piece(TIER_PIECES[size_t(std::clamp(tier, 1, 4) - 1)]);
    if (piece.empty()) return;

    if (!map.tower_saved) {
        std::vector<ZoneMap::TowerCell> saved;
        for (const ZoneMap::Tower& t : map.towers) {
            for (Vec2i c : _area(t)) {
                for (auto [name, layer] : {std::pair{"walls", walls}, std::pair{"above", above}})
                    saved.push_back({name, c, layer->cell_source(c), layer->cell_atlas_coords(c),
                                     layer->cell_alternative(c)});
            }
        }
        map.tower_saved = std::move(saved);
        // Read while the map's own tower still stands, since the erasing below removes this tile;
        // the one source then serves every tower.
        map.tower_source = walls->cell_source(map.towers.front().tile);
    }
    for (const ZoneMap::TowerCell& c : *map.tower_saved)
        put_back(c.layer == "above" ? *above : *walls, c);
    if (map.tower_source < 0) return;

    for (const ZoneMap::Tower& t : map.towers) {
        const bool left = t.side == "l";
        const int first_col = left ? t.tile.x - 1 : t.tile.x;
        for (int x = first_col; x < first_col + MAP_PIECE_W; ++x) {
            walls->erase_cell({x, t.tile.y});
            above->erase_cell({x, t.tile.y - 1});
            above->erase_cell({x, t.tile.y - 2});
        }
        // The piece stands on the tower's tile and grows upward, and leftward for a left tower: 3
        // by 3 at (10, 20) on the left starts at (8, 18).
        const Vec2i origin{left ? t.tile.x - (piece.w - 1) : t.tile.x, t.tile.y - (piece.h - 1)};
        for (int dy = 0; dy < piece.h; ++dy) {
            TileLayer& layer = dy < piece.top ? *above : *walls;
            for (int dx = 0; dx < piece.w; ++dx) {
                const int id = piece.ids[size_t(dy)][size_t(dx)];
                // Ids count along the picture's rows: 130 is column 2 of row 2.
                const Vec2i atlas{id % IMAGE_COLS, id / IMAGE_COLS};
                MapLoader::ensure_tile(layer.tile_set(), map.tower_source, atlas, 0);
                layer.set_cell(origin + Vec2i{dx, dy}, map.tower_source, atlas, 0);
            }
        }
    }
}
