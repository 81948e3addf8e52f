/*
 * Checks the staged fight against the loaded GameData tables. The bag's rows are looked up first,
 * then the creatures placed around tile (10, 10), and last the hits those creatures deal. GameData
 * is one shared instance, so the test resets and loads it before use and resets it again at the
 * end.
 */
#include "tools/standin_server/standin_combat.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "client/core/game_data.h"
#include "client/scripts/grenade_fx.h"
#include "client/scripts/projectile_fx.h"

// The staged fight must match the shared tables the client reads: the bag's weapons shoot what
// a player expects, and every scripted creature is a known type with its manner of attack.
TEST(StandinCombat, TheBagAndTheCreaturesAreOfTheSharedTables) {
    GameData::instance().reset();
    GameData::instance().load();
    std::set<std::string> kinds;
    bool grenades = false;
    for (const Json& row : StandinCombat::inventory()) {
        const std::string id = jstr(row, "item_id");
        SCOPED_TRACE(id);
        EXPECT_TRUE(GameData::instance().item(id).is_object());
        EXPECT_GT(jint(row, "qty"), 0);
        // Kinds pile up over the whole bag, so one weapon of each required kind is enough and
        // further kinds do no harm.
        kinds.insert(ProjectileFx::kind_for_weapon(id));
        if (GrenadeFx::style_of(id) == "frag" && id == "granada") grenades = true;
    }
    EXPECT_TRUE(kinds.count("bullet") && kinds.count("pellet") && kinds.count("arrow"));
    EXPECT_TRUE(grenades);

    const Json creatures = StandinCombat::creatures_at(10, 10);
    ASSERT_FALSE(creatures.empty());
    std::set<std::string> styles;
    bool gunman = false;
    for (const Json& c : creatures) {
        const Json& type = GameData::instance().creature(jstr(c, "t"));
        SCOPED_TRACE(jstr(c, "t"));
        ASSERT_TRUE(type.is_object());
        if (jhas(type, "attack_fx")) styles.insert(jstr(type, "attack_fx"));
        if (jstr(type, "projectile") == "bullet") gunman = true;
        EXPECT_NE(std::make_pair(jint(c, "x"), jint(c, "y")),
                  std::make_pair(int64_t{10}, int64_t{10}));
    }
    EXPECT_GE(styles.size(), 3u);
    EXPECT_TRUE(gunman);

    // The creatures take turns; the gunman's blows name their projectile.
    std::set<int64_t> attackers;
    // Turn n must be dealt by creatures[n], so list order is attack order. The set catches two
    // creatures sharing a number, which the check per turn would let through.
    for (int64_t turn = 0; turn < static_cast<int64_t>(creatures.size()); ++turn) {
        const Json hit = StandinCombat::hit_of(turn, 7);
        EXPECT_EQ(jint(hit, "t"), 7);
        attackers.insert(jint(hit, "a"));
        const Json& c = creatures[static_cast<size_t>(turn)];
        EXPECT_EQ(jint(hit, "a"), jint(c, "i"));
        // Every shooter is expected to name "bullet", so a creature with another projectile fails
        // here.
        const bool shoots = jstr(GameData::instance().creature(jstr(c, "t")), "projectile") != "";
        EXPECT_EQ(jstr(hit, "proj"), shoots ? "bullet" : "");
    }
    EXPECT_EQ(attackers.size(), creatures.size());
    GameData::instance().reset();
}
