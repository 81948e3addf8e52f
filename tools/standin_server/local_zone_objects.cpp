#include "tools/standin_server/local_zone_objects.h"

#include <algorithm>
#include <cstdlib>

#include "engine/io/vfs.h"

namespace {

constexpr int64_t TILE = 32;

Json item(int64_t id, int64_t x, int64_t y, const char* item_id) {
    return Json{{"id", id}, {"x", x}, {"y", y}, {"item_id", item_id}};
}

}  // namespace

LocalZoneObjects::LocalZoneObjects() {
    if (auto text = Vfs::instance().read_data("shared/data/protocol.json")) {
        if (auto table = JsonIo::parse_object(*text)) {
            const Json& ops = jobj(*table, "opcodes");
            _op.system = jint(ops, "SYSTEM", _op.system);
            _op.corpses = jint(ops, "CORPSES", _op.corpses);
            _op.corpse = jint(ops, "CORPSE", _op.corpse);
            _op.corpse_items = jint(ops, "CORPSE_ITEMS", _op.corpse_items);
            _op.ground = jint(ops, "GROUND", _op.ground);
            _op.gather = jint(ops, "GATHER", _op.gather);
            _op.gathered = jint(ops, "GATHERED", _op.gathered);
            _op.node = jint(ops, "NODE", _op.node);
            _op.craft = jint(ops, "CRAFT", _op.craft);
            _op.craft_state = jint(ops, "CRAFT_STATE", _op.craft_state);
        }
    }
    if (auto text = Vfs::instance().read_data(MAP_PATH)) {
        if (auto map = JsonIo::parse_object(*text)) {
            for (const Json& layer : jarr(*map, "layers")) {
                for (const Json& o : jarr(layer, "objects")) {
                    if (jstr(o, "type", jstr(o, "class")) != "node") continue;
                    const std::pair<int64_t, int64_t> at{int64_t(jnum(o, "x", 0)) / TILE,
                                                         int64_t(jnum(o, "y", 0)) / TILE};
                    _nodes.insert(at);
                    for (const Json& p : jarr(o, "properties")) {
                        if (jstr(p, "name") == "kind") _node_kinds[at] = jstr(p, "value");
                    }
                }
            }
        }
    }
    // Something to pick up and a corpse to loot on the main street, by the merchant.
    _ground = Json::array({item(1, 18, 23, "tabua"), item(2, 18, 23, "pedra")});
    _corpses = Json::array({Json{{"id", 1}, {"x", 16}, {"y", 23}, {"name", "Lobo"}}});
    _contents["1"] = Json::array({Json{{"row", 0}, {"item_id", "couro"}, {"qty", 2}},
                                  Json{{"row", 1}, {"item_id", "carne_crua"}, {"qty", 1}}});
}

void LocalZoneObjects::set_corpses(Json corpses, Json contents) {
    std::lock_guard<std::mutex> lock(_m);
    _corpses = corpses.is_array() ? std::move(corpses) : Json::array();
    _contents = contents.is_object() ? std::move(contents) : Json::object();
}

void LocalZoneObjects::welcome(StandinServer& server, const std::string& match_id,
                               const std::string& user_id) {
    Json ground, corpses;
    {
        std::lock_guard<std::mutex> lock(_m);
        ground = Json{{"items", _ground}};
        corpses = Json{{"corpses", _corpses}};
    }
    server.push_match_data(match_id, _op.ground, JsonIo::dump(ground), std::nullopt, user_id);
    server.push_match_data(match_id, _op.corpses, JsonIo::dump(corpses), std::nullopt, user_id);
}

bool LocalZoneObjects::handles(int64_t op) const {
    return op == _op.ground || op == _op.corpse || op == _op.gather || op == _op.craft;
}

void LocalZoneObjects::handle(StandinServer& server, const StandinServer::MatchData& data,
                              const Json& body, int64_t x, int64_t y) {
    const std::string& to = data.from.user_id;
    if (data.op_code == _op.ground) {
        const std::string a = jstr(body, "a");
        const int64_t id = jint(body, "id", 0);
        {
            std::lock_guard<std::mutex> lock(_m);
            auto it = std::find_if(_ground.begin(), _ground.end(),
                                   [&](const Json& e) { return jint(e, "id", 0) == id; });
            if (it == _ground.end()) return;
            if (a == "take") {
                _ground.erase(it);
            } else if (a == "move") {
                (*it)["x"] = jint(body, "x", jint(*it, "x", 0));
                (*it)["y"] = jint(body, "y", jint(*it, "y", 0));
            } else {
                return;
            }
        }
        _push_ground(server, data.match_id);
        return;
    }
    if (data.op_code == _op.corpse) {
        if (jstr(body, "action") != "open") return;
        const int64_t id = jint(body, "id", 0);
        Json reply = Json::object();
        reply["id"] = id;
        {
            std::lock_guard<std::mutex> lock(_m);
            auto it = std::find_if(_corpses.begin(), _corpses.end(),
                                   [&](const Json& c) { return jint(c, "id", 0) == id; });
            if (it == _corpses.end()) {
                reply["gone"] = true;
            } else {
                reply["name"] = jstr(*it, "name");
                reply["coins"] = 0;
                reply["minutes_left"] = 5;
                reply["items"] = jarr(_contents, std::to_string(id));
            }
        }
        server.push_match_data(data.match_id, _op.corpse_items, JsonIo::dump(reply), std::nullopt,
                               to);
        return;
    }
    if (data.op_code == _op.gather) {
        if (jhas(body, "stop")) return;
        const std::pair<int64_t, int64_t> node{jint(body, "x", -1), jint(body, "y", -1)};
        const int64_t dx = std::abs(node.first - x), dy = std::abs(node.second - y);
        if (std::max(dx, dy) > 1) {
            _refuse(server, data.match_id, to, FAR);
            return;
        }
        if (dx + dy != 1 || !_nodes.count(node)) {
            _refuse(server, data.match_id, to, TOO_FAR);
            return;
        }
        const auto kind = _node_kinds.find(node);
        const std::string kind_id = kind == _node_kinds.end() ? "" : kind->second;
        bool used = false, learned = false;
        {
            std::lock_guard<std::mutex> lock(_m);
            used = !_used.insert(node).second;
            if (!used && !kind_id.empty()) learned = _learned[to].insert(kind_id).second;
        }
        if (used) {
            _refuse(server, data.match_id, to, EXHAUSTED);
            // The player may have missed that it went: say so again.
            server.push_match_data(
                data.match_id, _op.node,
                JsonIo::dump(Json{{"x", node.first}, {"y", node.second}, {"on", 0}}), std::nullopt,
                to);
            return;
        }
        const bool rock = kind_id.empty() || kind_id == "rocha";
        Json got = Json{{"x", node.first},
                        {"y", node.second},
                        {"items", Json::array({Json::array({rock ? "pedra" : "tabua", 1})})}};
        if (learned) got["learned"] = kind_id;
        server.push_match_data(data.match_id, _op.gathered, JsonIo::dump(got), std::nullopt, to);
        // One gathering uses the node up for everyone in the zone.
        server.push_match_data(
            data.match_id, _op.node,
            JsonIo::dump(Json{{"x", node.first}, {"y", node.second}, {"on", 0}}));
        return;
    }
    if (data.op_code == _op.craft) {
        // A short piece of work and then idle again, so that the craft ring can be watched.
        const std::string match_id = data.match_id;
        const int64_t state_op = _op.craft_state;
        if (jhas(body, "cancel")) {
            server.push_match_data(match_id, state_op, JsonIo::dump(Json{{"idle", true}}),
                                   std::nullopt, to);
            return;
        }
        server.push_match_data(match_id, state_op,
                               JsonIo::dump(Json{{"left_ms", CRAFT_MS}, {"total_ms", CRAFT_MS}}),
                               std::nullopt, to);
        server.after(CRAFT_MS, [&server, match_id, state_op, to] {
            server.push_match_data(match_id, state_op, JsonIo::dump(Json{{"idle", true}}),
                                   std::nullopt, to);
        });
    }
}

std::set<std::pair<int64_t, int64_t>> LocalZoneObjects::used_nodes() const {
    std::lock_guard<std::mutex> lock(_m);
    return _used;
}

void LocalZoneObjects::_refuse(StandinServer& server, const std::string& match_id,
                               const std::string& to, const char* text) const {
    server.push_match_data(match_id, _op.system, JsonIo::dump(Json{{"ok", false}, {"text", text}}),
                           std::nullopt, to);
}

int64_t LocalZoneObjects::put(StandinServer& server, const std::string& match_id, int64_t x,
                              int64_t y, const std::string& item_id, int64_t qty) {
    int64_t id = 0;
    {
        std::lock_guard<std::mutex> lock(_m);
        id = _next_ground_id++;
        _ground.push_back(Json{{"id", id}, {"x", x}, {"y", y}, {"item_id", item_id}, {"qty", qty}});
    }
    _push_ground(server, match_id);
    return id;
}

Json LocalZoneObjects::take(StandinServer& server, const std::string& match_id, int64_t id) {
    Json taken;
    {
        std::lock_guard<std::mutex> lock(_m);
        auto it = std::find_if(_ground.begin(), _ground.end(),
                               [&](const Json& e) { return jint(e, "id", 0) == id; });
        if (it == _ground.end()) return taken;
        taken = *it;
        _ground.erase(it);
    }
    _push_ground(server, match_id);
    return taken;
}

void LocalZoneObjects::_push_ground(StandinServer& server, const std::string& match_id) {
    Json list;
    {
        std::lock_guard<std::mutex> lock(_m);
        list = Json{{"items", _ground}};
    }
    server.push_match_data(match_id, _op.ground, JsonIo::dump(list));
}
