/*
 * Checks how ItemGrid turns rows of JSON into cells, and how taps and drags on those cells come
 * back as callbacks. The fixture builds two columns, and its fill() wires a grid so that taps land
 * in clicks and accepted drops in drops, next to the side that received them. The tests then drive
 * the cells through UiTester and read those two lists. Removed cells and closed cards are looked
 * at after loop.frame(), because freeing may wait for the end of the frame, while the child count
 * of a grid must be right immediately.
 */
#include "client/ui/item_grid.h"

#include <gtest/gtest.h>

#include "client/ui/item_info.h"
#include "engine/ui/button.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_area.h"
#include "engine/ui/ui_tester.h"
#include "engine/ui/vbox_container.h"
#include "tests/client/ui/ui_kit_fixture.h"

namespace {

// A store grid and a bag grid side by side, each filled from its own rows.
class ItemGridTest : public UiKitFixture {
  protected:
    ItemGridTest() {
        table("items.json",
              R"({"items": [{"id": "faca", "name": "Faca"}, {"id": "pedra", "name": "Pedra"}]})");
        box = add_root<HBoxContainer>();
        box->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
        store = ItemGrid::column(box, 4);
        bag = ItemGrid::column(box, 4);
    }
    // Fills one grid and lays it out again, which the clicks and drags need to find the new cells
    // at their places. The recorded side is that of the receiving grid; the side inside the
    // payload is that of the origin.
    void fill(ItemGrid::Column& col, const Json& rows, int64_t slots, std::string side,
              bool with_drop = true) {
        // The drop lambda is wrapped in OnDrop so that the conditional has a common type with
        // nullptr. It copies side, since it is called after this function has returned.
        ItemGrid::fill(
            col.grid, rows, slots, 32, [this](int64_t id) { clicks.push_back(id); }, side,
            with_drop ? ItemGrid::OnDrop([this, side](const Json& p) {
                drops.push_back({side, p});
            })
                      : nullptr);
        layout();
    }
    // Cells stand in row order, so index i is row i, and an index past the rows is an empty cell.
    // The index must be below the child count.
    Control* cell(ItemGrid::Column& col, size_t i) {
        return static_cast<Control*>(col.grid->child(i));
    }
    // A cell counts as filled when its first child is an item icon.
    static int filled(ItemGrid::Column& col) {
        int n = 0;
        for (Control* c : col.grid->child_controls())
            n += c->child_count() > 0 && dynamic_cast<ItemInfo::Icon*>(c->child(0)) != nullptr;
        return n;
    }

    HBoxContainer* box = nullptr;
    ItemGrid::Column store, bag;
    // Inventory ids in the order of the taps; a row without "id" adds 0.
    std::vector<int64_t> clicks;
    std::vector<std::pair<std::string, Json>> drops;
};

// Three kinds of row: one without "qty", one with a quantity above one, and one that lacks an
// "id".
const Json ROWS = Json::parse(R"([{"id": 11, "item_id": "faca"},
                                  {"id": 12, "item_id": "pedra", "qty": 5},
                                  {"item_id": "pedra", "qty": 1}])");

}  // namespace

// The number of cells is the larger of slots and rows, held to MAX_CELLS. With 20 slots and 3 rows
// there are 20 cells; with 5 slots and 8 rows there are 8, so no item is hidden; -7 slots count as
// none and leave 3. Rows that are no list give just the 4 slots, and entries without an item still
// take a cell but get no icon.
TEST_F(ItemGridTest, CellsCoverTheCapacityAndEveryRow) {
    struct Case {
        Json rows;
        int64_t slots;
        size_t cells;
        int filled;
    };
    Json eight = Json::array();
    for (int i = 0; i < 8; ++i)
        eight.push_back({{"id", i}, {"item_id", "faca"}});
    for (const Case& c : std::initializer_list<Case>{
             {ROWS, 20, 20, 3},
             {ROWS, 0, 3, 3},
             {eight, 5, 8, 8},
             {ROWS, -7, 3, 3},
             {Json("nada"), 4, 4, 0},
             {Json::array({Json(3), Json::object()}), 0, 2, 0},
             {ROWS, int64_t(1) << 40, size_t(ItemGrid::MAX_CELLS), 3},
         }) {
        SCOPED_TRACE(testing::Message() << c.rows.dump() << " slots " << c.slots);
        // No frame runs between the cases, so each count also shows that the cells of the previous
        // case have left the grid.
        fill(store, c.rows, c.slots, "store");
        EXPECT_EQ(store.grid->child_count(), c.cells);
        EXPECT_EQ(filled(store), c.filled);
    }
    EXPECT_FLOAT_EQ(cell(store, 0)->size().x, 32);
}

// A missing quantity counts as one, so the first and the third row both go without a badge.
TEST_F(ItemGridTest, QuantityBadgeOnlyAboveOne) {
    fill(store, ROWS, 4, "store");
    EXPECT_EQ(cell(store, 0)->find_child("Qty"), nullptr);
    auto* badge = dynamic_cast<Label*>(cell(store, 1)->find_child("Qty"));
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->text(), "5");
    EXPECT_EQ(badge->theme_color("font_color"), ItemGrid::QTY_COLOR);
    EXPECT_EQ(cell(store, 2)->find_child("Qty"), nullptr);
}

TEST_F(ItemGridTest, ATapReportsTheInventoryIdAndOpensTheCard) {
    fill(store, ROWS, 4, "store");
    ASSERT_TRUE(UiTester::click(cell(store, 0)));
    EXPECT_EQ(clicks, std::vector<int64_t>{11});
    EXPECT_NE(SceneTree::instance().root()->find_child("ItemPopup", false), nullptr);
    UiTester::click_at({630, 350});  // closes the card
    // Lets the closed card go before the next tap.
    loop.frame();
    ASSERT_TRUE(UiTester::click(cell(store, 2)));  // a row without "id"
    loop.frame();
    UiTester::click_at({630, 350});
    loop.frame();
    ASSERT_TRUE(UiTester::click(cell(store, 3)));  // empty
    // The row without an id reported 0, and the tap on the empty cell added nothing.
    EXPECT_EQ(clicks, (std::vector<int64_t>{11, 0}));
    // A press that leaves the cell before its release counts for nothing.
    UiTester::drag(UiTester::centre(cell(store, 1)), {600, 20});
    loop.frame();
    EXPECT_EQ(clicks, (std::vector<int64_t>{11, 0}));
}

// Each grid is filled with its own side name; a cell refuses a payload whose side equals its own,
// which is what keeps a drag within one grid from counting as a move.
TEST_F(ItemGridTest, DragsCarryTheRowToTheOtherSideOnly) {
    fill(store, ROWS, 4, "store");
    fill(bag, Json::parse(R"([{"id": 30, "item_id": "faca", "qty": 2}])"), 4, "bag");
    // Onto an empty cell of the other grid.
    UiTester::drag(cell(bag, 0), cell(store, 3));
    loop.frame();
    ASSERT_EQ(drops.size(), 1u);
    // The bag row landed on the store, so the recorded side is "store" while the payload says
    // "bag".
    EXPECT_EQ(drops[0].first, "store");
    EXPECT_EQ(drops[0].second, Json::parse(
                                   R"({"inventory_id": 30, "item_id": "faca", "qty": 2,
                                       "side": "bag"})"));
    // Inside the same grid: refused; from an empty cell: no drag at all.
    UiTester::drag(cell(store, 0), cell(store, 3));
    UiTester::drag(cell(store, 3), cell(bag, 0));
    loop.frame();
    EXPECT_EQ(drops.size(), 1u);
    EXPECT_TRUE(cell(store, 3)->get_drag_data({1, 1}).is_null());
    EXPECT_EQ(ItemGrid::payload(Json::object(), "store"),
              Json::parse(R"({"inventory_id": 0, "item_id": "", "qty": 1, "side": "store"})"));
    // Payloads without a side come from "" and are taken; what is no record is not.
    EXPECT_TRUE(cell(store, 0)->can_drop_data({1, 1}, Json{{"item_id", "x"}}));
    EXPECT_FALSE(cell(store, 0)->can_drop_data({1, 1}, Json("store")));

    // Without a drop function nothing is taken; without a side nothing drags or is taken.
    fill(store, ROWS, 4, "store", false);
    EXPECT_FALSE(cell(store, 0)->can_drop_data({1, 1}, Json{{"side", "bag"}}));
    fill(store, ROWS, 4, "");
    EXPECT_TRUE(cell(store, 0)->get_drag_data({1, 1}).is_null());
    EXPECT_FALSE(cell(store, 0)->can_drop_data({1, 1}, Json{{"side", "bag"}}));
}

// The second fill comes before any frame: 6 cells must become 2 at once and stay 2 after the
// frame, so cells waiting to be freed may not remain children of the grid.
TEST_F(ItemGridTest, ARefillInTheSameFrameLeavesOnlyItsCells) {
    fill(store, ROWS, 6, "store");
    fill(store, Json::parse(R"([{"id": 7, "item_id": "pedra"}])"), 2, "store");
    EXPECT_EQ(store.grid->child_count(), 2u);
    loop.frame();
    EXPECT_EQ(store.grid->child_count(), 2u);
    // A tap whose handler fills the grid again is safe.
    ItemGrid::fill(store.grid, ROWS, 3, 32,
                   [this](int64_t) { ItemGrid::fill(store.grid, Json::array(), 1, 32, nullptr); });
    layout();
    // The handler refills the grid while the tapped cell is still handling its press, so that cell
    // has to outlast the call. The one remaining cell is the single empty slot of the inner fill.
    ASSERT_TRUE(UiTester::click(cell(store, 0)));
    loop.frame();
    EXPECT_EQ(store.grid->child_count(), 1u);
}

TEST_F(ItemGridTest, ColumnAndHeader) {
    EXPECT_EQ(store.title->text(), "");
    EXPECT_EQ(store.grid->columns(), 4);
    // The grid sits directly inside the scroll area, which moves vertically only.
    auto* scroll = dynamic_cast<ScrollArea*>(store.grid->parent());
    ASSERT_TRUE(scroll);
    EXPECT_FALSE(scroll->scrolls_horizontally());
    EXPECT_GE(scroll->custom_minimum_size().y, 130);
    EXPECT_EQ(store.column->parent(), box);

    auto* col = add_root<VBoxContainer>();
    int closes = 0, helps = 0;
    ItemGrid::Header plain = ItemGrid::header(col, "Baú", [&] { ++closes; });
    EXPECT_EQ(plain.title->text(), "Baú");
    EXPECT_EQ(plain.help, nullptr);
    // Title and close button; the help button is made only when a help function is passed.
    EXPECT_EQ(plain.box->child_count(), 2u);
    EXPECT_EQ(plain.close->tooltip_text(), "Fechar");
    ItemGrid::Header helped = ItemGrid::header(
        col, "Títulos", [&] { ++closes; }, [&] { ++helps; });
    ASSERT_TRUE(helped.help);
    EXPECT_EQ(helped.help->tooltip_text(), "Tutorial");
    layout();
    ASSERT_TRUE(UiTester::click(plain.close));
    ASSERT_TRUE(UiTester::click(helped.help));
    loop.frame();
    // One click on each header's button gives one call each; the close button of the second header
    // is never pressed.
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(helps, 1);
    // The close button closes nothing itself.
    EXPECT_EQ(plain.box->parent(), col);
}

// The refill replaces the very cell that opened the card. The card must therefore not belong to
// that cell, or it would vanish with it.
TEST_F(ItemGridTest, TheCardOfATapOutlivesARefillThatTheTapCaused) {
    ItemGrid::fill(store.grid, ROWS, 3, 32,
                   [this](int64_t) { ItemGrid::fill(store.grid, ROWS, 3, 32, nullptr); });
    layout();
    ASSERT_TRUE(UiTester::click(cell(store, 0)));
    // Two frames, so that removals put off to the end of a frame are done before the card is
    // looked for.
    loop.frame();
    loop.frame();
    Node* popup = SceneTree::instance().root()->find_child("ItemPopup", false);
    ASSERT_NE(popup, nullptr);
    // The surviving card must still react: a press outside closes it as usual.
    UiTester::click_at({630, 350});
    loop.frame();
    EXPECT_EQ(SceneTree::instance().root()->find_child("ItemPopup", false), nullptr);
}
