// A connection made and dropped on a signal that already holds many live ones, as a tween is
// started and ended on the tree's per-frame signal while a crowd's figures walk: the cost of
// one must not grow with the number of figures already walking.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/signal.h"

namespace {

void BM_SignalConnectAmongLive(benchmark::State& state) {
    Signal<double> signal;
    std::vector<Connection> live;
    for (int64_t i = 0; i < state.range(0); ++i)
        live.push_back(signal.connect([](double) {}));
    int64_t made = 0;
    for (auto _ : state) {
        Connection c = signal.connect([](double) {});
        benchmark::DoNotOptimize(c);
        c.disconnect();
        ++made;
    }
    if (made == 0 || signal.count() != live.size()) {
        state.SkipWithError("the connections were not made and dropped");
        return;
    }
    state.SetItemsProcessed(made);
}
BENCHMARK(BM_SignalConnectAmongLive)->Arg(30)->Arg(3000);

}  // namespace
