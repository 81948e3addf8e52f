#pragma once
#include <string>

#include "engine/io/json.h"
#include "tests/standin/standin_server.h"

// The JSON shapes every stand-in call handler speaks: a body read from the call (an empty object
// when the client sent none or something else), a reply carrying a JSON body, and the game's
// refusal {"ok": false, "error"}.
class RpcJson {
  public:
    RpcJson() = delete;

    static Json body(const StandinServer::RpcCall& call) {
        return JsonIo::parse_object(call.payload).value_or(Json::object());
    }
    static StandinServer::Reply reply(const Json& body) {
        return StandinServer::Reply::ok(JsonIo::dump(body));
    }
    static Json failure(const std::string& text) { return Json{{"ok", false}, {"error", text}}; }
};
