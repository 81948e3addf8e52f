// Game-server library figures on loopback against the stand-in: remote calls per second,
// realtime round trips per second, and the client's CPU cost of one received match state.
#include <benchmark/benchmark.h>

#include <mutex>

#include "engine/core/scheduler.h"
#include "engine/io/json.h"
#include "engine/net/base64.h"
#include "engine/net/envelope.h"
#include "engine/net/game_client.h"
#include "engine/net/realtime_socket.h"
#include "tests/standin/standin_server.h"

namespace {

// Runs the main loop's queue until the task is done (bounded: 5 s).
template <class T>
T run(Task<T>& task) {
    auto& s = Scheduler::instance();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!task.done() && std::chrono::steady_clock::now() < until) {
        // Each pass waits for posted work and then runs it on this thread, so the task moves
        // forward only while this loop turns. The steady clock keeps the bound unaffected by
        // changes of the system time.
        s.wait_for_post(5);
        s.run_ready();
    }
    return task.result();
}
template <class T>
T run(Task<T>&& task) {
    // The named local keeps the task alive while the loop runs. Being an lvalue, it selects the
    // overload above; passing an rvalue on would call this one again without end.
    Task<T> t = std::move(task);
    return run(t);
}

// Member order matters: the client's settings are read from the server, so the server must be
// declared, and thus built, first. Destruction runs in reverse, so the client goes before the
// server it talks to.
struct Rig {
    StandinServer server;
    GameClient client;
    Session session;
    Rig() : client(config()) {
        auto r = run(client.authenticate_device("bench-device-0001", true));
        // After a failed sign-in the session stays default-constructed and nothing is reported
        // here; the benchmarks check the results of their own calls.
        if (r.ok()) session = *r.value;
        server.on_rpc("echo", [](const StandinServer::RpcCall& c) {
            return StandinServer::Reply::ok(c.payload);
        });
    }
    GameClient::Config config() const {
        GameClient::Config c;
        c.server_key = server.options().server_key;
        c.port = server.port();
        return c;
    }
};

// A 200-byte match_data envelope as the server sends it.
std::string sample_envelope() {
    const std::string data =
        R"({"moves":[{"i":1,"x":6,"y":5,"d":"e"},{"i":2,"x":7,"y":5,"d":"w"}],"seq":12})";
    // Base64 text has no quotes or backslashes, so it can be spliced into the JSON string without
    // escaping.
    return R"({"match_data":{"match_id":"89d82f6b-151e-448f-a473-12dd27b2064c.node1", "op_code":"3", "data":")" +
           Base64::encode(data) + R"(", "reliable":true}})";
}

}  // namespace

static void BM_RpcRoundTrip(benchmark::State& state) {
    Rig rig;
    const std::string payload = R"({"zone_id":"cidade"})";
    for (auto _ : state) {
        auto r = run(rig.client.rpc(rig.session, "echo", payload));
        if (!r.ok()) {
            state.SkipWithError("rpc failed");
            break;
        }
    }
    state.counters["calls_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// The thread spends much of a call waiting, so the rate is taken over wall time; CPU time would
// leave the waits out and inflate it.
BENCHMARK(BM_RpcRoundTrip)->UseRealTime()->MinTime(1.0);

static void BM_RealtimeRoundTrip(benchmark::State& state) {
    Rig rig;
    const std::string match = rig.server.create_match("bench");
    StandinServer* server = &rig.server;
    rig.server.on_match_data([server](const StandinServer::MatchData& d) {
        // The echo goes out under the next op code, so the 1 sent below comes back as 2, with the
        // sender's user id passed along.
        server->push_match_data(d.match_id, d.op_code + 1, d.data, std::nullopt, d.from.user_id);
    });
    auto socket = rig.client.create_socket();
    int64_t received = 0;
    socket->received_match_state.connect([&](const MatchState&) { ++received; });
    // The order is connect, then join; if connecting fails, the join is not attempted.
    if (!run(socket->connect(rig.session)).ok() || !run(socket->join_match(match)).ok()) {
        state.SkipWithError("socket failed");
        return;
    }
    const std::string body = R"({"dir":"e","seq":1})";
    auto& s = Scheduler::instance();
    for (auto _ : state) {
        // One message is in flight at a time: with 7 received, this turn sends one and waits for
        // the count to reach 8.
        const int64_t want = received + 1;
        socket->send_match_state(match, 1, body);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (received < want && std::chrono::steady_clock::now() < until) {
            s.wait_for_post(5);
            s.run_ready();
        }
        if (received < want) {
            state.SkipWithError("no echo");
            // Stopping at the first lost echo keeps the remaining iterations from each waiting out
            // the 5 s bound.
            break;
        }
    }
    // An iteration is one send plus its echo, so the figure counts round trips, not single
    // messages.
    state.counters["messages_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    socket->close();
}
BENCHMARK(BM_RealtimeRoundTrip)->UseRealTime()->MinTime(1.0);

// Decode of the envelope, base64 of the data and the parse of the data's JSON text: what the
// client spends on each received match state.
static void BM_DecodeMatchState(benchmark::State& state) {
    const std::string text = sample_envelope();
    for (auto _ : state) {
        auto env = Envelope::parse(text);
        // There is no base64 call here because the parsed envelope already holds the decoded data.
        auto body = env ? JsonIo::parse_object(env->match_state.data) : std::nullopt;
        if (!body) {
            state.SkipWithError("the match state was not decoded");
            break;
        }
        benchmark::DoNotOptimize(body);
    }
    state.counters["envelope_bytes"] = static_cast<double>(text.size());
    // Throughput is measured over the envelope's text, which is longer than the JSON body inside
    // it.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_DecodeMatchState);

// Only the building of the outgoing text is timed; no socket or server takes part.
static void BM_EncodeMatchState(benchmark::State& state) {
    const std::string body = R"({"dir":"e","seq":1})";
    for (auto _ : state)
        benchmark::DoNotOptimize(
            Envelope::match_data_send("89d82f6b-151e-448f-a473-12dd27b2064c.node1", 1, body));
}
BENCHMARK(BM_EncodeMatchState);
