#include "client/ui/scroll_dropdown.h"

#include <gtest/gtest.h>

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
    d.add_item("Lobos", 7);
    d.add_item("Ratos");
    EXPECT_EQ(d.selected, 0);
    EXPECT_EQ(d.get_item_id(1), 7);
    EXPECT_EQ(d.get_item_id(2), 2);
    EXPECT_EQ(d.item_count(), 3);
    EXPECT_EQ(d.get_item_text(5), "");
    EXPECT_EQ(d.get_item_text(-1), "");
    EXPECT_EQ(d.get_item_id(3), -1);

    d.select(1);
    d.select(9);
    EXPECT_EQ(d.selected, 1);
    EXPECT_EQ(d.get_selected_id(), 7);
    EXPECT_TRUE(picked.empty());  // select never emits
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
        Rect2 r = ScrollDropdown::list_rect(c.button, c.screen, c.rows);
        EXPECT_FLOAT_EQ(r.position.x, c.list.position.x);
        EXPECT_FLOAT_EQ(r.position.y, c.list.position.y);
        EXPECT_FLOAT_EQ(r.size.x, c.list.size.x);
        EXPECT_FLOAT_EQ(r.size.y, c.list.size.y);
    }
}
