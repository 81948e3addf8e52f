#include "tests/standin/standin_characters.h"

#include <algorithm>
#include <cctype>

#include "tests/standin/standin_server.h"

namespace {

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

StandinServer::Reply answer(const Json& body) {
    return StandinServer::Reply::ok(JsonIo::dump(body));
}

StandinServer::Reply refused(const std::string& error) {
    Json body = Json::object();
    body["ok"] = false;
    body["error"] = error;
    return answer(body);
}

}  // namespace

void StandinCharacters::install(StandinServer& server) {
    auto st = _state;
    StandinServer* srv = &server;
    server.on_rpc("reserve_name", [st, srv](const StandinServer::RpcCall& call) {
        const Json body = JsonIo::parse_object(call.payload).value_or(Json::object());
        const std::string name = trimmed(jstr(body, "name"));
        {
            std::lock_guard<std::mutex> lock(st->m);
            if (st->characters.count(call.user_id))
                return refused("Esta conta já tem um personagem.");
            for (const auto& [user, rec] : st->characters)
                if (lower(jstr(rec, "name")) == lower(name))
                    return refused("Esse nome já está em uso.");
        }
        const size_t n = utf8_length(name);
        if (n < size_t(SHORTEST_NAME) || n > size_t(LONGEST_NAME))
            return refused("O nome deve ter de 3 a 16 letras.");
        if (!srv->reserve_name(call.user_id, name)) return refused("Esse nome já está em uso.");
        Json ok = Json::object();
        ok["ok"] = true;
        return answer(ok);
    });
    server.on_rpc("get_character", [st, srv](const StandinServer::RpcCall& call) {
        Json reply = Json::object();
        reply["ok"] = true;
        {
            std::lock_guard<std::mutex> lock(st->m);
            if (auto it = st->characters.find(call.user_id); it != st->characters.end()) {
                reply["character"] = it->second;
                return answer(reply);
            }
        }
        const std::string reserved = srv->reserved_name(call.user_id);
        if (reserved.empty()) {
            if (auto canned = srv->canned_reply("get_character"))
                return StandinServer::Reply::ok(*canned);
        }
        reply["character"] = nullptr;
        if (!reserved.empty()) reply["reserved_name"] = reserved;
        return answer(reply);
    });
}

void StandinCharacters::set_character(const std::string& user_id, Json record) {
    std::lock_guard<std::mutex> lock(_state->m);
    _state->characters[user_id] = std::move(record);
}

std::optional<Json> StandinCharacters::character(const std::string& user_id) const {
    std::lock_guard<std::mutex> lock(_state->m);
    auto it = _state->characters.find(user_id);
    if (it == _state->characters.end()) return std::nullopt;
    return it->second;
}
