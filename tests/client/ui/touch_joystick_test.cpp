/*
 * Checks a touch joystick in two parts: the plain function that turns a finger offset into one of
 * four letters or none, and the control itself, fed with made-up touch events through the
 * interface root. Tests give offsets from the stick's middle, and the fixture turns them into
 * screen points. It also records the direction signal, which shows that a change is reported once
 * and a repeat is not. The finger that pressed first owns the stick until it lifts or its press is
 * withdrawn.
 */
#include "client/ui/touch_joystick.h"

#include <gtest/gtest.h>

#include "engine/ui/ui_root.h"
#include "tests/client/ui/ui_kit_fixture.h"

namespace {

class TouchJoystickTest : public UiKitFixture {
  protected:
    TouchJoystickTest() {
        stick->set_anchors_preset(Control::Preset::TOP_LEFT);
        // A control of 96 x 96, so its middle is at 48 in its own coordinates and at 148 on the
        // screen.
        stick->set_offsets(100, 100, 196, 196);
        stick->direction_changed.connect(stick, [this](std::string d) { heard.push_back(d); });
        layout();
    }

    // A touch event of one finger at an offset from the stick's middle (screen 148, 148).
    bool touch(InputEvent::Kind kind, Vec2 offset, bool pressed = true, int finger = 0) {
        const Vec2 at = Vec2{148, 148} + offset;
        InputEvent e =
            kind == InputEvent::Kind::MOUSE_BUTTON
                ? InputEvent::mouse_button(at, MouseButton::LEFT, pressed)
                : InputEvent::mouse_motion(at, {}, InputEvent::mask_of(MouseButton::LEFT));
        // A touch travels as a mouse event with these two marks. Without from_touch the stick does
        // not react, as the mouse test shows.
        e.from_touch = true;
        e.touch_index = finger;
        return ui.feed(e);
    }
    bool press(Vec2 offset, int finger = 0) {
        return touch(InputEvent::Kind::MOUSE_BUTTON, offset, true, finger);
    }
    bool drag(Vec2 offset, int finger = 0) {
        return touch(InputEvent::Kind::MOUSE_MOTION, offset, true, finger);
    }
    bool lift(Vec2 offset, int finger = 0) {
        return touch(InputEvent::Kind::MOUSE_BUTTON, offset, false, finger);
    }

    TouchJoystick* stick = add_root<TouchJoystick>();
    std::vector<std::string> heard;
};

}  // namespace

TEST(TouchJoystickQuantise, DeadZoneAndTiesGoVertical) {
    // The dead zone goes by the length of the offset and not by axis: {9, 0} is inside, but {8, 8}
    // is about 11.3 long and counts. The longer axis then decides, so {11, -10} is "e", and a tie
    // such as {10, -10} goes to the vertical one. Since y grows downwards, a positive y is "s".
    struct Case {
        Vec2 offset;
        const char* want;
    };
    const Case cases[] = {
        {{9, 0}, ""},     {{10, 0}, "e"},   {{-10, 0}, "w"},  {{0, 10}, "s"},
        {{0, -10}, "n"},  {{10, -10}, "n"}, {{-10, 10}, "s"}, {{8, 8}, "s"},
        {{11, -10}, "e"}, {{-30, 29}, "w"}, {{0, 0}, ""},     {{-8, -8}, "n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TouchJoystick::quantise(c.offset), c.want) << c.offset.x << "," << c.offset.y;
}

TEST_F(TouchJoystickTest, FollowsOneFingerAndKeepsTheKnobInTheRing) {
    EXPECT_EQ(stick->combined_minimum_size(), (Vec2{TouchJoystick::SIZE, TouchJoystick::SIZE}));
    EXPECT_TRUE(press({20, 0}));  // consumed: it never reaches the world
    EXPECT_EQ(stick->direction(), "e");
    EXPECT_TRUE(stick->touched());
    // The knob is in the control's own coordinates: 48 + 20 = 68.
    EXPECT_FLOAT_EQ(stick->knob().x, 68);
    EXPECT_TRUE(drag({60, 0}));  // beyond the ring, and beyond the control
    EXPECT_FLOAT_EQ(stick->knob().x, 48 + TouchJoystick::RADIUS);
    EXPECT_FLOAT_EQ(stick->knob().y, 48);

    // An offset of 5 falls in the dead zone, which ends the direction but not the touch: the same
    // finger can steer again without a new press.
    EXPECT_TRUE(drag({0, -5}));
    EXPECT_EQ(stick->direction(), "");
    EXPECT_FLOAT_EQ(stick->knob().y, 43);  // inside the ring the knob is where the finger is
    EXPECT_TRUE(drag({-3, 80}));
    EXPECT_EQ(stick->direction(), "s");
    // The small allowance covers float rounding when the knob is pulled back onto the ring.
    EXPECT_LE((stick->knob() - stick->center()).length(), TouchJoystick::RADIUS + 1e-3f);

    EXPECT_TRUE(lift({-3, 80}));
    EXPECT_EQ(stick->direction(), "");
    EXPECT_FALSE(stick->touched());
    EXPECT_EQ(stick->knob(), stick->center());
    // Going from {20, 0} to {60, 0} stayed "e" and so added no entry.
    EXPECT_EQ(heard, (std::vector<std::string>{"e", "", "s", ""}));
}

TEST_F(TouchJoystickTest, OtherFingersAndTheMouseAreIgnored) {
    // A mouse press does not move the stick.
    ui.feed(InputEvent::mouse_button({168, 148}, MouseButton::LEFT, true));
    EXPECT_EQ(stick->direction(), "");
    ui.feed(InputEvent::mouse_button({168, 148}, MouseButton::LEFT, false));

    press({-20, 0}, 0);
    EXPECT_EQ(stick->direction(), "w");
    press({20, 0}, 1);  // a second finger neither takes over
    drag({0, 30}, 1);   // nor steers
    EXPECT_EQ(stick->direction(), "w");
    lift({0, 30}, 1);  // nor stops it
    EXPECT_TRUE(stick->touched());
    EXPECT_EQ(stick->direction(), "w");
    lift({-20, 0}, 0);
    EXPECT_EQ(stick->direction(), "");
    // Only the first finger's press and lift were heard; the second finger left no trace.
    EXPECT_EQ(heard, (std::vector<std::string>{"w", ""}));
}

TEST_F(TouchJoystickTest, AWithdrawnPressLetsGo) {
    press({0, -20});
    EXPECT_EQ(stick->direction(), "n");
    // No release event follows a withdrawn press, so the stick has to let go here or it would keep
    // steering north.
    ui.cancel_press();
    EXPECT_FALSE(stick->touched());
    EXPECT_EQ(stick->direction(), "");
}

TEST_F(TouchJoystickTest, DrawsRingAndKnobBrighterWhileTouched) {
    // The knob is drawn last, so the last command carries its alpha. -1 stands for nothing drawn
    // and cannot match a real alpha.
    auto knob_alpha = [this] {
        const auto& cmds = stick->commands();
        return cmds.empty() ? -1.0f : cmds.back().color.a;
    };
    EXPECT_FLOAT_EQ(knob_alpha(), 0.7f);
    press({0, 20});
    EXPECT_FLOAT_EQ(knob_alpha(), 0.9f);
    const auto& cmds = stick->commands();
    ASSERT_EQ(cmds.size(), 3u);
    EXPECT_FLOAT_EQ(cmds[0].color.a, 0.35f);
    EXPECT_FLOAT_EQ(cmds[1].color.a, 0.6f);
    // The knob's centre follows the finger: 48 + 20 = 68 on the y axis.
    EXPECT_EQ(cmds.back().a, (Vec2{48, 68}));
    lift({0, 20});
}
