#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "engine/io/json.h"
#include "tests/standin/standin_server.h"

// The things lying in the stand-in's zone and what players do with them, kept small and in
// memory: the items on the floor (taken and moved by "GROUND", each change pushed to the zone
// as the whole new list), the corpses (pushed as "CORPSES" to a joining player, opened by
// "CORPSE" with their contents as "CORPSE_ITEMS", emptied a row or the money at a time by
// "CORPSE" takes, the last of which removes the corpse for the whole zone) and the resource nodes
// of the zone's map
// ("GATHER" next to one gives "GATHERED", the first time of a kind with it "learned", and uses
// the node up with a "NODE" push; a used node gets a red "SYSTEM" line and the "NODE" again, one
// from a corner or farther away a red "SYSTEM" line of its own), and
// a "CRAFT" that works for a moment ("CRAFT_STATE" with the time, then idle). No game rules
// beyond that. Safe to call from the server's thread.
class LocalZoneObjects {
  public:
    static constexpr const char* MAP_PATH = "shared/maps/cidade.tmj";
    // The refusal of a gathering from a corner of the node, or next to no node.
    static constexpr const char* TOO_FAR = "Chegue ao lado do recurso para coletar.";
    // The refusal of a gathering from farther away.
    static constexpr const char* FAR = "Chegue mais perto do recurso.";
    // The refusal of a node already gathered.
    static constexpr const char* EXHAUSTED = "Este recurso está esgotado.";
    // The refusal of a take from a corpse more than a tile away.
    static constexpr const char* CORPSE_FAR = "Chegue mais perto do corpo.";
    // What the sample corpse carries.
    static constexpr int64_t SAMPLE_COINS = 1500;
    // How long a craft works.
    static constexpr int64_t CRAFT_MS = 1500;

    LocalZoneObjects();

    // What a joining player sees of the zone before its welcome: the floor and the corpses.
    void welcome(StandinServer& server, const std::string& match_id, const std::string& user_id);
    // Whether the message is one of those answered here.
    bool handles(int64_t op_code) const;
    // Answers one of those messages from a player standing on (x, y).
    void handle(StandinServer& server, const StandinServer::MatchData& data, const Json& body,
                int64_t x, int64_t y);

    // Lays an item on the floor at (x, y) and tells the zone; returns its id.
    int64_t put(StandinServer& server, const std::string& match_id, int64_t x, int64_t y,
                const std::string& item_id, int64_t qty);
    // Takes an item off the floor and tells the zone: its record, or null when it is gone.
    Json take(StandinServer& server, const std::string& match_id, int64_t id);

    // Replaces the corpses and what they hold (corpse id as text -> item rows) (tests). A
    // corpse's "coins" is the money on it, kept here and not told to the zone.
    void set_corpses(Json corpses, Json contents);
    // Lays the zone's sample corpse on the tile east of (x, y), beside where arrivals stand.
    void lay_corpse_beside(int64_t x, int64_t y);

    // Where a corpse's take goes, set by the world: a loot row ({"item_id", "qty"}) into the
    // taker's bag, money into the taker's purse. Each returns false when it refuses (a full
    // bag); the corpse then keeps what was asked for.
    std::function<bool(StandinServer&, const std::string& match_id, const std::string& user_id,
                       const Json& row)>
        to_bag;
    std::function<bool(const std::string& user_id, int64_t coins)> to_purse;
    // The nodes gathered so far (a copy: the server's thread may add to them).
    std::set<std::pair<int64_t, int64_t>> used_nodes() const;
    // The node tiles read from the zone's map (tests).
    const std::set<std::pair<int64_t, int64_t>>& nodes() const { return _nodes; }

  private:
    void _push_ground(StandinServer& server, const std::string& match_id);
    // Answers a "CORPSE" take from a player on (x, y): the row or the money moves to the
    // taker, and the corpse's new contents (or "gone") go back to the taker.
    void _take_from_corpse(StandinServer& server, const StandinServer::MatchData& data,
                           const Json& body, int64_t x, int64_t y);
    // The contents push of one corpse, or its "gone" push when it is no longer here (under
    // the lock).
    Json _loot_of(int64_t id) const;
    void _refuse(StandinServer& server, const std::string& match_id, const std::string& to,
                 const char* text) const;

    struct Ops {
        int64_t system = 16, corpses = 18, corpse = 19, corpse_items = 20, ground = 21, gather = 32,
                gathered = 34, node = 33, craft = 35, craft_state = 36;
    } _op;
    mutable std::mutex _m;
    Json _ground = Json::array();
    int64_t _next_ground_id = 100;
    Json _corpses = Json::array();
    // What each corpse holds, by corpse id, and the money on it.
    Json _contents = Json::object();
    std::map<int64_t, int64_t> _coins;
    std::set<std::pair<int64_t, int64_t>> _nodes;
    std::map<std::pair<int64_t, int64_t>, std::string> _node_kinds;
    // The nodes gathered already, and the node kinds each account has learned.
    std::set<std::pair<int64_t, int64_t>> _used;
    std::map<std::string, std::set<std::string>> _learned;
};
