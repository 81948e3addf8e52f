/*
 * Lays out small trees of UI containers and checks the sizes, positions and scroll offsets that
 * come out. Each test builds its tree under a root control from the fixture, calls layout, and
 * only then reads geometry; after a change to sizes or flags it lays out again before the next
 * check. Input goes in as wheel events or clicks at screen positions, so hit testing and clipping
 * are covered along with the arithmetic.
 */
#include <gtest/gtest.h>

#include "engine/ui/aspect_ratio_container.h"
#include "engine/ui/center_container.h"
#include "engine/ui/flow_container.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/label.h"
#include "engine/ui/margin_container.h"
#include "engine/ui/scroll_area.h"
#include "engine/ui/scroll_bar.h"
#include "engine/ui/tab_container.h"
#include "engine/ui/ui_tester.h"
#include "engine/ui/vbox_container.h"
#include "tests/engine/ui/ui_fixture.h"

namespace {

using ContainersTest = UiFixture;

// The cast holds as long as add_child returns the very node that sized made.
Control* add_sized(Control* parent, float w, float h) {
    return static_cast<Control*>(parent->add_child(sized(w, h)));
}

TEST_F(ContainersTest, ScrollAreaOffsetsStayWithinTheContentAndAreWholePixels) {
    auto* area = add_root<ScrollArea>();
    area->set_horizontal_mode(ScrollArea::Mode::DISABLED);
    area->set_custom_minimum_size({100, 50});
    auto* column = area->add<VBoxContainer>();
    column->set_separation(0);
    for (int i = 0; i < 10; ++i)
        add_sized(column, 10, 20);
    layout();
    // 200 px of content in a page of 50: offsets 0..150.
    EXPECT_EQ(area->max_scroll(), Vec2(0, 150));
    ASSERT_TRUE(area->v_scroll_bar()->is_visible());
    struct Case {
        float ask, want;
    };
    // Offsets round to the nearest pixel and are then held in range. NAN needs its own case
    // because comparisons with it are false, so a plain clamp may let it through; it comes after
    // 150, which shows that it resets the offset and does not just leave it alone.
    for (const Case c :
         std::initializer_list<Case>{{40.4f, 40}, {40.6f, 41}, {-5, 0}, {1e9f, 150}, {NAN, 0}}) {
        SCOPED_TRACE(c.ask);
        area->set_scroll_vertical(c.ask);
        EXPECT_FLOAT_EQ(area->scroll().y, c.want);
        EXPECT_FLOAT_EQ(column->position().y, -c.want);
    }
    // A disabled axis ignores requests and stays at 0.
    area->set_scroll_horizontal(30);
    EXPECT_FLOAT_EQ(area->scroll().x, 0);

    // Content that shrinks pulls the offset back in.
    area->set_scroll_vertical(150);
    const auto rows = column->child_controls();
    for (size_t i = 4; i < rows.size(); ++i)
        rows[i]->queue_free();
    // queue_free only marks the rows, so a whole frame has to run before they are gone. Four rows
    // remain: 4 * 20 - 50 = 30.
    loop.frame();
    EXPECT_EQ(area->max_scroll(), Vec2(0, 30));
    EXPECT_FLOAT_EQ(area->scroll().y, 30);
}

TEST_F(ContainersTest, ScrollAreaPassesOnlyTheNonScrollingAxisUpAndFillsItsWidth) {
    auto* box = add_root<VBoxContainer>();
    auto* area = box->add<ScrollArea>();
    area->set_horizontal_mode(ScrollArea::Mode::DISABLED);
    auto* content = area->add<VBoxContainer>();
    add_sized(content, 120, 300);
    layout();
    // The width needed is passed up; the height is not (the area scrolls that way).
    EXPECT_EQ(area->combined_minimum_size(), Vec2(120, 0));
    // With no height of its own to ask for, the area gets one in the box only from a custom
    // minimum.
    area->set_custom_minimum_size({0, 90});
    layout();
    EXPECT_EQ(area->size().y, 90);
    // The vertical bar takes room beside the content; the content takes the rest of the width.
    box->set_custom_minimum_size({200, 0});
    layout();
    const float bar = area->v_scroll_bar()->size().x;
    EXPECT_GT(bar, 0);
    EXPECT_FLOAT_EQ(content->size().x, 200 - bar);
}

TEST_F(ContainersTest, WheelScrollsTheInnermostAreaThatCanScrollElseTheOuterOne) {
    auto* outer = add_root<ScrollArea>();
    outer->set_horizontal_mode(ScrollArea::Mode::DISABLED);
    outer->set_custom_minimum_size({200, 100});
    auto* page = outer->add<VBoxContainer>();
    auto* inner = page->add<ScrollArea>();
    inner->set_horizontal_mode(ScrollArea::Mode::DISABLED);
    inner->set_custom_minimum_size({0, 60});
    auto* list = inner->add<VBoxContainer>();
    // Both areas have something to scroll: the list is 200 high in 60, and the page is more than
    // 360 high in 100.
    add_sized(list, 10, 200);
    add_sized(page, 10, 300);
    layout();
    const Vec2 over_inner = UiTester::centre(inner);
    // A wheel step of -1 moves towards the end, so the offset grows.
    ui.feed(InputEvent::mouse_wheel(over_inner, {0, -1}));
    EXPECT_GT(inner->scroll().y, 0);
    EXPECT_FLOAT_EQ(outer->scroll().y, 0);
    // At the end of the inner list, the wheel moves the page.
    inner->set_scroll_vertical(1e6f);
    // The large offset was clamped to the end of the list, which leaves the inner area nothing to
    // do with this step. The outer one has not moved yet, so the point still lies over the inner
    // area.
    ui.feed(InputEvent::mouse_wheel(over_inner, {0, -1}));
    EXPECT_GT(outer->scroll().y, 0);
}

TEST_F(ContainersTest, EnsureControlVisibleScrollsAsLittleAsNeeded) {
    auto* area = add_root<ScrollArea>();
    area->set_custom_minimum_size({100, 50});
    area->set_horizontal_mode(ScrollArea::Mode::DISABLED);
    auto* column = area->add<VBoxContainer>();
    column->set_separation(0);
    std::vector<Control*> rows;
    for (int i = 0; i < 10; ++i)
        rows.push_back(add_sized(column, 10, 20));
    layout();
    area->ensure_control_visible(rows[5]);  // rows 5 spans 100..120
    // Row 5 lies below the page, so its lower edge is brought to the page's lower edge: 120 - 50 =
    // 70.
    EXPECT_FLOAT_EQ(area->scroll().y, 70);
    area->ensure_control_visible(rows[1]);
    // Row 1 spans 20..40 and lies above the page, so this time the upper edges meet, at 20.
    EXPECT_FLOAT_EQ(area->scroll().y, 20);
    // Rows scrolled out of the page are clipped away from the pointer too.
    const Rect2 page = area->screen_rect();
    // Five pixels into the page is 20 + 5 = 25 in the column, inside row 1. Five pixels above it
    // would be 15, inside row 0, but that part is clipped and nothing is hit.
    EXPECT_EQ(ui.control_at(page.position + Vec2{5, 5}), rows[1]);
    EXPECT_EQ(ui.control_at(page.position + Vec2{5, -5}), nullptr);
}

TEST_F(ContainersTest, GridColumnsTakeTheirWidestChildAndExpandingColumnsShareTheRest) {
    auto* grid = add_root<GridContainer>(3);
    grid->set_separation(2, 4);
    add_sized(grid, 10, 10);
    auto* wide = add_sized(grid, 30, 10);
    add_sized(grid, 10, 10);
    add_sized(grid, 20, 15);
    add_sized(grid, 10, 10);
    layout();
    // Columns are 20, 30 and 10 wide with two gaps of 2; rows are 10 and 15 high with one gap of
    // 4. The last row may be short: five children fill a grid of three columns.
    EXPECT_EQ(grid->size(), Vec2(20 + 30 + 10 + 4, 10 + 15 + 4));
    // One expanding child is enough to make its whole column expand.
    wide->set_h_size_flags(Control::SIZE_EXPAND_FILL);
    grid->set_custom_minimum_size({100, 0});
    layout();
    // The grid needs 64 of its 100 pixels, and the 36 left over go to the only expanding column.
    EXPECT_FLOAT_EQ(wide->size().x, 30 + 36);
    EXPECT_FLOAT_EQ(grid->child_controls()[2]->position().x, 20 + 2 + 66 + 2);
}

TEST_F(ContainersTest, FlowStartsNewLinesAndGrowsAsTallAsItsLines) {
    auto* col = add_root<VBoxContainer>();
    col->set_custom_minimum_size({100, 0});
    auto* flow = col->add<FlowContainer>();
    flow->set_separation(4, 4);
    for (int i = 0; i < 5; ++i)
        add_sized(flow, 30, 10);
    layout();
    // Three fit in 100 (30 + 4 + 30 + 4 + 30 = 98), two on the next line.
    EXPECT_EQ(flow->line_count(), 2);
    // Two lines and one gap: 10 + 4 + 10. The fourth child therefore starts at 10 + 4 = 14.
    EXPECT_FLOAT_EQ(flow->size().y, 24);
    EXPECT_EQ(flow->child_controls()[3]->position(), Vec2(0, 14));
    col->set_custom_minimum_size({60, 0});
    layout();
    // Two children would need 30 + 4 + 30 = 64, more than 60, so each gets a line of its own.
    EXPECT_EQ(flow->line_count(), 5);
    EXPECT_FLOAT_EQ(flow->size().y, 5 * 10 + 4 * 4);
}

TEST_F(ContainersTest, MarginCentreAndAspectPlaceTheirChildren) {
    auto* margin = add_root<MarginContainer>();
    // The order is left, top, right, bottom: the child starts at (1, 2), and the container
    // measures 1 + 10 + 3 by 2 + 10 + 4.
    margin->set_margins(1, 2, 3, 4);
    auto* inner = add_sized(margin, 10, 10);
    layout();
    EXPECT_EQ(margin->size(), Vec2(14, 16));
    EXPECT_EQ(inner->rect(), Rect2(1, 2, 10, 10));

    auto* centre = add_root<CenterContainer>();
    centre->set_size({100, 50});
    auto* c = add_sized(centre, 20, 10);
    auto* aspect = add_root<AspectRatioContainer>();
    // The ratio is width over height. The largest 2:1 box inside 100x100 is 100x50, centred at y =
    // 25; COVER fills the height instead, so the 200 wide box sticks out by 50 on both sides.
    aspect->set_ratio(2);
    aspect->set_size({100, 100});
    auto* a = aspect->add<Control>();
    layout();
    // Half of the free space goes before the child: (100 - 20) / 2 = 40 and (50 - 10) / 2 = 20.
    EXPECT_EQ(c->rect(), Rect2(40, 20, 20, 10));
    EXPECT_EQ(a->rect(), Rect2(0, 25, 100, 50));
    aspect->set_stretch(AspectRatioContainer::Stretch::COVER);
    layout();
    EXPECT_EQ(a->rect(), Rect2(-50, 0, 200, 100));
}

TEST_F(ContainersTest, TabsShowOnePageAndSwitchOnAPress) {
    auto* tabs = add_root<TabContainer>();
    tabs->set_size({200, 100});
    auto* a = tabs->add<Control>("Um");
    auto* b = tabs->add<Control>("Dois");
    // Tabs take their title from the node's name until one is set, so only the second differs from
    // its name at the end.
    tabs->set_tab_title(1, "Segundo");
    int changed = -1;
    tabs->tab_changed.connect([&](int i) { changed = i; });
    layout();
    EXPECT_TRUE(a->is_visible());
    EXPECT_FALSE(b->is_visible());
    const Rect2 second = tabs->tab_rects()[1];
    // Tab rectangles are local to the container, while a click needs screen coordinates.
    UiTester::click_at(tabs->screen_transform().xform(second.center()));
    layout();
    EXPECT_EQ(changed, 1);
    EXPECT_FALSE(a->is_visible());
    EXPECT_TRUE(b->is_visible());
    // The page begins below the row of tabs, with a pixel of slack.
    EXPECT_GT(b->position().y, second.end().y - 1);
    EXPECT_EQ(tabs->tab_title(0), "Um");
    EXPECT_EQ(tabs->tab_title(1), "Segundo");

    // Without its row of tabs the page starts where the row was, and a press where the first
    // tab stood switches nothing.
    const Rect2 first = tabs->tab_rects()[0];
    // The first tab's rectangle has to be read before this call, since the list is empty once the
    // row is hidden.
    tabs->set_tabs_visible(false);
    layout();
    EXPECT_TRUE(tabs->tab_rects().empty());
    EXPECT_LT(b->position().y, first.size.y);
    UiTester::click_at(tabs->screen_transform().xform(first.center()));
    layout();
    EXPECT_EQ(tabs->current_tab(), 1);
    EXPECT_TRUE(b->is_visible());
}

TEST_F(ContainersTest, WrappedLabelIsAsTallAsItsLinesAtTheWidthItGets) {
    auto* col = add_root<VBoxContainer>();
    // The column's minimum width is what sets the label's width; 400 is enough for the whole
    // sentence on one line.
    col->set_custom_minimum_size({400, 0});
    auto* label = col->add<Label>("uma frase bastante longa que precisa quebrar em linhas");
    label->set_autowrap(true);
    layout();
    const float one = label->line_height();
    ASSERT_GT(one, 0);
    EXPECT_EQ(label->lines().size(), 1u);
    EXPECT_FLOAT_EQ(label->size().y, std::ceil(one));
    col->set_custom_minimum_size({60, 0});
    layout();
    const size_t n = label->lines().size();
    EXPECT_GT(n, 2u);
    // The height is rounded up once for the whole text, not line by line: three lines of 17.5
    // would give 53, not 54.
    EXPECT_FLOAT_EQ(label->size().y, std::ceil(one * n));
    // The new height must reach the column too, or whatever follows the label would overlap it.
    EXPECT_FLOAT_EQ(col->size().y, label->size().y);
}

}  // namespace
