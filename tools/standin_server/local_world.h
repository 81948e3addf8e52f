#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "tests/standin/standin_characters.h"
#include "tests/standin/standin_server.h"
#include "tools/standin_server/local_zone_objects.h"
#include "tools/standin_server/local_city.h"
#include "tools/standin_server/local_light.h"

// What the stand-in serves on local runs beyond the wire protocol: the zone match and the
// handlers of the calls the screens make, kept small (in-memory state, no game rules), so that
// the road from sign-in to the world can be walked by hand. Calls without a handler here are
// answered from the canned reply files. Tests install it too.
class LocalWorld {
  public:
    static constexpr const char* ZONE_ID = "cidade";
    static constexpr const char* PROTOCOL_PATH = "shared/data/protocol.json";
    // Where a welcomed player stands.
    static constexpr int64_t START_X = 12;
    static constexpr int64_t START_Y = 9;
    // Lengths of a name that "reserve_name" and "check_name" take, in characters.
    static constexpr int SHORTEST_NAME = StandinCharacters::SHORTEST_NAME;
    static constexpr int LONGEST_NAME = StandinCharacters::LONGEST_NAME;

    LocalWorld();

    // Registers the handlers and the zone match on server.
    void install(StandinServer& server);
    const std::string& zone_match_id() const { return _zone_match_id; }

    // The zone match's answer to a join: takes the joiner in and sends it the zone's "WELCOME"
    // with its own player. Runs on the server's thread (a test may wrap it to refuse joins).
    std::optional<std::string> welcome(StandinServer& server,
                                       const StandinServer::JoinRequest& join);

    // The name of that account's character, or "" (tests).
    std::string character_name(const std::string& user_id) const;
    // The accounts' characters, to seed or inspect (tests).
    StandinCharacters& characters();
    // The zone's floor items, corpses and nodes (tests).
    LocalZoneObjects& objects();
    // The city's plots, node kinds and pushes.
    LocalCity& city();
    // The light the welcomed players hold.
    LocalLight& light();

  private:
    struct State;
    static std::optional<std::string> _welcome(State& state, StandinServer& server,
                                               const StandinServer::JoinRequest& join);
    // Data a player sent to the zone match: steps are echoed to the zone as moves, pings
    // answered with pongs.
    static void _on_data(State& state, StandinServer& server, const StandinServer::MatchData& data);
    // Shared with the handlers, which the server may still run while this object goes away.
    std::shared_ptr<State> _state;
    std::string _zone_match_id;
};
