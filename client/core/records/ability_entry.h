#pragma once
#include <cstdint>
#include <string>

#include "client/core/records/record_view.h"

// One ability the character has or can get: general (raised with ability points), profession,
// or weapon (neither).
class AbilityEntry : public RecordView {
  public:
    using RecordView::RecordView;

    std::string id() const { return _str("id"); }
    std::string name() const { return _str("name", "?"); }
    bool general() const { return _bool("general", false); }
    bool profession() const { return _bool("profession", false); }
    bool weapon() const { return !general() && !profession(); }
    bool locked() const { return _bool("locked", false); }
    int64_t level() const { return _int("level", 0); }
    int64_t max_level() const { return _int("max_level", 5); }
    // Points for the next level; a missing cost counts as 1 everywhere (the abilities panel,
    // the menu marks and the action bar's mark agree on what can be raised).
    int64_t next_cost(int64_t def) const { return _int("next_cost", def); }
    int64_t cooldown_s() const { return _int("cooldown_s", 0); }
    int64_t next_cooldown_s() const { return _int("next_cooldown_s", 0); }
    std::string next_text() const { return _str("next_text"); }
    std::string text() const { return _str("text"); }
    // Profession abilities: "attack", "support" or "ultimate".
    std::string kind() const { return _str("kind"); }
    int64_t unlock_level() const { return _int("unlock_level", 1); }
    // Weapon abilities: weapon skill level needed.
    int64_t skill_min() const { return _int("skill_min", 1); }
    // Milliseconds until usable again; absent: the HUD keeps its own countdown.
    bool has_ready_in() const { return _raw("ready_in_ms").is_number(); }
    int64_t ready_in_ms() const { return _int("ready_in_ms", 0); }
};
