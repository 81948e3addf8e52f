// Zone map documents against hostile bytes: building a record never crashes, hangs or grows
// past the map's capped size, and the path finding and queries on whatever was built stay
// inside the grid. The tilesets come from the data root (the sample tileset of the tree).
// fuzz-link: engine_scene engine_render engine_host engine_io engine_core
// fuzz-source: client/scripts/map_loader.cpp client/scripts/map_loader_tiles.cpp
// fuzz-source: client/scripts/map_loader_path.cpp client/scripts/path_grid.cpp
// fuzz-source: client/scripts/zone_map.cpp
// fuzz-source: client/scripts/scene_fx.cpp
// fuzz-source: client/core/game_data.cpp client/core/lang.cpp client/core/event_bus.cpp
// fuzz-source: client/core/server_pattern.cpp client/core/text_format.cpp
// fuzz-source: client/core/name_matcher.cpp client/core/text_case.cpp
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "client/scripts/map_loader.h"
#include "engine/core/log.h"
#include "engine/io/json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        Log::set_level(Log::Level::NONE);
        return true;
    }();
    (void)quiet;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // Read as the loader reads a map file: layer cells packed where they are plain words.
    auto doc = MapLoader::_parse_map(input);
    if (!doc) return 0;
    auto map = MapLoader::build_zone("fuzz", *doc);
    if (!doc->is_object()) {
        if (map) std::abort();
        return 0;
    }
    if (!map) std::abort();
    if (map->width < 0 || map->width > MapLoader::MAX_SIDE || map->height < 0 ||
        map->height > MapLoader::MAX_SIDE)
        std::abort();
    const size_t cells = size_t(map->width) * size_t(map->height);
    if (map->blocked.size() != cells || map->floor.size() != cells) std::abort();
    MapLoader::apply_language(*map);
    const Vec2i far{map->width - 1, map->height - 1};
    // Routes over the largest maps take long; the small ones reach the same code.
    for (bool safe : {false, true}) {
        if (cells > 65536) break;
        auto route = MapLoader::find_path(*map, {0, 0}, far, safe, {{1, 0}, {0, 1}});
        for (Vec2i c : route)
            if (!map->in_bounds(c) || MapLoader::is_blocked(*map, c)) std::abort();
    }
    for (const auto& p : map->portals)
        (void)MapLoader::is_portal(*map, {p.rect.x, p.rect.y});
    // Keep the cache from carrying one input's tile set into the next.
    MapLoader::_clear_cache();
    return 0;
}
