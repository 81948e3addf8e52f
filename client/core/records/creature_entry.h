#pragma once
#include <cstdint>
#include <string>

#include "client/core/records/record_view.h"

// One creature of the zone (creatures of Net, by match number). "MOVED" writes "x", "y", "d" and
// "HIT" writes "hp" into the shared record that the creature's view holds.
class CreatureEntry : public RecordView {
  public:
    using RecordView::RecordView;

    int64_t i() const { return _int("i", -1); }
    // Creature type id in the shared creature table.
    std::string t() const { return _str("t"); }
    int64_t x() const { return _int("x", 0); }
    int64_t y() const { return _int("y", 0); }
    std::string d() const { return _str("d", "s"); }
    int64_t hp() const { return _int("hp", 1); }
    int64_t hp_max() const { return _int("hp_max", 1); }
    // An elite creature.
    bool elite() const { return _one("el"); }
    // A passive target: automatic hunting skips it, a tap does not follow it.
    bool passive() const { return _one("p"); }
};
