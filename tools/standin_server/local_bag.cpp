/*
 * Holds every user's bag in memory as an array of JSON rows, created from the seed when the user
 * is first looked up. Rows change under _m; the lock is then released and the whole bag and
 * profile are pushed, because building them locks the same non-recursive mutex again. handle
 * follows this path for client messages, and change offers it to other classes, while add and edit
 * alter rows without a push. Item data and opcodes are read once, at construction.
 */
#include "tools/standin_server/local_bag.h"

#include <algorithm>
#include <utility>

#include "engine/io/vfs.h"
#include "tools/standin_server/local_profile.h"
#include "tools/standin_server/local_zone_objects.h"

namespace {

constexpr const char* ITEMS_PATH = "shared/data/items.json";

Json row(int64_t id, const char* item_id, int64_t qty) {
    return Json{{"id", id}, {"item_id", item_id}, {"qty", qty}, {"location", "bag"}};
}

// The item table of the data root: id -> entry.
Json read_items() {
    // A file that cannot be read or parsed leaves the table empty, so lines show item ids instead
    // of names and nothing can be equipped.
    Json out = Json::object();
    if (auto text = Vfs::instance().read_data(ITEMS_PATH)) {
        if (auto file = JsonIo::parse_object(*text)) {
            for (const Json& e : jarr(*file, "items")) {
                const std::string id = jstr(e, "id");
                // Entries without an id are skipped, and a repeated id keeps its last entry.
                if (!id.empty()) out[id] = e;
            }
        }
    }
    return out;
}

// The equipment slot an item goes to, "" when it is not worn.
std::string slot_for(const Json& items, const std::string& id) {
    // Most categories have one fixed slot; armor names its own in the table, and a tool is either
    // a light or a hand tool. profile tests for these same slot names, so a new slot has to be
    // considered there as well.
    const Json& it = jobj(items, id);
    const std::string category = jstr(it, "category");
    if (category == "weapon") return "mao";
    if (category == "ammo") return "municao";
    if (category == "backpack") return "mochila";
    if (category == "tool") return jstr(it, "slot") == "luz" ? "luz" : "ferramenta";
    if (category == "armor") return jstr(it, "slot");
    return "";
}

// The pointer leads into the array and is good only until a row is added or removed.
Json* find_row(Json& rows, int64_t id) {
    for (Json& r : rows)
        if (jint(r, "id", -1) == id) return &r;
    return nullptr;
}

// Counts rows, not units: a stack of 30 arrows fills one slot, and worn or stored rows fill none.
int64_t bag_rows(const Json& rows) {
    return std::count_if(rows.begin(), rows.end(),
                         [](const Json& r) { return jstr(r, "location") == "bag"; });
}

// Puts a worn row back into the bag.
void to_bag(Json& r) {
    // Both fields change together: the limits go by location, while profile goes by equip_slot to
    // tell what is worn.
    r["location"] = "bag";
    r.erase("equip_slot");
}

void remove_row(Json& rows, int64_t id) {
    // Does nothing when no row has the id. Rows behind the removed one move up, so row pointers
    // must not be used afterwards.
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [id](const Json& r) { return jint(r, "id", -1) == id; }),
               rows.end());
}

}  // namespace

// An opcode missing from the table becomes -1. handles turns negative codes away, and welcomed and
// change push nothing unless the inventory and profile codes are known.
LocalBag::LocalBag() : _items(read_items()) {
    if (auto text = Vfs::instance().read_data(PROTOCOL_PATH)) {
        if (auto table = JsonIo::parse_object(*text)) {
            const Json& ops = jobj(*table, "opcodes");
            _op.equip = jint(ops, "EQUIP", -1);
            _op.use = jint(ops, "USE_ITEM", -1);
            _op.discard = jint(ops, "DISCARD", -1);
            _op.ground = jint(ops, "GROUND", -1);
            _op.story = jint(ops, "STORY", -1);
            _op.inventory = jint(ops, "INVENTORY", -1);
            _op.profile = jint(ops, "PROFILE", -1);
            _op.stats = jint(ops, "STATS", -1);
            _op.system = jint(ops, "SYSTEM", -1);
        }
    }
}

const Json& LocalBag::_item(const std::string& id) const {
    return jobj(_items, id);
}

std::string LocalBag::_name_of(const std::string& id) const {
    return jstr(_item(id), "name", id);
}

Json LocalBag::seed() {
    Json rows = Json::array();
    // Ids run from 1 without gaps; _bag relies on this when it derives the next free id from the
    // number of rows.
    int64_t id = 1;
    // The returned reference is valid only until the next row is added, so each item's extra
    // fields are set before the next call.
    const auto add = [&](const char* item_id, int64_t qty) -> Json& {
        rows.push_back(row(id++, item_id, qty));
        return rows.back();
    };
    // Worn: a pistol, a helmet and the lantern.
    Json& pistol = add("pistola_9mm", 1);
    pistol["location"] = "equipped";
    pistol["equip_slot"] = "mao";
    pistol["durability"] = 48;
    pistol["durability_max"] = 60;
    pistol["repair_coins"] = 12;
    Json& helmet = add("capacete_metal", 1);
    helmet["location"] = "equipped";
    helmet["equip_slot"] = "cabeca";
    helmet["rarity"] = 1;
    Json& lantern = add("lanterna", 1);
    lantern["location"] = "equipped";
    lantern["equip_slot"] = "luz";
    // Loose in the bag: one of every kind.
    Json& knife = add("faca", 1);
    knife["durability"] = 12;
    knife["durability_max"] = 40;
    knife["repair_coins"] = 28;
    add("flecha", 30);
    add("colete_balistico", 1)["rarity"] = 2;
    add("machado", 1)["upgrade"] = 2;
    add("carne_crua", 3);
    add("bandagem", 12);
    add("pilha", 2);
    add("sal", 4);
    add("couro", 5);
    add("barra_ferro", 1)["rarity"] = 3;
    add("garrafa", 1);
    add("mochila_pequena", 1);
    add("tabua", 6);
    add("carta_lacrada", 1);
    add("kit_reparo", 1);
    return rows;
}

void LocalBag::add_to_seed(const Json& rows) {
    // Reaches only bags created after this call; a user whose bag already exists does not get
    // these rows.
    std::lock_guard<std::mutex> lock(_m);
    for (const Json& r : rows)
        if (r.is_object()) _extra.push_back(r);
}

// The caller must hold _m, also for as long as it uses the returned reference.
LocalBag::Bag& LocalBag::_bag(const std::string& user_id) {
    auto [it, added] = _bags.try_emplace(user_id);
    if (added) {
        Bag& bag = it->second;
        bag.rows = seed();
        // The seed's 18 rows use ids 1 to 18, so the first extra row gets 19.
        bag.next_id = static_cast<int64_t>(bag.rows.size()) + 1;
        for (Json r : _extra) {
            // Replaces whatever id the extra row came with, so ids stay unique within the bag.
            r["id"] = bag.next_id++;
            bag.rows.push_back(std::move(r));
        }
    }
    return it->second;
}

Json LocalBag::rows(const std::string& user_id) {
    // Hands out a copy, so callers can read it after the lock is gone.
    std::lock_guard<std::mutex> lock(_m);
    return _bag(user_id).rows;
}

std::string LocalBag::item_of(const std::string& user_id, int64_t inventory_id) {
    std::lock_guard<std::mutex> lock(_m);
    // Searches worn and stored rows as well as loose ones.
    for (const Json& r : _bag(user_id).rows)
        if (jint(r, "id", -1) == inventory_id) return jstr(r, "item_id");
    return "";
}

bool LocalBag::add(const std::string& user_id, Json row) {
    if (!row.is_object()) return false;
    std::lock_guard<std::mutex> lock(_m);
    Bag& bag = _bag(user_id);
    // Counts all rows, wherever they are, unlike BAG_SLOTS, which limits only the loose ones.
    if (bag.rows.size() >= MAX_ROWS) return false;
    // Any id the caller set is overwritten. Nothing is pushed, so the client learns of the row
    // with the next push or fetch.
    row["id"] = bag.next_id++;
    bag.rows.push_back(std::move(row));
    return true;
}

// Works on a copy of the rows, so the hooks below run without the lock and may themselves ask the
// bag. For the same reason it must not be called while _m is held.
Json LocalBag::profile(const std::string& user_id) {
    const Json bag = rows(user_id);
    Json body = LocalProfile::welcome_profile();
    body["bag_slots"] = BAG_SLOTS;
    Json armor = Json::array();
    for (const Json& r : bag) {
        const std::string slot = jstr(r, "equip_slot");
        if (slot.empty()) continue;
        // A row without durability reads as 1 and so is never broken; one worn down to 0 is.
        Json worn = Json{{"item_id", jstr(r, "item_id")},
                         {"inventory_id", jint(r, "id", -1)},
                         {"broken", jint(r, "durability", 1) <= 0}};
        // Weapon and tool have their own fields. Light, ammunition and backpack are kept out of
        // the armor list, and any other slot counts as armor.
        if (slot == "mao") {
            body["weapon"] = worn;
        } else if (slot == "ferramenta") {
            body["tool"] = worn;
        } else if (slot != "luz" && slot != "municao" && slot != "mochila") {
            worn["slot"] = slot;
            armor.push_back(std::move(worn));
        }
    }
    body["armor"] = std::move(armor);
    if (progress_of) progress_of(user_id, body);
    const bool lit = std::any_of(bag.begin(), bag.end(),
                                 [](const Json& r) { return jstr(r, "equip_slot") == "luz"; });
    // The light is reported only while one is worn and the hook returns a non-empty object. Its
    // item fields are then set from the worn row, whatever the hook put there.
    if (lit && light_of) {
        Json light = light_of(user_id);
        if (light.is_object() && !light.empty()) {
            for (const Json& r : bag)
                if (jstr(r, "equip_slot") == "luz") {
                    light["item_id"] = jstr(r, "item_id");
                    light["inventory_id"] = jint(r, "id", -1);
                }
            body["light"] = std::move(light);
        }
    }
    return body;
}

void LocalBag::install(StandinServer& server) {
    server.on_rpc("inventory_get", [this](const StandinServer::RpcCall& call) {
        Json reply = Json::object();
        reply["ok"] = true;
        reply["items"] = rows(call.user_id);
        // Without a hook for the carried coins the reply says 0.
        reply["carried_coins"] = carried_of ? carried_of(call.user_id) : 0;
        return StandinServer::Reply::ok(JsonIo::dump(reply));
    });
}

void LocalBag::welcomed(StandinServer& server, const std::string& match_id,
                        const std::string& user_id) {
    // Without these two codes there is nothing to address the messages with; the stats are
    // optional and are skipped on their own.
    if (_op.inventory < 0 || _op.profile < 0) return;
    server.push_match_data(match_id, _op.inventory, JsonIo::dump(Json{{"items", rows(user_id)}}),
                           std::nullopt, user_id);
    server.push_match_data(match_id, _op.profile, JsonIo::dump(profile(user_id)), std::nullopt,
                           user_id);
    if (_op.stats >= 0)
        server.push_match_data(match_id, _op.stats, JsonIo::dump(LocalProfile::welcome_stats()),
                               std::nullopt, user_id);
}

bool LocalBag::handles(int64_t op, const Json& body) const {
    // Has to come first, because an opcode missing from the table is stored as -1 and would
    // otherwise match a message with that code.
    if (op < 0) return false;
    if (op == _op.ground) {
        // The ground opcode is only partly handled here: any action other than "drop" and "take"
        // is left to the caller.
        const std::string a = jstr(body, "a");
        return a == "drop" || a == "take";
    }
    return op == _op.equip || op == _op.use || op == _op.discard || op == _op.story;
}

// Call without holding _m, since rows and profile both lock it. The full state is sent rather than
// a difference, and a text line only if there is one.
void LocalBag::_push_all(StandinServer& server, const std::string& match_id,
                         const std::string& user_id, bool ok, const std::string& line) {
    server.push_match_data(match_id, _op.inventory, JsonIo::dump(Json{{"items", rows(user_id)}}),
                           std::nullopt, user_id);
    server.push_match_data(match_id, _op.profile, JsonIo::dump(profile(user_id)), std::nullopt,
                           user_id);
    if (!line.empty() && _op.system >= 0)
        server.push_match_data(match_id, _op.system, JsonIo::dump(Json{{"ok", ok}, {"text", line}}),
                               std::nullopt, user_id);
}

// Serves three requests, told apart by the key present and tested in this order: toggling the
// light, taking something off, and otherwise putting something on. Runs under the lock taken in
// handle, so the toggle_light hook must not call back into the bag.
std::pair<bool, std::string> LocalBag::_equip(Bag& bag, const Json& body, const std::string& user) {
    if (jhas(body, "light_toggle")) {
        if (toggle_light) toggle_light(user);
        return {true, ""};
    }
    if (jhas(body, "unequip")) {
        const std::string slot = jstr(body, "unequip");
        for (Json& r : bag.rows) {
            if (jstr(r, "equip_slot") != slot) continue;
            // Taking something off adds a loose row, so it needs a free slot; a refusal leaves the
            // item worn.
            if (bag_rows(bag.rows) >= BAG_SLOTS) return {false, "Mochila cheia."};
            to_bag(r);
            return {true, "Guardou " + _name_of(jstr(r, "item_id")) + " na mochila."};
        }
        return {false, "Nada equipado aí."};
    }
    Json* r = find_row(bag.rows, jint(body, "inventory_id", -1));
    if (!r || jstr(*r, "location") != "bag") return {false, "Item não encontrado."};
    const std::string id = jstr(*r, "item_id");
    const std::string slot = slot_for(_items, id);
    if (slot.empty()) return {false, "Não dá para equipar isso."};
    // No check for room is needed: the old item enters the bag as the new one leaves it, so the
    // number of loose rows stays the same. No row is added or removed either, which keeps r valid.
    for (Json& other : bag.rows)
        if (jstr(other, "equip_slot") == slot) to_bag(other);
    (*r)["location"] = "equipped";
    (*r)["equip_slot"] = slot;
    return {true, "Equipou " + _name_of(id) + "."};
}

// With a target_id it repairs that row; otherwise it uses the item itself, as fuel, food or
// consumable. Either way one unit is spent at the end, and the refusals return before that. The
// recharge_light hook runs under the lock and must not call back into the bag.
std::pair<bool, std::string> LocalBag::_use(Bag& bag, const Json& body, const std::string& user) {
    const int64_t id = jint(body, "inventory_id", -1);
    Json* r = find_row(bag.rows, id);
    if (!r || jstr(*r, "location") != "bag") return {false, "Item não encontrado."};
    const std::string item_id = jstr(*r, "item_id");
    std::string line;
    if (jhas(body, "target_id")) {
        // The target's location is not examined, so a worn item can be repaired without taking it
        // off.
        Json* target = find_row(bag.rows, jint(body, "target_id", -1));
        if (!target) return {false, "Item não encontrado."};
        const std::string target_id = jstr(*target, "item_id");
        (*target)["durability"] = jint(jobj(_item(target_id), "stats"), "durability", 1);
        line = "Consertou " + _name_of(target_id) + ".";
    } else {
        const std::string category = jstr(_item(item_id), "category");
        // Fuel is recognised by item id, ahead of the category, so it recharges the light whatever
        // its category says.
        const bool fuel = item_id == "pilha" || item_id == "oleo_lampiao";
        if (fuel) {
            if (recharge_light) recharge_light(user);
            line = "Recarregou a luz.";
        } else if (category == "food" || category == "consumable") {
            line = "Usou " + _name_of(item_id) + ".";
        } else {
            return {false, "Não dá para usar isso."};
        }
    }
    r = find_row(bag.rows, id);
    // A missing qty counts as one unit, so such a row disappears after one use; a stack of 12 goes
    // to 11.
    const int64_t left = jint(*r, "qty", 1) - 1;
    if (left <= 0) {
        remove_row(bag.rows, id);
    } else {
        (*r)["qty"] = left;
    }
    return {true, line};
}

std::pair<bool, std::string> LocalBag::_discard(Bag& bag, const Json& body) {
    const int64_t id = jint(body, "inventory_id", -1);
    Json* r = find_row(bag.rows, id);
    if (!r || jstr(*r, "location") != "bag") return {false, "Item não encontrado."};
    const int64_t have = jint(*r, "qty", 1);
    // Fits the request to the stack: asking for 50 of 12 discards 12, and asking for 0 or giving
    // no qty discards 1.
    const int64_t qty = std::clamp<int64_t>(jint(body, "qty", 1), 1, have);
    // Read before the row may be removed, since r is of no use afterwards.
    const std::string name = _name_of(jstr(*r, "item_id"));
    if (qty >= have) {
        remove_row(bag.rows, id);
    } else {
        (*r)["qty"] = have - qty;
    }
    return {true, qty > 1 ? "Jogou fora " + name + " ×" + std::to_string(qty) + "."
                          : "Jogou fora " + name + "."};
}

// Applies one client message in two stages: the rows change under the lock, and then the ground
// and the client are updated without it. said carries the result and its text line to the final
// push.
void LocalBag::handle(StandinServer& server, const StandinServer::MatchData& data, const Json& body,
                      LocalZoneObjects* ground) {
    const std::string& user = data.from.user_id;
    std::pair<bool, std::string> said{true, ""};
    // What goes to the floor once the bag's lock is let go.
    std::optional<Json> dropped;
    if (data.op_code == _op.ground && jstr(body, "a") == "take") {
        if (!ground) return;
        // The item leaves the ground before the bag is looked at, so the two are not locked
        // together. A null result means there was nothing to take, and the message then ends
        // without a push.
        const Json taken = ground->take(server, data.match_id, jint(body, "id", -1));
        if (taken.is_null()) return;
        std::lock_guard<std::mutex> lock(_m);
        Bag& bag = _bag(user);
        if (bag_rows(bag.rows) >= BAG_SLOTS) {
            said = {false, "Mochila cheia."};
            // The item is already off the ground, so it is put back below with the position it
            // came with.
            dropped = taken;
        } else {
            // Only the item id and the amount come from the ground, with at least 1 unit, and
            // always as a new row rather than on top of an existing stack.
            bag.rows.push_back(row(bag.next_id++, "", std::max<int64_t>(1, jint(taken, "qty", 1))));
            bag.rows.back()["item_id"] = jstr(taken, "item_id");
            said = {true, "Pegou " + _name_of(jstr(taken, "item_id")) + "."};
        }
    } else {
        std::lock_guard<std::mutex> lock(_m);
        Bag& bag = _bag(user);
        if (data.op_code == _op.equip) {
            said = _equip(bag, body, user);
        } else if (data.op_code == _op.use) {
            said = _use(bag, body, user);
        } else if (data.op_code == _op.discard) {
            said = _discard(bag, body);
        } else if (data.op_code == _op.story) {
            const std::string id = jstr(body, "item");
            // Any row with the item will do, worn or stored ones included, and nothing is used up.
            const bool held = std::any_of(bag.rows.begin(), bag.rows.end(),
                                          [&](const Json& r) { return jstr(r, "item_id") == id; });
            said = held ? std::pair{true, "Você usa " + _name_of(id) + "."}
                        : std::pair{false, "Item não encontrado."};
        } else if (data.op_code == _op.ground) {
            Json* r = find_row(bag.rows, jint(body, "inventory_id", -1));
            if (!ground) {
                said = {false, "Aqui não dá para largar nada no chão."};
            } else if (!r || jstr(*r, "location") != "bag") {
                said = {false, "Item não encontrado."};
            } else {
                const int64_t have = jint(*r, "qty", 1);
                // Without a qty the whole stack is dropped, whereas _discard then removes a single
                // unit. Larger requests are cut to what the row holds.
                const int64_t qty = std::clamp<int64_t>(jint(body, "qty", have), 1, have);
                // Copied out before the row is removed; the text line and the ground below read
                // from this copy.
                dropped = Json{{"item_id", jstr(*r, "item_id")},
                               {"qty", qty},
                               {"x", jint(body, "x", 0)},
                               {"y", jint(body, "y", 0)}};
                if (qty >= have) {
                    remove_row(bag.rows, jint(*r, "id", -1));
                } else {
                    (*r)["qty"] = have - qty;
                }
                said = {true, "Jogou " + _name_of(jstr(*dropped, "item_id")) + " no chão."};
            }
        }
    }
    // Both branches have released the lock by now. This places dropped items and also returns a
    // pickup that found the bag full.
    if (dropped && ground)
        ground->put(server, data.match_id, jint(*dropped, "x", 0), jint(*dropped, "y", 0),
                    jstr(*dropped, "item_id"), jint(*dropped, "qty", 1));
    // Sent after refusals too, so a client that already showed the change gets the actual state
    // back.
    _push_all(server, data.match_id, user, said.first, said.second);
}

// The callback runs with _m held, so it must not call methods of this bag that lock. Nothing is
// pushed; change is the variant that does.
void LocalBag::edit(const std::string& user_id, const Edit& fn) {
    std::lock_guard<std::mutex> lock(_m);
    Bag& bag = _bag(user_id);
    fn(bag.rows, bag.next_id);
}

// Takes units out of one loose or stored row through change, so the client is updated as well.
// Callers must pass a qty of at least 1, as the auction's _create makes sure. refusal is
// meaningful only when nullopt is returned.
std::optional<LocalBag::Taken> LocalBag::take_units(StandinServer& server,
                                                    const std::string& match_id,
                                                    const std::string& user_id,
                                                    int64_t inventory_id, int64_t qty,
                                                    std::string& refusal) {
    std::optional<Taken> taken;
    // Set in advance to cover every way of not finding a usable row; only asking for too many
    // units replaces it.
    refusal = "Item não encontrado.";
    change(server, match_id, user_id, [&](Json& rows, int64_t&) -> std::pair<bool, std::string> {
        for (auto r = rows.begin(); r != rows.end(); ++r) {
            if (jint(*r, "id", -1) != inventory_id) continue;
            const std::string where = jstr(*r, "location");
            // Worn items cannot be taken; they have to be unequipped first.
            if (where != "bag" && where != "storage") return {false, ""};
            const int64_t have = jint(*r, "qty", 1);
            if (qty > have) {
                refusal = "Você só tem " + std::to_string(have) + ".";
                return {false, ""};
            }
            // Filled before the erase, which destroys the row it reads from.
            taken = Taken{jstr(*r, "item_id"), jint(*r, "rarity", 0), jint(*r, "upgrade", 0)};
            if (qty == have) {
                // Erasing invalidates the iterator, which is harmless only because the callback
                // returns without another loop step.
                rows.erase(r);
            } else {
                (*r)["qty"] = have - qty;
            }
            return {true, ""};
        }
        return {false, ""};
    });
    if (taken && taken->item_id.empty()) taken.reset();
    return taken;
}

bool LocalBag::pick_up(StandinServer& server, const std::string& match_id,
                       const std::string& user_id, const Json& picked) {
    bool taken = false;
    change(server, match_id, user_id, [&](Json& rows, int64_t& next_id) {
        // Two limits apply: the slots for loose rows, and the total that also counts worn and
        // stored ones. At either one the rows stay unchanged and false is returned, so the caller
        // still has the item to deal with.
        if (bag_rows(rows) >= BAG_SLOTS || rows.size() >= MAX_ROWS)
            return std::pair<bool, std::string>{false, "Mochila cheia."};
        const std::string item_id = jstr(picked, "item_id");
        rows.push_back(row(next_id++, "", std::max<int64_t>(1, jint(picked, "qty", 1))));
        rows.back()["item_id"] = item_id;
        taken = true;
        // Calling _name_of under the lock is fine because it reads only the item table and does
        // not lock.
        return std::pair<bool, std::string>{true, "Pegou " + _name_of(item_id) + "."};
    });
    return taken;
}

void LocalBag::change(StandinServer& server, const std::string& match_id,
                      const std::string& user_id, const Change& fn) {
    std::pair<bool, std::string> said;
    {
        std::lock_guard<std::mutex> lock(_m);
        Bag& bag = _bag(user_id);
        // The callback gets the rows and the id counter under the lock. It must advance the
        // counter for each row it adds, and must not call locking methods of this bag.
        said = fn(bag.rows, bag.next_id);
    }
    // The change to the rows stands even when the missing opcodes mean nothing can be pushed.
    if (_op.inventory < 0 || _op.profile < 0) return;
    _push_all(server, match_id, user_id, said.first, said.second);
}
