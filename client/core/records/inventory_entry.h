#pragma once
#include <cstdint>
#include <string>

#include "client/core/records/record_view.h"

// One row of the character's items (inventory of Net, bag and storage lists of the storage
// replies).
class InventoryEntry : public RecordView {
  public:
    using RecordView::RecordView;

    // Inventory id of the row; sent as "inventory_id".
    int64_t id() const { return _int("id", -1); }
    std::string item_id() const { return _str("item_id"); }
    // Count in the row; most readers default to 1, a few sums to 0.
    int64_t qty(int64_t def = 1) const { return _int("qty", def); }
    // "bag", "storage" or "equipped".
    std::string location() const { return _str("location"); }
    // The equipment slot of a worn row; "" for rows not worn.
    std::string equip_slot() const { return _str("equip_slot"); }
    bool worn() const { return !equip_slot().empty(); }
    // Grade 0 to 4.
    int64_t rarity() const { return _grade(_int("rarity", 0)); }
    int64_t upgrade() const { return _int("upgrade", 0); }
    // Whether durability is tracked; when it is not (null or absent), the row is at full.
    bool has_durability() const { return _raw("durability").is_number(); }
    int64_t durability() const { return _int("durability", 0); }
    int64_t durability_max() const { return _int("durability_max", 0); }
    int64_t repair_coins() const { return _int("repair_coins", 0); }
    // Above 0 repair cost marks a row that needs repair.
    bool needs_repair() const { return repair_coins() > 0; }
    // The row's own figures, used in place of the item definition's when present.
    bool has_stats() const { return _raw("stats").is_object(); }
    const Json& stats() const { return _dict("stats"); }
    // Bonus lines (texts).
    const Json& effect_lines() const { return _list("effect_lines"); }
};
