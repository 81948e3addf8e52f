#include "client/scripts/craft_ring.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/scene_tree.h"
#include "tests/support/test_loop.h"

namespace {

class CraftRingTest : public testing::Test {
  protected:
    CraftRing* ring() {
        if (!_ring) _ring = SceneTree::instance().root()->add<CraftRing>();
        return _ring;
    }
    // The commands of the ring as the next frame draws it.
    std::vector<DrawCommand> drawn() {
        ring()->queue_redraw();
        return ring()->commands();
    }
    TestLoop loop;

  private:
    CraftRing* _ring = nullptr;
};

}  // namespace

TEST_F(CraftRingTest, ASingleRunFillsWithTheClockAndStaysFull) {
    ring()->set_progress(5000, 5000);
    EXPECT_DOUBLE_EQ(ring()->fraction(), 0.0);
    Clock::advance(2000);
    EXPECT_DOUBLE_EQ(ring()->fraction(), 0.4);
    Clock::advance(3000);
    EXPECT_DOUBLE_EQ(ring()->fraction(), 1.0);
    Clock::advance(60000);
    EXPECT_DOUBLE_EQ(ring()->fraction(), 1.0);
    EXPECT_FALSE(ring()->looping());
}

TEST_F(CraftRingTest, ProgressIsClampedToTheRunAndARunLastsAtLeastOneMillisecond) {
    struct Case {
        int64_t left, total;
        double at_once, after_1ms;
    };
    for (const Case c : std::initializer_list<Case>{
             {0, 5000, 1.0, 1.0},        // nothing left: full at once
             {9000, 5000, 0.0, 0.0002},  // more left than the run: counts as the run
             {-5, 5000, 1.0, 1.0},       // never more than full
             {0, 0, 1.0, 1.0},           // no length: one millisecond
             {5, 0, 0.0, 1.0},
             {5, -40, 0.0, 1.0},
         }) {
        SCOPED_TRACE(testing::Message() << c.left << " of " << c.total);
        ring()->set_progress(c.left, c.total);
        EXPECT_NEAR(ring()->fraction(), c.at_once, 1e-9);
        Clock::advance(1);
        EXPECT_NEAR(ring()->fraction(), c.after_1ms, 1e-9);
    }
}

TEST_F(CraftRingTest, ACycleStartsPartlyDoneAndStartsOverEveryLength) {
    ring()->set_cycle(7000, 5000);
    EXPECT_TRUE(ring()->looping());
    EXPECT_DOUBLE_EQ(ring()->fraction(), 0.4);
    Clock::advance(2999);
    EXPECT_NEAR(ring()->fraction(), 0.9998, 1e-9);
    Clock::advance(1);
    EXPECT_DOUBLE_EQ(ring()->fraction(), 0.0);
    Clock::advance(6000);
    EXPECT_DOUBLE_EQ(ring()->fraction(), 0.2);
    // A negative time worked counts as none; a later single run stops looping.
    ring()->set_cycle(-300, 1000);
    EXPECT_DOUBLE_EQ(ring()->fraction(), 0.0);
    ring()->set_progress(500, 1000);
    EXPECT_FALSE(ring()->looping());
}

TEST_F(CraftRingTest, TheDiscHasARimABackAndAClockwiseSliceFromTheTop) {
    ring()->set_progress(1000, 1000);
    auto cmds = drawn();
    ASSERT_EQ(cmds.size(), 2u);  // empty: rim and back only
    EXPECT_EQ(cmds[0].kind, DrawKind::ELLIPSE);
    EXPECT_EQ(cmds[0].b, Vec2(7, 7));
    EXPECT_EQ(cmds[0].color, CraftRing::EDGE);
    EXPECT_EQ(cmds[1].b, Vec2(6, 6));
    EXPECT_EQ(cmds[1].color, CraftRing::BACK);

    struct Case {
        int64_t done_ms;
        size_t segments;
    };
    for (const Case c : std::initializer_list<Case>{{10, 2}, {500, 16}, {250, 8}, {999, 31}}) {
        SCOPED_TRACE(c.done_ms);
        ring()->set_progress(1000 - c.done_ms, 1000);
        cmds = drawn();
        ASSERT_EQ(cmds.size(), 3u);
        const DrawCommand& slice = cmds[2];
        EXPECT_EQ(slice.kind, DrawKind::POLYGON);
        EXPECT_EQ(slice.color, CraftRing::FILL);
        ASSERT_EQ(slice.points.size(), c.segments + 2);
        EXPECT_EQ(slice.points[0], Vec2(0, 0));
        EXPECT_NEAR(slice.points[1].x, 0.0f, 1e-5f);  // starts at the top
        EXPECT_NEAR(slice.points[1].y, -6.0f, 1e-5f);
        const double end = -M_PI / 2 + 2 * M_PI * c.done_ms / 1000.0;
        EXPECT_NEAR(slice.points.back().x, 6.0 * std::cos(end), 1e-4);
        EXPECT_NEAR(slice.points.back().y, 6.0 * std::sin(end), 1e-4);
    }
    // Half done ends at the bottom, by way of the right side.
    ring()->set_progress(500, 1000);
    cmds = drawn();
    EXPECT_NEAR(cmds[2].points[9].x, 6.0f, 1e-4f);
    EXPECT_NEAR(cmds[2].points.back().y, 6.0f, 1e-4f);
}

TEST_F(CraftRingTest, TheRingRedrawsItselfAsTimePasses) {
    ring()->set_progress(1000, 1000);
    ASSERT_EQ(ring()->commands().size(), 2u);
    Clock::advance(500);
    EXPECT_EQ(ring()->commands().size(), 2u);  // the clock alone redraws nothing
    loop.frame(16);
    // The frame asked for a redraw: the slice now shows.
    EXPECT_EQ(ring()->commands().size(), 3u);
}
