// Zone loading and path finding: the sample city map loaded with a cold tile-table cache (the
// tile set and tables built anew) and with a warm one, and routes across a large open map and
// a large map with scattered walls.
#include <benchmark/benchmark.h>

#include <random>

#include "bench/sample_data.h"
#include "client/scripts/map_loader.h"
#include "client/scripts/zone_map.h"

namespace {

void BM_LoadZoneCold(benchmark::State& state) {
    load_sample_data();
    for (auto _ : state) {
        MapLoader::_clear_cache();
        auto map = MapLoader::load_zone("cidade");
        benchmark::DoNotOptimize(map);
    }
}
BENCHMARK(BM_LoadZoneCold)->Unit(benchmark::kMillisecond);

void BM_LoadZoneWarmCache(benchmark::State& state) {
    load_sample_data();
    MapLoader::_clear_cache();
    MapLoader::load_zone("cidade");
    for (auto _ : state) {
        auto map = MapLoader::load_zone("cidade");
        benchmark::DoNotOptimize(map);
    }
}
BENCHMARK(BM_LoadZoneWarmCache)->Unit(benchmark::kMillisecond);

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
    state.counters["steps"] = double(steps);
}
BENCHMARK(BM_FindPathOpen)->Arg(128)->Arg(512)->Unit(benchmark::kMillisecond);

void BM_FindPathScatteredWalls(benchmark::State& state) {
    auto map = big_map(int(state.range(0)), 25);
    const Vec2i to{map->width - 1, map->height - 1};
    size_t steps = 0;
    for (auto _ : state) {
        auto route = MapLoader::find_path(*map, {0, 0}, to);
        steps = route.size();
        benchmark::DoNotOptimize(route);
    }
    state.counters["steps"] = double(steps);
}
BENCHMARK(BM_FindPathScatteredWalls)->Arg(512)->Unit(benchmark::kMillisecond);

// A short walk on a big map: the cost must follow the route, not the map.
void BM_FindPathShortOnBigMap(benchmark::State& state) {
    auto map = big_map(2048, 0);
    for (auto _ : state) {
        auto route = MapLoader::find_path(*map, {1000, 1000}, {1010, 1006});
        benchmark::DoNotOptimize(route);
    }
}
BENCHMARK(BM_FindPathShortOnBigMap)->Unit(benchmark::kMicrosecond);

}  // namespace
