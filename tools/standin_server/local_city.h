#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "engine/io/json.h"
#include "tests/standin/standin_server.h"

// The city dressing of the local world: the plots and the known node kinds the world screen
// asks for, the used-up nodes of the welcome, pushes of node, trap, corpse and profile
// messages on request (tests and local runs), and one creature that walks to and fro past the
// bank's door so that the door can be seen to open and close.
class LocalCity {
  public:
    // The sample city's tier and its lot numbers, one per stage.
    static constexpr int64_t TIER = 2;
    static constexpr int64_t LOT_MATERIALS = 1, LOT_SITE = 2, LOT_DONE = 3;
    // The creature's match number and the row it walks, beside the bank's door at (8, 9).
    static constexpr int64_t WALKER_I = 9101;
    static constexpr int64_t WALK_Y = 10, WALK_FROM_X = 9, WALK_TO_X = 10;
    static constexpr int64_t WALK_STEP_MS = 700;

    LocalCity();
    ~LocalCity();
    LocalCity(const LocalCity&) = delete;
    LocalCity& operator=(const LocalCity&) = delete;

    // Answers "city_lots" and "known_nodes" on the server.
    void install(StandinServer& server, const std::string& match_id);
    // The "city_lots" reply.
    static Json lots_reply();
    // The used-up node tiles a welcome lists.
    static Json depleted();
    // The creatures a welcome lists: the door walker while it walks, else none.
    Json creatures() const;

    // Starts the creature walking past the door (local runs; tests leave it still).
    void start_door_walker();

    // Pushes to every member of the zone.
    void push_node(int64_t x, int64_t y, bool on);
    void push_trap(int64_t x, int64_t y, bool on);
    void push_corpses(const Json& corpses);
    void push_city_bonus(const Json& bonus);

  private:
    void _push(const char* op_name, const Json& body);
    void _walk();

    StandinServer* _server = nullptr;
    std::string _match_id;
    Json _ops = Json::object();
    mutable std::mutex _m;
    std::condition_variable _wake;
    bool _stop = false;
    bool _walking = false;
    int64_t _walker_x = WALK_FROM_X;
    std::thread _walker;
};
