#include "tools/standin_server/local_world.h"

#include <map>
#include <mutex>
#include <string_view>

#include "engine/io/json.h"
#include "engine/io/vfs.h"
#include "tools/standin_server/local_zone_objects.h"

struct LocalWorld::State {
    mutable std::mutex m;
    StandinCharacters characters;
    int64_t next_i = 1;
    int64_t welcome_op = 2;
    int64_t step_op = 1;
    int64_t moved_op = 3;
    int64_t ping_op = 9;
    int64_t pong_op = 10;
    // Where each welcomed player stands, by session id.
    struct Walker {
        int64_t i = 0;
        int64_t x = 0;
        int64_t y = 0;
    };
    std::map<std::string, Walker> walkers;
    // The floor items, corpses and nodes of the zone.
    LocalZoneObjects objects;
    LocalCity city;
    LocalLight light;
};

namespace {

StandinServer::Reply json_reply(const Json& body) {
    return StandinServer::Reply::ok(JsonIo::dump(body));
}

// The tile step of a direction word: the client's compass letters, and the words of older
// clients seen on the wire.
bool step_of(std::string_view dir, int64_t& dx, int64_t& dy) {
    dx = 0;
    dy = 0;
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

LocalWorld::LocalWorld() : _state(std::make_shared<State>()) {
    // The message numbers are the shared protocol table's, as the client reads them.
    if (auto text = Vfs::instance().read_data(PROTOCOL_PATH)) {
        if (auto table = JsonIo::parse_object(*text)) {
            const Json& ops = jobj(*table, "opcodes");
            _state->welcome_op = jint(ops, "WELCOME", _state->welcome_op);
            _state->step_op = jint(ops, "STEP", _state->step_op);
            _state->moved_op = jint(ops, "MOVED", _state->moved_op);
            _state->ping_op = jint(ops, "PING", _state->ping_op);
            _state->pong_op = jint(ops, "PONG", _state->pong_op);
        }
    }
}

void LocalWorld::install(StandinServer& server) {
    _zone_match_id = server.create_match(ZONE_ID, true);
    // The zone match takes everyone.
    auto state = _state;
    server.on_join([state, &server](const StandinServer::JoinRequest& join) {
        return _welcome(*state, server, join);
    });
    // Every step is taken and echoed to the zone as a move; a ping comes back as a pong.
    server.on_match_data(
        [state, &server](const StandinServer::MatchData& data) { _on_data(*state, server, data); });
    const std::string match_id = _zone_match_id;
    server.on_rpc("join_zone", [match_id](const StandinServer::RpcCall&) {
        Json reply = Json::object();
        reply["match_id"] = match_id;
        reply["ok"] = true;
        reply["zone_id"] = ZONE_ID;
        return json_reply(reply);
    });

    // Each account's characters, the names they reserve and take, and the cities of the entry
    // screens.
    _state->characters.install(server);
    _state->city.install(server, _zone_match_id);
}

std::optional<std::string> LocalWorld::welcome(StandinServer& server,
                                               const StandinServer::JoinRequest& join) {
    return _welcome(*_state, server, join);
}

std::optional<std::string> LocalWorld::_welcome(State& state, StandinServer& server,
                                                const StandinServer::JoinRequest& join) {
    Json me = Json::object();
    int64_t op = 0;
    const auto character = state.characters.character(join.who.user_id);
    {
        std::lock_guard<std::mutex> lock(state.m);
        me["i"] = state.next_i++;
        me["session_id"] = join.who.session_id;
        me["user_id"] = join.who.user_id;
        me["name"] = character ? jstr(*character, "name", join.who.username) : join.who.username;
        me["x"] = START_X;
        me["y"] = START_Y;
        me["d"] = "s";
        op = state.welcome_op;
        state.walkers[join.who.session_id] = {jint(me, "i"), START_X, START_Y};
    }
    Json body = Json::object();
    body["players"] = Json::array({me});
    body["creatures"] = state.city.creatures();
    body["depleted"] = LocalCity::depleted();
    body["step_ticks"] = 3;
    state.objects.welcome(server, join.match_id, join.who.user_id);
    server.push_match_data(join.match_id, op, JsonIo::dump(body), std::nullopt, join.who.user_id);
    state.light.welcomed(server, join.match_id, join.who.user_id);
    return std::nullopt;
}

void LocalWorld::_on_data(State& state, StandinServer& server,
                          const StandinServer::MatchData& data) {
    int64_t step_op = 0, moved_op = 0, ping_op = 0, pong_op = 0;
    {
        std::lock_guard<std::mutex> lock(state.m);
        step_op = state.step_op;
        moved_op = state.moved_op;
        ping_op = state.ping_op;
        pong_op = state.pong_op;
    }
    const auto body = JsonIo::parse_object(data.data);
    if (!body) return;
    if (data.op_code == ping_op) {
        server.push_match_data(data.match_id, pong_op, JsonIo::dump(*body), std::nullopt,
                               data.from.user_id);
        return;
    }
    if (state.objects.handles(data.op_code)) {
        int64_t x = -1, y = -1;
        {
            std::lock_guard<std::mutex> lock(state.m);
            if (auto w = state.walkers.find(data.from.session_id); w != state.walkers.end())
                x = w->second.x, y = w->second.y;
        }
        state.objects.handle(server, data, *body, x, y);
        return;
    }
    if (data.op_code != step_op) return;
    int64_t dx = 0, dy = 0;
    if (!step_of(jstr(*body, "dir"), dx, dy)) return;
    Json move = Json::object();
    {
        std::lock_guard<std::mutex> lock(state.m);
        auto w = state.walkers.find(data.from.session_id);
        if (w == state.walkers.end()) return;
        w->second.x += dx;
        w->second.y += dy;
        move["i"] = w->second.i;
        if (jhas(*body, "seq")) move["seq"] = jint(*body, "seq");
        move["x"] = w->second.x;
        move["y"] = w->second.y;
    }
    Json moved = Json::object();
    moved["moves"] = Json::array({move});
    server.push_match_data(data.match_id, moved_op, JsonIo::dump(moved));
}

std::string LocalWorld::character_name(const std::string& user_id) const {
    const auto character = _state->characters.character(user_id);
    return character ? jstr(*character, "name") : "";
}

LocalZoneObjects& LocalWorld::objects() {
    return _state->objects;
}

StandinCharacters& LocalWorld::characters() {
    return _state->characters;
}

LocalCity& LocalWorld::city() {
    return _state->city;
}

LocalLight& LocalWorld::light() {
    return _state->light;
}
