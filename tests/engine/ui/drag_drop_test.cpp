/*
 * Plays drags from a source rectangle onto two targets and checks who receives the data and how
 * the drag ends. The fixture records the start and end signals and the drops, and the tests
 * compare those records. A drag begins either when a held pointer moves far enough over a control
 * with a drag callback, or from code, and it finishes with a release, Escape or a cancel. Ends are
 * reported as true for an accepted drop and false otherwise, in the order in which they happen.
 */
#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/ui_tester.h"
#include "tests/engine/ui/ui_fixture.h"

namespace {

class DragDropTest : public UiFixture {
  protected:
    DragDropTest() {
        ui.drag_began.connect([this](const Json& d) { began.push_back(d); });
        ui.drag_ended.connect([this](bool ok) { ended.push_back(ok); });
        source = add_root<ColorRect>();
        source->set_rect(Rect2(0, 0, 50, 50));
        // The three callbacks supply the data when a drag starts, decide whether a drop is
        // accepted, and receive the drop. The source sets just the first, the targets the other
        // two.
        source->set_drag_forwarding(
            [this](Vec2) {
                auto preview = std::make_unique<ColorRect>();
                preview->set_custom_minimum_size({32, 32});
                // The preview is handed over while the data is being asked for, and its ownership
                // moves with it.
                source->set_drag_preview(std::move(preview));
                return Json{{"inv_id", 7}, {"item_id", "faca"}, {"category", "weapon"}};
            },
            nullptr, nullptr);
        // The targets differ in the category they take, and the source's data says "weapon", so
        // the first accepts it and the second refuses.
        target = make_target(Rect2(200, 0, 50, 50), "weapon");
        refusing = make_target(Rect2(300, 0, 50, 50), "food");
    }
    // The category is copied into the callback, so it outlives the call that made the target.
    ColorRect* make_target(Rect2 r, std::string takes) {
        auto* t = add_root<ColorRect>();
        t->set_rect(r);
        t->set_drag_forwarding(
            nullptr, [takes](Vec2, const Json& d) { return jstr(d, "category") == takes; },
            [this, t](Vec2 at, const Json& d) {
                drops.push_back({t, d, at});
            });
        return t;
    }
    // One accepted drop. The data is a copy, so it can be read after the drag has ended; the
    // position is local to the target.
    struct Drop {
        Control* on;
        Json data;
        Vec2 at;
    };
    ColorRect* source = nullptr;
    ColorRect* target = nullptr;
    ColorRect* refusing = nullptr;
    std::vector<Json> began;
    std::vector<bool> ended;
    std::vector<Drop> drops;
};

TEST_F(DragDropTest, DropOnAnAcceptingTargetCarriesTheData) {
    ui.feed(InputEvent::mouse_button({25, 25}, MouseButton::LEFT, true));
    ui.feed(InputEvent::mouse_motion({28, 25}, {3, 0}, 1));
    EXPECT_FALSE(ui.is_dragging());  // below the threshold
    ui.feed(InputEvent::mouse_motion({120, 40}, {92, 15}, 1));
    ASSERT_TRUE(ui.is_dragging());
    ASSERT_EQ(began.size(), 1u);
    EXPECT_EQ(jint(began[0], "inv_id"), 7);
    // The preview is centred on the pointer and takes no input.
    Control* preview = ui.drag_preview();
    ASSERT_NE(preview, nullptr);
    // The preview needs a layout pass before its rect can be read.
    layout();
    EXPECT_EQ(preview->screen_rect().center(), Vec2(120, 40));
    // Neither the source nor a target lies under this point, so a hit here could come from the
    // preview alone.
    EXPECT_EQ(ui.control_at({120, 40}), nullptr);

    ui.feed(InputEvent::mouse_motion({225, 30}, {105, -10}, 1));
    ui.feed(InputEvent::mouse_button({225, 30}, MouseButton::LEFT, false, 0));
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0].on, target);
    EXPECT_EQ(jstr(drops[0].data, "item_id"), "faca");
    // The release at (225, 30) minus the target's corner at (200, 0) gives (25, 30).
    EXPECT_EQ(drops[0].at, Vec2(25, 30));
    EXPECT_EQ(ended, (std::vector<bool>{true}));
    EXPECT_FALSE(ui.is_dragging());
    EXPECT_EQ(ui.drag_preview(), nullptr);
}

TEST_F(DragDropTest, RefusedDropAndDropOnNothingCarryNothing) {
    UiTester::drag(UiTester::centre(source), UiTester::centre(refusing));
    UiTester::drag(UiTester::centre(source), {500, 300});
    EXPECT_TRUE(drops.empty());
    // A drag that finds no taker still reports its end, once for the refusing target and once for
    // the empty spot.
    EXPECT_EQ(ended, (std::vector<bool>{false, false}));
}

TEST_F(DragDropTest, ParentOfAPassingChildTakesTheDrop) {
    // The child covers the whole target and has no drop callbacks, so the drop must climb to the
    // parent to be taken.
    auto* label_like = target->add<ColorRect>();
    label_like->set_rect(Rect2(0, 0, 50, 50));
    label_like->set_mouse_filter(Control::MouseFilter::PASS);
    UiTester::drag(source, label_like);
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0].on, target);
}

TEST_F(DragDropTest, StartedDragWithdrawsThePressOfTheSource) {
    auto* b = add_root<Button>("Slot");
    b->set_rect(Rect2(0, 100, 50, 50));
    int fired = 0;
    b->pressed.connect([&] { ++fired; });
    b->set_drag_forwarding(
        [](Vec2) {
            return Json{{"from", "quick"}, {"slot", 1}};
        },
        nullptr, nullptr);
    UiTester::drag(b, target);
    // The press began on the button, but once it turns into a drag it no longer counts as a click,
    // and the button must not stay held either.
    EXPECT_EQ(fired, 0);
    EXPECT_FALSE(b->is_held());
    EXPECT_EQ(ended, (std::vector<bool>{false}));  // the target takes only weapons
}

TEST_F(DragDropTest, DragFromCodeEscapeAndCancelEndItWithoutADrop) {
    UiTester::move_to({10, 10});
    auto preview = std::make_unique<ColorRect>();
    preview->set_custom_minimum_size({20, 20});
    // No button was pressed here: code may start a drag on its own, with the data and preview
    // passed in directly.
    ui.start_drag(Json{{"from", "ground"}, {"id", 3}, {"category", "weapon"}}, std::move(preview));
    EXPECT_TRUE(ui.is_dragging());
    UiTester::press_key(Key::ESCAPE);
    EXPECT_FALSE(ui.is_dragging());

    ui.start_drag(Json{{"category", "weapon"}});
    ui.cancel_drag();
    // A drag from code ends with the next release, on what lies under it.
    ui.start_drag(Json{{"category", "weapon"}});
    ui.feed(InputEvent::mouse_motion({220, 20}, {}, 1));
    ui.feed(InputEvent::mouse_button({220, 20}, MouseButton::LEFT, false, 0));
    // Escape and cancel_drag() each report false, and the release over the target reports true.
    EXPECT_EQ(ended, (std::vector<bool>{false, false, true}));
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(jstr(drops[0].data, "category"), "weapon");
}

TEST_F(DragDropTest, SourceFreedDuringTheDragLeavesTheDragIntact) {
    ui.feed(InputEvent::mouse_button({25, 25}, MouseButton::LEFT, true));
    ui.feed(InputEvent::mouse_motion({100, 25}, {75, 0}, 1));
    ASSERT_TRUE(ui.is_dragging());
    source->queue_free();
    // The frame carries out the queued deletion, so the source pointer must not be used from here
    // on. The drag holds its own data and can still be dropped.
    loop.frame();
    ui.feed(InputEvent::mouse_motion({225, 25}, {125, 0}, 1));
    ui.feed(InputEvent::mouse_button({225, 25}, MouseButton::LEFT, false, 0));
    EXPECT_EQ(drops.size(), 1u);
}

}  // namespace
