#include "tools/standin_server/local_world.h"

#include <mutex>

#include "engine/io/json.h"
#include "engine/io/vfs.h"

struct LocalWorld::State {
    mutable std::mutex m;
    StandinCharacters characters;
    int64_t next_i = 1;
    int64_t welcome_op = 2;
};

namespace {

StandinServer::Reply json_reply(const Json& body) {
    return StandinServer::Reply::ok(JsonIo::dump(body));
}

}  // namespace

LocalWorld::LocalWorld() : _state(std::make_shared<State>()) {
    // The message numbers are the shared protocol table's, as the client reads them.
    if (auto text = Vfs::instance().read_data(PROTOCOL_PATH)) {
        if (auto table = JsonIo::parse_object(*text)) {
            _state->welcome_op = jint(jobj(*table, "opcodes"), "WELCOME", _state->welcome_op);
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
        me["x"] = 12;
        me["y"] = 9;
        me["d"] = "s";
        op = state.welcome_op;
    }
    Json body = Json::object();
    body["players"] = Json::array({me});
    body["creatures"] = Json::array();
    body["depleted"] = Json::array();
    body["step_ticks"] = 3;
    server.push_match_data(join.match_id, op, JsonIo::dump(body), std::nullopt, join.who.user_id);
    return std::nullopt;
}

std::string LocalWorld::character_name(const std::string& user_id) const {
    const auto character = _state->characters.character(user_id);
    return character ? jstr(*character, "name") : "";
}

StandinCharacters& LocalWorld::characters() {
    return _state->characters;
}
