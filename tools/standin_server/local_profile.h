#pragma once
#include "engine/io/json.h"

// What the stand-in tells a player right after the welcome: a status ("STATS") with health,
// experience, level and magazine, and a profile ("PROFILE") with one running buff and one
// city bonus, so that the status display has something of each kind to show, and three general
// abilities with a point to raise them and a locked weapon ability for the action bar, and what
// the character sheet shows: attribute points to spread, the attributes with a title bonus, the
// combat summary and a combat and a trade skill. LocalProgress keeps each character's own copy.
class LocalProfile {
  public:
    static Json welcome_stats();
    // The welcome's stats with the hit points down to that share of the maximum (a scripted
    // wound, pushed when a test asks for it).
    static Json hurt_stats(int64_t pct);
    static Json welcome_profile();
};
