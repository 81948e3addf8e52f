// Incoming zone messages handled per second on one core: a typical "MOVED" of 20 moves in a
// zone of 30 players and 100 creatures, and a "WELCOME" of 200 entries.
#include <benchmark/benchmark.h>

#include <string>

#include "client/core/game_data.h"
#include "client/core/net.h"
#include "engine/core/log.h"

namespace {

Net& ready_net() {
    static Net* net = [] {
        Log::set_level(Log::Level::ERROR);
        GameData::instance().load();
        return &Net::instance();
    }();
    return *net;
}

std::string player(int i) {
    return R"({"i":)" + std::to_string(i) + R"(,"session_id":"s)" + std::to_string(i) +
           R"(","user_id":"u)" + std::to_string(i) + R"(","name":"Jogador )" + std::to_string(i) +
           R"(","x":)" + std::to_string(i % 40) + R"(,"y":)" + std::to_string(i / 40) +
           R"(,"d":"s","w":null,"sk":0,"vocation":"sobrevivente","appearance":{"body":1,"hair":2}})";
}

std::string creature(int i) {
    return R"({"i":)" + std::to_string(i) + R"(,"t":"rato","x":)" + std::to_string(i % 50) +
           R"(,"y":)" + std::to_string(i / 50) + R"(,"d":"w","hp":12,"hp_max":12,"el":0,"p":0})";
}

std::string welcome(int players, int creatures) {
    std::string s = R"({"players":[)";
    for (int k = 0; k < players; ++k)
        s += (k ? "," : "") + player(k + 1);
    s += R"(],"creatures":[)";
    for (int k = 0; k < creatures; ++k)
        s += (k ? "," : "") + creature(1000 + k);
    s += R"(],"depleted":[[3,4],[6,7]],"step_ticks":3})";
    return s;
}

std::string moved(int n) {
    std::string s = R"({"moves":[)";
    for (int k = 0; k < n; ++k) {
        // Half creatures, half players; one is the own step's echo without a facing.
        const int i = k % 2 ? 1000 + k * 3 : 1 + k;
        s += (k ? "," : "") + std::string(R"({"i":)") + std::to_string(i) + R"(,"x":)" +
             std::to_string(k) + R"(,"y":)" + std::to_string(k + 1) +
             (k == 0 ? R"(,"seq":41})" : R"(,"d":"e"})");
    }
    return s + "]}";
}

void BM_Moved20(benchmark::State& state) {
    Net& net = ready_net();
    const int64_t op_welcome = GameData::instance().opcode("WELCOME");
    const int64_t op_moved = GameData::instance().opcode("MOVED");
    const std::string w = welcome(30, 100);
    net.handle_message(op_welcome, w);
    const std::string m = moved(20);
    for (auto _ : state) {
        net.handle_message(op_moved, m);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(m.size()));
}
BENCHMARK(BM_Moved20);

void BM_Welcome200(benchmark::State& state) {
    Net& net = ready_net();
    const int64_t op_welcome = GameData::instance().opcode("WELCOME");
    const std::string w = welcome(50, 150);
    for (auto _ : state) {
        net.handle_message(op_welcome, w);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(w.size()));
}
BENCHMARK(BM_Welcome200);

// The share of BM_Moved20 that is the JSON parse alone.
void BM_Moved20ParseOnly(benchmark::State& state) {
    const std::string m = moved(20);
    for (auto _ : state) {
        auto body = JsonIo::parse_object(m, Net::MAX_BODY_BYTES);
        benchmark::DoNotOptimize(body);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Moved20ParseOnly);

}  // namespace
