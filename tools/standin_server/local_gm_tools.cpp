/*
 * Routes the game-master remote calls: handle picks a private method by id, which checks the
 * caller's role and, for the player calls, finds the target by name in the sample list and edits
 * it in place. _role locks _m itself, so each method asks for the role before it takes the lock.
 * The sample list, the recorded commands and the one-shot failure flag live as long as the object,
 * so a level or role changed by one call shows in the next "gm_players".
 */
#include "tools/standin_server/local_gm_tools.h"
#include "tools/standin_server/rpc_json.h"

#include <algorithm>
#include <charconv>

namespace {

StandinServer::Reply reply_of(const Json& body) {
    return StandinServer::Reply::ok(JsonIo::dump(body));
}

Json refused(const std::string& why) {
    return Json{{"ok", false}, {"error", why}};
}

// The number after "/nivel": a signed step or a level.
std::optional<int64_t> whole(std::string_view text) {
    // std::from_chars reads a minus sign but no plus, so "+5" is parsed as "5"; the caller looks
    // at the sign itself to tell a step from a level.
    const bool plus = !text.empty() && text.front() == '+';
    if (plus) text.remove_prefix(1);
    int64_t v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    // A lone "+" leaves an empty text and "12a" stops before the end; both give nothing.
    if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size())
        return std::nullopt;
    return v;
}

}  // namespace

LocalGmTools::LocalGmTools() {
    // Values follow the field order of Player: name, zone, online, level, role, temp_gm,
    // snapshot_level. The third player starts offline at level 45 with a copy at 40, so a teleport
    // of that player is refused and a restore works from the start.
    _sample = {{"Ana Lima", "Porto Velho", true, 12, "", false, std::nullopt},
               {"Bruno", "Floresta Negra", true, 30, "gm", true, std::nullopt},
               {"Carla", "Mina Funda", false, 45, "", false, int64_t(40)}};
}

const std::vector<std::string>& LocalGmTools::calls() {
    static const std::vector<std::string> all{"gm_players",
                                              "gm_player_gm",
                                              "gm_player_teleport",
                                              "gm_player_restore",
                                              "gm_player_command",
                                              "gm_event",
                                              "gm_city"};
    return all;
}

void LocalGmTools::set_characters(CharacterOf character_of) {
    std::lock_guard<std::mutex> lock(_m);
    _character_of = std::move(character_of);
}

StandinServer::Reply LocalGmTools::handle(const std::string& id,
                                          const StandinServer::RpcCall& call) {
    if (id == "gm_players") return _players(call);
    if (id == "gm_player_gm") return _set_gm(call);
    if (id == "gm_player_teleport") return _teleport(call);
    if (id == "gm_player_restore") return _restore(call);
    if (id == "gm_player_command") return _command(call);
    if (id == "gm_event") return _event(call);
    // Any id not matched above lands here, not just "gm_city", so a new entry in calls() needs its
    // own line.
    return _city(call);
}

void LocalGmTools::fail_next_command() {
    std::lock_guard<std::mutex> lock(_m);
    _fail_next = true;
}

std::vector<std::string> LocalGmTools::commands() {
    std::lock_guard<std::mutex> lock(_m);
    return _done;
}

std::string LocalGmTools::_role(const std::string& user_id) const {
    // Copied under the lock and called without it: std::mutex must not be locked twice by one
    // thread, which would happen if the callback came back into this class.
    CharacterOf of;
    {
        std::lock_guard<std::mutex> lock(_m);
        of = _character_of;
    }
    const auto c = of ? of(user_id) : std::nullopt;
    const std::string role = c ? jstr(*c, "gm_role") : "";
    return role == "gm" || role == "tester" ? role : "none";
}

// Call with _m held. The pointer goes into _sample, whose size stays fixed after the constructor.
// Names match exactly, case included; an unknown one gives null.
LocalGmTools::Player* LocalGmTools::_player(const Json& body) {
    const std::string name = jstr(body, "name");
    auto it = std::find_if(_sample.begin(), _sample.end(),
                           [&](const Player& p) { return p.name == name; });
    return it == _sample.end() ? nullptr : &*it;
}

StandinServer::Reply LocalGmTools::_players(const StandinServer::RpcCall& call) {
    if (_role(call.user_id) != "gm") return reply_of(refused(REFUSED));
    std::lock_guard<std::mutex> lock(_m);
    Json list = Json::array();
    for (const Player& p : _sample) {
        // "snapshot" says only whether a copy is kept, not which level it holds.
        list.push_back(Json{{"name", p.name},
                            {"online", p.online},
                            {"level", p.level},
                            {"zone_name", p.zone},
                            {"snapshot", p.snapshot_level.has_value()},
                            {"role", p.role},
                            {"temp_gm", p.temp_gm}});
    }
    return reply_of(Json{{"ok", true}, {"players", list}});
}

StandinServer::Reply LocalGmTools::_set_gm(const StandinServer::RpcCall& call) {
    if (_role(call.user_id) != "gm") return reply_of(refused(REFUSED));
    const Json body = RpcJson::body(call);
    std::lock_guard<std::mutex> lock(_m);
    Player* p = _player(body);
    if (!p) return reply_of(refused("Jogador não encontrado."));
    if (jbool(body, "on")) {
        if (p->role == "gm") return reply_of(refused("Já é GM."));
        // Role and temp_gm change together, because the removal below gives up only a role marked
        // temp_gm.
        p->role = "gm";
        p->temp_gm = true;
        return reply_of(Json{{"ok", true}, {"text", p->name + " agora é GM."}});
    }
    if (p->role != "gm") return reply_of(refused("Não é GM."));
    if (!p->temp_gm) return reply_of(refused("GM do administrador."));
    p->role.clear();
    p->temp_gm = false;
    return reply_of(Json{{"ok", true}, {"text", p->name + " não é mais GM."}});
}

StandinServer::Reply LocalGmTools::_teleport(const StandinServer::RpcCall& call) {
    if (_role(call.user_id) != "gm") return reply_of(refused(REFUSED));
    const Json body = RpcJson::body(call);
    std::lock_guard<std::mutex> lock(_m);
    Player* p = _player(body);
    if (!p) return reply_of(refused("Jogador não encontrado."));
    if (!p->online) return reply_of(refused("Jogador offline."));
    return reply_of(Json{{"ok", true}, {"text", p->name + " veio até você."}});
}

StandinServer::Reply LocalGmTools::_restore(const StandinServer::RpcCall& call) {
    if (_role(call.user_id) != "gm") return reply_of(refused(REFUSED));
    const Json body = RpcJson::body(call);
    std::lock_guard<std::mutex> lock(_m);
    Player* p = _player(body);
    if (!p) return reply_of(refused("Jogador não encontrado."));
    if (!p->snapshot_level) return reply_of(refused("Nada para restaurar."));
    // Brings back the level alone; role and zone stay as they are. Dropping the copy lets the next
    // command take a new one, and a second restore in a row is refused.
    p->level = *p->snapshot_level;
    p->snapshot_level.reset();
    return reply_of(Json{{"ok", true}, {"text", p->name + " voltou a como era."}});
}

StandinServer::Reply LocalGmTools::_command(const StandinServer::RpcCall& call) {
    if (_role(call.user_id) != "gm") return reply_of(refused(REFUSED));
    const Json body = RpcJson::body(call);
    // A longer line is cut to MAX_LINE bytes, not refused, and the cut line is what gets recorded
    // and answered.
    const std::string line = jstr(body, "command").substr(0, MAX_LINE);
    std::lock_guard<std::mutex> lock(_m);
    Player* p = _player(body);
    if (!p) return reply_of(refused("Jogador não encontrado."));
    if (line.empty() || line.front() != '/') return reply_of(refused("Comando inválido."));
    // Recorded before the failure flag is read, so the line that is made to fail appears in
    // commands() too.
    _done.push_back(p->name + ": " + line);
    // std::exchange clears the flag as it reads it, so one command fails. Calls refused above do
    // not use it up, and the failed command takes no copy and moves no level.
    if (std::exchange(_fail_next, false)) return reply_of(refused(FAILED_COMMAND));
    // Any accepted line takes the copy, not only "/nivel", and later ones leave it alone: from
    // level 12, "+5" and then "+3" give 20 while the copy stays 12.
    if (!p->snapshot_level) p->snapshot_level = p->level;
    if (line.rfind("/nivel ", 0) == 0) {
        const std::string arg = line.substr(7);
        if (auto n = whole(arg)) {
            // A signed argument is a step, a bare one the level itself: at level 12, "+5" gives
            // 17, "-20" gives -8, held to 1, and "250" is held to 200. front() needs the non-empty
            // text that whole() has already required.
            const bool step = arg.front() == '+' || arg.front() == '-';
            p->level = std::clamp<int64_t>(step ? p->level + *n : *n, 1, 200);
        }
    }
    return reply_of(Json{{"ok", true}, {"text", line}});
}

StandinServer::Reply LocalGmTools::_event(const StandinServer::RpcCall& call) {
    if (_role(call.user_id) == "none") return reply_of(refused(REFUSED));
    const Json body = RpcJson::body(call);
    const std::string kind = jstr(body, "kind");
    if (kind != "invasion" && kind != "mosquitos" && kind != "raid")
        return reply_of(refused("Evento desconhecido."));
    return reply_of(Json{{"ok", true}});
}

StandinServer::Reply LocalGmTools::_city(const StandinServer::RpcCall& call) {
    if (_role(call.user_id) == "none") return reply_of(refused(REFUSED));
    CharacterOf of;
    {
        std::lock_guard<std::mutex> lock(_m);
        of = _character_of;
    }
    // A caller without a character passes an empty city id on, and gm_city gives the answer.
    const auto c = of ? of(call.user_id) : std::nullopt;
    return reply_of(_cities.gm_city(c ? jstr(*c, "city_id") : "", RpcJson::body(call)));
}
