#include "tools/standin_server/local_world.h"

#include "engine/io/json.h"
#include "tests/standin/standin_characters.h"
#include "tests/standin/standin_server.h"

void LocalWorld::install(StandinServer& server) {
    // Name reservation at sign-up and the character fetch that routes after every sign-in.
    _characters.install(server);
    _zone_match_id = server.create_match(ZONE_ID, true);
    // The zone match takes everyone.
    server.on_join([](const StandinServer::JoinRequest&) { return std::optional<std::string>{}; });
    const std::string match_id = _zone_match_id;
    server.on_rpc("join_zone", [match_id](const StandinServer::RpcCall&) {
        Json reply = Json::object();
        reply["match_id"] = match_id;
        reply["ok"] = true;
        reply["zone_id"] = ZONE_ID;
        return StandinServer::Reply::ok(JsonIo::dump(reply));
    });
}
