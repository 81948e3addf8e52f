// The side bar's item views on the real screen against the stand-in: the grid shows what the
// new character wears, the backpack slot shows and hides the compact bag, a press elsewhere
// opens the bag, a corpse shows the compact bag, and a corpse row dropped on it is taken.
#include <gtest/gtest.h>

#include <string>

#include "client/core/net.h"
#include "client/core/screen_fit.h"
#include "client/scenes/world/bag_mini.h"
#include "client/scenes/world/bag_slot.h"
#include "client/scenes/world/equip_mini.h"
#include "client/scenes/world/world_bag.h"
#include "client/scenes/world/world_hud.h"
#include "client/ui/drag_payload.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_root.h"
#include "tests/client/scenes/world/world_screen_fixture.h"

namespace {

class WorldSideBar : public WorldScreenTest {
  protected:
    void before_install() override { local.fights().set_enabled(false); }
    void enter() {
        enter_world(10000, [] { return !Net::instance().inventory.empty(); });
        ASSERT_FALSE(HasFatalFailure());
        loop.frame(10);
        equip = w->hud()->equip_mini();
        bag = w->hud()->bag_mini();
        ASSERT_NE(equip, nullptr);
        ASSERT_NE(bag, nullptr);
        // The side bar stands in the wide layout.
        UiRoot::instance().set_screen_size({1000, 620});
        loop.frame();
        w->_apply_layout(true);
        loop.frame();
    }
    void TearDown() override {
        ScreenFit::instance().reset();
        WorldScreenTest::TearDown();
    }
    EquipMini* equip = nullptr;
    BagMini* bag = nullptr;
};

TEST_F(WorldSideBar, TheGridShowsTheWornItemsAndItsPressesReachTheScreen) {
    enter();
    // The stand-in's new character carries a pistol in hand.
    EXPECT_FALSE(equip->slot("mao")->item_id.empty());
    EXPECT_FALSE(bag->is_visible());
    equip->backpack_pressed.emit();
    EXPECT_TRUE(bag->is_visible());
    loop.frame();
    EXPECT_FALSE(bag->title()->text().empty());
    EXPECT_GE(bag->cells().size(), 20u);
    equip->backpack_pressed.emit();
    EXPECT_FALSE(bag->is_visible());
    equip->pressed.emit();
    loop.frame();
    EXPECT_TRUE(w->bag_open());
}

TEST_F(WorldSideBar, ACorpseShowsTheCompactBagAndARowDroppedOnItIsAskedFor) {
    enter();
    ASSERT_TRUE(w->hud()->wide());
    w->_show_corpse(42);
    EXPECT_TRUE(bag->is_visible());
    bag->drop_data({}, DragPayload::corpse_row(42, 1));
    ASSERT_TRUE(loop.run_until_real(
        [&] {
            for (const auto& m : server->received_match_data())
                if (m.op_code == op("CORPSE") &&
                    JsonIo::parse_object(m.data).value_or(Json()) ==
                        Json({{"action", "take"}, {"id", 42}, {"row", 1}, {"coins", 0}}))
                    return true;
            return false;
        },
        2000));
}

TEST_F(WorldSideBar, TheStartAndTheEndOfAReloadEachAskForTheInventoryOnce) {
    enter();
    Net& net = Net::instance();
    const auto settle = [&](int64_t from) {
        loop.run_until_real([&] { return server->rpc_count("inventory_get") > from; }, 2000);
        loop.run_for(200);
        return server->rpc_count("inventory_get") - from;
    };
    Json stats = net.my_stats;
    stats["reloading"] = true;
    int64_t before = server->rpc_count("inventory_get");
    net.stats_changed.emit(stats);
    // A second push during the same reload asks nothing more.
    net.stats_changed.emit(stats);
    EXPECT_EQ(settle(before), 1);
    stats["reloading"] = false;
    before = server->rpc_count("inventory_get");
    net.stats_changed.emit(stats);
    EXPECT_EQ(settle(before), 1);
}

}  // namespace
