// The map canvases' pointer rules: wheel and pinch zoom about the pointer, a press that moves
// beyond the slop pans instead of tapping, and a plain press and release taps once.
#include <gtest/gtest.h>

#include <vector>

#include "client/ui/map_gesture.h"
#include "engine/ui/control.h"
#include "engine/ui/input_event.h"

namespace {

struct Seen {
    std::vector<float> zooms;
    Vec2 panned;
    std::vector<Vec2> taps;
    int hovers = 0;
};

MapGesture::Handlers record(Seen& s) {
    MapGesture::Handlers on;
    on.zoom = [&s](float f, Vec2) { s.zooms.push_back(f); };
    on.pan = [&s](Vec2 d) { s.panned += d; };
    on.tap = [&s](Vec2 at) { s.taps.push_back(at); };
    on.hover = [&s](Vec2) { ++s.hovers; };
    return on;
}

TEST(MapGesture, WheelStepsAndPinchesZoomAboutThePointer) {
    Control canvas;
    MapGesture g(1.25f);
    Seen s;
    g.handle(InputEvent::mouse_wheel({5, 5}, {0, 1}), canvas, record(s));
    g.handle(InputEvent::mouse_wheel({5, 5}, {0, -1}), canvas, record(s));
    g.handle(InputEvent::magnify({5, 5}, 1.5f), canvas, record(s));
    ASSERT_EQ(s.zooms.size(), 3u);
    EXPECT_FLOAT_EQ(s.zooms[0], 1.25f);
    EXPECT_FLOAT_EQ(s.zooms[1], 0.8f);
    EXPECT_FLOAT_EQ(s.zooms[2], 1.5f);
}

TEST(MapGesture, MotionWithinTheSlopStillTapsAndBeyondItPansWithoutTapping) {
    struct Case {
        float moved;
        bool taps;
    };
    for (Case c : {Case{MapGesture::DRAG_SLOP - 1, true}, Case{MapGesture::DRAG_SLOP + 1, false}}) {
        Control canvas;
        MapGesture g(1.25f);
        Seen s;
        g.handle(InputEvent::mouse_button({10, 10}, MouseButton::LEFT, true), canvas, record(s));
        g.handle(InputEvent::mouse_motion({10 + c.moved, 10}, {c.moved, 0}), canvas, record(s));
        g.handle(InputEvent::mouse_motion({9 + c.moved, 10}, {-1, 0}), canvas, record(s));
        g.handle(InputEvent::mouse_button({9 + c.moved, 10}, MouseButton::LEFT, false), canvas,
                 record(s));
        EXPECT_EQ(s.taps.size(), c.taps ? 1u : 0u) << c.moved;
        // From the motion that passes the slop on, the view follows the pointer.
        EXPECT_FLOAT_EQ(s.panned.x, c.taps ? 0.0f : c.moved - 1) << c.moved;
        EXPECT_EQ(s.hovers, 2);
    }
}

TEST(MapGesture, AReleaseWithoutAPressAndOtherButtonsDoNotTap) {
    Control canvas;
    MapGesture g(1.2f);
    Seen s;
    g.handle(InputEvent::mouse_button({1, 1}, MouseButton::LEFT, false), canvas, record(s));
    g.handle(InputEvent::mouse_button({1, 1}, MouseButton::RIGHT, true), canvas, record(s));
    g.handle(InputEvent::mouse_button({1, 1}, MouseButton::RIGHT, false), canvas, record(s));
    EXPECT_TRUE(s.taps.empty());
    // Motion without a press never pans.
    g.handle(InputEvent::mouse_motion({30, 30}, {29, 29}), canvas, record(s));
    EXPECT_FLOAT_EQ(s.panned.length(), 0.0f);
}

}  // namespace
