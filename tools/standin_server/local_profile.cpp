#include "tools/standin_server/local_profile.h"

Json LocalProfile::welcome_stats() {
    return Json{{"hp", 100},      {"hp_max", 100}, {"range", 1}, {"xp", 40},
                {"xp_next", 100}, {"level", 1},    {"mag", 12},  {"mag_max", 12}};
}

Json LocalProfile::welcome_profile() {
    Json buff = Json{{"kind", "move_pct"}, {"pct", 10}, {"left_s", 300}};
    // A workshop hand a step past the beginner, so that the first leather recipes open.
    Json trade = Json{{"workshop", Json{{"level", 2}, {"xp", 0}, {"xp_next", 40}}}};
    return Json{{"buffs", Json::array({buff})}, {"trade", trade}};
}
