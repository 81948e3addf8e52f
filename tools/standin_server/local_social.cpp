/*
 * Relays zone chat and private messages between players, and plays the part of one scripted
 * companion. Arrivals and departures maintain a table of members by session, which the name
 * lookups and the message handler read. One mutex guards that table and the companion switch;
 * methods that send copy what they need under the lock and send after releasing it. The message
 * numbers are set in the constructor and not changed later, so they are read without the lock.
 */
#include "tools/standin_server/local_social.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <utility>
#include <vector>

#include "engine/io/vfs.h"
#include "tools/standin_server/rpc_json.h"

namespace {

// The message numbers spoken here, with the protocol table's usual numbers.
const std::vector<std::pair<const char*, int64_t>> OPS{{"SAY", 4},
                                                       {"SAID", 5},
                                                       {"GROUP", 43},
                                                       {"GROUP_INVITE", 44},
                                                       {"GROUP_INVITED", 45},
                                                       {"GROUP_ANSWER", 46},
                                                       {"GROUP_LEAVE", 47},
                                                       {"DUEL_INVITE", 55},
                                                       {"DUEL_INVITED", 56},
                                                       {"DUEL_ANSWER", 57},
                                                       {"DUEL", 58},
                                                       {"TRADE_INVITE", 59},
                                                       {"TRADE_INVITED", 60},
                                                       {"TRADE_ANSWER", 61},
                                                       {"TRADE", 65},
                                                       {"ANNOUNCE", 68}};

// Folds byte by byte, so in the default C locale "ANA" equals "ana" but accented UTF-8 letters
// keep their case. The unsigned char matters because std::tolower is undefined for negative values
// other than EOF.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace

// Falls back per message: an unreadable table gives all the built-in numbers, while a table
// lacking one name gives the built-in number for that name alone.
LocalSocial::LocalSocial(const std::string& protocol_path) {
    std::optional<Json> table;
    if (auto text = Vfs::instance().read_data(protocol_path)) table = JsonIo::parse_object(*text);
    for (const auto& [name, fallback] : OPS)
        _ops[name] = table ? jint(jobj(*table, "opcodes"), name, fallback) : fallback;
}

// Gives -1 for a name that is not in OPS, so a new message must be added there before it is used
// here.
int64_t LocalSocial::_op(const char* name) const {
    auto it = _ops.find(name);
    return it == _ops.end() ? -1 : it->second;
}

void LocalSocial::set_companion(bool on) {
    std::lock_guard<std::mutex> lock(_m);
    _companion = on;
}

bool LocalSocial::companion() const {
    std::lock_guard<std::mutex> lock(_m);
    return _companion;
}

void LocalSocial::_push(StandinServer& server, const Member& to, const char* op,
                        const Json& body) const {
    server.push_match_data(to.match_id, _op(op), JsonIo::dump(body), std::nullopt, to.user_id);
}

// The caller must already hold _m. The mutex is not recursive, so locking here would break
// chat_private and playing. If several sessions match, the lowest session id wins.
std::string LocalSocial::_sid_named(const std::string& name) const {
    const std::string want = lower(name);
    for (const auto& [sid, m] : _members) {
        if (lower(m.name) == want) return sid;
    }
    return "";
}

StandinServer::Reply LocalSocial::chat_private(StandinServer& server,
                                               const StandinServer::RpcCall& call) {
    const auto body = JsonIo::parse_object(call.payload);
    const std::string to = body ? jstr(*body, "to") : "";
    const std::string text = body ? jstr(*body, "text") : "";
    std::string spelled, user, from;
    {
        std::lock_guard<std::mutex> lock(_m);
        // The companion has no user to notify: only the spelling is set, so a message to it
        // succeeds without a push. A player of the same name, looked up next, takes precedence and
        // does get the message.
        if (_companion && lower(to) == lower(COMPANION_NAME)) spelled = COMPANION_NAME;
        if (const std::string sid = _sid_named(to); !sid.empty()) {
            spelled = _members.at(sid).name;
            user = _members.at(sid).user_id;
        }
        // The call carries a user id, not a name, so the sender is searched for among the members.
        // A sender who is in no zone leaves "from" empty.
        for (const auto& [sid, m] : _members) {
            if (m.user_id == call.user_id) from = m.name;
        }
    }
    if (spelled.empty())
        return RpcJson::reply(Json{{"ok", false}, {"error", "Jogador não encontrado."}});
    if (!user.empty())
        server.push_notification(user, 101, JsonIo::dump(Json{{"from", from}, {"text", text}}));
    return RpcJson::reply(Json{{"ok", true}, {"to", spelled}});
}

std::string LocalSocial::playing(const std::string& name) const {
    std::lock_guard<std::mutex> lock(_m);
    // Here the companion is checked first, so its own spelling is returned even if a player shares
    // the name.
    if (_companion && lower(name) == lower(COMPANION_NAME)) return COMPANION_NAME;
    const std::string sid = _sid_named(name);
    return sid.empty() ? "" : _members.at(sid).name;
}

void LocalSocial::add_to_welcome(Json& body) const {
    std::lock_guard<std::mutex> lock(_m);
    if (!_companion) return;
    // A missing or differently typed "players" is replaced by an empty array, so that the
    // companion can be appended; existing players are kept.
    if (!body["players"].is_array()) body["players"] = Json::array();
    body["players"].push_back(Json{{"i", COMPANION_I},
                                   {"session_id", COMPANION_SID},
                                   {"user_id", COMPANION_SID},
                                   {"name", COMPANION_NAME},
                                   {"x", COMPANION_X},
                                   {"y", COMPANION_Y},
                                   {"d", "w"}});
}

// Records the member in any zone, with or without the companion; only the greeting depends on both
// the city and the switch. A session that arrives again replaces its old entry, which also clears
// its grouped flag.
void LocalSocial::arrived(StandinServer& server, const std::string& match_id,
                          const std::string& sid, const std::string& user_id,
                          const std::string& name, const std::string& zone, bool city) {
    Member m{match_id, user_id, name, zone, false};
    bool greet = false;
    {
        std::lock_guard<std::mutex> lock(_m);
        _members[sid] = m;
        greet = city && _companion;
    }
    if (!greet) return;
    server.push_notification(
        user_id, 101,
        JsonIo::dump(Json{{"from", COMPANION_NAME}, {"text", "Oi! Me chama para o grupo."}}));
    server.push_notification(user_id, 102,
                             JsonIo::dump(Json{{"from", FRIEND}, {"text", "entrou no jogo."}}));
    _push(server, m, "ANNOUNCE", Json{{"from", ANNOUNCER}, {"text", "Bem-vindos à cidade!"}});
}

void LocalSocial::departed(const std::string& sid) {
    std::lock_guard<std::mutex> lock(_m);
    _members.erase(sid);
}

// The companion is listed in "cidade" whatever zone the player is in, and only the player's row
// carries the "me" mark.
Json LocalSocial::_pair_group(const Member& me) {
    return Json{
        {"members", Json::array({Json{{"name", me.name}, {"zone_id", me.zone}, {"me", true}},
                                 Json{{"name", COMPANION_NAME}, {"zone_id", "cidade"}}})}};
}

// Returns true also for messages it recognises but ignores, such as a declined invitation; false
// means the message was not taken here. Sender, zone members and switch are copied under one lock,
// so they belong to the same moment.
bool LocalSocial::on_data(StandinServer& server, const StandinServer::MatchData& data) {
    const int64_t op = data.op_code;
    const auto body = JsonIo::parse_object(data.data);
    if (!body) return false;
    std::optional<Member> me;
    std::vector<Member> zone;
    bool companion = false;
    {
        std::lock_guard<std::mutex> lock(_m);
        auto it = _members.find(data.from.session_id);
        if (it != _members.end()) me = it->second;
        for (const auto& [sid, m] : _members) {
            if (m.match_id == data.match_id) zone.push_back(m);
        }
        companion = _companion;
    }
    // Chat is handled ahead of the companion check, so it works with the companion off. The
    // speaker is among the zone's members and receives the line as well.
    if (op == _op("SAY")) {
        if (!me) return true;
        const Json said{{"name", me->name}, {"text", jstr(*body, "text")}};
        for (const Member& m : zone)
            _push(server, m, "SAID", said);
        return true;
    }
    if (!me || !companion) return false;
    // A message without "i" reads as -1, which never equals the companion's number.
    const bool at_companion = jint(*body, "i", -1) == COMPANION_I;
    const Json from{{"from", COMPANION_NAME}};
    if (op == _op("GROUP_INVITE")) {
        if (!at_companion) return true;
        {
            std::lock_guard<std::mutex> lock(_m);
            // The sender's copy can't carry the flag, so the stored member is changed. It is
            // looked up again because the session may have departed since the first lock was
            // released.
            if (auto it = _members.find(data.from.session_id); it != _members.end())
                it->second.grouped = true;
        }
        _push(server, *me, "GROUP", _pair_group(*me));
    } else if (op == _op("GROUP_LEAVE")) {
        if (!me->grouped) return true;
        {
            std::lock_guard<std::mutex> lock(_m);
            if (auto it = _members.find(data.from.session_id); it != _members.end())
                it->second.grouped = false;
        }
        // The empty member list dissolves the group first; the new invitation follows, and
        // accepting it through GROUP_ANSWER sets the flag again.
        _push(server, *me, "GROUP", Json{{"members", Json::array()}});
        _push(server, *me, "GROUP_INVITED", from);
    } else if (op == _op("GROUP_ANSWER")) {
        if (!jbool(*body, "accept")) return true;
        {
            std::lock_guard<std::mutex> lock(_m);
            if (auto it = _members.find(data.from.session_id); it != _members.end())
                it->second.grouped = true;
        }
        _push(server, *me, "GROUP", _pair_group(*me));
    } else if (op == _op("DUEL_INVITE")) {
        // The companion answers an invitation with one of its own, so the duel starts only once
        // the player accepts that in DUEL_ANSWER. Trades below take the same two steps.
        if (at_companion) _push(server, *me, "DUEL_INVITED", from);
    } else if (op == _op("DUEL_ANSWER")) {
        if (jbool(*body, "accept")) _push(server, *me, "DUEL", Json{{"on", 1}});
    } else if (op == _op("TRADE_INVITE")) {
        if (at_companion) _push(server, *me, "TRADE_INVITED", from);
    } else if (op == _op("TRADE_ANSWER")) {
        // The trade opens with nothing on the player's side and 50 coins on the companion's.
        if (jbool(*body, "accept"))
            _push(server, *me, "TRADE",
                  Json{{"with", COMPANION_NAME},
                       {"mine", Json::object()},
                       {"theirs", Json{{"items", Json::array()}, {"coins", 50}}}});
    } else {
        return false;
    }
    return true;
}
