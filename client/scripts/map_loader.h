#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "client/scripts/tile_tables.h"
#include "client/scripts/zone_map.h"
#include "engine/core/vec2i.h"
#include "engine/io/json.h"

class TileSet;

// Turns a zone's map file (shared/maps/<zone id>.tmj, or its gzip copy under shared/maps/gz/)
// into a ZoneMap record: tile layers on a shared tile set, the blocked and floor grids, the logic
// objects and the spots the scene dressing uses; then answers movement questions on a record.
// Class-level functions only; the one state is a small cache of tile tables (with their tile
// set) shared by zones that use the same tilesets. Map files are outside input: malformed parts
// are logged and skipped, never trusted for sizes. Main thread only.
class MapLoader {
  public:
    static constexpr int TILE = 32;
    static constexpr std::string_view MAPS_DIR = "shared/maps/";
    static constexpr uint32_t GID_MASK = 0x1FFFFFFFu;
    static constexpr uint32_t FLIP_H_BIT = 0x80000000u;
    static constexpr int ALT_FLIP_H = 1;
    static constexpr std::array<std::string_view, 2> COLLISION_LAYERS{"ground", "walls"};
    // Largest map side accepted from a file; larger sizes are cut to it.
    static constexpr int MAX_SIDE = 4096;
    // Largest decompressed size of a gzip copy, and of any JSON text read from the map folder.
    static constexpr size_t MAX_FILE_BYTES = 64u * 1024u * 1024u;
    static constexpr int CACHE_LIMIT = 4;
    static constexpr std::string_view TRANSITIONS = "shared/data/transicoes.json";
    static constexpr std::string_view TRANSITIONS_IMAGE = "client/assets/tiles/transicoes.png";
    static constexpr std::string_view FLAME_SPOTS = "client/assets/fx/flame_spots.json";
    static constexpr std::array<std::string_view, 39> GLOW_NAMES{"lava",
                                                                 "magma_poca",
                                                                 "braseiro",
                                                                 "fogueira",
                                                                 "chamas",
                                                                 "barril_fogo",
                                                                 "pneu_fogo",
                                                                 "sheol_barril",
                                                                 "sheol_pneus",
                                                                 "sheol_casa",
                                                                 "sheol_predio",
                                                                 "sheol_igreja",
                                                                 "sheol_loja",
                                                                 "sheol_onibus",
                                                                 "sheol_carro",
                                                                 "sheol_arvore",
                                                                 "sheol_fenda",
                                                                 "sheol_obelisco",
                                                                 "sheol_trono",
                                                                 "sheol_caverna",
                                                                 "sheol_poste",
                                                                 "sheol_q_asfalto_brasa",
                                                                 "sheol_q_calcada_brasa",
                                                                 "lanterna",
                                                                 "lampiao",
                                                                 "cristal_luz",
                                                                 "torre_cristal",
                                                                 "rift_vermelho_cristal",
                                                                 "dl_lanterna",
                                                                 "desc_velas",
                                                                 "desc_pilar_chama",
                                                                 "desc_fogueira",
                                                                 "desc_lanternas",
                                                                 "desc_fonte",
                                                                 "desc_teleporte",
                                                                 "desc_portal",
                                                                 "desc_barreira",
                                                                 "torre_selo_chefe",
                                                                 "torre_escada_sobe"};

    // ---- Zone maps -----------------------------------------------------------------------

    // The zone's map as a record; nullptr ("no map") after the log line
    // "MapLoader: mapa não encontrado: <id>" when the id is not a plain name, the file and its
    // gzip copy are missing, or the text is not a JSON object.
    static std::shared_ptr<ZoneMap> load_zone(const std::string& zone_id);
    // The same conversion of an already parsed map document (what load_zone does after reading).
    static std::shared_ptr<ZoneMap> build_zone(const std::string& zone_id, const Json& doc);
    // Sets every language-dependent cell that still shows a tile to the current language's tile.
    static void apply_language(ZoneMap& map);
    // The per-cell hash (>= 0) that picks tile variants, wall-edge versions and ambient spots.
    static int64_t _cell_hash(Vec2i cell, int64_t seed);

    // ---- Files, properties and tile tables -----------------------------------------------

    // A JSON file of the data folder, or of its gzip copy when the plain file is absent; none
    // when neither reads or parses.
    static std::optional<Json> _read_json(std::string_view path);
    // A map folder's JSON text as a document, within the caps that fit the largest map
    // accepted (MAX_SIDE square, several layers); none when malformed or past them.
    static std::optional<Json> _parse_map(std::string_view text);
    // "shared/maps/gz/<rest>.gz" for a path inside MAPS_DIR; "" for any other path.
    static std::string _gz_path(std::string_view path);
    // The first property of that name as text; "" when there is none.
    static std::string _prop(const Json& props, std::string_view name);
    // True only when the first property of that name holds the JSON boolean true.
    static bool _prop_bool(const Json& props, std::string_view name);
    static bool _contains_any(std::string_view text, std::span<const std::string_view> names);
    static bool _begins_any(std::string_view text, std::span<const std::string_view> names);
    // The tile tables for a map document, from the cache or newly built; also sets the plant
    // material of the scene effects for the map.
    static std::shared_ptr<TileTables> _tiles_for(const Json& doc);
    // Newly built tables (without "sway"), each call a fresh tile set.
    static std::shared_ptr<TileTables> _build_tiles(const Json& doc);
    // The cache key of a map document at the level in force.
    static std::string _cache_key(const Json& doc);
    static size_t _cache_size();
    // Forgets every cached entry (tests and benchmarks).
    static void _clear_cache();
    // The tileset holding the gid and its atlas cell; source -1 when none holds it.
    static ZoneMap::AtlasRef _atlas_of(const std::vector<TileTables::Source>& sources, int gid);
    // Makes sure a tile (and, for alternative 1, its mirrored form with the plain tile's
    // material) exists before a cell uses it; nothing for a missing source or a cell outside
    // the atlas picture.
    static void ensure_tile(const std::shared_ptr<TileSet>& tile_set, int source, Vec2i atlas,
                            int alternative = 0);
    // Ground kind 0..3 (ZoneMap::FLOOR_*) of a tile type name of the given effect kind.
    static int _floor_kind(std::string_view type_name, std::string_view kind);
    // [base name, column, row] of a tree piece name such as "nat_arvore_2_3".
    static TileTables::TreePiece _piece_of(std::string_view type_name);

    // ---- Paths and map queries -----------------------------------------------------------

    // The route's cells after `from` up to and including `to`, in four-neighbour steps with the
    // fewest steps; empty when `to` is blocked or outside, equals `from`, lies in a portal in
    // safe mode, or cannot be reached. Cells of `avoid` other than `from` and `to` are not
    // crossed. Builds the record's cached grids on first use.
    static std::vector<Vec2i> find_path(ZoneMap& map, Vec2i from, Vec2i to, bool safe = false,
                                        const std::vector<Vec2i>& avoid = {});
    // True outside the map or where the blocked grid holds 1.
    static bool is_blocked(const ZoneMap& map, Vec2i cell);
    // True inside the rect of any portal of the record.
    static bool is_portal(const ZoneMap& map, Vec2i cell);
    // Whether the zone has a map file or its gzip copy (neither is read).
    static bool map_exists(const std::string& zone_id);

    // Whether an id from outside may become part of a file name: [A-Za-z0-9_-]+.
    static bool is_plain_id(std::string_view id);
    // A whole number written as text (blanks around it allowed, a real is cut toward zero);
    // none for anything else or a value beyond 32 bits.
    static std::optional<int> _whole(std::string_view text);
    // A real number written as text; none for anything else (NaN and infinities included).
    static std::optional<double> _real(std::string_view text);
};
