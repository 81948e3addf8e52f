// The lower half of the map loader: reading files of the map folder (with the gzip copies),
// custom properties, and the tile tables with their shared tile set and cache.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>

#include "client/core/text_case.h"
#include "client/core/game_data.h"
#include "client/scripts/map_loader.h"
#include "client/scripts/scene_fx.h"
#include "engine/core/log.h"
#include "engine/io/gzip.h"
#include "engine/io/vfs.h"
#include "engine/render/image.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"
#include "engine/scene/tile_set.h"

namespace {

// The cache of tile tables by key, with the order keys arrived in.
std::map<std::string, std::shared_ptr<TileTables>>& tiles_cache() {
    // A function-local static is built on first use; _tiles_for fills it, and _cache_size and
    // _clear_cache work on this same map.
    static std::map<std::string, std::shared_ptr<TileTables>> cache;
    return cache;
}

// A folder of a data path with its slash ("shared/maps/tilesets/"), "" at the root.
std::string folder_of(std::string_view path) {
    auto slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

// A picture of the data folder ready for an atlas; nullptr when it does not load.
std::shared_ptr<Texture> load_texture(std::string_view path) {
    auto bytes = Vfs::instance().read_data(path);
    if (!bytes || bytes->empty()) return nullptr;
    Image image = Image::decode(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
    if (image.empty()) return nullptr;
    return Texture::create(image);
}

// Creates every tile of an atlas picture, each with its mirrored form; tile number i sits at
// (i mod columns, i div columns), which may leave cells outside a picture of another shape.
void create_all_tiles(TileSet& ts, int source, int columns) {
    Vec2i grid = ts.grid_size(source);
    // The count comes from the picture but the positions from the given column count. With a 10 by
    // 2 picture and columns = 8, number 19 goes to (3, 2), below the picture. columns must be at
    // least 1, which the callers see to by clamping.
    const int64_t total = int64_t(grid.x) * grid.y;
    for (int64_t i = 0; i < total; ++i) {
        Vec2i cell{int(i % columns), int(i / columns)};
        if (ts.create_tile(source, cell)) ts.create_alternative(source, cell, TileSet::ALT_FLIP_H);
    }
}

// Comma-separated whole numbers; pieces that are empty or not numbers are dropped.
std::vector<int> number_list(std::string_view text) {
    std::vector<int> out;
    size_t start = 0;
    // The <= lets an empty last piece through; start then becomes size + 1 and the loop ends. "3,
    // 5,,x" yields 3 and 5.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) comma = text.size();
        if (auto n = MapLoader::_whole(text.substr(start, comma - start))) out.push_back(*n);
        start = comma + 1;
    }
    return out;
}

bool contains(std::string_view text, std::string_view word) {
    return text.find(word) != std::string_view::npos;
}

bool is_tree_word(std::string_view name) {
    return contains(name, "arvore") || contains(name, "pinheiro") || contains(name, "palmeira");
}

// An id that fits the gid range of the file format (and our int).
bool gid_ok(int64_t gid) {
    return gid > 0 && gid <= int64_t(MapLoader::GID_MASK);
}

}  // namespace

// Tries an exact integer first and then falls back to _real, so "12.0" and "1e3" are read as 12
// and 1000, and "3.7" is cut towards zero to 3. Text that is no number, or does not fit an int,
// gives nullopt.
std::optional<int> MapLoader::_whole(std::string_view text) {
    std::string t(TextCase::trim(text));
    if (t.empty()) return std::nullopt;
    const char* b = t.data();
    const char* e = t.data() + t.size();
    if (*b == '+') ++b;
    int64_t v = 0;
    auto [p, ec] = std::from_chars(b, e, v);
    // Without p == e, "12abc" would pass as 12, because from_chars stops at the first character it
    // cannot use.
    if (ec == std::errc() && p == e) {
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            return std::nullopt;
        return int(v);
    }
    auto r = _real(t);
    // The range test must precede the cast: converting a double outside the int range is undefined
    // behaviour.
    if (!r || *r < std::numeric_limits<int>::min() || *r > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(std::trunc(*r));
}

std::optional<double> MapLoader::_real(std::string_view text) {
    std::string t(TextCase::trim(text));
    if (t.empty()) return std::nullopt;
    const char* b = t.data();
    const char* e = t.data() + t.size();
    if (*b == '+') ++b;
    double v = 0;
    auto [p, ec] = std::from_chars(b, e, v);
    // from_chars also reads "inf" and "nan", hence the isfinite test. _whole relies on it, since a
    // NaN would slip through both of its range comparisons.
    if (ec != std::errc() || p != e || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Only ASCII letters, digits, '_' and '-' pass, so an id cannot bring a slash or a dot into the
// file path that map_exists builds from it.
bool MapLoader::is_plain_id(std::string_view id) {
    if (id.empty()) return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-';
    });
}

std::string MapLoader::_gz_path(std::string_view path) {
    // Only paths under MAPS_DIR have a packed copy: MAPS_DIR + "a/b.tsj" maps to MAPS_DIR +
    // "gz/a/b.tsj.gz". Other paths give "", which _read_json takes as no copy.
    if (path.substr(0, MAPS_DIR.size()) != MAPS_DIR) return "";
    return std::string(MAPS_DIR) + "gz/" + std::string(path.substr(MAPS_DIR.size())) + ".gz";
}

std::optional<Json> MapLoader::_read_json(std::string_view path) {
    Vfs& vfs = Vfs::instance();
    // The plain file wins over the packed copy. If it exists but cannot be read or parsed, the
    // result is nullopt and the copy is not tried.
    if (vfs.data_exists(path)) {
        auto text = vfs.read_data(path);
        if (!text) return std::nullopt;
        return _parse_map(*text);
    }
    std::string gz = _gz_path(path);
    if (gz.empty() || !vfs.data_exists(gz)) return std::nullopt;
    auto packed = vfs.read_data(gz);
    if (!packed) return std::nullopt;
    // The copy is outside input too: a small file must not unpack into all of memory.
    auto text = Gzip::inflate(*packed, MAX_FILE_BYTES);
    if (!text) {
        Log::warn("MapLoader: cópia gzip ilegível ou grande demais: " + gz);
        return std::nullopt;
    }
    return _parse_map(*text);
}

std::optional<Json> MapLoader::_parse_map(std::string_view text) {
    // A layer is one array of a value per cell: the value cap follows the size cap (no value
    // takes less than two bytes), and the key cap stays the default one.
    JsonLimits limits;
    limits.max_bytes = MAX_FILE_BYTES;
    limits.max_values = MAX_FILE_BYTES / 2 + 1;
    // The layers' cells go straight into packed words rather than a value each.
    limits.packed_key = "data";
    return JsonIo::parse(text, limits);
}

// Renders a property as text whatever its type. The first entry with the name decides. A missing
// name, a null value and a props that is no array all give "", so callers cannot tell these from
// an empty string.
std::string MapLoader::_prop(const Json& props, std::string_view name) {
    if (!props.is_array()) return "";
    for (const auto& p : props) {
        if (!p.is_object() || jstr(p, "name") != name) continue;
        const Json& v = jget(p, "value");
        if (v.is_string()) return v.get<std::string>();
        if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
        if (v.is_number_integer()) return JsonIo::dump(v);
        if (v.is_number_float()) {
            double d = v.get<double>();
            // Whole floats are written without a fraction, 3.0 as "3". The 1e15 bound keeps the
            // cast well inside int64_t.
            if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
                return std::to_string(int64_t(d));
            return JsonIo::dump(v);
        }
        if (v.is_null()) return "";
        return JsonIo::dump(v);
    }
    return "";
}

// Unlike _prop, this accepts only a real boolean: the string "true" and the number 1 count as
// false.
bool MapLoader::_prop_bool(const Json& props, std::string_view name) {
    if (!props.is_array()) return false;
    for (const auto& p : props) {
        if (!p.is_object() || jstr(p, "name") != name) continue;
        const Json& v = jget(p, "value");
        return v.is_boolean() && v.get<bool>();
    }
    return false;
}

// A case-sensitive substring test, so a name also matches inside a longer word, and an empty entry
// in names would match any text.
bool MapLoader::_contains_any(std::string_view text, std::span<const std::string_view> names) {
    return std::any_of(names.begin(), names.end(),
                       [&](std::string_view n) { return text.find(n) != std::string_view::npos; });
}

bool MapLoader::_begins_any(std::string_view text, std::span<const std::string_view> names) {
    return std::any_of(names.begin(), names.end(),
                       [&](std::string_view n) { return text.substr(0, n.size()) == n; });
}

// Takes the first source whose range [first, first + count) holds the gid. With first = 101 and
// columns = 4, gid 107 is local 6 and lands on cell (2, 1). A gid in no range gets a default
// AtlasRef.
ZoneMap::AtlasRef MapLoader::_atlas_of(const std::vector<TileTables::Source>& sources, int gid) {
    for (const auto& s : sources) {
        if (gid >= s.first && int64_t(gid) < int64_t(s.first) + s.count) {
            int local = gid - s.first;
            int columns = std::max(1, s.columns);
            return {s.id, {local % columns, local / columns}};
        }
    }
    return {};
}

void MapLoader::ensure_tile(const std::shared_ptr<TileSet>& tile_set, int source, Vec2i atlas,
                            int alternative) {
    if (!tile_set || source < 0 || !tile_set->has_source(source)) return;
    if (!tile_set->source_texture(source)) return;  // an atlas without a picture holds nothing
    // The tile set keeps one material per tile, which its mirrored form shares.
    tile_set->ensure_tile(source, atlas, alternative == ALT_FLIP_H ? ALT_FLIP_H : 0);
}

// The order of the tests decides: water first, then plants that are not trees, then the word list.
// A tree is kept from the plant test only and still goes through the words.
int MapLoader::_floor_kind(std::string_view name, std::string_view kind) {
    if (name.empty()) return ZoneMap::FLOOR_NONE;
    if (kind == "water" || contains(name, "poca")) return ZoneMap::FLOOR_WATER;
    if (kind == "plant" && !is_tree_word(name)) return ZoneMap::FLOOR_PLANT;
    static constexpr std::array<std::string_view, 10> WORDS{
        "areia", "terra", "lama", "barro", "deserto", "duna", "trilha", "poeira", "cinza", "grama"};
    // The order of WORDS matters too: "grama_terra" is FLOOR_LOOSE, because "terra" stands before
    // "grama" in the list. A name with "parede" or "muro" matches none of the words.
    for (auto w : WORDS) {
        if (contains(name, w) && !contains(name, "parede") && !contains(name, "muro"))
            return w == "grama" ? ZoneMap::FLOOR_PLANT : ZoneMap::FLOOR_LOOSE;
    }
    return ZoneMap::FLOOR_NONE;
}

// Splits a name at '_' and reads the last two parts as column and row: "arvore_alta_1_2" becomes
// base "arvore_alta", column 1, row 2. With fewer than three parts, or when those two are not both
// whole numbers, the full name is the base of a piece at (0, 0).
TileTables::TreePiece MapLoader::_piece_of(std::string_view name) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        size_t u = name.find('_', start);
        if (u == std::string_view::npos) {
            parts.push_back(name.substr(start));
            break;
        }
        parts.push_back(name.substr(start, u - start));
        start = u + 1;
    }
    auto whole = [](std::string_view s, int& out) {
        if (s.empty()) return false;
        const char* b = s.data();
        const char* e = s.data() + s.size();
        if (*b == '+') ++b;
        auto [p, ec] = std::from_chars(b, e, out);
        return ec == std::errc() && p == e;
    };
    int column = 0, row = 0;
    if (parts.size() >= 3 && whole(parts[parts.size() - 2], column) &&
        whole(parts[parts.size() - 1], row)) {
        std::string base;
        for (size_t i = 0; i + 2 < parts.size(); ++i) {
            if (i) base += '_';
            base += parts[i];
        }
        return {base, column, row};
    }
    return {std::string(name), 0, 0};
}

// Maps share tables when they list the same tilesets in the same order with the same first gids,
// and agree on the level and the wind flag. The tileset part looks like "a.tsj@1,b.tsj@101". The
// wind strength is not in the key, so _tiles_for sets it again on a hit.
std::string MapLoader::_cache_key(const Json& doc) {
    std::string key;
    bool first = true;
    for (const auto& ref : jarr(doc, "tilesets")) {
        if (!first) key += ',';
        first = false;
        key += jstr(ref, "source");
        key += '@';
        key += std::to_string(jint(ref, "firstgid"));
    }
    const int level = SceneFx::level();
    const double wind = SceneFx::wind_for(_prop(jarr(doc, "properties"), "biome"));
    key += '|';
    key += std::to_string(level);
    key += '|';
    key += (wind > 0.0 || level == SceneFx::HIGH) ? "true" : "false";
    return key;
}

size_t MapLoader::_cache_size() {
    return tiles_cache().size();
}

void MapLoader::_clear_cache() {
    tiles_cache().clear();
}

std::shared_ptr<TileTables> MapLoader::_tiles_for(const Json& doc) {
    const std::string biome = _prop(jarr(doc, "properties"), "biome");
    const int level = SceneFx::level();
    const double wind = SceneFx::wind_for(biome);
    const std::string key = _cache_key(doc);
    auto& cache = tiles_cache();
    if (auto it = cache.find(key); it != cache.end()) {
        // The tables are reused as they are, but their plant material may still carry the wind of
        // another map. Its strength is therefore set for this biome, in full at HIGH and at 0.6 of
        // it on other levels, and the material is handed back to SceneFx.
        auto& entry = it->second;
        if (entry->sway)
            entry->sway->set_param("wind", float(wind * (level == SceneFx::HIGH ? 1.0 : 0.6)));
        SceneFx::set_plant_material(entry->sway);
        return entry;
    }
    auto tables = _build_tiles(doc);
    tables->sway = SceneFx::plant_material();
    // A full cache is emptied as a whole, before the new tables go in. Tables still held elsewhere
    // through a shared_ptr live on.
    if (cache.size() >= size_t(CACHE_LIMIT)) cache.clear();
    cache[key] = tables;
    return tables;
}

// Gathers the inputs common to the whole map first (night names, flame spots, materials, the
// transitions atlas), then loads each tileset with its variants picture, then runs the numbered
// steps on each of its listed tiles. A tile to which a step does not apply gets no entry in that
// step's table.
std::shared_ptr<TileTables> MapLoader::_build_tiles(const Json& doc) {
    auto tables = std::make_shared<TileTables>();
    tables->tile_set = std::make_shared<TileSet>(Vec2i{TILE, TILE});
    TileSet& ts = *tables->tile_set;
    const int level = SceneFx::level();

    // Empty names are dropped because step 11 tests prefixes, and an empty prefix would match
    // every type name.
    std::vector<std::string> night_names;
    for (const auto& n : jarr(jobj(GameData::instance().atmosphere, "day"), "night_lights"))
        if (n.is_string() && !n.get<std::string>().empty())
            night_names.push_back(n.get<std::string>());

    // Stays empty when effects are off or the file does not load, so step 12 finds nothing. The
    // level is part of the cache key, so such tables are not reused once effects are on.
    Json flame_spots = Json::object();
    if (level != SceneFx::OFF) {
        if (auto text = Vfs::instance().read_data(FLAME_SPOTS)) {
            if (auto j = JsonIo::parse_object(*text)) flame_spots = std::move(*j);
        }
    }

    auto unshaded = Material::create_unshaded();
    auto mats = SceneFx::materials(_prop(jarr(doc, "properties"), "biome"));
    auto material_of = [&](const std::string& kind) -> std::shared_ptr<Material> {
        auto it = mats.find(kind);
        return it == mats.end() ? nullptr : it->second;
    };

    // The transitions atlas, shared by every tileset of the map.
    Json trans_tiles = Json::object();
    // trans_source stays -1 unless both the transitions file and its picture load, and that
    // switches step 2 off. The column count is clamped to at least 1 because tile numbers are
    // divided by it.
    int trans_columns = 16, trans_versions = 1, trans_source = -1;
    if (auto text = Vfs::instance().read_data(TRANSITIONS)) {
        if (auto j = JsonIo::parse_object(*text)) {
            trans_tiles = jobj(*j, "tiles");
            trans_columns = int(std::clamp<int64_t>(jint(*j, "columns", 16), 1, 1 << 16));
            trans_versions = int(std::clamp<int64_t>(jint(*j, "versions", 1), 1, 1 << 16));
        }
    }
    if (!trans_tiles.empty()) {
        if (auto tex = load_texture(TRANSITIONS_IMAGE)) {
            trans_source = ts.add_source(tex);
            create_all_tiles(ts, trans_source, trans_columns);
        }
    }

    for (const auto& ref : jarr(doc, "tilesets")) {
        const int64_t firstgid = jint(ref, "firstgid");
        const std::string source = jstr(ref, "source");
        // ts_doc is read only when path holds a value, so *path may be used freely after the check
        // below.
        std::optional<std::string> path = Vfs::normalize(std::string(MAPS_DIR) + source);
        std::optional<Json> ts_doc;
        if (path && gid_ok(firstgid)) ts_doc = _read_json(*path);
        if (!ts_doc || !ts_doc->is_object()) {
            Log::error("MapLoader: tileset não encontrado: " +
                       (path ? *path : std::string(MAPS_DIR) + source));
            continue;
        }
        const Json& tsj = *ts_doc;
        const std::string dir = folder_of(*path);

        std::shared_ptr<Texture> tex;
        if (auto img = Vfs::normalize(dir + jstr(tsj, "image"))) tex = load_texture(*img);
        // The source is added even when the picture is missing, so the tileset's gid range and its
        // tables are still recorded; ensure_tile does nothing for such a source.
        const int id = ts.add_source(tex);
        TileTables::Source src;
        src.first = int(firstgid);
        // The count is cut so that the last gid, first + count - 1, stays within GID_MASK. gid_ok
        // has already bounded firstgid, so the upper limit is at least 1.
        src.count = int(std::clamp<int64_t>(jint(tsj, "tilecount"), 0, GID_MASK - firstgid + 1));
        src.columns = int(std::clamp<int64_t>(jint(tsj, "columns", 1), 1, 1 << 16));
        src.id = id;
        tables->sources.push_back(src);

        const Json& ts_props = jarr(tsj, "properties");
        int var_source = -1;
        int var_columns = 8;
        if (std::string vimg = _prop(ts_props, "variants_image"); !vimg.empty()) {
            // A missing or unreadable value gives 8, and the clamp turns zero or less into 1,
            // since variant numbers are divided by it.
            var_columns =
                std::clamp(_whole(_prop(ts_props, "variants_columns")).value_or(8), 1, 1 << 16);
            std::shared_ptr<Texture> vtex;
            if (auto p = Vfs::normalize(dir + vimg)) vtex = load_texture(*p);
            if (vtex) {
                var_source = ts.add_source(vtex);
                create_all_tiles(ts, var_source, var_columns);
            }
        }

        for (const auto& t : jarr(tsj, "tiles")) {
            if (!t.is_object()) continue;
            const int64_t local = jint(t, "id", -1);
            if (local < 0 || local >= src.count) continue;  // no gid of this tileset
            const int gid = int(firstgid + local);
            const Vec2i atlas{int(local % src.columns), int(local / src.columns)};
            const std::string type_field = jstr(t, "type");
            // "class" stands in for an empty "type". Steps 1 and 2 look at type_field alone; the
            // later steps that need a type use type_name.
            const std::string type_name = type_field.empty() ? jstr(t, "class") : type_field;
            const Json& props = jarr(t, "properties");

            // 1. The tileset's own variants.
            if (var_source >= 0) {
                if (std::string list = _prop(props, "variants"); !list.empty()) {
                    TileTables::Variants v;
                    for (int n : number_list(list)) {
                        if (n < 0) continue;
                        v.options.push_back({var_source, {n % var_columns, n / var_columns}});
                    }
                    v.chance = _whole(_prop(props, "variant_chance")).value_or(50);
                    if (auto m = material_of(SceneFx::kind_of(type_field))) {
                        for (const auto& o : v.options)
                            ts.set_tile_material(o.source, o.atlas, m);
                    }
                    if (!v.options.empty()) tables->variants[gid] = std::move(v);
                }
            }
            // 2. Transitions for the tile's type.
            if (trans_source >= 0 && !type_field.empty() && trans_tiles.contains(type_field)) {
                const Json& e = trans_tiles[type_field];
                if (jhas(e, "variants")) {
                    // A transitions entry with "variants" replaces those of step 1, and one whose
                    // list yields nothing usable removes them. An entry without that key leaves
                    // them alone.
                    TileTables::Variants v;
                    for (const auto& n : jarr(e, "variants")) {
                        if (!is_number(n)) continue;
                        int64_t k = as_int(n);
                        if (k < 0 || k > (1 << 24)) continue;
                        v.options.push_back(
                            {trans_source, {int(k % trans_columns), int(k / trans_columns)}});
                    }
                    v.chance = int(std::clamp<int64_t>(jint(e, "chance", 75), -1, 1000));
                    if (!v.options.empty())
                        tables->variants[gid] = std::move(v);
                    else
                        tables->variants.erase(gid);
                }
                if (jhas(e, "edge_first")) {
                    tables->edges[gid] = {
                        trans_source, int(std::clamp<int64_t>(jint(e, "edge_first"), 0, 1 << 24)),
                        trans_columns, trans_versions};
                }
                if (jbool(e, "edge_solid")) tables->edge_solid.insert(gid);
            }
            // 3, 4. Open form of a door and English form of a tile with text.
            if (auto n = _whole(_prop(props, "door_open")); n && gid_ok(firstgid + *n))
                tables->door_gids[gid] = int(firstgid + *n);
            // The number counts from this tileset's firstgid: 101 and "7" give gid 108. A missing
            // property reads as "", for which _whole gives nullopt.
            if (auto n = _whole(_prop(props, "en")); n && gid_ok(firstgid + *n))
                tables->en_gids[gid] = int(firstgid + *n);
            // 5. Solid.
            if (_prop_bool(props, "solid")) tables->solid.insert(gid);
            // 6, 7. Effect material, glow.
            const std::string kind = SceneFx::kind_of(type_name);
            const bool glow = !type_name.empty() && _contains_any(type_name, GLOW_NAMES);
            std::shared_ptr<Material> material = material_of(kind);
            // An effect material takes precedence; a glowing tile without one gets the shared
            // unshaded material. Its gid goes into glow_gids either way.
            if (!material && glow) material = unshaded;
            if (material && tex) {
                ts.ensure_tile(id, atlas);
                ts.set_tile_material(id, atlas, material);
            }
            if (glow) tables->glow_gids.insert(gid);
            // 8. Ambient kind.
            if (std::string amb = SceneFx::ambient_of(type_name); !amb.empty())
                tables->amb_gids[gid] = amb;
            // 9. Floor kind.
            if (int f = _floor_kind(type_name, kind); f > 0) tables->floor_gids[gid] = uint8_t(f);
            // 10. Tree piece.
            if (kind == "plant" && is_tree_word(type_name)) {
                auto piece = _piece_of(type_name);
                // Pieces of one base share an entry that starts at 1 by 1 and grows to the largest
                // column and row seen, in whatever order they come: pieces up to column 2 and row
                // 3 give 3 by 4.
                auto [it, fresh] = tables->tree_size.try_emplace(piece.base, Vec2i{1, 1});
                // A piece number far beyond any real tree is not trusted for the size.
                it->second.x = std::max(it->second.x, std::clamp(piece.column + 1, 1, MAX_SIDE));
                it->second.y = std::max(it->second.y, std::clamp(piece.row + 1, 1, MAX_SIDE));
                tables->tree_gids[gid] = std::move(piece);
            }
            // 11. Night light.
            if (!type_name.empty()) {
                for (const auto& n : night_names) {
                    // This is a prefix test; a type name shorter than n compares unequal.
                    if (type_name.compare(0, n.size(), n) == 0) {
                        tables->night_gids.insert(gid);
                        break;
                    }
                }
            }
            // 12. Flame spots.
            if (!type_name.empty() && flame_spots.contains(type_name)) {
                std::vector<TileTables::FlameSpot> spots;
                for (const auto& s : jarr(flame_spots, type_name)) {
                    if (!s.is_array() || s.size() < 3) continue;
                    auto clip = [](const Json& v) {
                        return int(std::clamp<int64_t>(as_int(v), -4096, 4096));
                    };
                    spots.push_back({clip(s[0]), clip(s[1]), clip(s[2])});
                }
                if (!spots.empty()) tables->flame_gids[gid] = std::move(spots);
            }
            // 13. Sign.
            if (_prop_bool(props, "sign")) tables->sign_gids.insert(gid);
        }
    }
    return tables;
}
