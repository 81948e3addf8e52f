/*
 * Checks the floor stains of FxStain: how they fade, how their blobs are shaped and how their
 * number is limited. Stains are spawned on a ground node and counted in one total shared by all
 * floors, which the tests read through live_count(). That total has to fall when a stain ends,
 * when the cap pushes it out and when its floor is freed; otherwise old stains would use up the
 * room of new ones.
 */
#include "client/scripts/fx_stain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

#include "engine/core/scene_tree.h"
#include "tests/support/test_loop.h"

namespace {

class FxStainTest : public testing::Test {
  protected:
    void SetUp() override { ground = SceneTree::instance().root()->add<Node2D>("Lots"); }
    static std::vector<DrawCommand> drawn(FxStain* s) {
        s->queue_redraw();
        return s->commands();
    }

    TestLoop loop;
    Node2D* ground = nullptr;
};

}  // namespace

TEST_F(FxStainTest, AStainStaysSixSecondsThenFadesOverOneAndAHalfAndGoes) {
    FxStain* s = FxStain::spawn(ground, {30, 40}, 5.0f, FxStain::RED, false);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->position(), Vec2(30, 40));
    EXPECT_EQ(s->z_index(), 0);
    loop.run_for(5950, 50);
    EXPECT_FLOAT_EQ(s->modulate().a, 1.0f);
    // The fade starts at 6 s, so 6.75 s is 0.75 of 1.5 s, opacity 0.5. At 7.45 s about 0.03 is
    // left, and 7.55 s is past the end.
    loop.run_for(800, 50);  // 6.75 s: half way out
    EXPECT_NEAR(s->modulate().a, 0.5f, 0.05f);
    loop.run_for(700, 50);
    EXPECT_NEAR(s->modulate().a, 0.0f, 0.05f);
    loop.run_for(100, 50);
    EXPECT_EQ(ground->child_count(), 0u);
    EXPECT_EQ(FxStain::live_count(), 0u);
}

TEST_F(FxStainTest, BlobsGrowWithTheRadiusLieFlatAndKeepTheirShapeAcrossRepaints) {
    // The first blob's half-width is 0.7 of the radius: 5 gives 3.5 and 9 gives 6.3. A radius of
    // 0.5 would give 0.35 and is raised to 0.8.
    struct Case {
        float radius;
        bool glow;
        size_t blobs;
        float first;
    };
    for (const Case c :
         std::initializer_list<Case>{{2, false, 2, 1.4f},
                                     {5, false, 3, 3.5f},
                                     {9, false, 5, 6.3f},
                                     {0.5f, false, 1, 0.8f},  // never thinner than 0.8 px
                                     {5, true, 3, 3.5f}}) {
        SCOPED_TRACE(testing::Message() << c.radius << (c.glow ? " glow" : ""));
        const Color green = Color::from_hex("2e6a14");
        FxStain* s = FxStain::spawn(ground, {}, c.radius, green, c.glow);
        loop.frame(16);
        const auto cmds = drawn(s);
        // Glow adds one pale halo to each blob, so the command count doubles.
        ASSERT_EQ(cmds.size(), c.blobs * (c.glow ? 2 : 1));
        std::vector<DrawCommand> bodies;
        for (const DrawCommand& d : cmds) {
            EXPECT_EQ(d.kind, DrawKind::ELLIPSE);
            EXPECT_TRUE(d.filled);
            EXPECT_NEAR(d.b.y, d.b.x * 0.55f, 1e-5f);
            // Opacity tells the two apart: bodies are drawn at 0.85, halos at 0.2.
            if (d.color.a > 0.5f) {
                EXPECT_EQ(d.color, green.with_alpha(0.85f));
                bodies.push_back(d);
            } else {
                EXPECT_EQ(d.color, green.lightened(0.4f).with_alpha(0.2f));
            }
        }
        ASSERT_EQ(bodies.size(), c.blobs);
        EXPECT_NEAR(bodies[0].b.x, c.first, 1e-5f);
        for (const DrawCommand& d : bodies) {
            EXPECT_LE(std::abs(d.a.x), 0.6f * c.radius + 1e-5f);
            EXPECT_LE(std::abs(d.a.y), 0.3f * c.radius + 1e-5f);
        }
        // The same blobs come back on every repaint.
        const auto again = drawn(s);
        ASSERT_EQ(again.size(), cmds.size());
        for (size_t i = 0; i < cmds.size(); ++i) {
            EXPECT_EQ(again[i].a, cmds[i].a);
            EXPECT_EQ(again[i].b, cmds[i].b);
        }
        s->queue_free();
    }
}

TEST_F(FxStainTest, TheFloorHoldsAtMostItsCapTheOldestGoingFirst) {
    EXPECT_EQ(FxStain::spawn(nullptr, {}, 2, FxStain::RED, false), nullptr);
    std::vector<FxStain*> made;
    // No frame runs while spawning, so the cap has to work inside spawn itself. Each x is the
    // spawn index, which identifies the survivors later.
    for (size_t i = 0; i < FxStain::MAX_STAINS + 30; ++i)
        made.push_back(FxStain::spawn(ground, {static_cast<float>(i), 0}, 2, FxStain::RED, false));
    EXPECT_EQ(FxStain::live_count(), FxStain::MAX_STAINS);
    // These pointers are read before the next frame, which destroys the 30 stains.
    for (size_t i = 0; i < 30; ++i)
        EXPECT_TRUE(made[i]->is_queued_for_deletion()) << i;
    EXPECT_FALSE(made[30]->is_queued_for_deletion());
    loop.frame(16);
    EXPECT_EQ(ground->child_count(), FxStain::MAX_STAINS);
    // With the first 30 removed, the oldest remaining child is number 30, at x = 30.
    EXPECT_FLOAT_EQ(static_cast<Node2D*>(ground->child(0))->position().x, 30.0f);

    // Stains that went with their floor no longer count.
    ground->queue_free();
    loop.frame(16);
    EXPECT_EQ(FxStain::live_count(), 0u);
    Node2D* other = SceneTree::instance().root()->add<Node2D>("Lots2");
    EXPECT_TRUE(FxStain::spawn(other, {}, 2, FxStain::RED, false));
    EXPECT_EQ(FxStain::live_count(), 1u);
}
