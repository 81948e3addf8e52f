#pragma once
#include <cstdint>
#include <string>

#include "client/core/records/record_view.h"

// One blow or effect landing on an actor (body of "HIT").
class HitEvent : public RecordView {
  public:
    using RecordView::RecordView;

    // Match number of the actor hit.
    int64_t t() const { return _int("t", -1); }
    // Match number of the attacker; 0 for none.
    int64_t a() const { return _int("a", 0); }
    int64_t dmg() const { return _int("dmg", 0); }
    int64_t hp() const { return _int("hp", 0); }
    // Also scales the blood effect (100 there when absent).
    int64_t hp_max(int64_t def = 100) const { return _int("hp_max", def); }
    bool miss() const { return has("miss"); }
    bool fx_only() const { return has("fx_only"); }
    bool area() const { return has("area"); }
    bool dot() const { return has("dot"); }
    bool crit() const { return has("crit"); }
    // The ability that dealt it; "" when none.
    std::string ab() const { return _str("ab"); }
    // Projectile kind shot by a creature; "" when none.
    std::string proj() const { return _str("proj"); }
    bool has_blind() const { return _raw("blind_ms").is_number(); }
    int64_t blind_ms() const { return _int("blind_ms", 0); }
    bool has_freeze() const { return _raw("freeze_ms").is_number(); }
    int64_t freeze_ms() const { return _int("freeze_ms", 0); }
    // Status effect ids applied.
    const Json& fx() const { return _list("fx"); }
};
