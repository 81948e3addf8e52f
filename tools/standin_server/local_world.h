#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "tests/standin/standin_characters.h"
#include "tools/standin_server/standin_crowd.h"
#include "tests/standin/standin_server.h"
#include "tools/standin_server/local_zone_objects.h"
#include "tools/standin_server/local_city.h"
#include "tools/standin_server/local_maps.h"
#include "tools/standin_server/local_boss.h"
#include "tools/standin_server/local_fights.h"
#include "tools/standin_server/local_gm.h"
#include "tools/standin_server/local_gm_tools.h"
#include "tools/standin_server/local_light.h"
#include "tools/standin_server/local_social.h"
#include "tools/standin_server/local_craft.h"
#include "tools/standin_server/local_progress.h"
#include "tools/standin_server/local_trade.h"

// What the stand-in serves on local runs beyond the wire protocol: the zone match and the
// handlers of the calls the screens make, kept small (in-memory state, no game rules), so that
// the road from sign-in to the world can be walked by hand. Calls without a handler here are
// answered from the canned reply files. Tests install it too.
class LocalBag;
class LocalHouse;
class LocalFeedback;
class LocalFriends;
class LocalQuests;

class LocalNpcServices;
class LocalWorld {
  public:
    static constexpr const char* ZONE_ID = "cidade";
    static constexpr const char* PROTOCOL_PATH = "shared/data/protocol.json";
    // Where a welcomed player stands in a zone that has no map to find open ground on.
    static constexpr int64_t START_X = 12;
    static constexpr int64_t START_Y = 10;
    // Lengths of a name that "reserve_name" and "check_name" take, in characters.
    static constexpr int SHORTEST_NAME = StandinCharacters::SHORTEST_NAME;
    static constexpr int LONGEST_NAME = StandinCharacters::LONGEST_NAME;

    LocalWorld();
    // Stops the scripted fight before the server goes.
    ~LocalWorld();
    LocalWorld(const LocalWorld&) = delete;
    LocalWorld& operator=(const LocalWorld&) = delete;

    // A crowd that every "WELCOME" shows and that walks in the zone match once installed.
    void set_crowd(std::shared_ptr<StandinCrowd> crowd);
    // Zones installed after this know no walls: every step is taken (tests that open the
    // client's map too).
    void set_open_ground(bool open) { _open_ground = open; }
    // Where arrivals in the city stand on the next install (local runs that start elsewhere
    // than by the bank).
    void set_city_start(int64_t x, int64_t y) { _city_start = {x, y}; }
    // The sample corpse lies on the tile east of the arrivals' start on the next install, not
    // on its street place (a looting road); elsewhere it would stand in other roads' way.
    void set_corpse_beside(bool on) { _corpse_beside = on; }
    // Stages a fight on the next install: scripted creatures strike welcomed players, and the
    // bag holds weapons and grenades (local runs; tests keep the zone empty).
    void stage_fight();
    // Every character's bag (tests stock it before the first welcome).
    LocalBag& bag();
    // Contracts, missions and the GPS of every character (tests).
    LocalQuests& quests();
    // Registers the handlers and the zone match on server.
    void install(StandinServer& server);
    // The match of the first zone (ZONE_ID); match_of("zone") that of any zone, "" for none.
    const std::string& zone_match_id() const { return _zone_match_id; }
    std::string match_of(const std::string& zone_id) const;

    // The zone match's answer to a join: takes the joiner in, sends it the zone's "WELCOME"
    // with its own player first (its look, its saved tile) and the others', and tells the
    // others with "PLAYER_JOINED". Runs on the server's thread (a test may wrap it to refuse
    // joins).
    std::optional<std::string> welcome(StandinServer& server,
                                       const StandinServer::JoinRequest& join);

    // Moves the player of that session to another zone: it leaves its room (the others are
    // told), its character's place becomes the new zone's arrival tile and it is sent
    // "ZONE_TRANSFER" with the zone's id; it then joins the new zone as on any entry. False, with
    // nothing changed, for an unknown zone or a session that is not in that match.
    bool transfer(StandinServer& server, const std::string& match_id,
                  const StandinServer::Presence& who, const std::string& zone_id);
    // The name of that account's character, or "" (tests).
    std::string character_name(const std::string& user_id) const;
    // The accounts' characters, to seed or inspect (tests).
    StandinCharacters& characters();
    // The players' houses (options, tests).
    LocalHouse& house();
    // The zone's floor items, corpses and nodes (tests).
    LocalZoneObjects& objects();
    // The city's plots, node kinds and pushes.
    LocalCity& city();
    // The map calls and the game-master switch.
    LocalMaps& maps() { return _maps; }
    // The zone's creatures and fights, to turn off or push through (tests).
    LocalFights& fights();
    LocalNpcServices& npc_services();
    // The scripted boss and sand storm.
    LocalBoss& boss();
    // The light the welcomed players hold.
    LocalLight& light();
    // Zone chat, private messages, friends and the scripted companion.
    LocalSocial& social();
    // The game-master status, chat commands and the bags they fill.
    LocalGm& gm();
    // The remote-call tools of game masters, with the cities they change (tests).
    LocalGmTools& gm_tools();
    // The friends lists and the feedback reports received (tests).
    LocalFriends& friends();
    LocalFeedback& feedback();
    // Abilities, attributes and skills of each character.
    LocalProgress& progress();
    // Trades with the scripted partner.
    LocalTrade& trade();

  private:
    struct State;
    static std::optional<std::string> _welcome(State& state, StandinServer& server,
                                               const StandinServer::JoinRequest& join);
    // Data a player sent to the zone match: steps are echoed to the zone as moves, pings
    // answered with pongs.
    static void _on_data(State& state, StandinServer& server, const StandinServer::MatchData& data);
    // A player left its zone: the others are told and its place is kept.
    static void _on_leave(State& state, StandinServer& server, const std::string& match_id,
                          const StandinServer::Presence& who);
    static bool _transfer(State& state, StandinServer& server, const std::string& match_id,
                          const StandinServer::Presence& who, const std::string& zone_id,
                          std::optional<std::pair<int64_t, int64_t>> at = std::nullopt);
    // Shared with the handlers, which the server may still run while this object goes away.
    std::shared_ptr<State> _state;
    std::string _zone_match_id;
    bool _open_ground = false;
    std::pair<int64_t, int64_t> _city_start{START_X, START_Y};
    bool _corpse_beside = false;
    LocalMaps _maps;
};
