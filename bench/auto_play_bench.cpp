// The cost of automatic play's work on one core: one hunting decision in a 200 x 200 zone with
// 200 creatures (the nearest huntable one chosen afresh each time, with the path test of the
// candidates on the screen), and one roaming search that walks most of such a zone before it
// finds the one cell not visited yet.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <set>
#include <vector>

#include "client/core/net.h"
#include "client/scenes/world/auto_play.h"
#include "client/scenes/world/roam_search.h"
#include "engine/core/clock.h"
#include "engine/core/random.h"
#include "tests/client/scenes/world/fake_auto_host.h"

namespace {

constexpr int SIDE = 200;
constexpr int CREATURES = 200;

// A zone with short walls scattered over it, the player in the middle.
void build_zone(FakeAutoHost& host) {
    host.open_map(SIDE, SIDE, "bench");
    Random rng(7);
    for (int n = 0; n < 400; ++n) {
        const int x = int(rng.range_int(1, SIDE - 8)), y = int(rng.range_int(1, SIDE - 2));
        for (int k = 0; k < 6; ++k)
            host.block({x + k, y});
    }
    host.me = Vec2i{SIDE / 2, SIDE / 2};
    host.map->blocked[size_t(SIDE / 2) * SIDE + SIDE / 2] = 0;
    host.map->invalidate_paths();
}

void BM_AutoPlayHuntTick(benchmark::State& state) {
    Clock::set_manual(0);
    Net::instance().my_stats = Json{{"hp", 100}, {"hp_max", 100}, {"range", 1}};
    FakeAutoHost host;
    build_zone(host);
    host.instant_walks = false;
    Random rng(3);
    for (int i = 0; i < CREATURES; ++i) {
        Vec2i t{int(rng.range_int(0, SIDE - 1)), int(rng.range_int(0, SIDE - 1))};
        auto& c = host.add_creature(i + 1, t);
        c.p = i % 10 == 0 ? 1 : 0;
        c.shown = i % 13 != 0;
        // The world's view is about 25 x 14 tiles around the player.
        c.on_screen = std::abs(t.x - SIDE / 2) <= 12 && std::abs(t.y - SIDE / 2) <= 7;
    }
    // A few within sight, none within reach, so every decision tests paths.
    for (int k = 0; k < 6; ++k)
        host.add_creature(1000 + k, {SIDE / 2 + 4 + k, SIDE / 2 + 3});
    AutoPlay autoplay(host, AutoPlay::Tuning{});
    autoplay.set_hunting(true);
    int64_t chosen = 0;
    for (auto _ : state) {
        state.PauseTiming();
        host.target.reset();
        host.following = false;
        host.path.clear();
        Clock::advance(autoplay.tuning().tick_ms);
        state.ResumeTiming();
        autoplay.tick();
        if (host.target) ++chosen;
    }
    Clock::set_real();
    if (chosen != int64_t(state.iterations())) state.SkipWithError("a decision chose no creature");
}
BENCHMARK(BM_AutoPlayHuntTick)->Unit(benchmark::kMicrosecond);

void BM_RoamSearchFull(benchmark::State& state) {
    FakeAutoHost host;
    host.open_map(SIDE, SIDE, "bench");
    // Every cell visited but one near the far side: the search crosses most of the zone.
    std::set<Vec2i> visited;
    const Vec2i last = RoamSearch::cell_of({SIDE - 10, 60});
    for (int cy = 0; cy * RoamSearch::CELL_H < SIDE; ++cy) {
        for (int cx = 0; cx * RoamSearch::CELL_W < SIDE; ++cx) {
            if (Vec2i{cx, cy} != last) visited.insert({cx, cy});
        }
    }
    size_t found = 0;
    for (auto _ : state) {
        std::vector<Vec2i> path = RoamSearch::search(
            *host.map, {0, 0}, 40000, RoamSearch::Goal::UNVISITED_CELL, &visited, nullptr);
        found += path.empty() ? 0 : 1;
        benchmark::DoNotOptimize(path.data());
    }
    if (found != size_t(state.iterations())) state.SkipWithError("the search found nothing");
}
BENCHMARK(BM_RoamSearchFull)->Unit(benchmark::kMicrosecond);

}  // namespace
