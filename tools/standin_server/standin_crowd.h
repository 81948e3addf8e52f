#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/io/json.h"
#include "tests/standin/standin_server.h"

// A busy zone for local runs: players and creatures standing around the start cell, a third of
// them stepping to and fro each tick, so that the client can be watched and measured with a
// crowded square. Their numbers start far above the welcomed players' own.
class StandinCrowd {
  public:
    static constexpr int64_t FIRST_NUMBER = 1000000;
    // Bounds of the option: beyond them the stand-in itself would be the bottleneck.
    static constexpr int MAX_PLAYERS = 5000;
    static constexpr int MAX_CREATURES = 10000;

    struct Options {
        int players = 0;
        int creatures = 0;
        // Pause between two ticks of steps.
        int step_ms = 300;
        // The cell the crowd stands around.
        int64_t centre_x = 12;
        int64_t centre_y = 9;
    };

    explicit StandinCrowd(Options options);
    ~StandinCrowd();
    StandinCrowd(const StandinCrowd&) = delete;
    StandinCrowd& operator=(const StandinCrowd&) = delete;

    int players() const { return _options.players; }
    int creatures() const { return _options.creatures; }
    // Adds the crowd, where it stands now, to a zone's "WELCOME" body.
    void add_to_welcome(Json& body) const;
    // The next tick's "MOVED" body: a third of the crowd, turn by turn, steps one cell east
    // and back west on the following round.
    Json tick();
    // Pushes a tick to the zone match every step_ms until stop() (the server must outlive
    // the walking).
    void walk(StandinServer& server, const std::string& match_id, int64_t moved_op);
    void stop();

  private:
    struct Member {
        int64_t i = 0;
        int64_t x = 0;
        int64_t y = 0;
        bool creature = false;
    };

    Options _options;
    mutable std::mutex _m;
    std::vector<Member> _members;
    int64_t _round = 0;
    std::atomic<bool> _stop{false};
    std::thread _walker;
};
