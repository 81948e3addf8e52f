/*
 * Checks the frame that UiKit::screen builds round a panel (veil, backdrop, scrolling page and
 * corner buttons) and then the smaller helpers for title rows, fading and backgrounds. The test
 * panel switches on the ways of closing and the help it offers and counts the calls, which shows
 * what a corner button chose. Whether there is a help button is settled while the frame is built,
 * so a panel must be set up before that. Some work, such as raising list heights and keeping the
 * buttons on top, shows only after a frame has run.
 */
#include <gtest/gtest.h>

#include "client/ui/ui_kit.h"
#include "engine/core/clock.h"
#include "engine/ui/backdrop.h"
#include "engine/ui/button.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/label.h"
#include "engine/ui/margin_container.h"
#include "engine/ui/panel.h"
#include "engine/ui/scroll_area.h"
#include "engine/ui/ui_tester.h"
#include "engine/ui/vbox_container.h"
#include "tests/client/ui/ui_kit_fixture.h"

namespace {

// A full-screen panel that offers the frame what a test asks for.
struct TestPanel : Control, ScreenPanel {
    // These switches start off, so a test turns on just the hooks it is about.
    bool offer_on_close = false;
    bool offer_close = false;
    bool offer_closed = false;
    bool offer_help = false;
    int has_help = -1;  // -1: no _has_help; else its answer
    int on_close_calls = 0, close_calls = 0, help_calls = 0, has_help_calls = 0;
    Signal<> closed;

    // The && stops early: a hook that is not offered returns false and is not counted. An offered
    // one raises its counter, and the non-zero result turns into true.
    bool _on_close() override { return offer_on_close && ++on_close_calls; }
    bool _close() override { return offer_close && ++close_calls; }
    Signal<>* closed_signal() override { return offer_closed ? &closed : nullptr; }
    bool offers_help() const override { return offer_help; }
    void _on_help() override { ++help_calls; }
    // Both -1 and 1 answer yes; only 0 refuses.
    bool _has_help() override {
        ++has_help_calls;
        return has_help != 0;
    }
};

class UiKitFrameTest : public UiKitFixture {
  protected:
    // std::type_identity_t keeps T out of deduction. A lambda is not a std::function, so deducing
    // T from it would fail; this way T is TestPanel or the type named by the caller, and the
    // lambda simply converts.
    template <class T = TestPanel>
    T* make(std::type_identity_t<std::function<void(T*)>> setup = {}) {
        auto* p = add_root<T>();
        p->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
        // Must come before UiKit::screen, which asks the panel about its help while building.
        if (setup) setup(p);
        content = UiKit::screen(p);
        loop.frame();
        return p;
    }
    // Looks at direct children only and goes by tooltip, because the text changes with the art:
    // "X" without it, empty with an icon. Null means there is no such button, which several tests
    // check for.
    Button* corner(Control* p, std::string_view tooltip) {
        for (const auto& c : p->children()) {
            auto* b = dynamic_cast<Button*>(c.get());
            if (b && b->tooltip_text() == tooltip) return b;
        }
        return nullptr;
    }
    MarginContainer* content = nullptr;
};

}  // namespace

TEST_F(UiKitFrameTest, TheFrameHasAVeilABackdropAPageAndTheCloseButton) {
    TestPanel* p = make();
    // The order of the children matters, since later ones lie on top: veil, backdrop, page, and
    // the close button last.
    ASSERT_EQ(p->child_count(), 4u);
    auto* veil = dynamic_cast<Backdrop*>(p->child(0));
    ASSERT_TRUE(veil);
    EXPECT_FLOAT_EQ(veil->color().a, 0.7f);
    auto* backdrop = dynamic_cast<Panel*>(p->child(1));
    ASSERT_TRUE(backdrop);
    EXPECT_EQ(backdrop->mouse_filter(), Control::MouseFilter::STOP);
    auto* scroll = dynamic_cast<ScrollArea*>(p->child(2));
    ASSERT_TRUE(scroll);
    EXPECT_FALSE(scroll->scrolls_horizontally());
    EXPECT_TRUE(scroll->scrolls_vertically());
    EXPECT_EQ(content->parent(), scroll);
    EXPECT_FLOAT_EQ(content->theme_constant("margin_left"), 8);  // no "frame" art
    Button* close = corner(p, "Fechar");
    ASSERT_EQ(p->child(3), close);
    EXPECT_EQ(close->text(), "X");
    EXPECT_EQ(close->theme_color("font_color"), UiKit::RED);
    // The button ends 2 px from the right edge, and it is 26 high, starting 2 px from the top.
    EXPECT_EQ(close->rect().end(), Vec2(640 - 2, 2 + 26));
    EXPECT_EQ(corner(p, "Tutorial"), nullptr);
}

TEST_F(UiKitFrameTest, TheFrameArtWidensTheMarginAndMovesTheCorner) {
    // The art has to be in place before the frame is built. It takes the page margin from 8 to 14
    // and the corner inset from 2 to 4.
    with_generated_art();
    TestPanel* p = make();
    EXPECT_FLOAT_EQ(content->theme_constant("margin_top"), 14);
    Button* close = corner(p, "Fechar");
    ASSERT_TRUE(close);
    EXPECT_EQ(close->text(), "");  // the "btn_fechar" icon
    EXPECT_FLOAT_EQ(close->rect().end().x, 640 - 4);
    EXPECT_FLOAT_EQ(close->rect().position.y, 4);
}

TEST_F(UiKitFrameTest, TheCloseButtonTakesTheFirstCloseThePanelOffers) {
    // The order of preference is _on_close, _close, the closed signal and, for a control that
    // offers none of them, simply freeing it. Only the first one on offer is used.
    TestPanel* both =
        make([](TestPanel* p) { p->offer_on_close = p->offer_close = p->offer_closed = true; });
    int emitted = 0;
    both->closed.connect([&] { ++emitted; });
    ASSERT_TRUE(UiTester::click(corner(both, "Fechar")));
    EXPECT_EQ(both->on_close_calls, 1);
    EXPECT_EQ(both->close_calls, 0);
    EXPECT_EQ(emitted, 0);
    loop.frame();
    EXPECT_FALSE(both->is_queued_for_deletion());  // its own operation does the closing
    // The frame leaves this panel alone, so the test removes it. Otherwise it would still be under
    // the root when the children are counted below.
    both->queue_free();
    loop.frame();

    TestPanel* second = make([](TestPanel* p) { p->offer_close = p->offer_closed = true; });
    ASSERT_TRUE(UiTester::click(corner(second, "Fechar")));
    EXPECT_EQ(second->close_calls, 1);
    EXPECT_FALSE(second->is_queued_for_deletion());
    second->queue_free();
    loop.frame();

    TestPanel* third = make([](TestPanel* p) { p->offer_closed = true; });
    bool alive_at_emit = false;
    // Listeners must hear the signal before the panel is queued for deletion, so they can still
    // read from it.
    third->closed.connect([&] { alive_at_emit = !third->is_queued_for_deletion(); });
    ASSERT_TRUE(UiTester::click(corner(third, "Fechar")));
    EXPECT_TRUE(alive_at_emit);
    // A signal alone closes nothing, so here the frame frees the panel itself, unlike in the two
    // cases before.
    EXPECT_TRUE(third->is_queued_for_deletion());
    loop.frame();
    EXPECT_EQ(SceneTree::instance().root()->child_count(), 0u);

    // A bare Control is no ScreenPanel and has no hooks to ask, yet its close button must still
    // work.
    Control* plain = make<Control>();
    ASSERT_TRUE(UiTester::click(corner(plain, "Fechar")));
    loop.frame();
    EXPECT_EQ(SceneTree::instance().root()->child_count(), 0u);
}

TEST_F(UiKitFrameTest, TheHelpButtonFollowsOnHelpAndHasHelp) {
    TestPanel* helped = make([](TestPanel* p) { p->offer_help = true; });
    Button* help = corner(helped, "Tutorial");
    ASSERT_TRUE(help);
    EXPECT_EQ(help->text(), "?");
    EXPECT_EQ(help->theme_color("font_color"), UiKit::GOLD);
    // The help button's right edge is at 588, 50 px to the left of the close button's at 638.
    EXPECT_FLOAT_EQ(help->rect().end().x, 640 - 2 - 50);
    ASSERT_TRUE(UiTester::click(help));
    EXPECT_EQ(helped->help_calls, 1);
    EXPECT_EQ(helped->has_help_calls, 1);  // asked once, while the frame was built
    helped->queue_free();
    loop.frame();

    TestPanel* refused = make([](TestPanel* p) {
        p->offer_help = true;
        p->has_help = 0;
    });
    EXPECT_EQ(corner(refused, "Tutorial"), nullptr);
    refused->queue_free();
    loop.frame();

    // A yes from _has_help is not enough; the panel must offer help as well.
    TestPanel* none = make([](TestPanel* p) { p->has_help = 1; });
    EXPECT_EQ(corner(none, "Tutorial"), nullptr);
}

TEST_F(UiKitFrameTest, ContentAddedLaterStaysUnderTheCornerButtons) {
    TestPanel* p = make([](TestPanel* p) { p->offer_help = true; });
    // Added after the frame, this cover becomes the last child and would lie over the buttons. By
    // the next frame they must be back at the end, with the close button last.
    auto* cover = p->add<ColorRect>(Color(1, 0, 0, 1));
    cover->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
    loop.frame();
    const size_t n = p->child_count();
    EXPECT_EQ(p->child(n - 1), corner(p, "Fechar"));
    EXPECT_EQ(p->child(n - 2), corner(p, "Tutorial"));
    EXPECT_EQ(p->child(n - 3), cover);
    ASSERT_TRUE(UiTester::click(corner(p, "Tutorial")));
    EXPECT_EQ(p->help_calls, 1);
}

TEST_F(UiKitFrameTest, ListsInAFramedPageKeepAVisibleHeight) {
    // Built by hand and not with make, because the lists have to be in the page before the first
    // frame runs.
    auto* p = add_root<TestPanel>();
    p->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
    MarginContainer* page = UiKit::screen(p);
    auto* col = page->add<VBoxContainer>();
    auto* list = col->add<ScrollArea>();
    list->set_custom_minimum_size({0, 40});
    auto* flat = col->add<ScrollArea>();
    flat->set_custom_minimum_size({0, 40});
    flat->set_vertical_mode(ScrollArea::Mode::DISABLED);
    auto* tall = col->add<ScrollArea>();
    tall->set_custom_minimum_size({0, 120});
    loop.frame();
    // A list that scrolls vertically is raised from 40 to 90. One with vertical scrolling disabled
    // keeps its 40, and 120 is already above the minimum, so it is not cut down.
    EXPECT_FLOAT_EQ(list->custom_minimum_size().y, 90);
    EXPECT_FLOAT_EQ(flat->custom_minimum_size().y, 40);
    EXPECT_FLOAT_EQ(tall->custom_minimum_size().y, 120);
    // Once only: a list added later keeps its height.
    auto* late = col->add<ScrollArea>();
    late->set_custom_minimum_size({0, 40});
    loop.frame();
    EXPECT_FLOAT_EQ(late->custom_minimum_size().y, 40);
}

TEST_F(UiKitFrameTest, TopCloseMakesARowOfTheTitleAndTheButton) {
    // These columns stay outside the scene tree, as only the parent and child order is checked and
    // no layout is needed.
    VBoxContainer col;
    Label* title = static_cast<Label*>(col.add_child(UiKit::label("Banco")));
    auto* body = col.add<Control>();
    // The title moves into the new row beside the button, so the column still has two children and
    // the body stays second.
    UiKit::top_close(&col, UiKit::close_button());
    ASSERT_EQ(col.child_count(), 2u);
    auto* row = dynamic_cast<HBoxContainer*>(col.child(0));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->child(0), title);
    EXPECT_EQ(title->h_size_flags(), Control::SIZE_EXPAND_FILL);
    EXPECT_TRUE(dynamic_cast<Button*>(row->child(1)));
    EXPECT_EQ(col.child(1), body);

    VBoxContainer other;
    auto* first = other.add<Control>();
    UiKit::top_close(&other, UiKit::close_button());
    ASSERT_EQ(other.child_count(), 2u);
    EXPECT_EQ(other.child(1), first);  // not a label: it stays, now second
    // Without a label to move, an expanding spacer takes its place and pushes the button to the
    // right.
    auto* spacer_row = other.child(0);
    EXPECT_EQ(static_cast<Control*>(spacer_row->child(0))->h_size_flags(),
              Control::SIZE_EXPAND_FILL);

    VBoxContainer empty;
    UiKit::top_close(&empty, UiKit::close_button());
    ASSERT_EQ(empty.child_count(), 1u);
    EXPECT_EQ(empty.child(0)->child_count(), 2u);
}

TEST_F(UiKitFrameTest, FadeInWaitsToBeShownThenEasesOut) {
    auto* c = add_root<Control>();
    c->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
    UiKit::fade_in(c);
    EXPECT_FLOAT_EQ(c->modulate().a, 1.0f);  // not shown yet
    // A frame of no length is enough to start the fade: alpha drops to 0 without any time being
    // used up.
    loop.frame(0);
    EXPECT_FLOAT_EQ(c->modulate().a, 0.0f);
    // The fade lasts 140 ms. At 70 the remaining part is 0.5, and 1 - 0.125 = 0.875.
    loop.frame(70);  // half way: 1 - 0.5^3
    EXPECT_NEAR(c->modulate().a, 0.875f, 1e-4);
    loop.frame(70);
    EXPECT_FLOAT_EQ(c->modulate().a, 1.0f);
    // Time past the end must not carry alpha beyond 1.
    loop.frame(70);
    EXPECT_FLOAT_EQ(c->modulate().a, 1.0f);
}

TEST_F(UiKitFrameTest, BackgroundAndDimCoverTheirParent) {
    auto* p = add_root<Control>();
    p->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
    ColorRect* bg = UiKit::background(p);
    Backdrop* veil = UiKit::dim(p);
    // A layout pass is enough here: both helpers set their own anchors, so they fill the parent's
    // 640 x 360 without a frame.
    layout();
    EXPECT_EQ(bg->color(), UiKit::BACKGROUND);
    EXPECT_EQ(bg->rect(), Rect2(0, 0, 640, 360));
    EXPECT_EQ(veil->color(), Color(0.03f, 0.03f, 0.05f, 0.82f));
    EXPECT_EQ(veil->rect(), Rect2(0, 0, 640, 360));
}
