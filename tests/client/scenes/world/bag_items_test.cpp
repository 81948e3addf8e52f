// The item functions the bag shares with the HUD: the action list of each kind of item and
// what its buttons send, the double-tap action, the discard button and question, the cell's
// corner and border, the story viewer, and taps told from double taps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/scenes/world/bag_panel.h"
#include "client/core/touch_scroll.h"
#include "client/scenes/world/item_cell.h"
#include "client/ui/drag_payload.h"
#include "client/ui/item_info.h"
#include "client/ui/tap_detect.h"
#include "client/ui/house_guide.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/button.h"
#include "engine/ui/input_event.h"
#include "engine/ui/label.h"
#include "engine/ui/panel.h"
#include "engine/ui/style_box_flat.h"
#include "engine/ui/ui_tester.h"
#include "tests/client/scenes/world/bag_fixture.h"

namespace {

using Texts = std::vector<std::string>;

class BagItemsTest : public BagFixture {
  protected:
    const Json& item(const std::string& id) { return GameData::instance().item(id); }
    // kit is the inventory id of the repair kit's row, with -1 for no kit.
    Texts actions(const Json& r, int64_t kit = -1) {
        return BagPanel::action_texts(r, item(jstr(r, "item_id")), kit);
    }
    // Durability comes in as Json rather than a number so that a row can also hold null there.
    static Json worn_row(int64_t id, const std::string& item_id, Json durability) {
        Json r = row(id, item_id);
        r["durability"] = std::move(durability);
        return r;
    }
    // Presses the button of that text under root.
    static void press(Node* root, std::string_view text) {
        // ASSERT_NE returns from press() alone: when the button is missing the test is marked
        // failed but its next lines still run. The cast also gives null when the text belongs to a
        // node that is not a button.
        auto* b = dynamic_cast<Button*>(UiTester::find_by_text(text, root));
        ASSERT_NE(b, nullptr) << text;
        // Emitting the signal directly skips hit testing, so the button needs no layout before it
        // is pressed.
        b->pressed.emit();
    }
};

TEST_F(BagItemsTest, TheActionListOffersWhatFitsEachKindInItsOrder) {
    // The held light is what makes a row count as fuel: lanterna lists pilha as its fuel, so the
    // pilha row below gains the recharge action in front of its food actions.
    Net::instance().my_profile = Json{{"light", Json{{"item_id", "lanterna"}, {"on", true}}}};
    struct Case {
        const char* what;
        Json row;
        int64_t kit;
        Texts want;
    };
    // "Kit" needs both a kit and a numeric durability below the maximum: 40 of 100 offers it,
    // while 100 of 100 and null do not. The lists are compared whole, so the order of the buttons
    // counts as well as their presence.
    const std::vector<Case> cases{
        {"worn weapon with a kit", worn_row(1, "faca", 40), 9, {"Kit", "Equipar"}},
        {"worn weapon without a kit", worn_row(1, "faca", 40), -1, {"Equipar"}},
        {"weapon at full durability", worn_row(1, "faca", 100), 9, {"Equipar"}},
        {"durability null", worn_row(1, "faca", nullptr), 9, {"Equipar"}},
        {"own stats give the maximum",
         [] {
             Json r = worn_row(1, "faca", 60);
             // The row's own maximum goes before the item's: 60 of 60 is full and offers no kit,
             // although the item table gives faca 100.
             r["stats"] = Json{{"durability", 60}};
             return r;
         }(),
         9,
         {"Equipar"}},
        {"armour worn down", worn_row(2, "jaqueta", 10), 9, {"Kit", "Vestir"}},
        {"fuel of the held light that is a food",
         row(3, "pilha"),
         -1,
         {"Recarregar luz", "Comer", "Atalho"}},
        {"food", row(4, "ensopado"), -1, {"Comer", "Atalho"}},
        {"consumable", row(5, "bandagem"), -1, {"Usar", "Atalho"}},
        {"raw food of another category", row(6, "carne"), -1, {"Comer", "Atalho"}},
        {"story item with texts and a use", row(7, "carta"), -1, {"Examinar", "Tocar"}},
        {"ammunition", row(8, "flecha"), -1, {"Carregar"}},
        {"tool", row(9, "machado"), -1, {"Equipar"}},
        {"backpack", row(10, "mochila_p"), -1, {"Vestir"}},
        {"light of another category", row(11, "vela"), -1, {}},
        {"material", row(12, "couro"), -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(actions(c.row, c.kit), c.want);
    }
    // A light whose fuels are a list, and a profile whose light is not a record.
    Net::instance().my_profile = Json{{"light", Json{{"item_id", "vela"}}}};
    EXPECT_EQ(actions(row(3, "pilha")), (Texts{"Recarregar luz", "Comer", "Atalho"}));
    Net::instance().my_profile = Json{{"light", "lanterna"}};
    // No item id can be read from a light that is a bare string, so the recharge action drops out
    // and the food actions stay.
    EXPECT_EQ(actions(row(3, "pilha")), (Texts{"Comer", "Atalho"}));
}

TEST_F(BagItemsTest, TheActionButtonsSendTheirRequests) {
    Control* host = add_root<Control>();
    std::vector<std::string> shortcuts;
    // Builds the actions of one row, adds them to host and returns the newest child. Earlier boxes
    // stay under host, so press() is given the returned box and not host, where an equal text of
    // an earlier row could be found first.
    const auto list = [&](const Json& r, int64_t kit) {
        host->add_child(BagPanel::item_actions(r, item(jstr(r, "item_id")), kit,
                                               [&](std::string id) { shortcuts.push_back(id); }));
        return static_cast<Control*>(host->children().back().get());
    };
    press(list(worn_row(4, "faca", 40), 9), "Kit");
    // The size is asserted before indexing, since reading [0] of an empty vector is undefined.
    ASSERT_EQ(sent("USE_ITEM").size(), 1u);
    // The kit's row is the item used up and the weapon's row is its target; swapping the two ids
    // would ask to use the weapon on the kit.
    EXPECT_EQ(sent("USE_ITEM")[0], (Json{{"inventory_id", 9}, {"target_id", 4}}));

    // The two buttons of one box go different ways: "Comer" sends the row id, 5, while "Atalho"
    // hands the item id to the callback, because a quick slot remembers an item and not a row.
    Control* food = list(row(5, "ensopado"), -1);
    press(food, "Comer");
    press(food, "Atalho");
    EXPECT_EQ(sent("USE_ITEM").back(), (Json{{"inventory_id", 5}}));
    EXPECT_EQ(shortcuts, (Texts{"ensopado"}));

    press(list(row(6, "flecha"), -1), "Carregar");
    EXPECT_EQ(sent("EQUIP").back(), (Json{{"inventory_id", 6}}));
    press(list(row(7, "carta"), -1), "Tocar");
    // The story request names the item by its id; it carries no inventory id.
    EXPECT_EQ(sent("STORY").back(), (Json{{"a", "use"}, {"item", "carta"}}));
}

TEST_F(BagItemsTest, ADoubleTapEquipsUsesOrDoesNothingByKind) {
    // Six kinds are tapped in turn, and the row ids 1 to 6 tell afterwards which of them sent
    // something. vela is equipped although its category is "component", because the light table
    // lists it; carne is used although it is an "ingredient", because its effect marks it as raw
    // food.
    BagPanel::direct(row(1, "flecha"), item("flecha"));
    BagPanel::direct(row(2, "vela"), item("vela"));
    BagPanel::direct(row(3, "bandagem"), item("bandagem"));
    BagPanel::direct(row(4, "carne"), item("carne"));
    BagPanel::direct(row(5, "carta"), item("carta"));
    BagPanel::direct(row(6, "couro"), item("couro"));
    std::vector<Json> equips = sent("EQUIP"), uses = sent("USE_ITEM");
    // Two equips and two uses account for rows 1 to 4, so the quest item and the raw material sent
    // neither message.
    ASSERT_EQ(equips.size(), 2u);
    EXPECT_EQ(jint(equips[0], "inventory_id"), 1);
    EXPECT_EQ(jint(equips[1], "inventory_id"), 2);
    ASSERT_EQ(uses.size(), 2u);
    EXPECT_EQ(jint(uses[0], "inventory_id"), 3);
    EXPECT_EQ(jint(uses[1], "inventory_id"), 4);
}

TEST_F(BagItemsTest, TheDiscardQuestionOffersOneOrAllOfAStack) {
    Control* host = add_root<Control>();
    Control* single = BagPanel::confirm_discard(host, row(3, "couro"), item("couro"));
    ASSERT_NE(single, nullptr);
    layout();
    EXPECT_NE(UiTester::find_by_text("Jogar fora", single), nullptr);
    EXPECT_NE(UiTester::find_by_text("Cancelar", single), nullptr);
    // "Jogar fora 1" belongs to stacks alone; for a single unit it would mean the same as the
    // plain button.
    EXPECT_EQ(UiTester::find_by_text("Jogar fora 1", single), nullptr);
    EXPECT_NE(UiTester::find_by_text("Couro some da mochila e não volta.", single), nullptr);
    press(single, "Cancelar");
    // The frame lets the cancelled question finish before the second is opened, and shows that
    // nothing was sent late.
    loop.frame();
    EXPECT_TRUE(sent("DISCARD").empty());

    Control* stack = BagPanel::confirm_discard(host, row(4, "bandagem", 12), item("bandagem"));
    layout();
    // The quantity stands in the sentence only for a stack: the single couro above is named
    // without "×1".
    EXPECT_NE(UiTester::find_by_text("Bandagem ×12 some da mochila e não volta.", stack), nullptr);
    EXPECT_NE(UiTester::find_by_text("Jogar fora 1", stack), nullptr);
    press(stack, "Todos (12)");
    loop.frame();
    ASSERT_EQ(sent("DISCARD").size(), 1u);
    EXPECT_EQ(sent("DISCARD")[0], (Json{{"inventory_id", 4}, {"qty", 12}}));
    // Each answer takes the question away.
    EXPECT_EQ(SceneTree::instance().root()->find_child("DiscardLayer", false), nullptr);
}

TEST_F(BagItemsTest, OnlyRowsLooseInTheBagGetADiscardButton) {
    Control* host = add_root<Control>();
    EXPECT_NE(BagPanel::trash_button(host, row(1, "couro"), item("couro")), nullptr);
    Json worn = row(2, "faca");
    worn["equip_slot"] = "mao";
    // This row's location is still "bag", so the filled equip_slot alone is what withholds the
    // button.
    EXPECT_EQ(BagPanel::trash_button(host, worn, item("faca")), nullptr);
    Json null_slot = row(3, "faca");
    null_slot["equip_slot"] = nullptr;
    // A null equip_slot means the same as a missing one: the item is not worn.
    EXPECT_NE(BagPanel::trash_button(host, null_slot, item("faca")), nullptr);
    EXPECT_EQ(BagPanel::trash_button(host, row(4, "couro", 1, "storage"), item("couro")), nullptr);
}

TEST_F(BagItemsTest, ACellShowsItsQuantityOrUpgradeAndItsRarityBorder) {
    struct Case {
        int64_t qty;
        int64_t upgrade;
        const char* corner;  // "" for none
    };
    // The quantity goes before the upgrade: 7 units at upgrade 2 show "7", and "+2" shows only for
    // a single unit. With neither there is no Corner node at all, rather than a label with empty
    // text.
    for (const Case& c : {Case{7, 2, "7"}, Case{1, 2, "+2"}, Case{1, 0, ""}}) {
        Json r = row(1, "faca", c.qty);
        r["upgrade"] = c.upgrade;
        auto cell = BagPanel::make_cell(r, item("faca"), 44);
        auto* corner = dynamic_cast<Label*>(cell->find_child("Corner", false));
        SCOPED_TRACE(c.corner);
        if (*c.corner) {
            ASSERT_NE(corner, nullptr);
            EXPECT_EQ(corner->text(), c.corner);
        } else {
            EXPECT_EQ(corner, nullptr);
        }
    }
    // Builds a cell of the given rarity and reads the colour and left width from the style of its
    // Back panel. Both are returned by value, so nothing refers to the cell after the lambda ends.
    const auto border = [&](int64_t rarity) {
        Json r = row(1, "faca");
        r["rarity"] = rarity;
        auto cell = BagPanel::make_cell(r, item("faca"), 44);
        auto* back = dynamic_cast<Panel*>(cell->find_child("Back", false));
        auto box = std::dynamic_pointer_cast<StyleBoxFlat>(back->theme_stylebox_ptr("panel"));
        return std::pair{box->border_color(), box->border_width(Side::LEFT)};
    };
    // A rarity above the table takes its last tested colour, so 9 is drawn like 4 instead of
    // reading past the end; a negative one gets the plain edge, 1 wide instead of 2.
    EXPECT_EQ(border(9), std::pair(ItemInfo::RARITY_COLORS[4].darkened(0.35f), 2.0f));
    EXPECT_EQ(border(-1), std::pair(UiKit::EDGE, 1.0f));
    EXPECT_EQ(border(2), std::pair(ItemInfo::RARITY_COLORS[2].darkened(0.35f), 2.0f));
}

TEST_F(BagItemsTest, AFilledCellDragsItsRowAndABlankCellNothing) {
    auto cell = BagPanel::make_cell(row(5, "ensopado", 2), item("ensopado"), 40);
    // The payload must equal one built straight from the row and item, so drop targets see the
    // same shape whichever way it was made.
    EXPECT_EQ(cell->get_drag_data({}),
              DragPayload::bag_cell(row(5, "ensopado", 2), item("ensopado")));
    EXPECT_TRUE(cell->is_in_group(TouchScroll::DRAG_OK));
    auto blank = BagPanel::make_cell(Json::object(), Json::object(), 40);
    EXPECT_TRUE(blank->get_drag_data({}).is_null());
    EXPECT_EQ(blank->mouse_filter(), Control::MouseFilter::PASS);
    // Both take back what the grid takes.
    EXPECT_TRUE(blank->accepts(DragPayload::equip("mao", "faca")));
    // A bag cell is refused because its item already lies in the grid; a drop there would have
    // nothing to do.
    EXPECT_FALSE(blank->accepts(DragPayload::bag_cell(row(5, "ensopado"), item("ensopado"))));
}

TEST_F(BagItemsTest, ATapWaitsOutTheDoubleTapWindowAndADoubleTapActsOnce) {
    auto* cell = add_root<ItemCell>();
    cell->set_size({40, 40});
    int taps = 0, directs = 0;
    cell->on_tap = [&] { ++taps; };
    cell->on_direct = [&] { ++directs; };
    layout();
    // Feeds handle_click directly with the cell's own tap state, so successive calls can pair up
    // as a double tap. The default point is the middle of the 40 by 40 cell.
    const auto release = [&](MouseButton b, bool down, Vec2 at = {20, 20}) {
        InputEvent e = InputEvent::mouse_button(at, b, down);
        return BagPanel::handle_click(cell, e, cell->taps, cell->on_tap, cell->on_direct);
    };
    // A left tap counts on release. It is held back until no second tap can follow: nothing has
    // run 100 ms before the window ends, and on_tap has run once 100 ms after it.
    release(MouseButton::LEFT, false);
    loop.run_for(TapDetect::DOUBLE_MS - 100);
    EXPECT_EQ(taps, 0);
    loop.run_for(200);
    EXPECT_EQ(taps, 1);

    // The second release comes 100 ms after the first, inside the window, so it must cancel the
    // waiting tap as well as call on_direct. The wait after it runs past the window, so a tap left
    // pending would raise taps to 2.
    release(MouseButton::LEFT, false);
    loop.run_for(100);
    release(MouseButton::LEFT, false);
    loop.run_for(TapDetect::DOUBLE_MS + 100);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(directs, 1);

    // The right button acts on the press and at once, without the window, and handle_click returns
    // true for an event it has used.
    EXPECT_TRUE(release(MouseButton::RIGHT, true));
    EXPECT_EQ(directs, 2);
    // A release outside the control counts for nothing.
    EXPECT_FALSE(release(MouseButton::LEFT, false, {80, 80}));
    // Waiting out the window again proves that the release outside left no tap pending.
    loop.run_for(TapDetect::DOUBLE_MS + 100);
    EXPECT_EQ(taps, 1);
}

TEST_F(BagItemsTest, ExaminingAStoryItemShowsItsWellFormedLinesAsPagesOfTheItem) {
    const Json pages = BagPanel::story_pages("carta");
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(jstr(pages[0], "text"), "Primeira linha.");
    EXPECT_EQ(jstr(pages[1], "text"), "Segunda linha.");
    // Each page also carries the item's id, which ties the text to the item being examined.
    EXPECT_EQ(jarr(pages[1], "items"), Json::array({"carta"}));

    // couro has no entry in the story texts, so no viewer opens, not even an empty one.
    BagPanel::examine("couro");
    EXPECT_EQ(SceneTree::instance().root()->find_child("StoryViewer", false), nullptr);
    BagPanel::examine("carta");
    Node* layer = SceneTree::instance().root()->find_child("StoryViewer", false);
    ASSERT_NE(layer, nullptr);
    auto* guide = dynamic_cast<HouseGuide*>(UiTester::find_by_name("HouseGuide", layer));
    ASSERT_NE(guide, nullptr);
    // The viewer starts on the first of the two well-formed pages; the malformed entries are not
    // in the total.
    EXPECT_EQ(guide->counter()->text(), "1/2");
    guide->_on_close();
    // The viewer is looked for only after a frame has run, when its removal is complete.
    loop.frame();
    EXPECT_EQ(SceneTree::instance().root()->find_child("StoryViewer", false), nullptr);
}

}  // namespace
