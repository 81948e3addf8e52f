#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "engine/io/json.h"
#include "tests/standin/standin_server.h"

class LocalBag;

// The tutorial island and the story's first steps on local runs, in memory per account. On the
// island each arrival is told the tutorial's first step; walking moves it on: the stones of the
// "have" step arrive in the bag (two at once, the third a few steps later), then the instructor
// is to be talked to, and standing next to him ends the tutorial with his closing words. The
// client's "tutorial_finish" then sends the player to the city, where the story starts. In
// cities "npc_marks" marks the guide; the cities' presentation counts as seen for every
// character off the island, so that roads which start in a city meet no guide over the screen. Safe
// to call from the server's thread.
class LocalTutorial {
  public:
    static constexpr const char* ISLAND = "ilha_tutorial";
    static constexpr const char* CITY = "cidade";
    // The island's instructor stands here.
    static constexpr int64_t INSTRUCTOR_X = 19, INSTRUCTOR_Y = 12;
    // Steps after the first stones until the third, and then until the talk step.
    static constexpr int64_t STEPS_TO_LAST_STONE = 3;
    static constexpr int64_t STEPS_TO_TALK = 1;

    // Moves a player to another zone (the world's transfer).
    using Transfer =
        std::function<bool(const StandinServer::MatchData& data, const std::string& zone_id)>;
    explicit LocalTutorial(LocalBag& bag);

    // Answers "npc_marks" and reads the message numbers.
    void install(StandinServer& server, Transfer transfer);
    // A welcome into a zone: the island tells its first step; anywhere else the cities'
    // presentation is marked seen for that character (`who` is its id, else its name), and the
    // city tells an island graduate the story's step.
    void welcomed(StandinServer& server, const std::string& match_id, const std::string& user_id,
                  const std::string& zone_id, const std::string& who);
    // A step taken onto (x, y) in that zone.
    void stepped(StandinServer& server, const std::string& match_id, const std::string& user_id,
                 const std::string& zone_id, int64_t x, int64_t y);
    // NPC_ACTION "tutorial_finish" on the island: true when taken.
    bool on_data(const StandinServer::MatchData& data, const Json& body,
                 const std::string& zone_id);

    // Where a character stands in the tutorial (tests): 0 arrived, up to 4 finished.
    int64_t stage(const std::string& user_id);

  private:
    struct Character {
        int64_t stage = -1;
        int64_t steps = 0;
        bool graduated = false;
        int64_t story_step = -1;
    };
    void _push(StandinServer& server, const std::string& match_id, const std::string& user_id,
               int64_t op, const Json& body) const;

    LocalBag& _bag;
    Transfer _transfer;
    StandinServer* _server = nullptr;
    int64_t _tutorial_op = 51, _story_op = 52, _npc_action_op = 53;
    std::mutex _m;
    std::map<std::string, Character> _by_user;
};
