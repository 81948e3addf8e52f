#include "client/ui/guide_arrow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <optional>

#include "engine/core/scene_tree.h"
#include "engine/scene/node_2d.h"
#include "engine/ui/ui_root.h"
#include "tests/support/test_loop.h"

namespace {

// An arrow over the whole 640 x 360 screen and a figure in the world to point at.
class GuideArrowTest : public testing::Test {
  protected:
    void SetUp() override {
        arrow = SceneTree::instance().root()->add<GuideArrow>();
        figure = SceneTree::instance().root()->add<Node2D>("Npc");
        UiRoot::instance().update_layout();
    }
    // The outline polygon of the arrow as drawn now (empty when nothing is drawn).
    std::vector<Vec2> drawn() {
        UiRoot::instance().update_layout();
        arrow->queue_redraw();
        for (const DrawCommand& c : arrow->commands()) {
            if (c.kind == DrawKind::POLYGON) return c.points;
        }
        return {};
    }
    TestLoop loop;
    GuideArrow* arrow = nullptr;
    Node2D* figure = nullptr;
};

void expect_near(Vec2 got, Vec2 want, float tol = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
}

}  // namespace

TEST_F(GuideArrowTest, StartsHiddenCoversItsParentAndLetsThePointerThrough) {
    EXPECT_FALSE(arrow->is_visible());
    EXPECT_EQ(arrow->mouse_filter(), Control::MouseFilter::IGNORE);
    arrow->point_at(figure);
    EXPECT_TRUE(arrow->is_visible());
    UiRoot::instance().update_layout();
    EXPECT_EQ(arrow->size(), Vec2(640, 360));
    EXPECT_EQ(arrow->target(), figure);
    arrow->point_at(nullptr);
    EXPECT_FALSE(arrow->is_visible());
    EXPECT_TRUE(drawn().empty());
}

TEST_F(GuideArrowTest, OnScreenTheArrowPointsDownAtTheHeadOfTheFigure) {
    figure->set_position({200, 200});
    arrow->point_at(figure);
    const auto pts = drawn();
    ASSERT_EQ(pts.size(), 7u);
    expect_near(pts[0], {200, 130});  // 70 px above the origin, no bob at the start
    // Head 11 long and 16 wide, shaft 9 long and 7 wide, all above the tip.
    expect_near(pts[1], {192, 119});
    expect_near(pts[2], {196.5f, 119});
    expect_near(pts[3], {196.5f, 110});
    expect_near(pts[4], {203.5f, 110});
    expect_near(pts[5], {203.5f, 119});
    expect_near(pts[6], {208, 119});
    // The outline closes back at the tip.
    bool outlined = false;
    for (const DrawCommand& c : arrow->commands()) {
        if (c.kind != DrawKind::POLYLINE) continue;
        outlined = true;
        EXPECT_EQ(c.color, GuideArrow::OUTLINE);
        EXPECT_FLOAT_EQ(c.width, 1.5f);
        ASSERT_EQ(c.points.size(), 8u);
        EXPECT_EQ(c.points.back(), c.points.front());
    }
    EXPECT_TRUE(outlined);
}

TEST_F(GuideArrowTest, OffScreenTheArrowRestsOnTheInnerBorderTowardTheFigure) {
    // 10 px inside the left edge at mid-height still counts as off screen.
    figure->set_position({10, 250});
    arrow->point_at(figure);
    auto pts = drawn();
    ASSERT_FALSE(pts.empty());
    expect_near(pts[0], {22, 180});
    expect_near(pts[1] - pts[0], {11, -8});  // pointing left
    // The bob moves the tip along the direction by up to 4 px.
    loop.frame(100);  // 5 x 0.1 s: sin(0.5) x 4
    pts = drawn();
    expect_near(pts[0], {22.0f - 4.0f * std::sin(0.5f), 180}, 1e-2f);

    struct Case {
        Vec2 aim;
        Vec2 tip;
        Vec2 dir;
    };
    const Rect2 screen(0, 0, 640, 360);
    for (const Case c : std::initializer_list<Case>{
             {{320, -500}, {320, 22}, {0, -1}},
             {{900, 180}, {618, 180}, {1, 0}},
             // Diagonal: whichever border comes first along the way stops it.
             {{1000, 520}, {618, 180 + 298 * 0.5f}, {0.8944272f, 0.4472136f}},
             {{-320, 540}, {320 - 158 * 640.0f / 360.0f, 338}, {-0.8716f, 0.4903f}},
             {{300, 100}, {300, 100}, {0, 1}},  // inside: straight down over the point
         }) {
        SCOPED_TRACE(testing::Message() << c.aim.x << "," << c.aim.y);
        const auto p = GuideArrow::place(screen, c.aim, 0.0f);
        ASSERT_TRUE(p.has_value());
        expect_near(p->tip, c.tip, 1e-2f);
        expect_near(p->dir, c.dir, 1e-3f);
    }
    // No direction to point along, or a point that is not a number: nothing is drawn.
    EXPECT_FALSE(GuideArrow::place(Rect2(0, 0, 30, 30), {15, 15}, 0.0f).has_value());
    EXPECT_FALSE(GuideArrow::place(screen, {std::nanf(""), 5}, 0.0f).has_value());
}

TEST_F(GuideArrowTest, AFreedFigureHidesTheArrowAtTheNextFrame) {
    arrow->point_at(figure);
    loop.frame();
    EXPECT_GT(arrow->anim_time(), 0.0);
    figure->queue_free();
    EXPECT_EQ(arrow->target(), nullptr);
    loop.frame();
    EXPECT_FALSE(arrow->is_visible());

    // A figure destroyed outright, not through the frame's freeing, is seen as gone too.
    auto* other = SceneTree::instance().root()->add<Node2D>("Guide");
    arrow->point_at(other);
    auto gone = SceneTree::instance().root()->remove_child(other);
    gone.reset();
    loop.frame();
    EXPECT_FALSE(arrow->is_visible());
    EXPECT_TRUE(drawn().empty());
}

TEST_F(GuideArrowTest, TheAnimationAdvancesOnlyWhileShown) {
    loop.frame(200);
    EXPECT_EQ(arrow->anim_time(), 0.0);
    arrow->point_at(figure);
    loop.frame(200);
    EXPECT_NEAR(arrow->anim_time(), 0.2, 1e-9);
}
