/*
 * Builds the JSON records that drags carry and, on the drop side, tells them apart and decides
 * which slot takes them. Bag cells and corpse rows are written without "from", and their
 * predicates rely on its absence, so adding that key to either would stop it being recognised.
 * quick_accepts() goes by the category and raw_food flag copied into the record by bag_cell(),
 * while fits() looks the item up again in GameData by its "item_id".
 */
#include "client/ui/drag_payload.h"

#include "client/core/game_data.h"

namespace {

bool raw_food(const Json& item) {
    // Only a JSON true counts; a number or a text under this key reads as false.
    const Json& v = jget(jobj(item, "effect"), "raw_food");
    return v.is_boolean() && v.get<bool>();
}

bool eaten_or_used(std::string_view category) {
    return category == "food" || category == "consumable";
}

}  // namespace

Json DragPayload::bag_cell(const Json& row, const Json& item) {
    Json p = Json::object();
    p["inv_id"] = jint(row, "id", -1);
    p["item_id"] = jstr(row, "item_id");
    p["category"] = jstr(item, "category");
    p["raw_food"] = raw_food(item);
    return p;
}

Json DragPayload::equip(std::string_view slot, std::string_view item_id) {
    return Json{{"from", "equip"}, {"slot", std::string(slot)}, {"item_id", std::string(item_id)}};
}

Json DragPayload::quick(int slot, std::string_view item_id) {
    return Json{{"from", "quick"}, {"slot", slot}, {"item_id", std::string(item_id)}};
}

Json DragPayload::ground(int64_t id, std::string_view item_id) {
    return Json{{"from", "ground"}, {"id", id}, {"item_id", std::string(item_id)}};
}

Json DragPayload::corpse_row(int64_t corpse, int64_t row) {
    return Json{{"corpse", corpse}, {"row", row}};
}

Json DragPayload::ability(std::string_view id) {
    return Json{{"from", "ability"}, {"id", std::string(id)}};
}

Json DragPayload::ability_slot(int slot, std::string_view id) {
    return Json{{"from", "ability_slot"}, {"slot", slot}, {"id", std::string(id)}};
}

std::string DragPayload::from(const Json& payload) {
    return payload.is_object() ? jstr(payload, "from") : "";
}

bool DragPayload::is_bag_cell(const Json& payload) {
    return payload.is_object() && !jhas(payload, "from") &&
           jget(payload, "inv_id").is_number_integer();
}

bool DragPayload::is_corpse_row(const Json& payload) {
    return payload.is_object() && !jhas(payload, "from") && jhas(payload, "corpse") &&
           jhas(payload, "row");
}

bool DragPayload::is_slot_drag(const Json& payload) {
    const std::string f = from(payload);
    return f == "equip" || f == "quick" || f == "ground";
}

bool DragPayload::quick_accepts(const Json& payload) {
    if (from(payload) == "quick") return true;
    if (!is_bag_cell(payload)) return false;
    const Json& raw = jget(payload, "raw_food");
    // The flag admits an item whose category is neither food nor consumable but whose effect is
    // marked raw_food.
    return eaten_or_used(jstr(payload, "category")) || (raw.is_boolean() && raw.get<bool>());
}

bool DragPayload::is_light(std::string_view item_id) {
    if (item_id.empty()) return false;
    const Json& items = jget(GameData::instance().light, "items");
    if (items.is_object()) return items.contains(std::string(item_id));
    // A table written as a list of ids reads the same.
    if (items.is_array()) {
        for (const Json& e : items)
            if (e.is_string() && e.get_ref<const std::string&>() == item_id) return true;
    }
    return false;
}

bool DragPayload::fits(std::string_view slot_id, const Json& payload) {
    if (!payload.is_object()) return false;
    const std::string item_id = jstr(payload, "item_id");
    // Corpse rows and abilities carry no "item_id", so they end here and fit no equipment slot.
    if (item_id.empty()) return false;
    // Decided by the light table before any category is read, so a listed item fits "luz" whatever
    // its category.
    if (slot_id == "luz") return is_light(item_id);
    const Json& item = GameData::instance().item(item_id);
    const std::string category = jstr(item, "category");
    if (slot_id == "mao") return category == "weapon";
    if (slot_id == "ferramenta") return category == "tool";
    if (slot_id == "municao") return category == "ammo";
    if (slot_id == "mochila") return category == "backpack";
    // The slot id must equal the armour's own "slot" text, so an id that no armour names takes
    // nothing.
    return category == "armor" && jstr(item, "slot") == slot_id;
}
