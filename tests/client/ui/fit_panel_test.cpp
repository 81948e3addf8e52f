/*
 * Checks how FitPanel sizes its content to the screen, first as a calculation in fit_size and then
 * on live panels. A live panel moves its single child into a scroll area during a frame, and that
 * area's minimum size then carries the fitted result.
 */
#include "client/ui/fit_panel.h"

#include <gtest/gtest.h>

TEST(FitPanelRules, HeightFollowsTheContentUntilTheScreenIsFull) {
    struct Case {
        float need_w, need_h, frame_h, screen_h;
        float w, h;
    };
    // On a screen 90 high the room is 90 - 24 - 20 = 46, raised to 60. Content 40 high fits under
    // that floor, so it keeps its own height and gets no extra 8 px for a bar.
    for (auto c : std::initializer_list<Case>{
             {150, 200, 20, 360, 150, 200},  // fits: as tall as the content, no bar
             {150, 316, 20, 360, 150, 316},  // exactly the room
             {150, 500, 20, 360, 158, 316},  // scrolls: 360 - 24 - 20, 8 px wider
             {150, 500, 20, 90, 158, 60},    // a tiny room: never below 60
             {150, 40, 20, 90, 150, 40},     // ... unless the content is lower
             {150, 500, 0, -100, 158, 60},
         }) {
        SCOPED_TRACE(testing::Message() << c.need_h << " on " << c.screen_h);
        Vec2 s = FitPanel::fit_size({c.need_w, c.need_h}, c.frame_h, c.screen_h);
        EXPECT_FLOAT_EQ(s.x, c.w);
        EXPECT_FLOAT_EQ(s.y, c.h);
    }
}

#include "engine/ui/scroll_area.h"
#include "engine/ui/style_box_flat.h"
#include "tests/client/ui/ui_kit_fixture.h"

namespace {

class FitPanelTest : public UiKitFixture {
  protected:
    // A panel whose style adds 10 px on every side (a frame of 20), centred on the screen.
    FitPanel* make(float content_h) {
        auto* p = add_root<FitPanel>();
        p->add_theme_stylebox_override("panel", UiKit::_box(UiKit::PANEL, UiKit::EDGE, 2, 10));
        p->set_anchors_and_offsets_preset(Control::Preset::CENTER);
        content = p->add<Control>();
        content->set_custom_minimum_size({150, content_h});
        // The child is wrapped during this frame, so scroll() is only meaningful after it.
        loop.frame();
        return p;
    }
    // Set by make and null before. After the wrapping its parent is the scroll area, not the
    // panel.
    Control* content = nullptr;
};

}  // namespace

TEST_F(FitPanelTest, WrapsItsChildAndFitsTheScreen) {
    FitPanel* p = make(200);
    ASSERT_TRUE(p->scroll());
    EXPECT_EQ(p->content(), content);
    EXPECT_EQ(content->parent(), p->scroll());
    EXPECT_FALSE(p->scroll()->scrolls_horizontally());
    EXPECT_EQ(p->scroll()->custom_minimum_size(), Vec2(150, 200));

    // No frame runs between this change and the check, so the refit must follow the minimum size
    // at once.
    content->set_custom_minimum_size({150, 500});  // rows added: it refits
    EXPECT_EQ(p->scroll()->custom_minimum_size(), Vec2(158, 316));
    ui.set_screen_size({640, 90});  // a tiny room
    loop.frame();
    EXPECT_EQ(p->scroll()->custom_minimum_size(), Vec2(158, 60));
    content->set_custom_minimum_size({150, 40});
    EXPECT_EQ(p->scroll()->custom_minimum_size(), Vec2(150, 40));
}

TEST_F(FitPanelTest, LeavesOtherShapesAlone) {
    // Only a lone child that is not itself a scroll area gets wrapped. A null scroll() shows that
    // a panel was left as it was.
    auto* empty = add_root<FitPanel>();
    auto* two = add_root<FitPanel>();
    two->add<Control>();
    two->add<Control>();
    auto* scrolling = add_root<FitPanel>();
    scrolling->add<ScrollArea>();
    loop.frame();
    EXPECT_EQ(empty->scroll(), nullptr);
    EXPECT_EQ(two->scroll(), nullptr);
    EXPECT_EQ(two->child_count(), 2u);
    EXPECT_EQ(scrolling->scroll(), nullptr);
}
