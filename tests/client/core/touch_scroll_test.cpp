#include "client/core/touch_scroll.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "client/core/screen_fit.h"
#include "engine/core/clock.h"
#include "engine/host/host.h"
#include "engine/core/scene_tree.h"

namespace {

// A small control tree standing in for the user interface: plain controls, buttons that fire
// on a release over them after a press on them, cells with a drag of their own, scroll areas
// with their bars.
struct Ctl {
    enum class Kind { PLAIN, BUTTON, CELL, AREA, BAR };
    Kind kind = Kind::PLAIN;
    std::string name;
    Ctl* parent = nullptr;
    Rect2 rect;
    bool drag_ok = false;
    bool alive = true;
    std::shared_ptr<char> life = std::make_shared<char>(0);
    // Buttons and cells.
    bool pressed = false;
    int fired = 0;
    int cell_drags = 0;
    // Areas.
    TouchScrollHost::Area area;
};

class FakeUi : public TouchScrollHost {
  public:
    Ctl* add(Ctl::Kind kind, std::string name, Ctl* parent, Rect2 rect) {
        auto c = std::make_unique<Ctl>();
        c->kind = kind;
        c->name = std::move(name);
        c->parent = parent;
        c->rect = rect;
        if (kind == Ctl::Kind::AREA) {
            c->area.visible = true;
            c->area.rect = rect;
        }
        _all.push_back(std::move(c));
        return _all.back().get();
    }
    // An area of `page` height showing content `range` tall, with a vertical bar at its right.
    Ctl* area(std::string name, Ctl* parent, Rect2 rect, double range) {
        Ctl* a = add(Ctl::Kind::AREA, std::move(name), parent, rect);
        a->area.v = Bar{true, range, rect.size.y,
                        Rect2(rect.position.x + rect.size.x - 6, rect.position.y, 6, rect.size.y)};
        a->area.h = Bar{false, rect.size.x, rect.size.x, {}};
        Ctl* bar = add(Ctl::Kind::BAR, a->name + "/bar", a, a->area.v.rect);
        (void)bar;
        return a;
    }
    void remove(Ctl* c) {
        c->alive = false;
        c->life.reset();
    }

    // The platform's routing: the scroll service first, the controls when it does not consume.
    void send(TouchPointer e) {
        if (!TouchScroll::instance().input(e)) deliver(e);
        TouchScroll::instance().input_handled();
    }
    void press(Vec2 p, bool touch = true) { send({TouchPointer::Kind::PRESS, p, true, touch}); }
    void move(Vec2 p, bool touch = true) { send({TouchPointer::Kind::MOTION, p, true, touch}); }
    void release(Vec2 p, bool touch = true) { send({TouchPointer::Kind::RELEASE, p, true, touch}); }

    // What the controls do with an event that reaches them.
    void deliver(const TouchPointer& e) {
        // The button or cell under the point, or the one that contains what is there.
        Ctl* under = const_cast<Ctl*>(static_cast<const Ctl*>(control_at(e.pos)));
        while (under && under->kind != Ctl::Kind::BUTTON && under->kind != Ctl::Kind::CELL)
            under = under->parent;
        switch (e.kind) {
            case TouchPointer::Kind::PRESS:
                if (under) {
                    under->pressed = true;
                    _pressed = under;
                }
                break;
            case TouchPointer::Kind::MOTION:
                if (_pressed && _pressed->kind == Ctl::Kind::CELL && e.primary)
                    ++_pressed->cell_drags;
                break;
            case TouchPointer::Kind::RELEASE:
                if (_pressed && _pressed == under) ++_pressed->fired;
                if (_pressed) _pressed->pressed = false;
                _pressed = nullptr;
                break;
        }
    }

    Control control_at(Vec2 p) const override {
        // The last one made that contains the point is on top.
        for (auto it = _all.rbegin(); it != _all.rend(); ++it) {
            const Ctl* c = it->get();
            if (!c->alive || !c->rect.has_point(p)) continue;
            if (c->kind == Ctl::Kind::AREA && !c->area.visible) continue;
            if (c->kind == Ctl::Kind::BAR && !c->parent->area.v.visible) continue;
            return c;
        }
        return nullptr;
    }
    Control parent(Control c) const override { return static_cast<const Ctl*>(c)->parent; }
    std::weak_ptr<void> watch(Control c) const override { return static_cast<const Ctl*>(c)->life; }
    bool is_scroll_bar(Control c) const override {
        return static_cast<const Ctl*>(c)->kind == Ctl::Kind::BAR;
    }
    bool is_scroll_area(Control c) const override {
        return static_cast<const Ctl*>(c)->kind == Ctl::Kind::AREA;
    }
    bool has_drag_ok(Control c) const override { return static_cast<const Ctl*>(c)->drag_ok; }
    std::vector<Control> scroll_areas() const override {
        std::vector<Control> out;
        for (const auto& c : _all)
            if (c->alive && c->kind == Ctl::Kind::AREA) out.push_back(c.get());
        return out;
    }
    Area area(Control c) const override { return static_cast<const Ctl*>(c)->area; }
    void set_offset(Control c, bool vertical, int offset) override {
        auto* a = const_cast<Ctl*>(static_cast<const Ctl*>(c));
        (vertical ? a->area.v_offset : a->area.h_offset) = offset;
        offsets_seen.push_back(offset);
    }
    void cancel_drag_and_drop() override { ++dnd_cancels; }
    void inject(const TouchPointer& e) override {
        injected.push_back(e);
        // Injected events come back through the routing, as the platform's own would.
        send(e);
    }

    std::vector<TouchPointer> injected;
    std::vector<int> offsets_seen;
    int dnd_cancels = 0;

  private:
    std::vector<std::unique_ptr<Ctl>> _all;
    Ctl* _pressed = nullptr;
};

class TouchScrollTest : public testing::Test {
  protected:
    void SetUp() override {
        Clock::set_manual(1000);
        // A desktop without a touch screen.
        Host::instance().set_features({});
        Host::instance().set_touchscreen(false);
        ScreenFit::instance().reset();
        TouchScroll::instance().set_host(&ui);
        panel = ui.add(Ctl::Kind::PLAIN, "panel", nullptr, Rect2(0, 0, 400, 300));
        list = ui.area("list", panel, Rect2(10, 10, 200, 100), 500);
        button = ui.add(Ctl::Kind::BUTTON, "button", list, Rect2(10, 10, 190, 30));
    }
    void TearDown() override {
        TouchScroll::instance().set_host(nullptr);
        Host::instance().set_touchscreen(false);
        ScreenFit::instance().reset();
        Clock::set_real();
    }
    // One frame at 60 per second: time passes, then the glide.
    void frame() {
        Clock::advance(16);
        TouchScroll::instance().process(1.0 / 60.0);
    }
    double offset(const Ctl* a) const { return a->area.v_offset; }

    FakeUi ui;
    Ctl* panel = nullptr;
    Ctl* list = nullptr;
    Ctl* button = nullptr;
};

}  // namespace

TEST_F(TouchScrollTest, ATapThatMovesLessThanTheSlopIsATap) {
    ui.press({50, 20});
    ui.move({54, 25});  // 6.4 px
    ui.release({54, 25});
    EXPECT_EQ(button->fired, 1);
    EXPECT_EQ(offset(list), 0.0);
    EXPECT_TRUE(ui.injected.empty());
}

TEST_F(TouchScrollTest, AVerticalDragOnAButtonScrollsTheListAndCancelsThePress) {
    ui.press({50, 30});
    EXPECT_TRUE(button->pressed);
    Clock::advance(10);
    ui.move({50, 20});  // 10 px up: the content follows the finger
    EXPECT_TRUE(TouchScroll::instance().dragging());
    EXPECT_EQ(offset(list), 10.0);
    EXPECT_EQ(ui.dnd_cancels, 1);
    // The pressed button saw the pointer leave and the button rise far away.
    ASSERT_EQ(ui.injected.size(), 3u);
    EXPECT_EQ(ui.injected[0].kind, TouchPointer::Kind::MOTION);
    EXPECT_FALSE(ui.injected[0].primary);
    EXPECT_EQ(ui.injected[0].pos, (Vec2{-10000, -10000}));
    EXPECT_EQ(ui.injected[1].kind, TouchPointer::Kind::RELEASE);
    EXPECT_EQ(ui.injected[1].pos, (Vec2{-10000, -10000}));
    EXPECT_EQ(ui.injected[2].pos, (Vec2{50, 20}));
    EXPECT_FALSE(button->pressed);
    Clock::advance(10);
    ui.move({50, 5});
    EXPECT_EQ(offset(list), 25.0);
    ui.release({50, 5});
    EXPECT_EQ(button->fired, 0);
    EXPECT_FALSE(TouchScroll::instance().following());
    EXPECT_EQ(ui.injected.size(), 3u);
}

TEST_F(TouchScrollTest, OnlyTouchesCountUnlessTheDeviceIsATouchDevice) {
    // A mouse drag on a desktop without a touch screen scrolls nothing.
    ui.press({50, 80}, false);
    ui.move({50, 40}, false);
    ui.release({50, 40}, false);
    EXPECT_EQ(offset(list), 0.0);
    // Touch events turned into pointer events still do.
    ui.press({50, 80}, true);
    ui.move({50, 40}, true);
    ui.release({50, 40}, true);
    EXPECT_EQ(offset(list), 40.0);
    // On a touch device any such event counts.
    Host::instance().set_touchscreen(true);
    ui.press({50, 80}, false);
    ui.move({50, 60}, false);
    ui.release({50, 60}, false);
    EXPECT_EQ(offset(list), 60.0);
}

TEST_F(TouchScrollTest, SidewaysOnAMarkedCellIsTheCellsDragAndSteepDragsScroll) {
    Ctl* cell = ui.add(Ctl::Kind::CELL, "cell", list, Rect2(10, 50, 40, 40));
    Ctl* icon = ui.add(Ctl::Kind::PLAIN, "icon", cell, Rect2(15, 55, 30, 30));
    cell->drag_ok = true;  // counts for the icon inside it too

    ui.press({30, 70});
    ui.move({45, 64});  // 15 sideways, 6 down: less than 1.5 times
    EXPECT_FALSE(TouchScroll::instance().following());
    ui.move({60, 60});
    ui.release({60, 60});
    EXPECT_EQ(offset(list), 0.0);
    EXPECT_GT(cell->cell_drags, 0);
    EXPECT_TRUE(ui.injected.empty());

    // |dy| at least 1.5 |dx|: the list scrolls.
    ui.press({30, 80});
    ui.move({36, 71});  // 6 sideways, 9 up
    EXPECT_TRUE(TouchScroll::instance().dragging());
    EXPECT_EQ(offset(list), 9.0);
    ui.release({36, 71});
    EXPECT_EQ(cell->fired, 0);
    (void)icon;

    // A press off the mark that ends over it sideways: the control there takes the gesture.
    TouchScroll::instance().reset();
    ui.press({150, 70});
    ui.move({30, 68});
    EXPECT_FALSE(TouchScroll::instance().following());
}

TEST_F(TouchScrollTest, APressOnAScrollBarNeverScrollsByDrag) {
    ui.press({207, 50});
    ui.move({207, 20});
    ui.release({207, 20});
    EXPECT_EQ(offset(list), 0.0);
    EXPECT_FALSE(TouchScroll::instance().dragging());
}

TEST_F(TouchScrollTest, AListThatFitsItsPagePassesTheDragToAnOuterArea) {
    Ctl* outer = ui.area("outer", nullptr, Rect2(300, 0, 300, 300), 900);
    Ctl* inner = ui.area("inner", outer, Rect2(310, 10, 200, 100), 101);  // within 1 px
    ui.add(Ctl::Kind::BUTTON, "b2", inner, Rect2(320, 20, 100, 20));
    ui.press({330, 30});
    ui.move({330, 10});
    EXPECT_EQ(offset(inner), 0.0);
    EXPECT_EQ(offset(outer), 20.0);
    ui.release({330, 10});

    // A list that scrolls sideways only.
    Ctl* strip = ui.area("strip", nullptr, Rect2(0, 200, 200, 50), 50);
    strip->area.h = {false, 600, 200, {}};
    ui.press({100, 220});
    ui.move({60, 222});
    EXPECT_EQ(strip->area.h_offset, 40.0);
    EXPECT_EQ(strip->area.v_offset, 0.0);
    ui.release({60, 222});
}

TEST_F(TouchScrollTest, WithNoControlUnderThePointTheAreasAreSearchedByPosition) {
    Ctl* bare = ui.area("bare", nullptr, Rect2(0, 400, 100, 100), 400);
    ui.press({50, 480});
    ui.move({50, 430});
    EXPECT_EQ(offset(bare), 50.0);
    ui.release({50, 430});
    // No area there at all: the gesture is dropped.
    ui.press({900, 900});
    ui.move({900, 850});
    EXPECT_FALSE(TouchScroll::instance().following());
}

TEST_F(TouchScrollTest, TheOffsetStaysWithinTheRangeDuringDragAndGlide) {
    ui.press({50, 100});
    ui.move({50, 60});
    ui.move({50, -900});
    EXPECT_EQ(offset(list), 400.0);  // 500 - 100
    ui.move({50, 900});
    EXPECT_EQ(offset(list), 0.0);
    ui.move({50, 890});
    ui.move({50, 500});  // fast, in the same millisecond: a strong glide upward
    ui.release({50, 500});
    for (int i = 0; i < 100; ++i)
        frame();
    for (int o : ui.offsets_seen) {
        EXPECT_GE(o, 0);
        EXPECT_LE(o, 400);
    }
    EXPECT_EQ(offset(list), 400.0);
}

TEST_F(TouchScrollTest, GlideFromFullSpeedAtSixtyFramesASecond) {
    Ctl* tall = ui.area("tall", nullptr, Rect2(0, 1000, 200, 200), 100000);
    ui.press({50, 1150});
    ui.move({50, 1100});
    ui.move({50, 1050});  // the same millisecond: clamped to 2500 px/s
    EXPECT_DOUBLE_EQ(TouchScroll::instance().speed(), 2500.0);
    ui.release({50, 1050});
    const double start = offset(tall);
    int frames = 0;
    while (TouchScroll::instance().speed() != 0.0 && frames < 1000) {
        frame();
        ++frames;
    }
    // The last call saw the speed below 20 and stopped it: 46 frames moved the content.
    EXPECT_EQ(frames - 1, 46);
    EXPECT_NEAR(offset(tall) - start, 413, 1.0);
}

TEST_F(TouchScrollTest, AFingerThatRestsBeforeLiftingLeavesNoGlide) {
    ui.press({50, 100});
    ui.move({50, 60});
    frame();  // the finger is still down at the end of the frame
    ui.release({50, 60});
    frame();
    EXPECT_EQ(TouchScroll::instance().speed(), 0.0);
    EXPECT_EQ(offset(list), 40.0);
}

TEST_F(TouchScrollTest, ATouchStopsAGlideAndAGoneAreaEndsIt) {
    ui.press({50, 100});
    ui.move({50, 95});
    ui.move({50, 60});
    ui.release({50, 60});
    frame();
    const double at = offset(list);
    EXPECT_GT(at, 40.0);
    ui.press({50, 50});
    frame();
    EXPECT_EQ(TouchScroll::instance().speed(), 0.0);
    EXPECT_EQ(offset(list), at);
    ui.release({50, 50});

    // The area is freed mid-glide, then mid-drag.
    ui.press({50, 100});
    ui.move({50, 95});
    ui.move({50, 60});
    ui.release({50, 60});
    ui.remove(list);
    const size_t seen = ui.offsets_seen.size();
    frame();
    EXPECT_EQ(ui.offsets_seen.size(), seen);
    EXPECT_EQ(TouchScroll::instance().speed(), 0.0);

    Ctl* other = ui.area("other", nullptr, Rect2(0, 400, 100, 100), 400);
    ui.press({50, 480});
    ui.move({50, 460});
    ui.remove(other);
    ui.move({50, 440});
    EXPECT_FALSE(TouchScroll::instance().dragging());
    EXPECT_EQ(offset(other), 20.0);
}

TEST_F(TouchScrollTest, TheGlideRunsWithTheFramesOfTheTree) {
    ui.press({50, 100});
    ui.move({50, 95});
    ui.move({50, 60});
    ui.release({50, 60});
    const double at = offset(list);
    SceneTree::instance().step(1.0 / 60.0);
    EXPECT_GT(offset(list), at);
    TouchScroll::instance().set_host(nullptr);
    const double left = offset(list);
    SceneTree::instance().step(1.0 / 60.0);
    EXPECT_EQ(offset(list), left);
}
