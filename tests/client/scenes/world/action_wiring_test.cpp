// The action bar in the running world screen: the number keys by their place on the keyboard,
// an ability that engages the nearest creature and cools down on the server's answer, a quick
// slot that uses an item from the bag, and the ability-points mark.
#include "client/scenes/world/action_wiring.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "client/core/lang.h"
#include "client/core/records/inventory_entry.h"
#include "client/scenes/world/quick_slots.h"
#include "client/scenes/world/world_hud.h"
#include "client/scripts/zone_map.h"
#include "client/ui/action_hud.h"
#include "engine/io/vfs.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_tester.h"
#include "tests/client/scenes/world/world_screen_fixture.h"

namespace {

// Runs the action bar inside the whole world screen: keys enter through the UI root, quick slots
// and gathering are also triggered on the bar itself, and results are awaited in button texts, the
// target and the inventory. Ability and quick slots are stored in user files, which are removed
// before the screen is installed and again after teardown, so one test's slots do not reach the
// next. The last test needs no screen and passes profiles straight to can_raise_ability.
class ActionWiringTest : public WorldScreenTest {
  protected:
    void before_install() override {
        Vfs::instance().remove_user(AbilitySlots::PATH);
        Vfs::instance().remove_user(QuickSlots::QUICK_PATH);
    }
    void TearDown() override {
        // The screen is torn down before the files are removed, so a slot file written while it
        // closes is removed as well.
        WorldScreenTest::TearDown();
        Vfs::instance().remove_user(AbilitySlots::PATH);
        Vfs::instance().remove_user(QuickSlots::QUICK_PATH);
    }
    ActionHud* bar() const { return world()->hud()->action_hud(); }
    // An AZERTY keyboard: "&" is typed on the place of the 1.
    static void azerty_one(int mods) {
        UiRoot::instance().feed(InputEvent::key_event(Key('&'), true, mods, false, Key('1')));
        UiRoot::instance().feed(InputEvent::key_event(Key('&'), false, mods, false, Key('1')));
    }
    int64_t in_bag(const std::string& item) const {
        // Quantities are added up over the rows, since one item may be spread over several stacks.
        int64_t n = 0;
        for (const Json& row : Net::instance().inventory)
            if (InventoryEntry(row).item_id() == item) n += InventoryEntry(row).qty();
        return n;
    }
    bool shows(const std::string& part) const {
        const auto all = UiTester::texts();
        return std::any_of(all.begin(), all.end(),
                           [&](const std::string& t) { return t.find(part) != std::string::npos; });
    }
};

TEST_F(ActionWiringTest, TheKeyOnThePlaceOfOneUsesTheFirstAbilityAndWithShiftTheFirstQuickSlot) {
    // Both the abilities and the inventory arrive from the server. A key pressed before then could
    // meet an empty slot.
    enter_world(8000, [this] {
        return bar()->slots().any_known() && world()->quick_slots().inventory_loaded();
    });
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(bar()->equipped()[0], "golpe_pesado") << "the first general ability by default";
    EXPECT_TRUE(bar()->badge()->is_visible()) << "a point to raise an ability";
    ASSERT_EQ(w->target(), nullptr);

    // No target: the press engages the nearest creature without following it, then the
    // server's answer starts the cooldown and its blow shows over the creature.
    azerty_one(0);
    // The cooldown text appears only with the server's answer, so waiting for it also proves that
    // the ability was sent.
    ASSERT_TRUE(
        loop.run_until_real([&] { return bar()->ability_button(0)->text() == "3 s"; }, 4000));
    EXPECT_NE(w->target(), nullptr);
    EXPECT_FALSE(w->_following);
    EXPECT_TRUE(bar()->ability_button(0)->is_disabled());
    EXPECT_FALSE(bar()->target_label()->text().empty());

    // Shift on the same place uses the item of the first quick slot.
    w->quick_slots().set(0, "bandagem");
    // The count is taken before the press, so the test expects one unit less whatever amount the
    // bag starts with.
    const int64_t bandages = in_bag("bandagem");
    ASSERT_GT(bandages, 0);
    azerty_one(InputEvent::MOD_SHIFT);
    ASSERT_TRUE(loop.run_until_real([&] { return in_bag("bandagem") == bandages - 1; }, 4000));
    EXPECT_TRUE(loop.run_until_real([&] { return shows("Usou Bandagem."); }, 2000));
    EXPECT_EQ(w->quick_slots().at(0), "bandagem");
}

TEST_F(ActionWiringTest, UsingTheLastUnitEmptiesItsSlotOnTheNextInventory) {
    enter_world(8000, [this] { return world()->quick_slots().inventory_loaded(); });
    ASSERT_NE(w, nullptr);
    w->quick_slots().set(2, "carne_crua");
    const int64_t had = in_bag("carne_crua");
    ASSERT_GT(had, 0);
    // Each press waits for the inventory that confirms it before the next one goes out. With three
    // units the loop waits for 2, 1 and 0 in turn.
    for (int64_t left = had - 1; left >= 0; --left) {
        bar()->press_quick(2);
        ASSERT_TRUE(loop.run_until_real([&] { return in_bag("carne_crua") == left; }, 4000));
    }
    EXPECT_TRUE(loop.run_until_real([&] { return w->quick_slots().at(2).empty(); }, 2000));
    EXPECT_TRUE(bar()->quick_button(2)->is_disabled());
    // An emptied slot shows its number counted from one, so index 2 reads "Slot 3".
    EXPECT_EQ(bar()->quick_text(2), "Slot 3");
}

TEST_F(ActionWiringTest, AFullScreenPanelHidesTheContextAndAMapWithoutNodesRefusesGathering) {
    enter_world();
    ASSERT_NE(w, nullptr);
    loop.frame(2);
    EXPECT_FALSE(bar()->context_blocked());
    w->_open_zone_map();
    // The zone map is held as the shop panel, and that pointer has to be null again after Escape.
    ASSERT_NE(w->shop_panel(), nullptr);
    loop.frame(2);
    EXPECT_TRUE(bar()->context_blocked());
    UiTester::press_key(Key::ESCAPE);
    loop.frame(10);
    ASSERT_EQ(w->shop_panel(), nullptr);
    EXPECT_FALSE(bar()->context_blocked());

    w->_map->nodes.clear();
    // The signal is emitted directly, so the refusal is tested without depending on which context
    // button is showing.
    bar()->gather_pressed.emit();
    EXPECT_TRUE(shows(Lang::instance().t("Este mapa não tem pontos de coleta.")));
}

TEST_F(ActionWiringTest, ALayoutBeforeTheHudIsLaidOutStillDocksTheBarInTheWholeStrip) {
    enter_world();
    ASSERT_NE(w, nullptr);
    // A new window size is announced before the frame lays the controls out again.
    UiRoot::instance().set_screen_size({1000, 620});
    w->_apply_layout(true);
    EXPECT_EQ(w->hud()->chat_h(), 124);
    EXPECT_EQ(bar()->dock_height(), 172);
    EXPECT_TRUE(bar()->docked_layout());
    loop.frame(2);
    // The size computed from the dock height and the width of the button after layout must agree,
    // here 52 for a height of 172.
    EXPECT_EQ(ActionHud::slot_size(bar()->dock_height()), 52);
    EXPECT_FLOAT_EQ(bar()->ability_button(0)->size().x, 52.0f);
}

TEST(ActionWiringPoints, AnAbilityCanBeRaisedWhenAGeneralOneIsBelowItsTopAndThePointsReachItsCost) {
    auto profile = [](int64_t points, Json ability) {
        return Json{{"ability_points", points}, {"abilities", Json::array({std::move(ability)})}};
    };
    // Two points meet a cost of two at level 4 of 5, but not at level 5 of 5. Without a
    // "next_cost" one point is enough and none is too few. An ability that is not general, a
    // missing list and a profile that is no object all give false.
    const std::pair<Json, bool> cases[] = {
        {profile(2, {{"general", true}, {"level", 4}, {"max_level", 5}, {"next_cost", 2}}), true},
        {profile(2, {{"general", true}, {"level", 5}, {"max_level", 5}, {"next_cost", 2}}), false},
        {profile(1, {{"general", true}, {"level", 1}, {"next_cost", 2}}), false},
        {profile(1, {{"general", true}}), true},
        {profile(0, {{"general", true}}), false},
        {profile(5, {{"general", false}, {"level", 0}}), false},
        {Json{{"ability_points", 3}}, false},
        {Json::array(), false},
    };
    for (const auto& [p, ok] : cases)
        EXPECT_EQ(ActionWiring::can_raise_ability(p), ok) << p.dump();
}

}  // namespace
