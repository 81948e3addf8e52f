/*
 * Checks a dropdown whose list opens in a layer of its own. The rules tests work without the
 * fixture: rows, ids, selection and the placement function are tried with plain values. The
 * fixture tests put a dropdown at exact offsets, click it open and compare the list panel, the
 * rows and the picks it reports. After a list closes, a frame runs before a test opens it again or
 * looks for leftovers under the root.
 */
#include "client/ui/scroll_dropdown.h"

#include <gtest/gtest.h>

#include "engine/ui/overlay_layer.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/scroll_area.h"
#include "engine/ui/ui_tester.h"
#include "tests/client/ui/ui_kit_fixture.h"

TEST(ScrollDropdownRules, RowsIdsAndSelection) {
    ScrollDropdown d;
    std::vector<int64_t> picked;
    d.item_selected.connect([&](int64_t i) { picked.push_back(i); });
    EXPECT_EQ(d.get_selected_id(), -1);
    EXPECT_EQ(d.text(), "");

    d.add_item("Todos");
    EXPECT_EQ(d.selected, 0);
    EXPECT_EQ(d.get_item_id(0), 0);
    EXPECT_EQ(d.text(), "Todos  v");
    EXPECT_GE(d.combined_minimum_size().y, 26.0f);
    d.add_item("Lobos", 7);
    d.add_item("Ratos");
    EXPECT_EQ(d.selected, 0);
    EXPECT_EQ(d.get_item_id(1), 7);
    EXPECT_EQ(d.get_item_id(2), 2);
    EXPECT_EQ(d.item_count(), 3);
    // Indexes outside 0 to 2 are answered with an empty text or the id -1, even 3, the first one
    // past the end.
    EXPECT_EQ(d.get_item_text(5), "");
    EXPECT_EQ(d.get_item_text(-1), "");
    EXPECT_EQ(d.get_item_id(3), -1);

    d.select(1);
    // An index out of range is ignored and does not clear the selection, so row 1 stays.
    d.select(9);
    EXPECT_EQ(d.selected, 1);
    EXPECT_EQ(d.get_selected_id(), 7);
    EXPECT_TRUE(picked.empty());  // select never emits
    // Unlike select, pick reports the choice, even for row 1, which is selected already. The
    // signal carries the index and not the id: 1 is heard here, though the row's id is 7.
    d.pick(1);
    d.pick(2);
    EXPECT_EQ(picked, (std::vector<int64_t>{1, 2}));
    EXPECT_EQ(d.text(), "Ratos  v");

    d.clear();
    EXPECT_EQ(d.selected, -1);
    EXPECT_EQ(d.item_count(), 0);
    EXPECT_EQ(d.text(), "");
    d.add_item("Novo", 3);
    EXPECT_EQ(d.selected, 0);
}

TEST(ScrollDropdownRules, TheListOpensBelowOrAboveAndFitsTheScreen) {
    // The list hangs 2 px under the button: 40 + 26 + 2 = 68. Three rows are 100 high, so under a
    // button at y 300 they would end at 428, past 360, and go above instead: 300 - 2 - 100 = 198.
    // Thirty rows at y 150 fit neither way, since below ends at 178 + 216 = 394 and above starts
    // at 150 - 2 - 216 = -68.
    struct Case {
        Rect2 button;
        Vec2 screen;
        int rows;
        Rect2 list;
    };
    const Vec2 screen{640, 360};
    for (auto c : std::initializer_list<Case>{
             {{20, 40, 120, 26}, screen, 3, {20, 68, 180, 100}},    // below, 180 wide
             {{20, 40, 240, 26}, screen, 3, {20, 68, 240, 100}},    // as wide as the button
             {{20, 40, 120, 26}, screen, 30, {20, 68, 180, 216}},   // 60 % of 360
             {{20, 300, 120, 26}, screen, 3, {20, 198, 180, 100}},  // near the bottom: above
             {{20, 150, 120, 26}, screen, 30, {20, 4, 180, 216}},   // neither way: top at 4
             {{600, 40, 120, 26}, screen, 3, {456, 68, 180, 100}},  // kept 4 px from the right
             {{-50, 40, 120, 26}, screen, 3, {4, 68, 180, 100}},    // ... and from the left
             {{0, 0, 120, 26}, {100, 360}, 3, {4, 28, 180, 100}},   // wider than the screen
         }) {
        SCOPED_TRACE(testing::Message()
                     << c.button.position.x << "," << c.button.position.y << " rows " << c.rows);
        // The left margin wins over the right one. On the screen 100 wide the right limit would
        // ask for 100 - 4 - 180 = -84, but x stays at 4.
        Rect2 r = ScrollDropdown::list_rect(c.button, c.screen, c.rows);
        EXPECT_FLOAT_EQ(r.position.x, c.list.position.x);
        EXPECT_FLOAT_EQ(r.position.y, c.list.position.y);
        EXPECT_FLOAT_EQ(r.size.x, c.list.size.x);
        EXPECT_FLOAT_EQ(r.size.y, c.list.size.y);
    }
}

namespace {

class ScrollDropdownTest : public UiKitFixture {
  protected:
    ScrollDropdown* make(int rows, Rect2 at) {
        auto* d = add_root<ScrollDropdown>();
        for (int i = 0; i < rows; ++i)
            d->add_item("Linha " + std::to_string(i));
        d->set_anchors_preset(Control::Preset::TOP_LEFT);
        // Offsets are edges and not a size, hence end(). With the TOP_LEFT preset they are plain
        // screen pixels.
        d->set_offsets(at.position.x, at.position.y, at.end().x, at.end().y);
        d->item_selected.connect([this](int64_t i) { picked.push_back(i); });
        layout();
        return d;
    }
    // The panel is the direct parent of the scroll area. Nothing is checked for null, so call this
    // with the list open.
    Rect2 list_panel_rect(ScrollDropdown* d) {
        return static_cast<Control*>(d->list_scroll()->parent())->rect();
    }
    std::vector<int64_t> picked;
};

}  // namespace

TEST_F(ScrollDropdownTest, OpensBelowWithTheSelectedRowInGoldAndInView) {
    ScrollDropdown* d = make(30, {20, 40, 120, 26});
    d->select(25);
    ASSERT_TRUE(UiTester::click(d));
    ASSERT_TRUE(d->is_open());
    EXPECT_EQ(d->list_layer()->layer(), 110);
    // The layer hangs from the root and not from the dropdown, so it does not leave the tree along
    // with its owner by itself.
    EXPECT_EQ(d->list_layer()->parent(), SceneTree::instance().root());
    loop.frame();
    loop.frame();
    EXPECT_EQ(list_panel_rect(d), Rect2(20, 68, 180, 216));
    ASSERT_EQ(d->list_rows().size(), 30u);
    EXPECT_EQ(d->list_rows()[25]->theme_color("font_color"), UiKit::GOLD);
    EXPECT_NE(d->list_rows()[24]->theme_color("font_color"), UiKit::GOLD);
    ScrollArea* scroll = d->list_scroll();
    const Rect2 row = d->list_rows()[25]->rect();
    EXPECT_GT(scroll->scroll().y, 0.0f);
    // Row positions count from the top of the scrolled content, so taking off the scroll gives the
    // place in the visible page. Row 25 must lie wholly inside it, with half a pixel left for
    // rounding.
    EXPECT_GE(row.position.y - scroll->scroll().y, 0.0f);
    EXPECT_LE(row.end().y - scroll->scroll().y, scroll->page_rect().size.y + 0.5f);
}

TEST_F(ScrollDropdownTest, OpensAboveNearTheBottomAndPicksARow) {
    ScrollDropdown* d = make(3, {20, 300, 120, 26});
    ASSERT_TRUE(UiTester::click(d));
    loop.frame();
    EXPECT_EQ(list_panel_rect(d), Rect2(20, 198, 180, 100));
    ASSERT_TRUE(UiTester::click(d->list_rows()[0]));  // the row already selected still counts
    EXPECT_FALSE(d->is_open());
    loop.frame();
    ASSERT_TRUE(UiTester::click(d));
    ASSERT_TRUE(UiTester::click(d->list_rows()[2]));
    EXPECT_EQ(picked, (std::vector<int64_t>{0, 2}));
    EXPECT_EQ(d->selected, 2);
    EXPECT_EQ(d->text(), "Linha 2  v");
    loop.frame();
    EXPECT_EQ(SceneTree::instance().root()->find_child("DropdownList", false), nullptr);
}

TEST_F(ScrollDropdownTest, TheDimClosesWithoutAChoiceAndAnEmptyListNeverOpens) {
    ScrollDropdown* d = make(3, {20, 40, 120, 26});
    ASSERT_TRUE(UiTester::click(d));
    // The list covers x 20 to 200 and y 68 to 168, so this point is well outside it.
    UiTester::click_at({600, 340});
    EXPECT_FALSE(d->is_open());
    EXPECT_TRUE(picked.empty());
    loop.frame();

    d->clear();
    ASSERT_TRUE(UiTester::click(d));
    EXPECT_FALSE(d->is_open());
}

TEST_F(ScrollDropdownTest, TheListClosesWhenTheDropdownGoes) {
    ScrollDropdown* d = make(3, {20, 40, 120, 26});
    ASSERT_TRUE(UiTester::click(d));
    ASSERT_TRUE(d->is_open());
    // Only the dropdown is freed here; its list layer, a child of the root, has to be taken down
    // because of that.
    d->queue_free();
    loop.frame();
    loop.frame();
    EXPECT_EQ(SceneTree::instance().root()->find_child("DropdownList", false), nullptr);
}
