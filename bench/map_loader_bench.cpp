// Zone loading and path finding: the sample city map loaded with a cold tile-table cache (the
// tile set and tables built anew) and with a warm one; large maps of six layers read from their
// text; and routes across large open maps, maps with scattered walls, between any two points
// and towards a target that cannot be reached.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "bench/sample_data.h"
#include "client/scripts/map_loader.h"
#include "client/scripts/zone_map.h"
#include "engine/io/vfs.h"

namespace {

void BM_LoadZoneCold(benchmark::State& state) {
    load_sample_data();
    std::shared_ptr<ZoneMap> map;
    for (auto _ : state) {
        MapLoader::_clear_cache();
        map = MapLoader::load_zone("cidade");
        benchmark::DoNotOptimize(map);
    }
    if (!map || map->width == 0) state.SkipWithError("the zone did not load");
}
BENCHMARK(BM_LoadZoneCold)->Unit(benchmark::kMillisecond);

void BM_LoadZoneWarmCache(benchmark::State& state) {
    load_sample_data();
    MapLoader::_clear_cache();
    MapLoader::load_zone("cidade");
    std::shared_ptr<ZoneMap> map;
    for (auto _ : state) {
        map = MapLoader::load_zone("cidade");
        benchmark::DoNotOptimize(map);
    }
    if (!map || map->width == 0) state.SkipWithError("the zone did not load");
}
BENCHMARK(BM_LoadZoneWarmCache)->Unit(benchmark::kMillisecond);

// The city's map file grown to side x side with six tile layers, each repeating one of the
// city's three layers over the whole map.
std::string grown_city(int side) {
    const auto text = Vfs::instance().read_data("shared/maps/cidade.tmj");
    if (!text) return "";
    Json doc = *JsonIo::parse_object(*text);
    const int w = int(jint(doc, "width")), h = int(jint(doc, "height"));
    Json layers = Json::array();
    std::vector<Json> tiles, others;
    for (const Json& layer : doc["layers"])
        (jstr(layer, "type") == "tilelayer" ? tiles : others).push_back(layer);
    if (tiles.empty() || w <= 0 || h <= 0) return "";
    static constexpr const char* NAMES[] = {"ground",   "walls", "above",
                                            "ground_2", "decor", "roof"};
    for (int k = 0; k < 6; ++k) {
        const Json& from = tiles[size_t(k) % tiles.size()];
        Json layer = from;
        layer["name"] = NAMES[k];
        layer["width"] = side;
        layer["height"] = side;
        Json data = Json::array();
        const Json& cells = from["data"];
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                data.push_back(cells[size_t((y % h) * w + (x % w))]);
        layer["data"] = std::move(data);
        layers.push_back(std::move(layer));
    }
    for (Json& o : others)
        layers.push_back(std::move(o));
    doc["layers"] = std::move(layers);
    doc["width"] = side;
    doc["height"] = side;
    return JsonIo::dump(doc);
}

// What a cold load does after reading the file: the text read, the tile tables built anew and
// every layer turned into cells. range(0): the map's side.
void BM_LoadZoneGrownCold(benchmark::State& state) {
    load_sample_data();
    const int side = int(state.range(0));
    const std::string text = grown_city(side);
    std::shared_ptr<ZoneMap> map;
    for (auto _ : state) {
        MapLoader::_clear_cache();
        auto doc = MapLoader::_parse_map(text);
        map = doc ? MapLoader::build_zone("cidade", *doc) : nullptr;
        benchmark::DoNotOptimize(map);
    }
    if (!map || map->width != side || map->layer_names().size() != 6) {
        state.SkipWithError("the grown map did not load");
    }
    state.counters["MB"] = double(text.size()) / 1e6;
    state.SetItemsProcessed(state.iterations() * int64_t(side) * side * 6);
}
BENCHMARK(BM_LoadZoneGrownCold)->Arg(200)->Arg(400)->Arg(800)->Unit(benchmark::kMillisecond);

std::shared_ptr<ZoneMap> big_map(int side, int wall_percent) {
    auto map = std::make_shared<ZoneMap>();
    map->width = side;
    map->height = side;
    map->blocked.assign(size_t(side) * size_t(side), 0);
    std::mt19937 rng(99);
    for (auto& b : map->blocked)
        b = int(rng() % 100) < wall_percent ? 1 : 0;
    map->blocked.front() = 0;
    map->blocked.back() = 0;
    return map;
}

// Corner to corner; the grid is built by the first search and reused after.
void BM_FindPathOpen(benchmark::State& state) {
    auto map = big_map(int(state.range(0)), 0);
    const Vec2i to{map->width - 1, map->height - 1};
    size_t steps = 0;
    for (auto _ : state) {
        auto route = MapLoader::find_path(*map, {0, 0}, to);
        steps = route.size();
        benchmark::DoNotOptimize(route);
    }
    if (steps != size_t(2 * (map->width - 1))) state.SkipWithError("no shortest route");
    state.counters["steps"] = double(steps);
}
BENCHMARK(BM_FindPathOpen)->Arg(128)->Arg(256)->Arg(512)->Unit(benchmark::kMicrosecond);

void BM_FindPathScatteredWalls(benchmark::State& state) {
    auto map = big_map(int(state.range(0)), 25);
    const Vec2i to{map->width - 1, map->height - 1};
    size_t steps = 0;
    for (auto _ : state) {
        auto route = MapLoader::find_path(*map, {0, 0}, to);
        steps = route.size();
        benchmark::DoNotOptimize(route);
    }
    if (steps == 0) state.SkipWithError("no route");
    state.counters["steps"] = double(steps);
}
BENCHMARK(BM_FindPathScatteredWalls)->Arg(256)->Arg(512)->Unit(benchmark::kMicrosecond);

// Random pairs of free cells on a 256 x 256 map with walls at range(0) percent; the mean over
// the pairs, reachable or not.
void BM_FindPathAnyTwo256(benchmark::State& state) {
    auto map = big_map(256, int(state.range(0)));
    std::mt19937 rng(7);
    std::vector<std::pair<Vec2i, Vec2i>> pairs;
    while (pairs.size() < 512) {
        const Vec2i a{int(rng() % 256), int(rng() % 256)}, b{int(rng() % 256), int(rng() % 256)};
        if (!MapLoader::is_blocked(*map, a) && !MapLoader::is_blocked(*map, b) && a != b)
            pairs.push_back({a, b});
    }
    size_t k = 0, found = 0;
    for (auto _ : state) {
        const auto& [a, b] = pairs[k++ % pairs.size()];
        auto route = MapLoader::find_path(*map, a, b);
        found += route.empty() ? 0 : 1;
        benchmark::DoNotOptimize(route);
    }
    if (found == 0) state.SkipWithError("no route found");
    state.counters["found_share"] = double(found) / double(state.iterations());
}
BENCHMARK(BM_FindPathAnyTwo256)->Arg(0)->Arg(15)->Arg(25)->Unit(benchmark::kMicrosecond);

// Worst pairs on a 256 x 256 maze of long corridors: every route winds across the map.
void BM_FindPathMaze256(benchmark::State& state) {
    auto map = big_map(256, 0);
    // Walls every fourth row, each open at one end, alternating sides.
    for (int y = 2; y < 256; y += 4)
        for (int x = 0; x < 256; ++x)
            map->blocked[size_t(y) * 256 + size_t(x)] = (y / 4) % 2 ? x != 0 : x != 255;
    size_t steps = 0;
    for (auto _ : state) {
        auto route = MapLoader::find_path(*map, {0, 0}, {255, 255});
        steps = route.size();
        benchmark::DoNotOptimize(route);
    }
    if (steps == 0) state.SkipWithError("no route");
    state.counters["steps"] = double(steps);
}
BENCHMARK(BM_FindPathMaze256)->Unit(benchmark::kMicrosecond);

// A target walled off in its own pocket of an open 256 x 256 map.
void BM_FindPathUnreachable256(benchmark::State& state) {
    auto map = big_map(256, 0);
    for (Vec2i c : {Vec2i{199, 200}, Vec2i{201, 200}, Vec2i{200, 199}, Vec2i{200, 201}})
        map->blocked[size_t(c.y) * 256 + size_t(c.x)] = 1;
    size_t routes = 0;
    for (auto _ : state) {
        auto route = MapLoader::find_path(*map, {0, 0}, {200, 200});
        routes += route.size();
        benchmark::DoNotOptimize(route);
    }
    if (routes != 0) state.SkipWithError("a route through walls");
}
BENCHMARK(BM_FindPathUnreachable256)->Unit(benchmark::kMicrosecond);

// A short walk on a big map: the cost must follow the route, not the map.
void BM_FindPathShortOnBigMap(benchmark::State& state) {
    auto map = big_map(2048, 0);
    size_t steps = 0;
    for (auto _ : state) {
        auto route = MapLoader::find_path(*map, {1000, 1000}, {1010, 1006});
        steps = route.size();
        benchmark::DoNotOptimize(route);
    }
    if (steps != 16) state.SkipWithError("no shortest route");
}
BENCHMARK(BM_FindPathShortOnBigMap)->Unit(benchmark::kMicrosecond);

}  // namespace
