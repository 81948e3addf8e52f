/*
 * Counts and removes units of an item that may be spread over several rows. One predicate serves
 * both, and take does its counting and removing within a single edit, so the total cannot change
 * in between.
 */
#include "tools/standin_server/bag_units.h"

#include <algorithm>

#include "tools/standin_server/local_bag.h"

namespace {

// Absent fields count as plain: no location means the bag, no rarity or upgrade means 0.
bool plain(const Json& r, const std::string& item_id) {
    return r.is_object() && jstr(r, "item_id") == item_id && jstr(r, "location", "bag") == "bag" &&
           jstr(r, "equip_slot").empty() && jint(r, "rarity", 0) == 0 && jint(r, "upgrade", 0) == 0;
}

}  // namespace

int64_t BagUnits::count(const Json& rows, const std::string& item_id) {
    int64_t n = 0;
    for (const Json& r : rows)
        if (plain(r, item_id)) n += std::max<int64_t>(0, jint(r, "qty", 1));
    return n;
}

bool BagUnits::take(LocalBag& bag, const std::string& user_id, const std::string& item_id,
                    int64_t qty) {
    if (qty < 1) return false;
    bool taken = false;
    // Returning early leaves the rows untouched and taken false.
    bag.edit(user_id, [&](Json& rows, int64_t&) {
        if (count(rows, item_id) < qty) return;
        int64_t left = qty;
        Json kept = Json::array();
        for (Json& r : rows) {
            if (left > 0 && plain(r, item_id)) {
                const int64_t has = std::max<int64_t>(0, jint(r, "qty", 1));
                const int64_t used = std::min(has, left);
                left -= used;
                // Used-up rows are left out of kept. Taking 5 from rows of 3 and 4 drops the first
                // and leaves 2 in the second.
                if (has == used) continue;
                r["qty"] = has - used;
            }
            kept.push_back(std::move(r));
        }
        rows = std::move(kept);
        taken = true;
    });
    return taken;
}
