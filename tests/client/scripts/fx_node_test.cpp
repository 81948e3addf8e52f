/*
 * Runs FxNode on a simulated clock and checks how long it shows, when it frees itself and what
 * progress its painter receives. Each test gets a fresh layer under the scene root, spawns nodes
 * or delayed calls, then steps TestLoop in fixed frames. Timing checks sit just before and just
 * after a deadline, so step sizes and durations have to change together.
 */
#include "client/scripts/fx_node.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "engine/core/scene_tree.h"
#include "tests/support/test_loop.h"

namespace {

class FxNodeTest : public testing::Test {
  protected:
    void SetUp() override { layer = SceneTree::instance().root()->add<Node2D>("Actors"); }

    TestLoop loop;
    Node2D* layer = nullptr;
};

}  // namespace

TEST_F(FxNodeTest, APainterNodeRunsItsProgressOverItsTimeThenFreesItself) {
    std::vector<float> seen;
    FxNode* n = FxNode::spawn(
        layer, {12, 34}, 0.2,
        [&seen](FxNode& c, float t) {
            seen.push_back(t);
            c.draw_circle({}, 3.0f, Color());
        },
        6);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->position(), Vec2(12, 34));
    EXPECT_EQ(n->z_index(), 6);
    // 100 ms of a 200 ms life is progress 0.5; the 0.06 tolerance covers one 10 ms frame, worth
    // 0.05.
    loop.run_for(100, 10);
    n->commands();
    ASSERT_FALSE(seen.empty());
    EXPECT_NEAR(seen.back(), 0.5f, 0.06f);
    loop.run_for(90, 10);
    EXPECT_EQ(layer->child_count(), 1u);
    // This passes the 200 ms end and frees the node, so n must not be used below.
    loop.run_for(30, 10);
    EXPECT_EQ(layer->child_count(), 0u);
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_GE(seen[i], seen[i - 1]);
}

TEST_F(FxNodeTest, ADelayedNodeIsHiddenDuringItsDelayAndLivesDelayPlusItsTime) {
    float first_visible_t = -1.0f;
    FxNode* n = FxNode::spawn(layer, {}, 0.3, nullptr, 7, 0.5);
    EXPECT_EQ(n->z_index(), 7);
    EXPECT_TRUE(n->commands().empty());  // no painter: nothing drawn
    for (int ms = 0; ms < 490; ms += 10) {
        loop.frame(10);
        ASSERT_FALSE(n->is_visible()) << ms;
    }
    n->set_painter([&first_visible_t](FxNode&, float t) {
        if (first_visible_t < 0.0f) first_visible_t = t;
    });
    // 520 ms is 20 ms past the delay, about 0.07 of the 0.3 s life: progress counts from the end
    // of the delay.
    loop.run_for(30, 10);
    EXPECT_TRUE(n->is_visible());
    n->commands();
    EXPECT_LT(first_visible_t, 0.1f);
    loop.run_for(260, 10);
    EXPECT_EQ(layer->child_count(), 1u);
    loop.run_for(30, 10);
    EXPECT_EQ(layer->child_count(), 0u);
}

TEST_F(FxNodeTest, TimesFromOutsideAreHeldAndNoParentMakesNothing) {
    EXPECT_EQ(FxNode::spawn(nullptr, {}, 1.0, nullptr), nullptr);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_DOUBLE_EQ(FxNode::safe_seconds(nan), 0.0);
    EXPECT_DOUBLE_EQ(FxNode::safe_seconds(-3.0), 0.0);
    EXPECT_DOUBLE_EQ(FxNode::safe_seconds(1e12), FxNode::MAX_SECONDS);
    EXPECT_DOUBLE_EQ(FxNode::safe_seconds(2.5), 2.5);
    // Delay and life are each held to MAX_SECONDS, hence 2000 ms per second of it below.
    FxNode::spawn(layer, {}, 1e12, nullptr, 7, 1e12);
    loop.run_for(static_cast<int64_t>(FxNode::MAX_SECONDS * 2000) + 200, 100);
    EXPECT_EQ(layer->child_count(), 0u);
}

TEST_F(FxNodeTest, LaterRunsOnlyWhileItsLayerStillExists) {
    int ran = 0;
    FxNode::later(layer, 0.0, [&ran] { ++ran; });
    EXPECT_EQ(ran, 1);  // at once
    FxNode::later(nullptr, -1.0, [&ran] { ++ran; });
    EXPECT_EQ(ran, 2);
    FxNode::later(nullptr, 0.5, [&ran] { ++ran; });  // a positive wait needs a layer

    // Steps of 1, 10 and 100 let the total tell which callbacks ran.
    FxNode::later(layer, 0.5, [&ran] { ran += 10; });
    loop.run_for(480, 10);
    EXPECT_EQ(ran, 2);
    loop.run_for(40, 10);
    EXPECT_EQ(ran, 12);

    FxNode::later(layer, 0.5, [&ran] { ran += 100; });
    loop.run_for(200, 10);
    layer->queue_free();
    loop.run_for(600, 10);
    EXPECT_EQ(ran, 12);
    // The waits leave nothing behind.
    EXPECT_EQ(SceneTree::instance().root()->child_count(), 0u);
}
