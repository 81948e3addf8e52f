// The fog of war's costs on the main thread: the reveal done at every step of the player, and
// the packing of a whole zone's cells for the server copy (at most every 15 s) and its
// unpacking (at every zone entry and by the world map), on a 300 x 300 zone.
#include <benchmark/benchmark.h>

#include <algorithm>

#include <string>

#include "client/scripts/exploration.h"
#include "engine/core/clock.h"
#include "engine/core/log.h"

namespace {

constexpr int SIDE = 300;

void BM_ExplorationRevealStep(benchmark::State& state) {
    Clock::set_manual(0);  // no save falls due while measuring
    // Character id with a character unfit for a file name: the record stays in memory (and
    // says so once, which is kept off the bench's output).
    const Log::Level level = Log::level();
    Log::set_level(Log::Level::ERROR);
    Exploration e("bench", SIDE, SIDE, "bench/none");
    Log::set_level(level);
    int x = 20;
    for (auto _ : state) {
        x = x >= SIDE - 20 ? 20 : x + 1;
        e.reveal({x, SIDE / 2});
        benchmark::DoNotOptimize(e.seen.data());
    }
    if (std::count(e.seen.begin(), e.seen.end(), 0) == std::ptrdiff_t(e.seen.size()))
        state.SkipWithError("nothing was revealed");
}
BENCHMARK(BM_ExplorationRevealStep);

void BM_ExplorationPack(benchmark::State& state) {
    std::vector<uint8_t> cells(size_t(SIDE) * SIDE, 0);
    for (size_t i = 0; i < cells.size(); i += 3)
        cells[i] = 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(Exploration::pack(cells));
}
BENCHMARK(BM_ExplorationPack)->Unit(benchmark::kMicrosecond);

void BM_ExplorationUnpack(benchmark::State& state) {
    std::vector<uint8_t> cells(size_t(SIDE) * SIDE, 0);
    for (size_t i = 0; i < cells.size(); i += 3)
        cells[i] = 1;
    const std::string text = Exploration::pack(cells);
    for (auto _ : state)
        benchmark::DoNotOptimize(Exploration::unpack(text, cells.size()));
}
BENCHMARK(BM_ExplorationUnpack)->Unit(benchmark::kMicrosecond);

}  // namespace
