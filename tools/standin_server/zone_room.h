#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/io/json.h"
#include "tests/standin/standin_zone.h"

// One zone of the local stand-in as its players share it: who stands where, which steps the
// ground allows, and what each arrival, step and departure tells the others. It only builds
// the bodies of the zone's messages; the caller sends them (and keeps it under one lock).
class ZoneRoom {
  public:
    // A zone without a map (a bare data root) knows no walls: every step is taken there, and
    // arrivals stand on `fallback_x`, `fallback_y`.
    ZoneRoom(std::optional<StandinZone> ground, std::string match_id, int64_t fallback_x,
             int64_t fallback_y);

    const std::string& match_id() const { return _match_id; }
    // Where arrivals without a saved tile look for an open cell first, in place of the map's
    // centre (the zone's usual spawn point).
    void set_start(int64_t x, int64_t y) { _start = std::pair{x, y}; }
    // The zone's map, when it has one.
    const std::optional<StandinZone>& ground() const { return _ground; }

    // Where a player arriving with that saved tile stands: the saved tile when it is open, the
    // open cell nearest it when walls have grown there, the zone's start cell without one;
    // never a cell another player stands on.
    std::pair<int64_t, int64_t> arrival_tile(
        std::optional<std::pair<int64_t, int64_t>> saved) const;

    // Takes `player` in (its "session_id", "user_id", "i", "x", "y" set by the caller): the
    // players' list of the joiner's "WELCOME", the joiner first.
    Json arrive(const Json& player);
    // A step of that session's player: the move to tell everyone, or, when the step is refused
    // (into a wall, off the map, an unknown direction), the move that keeps the stepper where it
    // is, marked "r", for the stepper alone (`taken` false). Nothing for a session not here.
    struct Step {
        Json move;
        bool taken = false;
    };
    std::optional<Step> step(const std::string& session_id, int64_t dx, int64_t dy,
                             std::optional<int64_t> seq);
    // Lets the player go: its entry as it last stood, to keep its place.
    std::optional<Json> depart(const std::string& session_id);
    // The user ids of everyone here but that session.
    std::vector<std::string> others(const std::string& session_id) const;
    // The entry of that session, if it is here.
    const Json* player(const std::string& session_id) const;

  private:
    std::optional<StandinZone> _ground;
    std::string _match_id;
    int64_t _fallback_x = 0;
    int64_t _fallback_y = 0;
    std::optional<std::pair<int64_t, int64_t>> _start;
    std::vector<std::string> _order;  // session ids, arrival order
    std::map<std::string, Json> _players;
};
