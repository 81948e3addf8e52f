// Net: the messages the server pushes. Each first brings the cached zone state up to date and
// then emits its signal; a message that is malformed, or lacks a key Net itself needs, is
// ignored whole. Counts that would drive loops or growth are bounded.
#include "client/core/net.h"

#include <algorithm>
#include <climits>

#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/art_lookup_batch.h"
#include "client/core/moved_reader.h"
#include "client/core/sound_hook.h"
#include "engine/core/clock.h"
#include "engine/core/log.h"

namespace {

bool has_number(const Json& rec, std::string_view key) {
    return jget(rec, key).is_number();
}

bool has_text(const Json& rec, std::string_view key) {
    return jget(rec, key).is_string();
}

bool has_list(const Json& rec, std::string_view key) {
    return jget(rec, key).is_array();
}

// A whole number as a tile coordinate.
int coord(const Json& v) {
    return static_cast<int>(std::clamp<int64_t>(as_int(v), INT_MIN, INT_MAX));
}

// A value "as text": texts as they are, numbers written out, anything else empty.
std::string text_of(const Json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number()) return JsonIo::dump(v);
    return "";
}

// A 1 / 0 flag: set only when it is the whole number 1.
bool is_one(const Json& rec, std::string_view key) {
    return jint(rec, key, 0) == 1;
}

// A bool field that may also arrive as a number.
bool as_flag(const Json& v, bool def) {
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number()) return as_num(v) != 0;
    return def;
}

int64_t clamp_step(int64_t ms) {
    return std::clamp(ms, Net::MIN_STEP_MS, Net::MAX_STEP_MS);
}

// The list under the key, moved out of the body, or an empty list.
Json take_list(Json& body, std::string_view key) {
    auto it = body.find(key);
    if (it == body.end() || !it->is_array()) return Json::array();
    return std::move(*it);
}

constexpr int64_t MAX_PING_MS = 600000;
// Moves of one push whose room is kept for the next.
constexpr size_t KEPT_MOVES = 256;

}  // namespace

const std::array<Net::Incoming, 43> Net::_INCOMING = {{
    {"MOVED", &Net::_on_moved},
    {"WELCOME", &Net::_on_welcome},
    {"ZONE_TRANSFER", &Net::_on_zone_transfer},
    {"PLAYER_JOINED", &Net::_on_player_joined},
    {"PLAYER_LEFT", &Net::_on_player_left},
    {"SAID", &Net::_on_said},
    {"CREATURE_APPEAR", &Net::_on_creature_appear},
    {"CREATURE_VANISH", &Net::_on_creature_vanish},
    {"SYSTEM", &Net::_on_system},
    {"HIT", &Net::_on_hit},
    {"DIED", &Net::_on_died},
    {"STATS", &Net::_on_stats},
    {"CORPSES", &Net::_on_corpses},
    {"GROUND", &Net::_on_ground},
    {"HOUSE", &Net::_on_house},
    {"ABILITY_FX", &Net::_on_ability_fx},
    {"CORPSE_ITEMS", &Net::_on_corpse_items},
    {"LOOT", &Net::_on_loot},
    {"INVENTORY", &Net::_on_inventory},
    {"PROFILE", &Net::_on_profile},
    {"WEATHER", &Net::_on_weather},
    {"SKILLS", &Net::_on_skills},
    {"TRAP", &Net::_on_trap},
    {"NODE", &Net::_on_node},
    {"GATHERED", &Net::_on_gathered},
    {"CRAFT_STATE", &Net::_on_craft_state},
    {"CRAFTED", &Net::_on_crafted},
    {"ABILITY", &Net::_on_ability},
    {"GROUP", &Net::_on_group},
    {"GROUP_INVITED", &Net::_on_group_invited},
    {"RIFT", &Net::_on_rift},
    {"FIELD", &Net::_on_field},
    {"DROPSHIP", &Net::_on_dropship},
    {"TUTORIAL", &Net::_on_tutorial},
    {"STORY", &Net::_on_story},
    {"DUEL_INVITED", &Net::_on_duel_invited},
    {"DUEL", &Net::_on_duel},
    {"TRADE_INVITED", &Net::_on_trade_invited},
    {"TRADE", &Net::_on_trade},
    {"EVENT", &Net::_on_event},
    {"ACT", &Net::_on_act},
    {"ANNOUNCE", &Net::_on_announce},
    {"PONG", &Net::_on_pong},
}};

void Net::_index_opcodes() {
    _incoming_by_op.clear();
    const GameData& data = GameData::instance();
    for (size_t k = 0; k < _INCOMING.size(); ++k) {
        const int64_t op = data.opcode(_INCOMING[k].name);
        // A name the protocol table lacks matches no message (not every message numbered -1).
        if (op == -1) continue;
        // The first name with a number wins, as when testing the names in order.
        _incoming_by_op.emplace(op, static_cast<uint8_t>(k));
    }
}

void Net::_warn_full(std::string_view line) {
    // Once per zone: a server that keeps pushing must not flood the log either.
    if (_full_warned) return;
    _full_warned = true;
    Log::warn(line);
}

void Net::handle_message(int64_t op_code, std::string_view text) {
    const auto it = _incoming_by_op.find(op_code);
    if (it == _incoming_by_op.end()) return;
    // Moves come many times a second from every walker in view: their plain shape has its own
    // reader, which writes over the last push's values; anything it does not take goes to the
    // general one.
    if (_INCOMING[it->second].handler == &Net::_on_moved && !_moved_busy) {
        if (MovedReader::read_into(text, _moved_body)) {
            _moved_busy = true;
            _on_moved(_moved_body);
            _moved_busy = false;
            // A rare huge push does not stay held.
            if (jarr(_moved_body, "moves").size() > KEPT_MOVES) _moved_body = Json();
            return;
        }
    }
    auto body = JsonIo::parse_object(text, MAX_BODY_BYTES);
    if (!body) return;
    (this->*_INCOMING[it->second].handler)(*body);
}

namespace {

// The slot of a single-letter member among x, y and d, or nullptr. A move and the record it
// lands on are walked once each: looking each name up would scan the members once per name.
template <class F>
F* xyd_slot(const std::string& key, F* x, F* y, F* d) {
    if (key.size() != 1) return nullptr;
    switch (key[0]) {
        case 'x':
            return x;
        case 'y':
            return y;
        case 'd':
            return d;
        default:
            return nullptr;
    }
}

}  // namespace

void Net::_apply_move(Json& rec, const Json& move) {
    if (!rec.is_object() || !move.is_object()) return;
    const Json* x = nullptr;
    const Json* y = nullptr;
    const Json* d = nullptr;
    for (const auto& [key, value] : move.get_ref<const Json::object_t&>()) {
        if (const Json** slot = xyd_slot(key, &x, &y, &d)) *slot = &value;
    }
    // The server's echo of an own step carries no facing: the facing then stays.
    if (x && !x->is_number()) x = nullptr;
    if (y && !y->is_number()) y = nullptr;
    if (d && !d->is_string()) d = nullptr;
    if (!x && !y && !d) return;
    Json* at_x = nullptr;
    Json* at_y = nullptr;
    Json* at_d = nullptr;
    for (auto& [key, value] : rec.get_ref<Json::object_t&>()) {
        if (Json** slot = xyd_slot(key, &at_x, &at_y, &at_d)) *slot = &value;
    }
    if (x && at_x) *at_x = coord(*x);
    if (y && at_y) *at_y = coord(*y);
    if (d && at_d) *at_d = *d;
    // A record without the member gets it added at the end, as an insert by name does; only
    // after the others are written, since an added member may move them.
    if (x && !at_x) rec["x"] = coord(*x);
    if (y && !at_y) rec["y"] = coord(*y);
    if (d && !at_d) rec["d"] = *d;
}

void Net::_index_players() {
    _players_by_i.clear();
    _players_by_i.reserve(players.size());
    for (const Record& p : players) {
        if (p) _players_by_i.emplace(jint(*p, "i", -1), p);
    }
}

void Net::_on_moved(Json& body) {
    if (!has_list(body, "moves")) return;
    const Json& moves = body["moves"];
    for (const Json& m : moves) {
        const Json& iv = jget(m, "i");
        if (!iv.is_number()) continue;
        const int64_t i = as_int(iv);
        // Creatures first: a creature's move never touches a player with the same number.
        const auto c = creatures.find(i);
        if (c != creatures.end()) {
            _apply_move(*c->second, m);
            continue;
        }
        const auto [first, last] = _players_by_i.equal_range(i);
        for (auto p = first; p != last; ++p)
            _apply_move(*p->second, m);
    }
    moved.emit(moves);
}

void Net::_on_welcome(Json& body) {
    if (!has_list(body, "players")) return;
    // The whole zone's views are made from the handlers below: each kind's art is looked for once.
    const ArtLookupBatch art_lookups;
    _full_warned = false;
    players.clear();
    for (Json& p : body["players"]) {
        if (!p.is_object()) continue;
        if (players.size() >= MAX_ZONE_ACTORS) {
            _warn_full("Net: jogadores demais na zona; entradas ignoradas");
            break;
        }
        players.push_back(std::make_shared<Json>(std::move(p)));
    }
    _index_players();
    creatures.clear();
    Json list = take_list(body, "creatures");
    for (Json& c : list) {
        if (!has_number(c, "i")) continue;
        const int64_t i = jint(c, "i");
        if (creatures.size() >= MAX_ZONE_ACTORS && !creatures.contains(i)) {
            _warn_full("Net: criaturas demais na zona; entradas ignoradas");
            break;
        }
        auto rec = std::make_shared<Json>(std::move(c));
        creatures[i] = rec;
        creature_appeared.emit(rec);
    }
    depleted.clear();
    for (const Json& pair : jarr(body, "depleted")) {
        if (!pair.is_array() || pair.size() < 2 || !pair[0].is_number() || !pair[1].is_number()) {
            continue;
        }
        if (depleted.size() >= MAX_DEPLETED) break;
        const Vec2i tile(coord(pair[0]), coord(pair[1]));
        depleted.insert(tile);
        node_changed.emit(tile, false);
    }
    const int64_t ticks = std::clamp<int64_t>(jint(body, "step_ticks", 3), 0, 1000000);
    int64_t rate = jint(GameData::instance().protocol, "tick_rate", 10);
    if (rate <= 0) rate = 10;
    step_ms = clamp_step(ticks * 1000 / rate);
    my_step_ms = step_ms;
    players_changed.emit(players);
}

void Net::_on_zone_transfer(Json& body) {
    if (!jhas(body, "zone_id")) return;
    const std::string zone = text_of(body["zone_id"]);
    leave_match();
    zone_transfer.emit(zone);
}

void Net::_on_player_joined(Json& body) {
    if (players.size() >= MAX_ZONE_ACTORS) {
        _warn_full("Net: jogadores demais na zona; entradas ignoradas");
        return;
    }
    players.push_back(std::make_shared<Json>(std::move(body)));
    _players_by_i.emplace(jint(*players.back(), "i", -1), players.back());
    players_changed.emit(players);
}

void Net::_on_player_left(Json& body) {
    if (!has_text(body, "session_id")) return;
    const std::string sid = body["session_id"].get<std::string>();
    std::vector<Record> kept;
    kept.reserve(players.size());
    for (Record& p : players) {
        if (jstr(*p, "session_id") != sid) kept.push_back(std::move(p));
    }
    players = std::move(kept);
    _index_players();
    players_changed.emit(players);
}

void Net::_on_said(Json& body) {
    if (!jhas(body, "name") || !jhas(body, "text")) return;
    chat_received.emit(text_of(body["name"]), text_of(body["text"]));
}

void Net::_on_creature_appear(Json& body) {
    if (!has_number(body, "i")) return;
    const int64_t i = jint(body, "i");
    if (creatures.size() >= MAX_ZONE_ACTORS && !creatures.contains(i)) {
        _warn_full("Net: criaturas demais na zona; entradas ignoradas");
        return;
    }
    auto rec = std::make_shared<Json>(std::move(body));
    creatures[i] = rec;
    creature_appeared.emit(rec);
}

void Net::_on_creature_vanish(Json& body) {
    if (!has_number(body, "i")) return;
    const int64_t i = jint(body, "i");
    creatures.erase(i);
    creature_vanished.emit(i);
}

void Net::_on_system(Json& body) {
    const std::string text = jstr(body, "text", "");
    const bool ok = as_flag(jget(body, "ok"), false);
    if (!ok) _bag_full_alert(text);
    const std::string shown = Lang::instance().server(text);
    Json line = Json::object();
    line["ok"] = ok;
    line["text"] = shown;
    line["raw"] = text;
    pending_system.push_back(std::move(line));
    // Kept until the world screen replays it; without a reader the oldest lines go.
    if (pending_system.size() > MAX_PENDING_SYSTEM) {
        pending_system.erase(
            pending_system.begin(),
            pending_system.begin() +
                static_cast<std::ptrdiff_t>(pending_system.size() - MAX_PENDING_SYSTEM));
    }
    system_message.emit(ok, shown, text);
    item_or_money_changed();
}

void Net::_on_hit(Json& body) {
    if (!has_number(body, "t")) return;
    const auto c = creatures.find(jint(body, "t"));
    if (c != creatures.end()) {
        if (!has_number(body, "hp")) return;
        if (c->second->is_object()) (*c->second)["hp"] = jint(body, "hp");
    }
    hit.emit(body);
}

void Net::_on_died(Json& body) {
    if (!has_number(body, "i")) return;
    died.emit(jint(body, "i"));
}

void Net::_on_stats(Json& body) {
    my_stats = std::move(body);
    my_step_ms = clamp_step(jint(my_stats, "step_ms", step_ms));
    stats_changed.emit(my_stats);
}

void Net::_on_corpses(Json& body) {
    corpses = take_list(body, "corpses");
    corpses_changed.emit();
}

void Net::_on_ground(Json& body) {
    ground = take_list(body, "items");
    ground_changed.emit();
}

void Net::_on_house(Json& body) {
    auto it = body.find("house");
    house = it != body.end() && it->is_object() ? std::move(*it) : Json::object();
    house_changed.emit();
}

void Net::_on_ability_fx(Json& body) {
    ability_fx.emit(body);
}

void Net::_on_corpse_items(Json& body) {
    corpse_items.emit(body);
}

void Net::_on_loot(Json& body) {
    loot_received.emit(body);
    _spawn(fetch_wallet());
}

void Net::_on_inventory(Json& body) {
    if (!has_list(body, "items")) return;
    // Any inventory fetch still out drops its reply: this push is newer.
    ++_inv_pushes;
    inventory = std::move(body["items"]);
    inventory_changed.emit();
}

void Net::_on_profile(Json& body) {
    my_profile = std::move(body);
    profile_changed.emit(my_profile);
}

void Net::_on_weather(Json& body) {
    weather.emit(body);
}

void Net::_on_skills(Json& body) {
    if (!my_profile.is_object()) my_profile = Json::object();
    my_profile["skills"] = jobj(body, "skills");
    my_profile["trade"] = jobj(body, "trade");
    skills_changed.emit(body);
}

void Net::_on_trap(Json& body) {
    trap_changed.emit(body);
}

void Net::_on_node(Json& body) {
    if (!has_number(body, "x") || !has_number(body, "y") || !has_number(body, "on")) return;
    const Vec2i tile(coord(body["x"]), coord(body["y"]));
    const bool on = is_one(body, "on");
    if (on) {
        depleted.erase(tile);
    } else if (depleted.size() < MAX_DEPLETED) {
        depleted.insert(tile);
    }
    node_changed.emit(tile, on);
}

void Net::_on_gathered(Json& body) {
    gathered.emit(body);
    if (jhas(body, "learned")) {
        _add_known_node(text_of(body["learned"]));
        known_nodes_changed.emit();
    }
}

void Net::_on_craft_state(Json& body) {
    craft_state.emit(body);
}

void Net::_on_crafted(Json& body) {
    SoundHook::play("craft");
    crafted.emit(body);
}

void Net::_on_ability(Json& body) {
    ability_used.emit(body);
}

void Net::_on_group(Json& body) {
    group_members = take_list(body, "members");
    group_changed.emit(group_members);
}

void Net::_on_group_invited(Json& body) {
    group_invited.emit(text_of(jget(body, "from")));
}

void Net::_on_rift(Json& body) {
    rift = std::move(body);
    rift_changed.emit(rift);
}

void Net::_on_field(Json& body) {
    field = std::move(body);
    field_changed.emit(field);
}

void Net::_on_dropship(Json& body) {
    dropship = is_one(body, "none") ? Json::object() : std::move(body);
    dropship_received_ms = Clock::ticks_ms();
    dropship_changed.emit(dropship);
}

void Net::_on_tutorial(Json& body) {
    const bool over = is_one(body, "finished") || (is_one(body, "done") && !jhas(body, "id"));
    if (jhas(body, "line")) tutorial_line = text_of(body["line"]);
    tutorial = over ? Json::object() : std::move(body);
    tutorial_changed.emit(tutorial);
}

void Net::_on_story(Json& body) {
    const Json lines = jarr(body, "lines");
    story = std::move(body);
    story_changed.emit(story);
    if (!lines.empty()) story_lines.emit(lines);
}

void Net::_on_duel_invited(Json& body) {
    duel_invited.emit(text_of(jget(body, "from")));
}

void Net::_on_duel(Json& body) {
    duel_changed.emit(body);
}

void Net::_on_trade_invited(Json& body) {
    trade_invited.emit(text_of(jget(body, "from")));
}

void Net::_on_trade(Json& body) {
    trade_changed.emit(body);
    if (is_one(body, "closed")) item_or_money_changed();
}

void Net::_on_event(Json& body) {
    world_event.emit(body);
}

void Net::_on_act(Json& body) {
    player_act.emit(body);
}

void Net::_on_announce(Json& body) {
    announced.emit(text_of(jget(body, "from")), text_of(jget(body, "text")));
}

void Net::_on_pong(Json& body) {
    if (!has_number(body, "t")) return;
    const int64_t sent = jint(body, "t");
    const int64_t now = Clock::ticks_ms();
    // A time from the future or the far past is not a round trip: bounded either way.
    last_ping_ms = sent > now ? 0 : (sent < now - MAX_PING_MS ? MAX_PING_MS : now - sent);
    ping_measured.emit(last_ping_ms);
}
