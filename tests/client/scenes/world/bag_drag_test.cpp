// What each drop target of the item controls takes: the doll's slots, the quick slots, the bag
// grid and the ground, against every shape of drag, and which item goes into which slot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/scenes/world/bag_panel.h"
#include "client/scripts/ground_drop.h"
#include "client/ui/drag_payload.h"
#include "tests/client/scenes/world/bag_fixture.h"

namespace {

class BagDragTest : public BagFixture {};

// A doll slot takes a bag cell whose item fits it, as the bag wires it.
bool doll_takes(const std::string& slot, const Json& p) {
    return DragPayload::is_bag_cell(p) && BagPanel::fits(slot, p);
}

TEST_F(BagDragTest, EachTargetTakesOnlyTheShapesMeantForIt) {
    struct Case {
        const char* what;
        Json payload;
        bool doll;  // the "tronco" slot, for a payload of a jacket
        bool quick;
        bool grid;
        bool ground;
    };
    const std::vector<Case> cases{
        {"bag cell of armour", bag_cell("jaqueta", "armor"), true, false, false, true},
        {"bag cell of food", bag_cell("ensopado", "food"), false, true, false, true},
        {"bag cell of raw food",
         Json{{"inv_id", 3}, {"item_id", "carne"}, {"category", "ingredient"}, {"raw_food", true}},
         false, true, false, true},
        {"bag cell of a quest item", bag_cell("carta", "quest"), false, false, false, false},
        {"worn item", DragPayload::equip("tronco", "jaqueta"), false, false, true, false},
        {"quick slot", DragPayload::quick(1, "ensopado"), false, true, true, false},
        {"ground item", DragPayload::ground(4, "jaqueta"), false, false, true, true},
        {"corpse row", DragPayload::corpse_row(2, 0), false, false, false, false},
        {"ability", DragPayload::ability("golpe"), false, false, false, false},
        {"ability slot", DragPayload::ability_slot(0, "golpe"), false, false, false, false},
        {"item grid of another screen", Json{{"inventory_id", 3}, {"side", "bag"}}, false, false,
         false, false},
        {"not a record", Json::array({1, 2}), false, false, false, false},
        {"a \"from\" of the wrong type", Json{{"from", 3}, {"inv_id", 7}, {"item_id", "jaqueta"}},
         false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(doll_takes("tronco", c.payload), c.doll);
        EXPECT_EQ(BagPanel::quick_accepts(c.payload), c.quick);
        EXPECT_EQ(BagPanel::is_slot_drag(c.payload), c.grid);
        EXPECT_EQ(GroundDrop::accepts(c.payload), c.ground);
    }
}

TEST_F(BagDragTest, ItemsFitTheSlotsOfTheirKindAndLightsTheLightSlot) {
    struct Case {
        const char* slot;
        const char* item;
        bool fits;
    };
    const std::vector<Case> cases{
        {"mao", "faca", true},
        {"mao", "machado", false},
        {"ferramenta", "machado", true},
        {"municao", "flecha", true},
        {"mochila", "mochila_p", true},
        {"tronco", "jaqueta", true},
        {"cabeca", "jaqueta", false},
        {"cabeca", "capacete", true},
        // A listed light of category "tool" goes to both.
        {"luz", "lanterna", true},
        {"ferramenta", "lanterna", true},
        // A light of another category goes to the light slot alone.
        {"luz", "vela", true},
        {"ferramenta", "vela", false},
        {"luz", "machado", false},
        {"tronco", "ensopado", false},
        {"mao", "nao_existe", false},
        {"mao", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.slot) + " <- " + c.item);
        EXPECT_EQ(BagPanel::fits(c.slot, Json{{"item_id", c.item}, {"inv_id", 1}}), c.fits);
    }
}

TEST_F(BagDragTest, ALightTableWrittenAsAListOrBrokenStillAnswers) {
    table("light.json", R"({"items": ["vela", 4, {"x": 1}]})");
    EXPECT_TRUE(BagPanel::fits("luz", Json{{"item_id", "vela"}}));
    EXPECT_FALSE(BagPanel::fits("luz", Json{{"item_id", "lanterna"}}));
    table("light.json", R"({"items": 12})");
    EXPECT_FALSE(BagPanel::fits("luz", Json{{"item_id", "vela"}}));
}

TEST_F(BagDragTest, ABagCellCarriesItsRowAndItemKind) {
    const Json p = DragPayload::bag_cell(row(9, "carne", 3), GameData::instance().item("carne"));
    EXPECT_EQ(
        p,
        (Json{
            {"inv_id", 9}, {"item_id", "carne"}, {"category", "ingredient"}, {"raw_food", true}}));
}

}  // namespace
