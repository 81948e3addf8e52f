#include "tools/standin_server/local_bag.h"

#include <optional>
#include <utility>

#include "engine/io/vfs.h"

namespace {

// The item's name in the shared table, else its id.
std::string item_name(const std::string& item_id) {
    static const std::optional<Json> table = []() -> std::optional<Json> {
        if (auto text = Vfs::instance().read_data("shared/data/items.json"))
            return JsonIo::parse_object(*text);
        return std::nullopt;
    }();
    if (table) {
        for (const Json& item : jarr(*table, "items"))
            if (jstr(item, "id") == item_id) return jstr(item, "name", item_id);
    }
    return item_id;
}

}  // namespace

LocalBag::LocalBag(const std::string& protocol_path) {
    if (auto text = Vfs::instance().read_data(protocol_path)) {
        if (auto table = JsonIo::parse_object(*text)) {
            const Json& ops = jobj(*table, "opcodes");
            _use_op = jint(ops, "USE_ITEM", _use_op);
            _inventory_op = jint(ops, "INVENTORY", _inventory_op);
            _system_op = jint(ops, "SYSTEM", _system_op);
        }
    }
}

Json LocalBag::consumables() {
    Json items = Json::array();
    int64_t id = FIRST_ID;
    for (const auto& [item_id, qty] :
         {std::pair{"bandagem", 3}, {"ensopado", 2}, {"carne_crua", 1}}) {
        items.push_back(
            Json{{"id", id++}, {"item_id", item_id}, {"qty", qty}, {"location", "bag"}});
    }
    return items;
}

Json& LocalBag::_bag(const std::string& user_id) {
    auto it = _bags.find(user_id);
    if (it == _bags.end()) it = _bags.emplace(user_id, _start).first;
    return it->second;
}

Json LocalBag::rows(const std::string& user_id) {
    std::lock_guard<std::mutex> lock(_m);
    return _bag(user_id);
}

void LocalBag::install(StandinServer& server, Json more) {
    {
        std::lock_guard<std::mutex> lock(_m);
        _start = consumables();
        if (more.is_array())
            for (Json& row : more)
                _start.push_back(std::move(row));
    }
    server.on_rpc("inventory_get", [self = shared_from_this()](const StandinServer::RpcCall& call) {
        Json reply = Json::object();
        reply["ok"] = true;
        reply["items"] = self->rows(call.user_id);
        return StandinServer::Reply::ok(JsonIo::dump(reply));
    });
}

bool LocalBag::on_data(StandinServer& server, const StandinServer::MatchData& data) {
    if (data.op_code != _use_op) return false;
    const auto body = JsonIo::parse_object(data.data);
    const int64_t used = body ? jint(*body, "inventory_id", -1) : -1;
    Json line = Json{{"ok", false}, {"text", "Item não encontrado."}};
    Json items;
    {
        std::lock_guard<std::mutex> lock(_m);
        Json& bag = _bag(data.from.user_id);
        for (size_t n = 0; n < bag.size(); ++n) {
            Json& row = bag[n];
            if (jint(row, "id", -2) != used) continue;
            const std::string item_id = jstr(row, "item_id");
            const int64_t left = jint(row, "qty", 1) - 1;
            if (left > 0) {
                row["qty"] = left;
            } else {
                bag.erase(n);
            }
            line = Json{{"ok", true}, {"text", "Você usou " + item_name(item_id) + "."}};
            break;
        }
        items = bag;
    }
    server.push_match_data(data.match_id, _inventory_op, JsonIo::dump(Json{{"items", items}}),
                           std::nullopt, data.from.user_id);
    server.push_match_data(data.match_id, _system_op, JsonIo::dump(line), std::nullopt,
                           data.from.user_id);
    return true;
}
