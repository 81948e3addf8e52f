/*
 * Keeps one growth record per user in a map guarded by a mutex and answers a request with a whole
 * profile. handle changes the record under the lock, then _push_profile runs with the lock
 * released and reads the result back through profile_of or apply. Opcodes come from the protocol
 * table at construction; one that is not found stays -1 and switches off its message.
 */
#include "tools/standin_server/local_progress.h"

#include <algorithm>
#include <array>
#include <utility>

#include "engine/io/vfs.h"
#include "tools/standin_server/local_profile.h"

namespace {

constexpr std::array<const char*, 5> ATTR_KEYS{"str", "vit", "def", "spd", "int"};
// A base value past this is a broken request, not a character.
constexpr int64_t MAX_ATTR = 100000;

}  // namespace

LocalProgress::LocalProgress() {
    if (auto text = Vfs::instance().read_data(PROTOCOL_PATH)) {
        if (auto table = JsonIo::parse_object(*text)) {
            const Json& ops = jobj(*table, "opcodes");
            _op.ability_up = jint(ops, "ABILITY_UP", -1);
            _op.set_attrs = jint(ops, "SET_ATTRS", -1);
            _op.profile = jint(ops, "PROFILE", -1);
            _op.skills = jint(ops, "SKILLS", -1);
            _op.system = jint(ops, "SYSTEM", -1);
        }
    }
}

// The caller must hold _m. The first call for a user copies the welcome profile's fields into a
// new record; later calls return that record as it is, so growth is not reset. The reference stays
// valid when other users are added, since std::map does not move its nodes.
LocalProgress::State& LocalProgress::_state(const std::string& user_id) {
    auto [it, added] = _states.try_emplace(user_id);
    if (added) {
        const Json start = LocalProfile::welcome_profile();
        State& s = it->second;
        s.abilities = jarr(start, "abilities");
        s.ability_points = jint(start, "ability_points", 0);
        s.free = jint(start, "free", 0);
        s.base = jobj(start, "base");
        s.title_bonus = jobj(start, "title_bonus");
        s.summary = jobj(start, "summary");
        s.skills = jobj(start, "skills");
        s.trade = jobj(start, "trade");
    }
    return it->second;
}

// Takes _m itself, so it must not be called with the lock held: std::mutex is not recursive. The
// attrs are worked out from base and title bonus on each call, not stored; at the start str is 5 +
// 1 = 6.
void LocalProgress::apply(const std::string& user_id, Json& profile) {
    std::lock_guard<std::mutex> lock(_m);
    const State& s = _state(user_id);
    Json attrs = Json::object();
    for (const char* key : ATTR_KEYS)
        attrs[key] = jint(s.base, key, 0) + jint(s.title_bonus, key, 0);
    profile["abilities"] = s.abilities;
    profile["ability_points"] = s.ability_points;
    profile["free"] = s.free;
    profile["attrs"] = std::move(attrs);
    profile["base"] = s.base;
    profile["title_bonus"] = s.title_bonus;
    profile["summary"] = s.summary;
    profile["skills"] = s.skills;
    profile["trade"] = s.trade;
}

Json LocalProgress::base(const std::string& user_id) {
    std::lock_guard<std::mutex> lock(_m);
    return _state(user_id).base;
}

bool LocalProgress::handles(int64_t op) const {
    // The op >= 0 test keeps a negative code from matching an opcode left at -1.
    return op >= 0 && (op == _op.ability_up || op == _op.set_attrs);
}

bool LocalProgress::_raise(State& s, const std::string& id) {
    for (Json& a : s.abilities) {
        if (jstr(a, "id") != id || !jbool(a, "general")) continue;
        const int64_t level = jint(a, "level", 0);
        const int64_t cost = jint(a, "next_cost", 1);
        // Checked before anything changes, so a refusal leaves level and points as they were. A
        // new character has 1 point: golpe_pesado goes from 1 to 2, and the next raise is refused
        // for lack of points.
        if (level >= jint(a, "max_level", 5) || s.ability_points < cost) return false;
        a["level"] = level + 1;
        s.ability_points -= cost;
        return true;
    }
    return false;
}

bool LocalProgress::_set_attrs(State& s, const Json& attrs) {
    // Target values, not steps: each may only grow, and the growth is paid from the free points.
    int64_t spent = 0;
    // Changes go into a copy, so a bad value in a later key cannot leave the earlier ones applied.
    Json next = s.base;
    for (const char* key : ATTR_KEYS) {
        if (!jhas(attrs, key)) continue;
        const int64_t now = jint(s.base, key, 0);
        const int64_t want = jint(attrs, key, now);
        // A value equal to the present one passes and costs nothing. With 3 free points, str 5 to
        // 7 and vit 5 to 6 spend 2 + 1 and are taken; one more point of def in the same request
        // makes 4 and the whole request is refused.
        if (want < now || want > MAX_ATTR) return false;
        spent += want - now;
        next[key] = want;
    }
    if (spent > s.free) return false;
    s.free -= spent;
    s.base = std::move(next);
    return true;
}

void LocalProgress::handle(StandinServer& server, const StandinServer::MatchData& data,
                           const Json& body) {
    bool ok = false;
    const char* refusal = "";
    {
        // The lock ends with this block because _push_profile can reach apply, which locks _m
        // again.
        std::lock_guard<std::mutex> lock(_m);
        State& s = _state(data.from.user_id);
        if (data.op_code == _op.ability_up) {
            ok = _raise(s, jstr(body, "id"));
            refusal = REFUSED_ABILITY;
        } else if (data.op_code == _op.set_attrs) {
            ok = _set_attrs(s, jobj(body, "attrs"));
            refusal = REFUSED_ATTRS;
        }
    }
    _push_profile(server, data.match_id, data.from.user_id, ok, refusal);
}

void LocalProgress::_push_profile(StandinServer& server, const std::string& match_id,
                                  const std::string& user_id, bool ok, const char* refusal) {
    if (_op.profile < 0) return;
    Json profile = Json::object();
    if (profile_of) {
        profile = profile_of(user_id);
    } else {
        profile = LocalProfile::welcome_profile();
        apply(user_id, profile);
    }
    server.push_match_data(match_id, _op.profile, JsonIo::dump(profile), std::nullopt, user_id);
    if (!ok && _op.system >= 0)
        server.push_match_data(match_id, _op.system,
                               JsonIo::dump(Json{{"ok", false}, {"text", refusal}}), std::nullopt,
                               user_id);
}

void LocalProgress::push_skills(StandinServer& server, const std::string& match_id,
                                const std::string& user_id, const Json& skills, const Json& trade) {
    // A push replaces both maps on the client: it carries the whole of each.
    Json body = Json::object();
    {
        std::lock_guard<std::mutex> lock(_m);
        State& s = _state(user_id);
        // Merges key by key: a skill that is not named keeps its value, and an argument that is
        // not an object changes nothing.
        if (skills.is_object())
            for (const auto& el : skills.items())
                s.skills[el.key()] = el.value();
        if (trade.is_object())
            for (const auto& el : trade.items())
                s.trade[el.key()] = el.value();
        body["skills"] = s.skills;
        body["trade"] = s.trade;
    }
    // Tested after the merge, so the record is updated even when there is no opcode to send it
    // with.
    if (_op.skills < 0) return;
    server.push_match_data(match_id, _op.skills, JsonIo::dump(body), std::nullopt, user_id);
}
