/*
 * Checks the two kinds of style box: the textured one, which cuts a picture into nine parts around
 * its margins, and the flat one, which draws a fill and a border. Most checks call the margin,
 * slice and size methods directly with plain numbers. The last test goes the whole way, from a
 * theme override on a panel through layout and canvas frame to the recorded draw commands.
 */
#include <gtest/gtest.h>

#include "engine/render/image.h"
#include "engine/render/null_renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/canvas_frame.h"
#include "engine/ui/panel.h"
#include "engine/ui/style_box_flat.h"
#include "engine/ui/style_box_texture.h"
#include "tests/engine/ui/ui_fixture.h"

namespace {

// Plain white pixels are enough, since the tests use only the picture's size.
std::shared_ptr<Texture> picture(int w, int h) {
    Image img(w, h);
    img.fill(Color(1, 1, 1, 1));
    return Texture::create(img);
}

// Each axis is capped by itself at half of (size - 1), rounded down. This is why the 9 x 24
// picture has 4 at the sides but keeps the 8 it asked for at the top.
TEST(StyleBoxTexture, MarginsAreCappedSoThatTheMiddleKeepsAPixel) {
    struct Case {
        int w, h;
        float asked;
        float want_h, want_v;
    };
    for (const Case c : std::initializer_list<Case>{
             {32, 32, 8, 8, 8},  // fits: 8 + 8 < 32
             {9, 24, 8, 4, 8},   // 8 + 8 > 9 - 1: each held to (9 - 1) / 2
             {10, 24, 8, 4, 8},  // (10 - 1) / 2 = 4, the fraction dropped
             {1, 1, 6, 0, 0},    // a one-pixel picture keeps no margin
             {17, 17, 8, 8, 8},  // exactly one pixel of middle left
         }) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " margin " << c.asked);
        StyleBoxTexture s(picture(c.w, c.h));
        s.set_margin_all(c.asked);
        EXPECT_FLOAT_EQ(s.margin(Side::LEFT), c.want_h);
        EXPECT_FLOAT_EQ(s.margin(Side::RIGHT), c.want_h);
        EXPECT_FLOAT_EQ(s.margin(Side::TOP), c.want_v);
        // Content margins follow the margins in use unless set.
        EXPECT_FLOAT_EQ(s.content_margin(Side::LEFT), c.want_h);
        // A content margin that was set stands by itself: it is 6 even for the one-pixel picture,
        // whose slice margins are 0.
        s.set_content_margin_all(6);
        EXPECT_FLOAT_EQ(s.content_margin(Side::LEFT), 6);
    }
}

// Slices 0, 4 and 8 are the top left corner, the middle and the bottom right corner. Corners keep
// their 4 x 4 size while the middle stretches to 40 - 8 = 32 by 20 - 8 = 12.
TEST(StyleBoxTexture, SlicesKeepCornersAndStretchOrRepeatTheRest) {
    StyleBoxTexture s(picture(12, 12));
    s.set_margin_all(4);
    auto slices = s.slices(Rect2(0, 0, 40, 20));
    ASSERT_EQ(slices.size(), 9u);
    EXPECT_EQ(slices[0].src, Rect2(0, 0, 4, 4));
    EXPECT_EQ(slices[0].dst, Rect2(0, 0, 4, 4));
    EXPECT_EQ(slices[4].src, Rect2(4, 4, 4, 4));
    EXPECT_EQ(slices[4].dst, Rect2(4, 4, 32, 12));
    EXPECT_EQ(slices[8].dst, Rect2(36, 16, 4, 4));

    // Whole repeats, each stretched a little: 32 / 4 = 8 across, 12 / 4 = 3 down.
    s.set_axis_mode(StyleBoxTexture::AxisMode::TILE_FIT, StyleBoxTexture::AxisMode::TILE_FIT);
    // One pixel wider than before, so the repeats no longer fit evenly: 33 / 4 = 8.25 is brought
    // to 8 tiles of 4.125 each. Tiles of the middle share one source rect, which is how the loop
    // picks them out.
    slices = s.slices(Rect2(0, 0, 41, 20));
    int middle = 0;
    for (const auto& sl : slices) {
        if (sl.src == Rect2(4, 4, 4, 4)) {
            ++middle;
            EXPECT_NEAR(sl.dst.size.x, 33.0f / 8.0f, 1e-4);
        }
    }
    EXPECT_EQ(middle, 8 * 3);

    // On a rectangle smaller than the corners, the corners shrink in proportion.
    s.set_axis_mode(StyleBoxTexture::AxisMode::STRETCH, StyleBoxTexture::AxisMode::STRETCH);
    // The corners want 4 + 4 = 8 across and only 6 are there, so each becomes 4 x 6 / 8 = 3 wide.
    // Their height stays 4, as 20 is enough, and the source is squeezed, not cropped.
    slices = s.slices(Rect2(0, 0, 6, 20));
    EXPECT_EQ(slices[0].dst, Rect2(0, 0, 3, 4));
    EXPECT_EQ(slices[0].src, Rect2(0, 0, 4, 4));
}

// A negative margin means not set, so the border width of 2 is used on each side. Setting the left
// one to 7 changes that side alone: 7 + 2 = 9 wide, 2 + 2 = 4 high.
TEST(StyleBoxFlat, ContentMarginsDefaultToTheBorderAndDrawFillThenBorder) {
    StyleBoxFlat s(Color(0, 0, 1, 1), Color(1, 0, 0, 1), 2, -1);
    EXPECT_FLOAT_EQ(s.content_margin(Side::TOP), 2);
    EXPECT_EQ(s.content_rect(Rect2(0, 0, 20, 10)), Rect2(2, 2, 16, 6));
    s.set_content_margin(Side::LEFT, 7);
    EXPECT_EQ(s.minimum_size(), Vec2(9, 4));
}

class StyleDrawTest : public UiFixture {};

TEST_F(StyleDrawTest, PanelDrawsItsFlatStyleOnTheNullRenderer) {
    auto* p = add_root<Panel>();
    p->set_rect(Rect2(10, 20, 100, 50));
    p->add_theme_stylebox_override(
        "panel", std::make_shared<StyleBoxFlat>(Color(0, 0, 1, 1), Color(1, 0, 0, 1), 1, 0));
    layout();
    NullRenderer r;
    CanvasFrame frame;
    FrameInfo info;
    info.physical_size = {640, 360};
    frame.render(SceneTree::instance().root(), r, info);
    auto rects = r.records_of(DrawKind::RECT);
    // One fill and four border edges, in drawing order. The fill lies inside the 1 px border,
    // hence 98 x 48 at (11, 21), and the first edge is the top one across the full width.
    ASSERT_EQ(rects.size(), 5u);
    EXPECT_EQ(rects[0].rect, Rect2(11, 21, 98, 48));
    EXPECT_EQ(rects[0].color, Color(0, 0, 1, 1));
    EXPECT_EQ(rects[1].rect, Rect2(10, 20, 100, 1));
    EXPECT_EQ(rects[1].color, Color(1, 0, 0, 1));
}

}  // namespace
