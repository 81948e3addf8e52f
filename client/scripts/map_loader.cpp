/*
 * Builds a zone's map in three steps: load_zone checks the id and reads the JSON, build_zone walks
 * the tile layers cell by cell, and then the logic objects and map properties are read. Each raw
 * cell number is masked to a gid, which is looked up in shared TileTables for its effects on the
 * grids and scene lists and then for the tile to draw. Choices that look random come from
 * _cell_hash, so the same map gives the same result on each load. Language-dependent cells are
 * also recorded, so that apply_language can switch their tiles without rebuilding the map.
 */
#include "client/scripts/map_loader.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "client/core/lang.h"
#include "client/scripts/scene_fx.h"
#include "engine/core/log.h"
#include "engine/scene/tile_layer.h"
#include "engine/scene/tile_set.h"

namespace {

constexpr std::string_view NOT_FOUND = "MapLoader: mapa não encontrado: ";

// An id from outside as it may appear in one log line: control characters are shown as "?".
std::string loggable(std::string_view id) {
    // Cutting before the replacement bounds both the work and the length of the log line; a
    // shorter id is kept whole.
    std::string out(id.substr(0, 200));
    // The cast matters where char is signed: bytes from 0x80 up would be negative there, compare
    // below 0x20 and turn accented UTF-8 text into question marks.
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return out;
}

// A coordinate from the file as a whole number of bounded size (reals are cut toward zero).
int64_t bounded(double v, int64_t limit) {
    // NaN has to go before the clamp, which would let it through to an undefined integer
    // conversion.
    if (!std::isfinite(v)) return 0;
    return int64_t(std::clamp(std::trunc(v), double(-limit), double(limit)));
}

// The raw cell numbers of a layer: what the file gives, as far as it makes sense. Entries that
// are not numbers in the 32-bit range are taken as empty cells and counted. The map reader
// packs the cells as 32-bit words; a document made elsewhere holds them as a list of values.
struct LayerData {
    // Held by reference, so the JSON must outlive this object.
    const Json& data;
    int width;
    size_t bad = 0;
    // Non-null only for the packed form; raw_at picks its way of reading by it.
    const uint8_t* words = nullptr;
    size_t count = 0;

    LayerData(const Json& cells, int w) : data(cells), width(w) {
        // Only binary data carrying the reader's own subtype is read as words. Any other binary
        // value reaches the else branch and counts as zero cells. The division drops an incomplete
        // last word, so 10 bytes give 2 cells.
        if (cells.is_binary() && cells.get_binary().has_subtype() &&
            cells.get_binary().subtype() == JsonLimits::PACKED_U32) {
            words = cells.get_binary().data();
            count = cells.get_binary().size() / 4;
        } else {
            count = cells.is_array() ? cells.size() : 0;
        }
    }
    size_t size() const { return count; }

    uint32_t raw_at(size_t i) {
        // Reading past the end gives an empty cell and is not counted as bad, which lets gid_at
        // ask for neighbours in a layer that is too short.
        if (i >= count) return 0;
        if (words) {
            // The word is put together byte by byte, lowest first, so neither alignment nor the
            // host's byte order matters. Bytes 01 00 00 80 give 0x80000001: gid 1 with the
            // horizontal flip bit.
            const uint8_t* w = words + 4 * i;
            return uint32_t(w[0]) | (uint32_t(w[1]) << 8) | (uint32_t(w[2]) << 16) |
                   (uint32_t(w[3]) << 24);
        }
        const Json& v = data[i];
        if (v.is_number_unsigned() || v.is_number_integer()) {
            // The cap of 2^40 fits int64_t yet is still beyond 32 bits, so a huge unsigned value
            // is rejected by the range check below.
            int64_t n = v.is_number_unsigned()
                            ? int64_t(std::min<uint64_t>(v.get<uint64_t>(), 1ull << 40))
                            : v.get<int64_t>();
            if (n >= 0 && n <= int64_t(std::numeric_limits<uint32_t>::max())) return uint32_t(n);
        } else if (v.is_number_float()) {
            // Reals lose their fraction, 5.9 becoming 5; a negative one such as -0.5 is bad.
            double d = v.get<double>();
            if (std::isfinite(d) && d >= 0 && d <= double(std::numeric_limits<uint32_t>::max()))
                return uint32_t(d);
        }
        ++bad;
        return 0;
    }
    // The masked gid of a cell of the layer (0 when the layer has no such cell).
    int gid_at(Vec2i c) {
        // Without the x checks, a neighbour beyond the right edge would read the first cell of the
        // next row. A y that is too large needs no check, as raw_at answers 0 past the end.
        if (c.x < 0 || c.y < 0 || c.x >= width) return 0;
        return int(raw_at(size_t(c.y) * size_t(width) + size_t(c.x)) & MapLoader::GID_MASK);
    }
};

// Converts an object's pixels to tiles: the corner is cut toward zero, the size is rounded and is
// at least one tile. An object at x 70 with width 47 starts at tile 2 and is 1 wide; width 48
// makes it 2 wide. The rectangle may lie partly or wholly outside the map.
Rect2i object_rect(const Json& obj) {
    auto cells = [](double px) { return int(bounded(px, int64_t(1) << 40) / MapLoader::TILE); };
    auto span = [](const Json& o, std::string_view key) {
        double px = jnum(o, key, 32.0);
        // NaN would pass through round and clamp and make the cast to int undefined.
        if (!std::isfinite(px)) px = 32.0;
        double n = std::round(px / MapLoader::TILE);  // halves away from zero
        return int(std::clamp(n, 1.0, double(MapLoader::MAX_SIDE)));
    };
    const int64_t limit = int64_t(MapLoader::MAX_SIDE) * 4;
    int x = int(std::clamp<int64_t>(cells(jnum(obj, "x")), -limit, limit));
    int y = int(std::clamp<int64_t>(cells(jnum(obj, "y")), -limit, limit));
    return {x, y, span(obj, "width"), span(obj, "height")};
}

// Takes the text between the first mark and the next one, or the end: "a_lote_12" and
// "a_lote_12_lote_3" both give 12. An id without the mark, or with something other than a number
// after it, gives 0.
int lot_number(const std::string& id) {
    static constexpr std::string_view MARK = "_lote_";
    auto at = id.find(MARK);
    if (at == std::string::npos) return 0;
    std::string rest = id.substr(at + MARK.size());
    if (auto next = rest.find(MARK); next != std::string::npos) rest.resize(next);
    return MapLoader::_whole(rest).value_or(0);
}

// Adds one logic object to the list for its kind; an unknown kind adds nothing. Properties arrive
// as text, with "" for a missing one, so numbers are parsed here and fall back to a default.
void read_object(ZoneMap& map, const Json& obj, const std::string& zone_id) {
    std::string kind = jstr(obj, "type");
    // The kind may be stored under either key; a non-empty "type" wins.
    if (kind.empty()) kind = jstr(obj, "class");
    const Rect2i rect = object_rect(obj);
    const Vec2i top_left{rect.x, rect.y};
    const Json& props = jarr(obj, "properties");
    auto prop = [&](std::string_view name) { return MapLoader::_prop(props, name); };

    if (kind == "portal") {
        map.portals.push_back({rect, prop("target_zone"), prop("target_spawn")});
    } else if (kind == "building") {
        map.buildings.push_back({rect, prop("name"), prop("service")});
    } else if (kind == "apartment") {
        map.apartments.push_back({rect, prop("lot_id")});
    } else if (kind == "lot") {
        std::string id = prop("lot_id");
        // Must be read before the next line moves the id away.
        int number = lot_number(id);
        map.lots.push_back({rect, std::move(id), number});
    } else if (kind == "placa") {
        map.plaques.push_back({top_left, prop("text")});
    } else if (kind == "torre") {
        map.towers.push_back({top_left, prop("side")});
    } else if (kind == "passante") {
        ZoneMap::Passerby p;
        p.area = rect;
        Vec2i offset;
        const std::string start = prop("start");
        const auto comma = start.find(',');
        std::optional<int> a, b;
        if (comma != std::string::npos) {
            // The two numbers are an offset from the area's corner: "2,-1" in an area at (10,5)
            // puts the passerby at (12,4). If either fails to parse, the offset stays zero; only a
            // non-empty text is worth a warning.
            a = MapLoader::_whole(std::string_view(start).substr(0, comma));
            b = MapLoader::_whole(std::string_view(start).substr(comma + 1));
        }
        if (a && b) {
            offset = {std::clamp(*a, -MapLoader::MAX_SIDE, MapLoader::MAX_SIDE),
                      std::clamp(*b, -MapLoader::MAX_SIDE, MapLoader::MAX_SIDE)};
        } else if (!start.empty()) {
            Log::warn("MapLoader: \"start\" sem dois números num passante de " + zone_id);
        }
        p.tile = top_left + offset;
        p.id = prop("id");
        p.label = prop("label");
        p.costume = prop("costume");
        p.sex = MapLoader::_whole(prop("sex")).value_or(0);
        const std::string rows = prop("rows");
        size_t from = 0;
        // The <= lets the piece after the last comma be handled; an empty text makes one pass that
        // adds nothing. Rows are relative to the area, so "1,x,3" in an area at y 10 gives 11 and
        // 13, with the unreadable piece skipped.
        while (from <= rows.size()) {
            size_t comma = rows.find(',', from);
            if (comma == std::string::npos) comma = rows.size();
            if (auto n = MapLoader::_whole(std::string_view(rows).substr(from, comma - from)))
                p.rows.push_back(std::clamp(*n, -MapLoader::MAX_SIDE, MapLoader::MAX_SIDE) +
                                 rect.y);
            from = comma + 1;
        }
        map.passersby.push_back(std::move(p));
    } else if (kind == "creatures") {
        map.hunting.push_back({rect, prop("creatures")});
    } else if (kind == "npc") {
        ZoneNpc npc;
        npc.tile = top_left;
        npc.id = prop("npc_id");
        npc.label = prop("label");
        // prop gives "" both for an empty label and for none, so presence is looked up separately.
        npc.has_label = std::any_of(props.begin(), props.end(), [](const Json& p) {
            return p.is_object() && jstr(p, "name") == "label";
        });
        npc.kind = prop("kind");
        npc.profession = prop("profession");
        // Here -1 keeps a missing or unreadable value apart from a given 0, unlike the passerby's
        // fallback of 0.
        npc.sex = MapLoader::_whole(prop("sex")).value_or(-1);
        npc.costume = prop("costume");
        map.npcs.push_back(std::move(npc));
    } else if (kind == "node") {
        // Nodes are keyed by tile, so a later one on the same tile replaces the earlier.
        map.nodes[top_left] = prop("kind");
    }
}

}  // namespace

// The seed separates the uses: 7 for ambient spots, 11 for wall-edge versions and the gid for tile
// variants. Changing the formula or a seed changes the look of existing maps.
int64_t MapLoader::_cell_hash(Vec2i cell, int64_t seed) {
    // Signed 64-bit arithmetic that wraps: done on unsigned values, shifted as signed.
    auto mul = [](int64_t a, int64_t b) { return int64_t(uint64_t(a) * uint64_t(b)); };
    int64_t h = mul(cell.x, 73856093) ^ mul(cell.y, 19349663) ^ mul(seed, 83492791);
    // These right shifts copy the sign bit; on unsigned values they would give other results for a
    // negative h.
    h = mul(h ^ (h >> 13), 1274126177);
    h ^= h >> 16;
    // The smallest int64_t has no positive counterpart, so negating it would overflow.
    if (h == std::numeric_limits<int64_t>::min()) return std::numeric_limits<int64_t>::max();
    return h < 0 ? -h : h;
}

std::shared_ptr<ZoneMap> MapLoader::load_zone(const std::string& zone_id) {
    std::optional<Json> doc;
    // The id is checked before it becomes part of a path: a plain id has no slash or dot, so it
    // cannot name a file outside the maps folder. A refused id leaves doc empty and ends in the
    // same error as a missing file.
    if (is_plain_id(zone_id)) doc = _read_json(std::string(MAPS_DIR) + zone_id + ".tmj");
    if (!doc || !doc->is_object()) {
        Log::error(std::string(NOT_FOUND) + loggable(zone_id));
        return nullptr;
    }
    return build_zone(zone_id, *doc);
}

// Only a document that is not an object gives nullptr; bad sizes, layers and cells are logged or
// skipped and the rest is still built.
std::shared_ptr<ZoneMap> MapLoader::build_zone(const std::string& zone_id, const Json& doc) {
    if (!doc.is_object()) {
        Log::error(std::string(NOT_FOUND) + loggable(zone_id));
        return nullptr;
    }
    // The tables may come from the cache, so tiles that ensure_tile adds below land in a tile set
    // other zones may also be using.
    auto tables = _tiles_for(doc);
    const auto& ts = tables->tile_set;
    auto map = std::make_shared<ZoneMap>();
    map->id = zone_id;

    // A bad side is clamped and loading goes on: -5 becomes 0 and 5000 becomes 4096.
    auto side = [&](std::string_view key) {
        const int64_t v = jint(doc, key);
        if (v < 0 || v > MAX_SIDE) {
            Log::warn("MapLoader: " + std::string(key) + " inválido em " + zone_id + ": " +
                      std::to_string(v) + "; usando " +
                      std::to_string(std::clamp<int64_t>(v, 0, MAX_SIDE)));
        }
        return int(std::clamp<int64_t>(v, 0, MAX_SIDE));
    };
    map->width = side("width");
    map->height = side("height");
    const int w = map->width, h = map->height;
    const size_t cells = size_t(w) * size_t(h);
    // Both grids are stored row by row, at index y * w + x.
    map->blocked.assign(cells, 0);
    map->floor.assign(cells, 0);

    const int level = SceneFx::level();
    const bool english = Lang::instance().is_en();
    std::unordered_map<std::string, int> spacing;
    // Doubling the spacing at the low level leaves about half as many ambient spots.
    for (const auto& [kind, every] : SceneFx::AMBIENT_EVERY)
        spacing[std::string(kind)] = level == SceneFx::LOW ? every * 2 : every;

    // Glow blocks in the order they were first filled.
    std::unordered_set<Vec2i> glow_blocks;

    for (const auto& layer : jarr(doc, "layers")) {
        if (jstr(layer, "type") != "tilelayer") continue;
        const std::string lname = jstr(layer, "name");
        auto tl = std::make_unique<TileLayer>(ts);
        tl->set_name(lname);
        const bool collision = std::find(COLLISION_LAYERS.begin(), COLLISION_LAYERS.end(), lname) !=
                               COLLISION_LAYERS.end();
        const bool walls = lname == "walls";
        // A width past any real layer places nothing more than this one does.
        const int64_t lw = std::min<int64_t>(jint(layer, "width", w), int64_t(1) << 30);
        // The width is a placeholder until lw is known to be positive; it must be set before
        // gid_at is used.
        LayerData ld(jget(layer, "data"), 0);
        if (lw != w || int64_t(ld.size()) != int64_t(cells)) {
            Log::warn("MapLoader: camada \"" + lname + "\" de " + zone_id +
                      " não tem o tamanho do mapa (" + std::to_string(lw) + " de largura, " +
                      std::to_string(ld.size()) + " células); o que fica fora do mapa é ignorado");
        }
        // The empty layer is still stored under its name, and leaving here keeps lw from being a
        // zero divisor below.
        if (lw <= 0 || w == 0 || h == 0) {
            map->put_layer(lname, std::move(tl));
            continue;
        }
        ld.width = int(lw);
        // Rows past the map's height can hold nothing.
        const size_t last = std::min(ld.size(), size_t(lw) * size_t(h));
        for (size_t i = 0; i < last; ++i) {
            const uint32_t raw = ld.raw_at(i);
            int gid = int(raw & GID_MASK);
            if (gid == 0) continue;
            // The position comes from the layer's width but the grid index from the map's. With a
            // layer 60 wide on a map 50 wide, entry 130 is cell (10,2) and grid index 110.
            const Vec2i cell{int(i % size_t(lw)), int(i / size_t(lw))};
            if (cell.x >= w) continue;  // a wider layer than the map
            const size_t idx = size_t(cell.y) * size_t(w) + size_t(cell.x);
            const bool mirrored = (raw & FLIP_H_BIT) != 0;

            // Blocking only adds up: a solid tile in either collision layer blocks the cell,
            // whatever the other one holds.
            if (collision && tables->solid.count(gid)) map->blocked[idx] = 1;
            if (tables->sign_gids.count(gid)) map->signs.push_back(cell);
            if (level != SceneFx::OFF) {
                if (auto a = tables->amb_gids.find(gid); a != tables->amb_gids.end()) {
                    // A spacing of 6 keeps about one cell in six. The check for a positive spacing
                    // also guards the modulo.
                    auto sp = spacing.find(a->second);
                    if (sp != spacing.end() && sp->second > 0 &&
                        _cell_hash(cell, 7) % sp->second == 0)
                        map->ambient[a->second].push_back(cell);
                }
            }
            if (auto f = tables->floor_gids.find(gid); f != tables->floor_gids.end()) {
                // A later layer overrides the floor kind of an earlier one, except that loose
                // floor only fills a cell that has no kind yet.
                if (map->floor[idx] == 0 || f->second != ZoneMap::FLOOR_LOOSE)
                    map->floor[idx] = f->second;
            }
            if (auto t = tables->tree_gids.find(gid); t != tables->tree_gids.end()) {
                auto sz = tables->tree_size.find(t->second.base);
                if (sz != tables->tree_size.end()) {
                    const int tw = sz->second.x, th = sz->second.y;
                    // A tree spans several cells, so only one piece of its bottom row adds the
                    // entry. An unmirrored tree two tiles wide with that piece at (5,8) gets the
                    // point (192,283).
                    if (t->second.row == th - 1 && t->second.column == (mirrored ? tw - 1 : 0)) {
                        const float left = float(cell.x * TILE - (mirrored ? (tw - 1) * TILE : 0));
                        map->trees.push_back({{left + tw * 16.0f, float(cell.y * TILE + 27)},
                                              float(tw * TILE * 0.62)});
                    }
                }
            }
            if (tables->night_gids.count(gid)) map->night_lights.push_back(cell);
            if (auto fl = tables->flame_gids.find(gid); fl != tables->flame_gids.end()) {
                for (const auto& s : fl->second) {
                    // The spot is reflected within its tile: x 10 becomes 22.
                    const int fx = mirrored ? TILE - s.x : s.x;
                    map->flames.push_back(
                        {{float(cell.x * TILE + fx), float(cell.y * TILE + s.y + 1)}, s.size});
                }
            }
            if (tables->glow_gids.count(gid)) {
                // At most one glow is kept per block of 4 by 4 cells, across all layers: (5,2) and
                // (7,3) share block (1,0), and the first one filled wins.
                Vec2i block{cell.x / 4, cell.y / 4};
                if (glow_blocks.insert(block).second) map->glows.push_back(cell);
            }
            const int alt = mirrored ? ALT_FLIP_H : 0;
            if (auto d = tables->door_gids.find(gid); d != tables->door_gids.end()) {
                map->doors.push_back({lname, cell, _atlas_of(tables->sources, gid),
                                      _atlas_of(tables->sources, d->second)});
            }
            if (auto e = tables->en_gids.find(gid); e != tables->en_gids.end()) {
                // Both tiles are recorded before gid changes. From here on the English gid picks
                // the edge, variant or plain tile, while the effects above came from the gid in
                // the file.
                map->lang_cells.push_back({lname, cell, _atlas_of(tables->sources, gid),
                                           _atlas_of(tables->sources, e->second), alt});
                if (english) gid = e->second;
            }
            if (walls) {
                if (auto ed = tables->edges.find(gid); ed != tables->edges.end()) {
                    static constexpr std::array<std::pair<Vec2i, int>, 4> SIDES{
                        {{{0, -1}, 1}, {{1, 0}, 2}, {{0, 1}, 4}, {{-1, 0}, 8}}};
                    // The mask adds up the open sides: 1 above, 2 right, 4 below, 8 left, so open
                    // above and left gives 9. Neighbours outside the map do not count as open, so
                    // the map's border draws no edge.
                    int mask = 0;
                    for (const auto& [d, bit] : SIDES) {
                        const Vec2i n = cell + d;
                        if (!map->in_bounds(n)) continue;
                        if (!tables->edge_solid.count(ld.gid_at(n))) mask += bit;
                    }
                    if (mask != 0) {
                        const auto& edge = ed->second;
                        const int64_t version = _cell_hash(cell, 11) % std::max(1, edge.versions);
                        // Each version takes 16 consecutive tiles, one per mask. With first 0,
                        // version 1, mask 9 and 16 columns, n is 25: column 9, row 1.
                        const int64_t n = edge.first + version * 16 + mask;
                        const Vec2i at{int(n % edge.columns), int(n / edge.columns)};
                        ensure_tile(ts, edge.source, at, 0);
                        tl->set_cell(cell, edge.source, at, 0);
                        // An edge tile is final: variants and the plain tile are skipped.
                        continue;
                    }
                }
            }
            if (auto v = tables->variants.find(gid);
                v != tables->variants.end() && !v->second.options.empty()) {
                const int64_t roll = _cell_hash(cell, gid);
                // The last two digits of the roll decide whether to vary, the rest which option.
                // Roll 4337 with chance 40 and three options passes, as 37 < 40, and takes option
                // 43 % 3 = 1.
                if (roll % 100 < v->second.chance) {
                    const auto& opt =
                        v->second.options[size_t((roll / 100) % int64_t(v->second.options.size()))];
                    ensure_tile(ts, opt.source, opt.atlas, alt);
                    tl->set_cell(cell, opt.source, opt.atlas, alt);
                    continue;
                }
            }
            const ZoneMap::AtlasRef ref = _atlas_of(tables->sources, gid);
            // No tileset holds this gid, so the cell stays empty.
            if (ref.source < 0) continue;
            ensure_tile(ts, ref.source, ref.atlas, alt);
            // ensure_tile creates nothing for a cell outside the atlas picture, so the tile's
            // existence is checked before it is placed.
            if (ts->has_tile(ref.source, ref.atlas)) tl->set_cell(cell, ref.source, ref.atlas, alt);
        }
        if (ld.bad > 0) {
            Log::warn("MapLoader: camada \"" + lname + "\" de " + zone_id + ": " +
                      std::to_string(ld.bad) +
                      " números de célula inválidos, tratados como vazios");
        }
        map->put_layer(lname, std::move(tl));
    }

    for (const auto& group : jarr(doc, "layers")) {
        if (jstr(group, "type") != "objectgroup" || jstr(group, "name") != "logic") continue;
        for (const auto& obj : jarr(group, "objects")) {
            if (obj.is_object()) read_object(*map, obj, zone_id);
        }
    }

    const Json& props = jarr(doc, "properties");
    map->name = _prop(props, "name");
    map->safety = _prop(props, "safety");
    map->biome = _prop(props, "biome");
    map->light = _prop(props, "light");
    // A missing or unreadable number counts as 0, here and for "dim".
    map->gas = _whole(_prop(props, "gas")).value_or(0);
    map->fog = _prop(props, "fog");
    map->space = _prop_bool(props, "space");
    map->dim = _real(_prop(props, "dim")).value_or(0.0);
    return map;
}

void MapLoader::apply_language(ZoneMap& map) {
    const bool english = Lang::instance().is_en();
    for (const auto& lc : map.lang_cells) {
        TileLayer* layer = map.layer(lc.layer);
        // A cell that was emptied since the map was built must stay empty, so only cells still
        // showing a tile are changed.
        if (!layer || layer->cell_source(lc.cell) < 0) continue;
        const ZoneMap::AtlasRef& ref = english ? lc.en : lc.pt;
        // The build made the tile of the language in force then, so the other language's tile may
        // not exist yet. The stored alternative keeps a mirrored sign mirrored.
        ensure_tile(layer->tile_set(), ref.source, ref.atlas, lc.alternative);
        layer->set_cell(lc.cell, ref.source, ref.atlas, lc.alternative);
    }
}
