// The stand-in's workshop on local runs: a craft order makes what the bag supplies after its
// progress push, a cancel drops the order, and repair and upgrade change the row.
#include <gtest/gtest.h>

#include <vector>

#include "client/core/records/inventory_entry.h"
#include "tests/client/scenes/world/world_screen_fixture.h"
#include "tools/standin_server/local_craft.h"

namespace {

class LocalCraftTest : public WorldScreenTest {
  protected:
    // Quantities are summed over the rows, since one item may lie in several. Rows outside the bag
    // are left out.
    int64_t carried(const std::string& item) const {
        int64_t n = 0;
        for (const Json& r : net->inventory) {
            const InventoryEntry e(r);
            if (e.location() == "bag" && e.item_id() == item) n += e.qty();
        }
        return n;
    }
    // The pointer aims into the client's inventory, which changes as updates arrive, so the waits
    // below look the row up on every poll instead of keeping it.
    const Json* row(int64_t id) const {
        for (const Json& r : net->inventory)
            if (jint(r, "id", -1) == id) return &r;
        return nullptr;
    }
};

TEST_F(LocalCraftTest, AnOrderMakesWhatTheBagSuppliesAfterItsProgress) {
    enter_world();
    // The order draws on the bag, so the starting inventory has to arrive first.
    ASSERT_TRUE(loop.run_until_real([&] { return carried("couro") == 5; }, 3000));
    std::vector<Json> states, made;
    // The handlers write to the vectors by reference. Declared after them, the connections are
    // closed first when the test ends.
    ScopedConnection a = net->craft_state.connect([&](const Json& s) { states.push_back(s); });
    ScopedConnection b = net->crafted.connect([&](const Json& c) { made.push_back(c); });
    // Five leathers are asked for; five hides and four salts make two.
    net->send_craft("r_couro_curtido", 5);
    ASSERT_TRUE(loop.run_until_real([&] { return !made.empty() && states.size() >= 2; }, 4000));
    EXPECT_EQ(jint(states.front(), "count"), 5);
    EXPECT_EQ(jint(states.front(), "left"), 5);
    EXPECT_EQ(jint(states.front(), "total_ms"), LocalCraft::CRAFT_MS);
    // Each leather takes two hides and one salt. Five hides cover two pieces although five were
    // ordered, and that leaves 1 hide and 2 salts.
    EXPECT_EQ(made.front(), (Json{{"item_id", "couro_curtido"}, {"qty", 2}}));
    EXPECT_TRUE(jhas(states.back(), "idle"));
    ASSERT_TRUE(loop.run_until_real([&] { return carried("couro_curtido") == 2; }, 3000));
    EXPECT_EQ(carried("couro"), 1);
    EXPECT_EQ(carried("sal"), 2);
}

TEST_F(LocalCraftTest, ACancelDropsTheOrder) {
    enter_world();
    std::vector<Json> states, made;
    ScopedConnection a = net->craft_state.connect([&](const Json& s) { states.push_back(s); });
    ScopedConnection b = net->crafted.connect([&](const Json& c) { made.push_back(c); });
    net->send_craft("r_couro_curtido", 1);
    net->send_craft_cancel();
    // Two pushes are awaited: the order's start and the idle state after the cancel.
    ASSERT_TRUE(loop.run_until_real([&] { return states.size() >= 2; }, 3000));
    EXPECT_TRUE(jhas(states.back(), "idle"));
    // The condition is never true, so the loop runs for the full time, 400 ms past the moment the
    // order would have finished. An order that survived the cancel would deliver within it.
    loop.run_until_real([] { return false; }, LocalCraft::CRAFT_MS + 400);
    EXPECT_TRUE(made.empty());
    // No hides were used, so a cancelled order costs no material.
    EXPECT_EQ(carried("couro"), 5);
}

TEST_F(LocalCraftTest, RepairFillsTheRowAndUpgradeRaisesIt) {
    enter_world();
    ASSERT_TRUE(loop.run_until_real([&] { return row(4) != nullptr; }, 3000));
    ASSERT_EQ(InventoryEntry(*row(4)).item_id(), "faca");
    net->send_repair(4);
    // The row is tested for null on every poll because an update may leave it out for a moment. A
    // repair cost of 0 marks the finished repair.
    ASSERT_TRUE(loop.run_until_real(
        [&] { return row(4) && InventoryEntry(*row(4)).repair_coins() == 0; }, 3000));
    EXPECT_EQ(InventoryEntry(*row(4)).durability(), 40);
    net->send_upgrade(7);
    ASSERT_TRUE(loop.run_until_real(
        [&] { return row(7) && InventoryEntry(*row(7)).upgrade() == 3; }, 3000));
}

}  // namespace
