// Net: every intention message the client sends, each with its exact body (keys in order).
#include "client/core/net.h"

namespace {

// {"key": value}, the one-key body most messages carry.
template <class V>
Json one(const char* key, V&& value) {
    Json body = Json::object();
    // Forwarding lets a temporary be moved in, while a caller's const string or Json is copied and
    // stays intact. A nullptr becomes JSON null, so the key is still present.
    body[key] = std::forward<V>(value);
    return body;
}

}  // namespace

// Like the other messages here, this goes through _send, which returns silently without a socket
// or a joined match: the text is then lost, not queued, and the caller gets no sign of it.
void Net::say(const std::string& text) {
    _send("SAY", one("text", text));
}

// The caller owns the numbering: seq goes out as given, neither generated nor checked here.
void Net::send_step(const std::string& dir, int64_t seq) {
    Json body = Json::object();
    body["dir"] = dir;
    body["seq"] = seq;
    _send("STEP", body);
}

// For example, -1 sends {"i": null} and 0 sends {"i": 0}, so zero counts as a number and does not
// clear.
void Net::send_attack(int64_t i) {
    // A negative number clears the target.
    _send("ATTACK", i < 0 ? one("i", nullptr) : one("i", i));
}

// Shares ATTACK with send_attack and differs by its key, "p" in place of "i". A negative number is
// not turned into null here.
void Net::send_attack_player(int64_t i) {
    _send("ATTACK", one("p", i));
}

void Net::send_gather(Vec2i tile) {
    Json body = Json::object();
    body["x"] = tile.x;
    body["y"] = tile.y;
    _send("GATHER", body);
}

void Net::send_gather_stop() {
    _send("GATHER", one("stop", true));
}

void Net::send_group_invite(int64_t i) {
    _send("GROUP_INVITE", one("i", i));
}

void Net::send_group_answer(bool accept) {
    _send("GROUP_ANSWER", one("accept", accept));
}

void Net::send_group_leave() {
    _send("GROUP_LEAVE", Json::object());
}

void Net::send_duel_invite(int64_t i) {
    _send("DUEL_INVITE", one("i", i));
}

void Net::send_duel_answer(bool accept) {
    _send("DUEL_ANSWER", one("accept", accept));
}

void Net::send_trade_invite(int64_t i) {
    _send("TRADE_INVITE", one("i", i));
}

void Net::send_trade_answer(bool accept) {
    _send("TRADE_ANSWER", one("accept", accept));
}

// Each pair becomes a two-number row: {{7, 2}} with 50 coins gives "items": [[7, 2]] and "coins":
// 50.
void Net::send_trade_offer(const std::vector<std::pair<int64_t, int64_t>>& items, int64_t coins) {
    // Created as an array so that an offer without items sends [] and not null.
    Json rows = Json::array();
    for (const auto& [inventory_id, qty] : items)
        rows.push_back(Json::array({inventory_id, qty}));
    Json body = Json::object();
    body["items"] = std::move(rows);
    body["coins"] = coins;
    _send("TRADE_OFFER", body);
}

void Net::send_trade_confirm() {
    _send("TRADE_CONFIRM", Json::object());
}

void Net::send_trade_cancel() {
    _send("TRADE_CANCEL", Json::object());
}

void Net::send_ability(const std::string& id) {
    _send("ABILITY", one("id", id));
}

void Net::send_ability_up(const std::string& id) {
    _send("ABILITY_UP", one("id", id));
}

void Net::send_craft(const std::string& recipe_id, int64_t count) {
    Json body = Json::object();
    body["recipe_id"] = recipe_id;
    body["count"] = count;
    _send("CRAFT", body);
}

// A CRAFT message like that of send_craft, with the count fixed at 1 and the extra "station_tool"
// flag.
void Net::send_station_tool(const std::string& recipe_id) {
    Json body = Json::object();
    body["recipe_id"] = recipe_id;
    body["count"] = 1;
    body["station_tool"] = true;
    _send("CRAFT", body);
}

void Net::send_craft_cancel() {
    _send("CRAFT", one("cancel", true));
}

void Net::send_use(int64_t inventory_id) {
    _send("USE_ITEM", one("inventory_id", inventory_id));
}

// Shares USE_ITEM with send_use: the kit is the item used, and "target_id" is what sets the two
// bodies apart.
void Net::send_kit_repair(int64_t kit_id, int64_t target_id) {
    Json body = Json::object();
    body["inventory_id"] = kit_id;
    body["target_id"] = target_id;
    _send("USE_ITEM", body);
}

void Net::send_discard(int64_t inventory_id, int64_t qty) {
    Json body = Json::object();
    body["inventory_id"] = inventory_id;
    body["qty"] = qty;
    _send("DISCARD", body);
}

void Net::send_upgrade(int64_t inventory_id) {
    _send("UPGRADE", one("inventory_id", inventory_id));
}

// A negative id keeps the key and sends null, unlike send_repair, which leaves the key out.
void Net::send_equip(int64_t inventory_id) {
    _send("EQUIP",
          inventory_id < 0 ? one("inventory_id", nullptr) : one("inventory_id", inventory_id));
}

void Net::send_unequip(const std::string& slot) {
    _send("EQUIP", one("unequip", slot));
}

// Carries no wanted state, on or off, only the request to toggle.
void Net::send_light_toggle() {
    _send("EQUIP", one("light_toggle", true));
}

void Net::send_repair(int64_t inventory_id) {
    // With -1 the body is {}; 0 is still sent as an id.
    _send("REPAIR", inventory_id >= 0 ? one("inventory_id", inventory_id) : Json::object());
}

void Net::send_corpse_open(int64_t id) {
    Json body = Json::object();
    body["action"] = "open";
    body["id"] = id;
    _send("CORPSE", body);
}

void Net::send_corpse_take(int64_t id, int64_t row, bool coins) {
    Json body = Json::object();
    body["action"] = "take";
    body["id"] = id;
    body["row"] = row;
    // Written as the number 1 or 0, not as a JSON boolean; "row" is sent in both cases.
    body["coins"] = coins ? 1 : 0;
    _send("CORPSE", body);
}

void Net::send_ground_drop(int64_t inventory_id, Vec2i tile, int64_t qty) {
    Json body = Json::object();
    body["a"] = "drop";
    body["inventory_id"] = inventory_id;
    body["x"] = tile.x;
    body["y"] = tile.y;
    // Zero or less leaves "qty" out altogether, whereas send_discard sends its quantity whatever
    // it is.
    if (qty > 0) body["qty"] = qty;
    _send("GROUND", body);
}

void Net::send_ground_take(int64_t id) {
    Json body = Json::object();
    body["a"] = "take";
    body["id"] = id;
    _send("GROUND", body);
}

void Net::send_ground_move(int64_t id, Vec2i tile) {
    Json body = Json::object();
    body["a"] = "move";
    body["id"] = id;
    body["x"] = tile.x;
    body["y"] = tile.y;
    _send("GROUND", body);
}

// The body goes out untouched, so the caller must supply every key, including the "a" that
// send_house fills in itself.
void Net::send_house_action(const Json& body) {
    _send("HOUSE", body);
}

void Net::send_house(const std::string& action, const std::string& npc_id) {
    Json body = Json::object();
    body["a"] = action;
    body["npc_id"] = npc_id;
    _send("HOUSE", body);
}

void Net::send_dropship_pick() {
    _send("DROPSHIP", one("a", "pick"));
}

void Net::send_field_rescue() {
    _send("FIELD", one("a", "rescue"));
}

void Net::send_story_find() {
    _send("STORY", one("a", "find"));
}

void Net::send_story_use(const std::string& item_id) {
    Json body = Json::object();
    body["a"] = "use";
    body["item"] = item_id;
    _send("STORY", body);
}

// All three keys are always present; an empty arg goes out as "".
void Net::send_npc_action(const std::string& npc_id, const std::string& action,
                          const std::string& arg) {
    Json body = Json::object();
    body["npc_id"] = npc_id;
    body["action"] = action;
    body["arg"] = arg;
    _send("NPC_ACTION", body);
}

void Net::send_set_attrs(const Json& attrs) {
    _send("SET_ATTRS", one("attrs", attrs));
}
