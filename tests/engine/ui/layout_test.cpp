/*
 * Checks how controls get their rects: boxes share out room along their axis, minimum sizes climb
 * from child to parent, and anchors tie a control to its parent's edges. Each test builds a small
 * tree under the root, runs layout() or a whole frame, then compares rects or signal counts with
 * numbers worked out by hand. What a setter changes is read only after the next such pass, so a
 * new check needs its own call before it.
 */
#include <gtest/gtest.h>

#include "engine/ui/hbox_container.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/style_box_flat.h"
#include "engine/ui/vbox_container.h"
#include "tests/engine/ui/ui_fixture.h"

namespace {

using LayoutTest = UiFixture;

// Stretch ratios divide the room left after the separation: 1:2 gives 290 / 3 = 96.7 and 193.3,
// 1:3 gives 290 / 4 = 72.5 and 217.5. Both children need the expand flag, because without it a
// child stays at its minimum and its ratio has nothing to divide.
TEST_F(LayoutTest, BoxSharesFreeSpaceByStretchRatioAndKeepsMinimums) {
    struct Case {
        float ratio_a, ratio_b, min_a, min_b;
        float want_a, want_b;
    };
    // A 300 px row, separation 10: 290 px to share.
    for (const Case c : std::initializer_list<Case>{
             {1, 1, 0, 0, 145, 145},
             {1, 2, 0, 0, 97, 193},
             {1, 3, 0, 0, 73, 217},
             // b's share (193) is below its minimum: it keeps 250, a takes what is left.
             {1, 2, 0, 250, 40, 250},
         }) {
        SCOPED_TRACE(testing::Message() << c.ratio_a << ":" << c.ratio_b << " min " << c.min_b);
        auto* box = add_root<HBoxContainer>();
        box->set_separation(10);
        box->set_size({300, 40});
        auto* a = static_cast<Control*>(box->add_child(sized(c.min_a, 10)));
        auto* b = static_cast<Control*>(box->add_child(sized(c.min_b, 10)));
        a->set_h_size_flags(Control::SIZE_EXPAND_FILL);
        b->set_h_size_flags(Control::SIZE_EXPAND_FILL);
        a->set_stretch_ratio(c.ratio_a);
        b->set_stretch_ratio(c.ratio_b);
        layout();
        // The wanted widths are whole numbers, so one pixel of slack accepts 72.5 for 73 as well
        // as a rounded width. The next check is tight instead: b must start exactly one separation
        // after the width that a really got.
        EXPECT_NEAR(a->size().x, c.want_a, 1.0f);
        EXPECT_NEAR(b->size().x, c.want_b, 1.0f);
        EXPECT_FLOAT_EQ(b->position().x, a->size().x + 10);
        // The child asks for a height of 10 and gets the row's 40, since filling the cross axis
        // needs no flag.
        EXPECT_FLOAT_EQ(a->size().y, 40);
        // Deletion is deferred, so a frame is run to let the old row go before the next case adds
        // its own to the same root.
        box->queue_free();
        loop.frame();
    }
}

// The minimums add up to 20 + 10 + 20 + 20 = 70, which leaves 130 of the 200 px. Only the filler
// expands, so it takes all of that and becomes 10 + 130 = 140 high, pushing the last two down to
// 160 and 180. Across the box, a shrink flag keeps the child's own width of 30: centred at (100 -
// 30) / 2 = 35, or at the end at 100 - 30 = 70.
TEST_F(LayoutTest, BoxChildrenWithoutExpandKeepMinimumAndShrinkFlagsPlaceThem) {
    auto* box = add_root<VBoxContainer>();
    box->set_separation(0);
    box->set_size({100, 200});
    auto* top = static_cast<Control*>(box->add_child(sized(30, 20)));
    auto* filler = static_cast<Control*>(box->add_child(sized(10, 10)));
    auto* centred = static_cast<Control*>(box->add_child(sized(30, 20)));
    auto* ended = static_cast<Control*>(box->add_child(sized(30, 20)));
    filler->set_v_size_flags(Control::SIZE_EXPAND_FILL);
    centred->set_h_size_flags(Control::SIZE_SHRINK_CENTER);
    ended->set_h_size_flags(Control::SIZE_SHRINK_END);
    layout();
    EXPECT_EQ(top->rect(), Rect2(0, 0, 100, 20));
    EXPECT_EQ(filler->rect(), Rect2(0, 20, 100, 140));
    EXPECT_EQ(centred->rect(), Rect2(35, 160, 30, 20));
    EXPECT_EQ(ended->rect(), Rect2(70, 180, 30, 20));
}

// The box is given no size, so its size is its minimum: 3 x 20 + 2 x 5 = 70. Hiding b must drop
// its separation along with its width, giving 20 + 5 + 20 = 45, and the box has to shrink again,
// not only grow.
TEST_F(LayoutTest, HiddenChildrenTakeNoRoom) {
    auto* box = add_root<HBoxContainer>();
    box->set_separation(5);
    auto* a = static_cast<Control*>(box->add_child(sized(20, 10)));
    auto* b = static_cast<Control*>(box->add_child(sized(20, 10)));
    auto* c = static_cast<Control*>(box->add_child(sized(20, 10)));
    layout();
    EXPECT_EQ(box->size(), Vec2(70, 10));
    b->hide();
    layout();
    EXPECT_EQ(box->size(), Vec2(45, 10));
    EXPECT_FLOAT_EQ(c->position().x, 25);
    (void)a;
}

// A row adds widths and takes the greatest height; a column does the reverse. The panel's margin
// of 6 stands in place of the border width of 1 and is not added to it, or the outer size would be
// 86 x 50.
TEST_F(LayoutTest, MinimumSizePropagatesUpThroughNestedContainers) {
    auto* outer = add_root<PanelContainer>();
    outer->add_theme_stylebox_override("panel",
                                       std::make_shared<StyleBoxFlat>(Color(), Color(), 1, 6));
    auto* column = outer->add<VBoxContainer>();
    column->set_separation(4);
    auto* row = column->add<HBoxContainer>();
    row->set_separation(2);
    auto* leaf = static_cast<Control*>(row->add_child(sized(40, 10)));
    row->add_child(sized(30, 12));
    column->add_child(sized(10, 20));
    layout();
    // Row 72 x 12; column 72 x (12 + 4 + 20); panel adds 6 on each side.
    EXPECT_EQ(row->combined_minimum_size(), Vec2(72, 12));
    EXPECT_EQ(column->combined_minimum_size(), Vec2(72, 36));
    EXPECT_EQ(outer->size(), Vec2(84, 48));

    // A change at the deepest level must reach the top in one pass: the row becomes 100 + 2 + 30 =
    // 132 wide and 30 high, the column 30 + 4 + 20 = 54 high, and the panel adds 12 each way.
    leaf->set_custom_minimum_size({100, 30});
    layout();
    EXPECT_EQ(row->combined_minimum_size(), Vec2(132, 30));
    EXPECT_EQ(outer->size(), Vec2(144, 66));
    EXPECT_EQ(column->position(), Vec2(6, 6));
}

// The tree is built once and only the screen size changes after that, so anchors and offsets alone
// must give the right rect each time. At 800 x 450 the corner control sits at 800 - 26 - 4 = 770,
// the centred one at (350, 200), and the half-width one is 400 - 2 = 398 wide.
TEST_F(LayoutTest, AnchorsFollowTheParentOnResize) {
    auto* parent = add_root<Control>();
    parent->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
    auto* full = parent->add<Control>();
    full->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT, Control::PresetMode::MINSIZE,
                                         10);
    auto* corner = parent->add<Control>();
    corner->set_custom_minimum_size({26, 26});
    corner->set_anchors_and_offsets_preset(Control::Preset::TOP_RIGHT, Control::PresetMode::MINSIZE,
                                           4);
    auto* centred = parent->add<Control>();
    centred->set_custom_minimum_size({100, 50});
    centred->set_anchors_and_offsets_preset(Control::Preset::CENTER);
    auto* half = parent->add<Control>();
    half->set_anchors(0, 0, 0.5f, 1);
    half->set_offsets(0, 0, -2, 0);

    struct Case {
        float w, h;
    };
    // The last size is narrower and taller than the ones before it, so controls must shrink on one
    // axis while they grow on the other.
    for (const Case c : std::initializer_list<Case>{{640, 360}, {800, 450}, {300, 600}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        ui.set_screen_size({c.w, c.h});
        layout();
        EXPECT_EQ(parent->rect(), Rect2(0, 0, c.w, c.h));
        EXPECT_EQ(full->rect(), Rect2(10, 10, c.w - 20, c.h - 20));
        EXPECT_EQ(corner->rect(), Rect2(c.w - 30, 4, 26, 26));
        EXPECT_EQ(centred->rect(), Rect2(c.w / 2 - 50, c.h / 2 - 25, 100, 50));
        EXPECT_EQ(half->rect(), Rect2(0, 0, c.w / 2 - 2, c.h));
    }
}

// All four anchors meet at the parent's middle, (100, 50), and the offsets are left alone, so the
// anchored rect is empty and the 40 x 20 minimum has to extend from that point. The default goes
// right and down; BEGIN puts the far corner there, 100 - 40 = 60 and 50 - 20 = 30; BOTH takes half
// each way, 80 and 40.
TEST_F(LayoutTest, AnchoredControlBelowItsMinimumGrowsAsItsDirectionSays) {
    auto* parent = add_root<Control>();
    parent->set_size({200, 100});
    auto* end = parent->add<Control>();
    auto* begin = parent->add<Control>();
    auto* both = parent->add<Control>();
    for (Control* c : {end, begin, both}) {
        c->set_anchors(0.5f, 0.5f, 0.5f, 0.5f);
        c->set_custom_minimum_size({40, 20});
    }
    begin->set_grow(Control::Grow::BEGIN, Control::Grow::BEGIN);
    both->set_grow(Control::Grow::BOTH, Control::Grow::BOTH);
    layout();
    EXPECT_EQ(end->rect(), Rect2(100, 50, 40, 20));
    EXPECT_EQ(begin->rect(), Rect2(60, 30, 40, 20));
    EXPECT_EQ(both->rect(), Rect2(80, 40, 40, 20));
}

// Setting a size emits nothing by itself; the signal waits for the layout, so a handler sees
// settled rects. Setting the same size again emits nothing, and first_shown comes once in a
// control's life, even after a hide and show.
TEST_F(LayoutTest, ResizedAndFirstShownAreEmittedAfterTheLayout) {
    auto* c = add_root<Control>();
    int resized = 0, shown = 0;
    c->resized.connect([&] { ++resized; });
    c->first_shown.connect([&] { ++shown; });
    c->set_size({50, 50});
    EXPECT_EQ(resized, 0);
    layout();
    EXPECT_EQ(resized, 1);
    EXPECT_EQ(shown, 1);
    c->set_size({50, 50});
    layout();
    EXPECT_EQ(resized, 1);
    c->hide();
    c->show();
    layout();
    EXPECT_EQ(shown, 1);
}

// The child's own visibility is never touched: it is the hidden parent that holds first_shown
// back. The parent is hidden before any frame runs, otherwise the signal would already have been
// spent.
TEST_F(LayoutTest, ControlHiddenWhenAddedIsFirstShownWhenItAppears) {
    auto* parent = add_root<Control>();
    auto* c = parent->add<Control>();
    parent->hide();
    int shown = 0;
    c->first_shown.connect([&] { ++shown; });
    loop.frame();
    EXPECT_EQ(shown, 0);
    parent->show();
    loop.frame();
    EXPECT_EQ(shown, 1);
}

}  // namespace
