#pragma once
#include <cstdint>
#include <string>

#include "engine/io/json.h"

class LocalBag;

// Plain units of an item in a character's bag: rows lying loose in the bag, of no rarity and
// no upgrade, the ones a hand-in or a donation takes. Safe to call from the server's thread.
class BagUnits {
  public:
    BagUnits() = delete;

    // How many plain units of the item the rows hold.
    static int64_t count(const Json& rows, const std::string& item_id);
    // Takes exactly qty plain units out of the user's bag (emptied rows go); false, and nothing
    // taken, when it holds fewer or qty is below 1.
    static bool take(LocalBag& bag, const std::string& user_id, const std::string& item_id,
                     int64_t qty);
};
