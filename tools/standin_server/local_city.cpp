/*
 * Supplies fixed sample data and live pushes for one match. The constructor loads the opcode
 * table, and install() keeps the server and match id and registers two calls. The push methods go
 * through _push(), which looks its message name up in that table and sends nothing before
 * install() or when the name is absent. A background thread moves one creature and shares its
 * position with creatures() under _m until the destructor stops it.
 */
#include "tools/standin_server/local_city.h"

#include <chrono>

#include "engine/io/vfs.h"

namespace {

constexpr const char* PROTOCOL_PATH = "shared/data/protocol.json";

Json lot(int64_t number, const char* status, const char* id, const char* name) {
    Json l = Json::object();
    l["lot"] = number;
    l["status"] = status;
    l["id"] = id;
    l["name"] = name;
    return l;
}

}  // namespace

// A file that can't be read or parsed leaves _ops an empty object, so pushes are silently skipped
// while the two calls still answer.
LocalCity::LocalCity() {
    if (auto text = Vfs::instance().read_data(PROTOCOL_PATH)) {
        if (auto table = JsonIo::parse_object(*text)) _ops = jobj(*table, "opcodes");
    }
}

// _stop is set under the mutex so the walker can't miss it between testing it and going to sleep.
// The lock is released before join() because the walker needs it to wake and leave.
LocalCity::~LocalCity() {
    {
        std::lock_guard<std::mutex> lock(_m);
        _stop = true;
    }
    _wake.notify_all();
    if (_walker.joinable()) _walker.join();
}

// Each stage carries one extra field of its own: a percentage, the seconds left (5400 is an hour
// and a half) or a row count.
Json LocalCity::lots_reply() {
    Json gathering = lot(LOT_MATERIALS, "materiais", "enfermaria", "Enfermaria");
    gathering["pct"] = 40;
    Json site = lot(LOT_SITE, "obra", "armazem_ampliado", "Armazém");
    site["ends_in_s"] = 5400;
    Json done = lot(LOT_DONE, "pronta", "deposito_mercado", "Depósito");
    done["solid_rows"] = 2;
    Json reply = Json::object();
    reply["ok"] = true;
    reply["tier"] = TIER;
    reply["lots"] = Json::array({gathering, site, done});
    return reply;
}

Json LocalCity::depleted() {
    return Json::array({Json::array({30, 12})});
}

Json LocalCity::creatures() const {
    std::lock_guard<std::mutex> lock(_m);
    if (!_walking) return Json::array();
    Json c = Json::object();
    c["i"] = WALKER_I;
    c["t"] = "rato_mutante";
    c["x"] = _walker_x;
    c["y"] = WALK_Y;
    c["hp"] = 10;
    c["max_hp"] = 10;
    return Json::array({c});
}

// The server is borrowed and must outlive the walker. _server and _match_id are written without
// the lock, so call this before start_door_walker().
void LocalCity::install(StandinServer& server, const std::string& match_id) {
    _server = &server;
    _match_id = match_id;
    server.on_rpc("city_lots", [](const StandinServer::RpcCall&) {
        return StandinServer::Reply::ok(JsonIo::dump(lots_reply()));
    });
    server.on_rpc("known_nodes", [](const StandinServer::RpcCall&) {
        Json reply = Json::object();
        reply["ok"] = true;
        reply["kinds"] = Json::array({"rocha"});
        return StandinServer::Reply::ok(JsonIo::dump(reply));
    });
}

void LocalCity::start_door_walker() {
    std::lock_guard<std::mutex> lock(_m);
    // Assigning to a std::thread that is still joinable ends the program, so a second start is
    // ignored. A call before install() leaves _walking false, and a later one can still start the
    // walk.
    if (_walking || !_server) return;
    _walking = true;
    _walker = std::thread([this] { _walk(); });
}

void LocalCity::_walk() {
    int64_t dir = 1;
    std::unique_lock<std::mutex> lock(_m);
    while (!_stop) {
        // Gives true only once _stop is set; a timeout gives false and leads to the next step. The
        // mutex is free during the wait.
        if (_wake.wait_for(lock, std::chrono::milliseconds(WALK_STEP_MS), [this] { return _stop; }))
            break;
        // With the range 9 to 10, a step from 10 to 11 is turned round and lands on 9, and the
        // next goes back to 10.
        if (_walker_x + dir > WALK_TO_X || _walker_x + dir < WALK_FROM_X) dir = -dir;
        _walker_x += dir;
        Json move = Json::object();
        move["i"] = WALKER_I;
        move["x"] = _walker_x;
        move["y"] = WALK_Y;
        move["d"] = dir > 0 ? "e" : "w";
        Json body = Json::object();
        body["moves"] = Json::array({move});
        // The push uses only local data, so creatures() and the destructor needn't wait for it.
        lock.unlock();
        _push("MOVED", body);
        lock.lock();
    }
}

void LocalCity::_push(const char* op_name, const Json& body) {
    if (!_server || !jhas(_ops, op_name)) return;
    _server->push_match_data(_match_id, jint(_ops, op_name), JsonIo::dump(body));
}

void LocalCity::push_node(int64_t x, int64_t y, bool on) {
    Json body = Json::object();
    body["x"] = x;
    body["y"] = y;
    body["on"] = on ? 1 : 0;
    _push("NODE", body);
}

void LocalCity::push_trap(int64_t x, int64_t y, bool on) {
    Json body = Json::object();
    body["x"] = x;
    body["y"] = y;
    body["on"] = on ? 1 : 0;
    _push("TRAP", body);
}

void LocalCity::push_corpses(const Json& corpses) {
    Json body = Json::object();
    body["corpses"] = corpses;
    _push("CORPSES", body);
}

void LocalCity::push_city_bonus(const Json& bonus) {
    Json body = Json::object();
    body["city_bonus"] = bonus;
    _push("PROFILE", body);
}
