#pragma once
#include <cstdint>
#include <string>

#include "client/core/records/record_view.h"

// The own character's current figures (my_stats of Net). Readers differ on some defaults, so
// those accessors take the reader's own.
class StatsRecord : public RecordView {
  public:
    using RecordView::RecordView;

    // Hit points: the HUD reads 0 and 1, automatic hunting 1 and 1.
    int64_t hp(int64_t def = 0) const { return _int("hp", def); }
    int64_t hp_max(int64_t def = 1) const { return _int("hp_max", def); }
    int64_t level(int64_t def = 1) const { return _int("level", def); }
    int64_t xp() const { return _int("xp", 0); }
    int64_t xp_next() const { return _int("xp_next", 1); }
    // Rounds in the magazine; the size is present only while a magazine weapon is held.
    int64_t mag() const { return _int("mag", 0); }
    bool has_magazine() const { return has("mag_max"); }
    int64_t mag_max() const { return _int("mag_max", 0); }
    bool reloading() const { return _bool("reloading", false); }
    // Attack reach in tiles.
    int64_t range() const { return _int("range", 1); }
    // Own step time in milliseconds; the zone's step time when absent.
    int64_t step_ms(int64_t zone_step_ms) const { return _int("step_ms", zone_step_ms); }
};
