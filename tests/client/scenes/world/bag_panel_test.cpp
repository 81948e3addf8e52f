// The bag screen: its title and blank cells against the capacity, the doll's slots from the
// profile and the inventory, the quick slots it shares with the world, the hints of empty
// slots, the light's switch, drops on the grid, and how the docked layouts fit their cells.
#include "client/scenes/world/bag_panel.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "client/scenes/world/bag_slot.h"
#include "client/scenes/world/item_cell.h"
#include "client/scripts/ground_drop.h"
#include "client/ui/qty_prompt.h"
#include "client/ui/drag_payload.h"
#include "engine/core/scene_tree.h"
#include "engine/scene/canvas_layer.h"
#include "engine/ui/button.h"
#include "engine/ui/input_event.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_tester.h"
#include "tests/client/scenes/world/bag_fixture.h"

namespace {

class BagPanelTest : public BagFixture {
  protected:
    // Rows of couro in the bag, numbered from 1.
    static Json bag_of(int rows) {
        Json inv = Json::array();
        for (int i = 1; i <= rows; ++i)
            inv.push_back(row(i, "couro"));
        return inv;
    }
    // Opens the panel in a 640 by 360 host and lays it out. It is filled from Net as it opens, so
    // a test sets profile and inventory first; a later change shows after refresh() or after one
    // of Net's signals and a frame.
    BagPanel* open(const std::string& side = "") {
        Control* host = add_root<Control>();
        host->set_size({640, 360});
        bag = BagPanel::open(host, quick, side);
        layout();
        return bag;
    }
    // Counts the cells that stand for free room rather than for a row.
    size_t blanks() const {
        size_t n = 0;
        for (ItemCell* c : bag->cells())
            n += c->blank() ? 1 : 0;
        return n;
    }
    // The text of the last notice posted (the feed or the toast).
    std::string toast() const {
        // With no notice layer in the tree the result is "", so a test can compare it to mean that
        // nothing was posted.
        Node* layer = SceneTree::instance().root()->find_child(UiKit::TOAST_NAME, false);
        if (!layer) return "";
        const auto texts = UiTester::texts(layer);
        return texts.empty() ? "" : texts.front();
    }
    // Sends one mouse event to the middle of a slot, which needs the layout done for its size.
    // Despite the name it can also send a press, through down, as the right button needs. The
    // slot's own tap state is used, so two calls close together make a double tap.
    static void release(BagSlot* c, MouseButton b = MouseButton::LEFT, bool down = false) {
        InputEvent e = InputEvent::mouse_button(c->size() * 0.5f, b, down);
        BagPanel::handle_click(c, e, c->taps, c->on_tap, c->on_direct);
    }

    // The list is held by shared pointer and handed to the panel, so what a test writes before
    // open() is shown and what the panel changes can be read here.
    BagPanel::QuickItems quick = std::make_shared<QuickSlots::Items>();
    BagPanel* bag = nullptr;
};

TEST_F(BagPanelTest, TheTitleCountsRowsAgainstTheCapacityAndBlanksFillTheRest) {
    Net& net = Net::instance();
    net.my_profile = Json{{"bag_slots", 20}};
    net.inventory = bag_of(12);
    // A stack counts once; rows that are worn or elsewhere not at all.
    net.inventory[0]["qty"] = 5;
    // Only the location differs from the counted rows: of the 14 rows now in the inventory, the 12
    // in "bag" count.
    net.inventory.push_back(row(50, "faca", 1, "equip"));
    net.inventory.push_back(row(51, "couro", 1, "storage"));
    open();
    EXPECT_EQ(bag->title()->text(), "Mochila 12/20");
    EXPECT_EQ(bag->title()->theme_color("font_color"), UiKit::GOLD);
    EXPECT_EQ(bag->cells().size(), 20u);
    // 20 places less 12 rows leave 8 blanks; the stack of 5 takes a single place.
    EXPECT_EQ(blanks(), 8u);
    // Another filter, or a search, shows the rows alone.
    bag->set_filter(5);
    // Filter 5 keeps all the couro rows and filter 1 none of them. Blanks would suggest free
    // places among filtered results, so they go whenever a filter or search is on.
    EXPECT_EQ(bag->cells().size(), 12u);
    EXPECT_EQ(blanks(), 0u);
    bag->set_filter(1);
    EXPECT_TRUE(bag->cells().empty());
    bag->set_filter(0);
    bag->set_search("  COU ");
    // The search ignores outer spaces and letter case: "  COU " finds "Couro".
    EXPECT_EQ(bag->cells().size(), 12u);
    EXPECT_EQ(blanks(), 0u);

    net.inventory = bag_of(20);
    // Assigning the inventory emits no signal, so the panel has to be told to read it again.
    bag->refresh();
    EXPECT_EQ(bag->title()->text(), "Mochila 20/20");
    // The title turns red as soon as the bag is full, at 20 of 20, not only beyond it.
    EXPECT_EQ(bag->title()->theme_color("font_color"), UiKit::RED);
}

TEST_F(BagPanelTest, WithoutACapacityTheTitleStaysPlainAndNoBlanksShow) {
    Net::instance().inventory = bag_of(3);
    open();
    // The profile is empty here, so there is no bag_slots to count against and the cells are just
    // the three rows.
    EXPECT_EQ(bag->title()->text(), "Mochila");
    EXPECT_EQ(blanks(), 0u);
    EXPECT_EQ(bag->cells().size(), 3u);
}

TEST_F(BagPanelTest, ABurstOfPushesGivesOneRefreshAtTheEndOfTheFrame) {
    Net& net = Net::instance();
    net.my_profile = Json{{"bag_slots", 20}};
    open();
    net.inventory = bag_of(4);
    net.inventory_changed.emit();
    net.profile_changed.emit(net.my_profile);
    net.inventory_changed.emit();
    EXPECT_TRUE(bag->refresh_queued());
    // The signals only queue a refresh: the inventory already holds 4 rows, but the title still
    // shows the 0 it was opened with until the frame ends.
    EXPECT_EQ(bag->title()->text(), "Mochila 0/20");
    loop.frame();
    EXPECT_FALSE(bag->refresh_queued());
    EXPECT_EQ(bag->title()->text(), "Mochila 4/20");
}

TEST_F(BagPanelTest, TheDollShowsWhatIsWornFromTheProfileAndTheInventory) {
    Net& net = Net::instance();
    // The profile has two shapes: weapon, light and tool are single records, while armor is a list
    // whose entries name their own slot. Ammunition is in none of them and is found through the
    // inventory row whose equip_slot is "municao".
    net.my_profile =
        Json{{"weapon", Json{{"item_id", "faca"}, {"inventory_id", 1}, {"broken", true}}},
             {"armor", Json::array({Json{{"item_id", "jaqueta"}, {"slot", "tronco"}}})},
             {"light", Json{{"item_id", "lanterna"}, {"on", false}, {"charge_s", 0}}},
             {"tool", Json{{"item_id", "machado"}, {"broken", true}}}};
    net.inventory = Json::array();
    Json arrows = row(3, "flecha", 24, "equip");
    arrows["equip_slot"] = "municao";
    Json axe = row(4, "machado", 1, "equip");
    axe["equip_slot"] = "ferramenta";
    net.inventory.push_back(arrows);
    net.inventory.push_back(axe);
    open();
    EXPECT_EQ(bag->doll_slot("mao")->item_id, "faca");
    EXPECT_TRUE(bag->doll_slot("mao")->broken());
    EXPECT_EQ(bag->doll_slot("mao")->caption_label()->text(), "Mão dir.");
    EXPECT_EQ(bag->doll_slot("tronco")->item_id, "jaqueta");
    // The jacket's record has no "broken" key, and a missing key means it is whole.
    EXPECT_FALSE(bag->doll_slot("tronco")->broken());
    // A light without charge is shown red.
    EXPECT_EQ(bag->doll_slot("luz")->item_id, "lanterna");
    EXPECT_EQ(bag->doll_slot("luz")->caption_label()->theme_color("font_color"), UiKit::RED);
    // The count comes from the quantity of the worn row.
    EXPECT_EQ(bag->doll_slot("municao")->caption_label()->text(), "Munição 24");
    EXPECT_EQ(bag->doll_slot("ferramenta")->item_id, "machado");
    EXPECT_TRUE(bag->doll_slot("ferramenta")->broken());
    EXPECT_EQ(bag->doll_slot("cabeca")->item_id, "");

    // The magazine shows on the weapon's caption with each new status.
    net.my_stats = Json{{"mag", 3}, {"mag_max", 12}};
    net.stats_changed.emit(net.my_stats);
    // The caption follows the status signal at once, without the frame that a queued refresh
    // needs.
    EXPECT_EQ(bag->doll_slot("mao")->caption_label()->text(), "Pente 3/12");
    // Without ammunition held the caption is plain.
    net.inventory = Json::array();
    bag->refresh();
    EXPECT_EQ(bag->doll_slot("municao")->caption_label()->text(), "Munição");
}

TEST_F(BagPanelTest, TheLightsCardOffersTheSwitchForItsStateThenUnequip) {
    Net& net = Net::instance();
    net.my_profile = Json{{"light", Json{{"item_id", "lanterna"}, {"on", false}}}};
    open();
    // The card is searched for from the tree's root, since it need not lie under the panel.
    bag->doll_slot("luz")->on_tap();
    Node* root = SceneTree::instance().root();
    ASSERT_NE(UiTester::find_by_text("Ligar", root), nullptr);
    EXPECT_EQ(UiTester::find_by_text("Desligar", root), nullptr);
    auto* on = dynamic_cast<Button*>(UiTester::find_by_text("Ligar", root));
    on->pressed.emit();
    EXPECT_EQ(sent("EQUIP").back(), (Json{{"light_toggle", true}}));
    loop.frame();

    // The profile is changed in place and no signal is emitted, so the second card has to read the
    // light's state at the moment it opens.
    net.my_profile["light"]["on"] = true;
    bag->doll_slot("luz")->on_tap();
    auto* off = dynamic_cast<Button*>(UiTester::find_by_text("Desequipar", root));
    ASSERT_NE(off, nullptr);
    EXPECT_NE(UiTester::find_by_text("Desligar", root), nullptr);
    off->pressed.emit();
    // Unequipping names the slot, not the item or its row.
    EXPECT_EQ(sent("EQUIP").back(), (Json{{"unequip", "luz"}}));
}

TEST_F(BagPanelTest, AnEmptyDollSlotHintsAfterTheDoubleTapWindowAndSendsNothingOnADoubleTap) {
    open();
    BagSlot* head = bag->doll_slot("cabeca");
    release(head);
    loop.run_for(TapDetect::DOUBLE_MS - 100);
    // The hint is the slot's single-tap action, so it waits like a tap: absent 100 ms before the
    // window ends, shown 100 ms after.
    EXPECT_EQ(toast(), "");
    loop.run_for(200);
    EXPECT_EQ(toast(), "Arraste um item da mochila para cá ou toque no item para equipar.");

    // Two quick releases and then a right press both ask for the direct action; with nothing in
    // the slot there is no item to take off, and no request may go out.
    release(head);
    loop.run_for(50);
    release(head);
    release(head, MouseButton::RIGHT, true);
    loop.run_for(TapDetect::DOUBLE_MS + 50);
    EXPECT_TRUE(sent("EQUIP").empty());
}

TEST_F(BagPanelTest, QuickSlotsShareTheWorldsListAndSwapInTwoChanges) {
    Net& net = Net::instance();
    net.inventory = Json::array({row(1, "ensopado", 5), row(2, "ensopado", 2)});
    (*quick)[0] = "ensopado";
    (*quick)[2] = "bandagem";
    open();
    // Records each signal in order, since the swap below is checked by its sequence and not just
    // by its result.
    std::vector<std::pair<int, std::string>> changes;
    bag->quick_changed.connect([&](int n, std::string id) { changes.emplace_back(n, id); });
    // Units are summed over the bag's rows.
    EXPECT_EQ(bag->quick_slot(0)->caption_label()->text(), "7");
    // A slot whose item has run out keeps it and shows 0, so it is ready again when more is picked
    // up.
    EXPECT_EQ(bag->quick_slot(2)->caption_label()->text(), "0");
    // Slots are indexed from 0 but captioned from 1, so index 1 reads "Slot 2".
    EXPECT_EQ(bag->quick_slot(1)->caption_label()->text(), "Slot 2");

    // Dropping a slot on itself changes nothing and emits nothing; treated as a swap it would
    // announce two needless changes.
    bag->quick_slot(2)->drop_data({}, DragPayload::quick(2, "bandagem"));
    EXPECT_TRUE(changes.empty());
    bag->quick_slot(2)->drop_data({}, DragPayload::quick(0, "ensopado"));
    // The target is announced first and the source second, and each signal carries the slot's new
    // item. Slot 0 gets the target's old item, so that has to be kept before the target is
    // overwritten.
    EXPECT_EQ(changes,
              (std::vector<std::pair<int, std::string>>{{2, "ensopado"}, {0, "bandagem"}}));
    EXPECT_EQ(*quick, (QuickSlots::Items{"bandagem", "", "ensopado", "", ""}));

    // A bag cell takes the slot even when another slot holds the same item.
    changes.clear();
    bag->quick_slot(4)->drop_data(
        {},
        Json{{"inv_id", 1}, {"item_id", "ensopado"}, {"category", "food"}, {"raw_food", false}});
    // Only slot 4 is announced: slot 2 keeps its ensopado, as a drag from the bag copies the
    // item's id and is no move.
    EXPECT_EQ(changes, (std::vector<std::pair<int, std::string>>{{4, "ensopado"}}));
    // Equipment is refused.
    EXPECT_FALSE(bag->quick_slot(3)->can_drop_data({}, DragPayload::equip("mao", "faca")));

    // A double tap uses the first bag row of the item; the grid takes a quick slot back.
    bag->quick_slot(2)->on_direct();
    EXPECT_EQ(sent("USE_ITEM").back(), (Json{{"inventory_id", 1}}));
    // Slot 1 is empty, so its double tap sends nothing and the count stays at the one use from
    // slot 2.
    bag->quick_slot(1)->on_direct();
    EXPECT_EQ(sent("USE_ITEM").size(), 1u);
    bag->cells()[0]->drop_data({}, DragPayload::quick(2, "ensopado"));
    // Dropped on the grid, a quick slot is only cleared; the item's rows stay in the bag.
    EXPECT_EQ((*quick)[2], "");
}

TEST_F(BagPanelTest, TheGridUnequipsTakesFromTheGroundAndRefusesBagCells) {
    Net& net = Net::instance();
    net.my_profile = Json{{"weapon", Json{{"item_id", "faca"}}}};
    net.inventory = Json::array({row(1, "couro")});
    open();
    ItemCell* cell = bag->cells()[0];
    // The drops call drop_data directly, without asking can_drop_data first, so the cell has to
    // check the payload itself. Only "mao" is worn in this profile; the drag from "cabeca" names a
    // slot with nothing in it and must send no request.
    cell->drop_data({}, DragPayload::equip("mao", "faca"));
    cell->drop_data({}, DragPayload::equip("cabeca", "capacete"));
    cell->drop_data({}, DragPayload::ground(33, "pedra"));
    EXPECT_FALSE(cell->can_drop_data({}, DragPayload::bag_cell(row(1, "couro"), Json::object())));
    // The whole list is compared, so an extra unequip for "cabeca" would fail here.
    EXPECT_EQ(sent("EQUIP"), (std::vector<Json>{Json{{"unequip", "mao"}}}));
    EXPECT_EQ(sent("GROUND"), (std::vector<Json>{Json{{"a", "take"}, {"id", 33}}}));
    // A doll slot takes a bag cell that fits it and equips that row.
    BagSlot* torso = bag->doll_slot("tronco");
    // The jacket would fit this slot, but it lies on the ground and has no bag row to equip.
    EXPECT_FALSE(torso->can_drop_data({}, DragPayload::ground(1, "jaqueta")));
    torso->drop_data({}, Json{{"inv_id", 8}, {"item_id", "jaqueta"}, {"category", "armor"}});
    EXPECT_EQ(sent("EQUIP").back(), (Json{{"inventory_id", 8}}));
}

TEST_F(BagPanelTest, DockedOnAWideScreenTheGridNeverScrollsAndKeepsItsCellsIn22To44) {
    // Nine column sizes with four capacities each reach both extremes, from one cell in a large
    // column to 200 in one of 150 by 120; the limits on cell, columns and step must hold in all of
    // them.
    for (float w : {150.0f, 220.0f, 400.0f}) {
        for (float h : {120.0f, 200.0f, 500.0f}) {
            for (int cap : {1, 20, 60, 200}) {
                const BagPanel::WideFit f = BagPanel::wide_fit(w, w, h, cap);
                SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " for " +
                             std::to_string(cap));
                EXPECT_GE(f.cell, 22);
                EXPECT_LE(f.cell, 44);
                EXPECT_GE(f.cols, 3);
                EXPECT_LE(f.cols, 13);
                EXPECT_GE(f.step, 30);
                EXPECT_LE(f.step, 64);
            }
        }
    }
    // 20 cells in a column 220 wide and 300 high: four columns give the largest cell.
    const BagPanel::WideFit f = BagPanel::wide_fit(220, 220, 300, 20);
    // Four columns of 44 take 176 of the 220 width, and the five rows they need take 220 of the
    // 300 height. Five columns of 44 would use all 220 and leave no gaps, and three would need
    // seven rows, 308 high, so only four reach the upper limit of 44.
    EXPECT_EQ(f.cols, 4);
    EXPECT_EQ(f.cell, 44);
}

TEST_F(BagPanelTest, OnAPhoneTheGridKeepsCellsOfAtLeast26AndScrollsWhenTheBagIsLarge) {
    const BagPanel::PhoneGridFit small = BagPanel::phone_grid_fit(200, 200, 20);
    EXPECT_FALSE(small.scrolls);
    EXPECT_GE(small.cell, BagPanel::PHONE_MIN_CELL);
    const BagPanel::PhoneGridFit big = BagPanel::phone_grid_fit(200, 150, 120);
    // At 7 cells a row, 120 cells need 18 rows; at 26 each with gaps of 3 that is 519 high against
    // 150, so the grid has to scroll.
    EXPECT_TRUE(big.scrolls);
    EXPECT_GE(big.cell, BagPanel::PHONE_MIN_CELL);
    EXPECT_EQ(big.cols, 7);  // floor((200 + 3) / 29)
    // The seven columns fill the width exactly: 7 × 26 plus 6 gaps of 3 make 200.
    EXPECT_EQ(big.cell, 26);
    // Too narrow for three such cells: three smaller ones, never below 16.
    const BagPanel::PhoneGridFit narrow = BagPanel::phone_grid_fit(50, 150, 120);
    // Three cells of 26 with two gaps of 3 take 84, more than the 50 there are. The column count
    // has a floor of three, so it is the cell that gives way.
    EXPECT_EQ(narrow.cols, 3);
    EXPECT_LT(narrow.cell, BagPanel::PHONE_MIN_CELL);
    EXPECT_GE(narrow.cell, 16);
}

TEST_F(BagPanelTest, ClosingEmitsOnceAndFreesThePanel) {
    open();
    int closed = 0;
    bag->closed.connect([&] { ++closed; });
    // The watch does not keep the panel alive, so it can tell after the frame whether the panel
    // was freed; the bag pointer itself must not be used by then.
    auto life = bag->lifetime().watch();
    bag->_on_close();
    // The second call comes before the frame, while the panel still exists, and must not emit
    // again: a listener that acts on closing would otherwise run twice.
    bag->_on_close();
    loop.frame();
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(life.expired());
}

}  // namespace

namespace {

TEST_F(BagPanelTest, AStackDraggedOutOfTheBagOntoTheGroundAsksHowMany) {
    Net::instance().inventory = Json::array({row(4, "couro", 5), row(5, "faca")});
    Control* root = add_root<Control>();
    root->set_size({640, 360});
    // The ground is added before the bag's half, so it lies beneath it and gets only the drops
    // that the bag does not cover.
    auto* ground = root->add<GroundDrop>();
    // Turns a point into a tile of 32 by 32, rounding down: the drop at (480, 200) lands on tile
    // (15, 6).
    ground->tile_at = [](Vec2 p) {
        return Vec2i{static_cast<int>(p.x) / 32, static_cast<int>(p.y) / 32};
    };
    auto* half = root->add<Control>();
    // The half spans x from 0 to 320 of the 640, so a drop at x 480 is outside the bag and over
    // the ground.
    half->set_anchors(0, 0, 0.5f, 1);
    half->set_offsets(0, 0, 0, 0);
    // The container ignores the mouse itself, so it does not catch events meant for what lies
    // below it.
    half->set_mouse_filter(Control::MouseFilter::IGNORE);
    bag = BagPanel::open(half, quick, "game");
    layout();
    ASSERT_EQ(bag->cells().size(), 2u);
    UiTester::drag(UiTester::centre(bag->cells()[0]), {480, 200}, 8);
    loop.frame();
    ASSERT_NE(ground->prompt(), nullptr);
    // While the question is open nothing has been sent; the request waits for the answer.
    EXPECT_TRUE(sent("GROUND").empty());
    // Cancelling and running a frame clears the question away before the next drag, which it could
    // otherwise get in the way of.
    ground->prompt()->cancel();
    loop.frame();
    // A single item goes down at once.
    UiTester::drag(UiTester::centre(bag->cells()[1]), {480, 200}, 8);
    loop.frame();
    // The count covers the whole test, so one message means that the knife was sent and the
    // cancelled stack was not.
    EXPECT_EQ(sent("GROUND").size(), 1u);
}

}  // namespace
