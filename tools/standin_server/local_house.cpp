/*
 * Keeps one house record per account as JSON and changes it by two ways: remote calls through
 * call() buy the house and its rooms, and match messages through handle() enter, leave, furnish
 * and staff it. For the latter, handle() gives apply() a copy of the record together with the bag
 * rows, and stores and pushes the copy only when the outcome is good. Money goes through _pay,
 * carried cash first. The maps are guarded by _m, which house(), _reply() and _ensure_ready() lock
 * themselves, so none of them may be called with it held.
 */
#include "tools/standin_server/local_house.h"

#include <algorithm>
#include <chrono>

#include "engine/io/vfs.h"
#include "tools/standin_server/rpc_json.h"

namespace {

// Two fields are called "rooms": the outer one counts the rooms bought in order, the one under
// "data" holds what stands in each. "tiers" has one entry per room, index 3 being the jeweler's.
Json fresh_house(const std::string& layout) {
    return Json{{"layout", layout},
                {"rooms", 0},
                {"jeweler", false},
                {"tiers", Json::array({0, 0, 0, 0})},
                {"bonus", 0},
                {"solid", Json::array()},
                {"data", Json{{"main", Json{{"bau", "bau_madeira"}}}, {"rooms", Json::array()}}}};
}

// Gives a reference into the list, or to a static empty object when nothing matches, so callers
// test empty() and the list must outlive the result. An empty id matches nothing.
const Json& find_by_id(const Json& list, const std::string& id) {
    static const Json none = Json::object();
    if (!list.is_array() || id.empty()) return none;
    for (const Json& e : list)
        if (e.is_object() && jstr(e, "id") == id) return e;
    return none;
}

int64_t bag_count(const Json& rows, const std::string& item) {
    int64_t n = 0;
    // A row without a location counts as in the bag, one without a quantity as a single unit, and
    // a negative quantity as none. take() reads rows by the same rules, so the two agree.
    for (const Json& r : rows)
        if (jstr(r, "location", "bag") == "bag" && jstr(r, "item_id") == item)
            n += std::max<int64_t>(0, jint(r, "qty", 1));
    return n;
}

// Takes up to n units of an item out of the bag rows; how many it took.
int64_t take(Json& rows, const std::string& item, int64_t n) {
    int64_t took = 0;
    Json kept = Json::array();
    for (Json& r : rows) {
        // Rows are used up in order: taking 5 from rows of 3 and 4 drops the first and leaves 2 in
        // the second. Once enough is taken, or when n is 0, the remaining rows are kept untouched.
        if (took < n && jstr(r, "location", "bag") == "bag" && jstr(r, "item_id") == item) {
            const int64_t qty = std::max<int64_t>(0, jint(r, "qty", 1));
            const int64_t now = std::min(qty, n - took);
            took += now;
            if (qty - now > 0) {
                r["qty"] = qty - now;
                kept.push_back(std::move(r));
            }
            continue;
        }
        kept.push_back(std::move(r));
    }
    rows = std::move(kept);
    return took;
}

Json empty_room() {
    return Json{{"ws", nullptr}, {"pieces", Json::array()}, {"worker", nullptr}};
}

// Tier 0 is a piece still being built, with "dep" holding the material stored so far; from tier 1
// on it is finished.
Json new_pieces(int64_t tier) {
    Json pieces = Json::array();
    for (int i = 0; i < 3; ++i)
        pieces.push_back(Json{{"tier", tier}, {"dep", Json::object()}});
    return pieces;
}

// Wall-clock time, so it can jump when the system clock is set; "play" in apply() allows for that.
int64_t now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

LocalHouse::LocalHouse(StandinCharacters& characters) : _characters(characters) {
    // Each table is read on its own, and one that cannot be read leaves its member as declared.
    // Without layouts no house can be bought, and without a zone "enter" does nothing.
    if (auto text = Vfs::instance().read_data(HOUSING_PATH))
        if (auto table = JsonIo::parse_object(*text)) _housing = std::move(*table);
    if (auto text = Vfs::instance().read_data(PROTOCOL_PATH))
        if (auto table = JsonIo::parse_object(*text))
            _house_op = jint(jobj(*table, "opcodes"), "HOUSE", -1);
    if (auto text = Vfs::instance().read_data(RECIPES_PATH))
        if (auto table = JsonIo::parse_object(*text)) _recipes = jarr(*table, "recipes");
}

void LocalHouse::install(StandinServer& server) {
    // The handler holds a bare `this`, so this object must outlive the server's use of it.
    server.on_rpc("house", [this](const StandinServer::RpcCall& call) {
        return RpcJson::reply(this->call(call.user_id, RpcJson::body(call)));
    });
}

// Returns a copy, and an empty object for an account without a house, so callers can test empty()
// and edit the result freely.
Json LocalHouse::house(const std::string& user_id) const {
    std::lock_guard<std::mutex> lock(_m);
    auto it = _houses.find(user_id);
    return it == _houses.end() ? Json::object() : it->second;
}

std::pair<int64_t, int64_t> LocalHouse::entry_tile(const std::string& layout_id) const {
    const Json& layouts = jarr(_housing, "layouts");
    for (size_t i = 0; i < layouts.size(); ++i) {
        if (jstr(layouts[i], "id") != layout_id) continue;
        const Json& exit = jarr(layouts[i], "exit");
        const int64_t ex = exit.size() >= 2 ? as_int(exit[0]) : 0;
        const int64_t ey = exit.size() >= 2 ? as_int(exit[1]) : 0;
        const Json& main = jobj(layouts[i], "main");
        const int64_t left = jint(main, "x"), top = jint(main, "y");
        // Last tiles inside the room, hence the -1: x 2 and w 5 give left 2 and right 6.
        const int64_t right = left + jint(main, "w") - 1, bottom = top + jint(main, "h") - 1;
        // One step from the exit door into the main room.
        int64_t x = ex, y = ey;
        // The side the door is on decides the step, left and right before top and bottom. With a
        // main room of x 2, y 2, w 5, h 4, an exit at (4, 5) lies on the bottom row, so the entry
        // tile is (4, 4).
        if (ex <= left)
            x = ex + 1;
        else if (ex >= right)
            x = ex - 1;
        else if (ey <= top)
            y = ey + 1;
        else if (ey >= bottom)
            y = ey - 1;
        // Layouts are stacked downwards in the zone, one block_gap apart in table order. With
        // block_x 10, block_y 20 and block_gap 30, tile (4, 4) of the second layout becomes (14,
        // 54).
        return {
            jint(_housing, "block_x") + x,
            jint(_housing, "block_y") + static_cast<int64_t>(i) * jint(_housing, "block_gap") + y};
    }
    return {0, 0};
}

bool LocalHouse::_pay(const std::string& user_id, int64_t price) {
    const auto wallet = _characters.wallet(user_id);
    if (!wallet || wallet->carried + wallet->bank < price) return false;
    // Carried cash goes first and the bank covers the rest: a price of 450 with 300 carried and
    // 500 banked takes 300 and 150. A missing wallet, too little in both together or a failed move
    // gives false.
    const int64_t from_carried = std::min(wallet->carried, price);
    return _characters.move_cash(user_id, -from_carried, -(price - from_carried)).has_value();
}

Json LocalHouse::_reply(const std::string& user_id, const std::string& text) {
    const auto wallet = _characters.wallet(user_id);
    Json reply{
        {"ok", true},
        {"prices", Json{{"house", HOUSE_PRICE},
                        {"rooms", Json::array({ROOM_PRICES[0], ROOM_PRICES[1], ROOM_PRICES[2]})},
                        {"jeweler", JEWELER_PRICE}}},
        {"carried", wallet ? wallet->carried : 0},
        {"bank", wallet ? wallet->bank : 0}};
    std::lock_guard<std::mutex> lock(_m);
    auto it = _houses.find(user_id);
    // No house is null in the reply, where house() would give an empty object.
    reply["house"] = it == _houses.end() ? Json(nullptr) : it->second;
    reply["guide_seen"] = _guide_seen[user_id];
    if (!text.empty()) reply["text"] = text;
    return reply;
}

void LocalHouse::_ensure_ready(const std::string& user_id) {
    if (!_ready) return;
    std::lock_guard<std::mutex> lock(_m);
    // An account that has a house keeps it, so this can run before each request. The map is
    // searched directly because house() would lock _m a second time.
    if (_houses.count(user_id)) return;
    const Json& layouts = jarr(_housing, "layouts");
    if (layouts.empty()) return;
    Json h = fresh_house(jstr(layouts[0], "id"));
    h["rooms"] = 1;
    // Has to agree with the pieces set below: three pieces at tier 1 make room tier 1, which is
    // what "hire" asks for.
    h["tiers"] = Json::array({1, 0, 0, 0});
    Json room = empty_room();
    const Json& workshops = jarr(_housing, "workshops");
    for (const Json& w : workshops)
        if (!jbool(w, "jeweler")) {
            room["ws"] = jstr(w, "id");
            break;
        }
    room["pieces"] = new_pieces(1);
    h["data"]["rooms"] = Json::array({room});
    _houses[user_id] = std::move(h);
}

Json LocalHouse::call(const std::string& user_id, const Json& body) {
    _ensure_ready(user_id);
    const std::string action = jstr(body, "action");
    if (action == "get") return _reply(user_id, "");
    if (action == "guide_seen") {
        std::lock_guard<std::mutex> lock(_m);
        _guide_seen[user_id] = true;
        return Json{{"ok", true}};
    }
    const bool has_house = !house(user_id).empty();
    if (action == "buy") {
        const std::string layout = jstr(body, "layout");
        bool known = false;
        for (const Json& l : jarr(_housing, "layouts"))
            known = known || (layout.size() <= MAX_LAYOUT_ID && jstr(l, "id") == layout);
        // An unknown layout and a second house are refused before _pay, so neither costs anything.
        if (!known) return RpcJson::failure("Planta desconhecida.");
        if (has_house) return RpcJson::failure("Você já tem uma casa.");
        if (!_pay(user_id, HOUSE_PRICE)) return RpcJson::failure("Dinheiro insuficiente.");
        {
            // The lock ends with this block because _reply takes _m again.
            std::lock_guard<std::mutex> lock(_m);
            _houses[user_id] = fresh_house(layout);
        }
        return _reply(user_id, "Casa comprada!");
    }
    if (action == "expand") {
        if (!has_house) return RpcJson::failure("Compre a casa primeiro.");
        const int64_t room = jint(body, "room", 0);
        Json h = house(user_id);
        const int64_t rooms = jint(h, "rooms", 0);
        // Rooms are numbered from 1 here, with 4 for the jeweler's, while apply() counts from 0
        // and has the jeweler's at 3. The jeweler's room does not depend on the others.
        if (room == 4) {
            if (jbool(h, "jeweler")) return RpcJson::failure("Cômodo já comprado.");
            if (!_pay(user_id, JEWELER_PRICE)) return RpcJson::failure("Dinheiro insuficiente.");
            h["jeweler"] = true;
        } else if (room >= 1 && room <= 3) {
            // With one room bought only room 2 is accepted, at ROOM_PRICES[1]. The order matters
            // because ownership is stored as a plain count.
            if (room != rooms + 1) return RpcJson::failure("Compre os cômodos em ordem.");
            if (!_pay(user_id, ROOM_PRICES[room - 1]))
                return RpcJson::failure("Dinheiro insuficiente.");
            h["rooms"] = room;
        } else {
            return RpcJson::failure("Cômodo desconhecido.");
        }
        {
            std::lock_guard<std::mutex> lock(_m);
            _houses[user_id] = std::move(h);
        }
        return _reply(user_id, "Cômodo comprado!");
    }
    return RpcJson::failure("Ação desconhecida.");
}

void LocalHouse::handle(StandinServer& server, const StandinServer::MatchData& data,
                        const Json& body) {
    const std::string a = jstr(body, "a");
    const std::string user = data.from.user_id;
    _ensure_ready(user);
    const Json h = house(user);
    const std::string zone = jstr(_housing, "zone");
    if (a == "enter") {
        // Without a house, a house zone or a transfer the message is dropped with no answer.
        if (h.empty() || zone.empty() || !_transfer) return;
        // Remembers the place the player comes from, for "leave" to return to. When the place is
        // not known, an earlier one is kept.
        if (_where)
            if (auto here = _where(data)) {
                std::lock_guard<std::mutex> lock(_m);
                _came_from[user] = *here;
            }
        // The record first: the house is drawn as soon as the new zone's map is loaded.
        server.push_match_data(data.match_id, _house_op, JsonIo::dump(Json{{"house", h}}),
                               std::nullopt, user);
        _transfer(server, data, zone, entry_tile(jstr(h, "layout")));
    } else if (a == "leave") {
        if (!_transfer) return;
        Place back{zone, 0, 0};
        {
            std::lock_guard<std::mutex> lock(_m);
            auto it = _came_from.find(user);
            if (it != _came_from.end()) back = it->second;
        }
        _transfer(server, data, back.zone, {back.x, back.y});
    } else if (a == "state" && !h.empty()) {
        server.push_match_data(data.match_id, _house_op, JsonIo::dump(Json{{"house", h}}),
                               std::nullopt, user);
    } else if (!h.empty()) {
        // The record and the bag change together under the bag's lock; the bag's push carries
        // the system line.
        const int64_t now = now_ms();
        // Stays null unless the action succeeds, which is how the push at the end knows whether
        // there is anything new to send.
        Json changed;
        auto act = [&](Json& rows, int64_t&) {
            // Read again inside the bag change, not taken from `h` above, so the edit starts from
            // the record as it is now.
            Json next = house(user);
            Outcome out = apply(next, body, rows, now);
            // The contract is paid only once the server would hire.
            if (out.ok && a == "hire" && !_pay(user, jint(jobj(_housing, "worker"), "contract", 0)))
                out = Outcome{false, "Dinheiro insuficiente."};
            // A refusal drops `next` with whatever apply() had already changed in it. A contract
            // that cannot be paid needs nothing undone, as "hire" takes no bag rows.
            if (out.ok) {
                std::lock_guard<std::mutex> lock(_m);
                _houses[user] = next;
                changed = next;
            }
            return std::pair<bool, std::string>{out.ok, out.text};
        };
        if (_bag) {
            _bag->change(server, data.match_id, user, act);
        } else {
            // Without a bag the actions run on empty rows: placing furniture is refused for lack
            // of the item, while hiring or queueing still works. The text is not sent in this
            // case.
            Json none = Json::array();
            int64_t id = 0;
            act(none, id);
        }
        if (!changed.is_null())
            server.push_match_data(data.match_id, _house_op, JsonIo::dump(Json{{"house", changed}}),
                                   std::nullopt, user);
    }
}

// Changes only the record and rows it is given. A refusal may come after the record was filled
// out, with empty rooms for example, so the caller must throw the record away unless the outcome
// is ok.
LocalHouse::Outcome LocalHouse::apply(Json& h, const Json& body, Json& rows, int64_t now) const {
    const std::string a = jstr(body, "a");
    auto refuse = [](std::string text) { return Outcome{false, std::move(text)}; };
    if (a == "place") {
        const std::string slot = jstr(body, "slot"), item = jstr(body, "item_id");
        const Json& entry = find_by_id(jarr(_housing, "main_slots"), slot);
        bool fits = false;
        // Each slot lists the items it accepts, and an unknown slot has no list, so nothing fits
        // it. This is settled before take() so that a misfit costs no item.
        for (const Json& i : jarr(entry, "items"))
            fits = fits || (i.is_string() && i.get<std::string>() == item);
        if (!fits) return refuse("Esse móvel não vai aí.");
        if (take(rows, item, 1) < 1) return refuse("Você não tem esse móvel.");
        if (!h["data"]["main"].is_object()) h["data"]["main"] = Json::object();
        h["data"]["main"][slot] = item;
        return {true, "Móvel colocado."};
    }
    const int64_t r = jint(body, "room", -1);
    // A count of 2 owns indexes 0 and 1; index 3 hangs on the jeweler flag alone. A missing "room"
    // reads as -1 and is refused.
    const bool owned = (r >= 0 && r < jint(h, "rooms", 0)) || (r == 3 && jbool(h, "jeweler"));
    if (r < 0 || r >= ROOM_COUNT || !owned) return refuse("Cômodo não comprado.");
    if (!h["data"]["rooms"].is_array()) h["data"]["rooms"] = Json::array();
    Json& rooms = h["data"]["rooms"];
    // Rooms are bought as a count, so their contents may not exist yet: index 3 in an empty list
    // adds four empty rooms. This comes before `room` is bound, because push_back can move the
    // elements and leave a reference dangling.
    while (static_cast<int64_t>(rooms.size()) <= r)
        rooms.push_back(empty_room());
    Json& room = rooms[size_t(r)];
    const Json& ws = find_by_id(jarr(_housing, "workshops"), jstr(room, "ws"));
    if (a == "workshop") {
        const Json& chosen = find_by_id(jarr(_housing, "workshops"), jstr(body, "ws"));
        // A workshop is chosen once per room, so built pieces cannot be wiped by choosing again.
        if (!ws.empty()) return refuse("Este cômodo já tem workshop.");
        if (chosen.empty() || jbool(chosen, "jeweler")) return refuse("Workshop desconhecido.");
        room["ws"] = jstr(chosen, "id");
        room["pieces"] = new_pieces(0);
        return {true, "Workshop escolhido."};
    }
    if (ws.empty()) return refuse("Escolha o workshop primeiro.");
    const std::string ws_id = jstr(ws, "id");
    // A room is as good as its weakest piece: tiers 2, 1 and 3 give 1. Call it after each change
    // of a piece's tier, or "tiers" no longer matches the pieces.
    auto room_tier = [&] {
        int64_t low = 0;
        const Json& pieces = jarr(room, "pieces");
        for (size_t k = 0; k < pieces.size(); ++k) {
            const int64_t t = jint(pieces[k], "tier", 0);
            low = k == 0 ? t : std::min(low, t);
        }
        h["tiers"][size_t(r)] = low;
    };
    // Makes sure the index used by room_tier and by "hire" exists, whatever shape the stored
    // record has.
    if (!jarr(h, "tiers").is_array() || jarr(h, "tiers").size() < size_t(ROOM_COUNT))
        h["tiers"] = Json::array({0, 0, 0, 0});
    if (a == "deposit" || a == "upgrade") {
        const int64_t k = jint(body, "piece", -1);
        if (k < 0 || k >= static_cast<int64_t>(jarr(room, "pieces").size()))
            return refuse("Peça desconhecida.");
        Json& piece = room["pieces"][size_t(k)];
        const int64_t tier = jint(piece, "tier", 0);
        // One entry per step: steps[tier] is the cost of going from that tier to the next, so the
        // number of steps is also the highest tier.
        const Json& steps = jarr(jobj(_housing, "costs"), ws_id);
        if (tier >= static_cast<int64_t>(steps.size())) return refuse("Tier máximo.");
        static const Json no_costs = Json::array();
        const Json& step = steps[size_t(tier)].is_array() ? steps[size_t(tier)] : no_costs;
        if (a == "deposit") {
            if (tier != 0) return refuse("Essa peça já está pronta.");
            if (!piece["dep"].is_object()) piece["dep"] = Json::object();
            int64_t moved = 0;
            bool done = true;
            for (const Json& c : step) {
                if (!c.is_array() || c.size() < 2 || !c[0].is_string()) continue;
                const std::string id = c[0].get<std::string>();
                const int64_t need = as_int(c[1], 0);
                const int64_t have = jint(piece["dep"], id, 0);
                // Takes only what is still missing: with 10 needed, 4 stored and 3 in the bag it
                // takes 3 and stores 7, and a later deposit takes at most 3 more.
                const int64_t got = take(rows, id, std::max<int64_t>(0, need - have));
                moved += got;
                piece["dep"][id] = have + got;
                done = done && have + got >= need;
            }
            // Tested before `moved`, so a piece whose needs are already covered is finished even
            // when this call stored nothing. The stored material is used up by the build.
            if (done) {
                piece["tier"] = 1;
                piece["dep"] = Json::object();
                room_tier();
                return {true, "Peça construída!"};
            }
            if (moved == 0) return refuse("Nada para guardar na obra.");
            return {true, "Material guardado na obra."};
        }
        if (tier == 0) return refuse("Construa a peça primeiro.");
        // The whole cost is checked before anything is taken, so a refusal leaves the bag as it
        // was. A deposit, in contrast, may be partial.
        for (const Json& c : step)
            if (c.is_array() && c.size() >= 2 && c[0].is_string() &&
                bag_count(rows, c[0].get<std::string>()) < as_int(c[1], 0))
                return refuse("Falta material na mochila.");
        for (const Json& c : step)
            if (c.is_array() && c.size() >= 2 && c[0].is_string())
                take(rows, c[0].get<std::string>(), as_int(c[1], 0));
        piece["tier"] = tier + 1;
        room_tier();
        return {true, "Peça melhorada!"};
    }
    const Json& settings = jobj(_housing, "worker");
    if (a == "hire") {
        if (jbool(ws, "jeweler")) return refuse("O Joalheiro já vem com o cômodo.");
        // The room tier is the lowest of its pieces, so 1 or more means that all three are built.
        if (as_int(jarr(h, "tiers")[size_t(r)], 0) < 1) return refuse("Termine os 3 móveis.");
        if (jget(room, "worker").is_object()) return refuse("Este cômodo já tem funcionário.");
        // Starts paused with an empty queue. "since" marks the last start or stop and "carry" the
        // milliseconds run before it; the contract is paid for DAY_MS from now.
        room["worker"] = Json{{"running", false},
                              {"queue", Json::array()},
                              {"report", Json{{"items", 0}, {"xp", 0}}},
                              {"made", 0},
                              {"paid_until", now + DAY_MS},
                              {"since", now},
                              {"carry", 0}};
        return {true, "Funcionário contratado."};
    }
    Json& worker = room["worker"];
    if (!worker.is_object()) return refuse("Este cômodo não tem funcionário.");
    Json& queue = worker["queue"];
    if (!queue.is_array()) queue = Json::array();
    if (a == "fire") {
        // This destroys the array `queue` refers to, so nothing after it may touch `queue`.
        worker = nullptr;
        return {true, "Funcionário dispensado."};
    }
    if (a == "queue_add") {
        // The recipe must belong to the station of this room's workshop, not merely exist.
        const Json& recipe = find_by_id(_recipes, jstr(body, "recipe"));
        if (recipe.empty() || jstr(recipe, "station") != jstr(ws, "station"))
            return refuse("Receita desconhecida.");
        if (static_cast<int64_t>(queue.size()) >= jint(settings, "queue_max", 3))
            return refuse("A fila está cheia.");
        // Held to the range, not refused: with the default limit of 99, 500 becomes 99 and 0
        // becomes 1. "left" starts equal to "qty".
        const int64_t qty =
            std::clamp<int64_t>(jint(body, "qty", 1), 1, jint(settings, "max_qty", 99));
        queue.push_back(Json{{"recipe", jstr(recipe, "id")}, {"qty", qty}, {"left", qty}});
        return {true, "Adicionado à fila."};
    }
    if (a == "queue_remove") {
        const int64_t at = jint(body, "index", -1);
        if (at < 0 || at >= static_cast<int64_t>(queue.size()))
            return refuse("Pedido desconhecido.");
        Json kept = Json::array();
        for (size_t i = 0; i < queue.size(); ++i)
            if (static_cast<int64_t>(i) != at) kept.push_back(queue[i]);
        queue = std::move(kept);
        // Keeps the rule that "play" sets: a worker does not run on an empty queue.
        if (queue.empty()) worker["running"] = false;
        return {true, "Tirado da fila."};
    }
    if (a == "play") {
        const bool on = jbool(body, "on");
        if (on && queue.empty()) return refuse("A fila está vazia.");
        // Asking for the state it is already in succeeds without touching "since"; otherwise a
        // second "play" would lose the time run so far.
        if (on == jbool(worker, "running")) return {true, on ? "Já está produzindo." : "Parado."};
        // Pausing banks the time run: a "carry" of 500, "since" 1000 and now 4000 give 3500. The
        // max keeps a clock that was set back from taking time away.
        if (!on)
            worker["carry"] =
                jint(worker, "carry", 0) + std::max<int64_t>(0, now - jint(worker, "since", now));
        worker["running"] = on;
        worker["since"] = now;
        return {true, on ? "Produção iniciada." : "Produção pausada."};
    }
    return refuse("Ação desconhecida.");
}
