/*
 * Checks the soft shadow under a figure in three stages: the shared picture, the rectangle
 * computed from foot, width and sun, and the attached node that stretches the picture over that
 * rectangle. The sun and the effect level are shared static state, so the fixture restores both
 * around each test. A changed sun shows in rect_at at once, but in an attached node after the next
 * frame.
 */
#include "client/scripts/soft_shadow.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "client/scripts/scene_fx.h"
#include "engine/core/scene_tree.h"
#include "engine/io/vfs.h"
#include "engine/scene/node_2d.h"
#include "engine/render/texture.h"
#include "tests/support/test_loop.h"

namespace {

class SoftShadowTest : public testing::Test {
  protected:
    void SetUp() override {
        Vfs::instance().remove_user(SceneFx::CFG);
        SceneFx::reset();
        SoftShadow::set_sun(SoftShadow::START_SHIFT, SoftShadow::START_STRETCH,
                            SoftShadow::NEUTRAL_ALPHA);
    }
    // The sun outlives a test, so a moved one left behind would shift the numbers of whatever runs
    // next.
    void TearDown() override {
        SoftShadow::set_sun(SoftShadow::START_SHIFT, SoftShadow::START_STRETCH,
                            SoftShadow::NEUTRAL_ALPHA);
        Vfs::instance().remove_user(SceneFx::CFG);
        SceneFx::reset();
    }
    TestLoop loop;
};

// Products such as 18 x 0.44 are not exact in float, so the edges are compared with a small
// tolerance.
void expect_rect(Rect2 got, Rect2 want) {
    EXPECT_NEAR(got.position.x, want.position.x, 1e-4f);
    EXPECT_NEAR(got.position.y, want.position.y, 1e-4f);
    EXPECT_NEAR(got.size.x, want.size.x, 1e-4f);
    EXPECT_NEAR(got.size.y, want.size.y, 1e-4f);
}

}  // namespace

TEST_F(SoftShadowTest, TheSharedPictureIsASolidEllipseFallingOffInQuarterSteps) {
    // The ellipse is flat, so its soft rim is wider at the sides than at the top: alpha climbs
    // from 0 to 1 over x = 0 to 8, but from 0.25 to 1 over rows 0 to 3.
    const Image img = SoftShadow::shadow_image();
    ASSERT_EQ(img.width(), 32);
    ASSERT_EQ(img.height(), 14);
    struct Case {
        int x, y;
        float alpha;
    };
    // Along the middle row from the left rim to the centre, down the middle column, corners.
    for (const Case c : std::initializer_list<Case>{{0, 7, 0.0f},
                                                    {1, 7, 0.25f},
                                                    {3, 7, 0.5f},
                                                    {6, 7, 0.75f},
                                                    {8, 7, 1.0f},
                                                    {16, 7, 1.0f},
                                                    {16, 0, 0.25f},
                                                    {16, 1, 0.5f},
                                                    {16, 2, 0.75f},
                                                    {16, 3, 1.0f},
                                                    {0, 0, 0.0f},
                                                    {31, 13, 0.0f}}) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        // One 8-bit step of slack: a quarter is 63.75 of 255 and cannot be stored exactly.
        EXPECT_NEAR(img.get_pixel(c.x, c.y).a, c.alpha, 1.0f / 255.0f);
    }
    const Color mid = img.get_pixel(16, 7);
    EXPECT_NEAR(mid.r, 0.06f, 1.0f / 255.0f);
    EXPECT_NEAR(mid.g, 0.05f, 1.0f / 255.0f);
    EXPECT_NEAR(mid.b, 0.08f, 1.0f / 255.0f);
    // One picture for the whole run.
    ASSERT_NE(SoftShadow::shadow_texture(), nullptr);
    // Comparing the addresses shows that both calls hand out the same object, not an equal copy.
    EXPECT_EQ(SoftShadow::shadow_texture().get(), SoftShadow::shadow_texture().get());
    EXPECT_EQ(SoftShadow::shadow_texture()->width(), 32);
}

TEST_F(SoftShadowTest, RectangleUnderTheStartSunAndUnderAMovedSun) {
    EXPECT_EQ(SoftShadow::sun_alpha(), 0.34f);
    // The height is 0.44 of the width, 16 x 0.44 = 7.04. The centre lies 0.5 below the foot, so
    // the top is 0.5 - 3.52 = -3.02.
    expect_rect(SoftShadow::rect_at({0, 0}, 16), Rect2(-8.0f, -3.02f, 16.0f, 7.04f));
    // Width 18 at a foot 13 px down: 18 x 7.92, centred 0.5625 px below the foot.
    expect_rect(SoftShadow::rect_at({0, 13}, 18),
                Rect2(-9.0f, 13.0f + 0.5625f - 3.96f, 18.0f, 7.92f));
    SoftShadow::set_sun({14, 3}, 2.0f, 0.17f);
    // Twice as wide, shifted by half of (14, 3) x 18 / 16, the height unchanged.
    expect_rect(SoftShadow::rect_at({0, 13}, 18),
                Rect2(7.875f - 18.0f, 13.0f + 1.6875f - 3.96f, 36.0f, 7.92f));
    // At width 16 the shift is not scaled: the centre is (107, 51.5), and the stretch doubles the
    // width to 32.
    expect_rect(SoftShadow::rect_at({100, 50}, 16),
                Rect2(100.0f + 7.0f - 16.0f, 50.0f + 1.5f - 3.52f, 32.0f, 7.04f));
    EXPECT_EQ(SoftShadow::sun_alpha(), 0.17f);
}

TEST_F(SoftShadowTest, AnAttachedShadowFollowsTheSunFromTheNextFrame) {
    auto* holder = SceneTree::instance().root()->add<Node2D>("Holder");
    // The figure is added before the shadow, so finding the shadow at index 0 shows that it was
    // put in front of existing children.
    holder->add<Node2D>("Figure");
    SoftShadow* s = SoftShadow::attach(holder, 18.0f, 13.0f);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(holder->child(0), s);  // drawn beneath the figure
    EXPECT_EQ(s->name(), "Sombra");
    // Position must mean the top left corner, as the rectangle's corner is written straight into
    // it.
    EXPECT_FALSE(s->is_centered());
    EXPECT_EQ(s->texture(), SoftShadow::shadow_texture());
    // Placed at once: the corner on whole pixels, the picture scaled onto the rectangle.
    EXPECT_EQ(s->position(), Vec2(-9.0f, 10.0f));  // (-9, 9.6025) rounded
    EXPECT_NEAR(s->scale().x, 18.0f / 32.0f, 1e-5f);
    EXPECT_NEAR(s->scale().y, 7.92f / 14.0f, 1e-5f);
    // The picture carries the shape and the node's alpha carries the sun, as a ratio to the
    // neutral alpha: 0.34 / 0.34 = 1 here, 0.17 / 0.34 = 0.5 and 0.68 / 0.34 = 2 further down.
    EXPECT_NEAR(s->self_modulate().a, 1.0f, 1e-6f);

    SoftShadow::set_sun({14, 3}, 2.0f, 0.17f);
    EXPECT_EQ(s->position(), Vec2(-9.0f, 10.0f));  // not before the next frame
    loop.frame();
    EXPECT_EQ(s->position(), Vec2(-10.0f, 11.0f));  // (-10.125, 10.7275) rounded
    // The scale is not rounded with the corner; it keeps the exact width of 18 x 2 = 36.
    EXPECT_NEAR(s->scale().x, 36.0f / 32.0f, 1e-5f);
    EXPECT_NEAR(s->self_modulate().a, 0.5f, 1e-6f);
    // A stronger sun than the neutral one darkens beyond the picture's own alpha.
    SoftShadow::set_sun({0, 1}, 1.0f, 0.68f);
    loop.frame();
    EXPECT_NEAR(s->self_modulate().a, 2.0f, 1e-6f);
}

TEST_F(SoftShadowTest, NoShadowAtTheEffectLevelOffAndNoneWithoutAHolder) {
    SceneFx::set_level(SceneFx::OFF);
    auto* holder = SceneTree::instance().root()->add<Node2D>("Holder");
    EXPECT_EQ(SoftShadow::attach(holder, 18.0f, 13.0f), nullptr);
    EXPECT_EQ(holder->child_count(), 0u);
    // With effects on again, the null below can come only from the missing holder.
    SceneFx::set_level(SceneFx::LOW);
    EXPECT_EQ(SoftShadow::attach(nullptr, 18.0f, 13.0f), nullptr);
    EXPECT_NE(SoftShadow::attach(holder, 18.0f, 13.0f), nullptr);
}

TEST_F(SoftShadowTest, ASunThatIsNotANumberKeepsShadowsDrawable) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The shift and the stretch both enter the left edge, foot + shift - width / 2, so a NaN in
    // either would spread through the rectangle.
    SoftShadow::set_sun({nan, 3}, nan, nan);
    const Rect2 r = SoftShadow::rect_at({0, 0}, 16);
    EXPECT_TRUE(std::isfinite(r.position.x) && std::isfinite(r.size.x));
    EXPECT_TRUE(std::isfinite(SoftShadow::sun_alpha()));
}
