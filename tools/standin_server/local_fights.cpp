/*
 * Runs scripted fights as chains of server timers over maps of creatures and sessions. A session
 * must be welcomed first; then an attack message or a step beside a creature leads to _engage(),
 * which schedules _blow(), which reschedules itself until the creature dies and _loot() follows.
 * Counters in the session's record let a timer notice that its fight or show has been replaced.
 * One non-recursive mutex guards the shared state, so methods build their messages under it,
 * release it, and only then push or call another method that locks.
 */
#include "tools/standin_server/local_fights.h"
#include "tools/standin_server/local_profile.h"
#include "tools/standin_server/standin_combat.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "engine/io/vfs.h"

namespace {

// The message numbers the fights speak, with the protocol table's usual numbers.
const std::vector<std::pair<const char*, int64_t>> OPS{
    {"ATTACK", 6},    {"HIT", 7},      {"DIED", 8},     {"CREATURE_VANISH", 15},
    {"STATS", 17},    {"LOOT", 26},    {"FIELD", 49},   {"DROPSHIP", 50},
    {"DUEL", 58},     {"PROFILE", 28}, {"ABILITY", 23}, {"ABILITY_FX", 25},
    {"USE_ITEM", 38}, {"SYSTEM", 16}};

// Where the creatures stand and what they are; the start is (12, 9).
struct Placed {
    int64_t i;
    const char* type;
    int64_t x;
    int64_t y;
};
// All three stand 4 tiles from the start, counting the larger of the x and y distances, so none is
// close enough to start a fight before the player moves.
constexpr Placed PLACED[] = {
    {9001, "lobo", 12, 13}, {9002, "rato_mutante", 8, 12}, {9003, "aranha_gigante", 16, 13}};

}  // namespace

std::shared_ptr<LocalFights> LocalFights::make(const std::string& protocol_path) {
    auto made = std::make_shared<LocalFights>(protocol_path);
    // This can't be done in the constructor, as the shared pointer doesn't exist yet. Without it
    // _self.lock() gives null and no blow or show is ever scheduled. The pointer is weak so that
    // the object doesn't keep itself alive.
    made->_self = made;
    return made;
}

LocalFights::LocalFights(const std::string& protocol_path) {
    std::optional<Json> table;
    // A file that can't be read or parsed leaves the table empty, and every number then comes from
    // OPS.
    if (auto text = Vfs::instance().read_data(protocol_path)) table = JsonIo::parse_object(*text);
    for (const auto& [name, fallback] : OPS)
        _ops[name] = table ? jint(jobj(*table, "opcodes"), name, fallback) : fallback;
    for (const Placed& p : PLACED)
        _creatures[p.i] = Creature{p.type, p.x, p.y, CREATURE_HP};
}

// Needs no lock, because _ops is filled in the constructor and only read afterwards. A name
// outside OPS gives -1.
int64_t LocalFights::_op(const char* name) const {
    auto it = _ops.find(name);
    return it == _ops.end() ? -1 : it->second;
}

void LocalFights::set_enabled(bool on) {
    std::lock_guard<std::mutex> lock(_m);
    _enabled = on;
}

void LocalFights::set_field_missions(bool on) {
    std::lock_guard<std::mutex> lock(_m);
    _field_missions = on;
}

Json LocalFights::field_missions() {
    const auto mission = [](const char* kind, int64_t x, int64_t y) {
        return Json{{"npc", kind == std::string("capture") ? "delegado" : "bombeiro"},
                    {"kind", kind},
                    {"zone", "cidade"},
                    {"x", x},
                    {"y", y}};
    };
    return Json{{"missions", Json::array({mission("capture", 17, 10), mission("capture", 6, 10),
                                          mission("rescue", 13, 11)})}};
}

Json LocalFights::creatures() const {
    std::lock_guard<std::mutex> lock(_m);
    Json out = Json::array();
    if (!_enabled) return out;
    // A killed creature has been erased from the map and nothing puts it back, so later welcomes
    // list only the survivors, with the hp they have left.
    for (const auto& [i, c] : _creatures) {
        out.push_back(Json{{"i", i},
                           {"t", c.type},
                           {"x", c.x},
                           {"y", c.y},
                           {"d", "s"},
                           {"hp", c.hp},
                           {"hp_max", CREATURE_HP}});
    }
    return out;
}

void LocalFights::on_welcome(StandinServer& server, const std::string& match_id,
                             const std::string& sid, const std::string& user_id, int64_t i) {
    int64_t show = 0;
    {
        std::lock_guard<std::mutex> lock(_m);
        // A repeated welcome of the same session reuses its record: the running fight is dropped,
        // but the last tile and the kill count stay, so the first-kill level-up isn't given twice.
        Fighter& f = _fighters[sid];
        f.match_id = match_id;
        f.user_id = user_id;
        f.i = i;
        f.foe = -1;
        ++f.round;
        // The number is copied out for the timer below; a later welcome raises the counter and so
        // ends this show.
        show = ++f.show;
    }
    push_stats(server, sid, LocalProfile::welcome_stats());
    _push(server, sid, "PROFILE", LocalProfile::welcome_profile());
    bool field = false;
    {
        // The flags are read in short locks of their own, since the pushes in between take the
        // same mutex.
        std::lock_guard<std::mutex> lock(_m);
        field = _field_missions;
    }
    if (field) push_field(server, sid, field_missions());
    bool showing = false;
    {
        std::lock_guard<std::mutex> lock(_m);
        showing = _ability_show;
    }
    auto self = _self.lock();
    if (showing && self)
        server.after(SHOW_EVERY_MS,
                     [self, &server, sid, show] { self->_show(server, sid, show, 0); });
}

void LocalFights::set_ability_show(bool on) {
    std::lock_guard<std::mutex> lock(_m);
    _ability_show = on;
}

std::vector<std::string> LocalFights::sample_abilities() {
    std::vector<std::string> ids;
    std::optional<Json> table;
    if (auto text = Vfs::instance().read_data("shared/data/abilities.json"))
        table = JsonIo::parse_object(*text);
    if (!table) return ids;
    for (const auto& [vocation, list] : jobj(*table, "professions").items()) {
        if (!list.is_array()) continue;
        for (const Json& entry : list) {
            // Only entries with an "fx" are listed, so the show skips abilities that have no
            // effect to display.
            if (jhas(entry, "fx")) ids.push_back(jstr(entry, "id"));
        }
    }
    return ids;
}

// The caller must hold _m. A result other than -1 also proves that the session is known, which the
// callers rely on when they use at().
int64_t LocalFights::_nearest(const std::string& sid) const {
    auto f = _fighters.find(sid);
    if (f == _fighters.end() || _creatures.empty()) return -1;
    if (f->second.x < 0) return _creatures.begin()->first;
    int64_t best = -1, best_d = 0;
    for (const auto& [i, c] : _creatures) {
        // Distance is the larger of the two axis differences, so a diagonal step counts as one. On
        // a tie the lowest number wins, as the map is walked in order: from (12, 9) all three are
        // 4 away and 9001 is chosen.
        const int64_t d = std::max(std::abs(c.x - f->second.x), std::abs(c.y - f->second.y));
        if (best < 0 || d < best_d) best = i, best_d = d;
    }
    return best;
}

void LocalFights::use_ability(StandinServer& server, const std::string& sid,
                              const std::string& id) {
    std::string match_id;
    Json fx, hit;
    {
        std::lock_guard<std::mutex> lock(_m);
        const int64_t foe = _nearest(sid);
        if (foe < 0) return;
        const Fighter& me = _fighters.at(sid);
        Creature& c = _creatures.at(foe);
        // Abilities only scratch: the show never kills what it aims at.
        c.hp = std::max<int64_t>(1, c.hp - 2);
        match_id = me.match_id;
        fx = Json{{"id", id},
                  {"i", me.i},
                  {"x", c.x},
                  {"y", c.y},
                  {"t", Json::array({foe})},
                  {"al", Json::array({me.i})}};
        hit = Json{{"t", foe}, {"a", me.i}, {"dmg", 2}, {"hp", c.hp}, {"hp_max", CREATURE_HP},
                   {"ab", id}};
    }
    server.push_match_data(match_id, _op("ABILITY_FX"), JsonIo::dump(fx));
    server.push_match_data(match_id, _op("HIT"), JsonIo::dump(hit));
}

void LocalFights::throw_item(StandinServer& server, const std::string& sid,
                             const std::string& item_id) {
    std::string match_id;
    Json fx, hit;
    {
        std::lock_guard<std::mutex> lock(_m);
        const int64_t foe = _nearest(sid);
        if (foe < 0) return;
        const Fighter& me = _fighters.at(sid);
        Creature& c = _creatures.at(foe);
        // The same floor of 1 as for abilities, so a throw never has to start the death and loot
        // steps.
        c.hp = std::max<int64_t>(1, c.hp - 3);
        match_id = me.match_id;
        fx = Json{{"item", item_id}, {"i", me.i}, {"x", c.x}, {"y", c.y}, {"r", 1}, {"s", 0}};
        hit = Json{{"t", foe}, {"a", me.i}, {"dmg", 3}, {"hp", c.hp}, {"hp_max", CREATURE_HP},
                   {"area", 1}};
    }
    server.push_match_data(match_id, _op("ABILITY_FX"), JsonIo::dump(fx));
    server.push_match_data(match_id, _op("HIT"), JsonIo::dump(hit));
}

void LocalFights::push_reload(StandinServer& server, const std::string& sid) {
    std::string match_id;
    int64_t i = 0;
    {
        std::lock_guard<std::mutex> lock(_m);
        auto f = _fighters.find(sid);
        // A session that was never welcomed has no match to push to, so the call does nothing.
        if (f == _fighters.end()) return;
        match_id = f->second.match_id;
        i = f->second.i;
    }
    server.push_match_data(match_id, _op("ABILITY_FX"),
                           JsonIo::dump(Json{{"reload", 1}, {"i", i}}));
}

void LocalFights::push_cancel(StandinServer& server, const std::string& sid, int64_t boss_i) {
    std::string match_id;
    {
        std::lock_guard<std::mutex> lock(_m);
        auto f = _fighters.find(sid);
        if (f == _fighters.end()) return;
        match_id = f->second.match_id;
    }
    server.push_match_data(match_id, _op("ABILITY_FX"),
                           JsonIo::dump(Json{{"cancel", 1}, {"i", boss_i}}));
}

void LocalFights::_show(StandinServer& server, const std::string& sid, int64_t show, size_t act) {
    {
        std::lock_guard<std::mutex> lock(_m);
        auto f = _fighters.find(sid);
        // Stops this chain when a newer welcome has started its own, otherwise two shows would
        // play over each other. The lock ends here because the acts below lock for themselves.
        if (f == _fighters.end() || f->second.show != show) return;
    }
    const std::vector<std::string> abilities = sample_abilities();
    // The three extra acts are the throw, the reload and the cancel, so the count is at least 3
    // and the remainder below is defined even with no abilities. With 4 abilities a round has 7
    // acts: 0 to 3 use them, 4 throws, 5 reloads, 6 cancels, and 7 is the first ability again.
    const size_t acts = abilities.size() + 3;
    const size_t at = act % acts;
    if (at < abilities.size()) {
        use_ability(server, sid, abilities[at]);
    } else if (at == abilities.size()) {
        throw_item(server, sid, SHOW_GRENADE);
    } else if (at == abilities.size() + 1) {
        push_reload(server, sid);
    } else {
        // The nearest creature plays the boss here. The act is skipped when none is standing, but
        // the show goes on.
        int64_t boss = -1;
        {
            std::lock_guard<std::mutex> lock(_m);
            boss = _nearest(sid);
        }
        if (boss >= 0) push_cancel(server, sid, boss);
    }
    // The act number runs on across rounds. With 7 acts a round and 10 rounds, act 69 is the last.
    if (act + 1 >= acts * SHOW_ROUNDS) return;
    auto self = _self.lock();
    if (self) {
        server.after(SHOW_EVERY_MS,
                     [self, &server, sid, show, act] { self->_show(server, sid, show, act + 1); });
    }
}

// Sends to the one user of the session, unlike the pushes that name only the match. An unknown
// session gets nothing.
void LocalFights::_push(StandinServer& server, const std::string& sid, const char* op,
                        const Json& body) const {
    std::string match_id, user_id;
    {
        std::lock_guard<std::mutex> lock(_m);
        auto f = _fighters.find(sid);
        if (f == _fighters.end()) return;
        match_id = f->second.match_id;
        user_id = f->second.user_id;
    }
    server.push_match_data(match_id, _op(op), JsonIo::dump(body), std::nullopt, user_id);
}

void LocalFights::push_stats(StandinServer& server, const std::string& sid,
                             const Json& stats) const {
    _push(server, sid, "STATS", stats);
}

void LocalFights::push_dropship(StandinServer& server, const std::string& sid,
                                const Json& ship) const {
    _push(server, sid, "DROPSHIP", ship);
}

void LocalFights::push_field(StandinServer& server, const std::string& sid,
                             const Json& field) const {
    _push(server, sid, "FIELD", field);
}

void LocalFights::push_duel_end(StandinServer& server, const std::string& sid) const {
    _push(server, sid, "DUEL", Json{{"on", 0}});
}

// Recognised messages return true even when their body is unusable, so the caller doesn't take
// them for someone else's; only other message numbers return false.
bool LocalFights::on_data(StandinServer& server, const StandinServer::MatchData& data) {
    const std::string& sid = data.from.session_id;
    const auto body = JsonIo::parse_object(data.data);
    if (data.op_code == _op("ATTACK")) {
        if (!body) return true;
        const Json& i = jget(*body, "i");
        if (i.is_number()) {
            _engage(server, sid, jint(*body, "i"));
        } else if (jhas(*body, "i")) {
            std::lock_guard<std::mutex> lock(_m);
            auto f = _fighters.find(sid);
            if (f != _fighters.end()) {
                // A blow still waiting on its timer finds the foe cleared and the round changed,
                // and ends without a push.
                f->second.foe = -1;
                ++f->second.round;
            }
        }
        return true;
    }
    if (data.op_code == _op("ABILITY")) {
        const std::string id = body ? jstr(*body, "id") : "";
        // An empty id, or one longer than 64 bytes, is dropped without an answer.
        if (!id.empty() && id.size() <= 64) _ability(server, sid, id);
        return true;
    }
    if (data.op_code == _op("DROPSHIP")) {
        if (body && jstr(*body, "a") == "pick") push_dropship(server, sid, Json{{"picked", true}});
        return true;
    }
    if (data.op_code == _op("FIELD")) {
        // A rescue is answered with an empty mission list, sent to that player alone.
        if (body && jstr(*body, "a") == "rescue")
            push_field(server, sid, Json{{"missions", Json::array()}});
        return true;
    }
    return false;
}

void LocalFights::on_step(StandinServer& server, const std::string& match_id,
                          const std::string& sid, int64_t x, int64_t y) {
    int64_t near = -1;
    {
        std::lock_guard<std::mutex> lock(_m);
        if (!_enabled) return;
        auto f = _fighters.find(sid);
        // The tile is stored before the checks that may return, so _nearest() stays current while
        // the player walks during a fight.
        if (f != _fighters.end()) f->second.x = x, f->second.y = y;
        if (f == _fighters.end() || f->second.match_id != match_id || f->second.foe >= 0) return;
        for (const auto& [i, c] : _creatures) {
            // Diagonal neighbours and the creature's own tile count too. For the "lobo" at (12,
            // 13), a step to (12, 12) is the first one on the straight way from the start that
            // triggers a fight.
            if (std::max(std::abs(c.x - x), std::abs(c.y - y)) <= 1) {
                near = i;
                break;
            }
        }
    }
    // Called after the lock is released, because _engage() takes it again.
    if (near >= 0) _engage(server, sid, near);
}

void LocalFights::_ability(StandinServer& server, const std::string& sid, const std::string& id) {
    // The cooldown answer goes out first, whether or not there is a creature to strike.
    _push(server, sid, "ABILITY", Json{{"id", id}, {"ready_in_ms", ABILITY_READY_MS}});
    Json fx, hit;
    std::string match_id;
    {
        std::lock_guard<std::mutex> lock(_m);
        auto f = _fighters.find(sid);
        // With no fight the foe is -1, which is no creature's number, so an unknown session and an
        // idle one both end up at end().
        auto c = f == _fighters.end() ? _creatures.end() : _creatures.find(f->second.foe);
        if (c != _creatures.end()) {
            // The fight's own blows finish the creature off.
            c->second.hp = std::max<int64_t>(1, c->second.hp - ABILITY_DAMAGE);
            match_id = f->second.match_id;
            fx = Json{{"id", id},
                      {"i", f->second.i},
                      {"x", c->second.x},
                      {"y", c->second.y},
                      {"t", Json::array({f->second.foe})},
                      {"al", Json::array({f->second.i})}};
            hit = Json{{"t", f->second.foe}, {"a", f->second.i},      {"dmg", ABILITY_DAMAGE},
                       {"hp", c->second.hp}, {"hp_max", CREATURE_HP}, {"ab", id}};
        }
    }
    // The match id is set only when a fought creature was found, so an empty one means there was
    // no fight. use_ability() locks again and must stay outside the block above.
    if (match_id.empty()) {
        // Out of a fight the ability is aimed at the creature nearest.
        use_ability(server, sid, id);
        return;
    }
    server.push_match_data(match_id, _op("ABILITY_FX"), JsonIo::dump(fx));
    server.push_match_data(match_id, _op("HIT"), JsonIo::dump(hit));
}

void LocalFights::_engage(StandinServer& server, const std::string& sid, int64_t foe) {
    int64_t round = 0;
    {
        std::lock_guard<std::mutex> lock(_m);
        auto f = _fighters.find(sid);
        if (f == _fighters.end() || !_creatures.count(foe)) return;
        // Repeated attacks on the same creature must not start a second chain of blows or restart
        // the script.
        if (f->second.foe == foe) return;  // already at it
        f->second.foe = foe;
        f->second.blow = 0;
        // When the player switches creatures, the old chain still has a timer waiting. The new
        // round number makes it stop; otherwise both chains would strike the new foe and double
        // the pace.
        round = ++f->second.round;
    }
    auto self = _self.lock();
    if (!self) return;
    // The first blow also waits 300 ms. The captured shared pointer keeps this object alive until
    // the timer has run, while the server is held by reference and must still exist then.
    server.after(BLOW_MS, [self, &server, sid, round] { self->_blow(server, sid, round); });
}

void LocalFights::_blow(StandinServer& server, const std::string& sid, int64_t round) {
    Json hit;
    std::string match_id;
    int64_t foe = -1;
    bool dead = false;
    {
        std::lock_guard<std::mutex> lock(_m);
        auto f = _fighters.find(sid);
        if (f == _fighters.end() || f->second.round != round || f->second.foe < 0) return;
        auto c = _creatures.find(f->second.foe);
        if (c == _creatures.end()) return;
        Fighter& me = f->second;
        Creature& cr = c->second;
        match_id = me.match_id;
        foe = me.foe;
        // The counter picks the kind and then advances. From 30 hp, with no other damage, the
        // creature goes to 25, 17, 17 (miss), 15, strikes back, then 3, and the seventh blow, kind
        // 0 again, kills it about 2100 ms after the fight began.
        const int64_t kind = me.blow++ % 6;
        if (kind == 4) {
            // The creature strikes back, and blinds.
            hit = Json{{"t", me.i}, {"a", foe},      {"dmg", 3},
                       {"hp", 97},  {"hp_max", 100}, {"blind_ms", BLIND_MS}};
        } else {
            // Both tables are indexed by the kind. Slot 4 is never read, since that kind takes the
            // other branch, but it keeps kind 5 in its place.
            static constexpr int64_t DAMAGE[] = {5, 8, 0, 2, 0, 12};
            static constexpr const char* FLAG[] = {"", "crit", "miss", "dot", "", "area"};
            // Cut off at 0, so the last blow of 5 against 3 hp reports 0 rather than -2, and the
            // test for death can compare with 0.
            cr.hp = std::max<int64_t>(0, cr.hp - DAMAGE[kind]);
            hit = Json{{"t", foe},
                       {"a", me.i},
                       {"dmg", DAMAGE[kind]},
                       {"hp", cr.hp},
                       {"hp_max", CREATURE_HP}};
            if (FLAG[kind][0] != '\0') hit[FLAG[kind]] = 1;
            if (cr.hp == 0) {
                dead = true;
                // The reference to the creature is invalid from here on. Its hp is already in the
                // message and its number in the local foe, which the death and loot steps use.
                _creatures.erase(c);
                me.foe = -1;
                ++me.round;
            }
        }
    }
    server.push_match_data(match_id, _op("HIT"), JsonIo::dump(hit));
    if (!dead) {
        auto self = _self.lock();
        if (self)
            server.after(BLOW_MS, [self, &server, sid, round] { self->_blow(server, sid, round); });
        // The next blow carries the same round, so it still belongs to this fight.
        return;
    }
    server.push_match_data(match_id, _op("DIED"), JsonIo::dump(Json{{"i", foe}}));
    // Held weakly, unlike the blows: if this object is gone by then, the loot is simply dropped.
    std::weak_ptr<LocalFights> weak = _self;
    server.after(BLOW_MS, [weak, &server, sid, foe] {
        if (auto self = weak.lock()) self->_loot(server, sid, foe);
    });
}

void LocalFights::set_purse(Purse purse) {
    std::lock_guard<std::mutex> lock(_m);
    _purse = std::move(purse);
}

void LocalFights::_loot(StandinServer& server, const std::string& sid, int64_t foe) {
    std::string match_id, user_id;
    bool first = false;
    Purse purse;
    {
        std::lock_guard<std::mutex> lock(_m);
        auto f = _fighters.find(sid);
        if (f == _fighters.end()) return;
        match_id = f->second.match_id;
        user_id = f->second.user_id;
        // The count is raised and tested in one step, so just one kill of the session sees 1.
        first = ++f->second.kills == 1;
        // Copied so that it can be called without the lock; a purse that calls back into this
        // class would otherwise block on the mutex.
        purse = _purse;
    }
    // The vanish goes to the match, while the loot, stats and notice go to the killer's account
    // only.
    server.push_match_data(match_id, _op("CREATURE_VANISH"), JsonIo::dump(Json{{"i", foe}}));
    Json loot{{"xp", LOOT_XP},
              {"coins", LOOT_COINS},
              {"items", Json::array({Json::array({LOOT_ITEM, 1})})},
              {"dropped", 0},
              {"level_up", first ? 1 : 0}};
    if (purse) {
        // A purse that returns nothing leaves "carried" out, just as having no purse does; the
        // loot is sent either way.
        if (auto carried = purse(user_id, LOOT_COINS)) loot["carried"] = *carried;
    }
    if (first) {
        // The new level comes first, so that the loot's level-up line reads it.
        Json stats = LocalProfile::welcome_stats();
        stats["level"] = 2;
        stats["xp"] = 0;
        stats["xp_next"] = 150;
        _push(server, sid, "STATS", stats);
    }
    server.push_match_data(match_id, _op("LOOT"), JsonIo::dump(loot), std::nullopt, user_id);
    if (first) {
        server.push_match_data(match_id, _op("SYSTEM"),
                               JsonIo::dump(Json{{"ok", true}, {"text", LEVEL_UP_TEXT}}),
                               std::nullopt, user_id);
    }
}
