#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "engine/io/json.h"
#include "tests/standin/standin_server.h"

// The social side of the stand-in, kept small: "SAY" comes back as "SAID" to every player of
// the zone, "chat_private" reaches a player by name (or fails for an unknown name) and
// finds who is playing by name. With the companion on, a second, scripted player stands in the
// city: it greets each arrival with a private and a friends message and a game-master announcement,
// joins a group it is invited to, invites back to duels and trades (accepting starts them),
// and asks again to group after the player leaves. No game rules. Runs on the server's thread.
class LocalSocial {
  public:
    static constexpr const char* COMPANION_NAME = "Rui";
    static constexpr const char* COMPANION_SID = "companion-rui";
    static constexpr int64_t COMPANION_I = 900001;
    // Where the companion stands: two tiles east of the city's start.
    static constexpr int64_t COMPANION_X = 14;
    static constexpr int64_t COMPANION_Y = 10;
    static constexpr const char* ANNOUNCER = "Moderador";
    static constexpr const char* FRIEND = "Caio";

    // The message numbers read from the shared protocol table at `protocol_path`.
    explicit LocalSocial(const std::string& protocol_path);

    void set_companion(bool on);
    bool companion() const;
    // The answer of "chat_private" (a known name gets the text as a private message).
    StandinServer::Reply chat_private(StandinServer& server, const StandinServer::RpcCall& call);
    // The name as its player spells it when a player of that name (any case) is in a zone, or
    // it is the companion's; else "".
    std::string playing(const std::string& name) const;
    // Adds the companion to a city "WELCOME" body (when it is on).
    void add_to_welcome(Json& body) const;
    // A player entered a zone match (the city when `city`): kept by name, and greeted.
    void arrived(StandinServer& server, const std::string& match_id, const std::string& sid,
                 const std::string& user_id, const std::string& name, const std::string& zone,
                 bool city);
    void departed(const std::string& sid);
    // A player's message: true when it was one handled here.
    bool on_data(StandinServer& server, const StandinServer::MatchData& data);

  private:
    struct Member {
        std::string match_id;
        std::string user_id;
        std::string name;
        std::string zone;
        bool grouped = false;
    };
    int64_t _op(const char* name) const;
    void _push(StandinServer& server, const Member& to, const char* op, const Json& body) const;
    // The group of the player and the companion, as the player sees it.
    static Json _pair_group(const Member& me);
    // The session of a player of that name (any case), or "".
    std::string _sid_named(const std::string& name) const;

    mutable std::mutex _m;
    std::map<std::string, int64_t> _ops;
    std::map<std::string, Member> _members;  // by session id
    bool _companion = false;
};
