#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "engine/io/json.h"

class StandinServer;

// The fight the stand-in stages for local runs: a few scripted creatures standing near where
// players are welcomed, each of a type with its own manner of attack (a bite, a sting, a zap of
// a big one, a gunman's bullets), taking turns to strike the welcomed players with "HIT"; and
// the own player's bag with a firearm, a shotgun, a bow and grenades. No game rules: nobody
// loses hit points.
class StandinCombat {
  public:
    static constexpr const char* PROTOCOL_PATH = "shared/data/protocol.json";
    // How often one of the creatures strikes.
    static constexpr int ATTACK_EVERY_MS = 1200;
    static constexpr int64_t FIRST_CREATURE_I = 9201;

    StandinCombat();
    ~StandinCombat();
    StandinCombat(const StandinCombat&) = delete;
    StandinCombat& operator=(const StandinCombat&) = delete;

    // Starts the creatures' turns on the zone match.
    void install(StandinServer& server, const std::string& zone_match_id);
    // The creatures of a "WELCOME", placed around the tile where players are welcomed.
    static Json creatures_at(int64_t x, int64_t y);
    // Makes a welcomed player a target of the creatures.
    void target(int64_t player_i);
    // Stops the creatures' turns; the server may go after this.
    void stop();
    // What the staged fight adds to every player's bag.
    static Json inventory();
    // The "HIT" of the n-th turn on a player (tests).
    static Json hit_of(int64_t turn, int64_t player_i);

  private:
    void _run(StandinServer& server, std::string match_id);

    int64_t _hit_op = 7;
    mutable std::mutex _m;
    std::condition_variable _wake;
    bool _stop = false;
    std::set<int64_t> _targets;
    std::thread _thread;
};
