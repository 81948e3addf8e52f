// The side bar's equipment grid and mini bag: what they show from the inventory and profile
// pushes, what a click or a drop sends, and what they refuse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/core/net.h"
#include "client/scenes/world/bag_mini.h"
#include "client/scenes/world/bag_slot.h"
#include "client/scenes/world/equip_mini.h"
#include "client/scenes/world/item_cell.h"
#include "client/ui/drag_payload.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/ui_tester.h"
#include "tests/client/scenes/world/bag_fixture.h"

namespace {

// Feeds the equipment grid and the mini bag by hand and reads back what they draw and send. push()
// stores an inventory and a profile in Net, emits both signals and runs a frame; the tests then
// look at slots and cells, click or drop on them, and read the outgoing messages with sent(). Net
// is the state shared by both widgets. equip() and bag() each put a single widget under the root,
// and the bag gets a sized holder because its cells are measured from its parent.
class SideBarItemsTest : public BagFixture {
  protected:
    SideBarItemsTest() {
        // GoogleTest runs the constructor before SetUp(), so the opcodes are in place by the time
        // the set-up runs.
        table("protocol.json", R"({"opcodes": {"USE_ITEM": 38, "DISCARD": 39, "EQUIP": 41,
            "GROUND": 21, "STORY": 52, "CORPSE": 23}})");
    }
    // Both values are stored before either signal goes out, so a listener to the first never sees
    // the new inventory beside the old profile.
    void push(Json inventory, Json profile) {
        Net& net = Net::instance();
        net.inventory = std::move(inventory);
        net.my_profile = std::move(profile);
        net.inventory_changed.emit();
        net.profile_changed.emit(net.my_profile);
        loop.frame();
    }
    EquipMini* equip() {
        auto* e = add_root<EquipMini>();
        e->set_position({10, 10});
        e->set_size({200, 0});
        loop.frame();
        return e;
    }
    BagMini* bag(float width = 220) {
        auto* holder = add_root<Control>("Holder");
        holder->set_size({width, 300});
        auto* b = holder->add<BagMini>();
        b->set_size({width, 300});
        // Sizes settle in the frame's layout; the widget renders again right after.
        for (int i = 0; i < 3; ++i)
            loop.frame();
        return b;
    }
};

TEST_F(SideBarItemsTest, TheGridShowsWhatTheInventoryAndProfileSayIsWorn) {
    EquipMini* e = equip();
    Json pack = row(1, "mochila_p", 1, "equip");
    pack["equip_slot"] = "mochila";
    Json arrows = row(2, "flecha", 37, "equip");
    arrows["equip_slot"] = "municao";
    // The slots are filled from two sources. The pack and the arrows carry their own equip_slot,
    // while the knife and the jacket are plain rows that the profile points to by inventory_id.
    push(Json::array({pack, arrows, row(3, "faca"), row(4, "jaqueta")}),
         Json{{"weapon", {{"item_id", "faca"}, {"inventory_id", 3}}},
              {"armor", Json::array({Json{{"item_id", "jaqueta"},
                                          {"inventory_id", 4},
                                          {"slot", "tronco"},
                                          {"broken", true}}})},
              // Named by the profile, but no inventory row is in the tool slot.
              {"tool", {{"item_id", "machado"}, {"inventory_id", 9}}}});

    EXPECT_EQ(e->slot("mochila")->item_id, "mochila_p");
    EXPECT_EQ(e->slot("mao")->item_id, "faca");
    EXPECT_EQ(jint(e->slot("mao")->row, "id"), 3);
    EXPECT_EQ(e->slot("tronco")->item_id, "jaqueta");
    EXPECT_EQ(e->slot("ferramenta")->item_id, "");
    EXPECT_EQ(e->ammo_count()->text(), "37");
    // The profile marks the jacket as broken, which tints its icon red. The knife has no such mark
    // and keeps plain white.
    EXPECT_EQ(e->slot("tronco")->icon()->modulate(), Color(1.0f, 0.45f, 0.45f, 1.0f));
    EXPECT_EQ(e->slot("mao")->icon()->modulate(), Color(1, 1, 1, 1));
    // A worn slot's tooltip joins the slot's name and the item's name; an empty one shows the
    // slot's name alone.
    EXPECT_EQ(e->slot("tronco")->tooltip_text(), "Armadura: Jaqueta");
    EXPECT_EQ(e->slot("cabeca")->tooltip_text(), "Capacete");

    // Once the tool slot holds a row, the profile's tool is what shows there.
    Json axe = row(9, "machado", 1, "equip");
    axe["equip_slot"] = "ferramenta";
    Json inv = Net::instance().inventory;
    inv.push_back(axe);
    // Both arguments are taken by value, so Net's own profile is copied before push() assigns over
    // it.
    push(inv, Net::instance().my_profile);
    EXPECT_EQ(e->slot("ferramenta")->item_id, "machado");
}

TEST_F(SideBarItemsTest, ARightClickUnequipsAWornSlotAndSendsNothingForAnEmptyOne) {
    EquipMini* e = equip();
    push(Json::array({row(3, "faca")}),
         Json{{"weapon", {{"item_id", "faca"}, {"inventory_id", 3}}}});
    // The empty slot is clicked first, while nothing has been sent, so the single message further
    // down can only come from the hand slot.
    UiTester::click(e->slot("cabeca"), MouseButton::RIGHT);
    EXPECT_TRUE(sent("EQUIP").empty());
    UiTester::click(e->slot("mao"), MouseButton::RIGHT);
    ASSERT_EQ(sent("EQUIP").size(), 1u);
    EXPECT_EQ(sent("EQUIP")[0], Json({{"unequip", "mao"}}));
    // Nothing changes on screen until the server answers.
    EXPECT_EQ(e->slot("mao")->item_id, "faca");
    // A worn slot offers a payload with its slot and item; an empty slot gives null and not a
    // payload with an empty item.
    EXPECT_EQ(e->slot("mao")->get_drag_data({}), DragPayload::equip("mao", "faca"));
    EXPECT_TRUE(e->slot("cabeca")->get_drag_data({}).is_null());
}

TEST_F(SideBarItemsTest, ALeftClickOpensTheBagOrTogglesTheMiniBagOnTheBackpack) {
    EquipMini* e = equip();
    int pressed = 0, backpack = 0;
    e->pressed.connect(e, [&] { ++pressed; });
    e->backpack_pressed.connect(e, [&] { ++backpack; });
    UiTester::click(e->slot("mochila"));
    UiTester::click(e->slot("pes"));
    loop.frame();
    // One click on the backpack and one on the feet. Each raises only its own signal: a backpack
    // click that also emitted pressed would bring the other count to 2.
    EXPECT_EQ(backpack, 1);
    EXPECT_EQ(pressed, 1);
}

TEST_F(SideBarItemsTest, ASlotTakesOnlyABagCellThatFitsItAndEquipsItsRow) {
    EquipMini* e = equip();
    struct Case {
        const char* slot;
        Json payload;
        bool takes;
    };
    // The two knife cells differ only in the slot: the hand takes it, the ammunition slot does
    // not. The last two payloads hold items that fit their slot but do not come from the bag, so
    // it is the source that is refused.
    const std::vector<Case> cases{
        {"cabeca", bag_cell("capacete", "armor"), true},
        {"pes", bag_cell("capacete", "armor"), false},
        {"mao", bag_cell("faca", "weapon"), true},
        {"municao", bag_cell("faca", "weapon"), false},
        {"luz", bag_cell("lanterna", "tool"), true},
        {"tronco", DragPayload::equip("tronco", "jaqueta"), false},
        {"mao", DragPayload::ground(4, "faca"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        BagSlot* s = e->slot(c.slot);
        EXPECT_EQ(s->can_drop_data({}, c.payload), c.takes);
    }
    e->slot("cabeca")->drop_data({}, bag_cell("capacete", "armor"));
    ASSERT_EQ(sent("EQUIP").size(), 1u);
    // The message names the inventory row only, not the slot it was dropped on.
    EXPECT_EQ(sent("EQUIP")[0], Json({{"inventory_id", 7}}));
}

TEST_F(SideBarItemsTest, TheMiniBagHasACellForEveryRowAndBlanksUpToTheCapacity) {
    struct Case {
        const char* what;
        int rows;
        Json profile;
        size_t cells;
        const char* title;
    };
    // The cell count is the capacity, 20 when none is given and at most 200, but never less than
    // the rows held. So 23 rows over 20 slots make 23 cells, a capacity of 1000000 makes 200, and
    // -5 with one row makes 1. The title shows the given number unclamped.
    const std::vector<Case> cases{
        {"more rows than slots", 23, Json{{"bag_slots", 20}}, 23, "Mochila 23/20"},
        {"no capacity given", 3, Json::object(), 20, "Mochila 3/20"},
        {"a hostile capacity", 2, Json{{"bag_slots", 1000000}}, 200, "Mochila 2/1000000"},
        {"a capacity below zero", 1, Json{{"bag_slots", -5}}, 1, "Mochila 1/-5"},
    };
    BagMini* b = bag();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Json inv = Json::array();
        for (int i = 0; i < c.rows; ++i)
            inv.push_back(row(100 + i, "couro"));
        // Worn and stored rows are not in the bag.
        inv.push_back(row(99, "faca", 1, "equip"));
        push(inv, c.profile);
        EXPECT_EQ(b->cells().size(), c.cells);
        EXPECT_EQ(b->title()->text(), c.title);
        size_t filled = 0;
        for (ItemCell* cell : b->cells())
            filled += cell->blank() ? 0 : 1;
        // Checked apart from the cell count: no row may be dropped when there are more rows than
        // slots, and the other cells must be blank.
        EXPECT_EQ(filled, static_cast<size_t>(c.rows));
    }
}

TEST_F(SideBarItemsTest, TheMiniBagRendersOnceAFrameAndFindsTheLastRepairKit) {
    BagMini* b = bag();
    // The widget has already rendered while its size settled, so only the difference from here on
    // counts.
    const int before = b->renders();
    Net& net = Net::instance();
    // Assigned directly, because push() runs a frame of its own and the five signals have to fall
    // within a single one.
    net.inventory = Json::array({row(1, "kit_reparo"), row(2, "couro"), row(3, "kit_reparo_fino")});
    for (int i = 0; i < 5; ++i)
        net.inventory_changed.emit();
    EXPECT_TRUE(b->render_queued());
    loop.frame();
    EXPECT_EQ(b->renders(), before + 1);
    // Rows 1 and 3 both count as repair kits, and the later one wins.
    EXPECT_EQ(b->kit_id(), 3);
}

TEST_F(SideBarItemsTest, TheMiniBagsCellSideFollowsItsParentBetweenItsLimits) {
    // With the sum traced below, 60 leaves 22 for five columns, about 4 each, and is raised to the
    // minimum; 1000 leaves 962, about 192 each, and is cut to the maximum.
    EXPECT_EQ(BagMini::cell_for(60, 10), BagMini::MIN_CELL);
    EXPECT_EQ(BagMini::cell_for(1000, 10), BagMini::MAX_CELL);
    // 220 - 10 of frame - 16 - 4 gaps of 3 = 182, in five columns.
    EXPECT_EQ(BagMini::cell_for(220, 10), 36);
    BagMini* b = bag(220);
    EXPECT_EQ(b->cell_side(), 36);
    // The parent is resized and the widget is not told. It has to notice the new width by itself
    // within a few frames.
    static_cast<Control*>(b->parent())->set_size({100, 300});
    for (int i = 0; i < 3; ++i)
        loop.frame();
    EXPECT_EQ(b->cell_side(), BagMini::MIN_CELL);
}

TEST_F(SideBarItemsTest, ADropOnTheMiniBagTakesFromItsSourceAndRefusesOtherShapes) {
    BagMini* b = bag();
    push(Json::array({row(1, "couro")}), Json::object());
    std::vector<int> cleared;
    b->quick_cleared.connect(b, [&](int n) { cleared.push_back(n); });
    struct Case {
        const char* what;
        Json payload;
        bool takes;
    };
    // The first four come from outside the bag and can be taken into it. A bag cell is already
    // there, abilities are not items, and an unknown source or an array instead of an object must
    // give a plain refusal.
    const std::vector<Case> cases{
        {"corpse row", DragPayload::corpse_row(12, 3), true},
        {"worn item", DragPayload::equip("tronco", "jaqueta"), true},
        {"quick slot", DragPayload::quick(2, "ensopado"), true},
        {"ground item", DragPayload::ground(44, "couro"), true},
        {"bag cell", bag_cell("couro", "raw"), false},
        {"ability", DragPayload::ability("golpe"), false},
        {"ability slot", DragPayload::ability_slot(1, "golpe"), false},
        {"unknown source", Json{{"from", "mail"}, {"id", 5}}, false},
        {"not a record", Json::array({1}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(b->can_drop_data({}, c.payload), c.takes);
        // Every cell, blank or filled, takes what the widget takes.
        EXPECT_EQ(b->cells().front()->can_drop_data({}, c.payload), c.takes);
        EXPECT_EQ(b->cells().back()->can_drop_data({}, c.payload), c.takes);
        // Refused payloads are dropped as well, so the counts of one below also prove that a
        // refused drop sends nothing.
        b->drop_data({}, c.payload);
    }
    ASSERT_EQ(sent("CORPSE").size(), 1u);
    EXPECT_EQ(sent("CORPSE")[0], Json({{"action", "take"}, {"id", 12}, {"row", 3}, {"coins", 0}}));
    ASSERT_EQ(sent("EQUIP").size(), 1u);
    EXPECT_EQ(sent("EQUIP")[0], Json({{"unequip", "tronco"}}));
    ASSERT_EQ(sent("GROUND").size(), 1u);
    EXPECT_EQ(sent("GROUND")[0], Json({{"a", "take"}, {"id", 44}}));
    // A quick slot only empties the slot.
    EXPECT_EQ(cleared, std::vector<int>{2});
}

TEST_F(SideBarItemsTest, AClickOnTheMiniBagOutsideItsItemsAsksForTheBag) {
    BagMini* b = bag();
    push(Json::array({row(1, "couro")}), Json{{"bag_slots", 5}});
    int asked = 0;
    b->item_pressed.connect(b, [&] { ++asked; });
    UiTester::click(b->title());
    // One row in a capacity of 5 leaves the last cell blank, so this click lands on an empty cell.
    UiTester::click(b->cells().back());
    loop.frame();
    EXPECT_EQ(asked, 2);
}

}  // namespace
