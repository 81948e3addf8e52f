/*
 * Feeds presses, motions and releases into the shared UiRoot and checks how far the scroll area
 * moved and which buttons fired. The fixture installs the scroll host, builds a list taller than
 * its view and logs the index of a button when it fires. Host, screen fit and interface are
 * singletons, so setup clears what earlier tests left and teardown clears much of it again. The
 * last test turns to the rotate notice and whether it keeps presses from what lies beneath.
 */
#include "client/core/ui_scroll_host.h"

#include <gtest/gtest.h>

#include "client/core/screen_fit.h"
#include "client/core/touch_scroll.h"
#include "engine/core/clock.h"
#include "engine/core/scene_tree.h"
#include "engine/host/host.h"
#include "engine/ui/button.h"
#include "engine/ui/overlay_layer.h"
#include "engine/ui/scroll_area.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_tester.h"
#include "engine/ui/vbox_container.h"
#include "tests/support/test_loop.h"

namespace {

// A list of 20 buttons, 30 px each, in a 200 x 100 scroll area, on the real interface.
class UiScrollHostTest : public testing::Test {
  protected:
    void SetUp() override {
        Host::instance().set_features({});
        Host::instance().set_touchscreen(false);
        Host::instance().set_user_args({});
        ScreenFit::instance().reset();
        ui.reset();
        ui.set_screen_size({640, 360});
        UiScrollHost::instance().install();
        area = SceneTree::instance().root()->add<ScrollArea>();
        area->set_horizontal_mode(ScrollArea::Mode::DISABLED);
        area->set_rect(Rect2(0, 0, 200, 100));
        auto* column = area->add<VBoxContainer>();
        column->set_separation(0);
        // At scroll 0, button i covers y from 30 * i to 30 * i + 30, so a press at y = 45 lands on
        // index 1. The column is 600 px tall in a 100 px view, which leaves room for the 30 px
        // drags below.
        for (int i = 0; i < 20; ++i) {
            auto* b = column->add<Button>("Item " + std::to_string(i));
            b->set_custom_minimum_size({180, 30});
            b->pressed.connect([this, i] { fired.push_back(i); });
            buttons.push_back(b);
        }
        // The buttons need their rectangles before the first press, since the interface finds the
        // pressed control by position.
        ui.update_layout();
    }
    void TearDown() override {
        UiScrollHost::instance().uninstall();
        ui.reset();
        Host::instance().set_touchscreen(false);
        Host::instance().set_user_args({});
        ScreenFit::instance().reset();
    }
    // The event is taken by value, so the touch flag is set on a copy. The flag is what lets one
    // gesture be replayed as a finger or as a mouse.
    void touch(InputEvent e, bool from_touch = true) {
        e.from_touch = from_touch;
        ui.feed(e);
    }
    void press(Vec2 p, bool t = true) {
        touch(InputEvent::mouse_button(p, MouseButton::LEFT, true), t);
    }
    void move(Vec2 p, bool t = true) {
        touch(InputEvent::mouse_motion(p, {}, InputEvent::mask_of(MouseButton::LEFT)), t);
    }
    void release(Vec2 p, bool t = true) {
        touch(InputEvent::mouse_button(p, MouseButton::LEFT, false), t);
    }

    TestLoop loop;
    UiRoot& ui = UiRoot::instance();
    ScrollArea* area = nullptr;
    std::vector<Button*> buttons;
    // Indices in firing order; an empty list shows that the drag took the press away from the
    // button.
    std::vector<int> fired;
};

}  // namespace

TEST_F(UiScrollHostTest, ADragOnAButtonScrollsTheListAndTheButtonDoesNotFire) {
    press({50, 45});  // on "Item 1"
    loop.frame();
    move({50, 40});  // within the slop
    move({50, 15});  // 30 px up
    // The offset matches the whole way from the press, 45 - 15 = 30. The last move alone covers 25
    // px, so the 5 px spent inside the slop are not lost.
    EXPECT_FLOAT_EQ(area->scroll().y, 30);
    EXPECT_TRUE(TouchScroll::instance().dragging());
    release({50, 15});
    EXPECT_TRUE(fired.empty());
    // A tap still taps.
    TouchScroll::instance().reset();
    // A second of frames lets any movement left from the drag settle before the offset is noted,
    // so the tap is compared with a list at rest.
    loop.run_for(1000);
    const float at = area->scroll().y;
    press({50, 45});
    release({50, 47});
    EXPECT_EQ(fired.size(), 1u);
    EXPECT_EQ(area->scroll().y, at);
}

TEST_F(UiScrollHostTest, MouseDragsScrollNothingOnADesktopWithoutATouchScreen) {
    press({50, 45}, false);
    move({50, 15}, false);
    release({50, 15}, false);
    EXPECT_FLOAT_EQ(area->scroll().y, 0);
    // The same drag is a touch on a phone.
    Host::instance().set_user_args({"celular"});
    // The events still carry from_touch = false; what differs from the first half is the argument,
    // which is set before start().
    ScreenFit::instance().start();
    press({50, 45}, false);
    move({50, 15}, false);
    release({50, 15}, false);
    EXPECT_FLOAT_EQ(area->scroll().y, 30);
}

TEST_F(UiScrollHostTest, SidewaysOnAMarkedControlIsLeftToIt) {
    buttons[1]->add_to_group(TouchScroll::DRAG_OK);
    press({50, 45});
    // 20 px across against 2 px down, then 40 against 3: the gesture is plainly sideways, and the
    // marked button keeps it.
    move({70, 47});
    move({90, 48});
    release({90, 48});
    EXPECT_FLOAT_EQ(area->scroll().y, 0);
    EXPECT_FALSE(TouchScroll::instance().following());
}

TEST_F(UiScrollHostTest, TheRotateNoticeCoversATouchDeviceHeldUpright) {
    auto* behind = SceneTree::instance().root()->add<Button>("Atrás");
    behind->set_rect(Rect2(300, 100, 100, 40));
    int behind_fired = 0;
    behind->pressed.connect([&] { ++behind_fired; });
    Host::instance().set_features({"mobile"});
    Host::instance().window_changed(2400, 1080, true);
    ScreenFit::instance().start();
    OverlayLayer* notice = ScreenFit::instance().rotate_notice();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->layer(), ScreenFit::NOTICE_LAYER);
    EXPECT_FALSE(ScreenFit::instance().rotate_notice_shown());
    EXPECT_EQ(UiTester::find_by_text("Gire o celular\npara a horizontal"), nullptr);

    Host::instance().window_changed(1080, 2400, true);
    // The host's window size and the interface's own screen size are set separately, and the
    // layout pass follows both.
    ui.set_screen_size({640, 600});
    ui.update_layout();
    EXPECT_TRUE(ScreenFit::instance().rotate_notice_shown());
    EXPECT_NE(UiTester::find_by_text("Gire o celular\npara a horizontal"), nullptr);
    EXPECT_NE(
        UiTester::find_by_text(
            "Veldrun é jogado deitado.\nSe a tela não girar, desligue o bloqueio de rotação."),
        nullptr);
    // Clicking by position reaches whatever lies on top at that point, here the notice, so the
    // button's counter stays at 0.
    UiTester::click_at(UiTester::centre(behind));
    EXPECT_EQ(behind_fired, 0);

    Host::instance().window_changed(2400, 1080, true);
    ui.update_layout();
    EXPECT_FALSE(ScreenFit::instance().rotate_notice_shown());
    EXPECT_TRUE(UiTester::click(behind));
    EXPECT_EQ(behind_fired, 1);
    // Teardown does not touch the features or the window size, so they are put back here for the
    // tests that follow.
    Host::instance().set_features({});
    Host::instance().window_changed(1280, 720, false);
}
