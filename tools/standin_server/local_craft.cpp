/*
 * Turns craft, repair and upgrade messages into edits of a user's bag rows, made in callbacks
 * passed to LocalBag::change() that return success and a line of text. Repairs and upgrades are
 * applied at once. A craft goes through _craft(), which numbers the order, reports progress and
 * sets a timer for _finish(); that one goes on only if the number is still the user's latest. The
 * order book is guarded by _m, and the tables loaded by the constructor stay unchanged afterwards.
 */
#include "tools/standin_server/local_craft.h"

#include <algorithm>
#include <utility>

#include "engine/io/vfs.h"
#include "tools/standin_server/local_bag.h"

namespace {

// Reads a recipe entry such as ["x", 3] as item and quantity. A malformed entry gives an empty id
// and 0, and ["x"] alone gives quantity 0, which _finish() treats as impossible for an input but
// as one piece for an output.
std::pair<std::string, int64_t> pair_of(const Json& p) {
    if (!p.is_array() || p.empty() || !p[0].is_string()) return {"", 0};
    return {p[0].get<std::string>(), p.size() > 1 ? as_int(p[1], 0) : 0};
}

// A row without "qty" counts as one piece; take() assumes the same, so the two agree on what is
// there.
int64_t carried(const Json& rows, const std::string& item) {
    int64_t n = 0;
    for (const Json& r : rows)
        if (jstr(r, "location") == "bag" && jstr(r, "item_id") == item) n += jint(r, "qty", 1);
    return n;
}

// Takes qty pieces of the item from the bag's rows, first rows first.
void take(Json& rows, const std::string& item, int64_t qty) {
    // erase() returns the following row, so the iterator moves on by hand only when a row stays.
    // Taking 4 from rows of 3 and 5 removes the first and leaves 4 in the second. Running out of
    // rows ends the loop without an error, so callers check carried() first.
    for (auto it = rows.begin(); it != rows.end() && qty > 0;) {
        if (jstr(*it, "location") != "bag" || jstr(*it, "item_id") != item) {
            ++it;
            continue;
        }
        const int64_t have = jint(*it, "qty", 1);
        const int64_t used = std::min(have, qty);
        qty -= used;
        if (used >= have) {
            it = rows.erase(it);
        } else {
            (*it)["qty"] = have - used;
            ++it;
        }
    }
}

// The pointer leads into the array itself and holds only until rows are added or removed.
Json* find_row(Json& rows, int64_t id) {
    for (Json& r : rows)
        if (jint(r, "id", -1) == id) return &r;
    return nullptr;
}

}  // namespace

// Each file is loaded independently. Without the protocol the opcodes stay -1, so handles()
// accepts nothing and _push() sends nothing; without the items, messages show the item id instead
// of a name; without the recipes, every craft is refused as unknown.
LocalCraft::LocalCraft(LocalBag& bag) : _bag(bag) {
    if (auto text = Vfs::instance().read_data(PROTOCOL_PATH)) {
        if (auto table = JsonIo::parse_object(*text)) {
            const Json& ops = jobj(*table, "opcodes");
            _op.craft = jint(ops, "CRAFT", -1);
            _op.repair = jint(ops, "REPAIR", -1);
            _op.upgrade = jint(ops, "UPGRADE", -1);
            _op.state = jint(ops, "CRAFT_STATE", -1);
            _op.crafted = jint(ops, "CRAFTED", -1);
        }
    }
    if (auto text = Vfs::instance().read_data(ITEMS_PATH)) {
        if (auto file = JsonIo::parse_object(*text)) {
            for (const Json& it : jarr(*file, "items")) {
                const std::string id = jstr(it, "id");
                if (!id.empty()) _names[id] = jstr(it, "name", id);
            }
        }
    }
    if (auto text = Vfs::instance().read_data(RECIPES_PATH)) {
        if (auto file = JsonIo::parse_object(*text)) {
            for (const Json& r : jarr(*file, "recipes")) {
                const std::string id = jstr(r, "id");
                if (!id.empty()) _recipes[id] = r;
            }
        }
    }
}

std::string LocalCraft::_name(const std::string& item_id) const {
    return jstr(_names, item_id, item_id);
}

bool LocalCraft::handles(int64_t op) const {
    // Opcodes that weren't loaded are -1, so a negative op must be ruled out before comparing.
    return op >= 0 && (op == _op.craft || op == _op.repair || op == _op.upgrade);
}

void LocalCraft::_push(StandinServer& server, const std::string& match_id, const std::string& user,
                       int64_t op, const Json& body) const {
    if (op >= 0) server.push_match_data(match_id, op, JsonIo::dump(body), std::nullopt, user);
}

void LocalCraft::handle(StandinServer& server, const StandinServer::MatchData& data,
                        const Json& body) {
    const std::string& user = data.from.user_id;
    if (data.op_code == _op.craft) {
        _craft(server, data.match_id, user, body);
        return;
    }
    // Whatever is neither a craft nor a repair is treated as an upgrade from here on, so callers
    // must ask handles() first.
    const int64_t id = jint(body, "inventory_id", -1);
    const bool repair = data.op_code == _op.repair;
    _bag.change(server, data.match_id, user, [&](Json& rows, int64_t&) {
        Json* r = find_row(rows, id);
        if (!r) return std::pair<bool, std::string>{false, "Item não encontrado."};
        const std::string name = _name(jstr(*r, "item_id"));
        if (repair) {
            (*r)["durability"] = jint(*r, "durability_max", 0);
            (*r)["repair_coins"] = 0;
            return std::pair<bool, std::string>{true, "Consertou " + name + "."};
        }
        // Clamping before adding one keeps odd stored values in range: -3 becomes level 1, and
        // 5000 becomes 1001.
        const int64_t level = std::clamp<int64_t>(jint(*r, "upgrade", 0), 0, 1000) + 1;
        (*r)["upgrade"] = level;
        return std::pair<bool, std::string>{
            true, "Melhorou " + name + " para +" + std::to_string(level) + "."};
    });
}

void LocalCraft::_craft(StandinServer& server, const std::string& match_id, const std::string& user,
                        const Json& body) {
    // A cancel takes a number too. If order 7 is waiting and the cancel stores 8, the timer for 7
    // finds a mismatch and does nothing. This comes before the recipe check, so a request for an
    // unknown recipe also replaces the waiting order.
    uint64_t order = 0;
    {
        std::lock_guard<std::mutex> lock(_m);
        order = _next_order++;
        _orders[user] = order;
    }
    if (jbool(body, "cancel")) {
        _push(server, match_id, user, _op.state, Json{{"idle", true}});
        return;
    }
    const std::string recipe_id = jstr(body, "recipe_id");
    if (!_recipes.contains(recipe_id)) {
        _bag.change(server, match_id, user, [](Json&, int64_t&) {
            return std::pair<bool, std::string>{false, "Receita desconhecida."};
        });
        return;
    }
    // A missing count or 0 gives 1, and 500 gives 99.
    const int64_t count = std::clamp<int64_t>(jint(body, "count", 1), 1, MAX_COUNT);
    _push(server, match_id, user, _op.state,
          Json{{"recipe_id", recipe_id},
               {"count", count},
               {"left", count},
               {"left_ms", CRAFT_MS},
               {"total_ms", CRAFT_MS}});
    // The timer copies the strings and numbers but refers to this object and the server, so both
    // must still exist when it fires. Materials are neither checked nor reserved until then.
    server.after(CRAFT_MS, [this, &server, match_id, user, recipe_id, count, order] {
        _finish(server, match_id, user, recipe_id, count, order);
    });
}

void LocalCraft::_finish(StandinServer& server, const std::string& match_id,
                         const std::string& user, const std::string& recipe_id, int64_t count,
                         uint64_t order) {
    {
        std::lock_guard<std::mutex> lock(_m);
        auto it = _orders.find(user);
        // Erasing the entry closes the order, and the lock is released before the bag is changed.
        if (it == _orders.end() || it->second != order) return;
        _orders.erase(it);
    }
    // _craft() has already checked that the id exists, so this lookup doesn't insert an empty
    // recipe.
    const Json& recipe = _recipes[recipe_id];
    const auto [out, per] = pair_of(jget(recipe, "output"));
    int64_t made = 0;
    _bag.change(server, match_id, user, [&](Json& rows, int64_t& next_id) {
        // Counted inside the callback because the bag may have changed during the wait. An order
        // for 5 that needs 2 of one item (7 carried) and 1 of another (2 carried) drops to 3, then
        // to 2, and makes 2. Nothing is taken until every input has been counted, so a refusal
        // leaves the rows as they were.
        int64_t times = count;
        for (const Json& in : jarr(recipe, "inputs")) {
            const auto [id, qty] = pair_of(in);
            times = qty > 0 ? std::min(times, carried(rows, id) / qty) : 0;
        }
        if (times <= 0 || out.empty())
            return std::pair<bool, std::string>{false, "Faltam materiais."};
        for (const Json& in : jarr(recipe, "inputs")) {
            const auto [id, qty] = pair_of(in);
            take(rows, id, qty * times);
        }
        // Two crafts of 4 pieces make 8; an output without a quantity counts as one piece per
        // craft.
        made = std::max<int64_t>(1, per) * times;
        // The output gets a row and id of its own and isn't merged into an existing stack.
        rows.push_back(
            Json{{"id", next_id++}, {"item_id", out}, {"qty", made}, {"location", "bag"}});
        return std::pair<bool, std::string>{
            true, "Produziu " + std::to_string(made) + "× " + _name(out) + "."};
    });
    // made is still 0 after a refusal, so the finished-item notice is skipped, but the idle state
    // is sent either way to end the progress shown.
    if (made > 0) _push(server, match_id, user, _op.crafted, Json{{"item_id", out}, {"qty", made}});
    _push(server, match_id, user, _op.state, Json{{"idle", true}});
}
