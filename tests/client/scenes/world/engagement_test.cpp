// Choosing, engaging and following targets on the world screen: taps on creatures, players
// and plain ground, the attack press with and without a target, the follow press, and the
// creatures that must not be chosen (dead, walled off, out of the search).
#include "client/scenes/world/engagement.h"

#include <gtest/gtest.h>

#include "client/core/lang.h"
#include "client/core/text_format.h"
#include "client/ui/notify_feed.h"
#include "tests/client/scenes/world/combat_fixture.h"

namespace {

const std::string NOTHING_NEAR =
    "» Nenhuma criatura por perto. Toque numa criatura para escolher o alvo.";

class EngagementTest : public CombatFixture {
  protected:
    size_t notices() const { return w->notify_feed()->line_count(); }
    std::string last_notice() const {
        NotifyFeed* feed = w->notify_feed();
        return feed->line_count() ? feed->line_text(feed->line_count() - 1) : "";
    }
};

}  // namespace

TEST_F(EngagementTest, ATapAttacksACreatureGroundStopsItAndAnotherPlayerIsChosenSilently) {
    enter();
    loop.frame(10);
    CreatureView* wolf = creature(701, rel(2, 1));
    tap(rel(2, 1));
    EXPECT_EQ(w->target(), wolf);
    EXPECT_EQ(w->target_marker()->color(), World::SELECT_RED);
    ASSERT_EQ(attacks(1).size(), 1u);
    EXPECT_EQ(jint(attacks()[0], "i"), 701);

    tap(rel(-3, 0));
    EXPECT_EQ(w->target(), nullptr);
    ASSERT_EQ(attacks(2).size(), 2u);
    EXPECT_TRUE(jget(attacks()[1], "i").is_null());

    PlayerView* bia = player("s-bia", 42, rel(0, 2));
    tap(rel(0, 2));
    EXPECT_EQ(w->target(), bia);
    EXPECT_EQ(w->target_marker()->color(), World::SELECT_GREEN);
    EXPECT_EQ(attacks().size(), 2u);
}

TEST_F(EngagementTest, ATapOnACreatureThatJustDiedChoosesNothingButItStillBlocksSteps) {
    enter();
    loop.frame(10);
    CreatureView* wolf = creature(702, rel(1, 0));
    push("DIED", Json{{"i", 702}});
    ASSERT_FALSE(wolf->is_visible());
    tap(rel(1, 0));
    EXPECT_EQ(w->target(), nullptr);
    EXPECT_TRUE(attacks().empty());
    // Until it vanishes, the body still stands in the way of a step.
    EXPECT_EQ(w->_creature_at(rel(1, 0)), wolf);
    w->_predict_step("e");
    EXPECT_EQ(w->_me->tile, START);
}

TEST_F(EngagementTest, TheAttackPressPicksTheNearestStandingCreatureWithinTwelveTiles) {
    enter();
    loop.frame(10);
    struct Case {
        Vec2i at;
        bool engaged;
    };
    for (const Case c : {Case{rel(12, -5), true}, Case{rel(-13, 0), false}, Case{rel(7, 12), true},
                         Case{rel(2, 13), false}}) {
        SCOPED_TRACE(testing::Message() << c.at.x - START.x << "," << c.at.y - START.y);
        const size_t before = notices();
        CreatureView* view = creature(720, c.at);
        w->_on_attack_pressed();
        if (c.engaged) {
            EXPECT_EQ(w->target(), view);
            EXPECT_TRUE(w->_following);
            EXPECT_EQ(notices(), before);
        } else {
            // (The feed folds a repeated line into the one shown.)
            EXPECT_EQ(w->target(), nullptr);
            EXPECT_GE(notices(), 1u);
            EXPECT_EQ(last_notice(), NOTHING_NEAR);
        }
        w->_clear_target();
        push("CREATURE_VANISH", Json{{"i", 720}});
    }
    // Engaged twice, cleared twice: nothing went out for the two beyond the search.
    const std::vector<Json> sent = attacks(4);
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(jint(sent[0], "i"), 720);
    EXPECT_TRUE(jget(sent[1], "i").is_null());

    // No creature at all; a dead one nearer than a standing one is passed over; the press
    // without follow does not walk.
    w->_on_attack_pressed();
    EXPECT_EQ(last_notice(), NOTHING_NEAR);
    creature(731, rel(1, 0));
    CreatureView* far = creature(732, rel(5, 5));
    push("DIED", Json{{"i", 731}});
    w->_on_attack_pressed(false);
    EXPECT_EQ(w->target(), far);
    EXPECT_FALSE(w->_following);
}

TEST_F(EngagementTest, AStayingCreatureIsChosenButNotFollowedAndAWalledOffOneIsNotEngaged) {
    enter();
    loop.frame(10);
    CreatureView* post = creature(740, rel(4, 0), Json{{"p", 1}});
    w->_engage(post);
    EXPECT_EQ(w->target(), post);
    EXPECT_FALSE(w->_following);
    ASSERT_EQ(attacks(1).size(), 1u);

    // A creature inside a closed ring of walls, out of reach: not engaged, and when it was
    // the target it stops being one.
    const Vec2i caged = rel(6, 4);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (dx || dy) block(caged + Vec2i{dx, dy});
    CreatureView* inside = creature(741, caged);
    w->_clear_target();
    tap(caged);
    EXPECT_EQ(w->target(), nullptr);
    w->_set_target(inside);
    w->_engage(inside);
    EXPECT_EQ(w->target(), nullptr);
    // Within reach the wall does not matter.
    push("STATS", Json{{"hp", 10}, {"hp_max", 10}, {"range", 6}});
    w->_engage(inside);
    EXPECT_EQ(w->target(), inside);
}

TEST_F(EngagementTest, TheAttackPressOnATargetRepeatsTheAttackAndTurnsAPlayersRingRed) {
    enter();
    loop.frame(10);
    w->_on_follow_pressed();  // no target: nothing
    EXPECT_FALSE(w->_following);

    PlayerView* bia = player("s-bia", 42, rel(3, 0));
    w->_set_target(bia);
    w->_on_attack_pressed();
    EXPECT_EQ(w->target_marker()->color(), World::SELECT_RED);
    ASSERT_EQ(attacks(1).size(), 1u);
    EXPECT_EQ(jint(attacks()[0], "p"), 42);

    // A player can be followed by the press, and the press switches it back.
    w->_path = {rel(1, 0)};
    w->_on_follow_pressed();
    EXPECT_TRUE(w->_following);
    EXPECT_TRUE(w->_path.empty());
    EXPECT_EQ(w->_follow_next_ms, 0);
    w->_on_follow_pressed();
    EXPECT_FALSE(w->_following);

    // The end of a duel drops a player target, never a creature one.
    push("DUEL", Json{{"on", 0}});
    EXPECT_EQ(w->target(), nullptr);
    CreatureView* wolf = creature(750, rel(1, 1));
    w->_set_target(wolf);
    w->_on_attack_pressed();
    push("DUEL", Json{{"on", 0}});
    EXPECT_EQ(w->target(), wolf);
    const std::vector<Json> sent = attacks(3);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(jint(sent[1], "i"), 750);
    EXPECT_EQ(jint(sent[2], "i"), 750);
}

namespace {

class StandinFightTest : public EngagementTest {
  protected:
    void SetUp() override {
        with_zone_creatures = true;
        EngagementTest::SetUp();
    }
    std::vector<Json> hits;
    std::vector<int64_t> died, vanished;
};

}  // namespace

TEST_F(StandinFightTest, TheZonesCreaturesFightBackDieVanishAndLeaveLootAndAStopStopsThem) {
    enter();
    net->hit.connect([this](const Json& h) { hits.push_back(h); });
    net->died.connect([this](int64_t i) { died.push_back(i); });
    net->creature_vanished.connect([this](int64_t i) { vanished.push_back(i); });
    ASSERT_EQ(w->_creature_views.size(), 3u);
    for (const auto& [i, view] : w->_creature_views)
        EXPECT_LE(std::max(std::abs(view->tile.x - START.x), std::abs(view->tile.y - START.y)), 4);

    // A fight begun and stopped at once: no blow comes after the stop has landed.
    CreatureView* spider = w->_creature_views.at(9003);
    w->_set_target(spider);
    w->_clear_target();
    loop.run_until_real([] { return false; }, 2 * LocalFights::BLOW_MS + 100);
    EXPECT_TRUE(hits.empty());

    CreatureView* wolf = w->_creature_views.at(9001);
    w->_set_target(wolf);
    ASSERT_TRUE(loop.run_until_real([&] { return !vanished.empty(); }, 8000));
    // Every kind of blow in turn, one of them blinding the own player.
    std::vector<std::string> kinds;
    for (const Json& h : hits) {
        std::string k = "plain";
        for (const char* flag : {"crit", "miss", "dot", "blind_ms", "area"})
            if (jhas(h, flag)) k = flag;
        kinds.push_back(k);
    }
    ASSERT_GE(kinds.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(kinds.begin(), kinds.begin() + 6),
              (std::vector<std::string>{"plain", "crit", "miss", "dot", "blind_ms", "area"}));
    EXPECT_EQ(jint(hits[4], "t"), my_i);
    EXPECT_EQ(jint(hits.back(), "hp"), 0);
    EXPECT_EQ(died, std::vector<int64_t>{9001});
    EXPECT_EQ(vanished, std::vector<int64_t>{9001});
    EXPECT_EQ(w->_creature_views.count(9001), 0u);
    EXPECT_EQ(w->target(), nullptr);
    const std::string xp = TextFormat::fill(Lang::instance().t("+%d de XP"), LocalFights::LOOT_XP);
    auto has_xp = [&] {
        NotifyFeed* feed = w->notify_feed();
        for (size_t k = 0; k < feed->line_count(); ++k)
            if (feed->line_text(k) == xp) return true;
        return false;
    };
    EXPECT_TRUE(loop.run_until_real(has_xp, 3000));
}
