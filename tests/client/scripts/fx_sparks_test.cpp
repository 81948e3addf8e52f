/*
 * Checks the particle effects of FxSparks: bursts, casings, smoke and rings. The makers are static
 * and hand back no node here, so the tests find the new node among the layer's children and read
 * its parts, gravity and draw commands. Start values are random within a range, so the checks test
 * bounds, or compare one frame with the next. Nodes go away while the loop runs, which makes a
 * kept pointer good only until the frame that ends its node.
 */
#include "client/scripts/fx_sparks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <numbers>
#include <vector>

#include "engine/core/scene_tree.h"
#include "tests/support/test_loop.h"

namespace {

class FxSparksTest : public testing::Test {
  protected:
    void SetUp() override { layer = SceneTree::instance().root()->add<Node2D>("Actors"); }

    // The particle nodes on the layer that are not being freed.
    std::vector<FxSparks*> nodes() const {
        // A node queued for deletion can still be a child until a later frame removes it, so it is
        // filtered out here. Tests that need the removal itself read child_count() instead.
        std::vector<FxSparks*> out;
        for (const auto& c : layer->children())
            if (auto* s = dynamic_cast<FxSparks*>(c.get()); s && !s->is_queued_for_deletion())
                out.push_back(s);
        return out;
    }
    // The size check is not fatal and an empty layer gives null, so callers assert the pointer
    // before using it.
    FxSparks* only() {
        auto all = nodes();
        EXPECT_EQ(all.size(), 1u);
        return all.empty() ? nullptr : all[0];
    }
    static std::vector<DrawCommand> drawn(FxSparks* s) {
        // A repaint is requested first so that the commands read next reflect the particles as
        // they are now.
        s->queue_redraw();
        return s->commands();
    }

    TestLoop loop;
    Node2D* layer = nullptr;
};

}  // namespace

TEST_F(FxSparksTest, ABurstThrowsItsCountOfParticlesInItsColourFromItsPoint) {
    struct Case {
        int n;
        bool dust;
        float size, gravity;
    };
    const Color gold = Color::from_hex("ffd060");
    for (const Case c : std::initializer_list<Case>{{3, false, 1, 120}, {16, true, 2, 60}}) {
        SCOPED_TRACE(testing::Message() << c.n << (c.dust ? " dust" : " sparks"));
        FxSparks::burst(layer, {40, 50}, gold, c.n, 90.0f, 0.2f, c.dust);
        // No frame runs between the two cases, so the first burst is still on the layer; the
        // newest child is the last one.
        FxSparks* s = nodes().back();
        EXPECT_EQ(s->position(), Vec2(40, 50));
        EXPECT_EQ(s->z_index(), FxSparks::Z);
        EXPECT_FLOAT_EQ(s->gravity(), c.gravity);
        ASSERT_EQ(s->parts().size(), static_cast<size_t>(c.n));
        // Life is drawn from 0.7 to 1 of the nominal 0.2 s, so 0.14 to 0.2, and speed from half to
        // the whole of 90. The small margins absorb float rounding.
        for (const FxSparks::Part& p : s->parts()) {
            EXPECT_EQ(p.color, gold);
            EXPECT_FLOAT_EQ(p.size, c.size);
            EXPECT_FLOAT_EQ(p.max, 0.2f);
            EXPECT_GE(p.life, 0.2f * 0.7f - 1e-6f);
            EXPECT_LE(p.life, 0.2f);
            EXPECT_GE(p.v.length(), 45.0f - 1e-3f);
            EXPECT_LE(p.v.length(), 90.0f + 1e-3f);
            EXPECT_EQ(p.p, Vec2());
        }
        // Every particle is drawn, fainter as its life runs down from 0.7 to 1 of the nominal.
        const auto cmds = drawn(s);
        ASSERT_EQ(cmds.size(), static_cast<size_t>(c.n));
        for (const DrawCommand& d : cmds) {
            EXPECT_EQ(d.kind, DrawKind::RECT);
            EXPECT_FLOAT_EQ(d.rect.size.x, c.size);
            EXPECT_GE(d.color.a, 0.7f - 1e-5f);
        }
    }
}

TEST_F(FxSparksTest, DustIsThrownOnlyUpwardWithinSeventyTwoDegreesOfStraightUp) {
    // Directions are random, so twenty full bursts give a sample large enough to reach the edges
    // of the cone.
    for (int i = 0; i < 20; ++i)
        FxSparks::burst(layer, {}, Color(), FxSparks::MAX_PARTS, 50.0f, 0.5f, true);
    const float limit = 72.0f * std::numbers::pi_v<float> / 180.0f + 1e-4f;
    for (FxSparks* s : nodes())
        for (const FxSparks::Part& p : s->parts()) {
            ASSERT_LT(p.v.y, 0.0f);
            // Screen y grows downward, so (0, -1) is straight up and the arc cosine of the dot
            // product is the angle away from it.
            ASSERT_LE(std::acos(p.v.normalized().dot(Vec2(0, -1))), limit);
        }
}

TEST_F(FxSparksTest, CountsAndLivesFromOutsideAreHeldToTheirBounds) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    FxSparks::burst(layer, {}, Color(), 1000000, 1e9f, 1e9f);
    FxSparks* big = nodes().back();
    EXPECT_EQ(big->parts().size(), static_cast<size_t>(FxSparks::MAX_PARTS));
    for (const FxSparks::Part& p : big->parts()) {
        EXPECT_LE(p.life, FxSparks::MAX_LIFE);
        EXPECT_LE(p.v.length(), FxSparks::MAX_SPEED + 1.0f);
    }
    // A negative count makes a node with no particles rather than no node; it stays until a frame
    // runs.
    FxSparks::burst(layer, {}, Color(), -4, nan, nan);
    EXPECT_TRUE(nodes().back()->parts().empty());
    // The ring's life is 1e9 s, so the final empty check also proves that a ring's life is held to
    // a bound.
    FxSparks::ring(layer, {}, Color(), nan, 1e9f);
    EXPECT_LE(nodes().back()->ring_alpha(), 1.0f);
    // The big burst is gone once its longest life is over.
    loop.run_for(static_cast<int64_t>(FxSparks::MAX_LIFE * 1000) + 100, 50);
    EXPECT_TRUE(nodes().empty());
}

TEST_F(FxSparksTest, ANodeFreesItselfInTheFirstFrameWithNothingAlive) {
    FxSparks::burst(layer, {}, Color(), 0, 60.0f, 0.3f);
    FxSparks::ring(layer, {}, Color(), 18.0f, 0.0f);
    EXPECT_EQ(nodes().size(), 2u);
    // The child count, unlike nodes(), includes nodes still waiting for deletion, so one frame
    // must both notice that nothing is alive and remove the node.
    loop.frame(16);
    EXPECT_EQ(layer->child_count(), 0u);

    // A burst lives no longer than its life.
    FxSparks::burst(layer, {}, Color(), 8, 60.0f, 0.3f);
    // The shortest life is 0.7 x 0.3 = 0.21 s, so at 200 ms the full eight must remain; 310 ms is
    // past the longest.
    loop.run_for(200, 10);
    ASSERT_EQ(nodes().size(), 1u);
    EXPECT_EQ(nodes()[0]->parts().size(), 8u);
    loop.run_for(110, 10);
    EXPECT_EQ(layer->child_count(), 0u);
}

TEST_F(FxSparksTest, ACasingFromAFlatShotRisesStraightUpAndVanishesAtItsLife) {
    FxSparks::casing(layer, {10, 10}, {1, 0});
    FxSparks* s = only();
    ASSERT_TRUE(s);
    ASSERT_EQ(s->parts().size(), 1u);
    const FxSparks::Part start = s->parts()[0];
    // The start speed is a fixed lift of 45 plus a sideways throw of 28 to 40. For a flat shot the
    // side is straight up, so both add to 73 to 85 and x stays 0.
    EXPECT_FLOAT_EQ(start.v.x, 0.0f);
    EXPECT_GE(-start.v.y, 73.0f - 1e-3f);
    EXPECT_LE(-start.v.y, 85.0f + 1e-3f);
    EXPECT_TRUE(start.long_bar);
    EXPECT_EQ(start.color, FxSparks::CASING);
    EXPECT_FLOAT_EQ(s->gravity(), 260.0f);
    // Drawn as a 2 x 1 bar whose corner is its point.
    const auto cmds = drawn(s);
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].rect, Rect2(0, 0, 2, 1));
    // The casing's life ends between 540 and 560 ms. Thrown this fast upward it would need about
    // 0.65 s to fall to its floor, so it vanishes in the air.
    loop.run_for(540, 10);
    EXPECT_EQ(nodes().size(), 1u);
    loop.run_for(20, 10);
    EXPECT_EQ(layer->child_count(), 0u);
}

TEST_F(FxSparksTest, ACasingBouncesOnItsFloorKeepingHalfItsSidewaysSpeedAndAThirdOfItsFall) {
    // A shot down the screen throws it sideways; it comes down on its floor before its end.
    FxSparks::casing(layer, {}, {0, 1});
    FxSparks* s = only();
    ASSERT_TRUE(s);
    bool bounced = false;
    for (int i = 0; i < 54 && !bounced; ++i) {
        // Taken by value, because the frame changes the particle and the bounce is judged against
        // its speed before that.
        const FxSparks::Part before = s->parts()[0];
        loop.frame(10);
        ASSERT_EQ(s->parts().size(), 1u);
        const FxSparks::Part& p = s->parts()[0];
        EXPECT_LE(p.p.y, 8.0f);
        // Falling before the frame and rising after it marks the bounce. The pull is added before
        // the reversal: a fall of 75 becomes 77.6 and returns as -27.16.
        if (p.v.y < 0.0f && before.v.y > 0.0f) {
            bounced = true;
            EXPECT_FLOAT_EQ(p.p.y, 8.0f);
            // 35 % of the fall after this frame's pull, half the sideways speed.
            EXPECT_NEAR(p.v.y, -0.35f * (before.v.y + 260.0f * 0.01f), 1e-3f);
            EXPECT_NEAR(p.v.x, 0.5f * before.v.x, 1e-4f);
        }
    }
    EXPECT_TRUE(bounced);
}

TEST_F(FxSparksTest, ACasingIsThrownToTheUpperSideOfTheShot) {
    struct Case {
        Vec2 toward;
        Vec2 side;
    };
    // The expected side is the shot turned a quarter, (x, y) to (y, -x), and flipped if that
    // points down: (-1, 0) gives (0, 1), which becomes (0, -1).
    for (const Case c : std::initializer_list<Case>{
             {{1, 0}, {0, -1}}, {{-1, 0}, {0, -1}}, {{0, 1}, {1, 0}}, {{0, -1}, {-1, 0}}}) {
        SCOPED_TRACE(testing::Message() << c.toward.x << "," << c.toward.y);
        FxSparks::casing(layer, {}, c.toward);
        // Taking off the lift leaves the sideways throw, and normalizing removes its random speed.
        const Vec2 v = nodes().back()->parts()[0].v - Vec2(0, -45);
        EXPECT_NEAR(v.normalized().x, c.side.x, 1e-5f);
        EXPECT_NEAR(v.normalized().y, c.side.y, 1e-5f);
    }
}

TEST_F(FxSparksTest, SmokePuffsRiseAndSwellTowardOnePointSixTimesTheirSize) {
    FxSparks::smoke(layer, {}, {1, 0});
    FxSparks* s = only();
    ASSERT_TRUE(s);
    EXPECT_FLOAT_EQ(s->gravity(), -14.0f);
    ASSERT_EQ(s->parts().size(), 3u);
    for (const FxSparks::Part& p : s->parts()) {
        EXPECT_TRUE(p.grow);
        EXPECT_EQ(p.color, FxSparks::SMOKE);
        EXPECT_LT(p.v.y, 0.0f);
        EXPECT_GT(p.v.x, 2.0f);  // drifts along the shot
    }
    float widest = 0.0f;
    // The condition is tested before s is used, so the loop stops in the pass after the node goes
    // and never draws a freed one.
    while (!nodes().empty()) {
        for (const DrawCommand& d : drawn(s)) {
            EXPECT_EQ(d.kind, DrawKind::ELLIPSE);
            EXPECT_GE(d.b.x, 3.0f - 1e-4f);
            EXPECT_LE(d.b.x, 4.8f + 1e-4f);
            widest = std::max(widest, d.b.x);
        }
        loop.frame(10);
    }
    // The bounds in the loop would also hold for puffs that never swell; this requires them to
    // come close to 3 x 1.6 = 4.8.
    EXPECT_GT(widest, 4.6f);
}

TEST_F(FxSparksTest, ARingGrowsWhileItFades) {
    FxSparks::ring(layer, {5, 5}, Color::from_hex("80c0ff"), 18.0f, 0.35f);
    FxSparks* s = only();
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->parts().empty());
    // Seven frames of 25 ms are half of 0.35 s: the radius is half of 18 and the opacity has
    // dropped to 0.5.
    loop.run_for(175, 25);
    EXPECT_NEAR(s->ring_radius(), 9.0f, 1e-3f);
    const auto cmds = drawn(s);
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].kind, DrawKind::ELLIPSE);
    EXPECT_FALSE(cmds[0].filled);
    EXPECT_EQ(cmds[0].segments, 20);
    EXPECT_NEAR(cmds[0].b.x, 9.0f, 1e-3f);
    EXPECT_NEAR(cmds[0].color.a, 0.5f, 1e-3f);
    loop.run_for(200, 25);
    EXPECT_EQ(layer->child_count(), 0u);
}

TEST_F(FxSparksTest, NothingIsMadeWithoutALayerAndAFreedLayerTakesItsSparksAlong) {
    FxSparks::burst(nullptr, {}, Color(), 5, 10.0f, 1.0f);
    FxSparks::smoke(nullptr, {}, {1, 0});
    FxSparks::casing(nullptr, {}, {1, 0});
    FxSparks::ring(nullptr, {}, Color(), 5.0f, 1.0f);
    FxSparks::burst(layer, {}, Color(), 5, 10.0f, 1.0f);
    loop.frame(16);
    layer->queue_free();
    loop.run_for(200, 16);
    EXPECT_EQ(SceneTree::instance().root()->child_count(), 0u);
}
