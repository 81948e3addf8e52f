#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/io/json.h"

// What a drag between item and slot controls carries, and which target takes which. Every
// drag of the bag, the HUD's item views, the action bar, the corpse window, the abilities
// panel and the items on the ground carries one of these records; a target tells them apart by
// "from" and, without it, by the keys present:
//   bag cell      {"inv_id", "item_id", "category", "raw_food"}
//   worn item     {"from": "equip", "slot", "item_id"}
//   quick slot    {"from": "quick", "slot", "item_id"}
//   ground item   {"from": "ground", "id", "item_id"}
//   corpse row    {"corpse", "row"}
//   ability       {"from": "ability", "id"}
//   ability slot  {"from": "ability_slot", "slot", "id"}
// Drags come from other controls of the client only, but their records are read as if they
// came from outside: a key of the wrong type counts as missing.
class DragPayload {
  public:
    DragPayload() = delete;

    // The record of a bag cell: the inventory row and its item definition.
    static Json bag_cell(const Json& row, const Json& item);
    static Json equip(std::string_view slot, std::string_view item_id);
    static Json quick(int slot, std::string_view item_id);
    static Json ground(int64_t id, std::string_view item_id);
    static Json corpse_row(int64_t corpse, int64_t row);
    static Json ability(std::string_view id);
    static Json ability_slot(int slot, std::string_view id);

    // The "from" text, "" when there is none (or it is no text).
    static std::string from(const Json& payload);
    // A bag cell: no "from" and a whole-number "inv_id".
    static bool is_bag_cell(const Json& payload);
    // A corpse row: no "from", a "corpse" and a "row".
    static bool is_corpse_row(const Json& payload);
    // A worn item, a quick slot or a ground item: what the bag grid takes back.
    static bool is_slot_drag(const Json& payload);
    // What a quick slot takes: another quick slot, or a bag cell of something eaten or used.
    static bool quick_accepts(const Json& payload);
    // Whether the payload's item may go into that equipment slot: "mao" a weapon,
    // "ferramenta" a tool, "municao" ammunition, "mochila" a backpack, "luz" anything the
    // light table lists, any other slot an armour piece made for it.
    static bool fits(std::string_view slot_id, const Json& payload);
    // Whether the item gives light (the light table lists it).
    static bool is_light(std::string_view item_id);
};
