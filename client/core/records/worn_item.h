#pragma once
#include <cstdint>
#include <string>

#include "client/core/records/record_view.h"

// A worn item inside the profile: the weapon, an armour piece, the light or the tool. A view over
// null (nothing worn) gives the defaults.
class WornItem : public RecordView {
  public:
    using RecordView::RecordView;

    // Something is worn here (the record is not null).
    bool present() const { return json().is_object(); }
    std::string item_id() const { return _str("item_id"); }
    int64_t inventory_id() const { return _int("inventory_id", -1); }
    // Worn out; a broken weapon is not shown in the hand.
    bool broken() const { return _bool("broken", false); }
    // Equipment slot id (armour pieces).
    std::string slot() const { return _str("slot"); }
    // Light only: switched on.
    bool on() const { return _bool("on", true); }
    // Light only: charge left and full charge in seconds.
    int64_t charge_s() const { return _int("charge_s", 0); }
    int64_t max_s() const { return _int("max_s", 0); }
    // Light only: out of charge, shown as broken.
    bool out_of_charge() const { return charge_s() <= 0; }
    // Light only: the radius in tiles, the base radius when out of charge or not given.
    double radius(double base_radius) const {
        return out_of_charge() ? base_radius : _num("radius", base_radius);
    }
};
