#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "engine/io/json.h"
#include "tests/standin/standin_server.h"

// How each character grows on local runs, in memory: the levels of its general abilities and
// the points to raise them, its attributes (base, title bonus and the points not yet spread),
// its combat summary and its combat and trade skills. Every profile the stand-in pushes carries
// them; "ABILITY_UP" raises a general ability by one level for its cost and "SET_ATTRS" takes
// new base values paid from the free points, each answered with the new profile (a refusal also
// with a system line). Skills can be pushed on demand. No rules beyond those checks. Safe to call
// from the server's thread.
class LocalProgress {
  public:
    static constexpr const char* PROTOCOL_PATH = "shared/data/protocol.json";
    static constexpr const char* REFUSED_ABILITY = "Não é possível subir essa habilidade agora.";
    static constexpr const char* REFUSED_ATTRS = "Pontos de atributo inválidos.";

    LocalProgress();

    // What the whole profile of a user is (the bag's, which carries this class's fields).
    std::function<Json(const std::string&)> profile_of;

    // Writes the user's abilities, points, attributes, summary and skills into a profile.
    void apply(const std::string& user_id, Json& profile);
    // The user's base attributes now (tests).
    Json base(const std::string& user_id);

    // Whether the message is "ABILITY_UP" or "SET_ATTRS".
    bool handles(int64_t op_code) const;
    void handle(StandinServer& server, const StandinServer::MatchData& data, const Json& body);
    // Pushes "SKILLS" with these maps to the user and keeps them for later profiles.
    void push_skills(StandinServer& server, const std::string& match_id, const std::string& user_id,
                     const Json& skills, const Json& trade);

  private:
    struct State {
        Json abilities = Json::array();
        int64_t ability_points = 0;
        int64_t free = 0;
        Json base = Json::object();
        Json title_bonus = Json::object();
        Json summary = Json::object();
        Json skills = Json::object();
        Json trade = Json::object();
    };
    State& _state(const std::string& user_id);
    // Each returns whether the change was taken.
    bool _raise(State& s, const std::string& id);
    bool _set_attrs(State& s, const Json& attrs);
    void _push_profile(StandinServer& server, const std::string& match_id,
                       const std::string& user_id, bool ok, const char* refusal);

    struct Ops {
        int64_t ability_up = -1, set_attrs = -1, profile = -1, skills = -1, system = -1;
    } _op;
    std::mutex _m;
    std::map<std::string, State> _states;
};
