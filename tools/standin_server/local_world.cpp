/*
 * Joins the modules of a local run into one world: install opens a match per zone and hooks the
 * server's joins, messages, leaves and calls to them. A join goes through _welcome, which places
 * the player and sends the zone; a message goes down the chain in _on_data until a module takes
 * it; leaves and transfers store the place where the next join starts. The handlers share one
 * State, kept alive by the pointers they capture. Its mutex guards the rooms and message numbers
 * and is released before anything is pushed. stage_fight and set_crowd belong before install,
 * which reads what they set.
 */
#include "tools/standin_server/local_world.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string_view>
#include <vector>

#include "engine/io/json.h"
#include "engine/io/vfs.h"
#include "tools/standin_server/local_bag.h"
#include "tools/standin_server/local_bank.h"
#include "tools/standin_server/local_city_calls.h"
#include "tools/standin_server/local_daily.h"
#include "tools/standin_server/local_feedback.h"
#include "tools/standin_server/local_friends.h"
#include "tools/standin_server/local_records.h"
#include "tools/standin_server/local_auction.h"
#include "tools/standin_server/local_market.h"
#include "tools/standin_server/local_npc_services.h"
#include "tools/standin_server/local_profession.h"
#include "tools/standin_server/local_quests.h"
#include "tools/standin_server/local_shop.h"
#include "tools/standin_server/local_storage.h"
#include "tools/standin_server/local_house.h"
#include "tools/standin_server/local_tutorial.h"
#include "tools/standin_server/local_zone_objects.h"
#include "tools/standin_server/standin_combat.h"
#include "tools/standin_server/zone_room.h"
#include "tools/standin_server/rpc_json.h"

// Everything the handlers share. The order of the members matters: several take references to
// others in their initializers, so bag and characters stand before the shops, bank, quests and
// trade that use them, and destruction runs the other way round. The mutex m is meant for the
// rooms, the match table, next_i, the crowd and the message numbers; modules are mostly called
// without it.
struct LocalWorld::State {
    mutable std::mutex m;
    StandinCharacters characters;
    // One count for all zones, given out on each welcome, so no two arrivals share a number, not
    // even the same player entering twice.
    int64_t next_i = 1;
    // These numbers are defaults; the constructor replaces those that the protocol table names.
    int64_t welcome_op = 2;
    int64_t step_op = 1;
    int64_t moved_op = 3;
    int64_t ping_op = 9;
    int64_t use_op = 38;
    int64_t pong_op = 10;
    int64_t joined_op = 12;
    int64_t left_op = 13;
    int64_t transfer_op = 11;
    // The zones by id, each with its match, and the zone of each match.
    std::map<std::string, ZoneRoom> rooms;
    // The way back from a match to its zone. install fills it together with rooms, so a match
    // found here has its room as well.
    std::map<std::string, std::string> zone_of_match;

    // Call it with m held, and use the pointer only while m is held. It is null for a match that
    // install did not open.
    ZoneRoom* room_of_match(const std::string& match_id) {
        auto z = zone_of_match.find(match_id);
        if (z == zone_of_match.end()) return nullptr;
        auto r = rooms.find(z->second);
        return r == rooms.end() ? nullptr : &r->second;
    }
    // Reads the match table, so it needs m held as well. An unknown match counts as not the city.
    bool in_city(const std::string& match_id) const {
        auto z = zone_of_match.find(match_id);
        return z != zone_of_match.end() && z->second == ZONE_ID;
    }
    // The city's floor items, corpses and nodes, its plots and door walker, and the creatures
    // that fight there.
    LocalZoneObjects objects;
    LocalCity city;
    std::shared_ptr<LocalFights> fights = LocalFights::make(PROTOCOL_PATH);
    // The scripted boss of the boss test zone and the storm of the desert sample zone.
    std::shared_ptr<LocalBoss> boss = LocalBoss::make(PROTOCOL_PATH);
    // A crowd around the city's start, to watch and measure the client in a busy zone.
    std::shared_ptr<StandinCrowd> crowd;
    // Staged attackers of local runs (`--fight`); tests leave them off.
    bool fight = false;
    StandinCombat combat;
    // What every character carries and wears; the light reads it, so it goes after the light.
    LocalBag bag;
    // Friends lists and the reports players send.
    LocalFriends friends;
    LocalFeedback feedback;
    // Crafting, repair and upgrade over those bags.
    LocalCraft craft{bag};
    // Merchants and the players' market, over those bags and the characters' money.
    LocalShop shop{bag, characters};
    // Takes shop by reference, so it has to be declared after it.
    LocalMarket market{bag, characters, shop};
    LocalAuction auction{bag, characters};
    // The bank over the characters' money and the storages over their bags.
    LocalBank bank{characters};
    LocalHouse house{characters};
    LocalStorage storage{bag, characters};
    // Contracts, missions, the journal and the GPS, paid from the bags and purses above.
    LocalQuests quests{characters, bag};
    // Abilities, attributes and skills of each character.
    LocalProgress progress;
    // The profession master's change of vocation.
    LocalProfession profession{characters};
    LocalNpcServices npc_services{characters, bag};
    // The light the welcomed players hold, in every zone.
    LocalLight light;
    LocalSocial social{PROTOCOL_PATH};
    LocalTrade trade{characters, bag};
    // The tutorial island's steps, the story's start and the NPC marks.
    LocalTutorial tutorial{bag};
    // Shared rather than a plain member because LocalGm::install takes the pointer itself.
    std::shared_ptr<LocalGm> gm = std::make_shared<LocalGm>();
    // Has to come before city_calls, whose initializer asks it for its cities.
    LocalGmTools gm_tools;
    // The city screen over the cities the game-master tools change, and the day's tasks.
    LocalCityCalls city_calls{gm_tools.cities(), characters, bag};
    LocalDaily daily{characters, bag};
};

namespace {

// The tile step of a direction word: the client's compass letters, and the words of older
// clients seen on the wire.
bool step_of(std::string_view dir, int64_t& dx, int64_t& dy) {
    // Cleared first, so an unknown word leaves a step of (0, 0). _on_data relies on that: it
    // ignores the result and uses dx and dy as they are.
    dx = 0;
    dy = 0;
    // North lowers y, so y grows towards the south of the map.
    if (dir == "n" || dir == "up") {
        dy = -1;
    } else if (dir == "s" || dir == "down") {
        dy = 1;
    } else if (dir == "e" || dir == "right") {
        dx = 1;
    } else if (dir == "w" || dir == "left") {
        dx = -1;
    } else {
        return false;
    }
    return true;
}

}  // namespace

// Sets up the state and the numbers only; nothing is answered until install has run.
LocalWorld::LocalWorld() : _state(std::make_shared<State>()) {
    // The message numbers are the shared protocol table's, as the client reads them.
    if (auto text = Vfs::instance().read_data(PROTOCOL_PATH)) {
        // A table that is missing or does not parse leaves the defaults standing, and so does each
        // name missing from it.
        if (auto table = JsonIo::parse_object(*text)) {
            const Json& ops = jobj(*table, "opcodes");
            _state->welcome_op = jint(ops, "WELCOME", _state->welcome_op);
            _state->step_op = jint(ops, "STEP", _state->step_op);
            _state->moved_op = jint(ops, "MOVED", _state->moved_op);
            _state->ping_op = jint(ops, "PING", _state->ping_op);
            _state->use_op = jint(ops, "USE_ITEM", _state->use_op);
            _state->pong_op = jint(ops, "PONG", _state->pong_op);
            _state->joined_op = jint(ops, "PLAYER_JOINED", _state->joined_op);
            _state->left_op = jint(ops, "PLAYER_LEFT", _state->left_op);
            _state->transfer_op = jint(ops, "ZONE_TRANSFER", _state->transfer_op);
        }
    }
}

// install starts the crowd walking, so a crowd set later would appear in welcomes without having
// been started there.
void LocalWorld::set_crowd(std::shared_ptr<StandinCrowd> crowd) {
    std::lock_guard<std::mutex> lock(_state->m);
    _state->crowd = std::move(crowd);
}

// The order counts: matches and rooms first, because the city, the quests and the staged fight are
// given the city's match id; then the server hooks; then the links between modules. Handlers
// capture the state as a shared pointer, while functions stored inside the state hold it weakly or
// as a raw pointer, since a shared one would form a cycle and the state would never be freed.
void LocalWorld::install(StandinServer& server) {
    // One match per zone of the world table (the first zone always), each with the ground of
    // its map when the data root has one.
    std::vector<std::string> zones{ZONE_ID};
    // Without a world table only the city gets a match.
    if (auto text = Vfs::instance().read_data("shared/data/world.json")) {
        if (auto world = JsonIo::parse_object(*text)) {
            for (const Json& z : jarr(*world, "zones")) {
                const std::string id = jstr(z, "id");
                // Empty and repeated ids are skipped, so each zone gets one match. ZONE_ID is in
                // the list already and is not added again.
                if (!id.empty() && std::find(zones.begin(), zones.end(), id) == zones.end())
                    zones.push_back(id);
            }
        }
    }
    {
        std::lock_guard<std::mutex> lock(_state->m);
        for (const auto& zone : zones) {
            const std::string match = server.create_match(zone, true);
            // With open ground no map is loaded and the room gets an empty ground, the same as for
            // a zone whose map cannot be loaded.
            auto [room, added] = _state->rooms.emplace(
                zone, ZoneRoom(_open_ground ? std::nullopt : StandinZone::load(zone), match,
                               START_X, START_Y));
            // The city's arrivals stand by the bank, where its fights and floor items are.
            if (added && zone == ZONE_ID)
                room->second.set_start(_city_start.first, _city_start.second);
            _state->zone_of_match[match] = zone;
        }
        // at() cannot fail here, as ZONE_ID is the first entry of the list.
        _zone_match_id = _state->rooms.at(ZONE_ID).match_id();
    }
    if (auto crowd = _state->crowd) crowd->walk(server, _zone_match_id, _state->moved_op);
    // The zone match takes everyone.
    auto state = _state;
    // The server is captured by reference, so it must still exist whenever one of these handlers
    // runs.
    server.on_join([state, &server](const StandinServer::JoinRequest& join) {
        return _welcome(*state, server, join);
    });
    // Steps the ground allows are told to the zone as moves; a ping comes back as a pong.
    server.on_match_data(
        [state, &server](const StandinServer::MatchData& data) { _on_data(*state, server, data); });
    server.on_leave(
        [state, &server](const std::string& match_id, const StandinServer::Presence& who) {
            _on_leave(*state, server, match_id, who);
        });
    // The zone the character lives in: the one it was last in, else its city's.
    server.on_rpc("join_zone", [state](const StandinServer::RpcCall& call) {
        // Looked up before the lock is taken, which keeps m to the rooms alone.
        const auto character = state->characters.character(call.user_id);
        std::string zone = character ? jstr(*character, "zone_id") : "";
        std::lock_guard<std::mutex> lock(state->m);
        // No character, an empty zone and a zone without a room all end up in the city, so at()
        // below always finds one.
        if (!state->rooms.count(zone)) zone = ZONE_ID;
        Json reply = Json::object();
        reply["match_id"] = state->rooms.at(zone).match_id();
        reply["ok"] = true;
        reply["zone_id"] = zone;
        return RpcJson::reply(reply);
    });

    // Each account's characters, the names they reserve and take, and the cities of the entry
    // screens.
    _state->characters.install(server);
    // Needs the match id set above, as do the quests and the staged fight.
    _state->city.install(server, _zone_match_id);
    _state->quests.install(server, _zone_match_id);
    _maps.install(server,
                  [state](const std::string& user) { return state->characters.character(user); });
    // Read once at this point: stage_fight after install would not start the combat.
    if (_state->fight) _state->combat.install(server, _zone_match_id);
    server.on_rpc("chat_private", [state, &server](const StandinServer::RpcCall& call) {
        return state->social.chat_private(server, call);
    });
    State* st = _state.get();  // the handlers below keep the state alive through `state`
    // Gives the friends lists two lookups: the name of an account's character, empty when it has
    // none, and whether a name is playing now.
    st->friends.set_people({[st](const std::string& user) {
                                const auto c = st->characters.character(user);
                                return c ? jstr(*c, "name") : std::string();
                            },
                            [st](const std::string& name) { return st->social.playing(name); }});
    // One handler serves three calls and tells them apart by the id it captured. The captured
    // std::string is its own copy, so it does not depend on the loop variable.
    for (const char* id : {"friends_list", "friend_add", "friend_remove"}) {
        server.on_rpc(id, [state, id = std::string(id)](const StandinServer::RpcCall& call) {
            if (id == "friends_list") return state->friends.friends_list(call);
            if (id == "friend_add") return state->friends.friend_add(call);
            return state->friends.friend_remove(call);
        });
    }
    LocalRecords::install(server, [state](const std::string& user) {
        const auto c = state->characters.character(user);
        return c ? jstr(*c, "name") : std::string();
    });
    server.on_rpc("feedback", [state](const StandinServer::RpcCall& call) {
        return state->feedback.feedback(call);
    });
    LocalGm::install(
        _state->gm, server,
        [state](const std::string& user) { return state->characters.character(user); },
        // Weak: the state owns the game master, whose bag must not keep the state alive.
        LocalGm::Bag{[weak = std::weak_ptr<State>(_state)](const std::string& user) {
                         auto st = weak.lock();
                         // Once the state is gone the game master sees an empty bag.
                         return st ? st->bag.rows(user) : Json::array();
                     },
                     [weak = std::weak_ptr<State>(_state)](const std::string& user, Json row) {
                         auto st = weak.lock();
                         // False both when the state is gone and when the bag refuses the row.
                         return st && st->bag.add(user, std::move(row));
                     }});
    st->gm_tools.set_characters(
        [st](const std::string& user) { return st->characters.character(user); });
    // One handler per call id; gm_tools picks the action by the id passed on.
    for (const std::string& id : LocalGmTools::calls()) {
        server.on_rpc(id, [state, id](const StandinServer::RpcCall& call) {
            return state->gm_tools.handle(id, call);
        });
    }
    // Weak: the state owns the fights, whose purse must not keep the state alive.
    std::weak_ptr<State> weak = _state;
    // Lets a game-master command move its sender through the same _transfer that the house and the
    // tutorial use.
    _state->gm->set_transfer(
        [weak, &server](const StandinServer::MatchData& data, const std::string& zone) {
            auto st = weak.lock();
            return st && _transfer(*st, server, data.match_id, data.from, zone);
        });
    // An empty result tells the fights that no cash was added.
    _state->fights->set_purse([weak](const std::string& user, int64_t coins) {
        auto st = weak.lock();
        return st ? st->characters.add_cash(user, coins) : std::nullopt;
    });
    // The bag answers the inventory and gives the light's pushes what is worn.
    State* s = _state.get();
    // These hooks let the bag, the light and the progress ask one another for data without owning
    // each other. The raw pointer is enough, since the hooks are stored in members of the very
    // state they point to and are not kept beyond it.
    s->bag.light_of = [s](const std::string& user) { return s->light.light_of(user); };
    s->bag.toggle_light = [s](const std::string& user) { s->light.toggle(user); };
    s->bag.recharge_light = [s](const std::string& user) { s->light.recharge(user); };
    s->light.set_base([s](const std::string& user) { return s->bag.profile(user); });
    // The bag passes the profile by reference, and progress writes its own part into it.
    s->bag.progress_of = [s](const std::string& user, Json& p) { s->progress.apply(user, p); };
    s->progress.profile_of = [s](const std::string& user) { return s->bag.profile(user); };
    s->profession.profile_of = [s](const std::string& user) { return s->bag.profile(user); };
    s->npc_services.profile_of = [s](const std::string& user) { return s->bag.profile(user); };
    // The staged fight needs its items in the bag, so they are added before the bag is installed.
    if (s->fight) s->bag.add_to_seed(StandinCombat::inventory());
    // An account without a wallet shows as carrying 0.
    s->bag.carried_of = [s](const std::string& user) {
        const auto wallet = s->characters.wallet(user);
        return wallet ? wallet->carried : 0;
    };
    if (_corpse_beside) s->objects.lay_corpse_beside(_city_start.first, _city_start.second);
    // What is picked up from the ground goes through the bag's own pick_up, the same way as the
    // tutorial's stones.
    s->objects.to_bag = [s](StandinServer& srv, const std::string& match, const std::string& user,
                            const Json& row) { return s->bag.pick_up(srv, match, user, row); };
    // Reports true only when the cash was really moved.
    s->objects.to_purse = [s](const std::string& user, int64_t coins) {
        return s->characters.move_cash(user, coins, 0).has_value();
    };
    // The tutorial gets its transfer here; without it the finish on the island would leave the
    // player where it is.
    s->tutorial.install(
        server, [weak, &server](const StandinServer::MatchData& data, const std::string& zone) {
            auto st = weak.lock();
            return st && _transfer(*st, server, data.match_id, data.from, zone);
        });
    s->bag.install(server);
    s->shop.install(server);
    s->market.install(server);
    s->auction.install(server);
    s->bank.install(server);
    s->storage.install(server);
    s->city_calls.install(server);
    s->daily.install(server);
    s->house.install(server);
    // The house keeps a pointer to the bag, which lives in the same state.
    s->house.set_bag(&s->bag);
    // Two functions for the house: one transfers a player and may name the tile to arrive on, the
    // other tells where a player stands.
    s->house.set_transfer(
        [weak](StandinServer& srv, const StandinServer::MatchData& data, const std::string& zone,
               std::pair<int64_t, int64_t> at) {
            auto st = weak.lock();
            return st && _transfer(*st, srv, data.match_id, data.from, zone, at);
        },
        [weak](const StandinServer::MatchData& data) -> std::optional<LocalHouse::Place> {
            auto st = weak.lock();
            if (!st) return std::nullopt;
            std::lock_guard<std::mutex> lock(st->m);
            ZoneRoom* room = st->room_of_match(data.match_id);
            // The record is read from the room while m is held, and only copies leave the
            // function. A gone state, an unknown match and a session that is not in the room each
            // give no place.
            const Json* me = room ? room->player(data.from.session_id) : nullptr;
            if (!me) return std::nullopt;
            return LocalHouse::Place{st->zone_of_match.at(data.match_id), jint(*me, "x"),
                                     jint(*me, "y")};
        });
}

// Like the accessors below, returns a reference into the state, so it must not be used after the
// state is gone.
LocalBag& LocalWorld::bag() {
    return _state->bag;
}

LocalQuests& LocalWorld::quests() {
    return _state->quests;
}

LocalProgress& LocalWorld::progress() {
    return _state->progress;
}

// Only sets a flag, which install and every later welcome read.
void LocalWorld::stage_fight() {
    _state->fight = true;
}

// Stops the staged combat explicitly, because the server's handlers may still hold the state and
// keep it alive after this object.
LocalWorld::~LocalWorld() {
    _state->combat.stop();
}

// The same path a join takes through the server, open to direct callers.
std::optional<std::string> LocalWorld::welcome(StandinServer& server,
                                               const StandinServer::JoinRequest& join) {
    return _welcome(*_state, server, join);
}

// Places the player, sends it the zone and tells the others. It returns nothing when the join
// succeeds and a text when it is refused. Place, number and lists are taken under the lock; the
// messages are built and pushed after it, so that slow or nested calls do not hold m.
std::optional<std::string> LocalWorld::_welcome(State& state, StandinServer& server,
                                                const StandinServer::JoinRequest& join) {
    Json me = Json::object();
    int64_t welcome_op = 0, joined_op = 0;
    bool city = false;
    Json players;
    std::vector<std::string> others;
    std::shared_ptr<StandinCrowd> crowd;
    const auto character = state.characters.character(join.who.user_id);
    {
        std::lock_guard<std::mutex> lock(state.m);
        ZoneRoom* room = state.room_of_match(join.match_id);
        // The one refusal, and it comes before anything has changed.
        if (!room) return "Match not found";
        const std::string zone = state.zone_of_match.at(join.match_id);
        city = zone == ZONE_ID;
        // A stored tile counts only if it belongs to the zone being joined and has both
        // coordinates. A character stored at (35, 40) in one zone and joining another gets the
        // room's own choice.
        std::optional<std::pair<int64_t, int64_t>> saved;
        if (character && jstr(*character, "zone_id") == zone && jhas(*character, "x") &&
            jhas(*character, "y"))
            saved = std::pair{jint(*character, "x"), jint(*character, "y")};
        // The room has the last word on the tile; the stored one is only a wish.
        const auto [x, y] = room->arrival_tile(saved);
        me["i"] = state.next_i++;
        me["session_id"] = join.who.session_id;
        me["user_id"] = join.who.user_id;
        // The account's username stands in when there is no character or it has no name.
        me["name"] = character ? jstr(*character, "name", join.who.username) : join.who.username;
        me["x"] = x;
        me["y"] = y;
        me["d"] = character ? jstr(*character, "d", "s") : "s";
        if (character) {
            me["vocation"] = jstr(*character, "vocation");
            me["appearance"] = jobj(*character, "appearance");
        }
        players = room->arrive(me);
        // Taken by session, so the newcomer is left out of those told about it below.
        others = room->others(join.who.session_id);
        welcome_op = state.welcome_op;
        joined_op = state.joined_op;
        if (city) crowd = state.crowd;
    }
    Json body = Json::object();
    body["players"] = std::move(players);
    Json creatures = Json::array();
    // Three sources are joined into one array, because the welcome has a single creature list.
    if (city) {
        // The city's walker, the creatures that fight back and the staged attackers share the
        // zone's one list.
        creatures = state.city.creatures();
        for (const Json& creature : state.fights->creatures())
            creatures.push_back(creature);
        if (state.fight) {
            for (const Json& creature : StandinCombat::creatures_at(START_X, START_Y))
                creatures.push_back(creature);
            // Points the staged attackers at the number this player has just been given.
            state.combat.target(jint(me, "i"));
        }
    }
    // Asked for in every zone; the boss decides by zone and tile what to add.
    for (const Json& creature :
         state.boss->creatures(state.zone_of_match.at(join.match_id), jint(me, "x"), jint(me, "y")))
        creatures.push_back(creature);
    body["creatures"] = std::move(creatures);
    body["depleted"] = city ? LocalCity::depleted() : Json::array();
    // The nodes gathered since the server started stay used up for later arrivals.
    if (city) {
        // Added to the city's fixed list, so an arrival sees both kinds as used up.
        for (const auto& [x, y] : state.objects.used_nodes())
            body["depleted"].push_back(Json::array({x, y}));
    }
    body["step_ticks"] = 3;
    if (crowd) crowd->add_to_welcome(body);
    if (city) state.social.add_to_welcome(body);
    if (city) state.objects.welcome(server, join.match_id, join.who.user_id);
    // Addressed to the newcomer alone. The modules called after this line may refer to players and
    // creatures that this message introduces, so it should not move below them.
    server.push_match_data(join.match_id, welcome_op, JsonIo::dump(body), std::nullopt,
                           join.who.user_id);
    // The fights learn which session, user and number belong together, which later steps and
    // throws rely on.
    if (city)
        state.fights->on_welcome(server, join.match_id, join.who.session_id, join.who.user_id,
                                 jint(me, "i"));
    state.boss->on_welcome(server, state.zone_of_match.at(join.match_id), join.match_id,
                           join.who.session_id, join.who.user_id, jint(me, "i"), jint(me, "x"),
                           jint(me, "y"));
    state.light.welcomed(server, join.match_id, join.who.user_id);
    state.social.arrived(server, join.match_id, join.who.session_id, join.who.user_id,
                         jstr(me, "name"), state.zone_of_match.at(join.match_id), city);
    // The NPC services are called twice, before and after the bag's own welcome, so the order of
    // these three calls is part of how they work together.
    state.npc_services.arriving(join.who.user_id);
    state.bag.welcomed(server, join.match_id, join.who.user_id);
    state.npc_services.welcomed(server, join.match_id, join.who.user_id,
                                state.zone_of_match.at(join.match_id), jint(me, "x"),
                                jint(me, "y"));
    state.trade.welcomed(server, join.match_id, join.who.user_id);
    // Passes the character's id, or its name when it has no id. Without a character it passes an
    // empty text, and the tutorial then marks no presentation.
    state.tutorial.welcomed(server, join.match_id, join.who.user_id,
                            state.zone_of_match.at(join.match_id),
                            character ? jstr(*character, "id", jstr(*character, "name")) : "");
    // The others get the same record the room stored, so both sides start from the same tile and
    // number.
    const std::string joined = JsonIo::dump(me);
    for (const auto& user : others)
        server.push_match_data(join.match_id, joined_op, joined, std::nullopt, user);
    return std::nullopt;
}

// Tries the modules in a fixed order and returns at the first that takes the message; a plain step
// comes last. A module placed earlier can hide messages from those after it, so mind the order
// when adding one.
void LocalWorld::_on_data(State& state, StandinServer& server,
                          const StandinServer::MatchData& data) {
    int64_t step_op = 0, moved_op = 0, ping_op = 0, pong_op = 0, use_op = 0;
    {
        // The numbers are copied out so that the rest of the method can compare them without the
        // lock.
        std::lock_guard<std::mutex> lock(state.m);
        use_op = state.use_op;
        step_op = state.step_op;
        moved_op = state.moved_op;
        ping_op = state.ping_op;
        pong_op = state.pong_op;
    }
    const auto body = JsonIo::parse_object(data.data);
    // A message that is not a JSON object is dropped without an answer, pings included.
    if (!body) return;
    // Answered before anything else, with the body sent back as it came, so whatever the client
    // put in it returns.
    if (data.op_code == ping_op) {
        server.push_match_data(data.match_id, pong_op, JsonIo::dump(*body), std::nullopt,
                               data.from.user_id);
        return;
    }
    // A "/" line is a game-master command, never zone chat.
    if (state.gm->on_data(server, data, *body)) return;
    if (state.social.on_data(server, data)) return;
    if (state.trade.on_data(server, data, *body)) return;
    if (state.house.handles(data.op_code)) {
        state.house.handle(server, data, *body);
        return;
    }
    // Worked out once and used by the rest of the chain; zone stays empty for an unknown match.
    bool city = false;
    std::string zone;
    {
        std::lock_guard<std::mutex> lock(state.m);
        city = state.in_city(data.match_id);
        auto z = state.zone_of_match.find(data.match_id);
        if (z != state.zone_of_match.end()) zone = z->second;
    }
    // Has to stand before the NPC services, because the tutorial's finish arrives as an NPC action
    // too.
    if (state.tutorial.on_data(data, *body, zone)) return;
    // A grenade used in the city flies at the creatures, besides leaving the bag.
    if (city && data.op_code == use_op) {
        const std::string item =
            state.bag.item_of(data.from.user_id, jint(*body, "inventory_id", -1));
        // Matches every item id that begins with "granada".
        if (item.rfind("granada", 0) == 0)
            state.fights->throw_item(server, data.from.session_id, item);
    }
    if (state.npc_services.handles(data.op_code, *body)) {
        // -1 stays in place when the match or the player is not found, so the service can tell
        // there is no position.
        int64_t x = -1, y = -1;
        std::string zone;
        {
            std::lock_guard<std::mutex> lock(state.m);
            if (ZoneRoom* room = state.room_of_match(data.match_id))
                if (const Json* me = room->player(data.from.session_id))
                    x = jint(*me, "x", -1), y = jint(*me, "y", -1);
            auto z = state.zone_of_match.find(data.match_id);
            if (z != state.zone_of_match.end()) zone = z->second;
        }
        state.npc_services.handle(server, data, *body, zone, x, y);
        return;
    }
    if (state.bag.handles(data.op_code, *body)) {
        // Outside the city the bag gets no floor to work with, since the objects belong to the
        // city alone.
        state.bag.handle(server, data, *body, city ? &state.objects : nullptr);
        return;
    }
    if (state.progress.handles(data.op_code)) {
        state.progress.handle(server, data, *body);
        return;
    }
    if (state.profession.handles(data.op_code, *body)) {
        // The player's number in the zone, or -1 when the session is not in the room.
        int64_t own_i = -1;
        {
            std::lock_guard<std::mutex> lock(state.m);
            if (ZoneRoom* room = state.room_of_match(data.match_id))
                if (const Json* me = room->player(data.from.session_id)) own_i = jint(*me, "i", -1);
        }
        state.profession.handle(server, data, *body, own_i);
        return;
    }
    if (state.craft.handles(data.op_code)) {
        state.craft.handle(server, data, *body);
        return;
    }
    // Guarded by city: in other zones these messages fall through and end at the step check below.
    if (city && state.objects.handles(data.op_code)) {
        int64_t x = -1, y = -1;
        {
            std::lock_guard<std::mutex> lock(state.m);
            if (ZoneRoom* room = state.room_of_match(data.match_id)) {
                if (const Json* me = room->player(data.from.session_id))
                    x = jint(*me, "x", -1), y = jint(*me, "y", -1);
            }
        }
        // The tile comes from the room, not from the message, so the objects judge reach by where
        // the server has the player.
        state.objects.handle(server, data, *body, x, y);
        return;
    }
    if (city && state.fights->on_data(server, data)) return;
    // Whatever no module took and is not a step ends here without an answer.
    if (data.op_code != step_op) return;
    int64_t dx = 0, dy = 0;
    // "n" gives (0, -1) and "right" gives (1, 0); any other word leaves (0, 0), which still goes
    // to the room.
    step_of(jstr(*body, "dir"), dx, dy);
    std::optional<ZoneRoom::Step> step;
    {
        std::lock_guard<std::mutex> lock(state.m);
        ZoneRoom* room = state.room_of_match(data.match_id);
        if (!room) return;
        // Passed on only when the client sent one, so the room can tell a missing number from 0.
        std::optional<int64_t> seq;
        if (jhas(*body, "seq")) seq = jint(*body, "seq");
        step = room->step(data.from.session_id, dx, dy, seq);
    }
    // The room gave no step to report, so nobody is told and the tutorial does not count it.
    if (!step) return;
    Json moved = Json::object();
    // The message takes a list of moves; here it holds just one.
    moved["moves"] = Json::array({step->move});
    // A refused step goes back to the stepper alone, so that it stands where it was.
    server.push_match_data(data.match_id, moved_op, JsonIo::dump(moved), std::nullopt,
                           step->taken ? "" : data.from.user_id);
    // Refused steps count too: the tutorial asks for walking, not for getting anywhere.
    state.tutorial.stepped(server, data.match_id, data.from.user_id, zone, jint(step->move, "x"),
                           jint(step->move, "y"));
    // Refused steps stop here, because the player's tile has not changed for the creatures.
    if (city && step->taken)
        state.fights->on_step(server, data.match_id, data.from.session_id, jint(step->move, "x"),
                              jint(step->move, "y"));
}

// Takes the player out of the room, stores its place and tells those who remain.
void LocalWorld::_on_leave(State& state, StandinServer& server, const std::string& match_id,
                           const StandinServer::Presence& who) {
    std::optional<Json> last;
    std::vector<std::string> others;
    std::string zone;
    int64_t left_op = 0;
    {
        std::lock_guard<std::mutex> lock(state.m);
        ZoneRoom* room = state.room_of_match(match_id);
        if (!room) return;
        // Empty when the session is not in this room, as after a transfer has already taken it
        // out. Returning then keeps the place that _transfer stored.
        last = room->depart(who.session_id);
        if (!last) return;
        // Called with m held, so it must not lead back into code that takes m: the mutex is not
        // recursive.
        state.social.departed(who.session_id);
        others = room->others(who.session_id);
        zone = state.zone_of_match.at(match_id);
        left_op = state.left_op;
    }
    // The place is kept, so that the next session starts where this one ended.
    state.characters.set_place(who.user_id, zone, jint(*last, "x"), jint(*last, "y"),
                               jstr(*last, "d", "s"));
    // The session id is all that is sent, as it is what the others knew the player by in its
    // joined record.
    Json gone = Json::object();
    gone["session_id"] = who.session_id;
    const std::string text = JsonIo::dump(gone);
    for (const auto& user : others)
        server.push_match_data(match_id, left_op, text, std::nullopt, user);
}

// The public way in; it arrives on the tile the target room chooses.
bool LocalWorld::transfer(StandinServer& server, const std::string& match_id,
                          const StandinServer::Presence& who, const std::string& zone_id) {
    return _transfer(*_state, server, match_id, who, zone_id);
}

// Does not put the player into the new room. It takes it out of the old one, stores the new place
// and sends the zone's id; the client's next "join_zone" and join read that place. An optional
// tile asks for a spot in the target zone.
bool LocalWorld::_transfer(State& state, StandinServer& server, const std::string& match_id,
                           const StandinServer::Presence& who, const std::string& zone_id,
                           std::optional<std::pair<int64_t, int64_t>> at) {
    std::optional<Json> last;
    std::vector<std::string> others;
    std::pair<int64_t, int64_t> arrival;
    int64_t left_op = 0, transfer_op = 0;
    {
        std::lock_guard<std::mutex> lock(state.m);
        ZoneRoom* room = state.room_of_match(match_id);
        auto target = state.rooms.find(zone_id);
        // All three conditions are checked before the departure, so a failed transfer leaves the
        // player where it was.
        if (!room || target == state.rooms.end() || !room->player(who.session_id)) return false;
        last = room->depart(who.session_id);
        state.social.departed(who.session_id);
        others = room->others(who.session_id);
        // The target room settles the tile now, so that what is stored is a place it accepts.
        arrival = target->second.arrival_tile(at);
        left_op = state.left_op;
        transfer_op = state.transfer_op;
    }
    // The leave the client sends after the transfer finds nobody: the new place stays.
    state.characters.set_place(who.user_id, zone_id, arrival.first, arrival.second,
                               last ? jstr(*last, "d", "s") : "s");
    const std::string gone = JsonIo::dump(Json{{"session_id", who.session_id}});
    for (const auto& user : others)
        server.push_match_data(match_id, left_op, gone, std::nullopt, user);
    // Sent after the new place is stored: a client that answers with "join_zone" at once must
    // already find the new zone.
    server.push_match_data(match_id, transfer_op, JsonIo::dump(Json{{"zone_id", zone_id}}),
                           std::nullopt, who.user_id);
    return true;
}

// Empty when the account has no character.
std::string LocalWorld::character_name(const std::string& user_id) const {
    const auto character = _state->characters.character(user_id);
    return character ? jstr(*character, "name") : "";
}

StandinCharacters& LocalWorld::characters() {
    return _state->characters;
}

LocalHouse& LocalWorld::house() {
    return _state->house;
}

LocalZoneObjects& LocalWorld::objects() {
    return _state->objects;
}

LocalTrade& LocalWorld::trade() {
    return _state->trade;
}

LocalCity& LocalWorld::city() {
    return _state->city;
}

LocalNpcServices& LocalWorld::npc_services() {
    return _state->npc_services;
}

// The pointer is filled when the state is built, so it can be dereferenced without a check.
LocalBoss& LocalWorld::boss() {
    return *_state->boss;
}

LocalFights& LocalWorld::fights() {
    return *_state->fights;
}

// Empty for a zone that has no room, which includes every zone before install has run.
std::string LocalWorld::match_of(const std::string& zone_id) const {
    std::lock_guard<std::mutex> lock(_state->m);
    auto it = _state->rooms.find(zone_id);
    return it == _state->rooms.end() ? "" : it->second.match_id();
}

LocalLight& LocalWorld::light() {
    return _state->light;
}

LocalSocial& LocalWorld::social() {
    return _state->social;
}

LocalFriends& LocalWorld::friends() {
    return _state->friends;
}

LocalFeedback& LocalWorld::feedback() {
    return _state->feedback;
}

LocalGm& LocalWorld::gm() {
    return *_state->gm;
}

LocalGmTools& LocalWorld::gm_tools() {
    return _state->gm_tools;
}
