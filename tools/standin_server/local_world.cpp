#include "tools/standin_server/local_world.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>

#include "engine/io/json.h"
#include "engine/io/vfs.h"

struct LocalWorld::State {
    mutable std::mutex m;
    std::map<std::string, Json> characters;  // by user id
    int64_t next_character = 1;
    int64_t next_i = 1;
    int64_t welcome_op = 2;
};

namespace {

StandinServer::Reply json_reply(const Json& body) {
    return StandinServer::Reply::ok(JsonIo::dump(body));
}

Json failure(const std::string& error) {
    return Json{{"ok", false}, {"error", error}};
}

std::string lower(std::string s) {
    for (auto& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

size_t utf8_length(const std::string& s) {
    return size_t(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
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

    server.on_rpc("get_character", [state, &server](const StandinServer::RpcCall& call) {
        Json reply = Json::object();
        reply["ok"] = true;
        {
            std::lock_guard<std::mutex> lock(state->m);
            auto it = state->characters.find(call.user_id);
            reply["character"] = it == state->characters.end() ? Json() : it->second;
        }
        // Without a character yet, the name reserved at sign-up goes to the creation screen.
        if (reply["character"].is_null()) {
            const std::string reserved = server.reserved_name(call.user_id);
            if (!reserved.empty()) reply["reserved_name"] = reserved;
        }
        return json_reply(reply);
    });
    server.on_rpc("reserve_name", [state, &server](const StandinServer::RpcCall& call) {
        const Json body = JsonIo::parse_object(call.payload).value_or(Json::object());
        const std::string name = trimmed(jstr(body, "name"));
        {
            std::lock_guard<std::mutex> lock(state->m);
            if (state->characters.contains(call.user_id)) {
                return json_reply(failure("Esta conta já tem um personagem."));
            }
            for (const auto& [user, character] : state->characters) {
                if (lower(jstr(character, "name")) == lower(name)) {
                    return json_reply(failure("Esse nome já está em uso."));
                }
            }
        }
        const size_t n = utf8_length(name);
        if (n < size_t(SHORTEST_NAME) || n > size_t(LONGEST_NAME)) {
            return json_reply(failure("O nome deve ter de 3 a 16 letras."));
        }
        if (!server.reserve_name(call.user_id, name)) {
            return json_reply(failure("Esse nome já está em uso."));
        }
        return json_reply(Json{{"ok", true}});
    });
    server.on_rpc("create_character", [state](const StandinServer::RpcCall& call) {
        const auto body = JsonIo::parse_object(call.payload);
        if (!body) return json_reply(failure("Pedido inválido."));
        const std::string name = jstr(*body, "name");
        if (name.empty()) return json_reply(failure("Escolha um nome."));
        std::lock_guard<std::mutex> lock(state->m);
        if (state->characters.contains(call.user_id)) {
            return json_reply(failure("Esta conta já tem um personagem."));
        }
        Json character = Json::object();
        character["id"] = "c" + std::to_string(state->next_character++);
        character["name"] = name;
        character["vocation"] = jstr(*body, "vocation");
        character["level"] = 1;
        character["zone_id"] = ZONE_ID;
        character["city_id"] = jstr(*body, "city_id");
        character["realm"] = "world";
        character["gm_role"] = "";
        character["cash_carried_coins"] = 0;
        character["cash_bank_coins"] = 0;
        character["appearance"] = jobj(*body, "appearance");
        state->characters[call.user_id] = character;
        return json_reply(Json{{"ok", true}, {"character", character}});
    });
}

std::optional<std::string> LocalWorld::welcome(StandinServer& server,
                                               const StandinServer::JoinRequest& join) {
    return _welcome(*_state, server, join);
}

std::optional<std::string> LocalWorld::_welcome(State& state, StandinServer& server,
                                                const StandinServer::JoinRequest& join) {
    Json me = Json::object();
    int64_t op = 0;
    {
        std::lock_guard<std::mutex> lock(state.m);
        auto it = state.characters.find(join.who.user_id);
        me["i"] = state.next_i++;
        me["session_id"] = join.who.session_id;
        me["user_id"] = join.who.user_id;
        me["name"] = it == state.characters.end() ? join.who.username
                                                  : jstr(it->second, "name", join.who.username);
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
    std::lock_guard<std::mutex> lock(_state->m);
    auto it = _state->characters.find(user_id);
    return it == _state->characters.end() ? "" : jstr(it->second, "name");
}
