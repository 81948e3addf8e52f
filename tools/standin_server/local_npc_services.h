#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "engine/io/json.h"
#include "tools/standin_server/local_bag.h"
#include "tests/standin/standin_characters.h"
#include "tests/standin/standin_server.h"

// The NPC services of local runs that act at once: healing, blessings, the attribute respec,
// repairs, the dropship, the field missions, the island tutorial, the tower and its elevator and
// the story talk, each answered with a system line and the pushes that fit (STATS, PROFILE,
// DROPSHIP, FIELD, TUTORIAL). Also the story step of finding an object: behind an option every
// arrival is told of an object two tiles east of where it stands, and STORY "find" next to it
// completes the step; with it each bag also gets the walkie-talkie that hears the object (kept out
// of every bag's seed, whose size other runs rely on). Behind another option arrivals come wounded,
// so that the healer has work. Prices come from the NPC table and are paid from the carried cash.
// Safe to call from the server's thread.
class LocalNpcServices {
  public:
    static constexpr const char* PROTOCOL_PATH = "shared/data/protocol.json";
    static constexpr const char* NPCS_PATH = "shared/data/npcs.json";
    // The arrival's health in percent while wounded arrivals are on.
    static constexpr int64_t WOUNDED_PCT = 60;
    // How far east of the arrival the object to find lies.
    static constexpr int64_t FIND_DX = 2;

    LocalNpcServices(StandinCharacters& characters, LocalBag& bag);

    // The whole profile of a user, over which a blessing is laid.
    std::function<Json(const std::string&)> profile_of;

    void set_story_find(bool on);
    void set_wounded(bool on);

    // Whether the message is NPC_ACTION with one of these actions, or STORY "find".
    bool handles(int64_t op_code, const Json& body) const;
    // `x`, `y`: the sender's tile in its zone (-1 when unknown).
    void handle(StandinServer& server, const StandinServer::MatchData& data, const Json& body,
                const std::string& zone, int64_t x, int64_t y);
    // Before the bag is pushed to an arrival: the walkie-talkie into its bag, once, when the
    // story step is on.
    void arriving(const std::string& user_id);
    // After the welcome into `zone` at (x, y): the wounded stats and the story step, when on.
    void welcomed(StandinServer& server, const std::string& match_id, const std::string& user_id,
                  const std::string& zone, int64_t x, int64_t y);

  private:
    struct Player {
        int64_t hp = -1;
        bool divine = false;
        bool found = false;
        bool story_told = false;
        int64_t story_x = 0, story_y = 0;
        std::string story_zone;
        bool dropship = false;
        bool field = false;
        int64_t tutorial_step = 0;
    };
    void _push(StandinServer& server, const StandinServer::MatchData& data, const char* op,
               const Json& body) const;
    void _tell(StandinServer& server, const StandinServer::MatchData& data, bool ok,
               const std::string& text) const;
    // Takes the price from the carried cash; false (and a refusal told) when it falls short.
    bool _pay(StandinServer& server, const StandinServer::MatchData& data, int64_t price);
    static Json _stats(int64_t hp);
    static Json _story_step(const Player& p);

    StandinCharacters& _characters;
    LocalBag& _bag;
    Json _ops = Json::object();
    Json _npcs = Json::object();
    mutable std::mutex _m;
    bool _story_find = false;
    bool _wounded = false;
    std::map<std::string, Player> _players;
};
