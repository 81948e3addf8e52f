/*
 * Checks how input finds its way through the interface: which control gets a press, which one has
 * the keyboard or hover, and what is left over for the world. Events pass the hooks first, then
 * the controls from the topmost down, and those that nobody takes come out of the unhandled_input
 * signal. The fixture counts such presses and keys, so a test can tell "stopped by a control" from
 * "reached the world". Hooks, modal layers, tooltips and touch gestures are tested as changes to
 * that path.
 */
#include <gtest/gtest.h>

#include "engine/scene/canvas_layer.h"
#include "engine/ui/backdrop.h"
#include "engine/ui/button.h"
#include "engine/ui/center_container.h"
#include "engine/ui/label.h"
#include "engine/ui/overlay_layer.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/touch_gestures.h"
#include "engine/ui/ui_tester.h"
#include "tests/engine/ui/ui_fixture.h"

namespace {

// Counts presses and releases that reach a control.
struct Probe {
    int presses = 0;
    int releases = 0;
    // The callback keeps a pointer to this probe, so the probe must stay in place for as long as
    // the control can send it events.
    void watch(Control* c) {
        c->gui_input.connect([this](const InputEvent& e) {
            // Pointer motion and the wheel arrive through the same signal and must not be counted.
            if (e.kind != InputEvent::Kind::MOUSE_BUTTON) return;
            (e.pressed ? presses : releases)++;
        });
    }
};

class InputTest : public UiFixture {
  protected:
    InputTest() {
        // These counters see just what no control or hook has taken; releases are left out.
        ui.unhandled_input.connect([this](const InputEvent& e) {
            if (e.kind == InputEvent::Kind::MOUSE_BUTTON && e.pressed) ++world_presses;
            if (e.kind == InputEvent::Kind::KEY && e.pressed) ++world_keys;
        });
    }
    // The rect is relative to the parent, so a nested box at (0, 0) starts at its parent's corner.
    Control* box(Node* parent, Rect2 r, Control::MouseFilter f) {
        auto* c = parent->add<Control>();
        c->set_rect(r);
        c->set_mouse_filter(f);
        return c;
    }
    int world_presses = 0;
    int world_keys = 0;
};

TEST_F(InputTest, ClickReachesTheTopmostControlThatStopsIt) {
    Node* root = SceneTree::instance().root();
    auto* below = box(root, Rect2(0, 0, 100, 100), Control::MouseFilter::STOP);
    // It has the same rect as the control before it; being added later puts it on top.
    auto* parent = box(root, Rect2(0, 0, 100, 100), Control::MouseFilter::STOP);
    auto* passing = box(parent, Rect2(0, 0, 50, 50), Control::MouseFilter::PASS);
    auto* ignored = box(passing, Rect2(0, 0, 50, 50), Control::MouseFilter::IGNORE);
    Probe pb, pp, ps, pi;
    pb.watch(below);
    pp.watch(parent);
    ps.watch(passing);
    pi.watch(ignored);

    // On the passing child: it sees the press, hands it to its parent, which stops it.
    UiTester::click_at({10, 10});
    // The ignoring control is the deepest one under the pointer, yet it must see nothing.
    EXPECT_EQ(pi.presses, 0);
    EXPECT_EQ(ps.presses, 1);
    EXPECT_EQ(pp.presses, 1);
    EXPECT_EQ(pb.presses, 0);
    // The release goes to the control that got the press.
    EXPECT_EQ(ps.releases, 1);
    EXPECT_EQ(world_presses, 0);

    // Outside the child: straight to the parent. Outside everything: to the world.
    UiTester::click_at({80, 80});
    EXPECT_EQ(pp.presses, 2);
    EXPECT_EQ(ps.presses, 1);
    UiTester::click_at({300, 300});
    EXPECT_EQ(world_presses, 1);

    // A layer with a higher number is on top of the base canvas.
    auto* layer = root->add<CanvasLayer>(5);
    auto* top = box(layer, Rect2(0, 0, 100, 100), Control::MouseFilter::STOP);
    Probe pt;
    pt.watch(top);
    // Added later to the base canvas, yet still below the layer.
    auto* late = box(root, Rect2(0, 0, 100, 100), Control::MouseFilter::STOP);
    Probe pl;
    pl.watch(late);
    UiTester::click_at({80, 80});
    // The layer's control wins and stops the press, so the counts of those beneath it stay as they
    // were.
    EXPECT_EQ(pt.presses, 1);
    EXPECT_EQ(pl.presses, 0);
    EXPECT_EQ(pp.presses, 2);
}

TEST_F(InputTest, ButtonFiresOnReleaseInsideOnlyAndNotAfterACancelledPress) {
    auto* b = add_root<Button>("OK");
    b->set_rect(Rect2(10, 10, 80, 30));
    int fired = 0;
    b->pressed.connect([&] { ++fired; });
    // The click helper reports whether the control could be reached; here nothing covers it.
    EXPECT_TRUE(UiTester::click(b));
    EXPECT_EQ(fired, 1);

    // Pressed, dragged off, released outside: nothing.
    const Vec2 c = UiTester::centre(b);
    ui.feed(InputEvent::mouse_button(c, MouseButton::LEFT, true));
    // Held with the pointer over it, the button shows the combined state. Once the pointer leaves,
    // it looks normal again, which tells the user that letting go there does nothing.
    EXPECT_STREQ(b->draw_state(), "hover_pressed");
    ui.feed(InputEvent::mouse_motion({300, 300}, {}, 1));
    EXPECT_STREQ(b->draw_state(), "normal");
    ui.feed(InputEvent::mouse_button({300, 300}, MouseButton::LEFT, false));
    EXPECT_EQ(fired, 1);

    // A press withdrawn by code does not act on its release.
    ui.feed(InputEvent::mouse_button(c, MouseButton::LEFT, true));
    EXPECT_EQ(ui.pressed_control(), b);
    // Cancelling clears the hold at once, so the release that follows finds no press to complete,
    // even though it lands on the button.
    ui.cancel_press();
    EXPECT_FALSE(b->is_held());
    ui.feed(InputEvent::mouse_button(c, MouseButton::LEFT, false));
    EXPECT_EQ(fired, 1);

    b->set_disabled(true);
    UiTester::click(b);
    EXPECT_EQ(fired, 1);
    EXPECT_STREQ(b->draw_state(), "disabled");
}

TEST_F(InputTest, ToggleButtonStaysDownAndReportsItsState) {
    auto* b = add_root<Button>("Som");
    b->set_toggle_mode(true);
    b->set_size({60, 26});
    std::vector<bool> seen;
    b->toggled.connect([&](bool on) { seen.push_back(on); });
    UiTester::click(b);
    // The pointer is moved away so that the state read next comes from the toggle and not from
    // hovering.
    UiTester::move_to({500, 300});
    EXPECT_TRUE(b->is_pressed());
    EXPECT_STREQ(b->draw_state(), "pressed");
    UiTester::click(b);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST_F(InputTest, ModalBackdropSwallowsClicksAndTheDialogAboveItStillWorks) {
    auto* screen_button = add_root<Button>("Atrás");
    screen_button->set_rect(Rect2(0, 0, 100, 40));
    int behind = 0;
    screen_button->pressed.connect([&] { ++behind; });

    auto* overlay = add_root<OverlayLayer>(95);
    // The veil is added before the centring container, so the dialog lies above it. The
    // container's empty area lets clicks through, which is how they still reach the veil.
    auto* veil = overlay->root()->add<Backdrop>(Color(0, 0, 0, 0.7f));
    int veil_clicks = 0, veil_wheels = 0;
    veil->clicked.connect([&](MouseButton) { ++veil_clicks; });
    veil->wheeled.connect([&] { ++veil_wheels; });
    auto* centre = overlay->root()->add<CenterContainer>();
    centre->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
    auto* ok = centre->add<Button>("OK");
    int ok_fired = 0;
    ok->pressed.connect([&] { ++ok_fired; });

    // The helper refuses to click a control that is covered and sends nothing, which is why the
    // veil counts one click below and not two.
    EXPECT_FALSE(UiTester::click(screen_button));
    UiTester::click_at(UiTester::centre(screen_button));
    ui.feed(InputEvent::mouse_wheel({50, 20}, {0, 1}));
    EXPECT_EQ(behind, 0);
    EXPECT_EQ(veil_clicks, 1);
    EXPECT_EQ(veil_wheels, 1);
    EXPECT_EQ(world_presses, 0);
    // Being covered also keeps the pointer from counting as over the button.
    EXPECT_FALSE(screen_button->is_hovered());

    EXPECT_TRUE(UiTester::click(ok));
    EXPECT_EQ(ok_fired, 1);

    overlay->queue_free();
    // The overlay goes away with the next frame, not at the queue_free() call, and the button
    // below can then be reached again.
    loop.frame();
    EXPECT_TRUE(UiTester::click(screen_button));
    EXPECT_EQ(behind, 1);
}

TEST_F(InputTest, HookInjectsAReleaseFarAwayAndRecognisesItsOwnEvents) {
    // A hook that, once a press has moved 7 px, takes the gesture: the control that got the
    // press sees the pointer leave and the button rise far away, so it does not fire.
    auto* b = add_root<Button>("Item");
    b->set_rect(Rect2(0, 0, 200, 40));
    int fired = 0;
    b->pressed.connect([&] { ++fired; });

    // Declared ahead of the callback, which reads it by reference: the number is known once
    // add_hook() returns, before any event arrives.
    int hook = 0;
    bool following = false, taken = false;
    Vec2 start;
    int own_seen = 0;
    hook = ui.add_hook({[&](const InputEvent& e) {
                            // The hook's own events come back through it and must be let through.
                            // Without this check the injected release would meet the branch below,
                            // which answers true once the gesture is taken, and the button would
                            // never see it.
                            if (e.injected_by == hook) {
                                ++own_seen;
                                return false;
                            }
                            if (e.is_button(MouseButton::LEFT, true)) {
                                following = true;
                                taken = false;
                                start = e.position;
                            } else if (e.is_button(MouseButton::LEFT, false)) {
                                following = false;
                                // The real release is swallowed only if the gesture was taken;
                                // after a plain tap it goes on to the button.
                                return taken;
                            } else if (e.kind == InputEvent::Kind::MOUSE_MOTION && following) {
                                if (!taken && (e.position - start).length() >= 7) {
                                    // Set before injecting, so that the gesture is taken once per
                                    // press and later motion does not repeat the injection.
                                    taken = true;
                                    // The leaving motion comes before the release: a button fires
                                    // when released with the pointer inside, so it must have left
                                    // first.
                                    InputEvent away = InputEvent::mouse_motion({-10000, -10000});
                                    ui.inject(away, hook);
                                    ui.inject(InputEvent::mouse_button({-10000, -10000},
                                                                       MouseButton::LEFT, false, 0),
                                              hook);
                                    // Brings the pointer back to where it really is, so hovering
                                    // does not stay at the far-off point.
                                    ui.inject(InputEvent::mouse_motion(e.position), hook);
                                }
                                return taken;
                            }
                            return false;
                        },
                        nullptr});

    ui.feed(InputEvent::mouse_button({20, 20}, MouseButton::LEFT, true));
    EXPECT_TRUE(b->is_held());
    // 4 px from the start is under the 7 needed; the next motion is 10 px away and takes the
    // gesture.
    ui.feed(InputEvent::mouse_motion({20, 24}, {0, 4}, 1));
    EXPECT_TRUE(b->is_held());
    ui.feed(InputEvent::mouse_motion({20, 30}, {0, 6}, 1));
    // The injected motion and release were routed after the motion that caused them.
    EXPECT_EQ(own_seen, 3);
    EXPECT_FALSE(b->is_held());
    EXPECT_EQ(ui.pressed_control(), nullptr);
    const bool taken_by_ui = ui.feed(InputEvent::mouse_button({20, 30}, MouseButton::LEFT, false));
    EXPECT_TRUE(taken_by_ui);  // consumed by the hook
    EXPECT_EQ(fired, 0);

    // Without the gesture, a tap still works.
    UiTester::click(b);
    EXPECT_EQ(fired, 1);
    // The hook refers to local variables of this test, so it must be gone before they are.
    ui.remove_hook(hook);
}

TEST_F(InputTest, KeysGoToTheFocusedControlThenToTheWorld) {
    auto* b = add_root<Button>("Ir");
    b->set_size({40, 26});
    int fired = 0;
    b->pressed.connect([&] { ++fired; });
    UiTester::press_key(Key::ENTER);
    // Nothing has focus yet, so the key goes straight to the world.
    EXPECT_EQ(world_keys, 1);
    UiTester::click(b);
    EXPECT_TRUE(b->has_focus());
    UiTester::press_key(Key::ENTER);
    // One from the click and one from Enter, which acts as a press on a focused button and is not
    // passed on.
    EXPECT_EQ(fired, 2);
    EXPECT_EQ(world_keys, 1);
    UiTester::press_key(Key::A);
    // A key the focused button has no use for still reaches the world.
    EXPECT_EQ(world_keys, 2);
    // A press on nothing takes the keyboard back.
    UiTester::click_at({500, 300});
    EXPECT_FALSE(b->has_focus());
}

TEST_F(InputTest, TabMovesTheKeyboardThroughControlsThatTakeItByTab) {
    auto* a = add_root<Button>("a");
    auto* click_only = add_root<Button>("b");
    // This button can take focus by a click but is passed over by Tab.
    click_only->set_focus_mode(Control::FocusMode::CLICK);
    auto* c = add_root<Button>("c");
    c->set_position({100, 0});
    a->grab_focus();
    UiTester::press_key(Key::TAB);
    EXPECT_TRUE(c->has_focus());
    UiTester::press_key(Key::TAB);
    // Past the last control the order wraps to the first, and with Shift it wraps the other way.
    EXPECT_TRUE(a->has_focus());
    UiTester::press_key(Key::TAB, InputEvent::MOD_SHIFT);
    EXPECT_TRUE(c->has_focus());
    c->hide();
    // A hidden control cannot keep the keyboard, and the focus is not handed to another one.
    EXPECT_EQ(ui.focused(), nullptr);
}

TEST_F(InputTest, HoverFollowsThePointerWithEnterAndExitNotices) {
    auto* panel = add_root<PanelContainer>();
    panel->set_rect(Rect2(0, 0, 100, 100));
    auto* b = panel->add<Button>("x");
    std::vector<std::string> log;
    panel->mouse_entered.connect([&] { log.push_back("panel in"); });
    panel->mouse_exited.connect([&] { log.push_back("panel out"); });
    b->mouse_entered.connect([&] { log.push_back("button in"); });
    b->mouse_exited.connect([&] { log.push_back("button out"); });
    // The panel sizes its child during layout; before that the button has no settled place to be
    // hovered.
    layout();
    UiTester::move_to({50, 50});
    EXPECT_EQ(ui.hovered(), b);
    // Hovering a child counts as hovering its parent too.
    EXPECT_TRUE(panel->is_hovered());
    UiTester::move_to({200, 200});
    ui.feed(InputEvent::mouse_exit());
    // Entering runs from the outside in and leaving from the inside out. The final mouse_exit adds
    // no entry, since the pointer was no longer over either control.
    EXPECT_EQ(log, (std::vector<std::string>{"panel in", "button in", "button out", "panel out"}));
    EXPECT_EQ(ui.hovered(), nullptr);
}

TEST_F(InputTest, TooltipShowsAfterTheDelayTranslatedAndHidesOnPress) {
    auto* b = add_root<Button>("?");
    b->set_rect(Rect2(100, 100, 30, 30));
    b->set_tooltip_text("Ajuda");
    UiTester::hover(b);
    // The delay lies between the two checks: nothing after 400, shown after 600 in all.
    loop.run_for(400);
    EXPECT_EQ(ui.tooltip(), nullptr);
    loop.run_for(200);
    ASSERT_NE(ui.tooltip(), nullptr);
    EXPECT_EQ(ui.tooltip_owner(), b);
    EXPECT_NE(UiTester::find_by_text("Ajuda", ui.tooltip()->parent()), nullptr);
    // The tooltip never takes the pointer.
    EXPECT_EQ(ui.control_at(ui.tooltip()->screen_rect().center()), nullptr);
    UiTester::click(b);
    EXPECT_EQ(ui.tooltip(), nullptr);
    // The pointer still rests on the button, yet a dismissed tooltip must not come back by itself.
    loop.run_for(1000);
    EXPECT_EQ(ui.tooltip(), nullptr);

    // A custom tooltip control (an item card) replaces the text panel.
    auto* icon = add_root<Control>();
    icon->set_rect(Rect2(300, 100, 30, 30));
    // No tooltip text is set on this control, so having a factory is enough to get a tooltip.
    icon->set_tooltip_factory([](const std::string&) {
        auto card = std::make_unique<PanelContainer>();
        card->set_name("Card");
        card->set_custom_minimum_size({190, 80});
        return card;
    });
    UiTester::hover(icon);
    loop.run_for(600);
    ASSERT_NE(ui.tooltip(), nullptr);
    EXPECT_EQ(ui.tooltip()->name(), "Card");
    // Kept on screen.
    EXPECT_LE(ui.tooltip()->screen_rect().end().x, 640);
}

TEST_F(InputTest, PinchWithdrawsTheFingersPressAndMagnifies) {
    auto* b = add_root<Button>("Alvo");
    b->set_rect(Rect2(0, 0, 60, 60));
    int fired = 0;
    b->pressed.connect([&] { ++fired; });
    std::vector<float> factors;
    ui.unhandled_input.connect([&](const InputEvent& e) {
        if (e.kind == InputEvent::Kind::MAGNIFY) factors.push_back(e.factor);
    });
    // Turns finger events into pointer events and feeds them to the interface, as a touch screen
    // would.
    TouchGestures touch([this](const InputEvent& e) { ui.feed(e); });
    touch.finger_down(1, {30, 30});
    EXPECT_TRUE(b->is_held());
    touch.finger_down(2, {200, 30});
    // A second finger makes it a pinch, so the press begun by the first is withdrawn and the
    // button cannot fire later.
    EXPECT_FALSE(b->is_held());
    // The midpoint moves to x = 200, outside the 60 wide button, so the magnify event can reach
    // the world.
    touch.finger_motion(2, {370, 30});  // 170 -> 340 apart, centred off the button
    touch.finger_up(1, {30, 30});
    touch.finger_up(2, {370, 30});
    EXPECT_EQ(fired, 0);
    ASSERT_EQ(factors.size(), 1u);
    // The factor is the new distance over the old one: 340 / 170 = 2.
    EXPECT_FLOAT_EQ(factors[0], 2.0f);
    // A single tap afterwards is a click.
    touch.finger_down(3, {30, 30});
    touch.finger_up(3, {30, 30});
    // The count comes from this tap alone, which shows that the pinch has left no state behind.
    EXPECT_EQ(fired, 1);
}

}  // namespace
