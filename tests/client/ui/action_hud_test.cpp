// The action bar: its two layouts, the round look without art, the attack button that serves
// as the context button on phones, the attack label's magazine, the quick item buttons and
// their drops, the ability buttons and the automation buttons.
#include "client/ui/action_hud.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/core/net.h"
#include "engine/io/vfs.h"
#include "engine/render/image.h"
#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/style_box_flat.h"
#include "engine/ui/ui_tester.h"
#include "tests/client/ui/ui_kit_fixture.h"

namespace {

// The corner radius of a button's normal look: 0 unless it is a flat round box.
float roundness(const Button* b) {
    // The normal look can also be a style of another kind; the cast then gives null and the radius
    // counts as 0.
    const auto* flat = dynamic_cast<const StyleBoxFlat*>(&b->theme_stylebox("normal"));
    return flat ? flat->corner_radius() : 0.0f;
}

class ActionHudTest : public UiKitFixture {
  protected:
    void SetUp() override {
        // The saved slots and the stats in the Net singleton outlive a test, so both are reset
        // before the bar is made and could pick them up.
        Vfs::instance().remove_user(AbilitySlots::PATH);
        Net::instance().my_stats = Json::object();
        bar = add_root<ActionHud>();
        layout();
    }
    void TearDown() override {
        Net::instance().my_stats = Json::object();
        Vfs::instance().remove_user(AbilitySlots::PATH);
    }
    // A control's rectangle as offsets from the bar's bottom-right corner.
    Rect2 at(const Control* c) const {
        // Rectangles are only current after a layout pass, so each reading runs one first and
        // tests can measure straight after a setter.
        layout();
        const Rect2 r = c->screen_rect();
        // Offsets are negative to the left of and above this corner: a 70-pixel button at (-76,
        // -76) ends 6 pixels short of it.
        const Vec2 corner = bar->screen_rect().position + bar->screen_rect().size;
        return Rect2(r.position - corner, r.size);
    }
    void layout() const { UiRoot::instance().update_layout(); }

    ActionHud* bar = nullptr;
};

TEST(ActionHudSizes, TheDockedSlotFollowsTheStripHeightWithinItsBounds) {
    // The sides fit (height - 20) / 2 with halves rounded up, held between 30 and 52: 97 gives
    // 38.5 and so 39, 200 stops at 52 and 0 at 30. The width is five slots plus 122: four gaps of
    // 3, then 6 + 96 + 8 for the column and its margins.
    const std::vector<std::tuple<int, int, int>> cases = {
        // strip height, slot side, docked width
        {112, 46, 352}, {123, 52, 382}, {200, 52, 382}, {80, 30, 272}, {0, 30, 272}, {97, 39, 317}};
    for (const auto& [h, slot, width] : cases) {
        EXPECT_EQ(ActionHud::slot_size(h), slot) << h;
        EXPECT_EQ(ActionHud::dock_width(h), width) << h;
    }
    EXPECT_EQ(ActionHud::phone_width(), 326);
}

TEST_F(ActionHudTest, DockedInA112PixelStripTheGridAndColumnSitWhereTheyShould) {
    // Docking needs both the flag and a strip height, which may come in either order; the phone
    // test sets the height first.
    bar->set_docked(true);
    EXPECT_FALSE(bar->docked_layout()) << "no strip yet: still the phone layout";
    bar->set_dock_height(112);
    ASSERT_TRUE(bar->docked_layout());
    const Button* column[] = {bar->attack_button(), bar->hunt_button(), bar->gather_button(),
                              bar->explore_button()};
    const float tops[] = {-104, -80, -56, -32};
    // With gaps of 3 the column has to end level with the slot grid, which is 46 + 3 + 46 = 95
    // high. Four buttons of 21 and three gaps make 93, so the last one takes the 2 pixels left
    // over.
    const float heights[] = {21, 21, 21, 23};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(at(column[i]), Rect2(Vec2(-104, tops[i]), Vec2(96, heights[i]))) << i;
    }
    for (int n = 0; n < 5; ++n) {
        // One step is the slot side of 46 plus a gap of 3; the two rows are the same 49 pixels
        // apart.
        const float x = -352.0f + float(n) * 49.0f;
        EXPECT_EQ(at(bar->quick_button(n)), Rect2(Vec2(x, -104), Vec2(46, 46))) << n;
        EXPECT_EQ(at(bar->ability_button(n)), Rect2(Vec2(x, -55), Vec2(46, 46))) << n;
    }
    // 7 pixels left of and above the corner of the first ability button at (-352, -55), so the
    // badge overlaps it.
    EXPECT_EQ(at(bar->badge()).position, Vec2(-359, -62));
    // The docked look is the theme's: no round style is left on the attack button.
    EXPECT_LT(roundness(bar->attack_button()), 30.0f);
}

TEST_F(ActionHudTest, OnAPhoneTheAbilitiesArcAroundARoundAttackButton) {
    ASSERT_FALSE(bar->docked_layout());
    EXPECT_EQ(at(bar->attack_button()), Rect2(Vec2(-76, -76), Vec2(70, 70)));
    // The button centres lie about 79 pixels from the centre of the attack button at (-41, -41).
    // The middle one, for example, is centred at (-97, -97), 56 pixels away on both axes. The list
    // is symmetric about the diagonal, so the last two corners are the first two with x and y
    // exchanged.
    const Vec2 corners[] = {{-136, -44}, {-134, -82}, {-114, -114}, {-82, -134}, {-44, -136}};
    for (int n = 0; n < 5; ++n) {
        EXPECT_EQ(at(bar->ability_button(n)), Rect2(corners[n], Vec2(34, 34))) << n;
        EXPECT_EQ(at(bar->quick_button(n)), Rect2(Vec2(-326.0f + 37.0f * n, -40), Vec2(34, 34)))
            << n;
    }
    const Button* autos[] = {bar->hunt_button(), bar->gather_button(), bar->explore_button()};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(at(autos[i]), Rect2(Vec2(-326.0f + 61.0f * i, -68), Vec2(58, 24))) << i;
    EXPECT_EQ(at(bar->follow_button()).position, Vec2(-326, -92));
    EXPECT_EQ(at(bar->badge()).position, Vec2(-142, -52));

    // Without the art every round button is a filled circle with a border.
    EXPECT_FLOAT_EQ(roundness(bar->attack_button()), 37.0f);
    // The radius is half the side plus 2: 70 gives 37 and 34 gives 19.
    EXPECT_FLOAT_EQ(roundness(bar->ability_button(2)), 19.0f);

    // Docking takes the round look away; undocking brings it back.
    bar->set_dock_height(112);
    // The switch has to replace the styles as well as the positions, since the round look is set
    // on the buttons themselves.
    bar->set_docked(true);
    EXPECT_LT(roundness(bar->attack_button()), 30.0f);
    bar->set_docked(false);
    EXPECT_FLOAT_EQ(roundness(bar->attack_button()), 37.0f);
    EXPECT_EQ(at(bar->ability_button(0)).position, Vec2(-136, -44));
}

TEST_F(ActionHudTest, WithoutATargetAPhonesAttackButtonPressesTheTilesContext) {
    int attacks = 0, contexts = 0;
    bar->attack_pressed.connect([&] { ++attacks; });
    bar->context_pressed.connect([&] { ++contexts; });
    // The button has little room, so it shows the text before the colon; the tooltip keeps all of
    // it. Without a colon the text is shown whole.
    const std::pair<std::string, std::string> labels[] = {{"Falar com: Dona Rosa", "Falar com"},
                                                          {"Sair", "Sair"},
                                                          {"Entrar em casa", "Entrar em casa"}};
    for (const auto& [context, shown] : labels) {
        bar->set_context(context);
        EXPECT_TRUE(bar->acts_as_context()) << context;
        EXPECT_EQ(bar->attack_button()->text(), shown);
        EXPECT_EQ(bar->attack_button()->tooltip_text(), context);
    }
    EXPECT_FALSE(bar->context_button()->is_visible()) << "the phone has no context button";
    bar->set_context("Falar com: Dona Rosa");
    ASSERT_TRUE(UiTester::click(bar->attack_button()));
    EXPECT_EQ(contexts, 1);
    // One press emits one of the two signals, never both here, so a listener for attacks hears
    // nothing of a context press.
    EXPECT_EQ(attacks, 0);

    // A target turns it back into the red attack button.
    bar->set_target("Lobo");
    EXPECT_EQ(bar->target_label()->text(), "Alvo: Lobo");
    EXPECT_EQ(bar->attack_button()->text(), "ATACAR");
    ASSERT_TRUE(UiTester::click(bar->attack_button()));
    // The context set above is still there, but the target takes precedence and the press goes out
    // as an attack.
    EXPECT_EQ(attacks, 1);
    bar->set_target("");

    // Blocked, the context goes without being lost.
    bar->set_context_blocked(true);
    // Blocking hides the text from callers as well as from the button; the bar keeps it and shows
    // it again after unblocking without a new set_context.
    EXPECT_EQ(bar->context_text(), "");
    EXPECT_TRUE(bar->context_button()->is_disabled());
    EXPECT_EQ(bar->attack_button()->text(), "ATACAR");
    bar->set_context_blocked(false);
    EXPECT_EQ(bar->attack_button()->text(), "Falar com");

    // Docked, the context has its own button above the strip and the attack button attacks.
    bar->set_docked(true);
    bar->set_dock_height(112);
    EXPECT_TRUE(bar->context_button()->is_visible());
    EXPECT_FALSE(bar->context_button()->is_disabled());
    EXPECT_EQ(bar->context_button()->text(), "Falar com: Dona Rosa");
    // The button ends at -144 + 26 = -118, 6 pixels above the top of the 112-pixel strip, and
    // lines up with the button column below.
    EXPECT_EQ(at(bar->context_button()), Rect2(Vec2(-104, -144), Vec2(96, 26)));
    EXPECT_EQ(bar->attack_button()->text(), "ATACAR");
    ASSERT_TRUE(UiTester::click(bar->context_button()));
    // The second context press; the first came through the attack button on the phone layout.
    EXPECT_EQ(contexts, 2);
}

TEST_F(ActionHudTest, TheAttackLabelShowsTheMagazineAndTurnsOrangeWhileReloading) {
    Net& net = Net::instance();
    // Stats without magazine fields, as with an empty record, give the plain label.
    net.stats_changed.emit(net.my_stats);
    EXPECT_EQ(bar->attack_button()->text(), "ATACAR");
    net.my_stats = Json{{"mag", 0}, {"mag_max", 30}};
    // The label follows the signal, so changing my_stats alone is not enough and each change here
    // is announced.
    net.stats_changed.emit(net.my_stats);
    EXPECT_EQ(bar->attack_button()->text(), "ATACAR 0/30");
    EXPECT_EQ(bar->attack_button()->theme_color("font_color"), UiKit::RED);
    // Added to the same record, so the counts stay and only the word and the colour change.
    net.my_stats["reloading"] = true;
    net.stats_changed.emit(net.my_stats);
    EXPECT_EQ(bar->attack_button()->text(), "RECARGA 0/30");
    EXPECT_EQ(bar->attack_button()->theme_color("font_color"), ActionHud::RELOAD_ORANGE);
}

TEST_F(ActionHudTest, TargetAndFollowing) {
    bar->set_target("Lobo");
    EXPECT_TRUE(bar->follow_button()->is_visible());
    bar->set_following(true);
    EXPECT_EQ(bar->follow_button()->text(), "Parar");
    bar->set_target("");
    EXPECT_FALSE(bar->follow_button()->is_visible());
    // Clearing the target also ends the following state on the button, without a call to
    // set_following(false).
    EXPECT_EQ(bar->follow_button()->text(), "Seguir");
    EXPECT_EQ(bar->target_label()->text(), "");
}

TEST_F(ActionHudTest, QuickButtonsShowTheirItemAndTakeDropsOfQuickSlotsAndConsumables) {
    EXPECT_EQ(bar->quick_text(0), "Slot 1");
    EXPECT_TRUE(bar->quick_button(0)->is_disabled());
    std::vector<int> pressed;
    bar->quick_pressed.connect([&](int n) { pressed.push_back(n); });
    // Called directly, since a disabled button would not let a click through; the empty slot has
    // to be refused here too.
    bar->press_quick(0);
    EXPECT_TRUE(pressed.empty()) << "an empty slot is not pressed";

    Image one(8, 8);
    one.fill(Color(1, 0, 0, 1));
    const auto icon = Texture::create(one);
    bar->set_quick(1, "Bandag", icon, 1, "bandagem");
    // With an icon the text is only the count, and only from two up.
    EXPECT_EQ(bar->quick_text(1), "") << "a count of one shows no number";
    bar->set_quick(1, "Bandag", icon, 3, "bandagem");
    EXPECT_EQ(bar->quick_text(1), "3");
    bar->set_quick(2, "Ensopa", nullptr, 2, "ensopado");
    // Without an icon the short name takes the place of the picture, and the count of 2 is not
    // shown.
    EXPECT_EQ(bar->quick_text(2), "Ensopa");
    bar->press_quick(1);
    // There are five quick slots, so 7 is outside the bar and is ignored.
    bar->press_quick(7);
    EXPECT_EQ(pressed, std::vector<int>{1});

    // A bag item needs an inv_id and must be food, a consumable or marked raw_food, whatever its
    // category; the bandage without an inv_id is refused for that reason alone. Drags from another
    // quick slot are accepted as well, while ability slots and payloads that are not records are
    // not.
    const std::pair<Json, bool> payloads[] = {
        {Json{{"from", "quick"}, {"slot", 1}, {"item_id", "bandagem"}}, true},
        {Json{{"inv_id", 4}, {"item_id", "ensopado"}, {"category", "food"}}, true},
        {Json{{"inv_id", 4}, {"item_id", "bandagem"}, {"category", "consumable"}}, true},
        {Json{{"inv_id", 4}, {"item_id", "carne"}, {"category", "material"}, {"raw_food", true}},
         true},
        {Json{{"inv_id", 4}, {"item_id", "faca"}, {"category", "weapon"}}, false},
        {Json{{"item_id", "bandagem"}, {"category", "consumable"}}, false},
        {Json{{"from", "ability_slot"}, {"slot", 0}, {"id", "fuga"}}, false},
        {Json("quick"), false},
    };
    for (const auto& [p, ok] : payloads)
        EXPECT_EQ(ActionHud::quick_accepts(p), ok) << p.dump();

    // A real drag from a bag cell onto the empty first slot.
    std::vector<std::pair<int, Json>> drops;
    bar->quick_dropped.connect([&](int n, const Json& d) { drops.push_back({n, d}); });
    Control* cell = add_root<Control>("BagCell");
    cell->set_position({20, 20});
    cell->set_size({30, 30});
    const Json bag = Json{{"inv_id", 9}, {"item_id", "ensopado"}, {"category", "food"}};
    cell->set_drag_forwarding([bag](Vec2) { return bag; }, nullptr, nullptr);
    // The new cell has no current rectangle until a layout pass, and the drag needs one to know
    // where to start.
    layout();
    UiTester::drag(cell, bar->quick_button(0), 6);
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0].first, 0);
    // The payload is handed on unchanged, so the listener still has the inv_id it needs to find
    // the item.
    EXPECT_EQ(drops[0].second, bag);

    // Dragging a filled quick button carries its slot and item.
    UiTester::drag(bar->quick_button(1), bar->quick_button(3), 6);
    ASSERT_EQ(drops.size(), 2u);
    EXPECT_EQ(drops[1].first, 3);
    // The signal's number is the slot dropped on, 3, while the payload names the slot it came
    // from, 1.
    EXPECT_EQ(drops[1].second, (Json{{"from", "quick"}, {"slot", 1}, {"item_id", "bandagem"}}));
}

TEST_F(ActionHudTest, AbilityButtonsPressTheirAbilityOnlyWhenReady) {
    std::vector<std::string> pressed;
    bar->ability_pressed.connect([&](const std::string& id) { pressed.push_back(id); });
    int changed = 0;
    bar->slots_changed.connect([&] { ++changed; });
    // No slots are saved for the character, so these two general abilities fill slots 0 and 1 and
    // the rest stay empty.
    bar->set_abilities(
        Json::array({Json{{"id", "fuga"}, {"name", "Fuga"}, {"general", true}},
                     Json{{"id", "golpe"}, {"name", "Golpe Pesado"}, {"general", true}}}));
    EXPECT_EQ(bar->ability_button(1)->text(), "Golpe\nPesado");
    EXPECT_EQ(bar->ability_button(2)->text(), "Hab. 3");
    ASSERT_TRUE(UiTester::click(bar->ability_button(0)));
    bar->press_ability(1);
    bar->press_ability(2);
    bar->press_ability(9);
    // The empty slot 2 and the slot 9 outside the bar emit nothing.
    EXPECT_EQ(pressed, (std::vector<std::string>{"fuga", "golpe"}));

    bar->ability_used("fuga", 3000);
    // The seconds are rounded up, so the label still reads 3 s a few milliseconds after the use.
    EXPECT_EQ(bar->ability_button(0)->text(), "3 s");
    EXPECT_TRUE(bar->ability_button(0)->is_disabled());
    // A direct press is refused during the cooldown as well, not just a click on the disabled
    // button.
    bar->press_ability(0);
    EXPECT_EQ(pressed.size(), 2u);

    // Dragging slot 1 onto the empty slot 3 moves it and tells the abilities panel.
    UiTester::drag(bar->ability_button(1), bar->ability_button(3), 6);
    EXPECT_EQ(bar->equipped()[3], "golpe");
    EXPECT_EQ(bar->equipped()[1], "");
    // The counter was connected before set_abilities, so a total of 1 also shows that the default
    // fill and the cooldown did not count as changes.
    EXPECT_EQ(changed, 1);
    bar->clear_slot(3);
    EXPECT_EQ(changed, 2);
}

TEST_F(ActionHudTest, TheAutomationButtonsShowTheStateWithoutAnnouncingIt) {
    int hunts = 0;
    bar->hunt_toggled.connect([&](bool) { ++hunts; });
    // The arguments are hunting, exploring and gathering, in that order, which differs from the
    // order of the buttons on the bar.
    bar->set_auto(true, false, true);
    EXPECT_EQ(bar->hunt_button()->text(), "Caçando…");
    EXPECT_TRUE(bar->hunt_button()->is_pressed());
    EXPECT_EQ(bar->explore_button()->text(), "Explorar");
    EXPECT_EQ(bar->gather_button()->text(), "Coletando…");
    // Setting the state from code must stay silent, or a listener that answers a toggle by calling
    // set_auto would be called again.
    EXPECT_EQ(hunts, 0);
    ASSERT_TRUE(UiTester::click(bar->hunt_button()));
    EXPECT_EQ(hunts, 1);

    int asked = 0;
    bar->abilities_requested.connect([&] { ++asked; });
    bar->set_ability_points(true);
    // The badge has only just been shown, so its place is brought up to date before the click.
    layout();
    ASSERT_TRUE(UiTester::click(bar->badge()));
    EXPECT_EQ(asked, 1);
    bar->set_ability_points(false);
    EXPECT_FALSE(bar->badge()->is_visible());
}

}  // namespace
