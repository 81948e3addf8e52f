/*
 * Builds the fixed JSON a new character starts from: a stats object and a profile object, made
 * afresh on each call and returned by value. The wounded stats are the welcome stats with hp
 * rewritten, so a new maximum carries over to both. LocalProgress copies parts of the profile into
 * its own record per user, so the keys and value types here must match what it reads.
 */
#include "tools/standin_server/local_profile.h"

#include <algorithm>

Json LocalProfile::welcome_stats() {
    return Json{{"hp", 100},      {"hp_max", 100}, {"range", 1}, {"xp", 40},
                {"xp_next", 100}, {"level", 1},    {"mag", 12},  {"mag_max", 12}};
}

Json LocalProfile::hurt_stats(int64_t pct) {
    Json stats = welcome_stats();
    // Multiplies before dividing, because pct / 100 in integers would give 0 for a share below
    // 100. With hp_max 100 a pct of 35 gives 3500 / 100 = 35; the clamp turns -5 into 0 and 250
    // into 100.
    stats["hp"] = jint(stats, "hp_max", 100) * std::clamp<int64_t>(pct, 0, 100) / 100;
    return stats;
}

Json LocalProfile::welcome_profile() {
    Json buff = Json{{"kind", "move_pct"}, {"pct", 10}, {"left_s", 300}};
    // Sets the general flag that LocalProgress::_raise looks for; the weapon ability below lacks
    // it and cannot be raised.
    auto general = [](const char* id, const char* name, int64_t level) {
        return Json{{"id", id},        {"name", name},
                    {"general", true}, {"level", level},
                    {"max_level", 5},  {"next_cost", 1},
                    {"locked", false}, {"text", "Habilidade de treino."}};
    };
    // A weapon ability the character's skill does not reach yet.
    Json weapon = Json{{"id", "tiro_de_execucao"},
                       {"name", "Tiro de Execução"},
                       {"locked", true},
                       {"skill_min", 3}};
    Json abilities = Json::array({general("golpe_pesado", "Golpe Pesado", 1),
                                  general("primeiros_socorros", "Primeiros Socorros", 1),
                                  general("fuga", "Fuga", 0), weapon});
    // A workshop hand a step past the beginner, so that the first leather recipes open.
    Json trade = Json{{"workshop", Json{{"level", 2}, {"xp", 0}, {"xp_next", 40}}}};
    // Attribute points to spread, a title that adds to the strength, and a first combat skill.
    Json base = Json{{"str", 5}, {"vit", 5}, {"def", 3}, {"spd", 4}, {"int", 2}};
    Json title_bonus = Json{{"str", 1}};
    Json attrs = base;
    // Equals base plus title_bonus, 5 + 1, written by hand: a change to either must be repeated
    // here.
    attrs["str"] = 6;
    Json summary = Json{{"atk", 4},   {"atk_max", 9}, {"hit_pct", 85},     {"attack_ms", 1200},
                        {"range", 5}, {"def", 3},     {"fire_red_pct", 0}, {"move_pct", 0}};
    Json skills = Json{{"pericia_armas_de_fogo", Json{{"level", 2}, {"xp", 5}, {"xp_next", 30}}}};
    return Json{{"buffs", Json::array({buff})},
                {"abilities", abilities},
                {"ability_points", 1},
                {"free", 3},
                {"attrs", attrs},
                {"base", base},
                {"title_bonus", title_bonus},
                {"summary", summary},
                {"skills", skills},
                {"trade", trade}};
}
