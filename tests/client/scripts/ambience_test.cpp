/*
 * Checks how an ambience level becomes decibels, and how looping players and one-shots behave once
 * they are in the scene tree. The sound fixture writes short test streams and records what was
 * started, and the tests read that record through plays(). A looping player is handed over
 * unparented and starts on entering the tree, while a one-shot adds and removes its own node.
 */
#include "client/scripts/ambience.h"

#include <gtest/gtest.h>

#include <set>

#include "tests/client/scripts/sound_fixture.h"

namespace {

using AmbienceTest = SoundFixture;

}  // namespace

// The expected values multiply the level by an effects volume of 0.8: level 0.5 gives
// 20*log10(0.4) on top of BASE_DB.
TEST_F(AmbienceTest, LevelFollowsTheEffectsVolume) {
    EXPECT_NEAR(Ambience::db(1.0), Ambience::BASE_DB + 20 * std::log10(0.8), 1e-9);
    EXPECT_NEAR(Ambience::db(0.5), Ambience::BASE_DB + 20 * std::log10(0.4), 1e-9);
    EXPECT_EQ(Ambience::db(0.001), -80.0);
    EXPECT_EQ(Ambience::db(0.0), -80.0);
    Sound::set_volumes(0.0, 0.6);
    EXPECT_EQ(Ambience::db(1.0), -80.0);
}

TEST_F(AmbienceTest, LoopPlayerStartsSilentAtARandomPointWhenShown) {
    put_ogg(std::string(Ambience::DIR) + "wind.ogg", 3.0);
    put_ogg(std::string(Ambience::DIR) + "blip.ogg", 0.4);
    EXPECT_EQ(Ambience::loop_player("rain"), nullptr);
    EXPECT_EQ(Ambience::loop_player("../wind"), nullptr);

    std::set<int> tenths;
    for (int i = 0; i < 40; ++i) {
        auto p = Ambience::loop_player("wind");
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->name(), "Fundo_wind");
        EXPECT_EQ(p->volume_db(), -80.0);
        EXPECT_EQ(p->v, 0.0);
        EXPECT_TRUE(p->stream()->loop());
        EXPECT_FALSE(p->is_playing());
        // Entering the tree is what starts the player, so the last recorded play belongs to it
        // only from here on.
        auto* shown = SceneTree::instance().root()->add_child(std::move(p));
        const auto e = plays().back();
        EXPECT_GE(e.from_s, 0.0);
        EXPECT_LE(e.from_s, 2.5);
        // Buckets are quarter seconds: a start between 0 and 2.5 s falls in one of 0 to 10.
        tenths.insert(static_cast<int>(e.from_s * 4));
        SceneTree::instance().root()->remove_child(shown).reset();
    }
    EXPECT_GE(tenths.size(), 5u);  // spread over the stream, not always the start

    // Shorter than half a second past its start: from the beginning.
    SceneTree::instance().root()->add_child(Ambience::loop_player("blip"));
    // The stream lasts 0.4 s, less than the half second kept free at the end, so no room is left
    // for a random start.
    EXPECT_EQ(plays().back().from_s, 0.0);
    // Loops for ever.
    loop.run_for(2000, 50);
    EXPECT_TRUE(rec->voice(plays().back().voice).playing);
}

TEST_F(AmbienceTest, OneShotPlaysLouderAndFreesItselfWhenDone) {
    put_ogg(std::string(Ambience::DIR) + "trovao_2.ogg", 0.5);
    Ambience::one_shot("trovao_1", 0.9);  // missing: nothing
    EXPECT_TRUE(plays().empty());
    const size_t before = SceneTree::instance().root()->child_count();
    Ambience::one_shot("trovao_2", 0.9);
    Ambience::one_shot("trovao_2", 0.9);  // no 60 ms rule for one-shots
    ASSERT_EQ(plays().size(), 2u);
    EXPECT_NEAR(plays()[0].gain_db, Ambience::db(0.9) + 4.0, 1e-9);
    EXPECT_EQ(SceneTree::instance().root()->child_count(), before + 2);
    loop.run_for(600, 50);
    EXPECT_EQ(SceneTree::instance().root()->child_count(), before);
}
