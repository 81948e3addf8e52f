#include "tools/standin_server/local_profile.h"

Json LocalProfile::welcome_stats() {
    return Json{{"hp", 100},      {"hp_max", 100}, {"range", 1}, {"xp", 40},
                {"xp_next", 100}, {"level", 1},    {"mag", 12},  {"mag_max", 12}};
}

Json LocalProfile::welcome_profile() {
    Json buff = Json{{"kind", "move_pct"}, {"pct", 10}, {"left_s", 300}};
    return Json{{"buffs", Json::array({buff})}};
}
