/*
 * Checks the effects level, how tile names are sorted into kinds and ambient effects, and the
 * materials made from level and biome. The level runs from 0 (off) to 2 (high); it is read from a
 * user settings file on the first query and then held in static state until reset(). Tests that
 * touch it use the fixture, which clears both file and state, and they call reset() to play a
 * fresh run. The name, spacing and wind tables do not depend on the level and are tested without
 * the fixture.
 */
#include "client/scripts/scene_fx.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "engine/io/settings.h"
#include "engine/io/vfs.h"
#include "engine/render/material.h"

namespace {

// Removes the file and the held level both before and after each test. Clearing just one would not
// do: a held level hides the file, and a file left behind would set the level at the next query.
class SceneFxTest : public testing::Test {
  protected:
    void SetUp() override {
        Vfs::instance().remove_user(SceneFx::CFG);
        SceneFx::reset();
    }
    void TearDown() override {
        Vfs::instance().remove_user(SceneFx::CFG);
        SceneFx::reset();
    }
    // An ASSERT inside a helper leaves only the helper, so after a failed write the calling test
    // still runs on.
    static void write_cfg(std::string_view text) {
        ASSERT_TRUE(Vfs::instance().write_user(SceneFx::CFG, text));
    }
    static int64_t stored_level() {
        Settings s;
        // ASSERT needs a function that returns void, hence EXPECT. The default of -99 is no valid
        // level, so a missing key cannot pass for a stored one.
        EXPECT_TRUE(s.load(SceneFx::CFG));
        return s.get_int("fx", "level", -99);
    }
};

TEST_F(SceneFxTest, LevelDefaultsToHighWithoutAFile) {
    EXPECT_EQ(SceneFx::level(), SceneFx::HIGH);
    EXPECT_FALSE(Vfs::instance().user_exists(SceneFx::CFG));  // reading never writes
}

TEST_F(SceneFxTest, LevelIsReadOnceFromTheFile) {
    write_cfg("[\"fx\"]\n\"level\" = 0\n");
    EXPECT_EQ(SceneFx::level(), SceneFx::OFF);
    // A later change on disk does not reach the run: the first query decided.
    write_cfg("[\"fx\"]\n\"level\" = 1\n");
    EXPECT_EQ(SceneFx::level(), SceneFx::OFF);
}

TEST_F(SceneFxTest, StoredLevelsOutsideTheRangeOrOfAnotherKindFallBack) {
    struct Case {
        const char* text;
        int level;
    };
    // Numbers out of range go to the nearest end, 9 to 2 and -4 to 0. Text, a missing key or an
    // unreadable file gives the default of 2 instead.
    for (auto c : std::initializer_list<Case>{
             {"[\"fx\"]\n\"level\" = 9\n", 2},
             {"[\"fx\"]\n\"level\" = -4\n", 0},
             {"[\"fx\"]\n\"level\" = \"baixo\"\n", 2},
             {"[\"fx\"]\n\"outro\" = 1\n", 2},
             {"this is not a settings file", 2},
             {"[\"fx\"]\n\"level\" = 1\n", 1},
         }) {
        SCOPED_TRACE(c.text);
        // Without this the level of the previous case would still be held and the new text never
        // read.
        SceneFx::reset();
        write_cfg(c.text);
        EXPECT_EQ(SceneFx::level(), c.level);
    }
}

TEST_F(SceneFxTest, SetLevelLimitsStoresAndHoldsForTheRun) {
    struct Case {
        int given, held;
    };
    // The level is limited before it is held and before it is stored: 5 becomes 2 in both places.
    for (auto c : std::initializer_list<Case>{{5, 2}, {-1, 0}, {1, 1}, {0, 0}, {2, 2}}) {
        SCOPED_TRACE(c.given);
        SceneFx::set_level(c.given);
        EXPECT_EQ(SceneFx::level(), c.held);
        EXPECT_EQ(stored_level(), c.held);
        // A fresh run reads the stored value back.
        SceneFx::reset();
        EXPECT_EQ(SceneFx::level(), c.held);
    }
}

TEST_F(SceneFxTest, SetLevelWritesOnlyTheLevel) {
    write_cfg("[\"fx\"]\n\"level\" = 1\n\"extra\" = true\n[\"other\"]\n\"k\" = 1\n");
    // The file is written anew rather than merged, so the extra key and the other section
    // disappear.
    SceneFx::set_level(0);
    Settings s;
    ASSERT_TRUE(s.load(SceneFx::CFG));
    EXPECT_EQ(s.sections(), std::vector<std::string>{"fx"});
    EXPECT_EQ(s.keys("fx"), std::vector<std::string>{"level"});
}

TEST_F(SceneFxTest, SettingsCycleStepsDownAndWraps) {
    // The settings screen presses (level + 2) mod 3: High, Low, Off, High.
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        seen.push_back(SceneFx::level());
        // Adding 2 modulo 3 is one step down without a negative operand: 0 gives 2, whereas (0 -
        // 1) % 3 is -1 in C++.
        SceneFx::set_level((SceneFx::level() + 2) % 3);
    }
    EXPECT_EQ(seen, (std::vector<int>{2, 1, 0, 2}));
    // The names are indexed by level, so their order has to follow the level numbers.
    EXPECT_EQ(SceneFx::LEVEL_NAMES[0], "Desligado");
    EXPECT_EQ(SceneFx::LEVEL_NAMES[1], "Baixo");
    EXPECT_EQ(SceneFx::LEVEL_NAMES[2], "Alto");
}

TEST(SceneFxKinds, KindOfFollowsTheRuleOrder) {
    struct Case {
        const char* name;
        const char* kind;
    };
    // The first rule that matches decides, so moving a rule changes results. Pairs such as
    // agua_benta and agua_doce show that a shared beginning does not settle the kind.
    for (auto c : std::initializer_list<Case>{
             {"", ""},
             {"piso_lava", ""},  // NOT_FX wins over "_lava"
             {"rocha_lava", "lava"},
             {"lava_1_2", "lava"},
             {"sheol_rio_lava_3", "lava"},
             {"sheol_casa_1_0", "fire"},
             {"sheol_lava_pedra", "lava"},  // lava is tested before the sheol fire prefixes
             {"sheol_q_calcada_brasa", "fire"},
             {"fogueira", "fire"},
             {"agua_benta", ""},
             {"agua_doce", "water"},
             {"esg_agua_2", "water"},
             {"poca_oleo", ""},
             {"poca_de_chuva", "water"},
             {"arvore_canteiro", ""},
             {"arvore_grande_0_0", "plant"},
             {"flor_amarela", "plant"},
             {"nat_flor", "plant"},
             {"cint_pneu_fogo", ""},  // no list begins that way
             {"muro_tijolo", ""},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SceneFx::kind_of(c.name), c.kind);
    }
}

TEST(SceneFxKinds, ListsHoldTheirCounts) {
    // The sizes are pinned, so adding or removing a name in a list means changing its number here.
    EXPECT_EQ(SceneFx::LAVA.size(), 5u);
    EXPECT_EQ(SceneFx::FIRE.size(), 35u);
    EXPECT_EQ(SceneFx::WATER.size(), 18u);
    EXPECT_EQ(SceneFx::PLANTS.size(), 44u);
    EXPECT_EQ(SceneFx::NOT_FX.size(), 17u);
    // Every entry of a kind list classifies as its kind unless an earlier rule claims it.
    for (auto n : SceneFx::FIRE) {
        SCOPED_TRACE(std::string(n));
        // The lava rule runs before this one, so a fire name that also matched lava would fail
        // here.
        EXPECT_EQ(SceneFx::kind_of(n), "fire");
    }
    for (auto n : SceneFx::WATER) {
        SCOPED_TRACE(std::string(n));
        EXPECT_EQ(SceneFx::kind_of(n), "water");
    }
    for (auto n : SceneFx::PLANTS) {
        SCOPED_TRACE(std::string(n));
        EXPECT_EQ(SceneFx::kind_of(n), "plant");
    }
    for (auto n : SceneFx::NOT_FX) {
        SCOPED_TRACE(std::string(n));
        // Exclusion comes before the kind lists, so each of these names must give the empty kind
        // even where a kind list would match it.
        EXPECT_EQ(SceneFx::kind_of(n), "");
    }
}

TEST(SceneFxKinds, AmbientOf) {
    struct Case {
        const char* name;
        const char* ambient;
    };
    // The ambient effect is not derived from the kind: cint_pneu_fogo has no kind but still gets
    // "chama". Position in the name counts too, as nat_arvore_0_0 has leaves and nat_arvore_1_0
    // has none.
    for (auto c : std::initializer_list<Case>{
             {"esg_agua_2", "vapor"},  // before the plain water rule
             {"agua_doce", "agua"},
             {"nat_poca_1", "agua"},
             {"cint_pneu_fogo", "chama"},
             {"sheol_pneus", "chama"},
             {"sheol_pneus_2", ""},
             {"sheol_casa_1_0", "fumaca"},
             {"sheol_casa_desabada_1_0", "fumaca"},
             {"sheol_casa_2_0", ""},
             {"nat_arvore_0_0", "folhas"},
             {"nat_arvore_1_0", ""},
             {"parq_pinheiro_0_0", "folhas"},
             {"praia_palmeira_0_0", "folhas"},
             {"arbusto_0_0", ""},          // a plant, but not a tree
             {"arvore_canteiro_0_0", ""},  // not a plant at all
             {"", ""},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SceneFx::ambient_of(c.name), c.ambient);
    }
}

TEST(SceneFxKinds, AmbientSpacingAndWind) {
    // Copied into a vector so that the comparison covers the order of the entries as well as their
    // values.
    const std::vector<std::pair<std::string_view, int>> every(SceneFx::AMBIENT_EVERY.begin(),
                                                              SceneFx::AMBIENT_EVERY.end());
    EXPECT_EQ(every, (std::vector<std::pair<std::string_view, int>>{
                         {"agua", 14}, {"vapor", 30}, {"chama", 1}, {"fumaca", 1}, {"folhas", 3}}));
    struct Case {
        const char* biome;
        double wind;
    };
    // "caverna" also covers longer names such as caverna_funda, while "esgoto" has to match in
    // full: esgoto_norte gets the ordinary wind of 1.0.
    for (auto c : std::initializer_list<Case>{{"caverna_funda", 0.0},
                                              {"caverna", 0.0},
                                              {"esgoto", 0.0},
                                              {"esgoto_norte", 1.0},
                                              {"deserto", 1.4},
                                              {"litoral", 1.4},
                                              {"cidade", 1.0},
                                              {"", 1.0}}) {
        SCOPED_TRACE(c.biome);
        EXPECT_DOUBLE_EQ(SceneFx::wind_for(c.biome), c.wind);
    }
}

TEST_F(SceneFxTest, MaterialsAtEachLevel) {
    struct Case {
        int level;
        const char* biome;
        float strength;  // of lava, fire and water; < 0 when they carry no shader
        bool has_water;
        bool has_plant;
        float wind;
    };
    // Low scales both strength and wind by 0.6, so the desert's 1.4 becomes 0.84. Where there is
    // no wind, Low leaves out the plant material, while High keeps it with a wind of 0.
    for (auto c : std::initializer_list<Case>{
             {2, "cidade", 1.0f, true, true, 1.0f},
             {2, "deserto", 1.0f, true, true, 1.4f},
             {2, "caverna_funda", 1.0f, true, true, 0.0f},  // sways with no wind at High
             {1, "deserto", 0.6f, true, true, 1.4f * 0.6f},
             {1, "cidade", 0.6f, true, true, 0.6f},
             {1, "caverna_funda", 0.6f, true, false, 0.0f},
             {1, "esgoto", 0.6f, true, false, 0.0f},
             {0, "cidade", -1.0f, false, false, 0.0f},
         }) {
        SCOPED_TRACE(testing::Message() << c.level << " " << c.biome);
        SceneFx::set_level(c.level);
        // A leftover from an earlier map. materials() must replace it, or clear it when there is
        // no plant material, so the null check below cannot pass by accident.
        SceneFx::set_plant_material(Material::create("stale"));
        const auto m = SceneFx::materials(c.biome);
        ASSERT_TRUE(m.count("lava") && m.count("fire"));
        // With effects off, lava and fire still get materials, unshaded in the case of lava, but
        // with no shader name.
        if (c.strength < 0) {
            EXPECT_TRUE(m.at("lava")->unshaded());
            EXPECT_EQ(m.at("lava")->shader(), "");
            EXPECT_EQ(m.at("fire")->shader(), "");
        } else {
            for (const char* k : {"lava", "fire", "water"}) {
                SCOPED_TRACE(k);
                ASSERT_TRUE(m.count(k));
                EXPECT_EQ(m.at(k)->shader(), k);
                // The fallback of -1 matches no expected strength, so a parameter that was never
                // set fails the check.
                EXPECT_FLOAT_EQ(m.at(k)->param_float("strength", -1), c.strength);
            }
        }
        EXPECT_EQ(m.count("water") == 1, c.has_water);
        EXPECT_EQ(m.count("plant") == 1, c.has_plant);
        if (c.has_plant) {
            EXPECT_EQ(m.at("plant")->shader(), "sway");
            EXPECT_FLOAT_EQ(m.at("plant")->param_float("wind", -1), c.wind);
            // The same object, not a copy: a change made through plant_material() reaches the
            // material in the map's table.
            EXPECT_EQ(SceneFx::plant_material(), m.at("plant"));
        } else {
            EXPECT_EQ(SceneFx::plant_material(), nullptr);
        }
    }
}

TEST_F(SceneFxTest, MaterialsAreNewForEachMap) {
    // A map's materials may be changed (a sway pushed by walkers) without touching the next map's.
    const auto a = SceneFx::materials("cidade");
    const auto b = SceneFx::materials("cidade");
    // These compare pointers, so two materials with equal settings still count as different.
    EXPECT_NE(a.at("water"), b.at("water"));
    EXPECT_NE(a.at("plant"), b.at("plant"));
}

}  // namespace
