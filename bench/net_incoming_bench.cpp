// Incoming zone messages handled per second on one core: a typical "MOVED" of 20 moves in a
// zone of 30 players and 100 creatures (and the same in a zone of 3,000 players), a "WELCOME"
// of 200 entries, a hostile match body of 100,000 keys; objects of many keys read whole; and
// the CPU of one 219-byte match message from the socket's text to the body's record, beside
// node decoding the same message the way a JavaScript client of this protocol does.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/sample_data.h"
#include "client/core/moved_reader.h"
#include "client/core/net.h"
#include "engine/net/base64.h"
#include "engine/net/envelope.h"

namespace {

// A fresh service over freshly loaded tables: nothing another benchmark did is seen.
Net& fresh_net() {
    load_sample_data();
    Net::reset();
    return Net::instance();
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

// Players are numbered from 1, creatures from 100,000.
constexpr int FIRST_CREATURE = 100000;

std::string welcome(int players, int creatures) {
    std::string s = R"({"players":[)";
    for (int k = 0; k < players; ++k)
        s += (k ? "," : "") + player(k + 1);
    s += R"(],"creatures":[)";
    for (int k = 0; k < creatures; ++k)
        s += (k ? "," : "") + creature(FIRST_CREATURE + k);
    s += R"(],"depleted":[[3,4],[6,7]],"step_ticks":3})";
    return s;
}

// Half creatures, half players spread over the whole zone; the first is the own step's echo
// without a facing.
std::string moved(int n, int players) {
    std::string s = R"({"moves":[)";
    for (int k = 0; k < n; ++k) {
        const int i = k % 2 ? FIRST_CREATURE + k * 3 : 1 + (k * 7919) % players;
        s += (k ? "," : "") + std::string(R"({"i":)") + std::to_string(i) + R"(,"x":)" +
             std::to_string(k) + R"(,"y":)" + std::to_string(k + 1) +
             (k == 0 ? R"(,"seq":41})" : R"(,"d":"e"})");
    }
    return s + "]}";
}

// range(0): players in the zone (with 100 creatures).
void BM_Moved20(benchmark::State& state) {
    Net& net = fresh_net();
    const int players = int(state.range(0));
    const int64_t op_welcome = GameData::instance().opcode("WELCOME");
    const int64_t op_moved = GameData::instance().opcode("MOVED");
    net.handle_message(op_welcome, welcome(players, 100));
    if (net.players.size() != size_t(players) || net.creatures.size() != 100) {
        state.SkipWithError("the zone was not set up");
        return;
    }
    int64_t handled = 0;
    net.moved.connect([&](const Json& moves) { handled += int64_t(moves.size()); });
    const std::string m = moved(20, players);
    for (auto _ : state) {
        net.handle_message(op_moved, m);
    }
    // The last move of a player must have landed in its record.
    const Net::Record& moved_player = net.players[size_t((18 * 7919) % players)];
    if (handled != int64_t(state.iterations()) * 20 || jint(*moved_player, "x") != 18) {
        state.SkipWithError("moves were not handled");
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(m.size()));
    Net::reset();
}
BENCHMARK(BM_Moved20)->Arg(30)->Arg(3000);

void BM_Welcome200(benchmark::State& state) {
    Net& net = fresh_net();
    const int64_t op_welcome = GameData::instance().opcode("WELCOME");
    int64_t welcomed = 0;
    net.players_changed.connect([&](const std::vector<Net::Record>&) { ++welcomed; });
    const std::string w = welcome(50, 150);
    for (auto _ : state) {
        net.handle_message(op_welcome, w);
    }
    if (welcomed != int64_t(state.iterations()) || net.players.size() != 50 ||
        net.creatures.size() != 150) {
        state.SkipWithError("welcomes were not handled");
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(w.size()));
    Net::reset();
}
BENCHMARK(BM_Welcome200);

// The share of BM_Moved20 that is the JSON parse alone.
void BM_Moved20ParseOnly(benchmark::State& state) {
    const std::string m = moved(20, 30);
    int64_t read = 0;
    for (auto _ : state) {
        auto body = JsonIo::parse_object(m, Net::MAX_BODY_BYTES);
        read += body ? 1 : 0;
        benchmark::DoNotOptimize(body);
    }
    if (read != int64_t(state.iterations())) state.SkipWithError("the body did not parse");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Moved20ParseOnly);

// The same body through the moves push's own reader, which handle_message tries first: read
// over the last push, as Net reads it.
void BM_Moved20NarrowReadOnly(benchmark::State& state) {
    const std::string m = moved(20, 30);
    int64_t read = 0;
    Json body;
    for (auto _ : state) {
        read += MovedReader::read_into(m, body) ? 1 : 0;
        benchmark::DoNotOptimize(body);
    }
    if (read != int64_t(state.iterations())) state.SkipWithError("the body was not taken");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Moved20NarrowReadOnly);

// An object of n short keys, as a hostile server would push it.
std::string many_keys(int n) {
    std::string s = "{";
    for (int k = 0; k < n; ++k)
        s += (k ? ",\"" : "\"") + std::to_string(k) + "\":0";
    return s + "}";
}

// A "MOVED" body of 100,000 keys, then a real one: the first is refused by the key cap after
// a linear read, the second is handled.
void BM_MatchBody100kKeys(benchmark::State& state) {
    Net& net = fresh_net();
    const int64_t op_moved = GameData::instance().opcode("MOVED");
    net.handle_message(GameData::instance().opcode("WELCOME"), welcome(30, 100));
    int64_t handled = 0;
    net.moved.connect([&](const Json&) { ++handled; });
    const std::string hostile = many_keys(100000);
    const std::string m = moved(20, 30);
    Log::set_level(Log::Level::NONE);
    for (auto _ : state) {
        net.handle_message(op_moved, hostile);
        net.handle_message(op_moved, m);
    }
    Log::set_level(Log::Level::ERROR);
    if (handled != int64_t(state.iterations())) state.SkipWithError("the real move was lost");
    state.SetBytesProcessed(state.iterations() * int64_t(hostile.size()));
    Net::reset();
}
BENCHMARK(BM_MatchBody100kKeys)->Unit(benchmark::kMicrosecond);

// Objects of n keys read whole (the caps raised): the time per key stays flat.
void BM_JsonObjectKeys(benchmark::State& state) {
    const std::string text = many_keys(int(state.range(0)));
    JsonLimits open;
    open.max_keys = size_t(state.range(0));
    size_t keys = 0;
    for (auto _ : state) {
        auto doc = JsonIo::parse(text, open);
        keys = doc ? doc->size() : 0;
        benchmark::DoNotOptimize(doc);
    }
    if (keys != size_t(state.range(0))) state.SkipWithError("the object was not read whole");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_JsonObjectKeys)->Arg(100)->Arg(6420)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The 219-byte message: a "MOVED" of two moves in its envelope, as the server sends it.
std::string match_message() {
    const std::string body =
        R"({"moves":[{"i":12,"x":40,"y":31,"d":"e"},{"i":100041,"x":7,"y":9,"d":"w"}]})";
    return R"({"match_data":{"match_id":"7f3c2a9e-4b1d-4c8e-9a2f-6d5e8b1c0a37.","op_code":"1","data":")" +
           Base64::encode(body) + R"(","presence":{"user_id":"u1"}}})";
}

// What node takes per message for the same three steps, in ns; negative when it cannot run.
double node_ns_per_message(const std::string& message) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("veldrun-bench-node-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto script = dir / "decode.js";
    const auto input = dir / "message.json";
    std::ofstream(input) << message;
    std::ofstream(script) << R"JS(
const fs = require('fs');
const text = fs.readFileSync(process.argv[2], 'utf8');
function once() {
  const env = JSON.parse(text);
  const body = JSON.parse(Buffer.from(env.match_data.data, 'base64').toString('utf8'));
  return body.moves.length;
}
let sink = 0;
for (let k = 0; k < 200000; ++k) sink += once();
const n = 1000000;
const t0 = process.hrtime.bigint();
for (let k = 0; k < n; ++k) sink += once();
const t1 = process.hrtime.bigint();
if (sink === 0) process.exit(1);
console.log(Number(t1 - t0) / n);
)JS";
    const std::string command = "node " + script.string() + " " + input.string() + " 2>/dev/null";
    double ns = -1;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char line[64] = {};
        if (std::fgets(line, sizeof line, p)) ns = std::atof(line);
        if (::pclose(p) != 0) ns = -1;
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return ns > 0 ? ns : -1;
}

// Ours: the envelope, its base64 data and the body, as the socket and Net read them.
void BM_MatchMessage219(benchmark::State& state) {
    const std::string message = match_message();
    if (message.size() != 219) {
        state.SkipWithError("the message is not 219 bytes");
        return;
    }
    int64_t moves = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        auto env = Envelope::parse(message);
        if (!env) continue;
        auto body = JsonIo::parse_object(env->match_state.data, Net::MAX_BODY_BYTES);
        if (body) moves += int64_t(jarr(*body, "moves").size());
    }
    const auto t1 = std::chrono::steady_clock::now();
    if (moves != int64_t(state.iterations()) * 2) {
        state.SkipWithError("the message was not decoded");
        return;
    }
    const double ours =
        double(std::chrono::duration_cast<std::chrono::nanoseconds>(t1 - t0).count()) /
        double(state.iterations());
    state.counters["ours_ns"] = ours;
    const double node = node_ns_per_message(message);
    if (node < 0) {
        state.SetLabel("node not found: no side-by-side figure");
        return;
    }
    state.counters["node_ns"] = node;
    state.counters["ours_per_node"] = ours / node;
}
BENCHMARK(BM_MatchMessage219)->Iterations(1000000);

}  // namespace
