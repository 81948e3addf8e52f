/*
 * Keeps a zone's floor items, corpses and resource nodes in memory and answers the players'
 * messages about them. The constructor reads the opcodes and the map's nodes, then handle picks a
 * branch by opcode. Each branch changes or copies the shared state under _m, lets the lock go and
 * only then pushes, to one player or to the whole zone. The mutex is not recursive: _loot_of
 * expects it held, while _push_ground and the public methods take it themselves. The node tiles
 * and kinds are filled in the constructor alone, so they are read without the lock.
 */
#include "tools/standin_server/local_zone_objects.h"

#include <algorithm>
#include <cstdlib>

#include "engine/io/vfs.h"

namespace {

// The side of a tile in the map's own units, which turns object positions into tile numbers.
constexpr int64_t TILE = 32;

Json item(int64_t id, int64_t x, int64_t y, const char* item_id) {
    return Json{{"id", id}, {"x", x}, {"y", y}, {"item_id", item_id}};
}

}  // namespace

LocalZoneObjects::LocalZoneObjects() {
    // Each lookup passes the current number as its fallback, so without a readable table, or
    // without one of the names, the defaults in Ops stay in force.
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
                    // The object's type may stand under either key, "type" being looked up first
                    // and "class" used when it is absent.
                    if (jstr(o, "type", jstr(o, "class")) != "node") continue;
                    // The fraction is cut off before the integer division, so an object at (100.5,
                    // 64) lands on tile (3, 2).
                    const std::pair<int64_t, int64_t> at{int64_t(jnum(o, "x", 0)) / TILE,
                                                         int64_t(jnum(o, "y", 0)) / TILE};
                    // Objects on the same tile merge into one node, and the last kind read for it
                    // wins. A node without a kind gets no entry in _node_kinds, which gathering
                    // treats as stone.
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
    // Contents are keyed by the corpse id as text, since JSON object keys are strings, while
    // _coins uses the number. Both must match the "id" in _corpses or the loot cannot be found.
    _contents["1"] = Json::array({Json{{"row", 0}, {"item_id", "couro"}, {"qty", 2}},
                                  Json{{"row", 1}, {"item_id", "sucata"}, {"qty", 1}}});
    _coins[1] = SAMPLE_COINS;
}

// Moves whichever corpse has id 1 and does nothing if there is none. Nothing is pushed, so players
// already in the zone keep the old place until the corpse list is next sent.
void LocalZoneObjects::lay_corpse_beside(int64_t x, int64_t y) {
    std::lock_guard<std::mutex> lock(_m);
    for (Json& c : _corpses) {
        if (jint(c, "id", 0) != 1) continue;
        c["x"] = x + 1;
        c["y"] = y;
    }
}

void LocalZoneObjects::set_corpses(Json corpses, Json contents) {
    std::lock_guard<std::mutex> lock(_m);
    // A value of the wrong shape becomes an empty list or object, so the searches elsewhere can
    // rely on the container type.
    _corpses = corpses.is_array() ? std::move(corpses) : Json::array();
    _contents = contents.is_object() ? std::move(contents) : Json::object();
    _coins.clear();
    for (Json& c : _corpses) {
        if (!c.is_object()) continue;
        // Negative money counts as none. This keeps -1 free as the "too far" mark in
        // _take_from_corpse.
        _coins[jint(c, "id", 0)] = std::max<int64_t>(0, jint(c, "coins", 0));
        // The corpse records are pushed to players just as they are stored, so the money has to
        // leave them here.
        c.erase("coins");
    }
}

// Call with _m held. An unknown id gives only the id and "gone", which is also how a taker learns
// that its own take emptied the corpse.
Json LocalZoneObjects::_loot_of(int64_t id) const {
    Json reply = Json::object();
    reply["id"] = id;
    auto it = std::find_if(_corpses.begin(), _corpses.end(),
                           [&](const Json& c) { return jint(c, "id", 0) == id; });
    if (it == _corpses.end()) {
        reply["gone"] = 1;
        return reply;
    }
    // Looked up with find because operator[] would add an entry, which a const method cannot do.
    const auto coins = _coins.find(id);
    reply["name"] = jstr(*it, "name");
    reply["coins"] = coins == _coins.end() ? 0 : coins->second;
    // A fixed figure: nothing in this class counts a corpse's time down.
    reply["minutes_left"] = 5;
    reply["items"] = jarr(_contents, std::to_string(id));
    return reply;
}

// Works in three steps: the loot is removed under the lock, handed to to_purse or to_bag without
// it, then settled under the lock again. Because it is removed first, a second take of the same
// row meanwhile finds nothing to hand out twice.
void LocalZoneObjects::_take_from_corpse(StandinServer& server,
                                         const StandinServer::MatchData& data, const Json& body,
                                         int64_t x, int64_t y) {
    const std::string& to = data.from.user_id;
    const int64_t id = jint(body, "id", 0);
    const bool money = jint(body, "coins", 0) == 1;
    const int64_t row_no = jint(body, "row", 0);
    // Stays null unless a row is found, and the is_object checks below rely on that.
    Json taken;
    int64_t coins = 0;
    {
        std::lock_guard<std::mutex> lock(_m);
        auto it = std::find_if(_corpses.begin(), _corpses.end(),
                               [&](const Json& c) { return jint(c, "id", 0) == id; });
        // Distance is the larger of the two axis differences, so corners count as near. For a
        // corpse on (16, 23), a player on (17, 22) is at 1 and may take, while one on (18, 23) is
        // at 2 and is refused.
        if (it != _corpses.end() &&
            std::max(std::abs(jint(*it, "x", 0) - x), std::abs(jint(*it, "y", 0) - y)) > 1) {
            // Skips the take below. The -1 tells this case from a missing corpse, which leaves
            // coins at 0 and is answered with "gone".
            it = _corpses.end();
            coins = -1;
        }
        if (it != _corpses.end()) {
            if (money) {
                coins = _coins[id];
                _coins[id] = 0;
            } else {
                // For an id without contents operator[] adds a null, hence the array check before
                // searching.
                Json& rows = _contents[std::to_string(id)];
                if (rows.is_array()) {
                    auto r = std::find_if(rows.begin(), rows.end(), [&](const Json& e) {
                        return jint(e, "row", 0) == row_no;
                    });
                    if (r != rows.end()) {
                        taken = *r;
                        rows.erase(r);
                    }
                }
            }
        }
    }
    if (coins < 0) {
        _refuse(server, data.match_id, to, CORPSE_FAR);
        return;
    }
    // Handed over outside the lock; a refusal puts it back where it was.
    bool moved = false;
    // At most one of the two hand-overs runs, since a message asks for either money or a row. A
    // callback that was not set counts as a refusal.
    if (coins > 0) moved = to_purse && to_purse(to, coins);
    if (taken.is_object()) {
        // The bag receives a fresh row with at least one piece and without the corpse's row
        // number. The untouched record stays in taken in case it must go back.
        Json row{{"item_id", jstr(taken, "item_id")},
                 {"qty", std::max<int64_t>(1, jint(taken, "qty", 1))},
                 {"location", "bag"}};
        moved = to_bag && to_bag(server, data.match_id, to, row);
    }
    bool emptied = false;
    Json reply;
    {
        std::lock_guard<std::mutex> lock(_m);
        if (!moved && coins > 0) _coins[id] += coins;
        // The whole record returns, row number included, so the same take can be asked for again.
        // It goes to the end of the list, which is harmless because rows are found by number.
        if (!moved && taken.is_object()) _contents[std::to_string(id)].push_back(taken);
        const Json& left = jarr(_contents, std::to_string(id));
        // Searched afresh, because the list may have changed while the lock was released and the
        // earlier iterator can no longer be used.
        auto it = std::find_if(_corpses.begin(), _corpses.end(),
                               [&](const Json& c) { return jint(c, "id", 0) == id; });
        // Only a take that moved something can remove the corpse, and only when neither rows nor
        // money are left. The sample corpse has two rows and its coins, so the third successful
        // take removes it.
        if (moved && it != _corpses.end() && left.empty() && _coins[id] <= 0) {
            _corpses.erase(it);
            _contents.erase(std::to_string(id));
            _coins.erase(id);
            emptied = true;
        }
        reply = _loot_of(id);
    }
    server.push_match_data(data.match_id, _op.corpse_items, JsonIo::dump(reply), std::nullopt, to);
    // The taker has its "gone" reply before the zone gets the shortened list.
    if (emptied) {
        Json corpses;
        {
            std::lock_guard<std::mutex> lock(_m);
            corpses = Json{{"corpses", _corpses}};
        }
        server.push_match_data(data.match_id, _op.corpses, JsonIo::dump(corpses));
    }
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

// Must name the same opcodes as the branches of handle, which drops any other without an answer.
bool LocalZoneObjects::handles(int64_t op) const {
    return op == _op.ground || op == _op.corpse || op == _op.gather || op == _op.craft;
}

// The position counts only for corpse takes and gathering.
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
            // When two players take the same item, the second ends here unanswered; the first take
            // has already sent the new list to the zone.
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
        // Called after the block above has closed, since it locks _m itself.
        _push_ground(server, data.match_id);
        return;
    }
    if (data.op_code == _op.corpse) {
        const std::string action = jstr(body, "action");
        if (action == "take") {
            _take_from_corpse(server, data, body, x, y);
            return;
        }
        if (action != "open") return;
        Json reply;
        {
            std::lock_guard<std::mutex> lock(_m);
            reply = _loot_of(jint(body, "id", 0));
        }
        server.push_match_data(data.match_id, _op.corpse_items, JsonIo::dump(reply), std::nullopt,
                               to);
        return;
    }
    if (data.op_code == _op.gather) {
        // Gathering finishes within a single message, so there is nothing to stop.
        if (jhas(body, "stop")) return;
        const std::pair<int64_t, int64_t> node{jint(body, "x", -1), jint(body, "y", -1)};
        const int64_t dx = std::abs(node.first - x), dy = std::abs(node.second - y);
        // From (10, 10), a node on (12, 10) is refused as FAR. One on the corner (11, 11) passes
        // this check but has dx + dy = 2, so it gets TOO_FAR, as does the player's own tile with
        // 0. Only (11, 10) and the other three side tiles go on.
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
            // The insert both tests and marks the node in one step under the lock, so of two
            // players gathering at once only one succeeds.
            used = !_used.insert(node).second;
            // Kept per user id, so each player learns a kind once. A node without a kind teaches
            // nothing.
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
        // Kinds other than "rocha" yield wood.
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
        // The callback runs after handle has returned, so it holds copies of the strings instead
        // of references into data. The server is held by reference and must still exist then.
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
        // Counting starts well above the sample items' ids 1 and 2 and only goes up, so the first
        // item laid gets 100, the next 101, and an id is not used again after a take.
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
        // A null result and no push, as the floor has not changed. If two callers want one item,
        // only the first gets its record.
        if (it == _ground.end()) return taken;
        taken = *it;
        _ground.erase(it);
    }
    _push_ground(server, match_id);
    return taken;
}

// Takes the lock itself, so callers must have released it or they would deadlock. The list goes
// out whole, so a receiver can replace what it had.
void LocalZoneObjects::_push_ground(StandinServer& server, const std::string& match_id) {
    Json list;
    {
        std::lock_guard<std::mutex> lock(_m);
        list = Json{{"items", _ground}};
    }
    server.push_match_data(match_id, _op.ground, JsonIo::dump(list));
}
