// Automatic play over a fake world screen on the manual clock: which creature hunting takes and
// when it gives one up, the health and death stops, gathering's answers to the server (matched
// on the server's own words while another language is shown), the switches between the modes,
// and exploring and roaming on small maps.
#include "client/scenes/world/auto_play.h"

#include <gtest/gtest.h>

#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/scenes/world/roam_search.h"
#include "tests/client/scenes/world/auto_play_fixture.h"

namespace {

using Creature = AutoPlayHost::Creature;

class AutoPlayTest : public AutoPlayFixture {};

// ---- Hunting -------------------------------------------------------------------------------

TEST_F(AutoPlayTest, HuntingTakesTheNearestCreatureThatMayBeHunted) {
    struct Case {
        const char* what;
        std::vector<Creature> creatures;
        std::vector<Vec2i> walls;
        int64_t chosen;  // -1: none
    };
    const Vec2i me{30, 20};
    auto c = [](int64_t i, Vec2i t, bool shown = true, bool on_screen = true, int64_t hp = 5,
                int64_t p = 0) { return Creature{i, t, shown, on_screen, hp, p}; };
    // Walls closing the tile (40, 20) off on every side.
    const std::vector<Vec2i> ring{{39, 19}, {40, 19}, {41, 19}, {39, 20},
                                  {41, 20}, {39, 21}, {40, 21}, {41, 21}};
    const std::vector<Case> cases{
        {"nearest wins", {c(1, {36, 20}), c(2, {33, 22})}, {}, 2},
        {"equal distance: the first listed", {c(3, {34, 20}), c(4, {26, 20})}, {}, 3},
        {"p=1 never, even within reach", {c(5, {31, 20}, true, true, 5, 1), c(6, {35, 20})}, {}, 6},
        {"hidden (dead) never", {c(7, {31, 20}, false), c(8, {35, 20})}, {}, 8},
        {"no hit points left never", {c(9, {31, 20}, true, true, 0), c(10, {35, 20})}, {}, 10},
        {"within reach even off the screen", {c(11, {31, 21}, true, false)}, {}, 11},
        {"out of reach only on the screen",
         {c(12, {33, 20}, true, false), c(13, {36, 20})},
         {},
         13},
        {"out of reach only with a path", {c(14, {40, 20}), c(15, {18, 20})}, ring, 15},
        {"nothing to hunt", {c(16, {32, 20}, true, true, 5, 1)}, {}, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        host = FakeAutoHost();
        host.open_map(60, 40);
        host.me = me;
        host.creatures = k.creatures;
        for (Vec2i w : k.walls)
            host.block(w);
        AutoPlay& a = make();
        a.set_hunting(true);
        host.instant_walks = false;
        decide();
        if (k.chosen < 0) {
            EXPECT_FALSE(host.target);
            EXPECT_TRUE(host.attacks.empty());
        } else {
            ASSERT_TRUE(host.target);
            EXPECT_EQ(*host.target, k.chosen);
            EXPECT_TRUE(host.following);
            EXPECT_EQ(host.attacks, std::vector<int64_t>{k.chosen});
        }
    }
}

TEST_F(AutoPlayTest, ACreatureComingWithinReachIsTakenOverTheChasedOne) {
    host.add_creature(1, {36, 20});
    AutoPlay& a = make();
    a.set_hunting(true);
    decide();
    ASSERT_EQ(host.target, 1);
    host.add_creature(2, {31, 19});
    decide();
    EXPECT_EQ(host.target, 2);
    EXPECT_EQ(host.attacks, (std::vector<int64_t>{1, 2}));
}

TEST_F(AutoPlayTest, AStuckTargetIsGivenUpAfterSixSecondsAndIgnoredForThirty) {
    host.add_creature(1, {36, 20});
    AutoPlay& a = make();
    a.set_hunting(true);
    host.instant_walks = false;
    decide();
    ASSERT_EQ(host.target, 1);
    // The chase gets no closer: kept up to 6 s after the last progress, dropped after.
    host.add_creature(2, {38, 20});
    for (int64_t n = 0; n < a.tuning().stuck_ms / a.tuning().tick_ms; ++n) {
        decide();
        ASSERT_EQ(host.target, 1) << n;
    }
    decide();
    EXPECT_FALSE(host.target);
    EXPECT_EQ(host.attacks.back(), -1);
    const int64_t given_up_at = Clock::ticks_ms();
    // At the next decision the other creature is taken; the first stays ignored for 30 s.
    decide();
    EXPECT_EQ(host.target, 2);
    host.creature(2)->shown = false;
    while (Clock::ticks_ms() + a.tuning().tick_ms < given_up_at + a.tuning().skip_ms) {
        decide();
        ASSERT_NE(host.target, 1) << Clock::ticks_ms() - given_up_at;
    }
    decide();
    EXPECT_EQ(host.target, 1);
}

TEST_F(AutoPlayTest, AFarTargetOffTheScreenIsDroppedAndOneComingCloserIsKept) {
    host.add_creature(1, {36, 20});
    AutoPlay& a = make();
    a.set_hunting(true);
    host.instant_walks = false;
    decide();
    ASSERT_EQ(host.target, 1);
    // Progress renews the 6 s.
    for (int step = 0; step < 4; ++step) {
        loop.run_for(3000);
        host.creature(1)->tile.x -= 1;
        decide();
        ASSERT_EQ(host.target, 1);
    }
    // Off the screen, still followed within 12 tiles, dropped beyond.
    host.creature(1)->on_screen = false;
    host.creature(1)->tile = {42, 20};
    decide();
    EXPECT_EQ(host.target, 1);
    host.creature(1)->tile = {43, 20};
    decide();
    EXPECT_EQ(host.attacks, (std::vector<int64_t>{1, -1}));
}

TEST_F(AutoPlayTest, LowHealthStopsEveryModeWithItsShareAndNoFiguresCountAsFull) {
    AutoPlay& a = make();
    Net::instance().my_stats = Json::object();
    a.set_hunting(true);
    a.set_exploring(true);
    host.instant_walks = false;
    decide();
    EXPECT_TRUE(a.hunting);
    EXPECT_TRUE(host.notices.empty());

    Net::instance().my_stats = Json{{"hp", 25}, {"hp_max", 100}};
    const int before = changes;
    decide();
    EXPECT_FALSE(a.any());
    EXPECT_EQ(changes, before + 1);
    ASSERT_EQ(host.notices.size(), 1u);
    EXPECT_EQ(host.notices[0], "Vida baixa (25%): automações desligadas.");
    // Stopping again says nothing more.
    a.stop_all("Você morreu: caça e exploração automáticas desligadas.");
    EXPECT_EQ(host.notices.size(), 1u);
    EXPECT_EQ(changes, before + 1);
}

TEST_F(AutoPlayTest, TheDeathStopEndsHuntingAndExploringButLeavesTheWalkAndTarget) {
    host.add_creature(1, {36, 20});
    AutoPlay& a = make();
    a.set_hunting(true);
    a.set_exploring(true);
    host.instant_walks = false;
    decide();
    ASSERT_EQ(host.target, 1);
    a.stop_all("Você morreu: caça e exploração automáticas desligadas.");
    EXPECT_FALSE(a.any());
    EXPECT_EQ(host.notices,
              std::vector<std::string>{"Você morreu: caça e exploração automáticas desligadas."});
    EXPECT_EQ(host.target, 1);
    // No decision runs any more.
    host.add_creature(2, {31, 20});
    decide();
    EXPECT_EQ(host.target, 1);
}

// ---- Gathering -----------------------------------------------------------------------------

class AutoGatherTest : public AutoPlayFixture {
  protected:
    void SetUp() override {
        AutoPlayFixture::SetUp();
        place();
        Net::instance().known_nodes = Json{{"rocha", true}, {"arvore", true}};
        Lang::instance().set_language("en", false);
    }
    // Two rocks, the nearer east of the player, and a tree farther than both.
    void place() {
        host = FakeAutoHost();
        host.open_map(60, 40);
        host.me = Vec2i{30, 20};
        host.map->nodes[{34, 20}] = "rocha";
        host.map->nodes[{20, 20}] = "rocha";
        host.map->nodes[{50, 30}] = "arvore";
    }
    AutoPlay& start(std::set<std::string> kinds) {
        AutoPlay& a = make();
        a.gather_kinds = std::move(kinds);
        a.set_gathering(true);
        return a;
    }
    // The walk to the node ends beside it and the player settles.
    void arrive_beside(Vec2i node) {
        host.me = node + Vec2i{-1, 0};
        host.last_step_ms = Clock::ticks_ms();
        loop.run_for(Net::instance().my_step_ms + AutoPlay::SETTLE_MS + 10);
        decide();
    }
    void refuse(const std::string& raw) {
        Net::instance().system_message.emit(false, Lang::instance().server(raw), raw);
    }
};

TEST_F(AutoGatherTest, TheNearestChosenNodeIsWalkedToAndGatheredAfterSettling) {
    start({"rocha"});
    decide();
    ASSERT_EQ(host.gather_walks, (std::vector<Vec2i>{{34, 20}}));
    EXPECT_TRUE(host.selection_shown);
    // Still walking: nothing sent.
    host.path = {{31, 20}};
    decide();
    EXPECT_TRUE(host.gathers.empty());
    host.path.clear();
    host.me = Vec2i{33, 20};
    host.last_step_ms = Clock::ticks_ms();
    decide();
    EXPECT_TRUE(host.gathers.empty()) << "sent before the player settled";
    arrive_beside({34, 20});
    EXPECT_EQ(host.gathers, (std::vector<Vec2i>{{34, 20}}));
}

TEST_F(AutoGatherTest, RefusalsAreReadInTheServersOwnWordsWhileEnglishIsShown) {
    ASSERT_TRUE(Lang::instance().is_en());
    // Without the mend the English words would hide the server's own.
    ASSERT_EQ(Lang::instance().server("Chegue ao lado do recurso para coletar."),
              "Stand next to the resource to gather it.");
    struct Case {
        const char* raw;
        bool resent, skipped, kind_off;
    };
    const std::vector<Case> cases{
        {"Chegue ao lado do recurso para coletar.", true, false, false},
        {"Chegue mais perto do recurso.", true, false, false},
        {"Este recurso está esgotado.", false, true, false},
        {"Você precisa de uma picareta.", false, true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.raw);
        place();
        AutoPlay& a = start({"rocha", "arvore"});
        decide();
        ASSERT_EQ(host.gather_walks.back(), (Vec2i{34, 20}));
        arrive_beside({34, 20});
        ASSERT_EQ(host.gathers.size(), 1u);
        refuse(k.raw);
        EXPECT_EQ(a.current_node().has_value(), !k.skipped);
        EXPECT_EQ(a.gather_kinds.count("rocha") == 0, k.kind_off);
        EXPECT_EQ(host.notices.size(), k.kind_off ? 1u : 0u);
        arrive_beside({34, 20});
        if (k.skipped) {
            // That decision took the next node: the other rock, or the tree once rocks are off.
            EXPECT_EQ(host.gathers.size(), 1u);
            EXPECT_EQ(host.gather_walks.back(), (k.kind_off ? Vec2i{50, 30} : Vec2i{20, 20}));
        } else {
            EXPECT_EQ(host.gathers, (std::vector<Vec2i>{{34, 20}, {34, 20}}));
        }
    }
}

TEST_F(AutoGatherTest, TheLastKindSwitchedOffStopsEverythingAfterItsNotice) {
    AutoPlay& a = start({"rocha"});
    decide();
    arrive_beside({34, 20});
    refuse("Você precisa de uma picareta.");
    EXPECT_FALSE(a.gathering);
    ASSERT_EQ(host.notices.size(), 1u);
    EXPECT_NE(host.notices[0].find("Você precisa de uma picareta."), std::string::npos)
        << host.notices[0];
    EXPECT_FALSE(host.selection_shown);
}

TEST_F(AutoGatherTest, ATranslatedTextStillMatchesWhenTheServerTextIsMissing) {
    AutoPlay& a = start({"rocha"});
    decide();
    arrive_beside({34, 20});
    Net::instance().system_message.emit(false, "Este recurso está esgotado.", "");
    EXPECT_FALSE(a.current_node());
    EXPECT_TRUE(a.gather_kinds.count("rocha"));
}

TEST_F(AutoGatherTest, RefusalsBeforeTheArrivalOrWhileNotGatheringCountForNothing) {
    AutoPlay& a = start({"rocha"});
    decide();
    refuse("Você precisa de uma picareta.");
    EXPECT_TRUE(a.gather_kinds.count("rocha"));
    EXPECT_TRUE(a.current_node());
}

TEST_F(AutoGatherTest, SilenceDepletionAndTheEndOfNodes) {
    AutoPlay& a = start({"rocha"});
    decide();
    arrive_beside({34, 20});
    // Results keep the node; silence for 7 s skips it.
    loop.run_for(5000);
    Net::instance().gathered.emit(Json{{"x", 34}, {"y", 20}});
    loop.run_for(5000);
    decide();
    EXPECT_EQ(a.current_node(), (Vec2i{34, 20}));
    loop.run_for(2500);
    decide();
    EXPECT_FALSE(a.current_node());
    decide();
    ASSERT_EQ(host.gather_walks.back(), (Vec2i{20, 20}));
    // A node the server reports used up while walking there is dropped and stays out.
    Net::instance().depleted.insert({20, 20});
    Net::instance().node_changed.emit({20, 20}, false);
    EXPECT_FALSE(a.current_node());
    decide();
    EXPECT_FALSE(a.gathering);
    EXPECT_EQ(host.notices,
              std::vector<std::string>{Lang::instance().t(std::string(AutoPlay::NO_NODES))});
}

TEST_F(AutoGatherTest, ANodeNotReachedInTimeIsSkipped) {
    AutoPlay& a = start({"rocha"});
    decide();
    host.me = Vec2i{30, 20};
    loop.run_for(a.tuning().give_up_ms + 10);
    decide();
    EXPECT_FALSE(a.current_node());
}

TEST_F(AutoGatherTest, TheSwitchesTakeTurns) {
    host.add_creature(1, {31, 20});
    AutoPlay& a = make();
    a.set_hunting(true);
    a.set_exploring(true);
    host.instant_walks = false;
    decide();
    ASSERT_EQ(host.target, 1);
    // Gathering on: the target is cleared and the other modes go off.
    a.gather_kinds = {"rocha"};
    a.set_gathering(true);
    EXPECT_TRUE(a.gathering);
    EXPECT_FALSE(a.hunting || a.exploring);
    EXPECT_EQ(host.attacks, (std::vector<int64_t>{1, -1}));
    EXPECT_EQ(host.gather_stops, 0);
    // Hunting on: gathering stops and says so to the server.
    a.set_hunting(true);
    EXPECT_FALSE(a.gathering);
    EXPECT_EQ(host.gather_stops, 1);
    // Gathering with no kind stays off and still sends the stop.
    a.gather_kinds.clear();
    a.set_gathering(true);
    EXPECT_FALSE(a.gathering);
    EXPECT_TRUE(a.hunting);
    EXPECT_EQ(host.gather_stops, 2);
}

TEST_F(AutoGatherTest, KindsHereCountTheNodesOfTheMapThatAreNotUsedUp) {
    AutoPlay& a = make();
    EXPECT_EQ(a.kinds_here(), (std::map<std::string, int>{{"arvore", 1}, {"rocha", 2}}));
    Net::instance().depleted.insert({20, 20});
    Net::instance().depleted.insert({50, 30});
    EXPECT_EQ(a.kinds_here(), (std::map<std::string, int>{{"arvore", 0}, {"rocha", 1}}));
    host.map.reset();
    EXPECT_TRUE(a.kinds_here().empty());
}

// ---- Exploring and roaming -----------------------------------------------------------------

TEST_F(AutoPlayTest, ExploringWalksTheRingsThenTheSearchesUntilAllIsSeen) {
    // A wall with one gap, and a portal whose surroundings are never entered.
    for (int y = 0; y < 40; ++y) {
        if (y != 30) host.block({45, y});
    }
    host.add_portal({2, 2, 2, 2});
    AutoPlay& a = make();
    a.set_exploring(true);
    EXPECT_FALSE(a.rings().empty());
    for (int n = 0; n < 400 && a.exploring; ++n)
        decide();
    EXPECT_FALSE(a.exploring);
    ASSERT_FALSE(host.notices.empty());
    EXPECT_EQ(host.notices.back(),
              "Exploração: mapa 100% descoberto (o que dá para alcançar sem passar por portais).");
    // Everything reachable without touching a portal's border was seen.
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 60; ++x) {
            if (host.map->blocked[size_t(y) * 60 + size_t(x)]) continue;
            if (RoamSearch::near_portal(*host.map, {x, y})) continue;
            ASSERT_TRUE(host.explored->is_seen(x, y)) << x << "," << y;
        }
    }
}

TEST_F(AutoPlayTest, ASmallMapHasNoRingsAndARingPointWithoutASpotIsPassedOver) {
    host.open_map(16, 8);
    host.me = Vec2i{2, 2};
    AutoPlay& a = make();
    a.set_exploring(true);
    EXPECT_TRUE(a.rings().empty());
    decide();
    // Straight to the search for unseen tiles.
    EXPECT_TRUE(host.go_tos.empty());
    EXPECT_NE(host.me, (Vec2i{2, 2}));

    // On a bigger map, the first ring point walled in all round is passed over in the same
    // decision for the next one.
    host.open_map(40, 20);
    host.me = Vec2i{20, 10};
    for (int y = 1; y <= 7; ++y) {
        for (int x = 23; x <= 29; ++x)
            host.block({x, y});
    }
    a.set_exploring(true);
    ASSERT_EQ(a.rings().front(), (Vec2i{26, 4}));
    decide();
    EXPECT_EQ(host.go_tos, (std::vector<Vec2i>{{31, 4}}));
}

TEST_F(AutoPlayTest, HuntingWithExploringExploresWhenNothingIsPursuedAndAloneItRoams) {
    AutoPlay& a = make();
    a.set_hunting(true);
    a.set_exploring(true);
    const size_t rings = a.rings().size();
    decide();
    EXPECT_LT(a.rings().size(), rings);
    EXPECT_TRUE(a.visited_cells().empty());
    a.set_exploring(false);
    decide();
    EXPECT_FALSE(a.visited_cells().empty());
}

TEST_F(AutoPlayTest, RoamingGoesToTheNearestUnvisitedCellAndStartsOverWhenAllAreVisited) {
    host.open_map(30, 12);
    host.me = Vec2i{5, 3};
    host.instant_walks = true;
    AutoPlay& a = make();
    a.set_hunting(true);
    decide();
    ASSERT_EQ(host.go_tos.size(), 1u);
    // The nearest unvisited cell is the one south; its centre is the walk's spot.
    EXPECT_EQ(host.go_tos[0], (Vec2i{5, 9}));
    EXPECT_TRUE(a.visited_cells().count({0, 0}));
    // Roaming on until every cell (3 x 2) was visited, then over again from here.
    for (int n = 0; n < 20; ++n)
        decide();
    EXPECT_LE(a.visited_cells().size(), 6u);
    EXPECT_GT(host.go_tos.size(), 6u);

    // Everything reachable in the own cell: nothing happens.
    host.open_map(30, 12, "cela");
    host.me = Vec2i{5, 3};
    for (int y = 0; y <= 6; ++y)
        host.block({10, y});
    for (int x = 0; x <= 10; ++x)
        host.block({x, 6});
    host.go_tos.clear();
    decide();
    EXPECT_TRUE(host.go_tos.empty());
    EXPECT_TRUE(host.path.empty());
}

TEST(RoamSearchTest, TheSearchStopsAfterItsLimitOfTiles) {
    ZoneMap map;
    map.width = 400;
    map.height = 400;
    map.blocked.assign(size_t(400) * 400, 0);
    Exploration seen("campo", 400, 400, "");
    std::fill(seen.seen.begin(), seen.seen.end(), 1);
    seen.seen[size_t(399) * 400 + 399] = 0;
    // The far corner is about 160,000 tiles into the search: out of range at 40,000.
    EXPECT_TRUE(
        RoamSearch::search(map, {0, 0}, 40000, RoamSearch::Goal::UNSEEN, nullptr, &seen).empty());
    const std::vector<Vec2i> all =
        RoamSearch::search(map, {0, 0}, 400 * 400, RoamSearch::Goal::UNSEEN, nullptr, &seen);
    ASSERT_EQ(all.size(), 798u);
    EXPECT_EQ(all.back(), (Vec2i{399, 399}));
    // A goal just inside the limit is found.
    seen.seen[size_t(399) * 400 + 399] = 1;
    seen.seen[size_t(0) * 400 + 150] = 0;
    EXPECT_EQ(
        RoamSearch::search(map, {0, 0}, 40000, RoamSearch::Goal::UNSEEN, nullptr, &seen).size(),
        150u);
}

TEST(RoamSearchTest, RingsRunClockwiseFromTheOutsideAndStartNearThePlayer) {
    // One ring on 40 x 20: x from 8 to 31 in steps of 18, y from 4 to 15 in steps of 10.
    EXPECT_EQ(RoamSearch::ring_plan(40, 20, {0, 0}),
              (std::vector<Vec2i>{
                  {8, 4}, {26, 4}, {31, 4}, {31, 14}, {31, 15}, {13, 15}, {8, 15}, {8, 5}}));
    // Started at the point nearest the player, the rest in order behind it.
    EXPECT_EQ(RoamSearch::ring_plan(40, 20, {30, 16}),
              (std::vector<Vec2i>{
                  {31, 15}, {13, 15}, {8, 15}, {8, 5}, {8, 4}, {26, 4}, {31, 4}, {31, 14}}));
    // Two rings on 60 x 40, the inner one last.
    const std::vector<Vec2i> two = RoamSearch::ring_plan(60, 40, {0, 0});
    EXPECT_EQ(two.back(), (Vec2i{26, 15}));
    // Too small for a ring.
    EXPECT_TRUE(RoamSearch::ring_plan(16, 30, {0, 0}).empty());
    EXPECT_TRUE(RoamSearch::ring_plan(30, 8, {0, 0}).empty());
}

}  // namespace
