#include "tools/standin_server/local_house.h"

#include <algorithm>

#include "engine/io/vfs.h"
#include "tools/standin_server/rpc_json.h"

namespace {

Json fresh_house(const std::string& layout) {
    return Json{{"layout", layout},
                {"rooms", 0},
                {"jeweler", false},
                {"tiers", Json::array({0, 0, 0, 0})},
                {"bonus", 0},
                {"solid", Json::array()},
                {"data", Json{{"main", Json{{"bau", "bau_madeira"}}}, {"rooms", Json::array()}}}};
}

}  // namespace

LocalHouse::LocalHouse(StandinCharacters& characters) : _characters(characters) {
    if (auto text = Vfs::instance().read_data(HOUSING_PATH))
        if (auto table = JsonIo::parse_object(*text)) _housing = std::move(*table);
    if (auto text = Vfs::instance().read_data(PROTOCOL_PATH))
        if (auto table = JsonIo::parse_object(*text))
            _house_op = jint(jobj(*table, "opcodes"), "HOUSE", -1);
}

void LocalHouse::install(StandinServer& server) {
    server.on_rpc("house", [this](const StandinServer::RpcCall& call) {
        return RpcJson::reply(this->call(call.user_id, RpcJson::body(call)));
    });
}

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
        const int64_t right = left + jint(main, "w") - 1, bottom = top + jint(main, "h") - 1;
        // One step from the exit door into the main room.
        int64_t x = ex, y = ey;
        if (ex <= left)
            x = ex + 1;
        else if (ex >= right)
            x = ex - 1;
        else if (ey <= top)
            y = ey + 1;
        else if (ey >= bottom)
            y = ey - 1;
        return {
            jint(_housing, "block_x") + x,
            jint(_housing, "block_y") + static_cast<int64_t>(i) * jint(_housing, "block_gap") + y};
    }
    return {0, 0};
}

bool LocalHouse::_pay(const std::string& user_id, int64_t price) {
    const auto wallet = _characters.wallet(user_id);
    if (!wallet || wallet->carried + wallet->bank < price) return false;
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
    reply["house"] = it == _houses.end() ? Json(nullptr) : it->second;
    reply["guide_seen"] = _guide_seen[user_id];
    if (!text.empty()) reply["text"] = text;
    return reply;
}

Json LocalHouse::call(const std::string& user_id, const Json& body) {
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
        if (!known) return RpcJson::failure("Planta desconhecida.");
        if (has_house) return RpcJson::failure("Você já tem uma casa.");
        if (!_pay(user_id, HOUSE_PRICE)) return RpcJson::failure("Dinheiro insuficiente.");
        {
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
        if (room == 4) {
            if (jbool(h, "jeweler")) return RpcJson::failure("Cômodo já comprado.");
            if (!_pay(user_id, JEWELER_PRICE)) return RpcJson::failure("Dinheiro insuficiente.");
            h["jeweler"] = true;
        } else if (room >= 1 && room <= 3) {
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
    const Json h = house(user);
    const std::string zone = jstr(_housing, "zone");
    if (a == "enter") {
        if (h.empty() || zone.empty() || !_transfer) return;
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
    }
}
