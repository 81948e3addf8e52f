// The abilities panel: the three groups and their headings, the status words and the raise
// button of each kind, the slot chooser's move, swap and no-op, drops from the action bar, the
// panel without a bar, and a new profile behind an open chooser.
#include "client/scenes/world/abilities_panel.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "client/core/lang.h"
#include "client/ui/action_hud.h"
#include "client/ui/drag_payload.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_tester.h"
#include "engine/ui/vbox_container.h"
#include "tests/client/scenes/world/progress_fixture.h"

namespace {

// The least an entry needs. Cost, maximum and cooldown are left out, so the tests see what the
// panel assumes for them: a cost of 1 and a maximum of 5.
Json general(const std::string& id, const std::string& name, int64_t level) {
    return Json{{"id", id}, {"name", name}, {"general", true}, {"level", level}};
}

class AbilitiesPanelTest : public ProgressFixture {
  protected:
    // Needs profile() to have run, since the bar is filled from the stored profile. The bar gets
    // its abilities before the panel opens, so the panel's first rows already see the slots in
    // use. With false the panel is given no bar at all.
    AbilitiesPanel* open(bool with_bar = true) {
        Control* h = host();
        if (with_bar) {
            bar = add_root<ActionHud>();
            bar->set_abilities(jarr(Net::instance().my_profile, "abilities"));
        }
        panel = AbilitiesPanel::open(h, "", with_bar ? bar : nullptr);
        layout();
        return panel;
    }
    // Texts of the list alone; the line with the points stands outside it.
    std::vector<std::string> shown() const { return UiTester::texts(panel->list()); }
    // Matches a whole text, not a part of one.
    bool shows(const std::string& text) const {
        for (const std::string& s : shown())
            if (s == text) return true;
        return false;
    }

    ActionHud* bar = nullptr;
    // Not owned. After _on_close() and a frame it points at a deleted panel until open() sets it
    // again.
    AbilitiesPanel* panel = nullptr;
};

TEST_F(AbilitiesPanelTest, AnEmptyProfileShowsTheGeneralAndWeaponHeadingsOnly) {
    profile(Json::object());
    open();
    EXPECT_EQ(panel->points_line()->text(), "Pontos de habilidade: 0");
    // The line is muted at 0 points and turns gold when there are some to spend, as the next test
    // shows with 2.
    EXPECT_EQ(panel->points_line()->theme_color("font_color"), UiKit::MUTED);
    EXPECT_TRUE(panel->rows().empty());
    // Compared as a complete list, so a profession heading showing up here would fail the test.
    // Without a weapon in the profile the heading names the fist.
    const std::vector<std::string> expected = {"Gerais", "Da arma: Soco",
                                               "Esta arma não tem habilidades próprias."};
    EXPECT_EQ(shown(), expected);
}

TEST_F(AbilitiesPanelTest, TheGroupsFollowTheFlagsInServerOrderUnderTheirHeadings) {
    // The vocation is read from the account's character and not from the profile, so it has to be
    // set before the panel opens.
    Account::instance().character = Json{{"vocation", "medico"}};
    // The entries are mixed on purpose. "corte" has neither flag and falls to the weapon group,
    // although it comes first in the array; within a group the array's order is kept.
    profile(
        Json{{"ability_points", 2},
             {"weapon", Json{{"item_id", "faca"}}},
             {"abilities",
              Json::array({
                  Json{{"id", "corte"}, {"name", "Corte"}, {"skill_min", 3}},
                  general("fuga", "Fuga", 2),
                  Json{{"id", "cura"},
                       {"name", "Cura"},
                       {"profession", true},
                       {"kind", "ultimate"},
                       {"cooldown_s", 9}},
                  Json{{"id", "ambos"}, {"name", "Ambos"}, {"general", true}, {"profession", true}},
              })}});
    open();
    EXPECT_EQ(panel->points_line()->theme_color("font_color"), UiKit::GOLD);
    std::vector<std::string> ids;
    for (const auto& r : panel->rows())
        ids.push_back(r.id);
    // One flagged both ways stands in both of the first two groups.
    const std::vector<std::string> order = {"fuga", "ambos", "cura", "ambos", "corte"};
    EXPECT_EQ(ids, order);
    EXPECT_TRUE(shows("Da profissão: Médico"));
    EXPECT_TRUE(shows("Da arma: Faca"));
    EXPECT_FALSE(shows("Esta arma não tem habilidades próprias."));
    const auto* cura = panel->row("cura");
    EXPECT_EQ(cura->status->text(), "Suprema");
    EXPECT_EQ(cura->status->theme_color("font_color"), UiKit::GOLD);
    // The detail line differs by group: a profession ability shows its wait, a weapon ability the
    // skill it needs and then its cooldown. "corte" has no cooldown in its entry, which reads as
    // 0s.
    EXPECT_EQ(cura->detail->text(), "espera 9s");
    const auto* corte = panel->row("corte");
    EXPECT_EQ(corte->status->text(), "Liberada");
    EXPECT_EQ(corte->detail->text(), "perícia 3 · 0s");
    // A weapon ability does have the button, but disabled, because its level follows the weapon
    // skill. A profession ability has none.
    ASSERT_NE(corte->raise, nullptr);
    EXPECT_TRUE(corte->raise->is_disabled());
    EXPECT_EQ(corte->raise->tooltip_text(), "Sobe com a perícia da arma");
}

TEST_F(AbilitiesPanelTest, TheRaiseButtonFollowsLevelMaximumAndPoints) {
    // One entry with a number of points, and what its row must then show. The enabled flag also
    // stands for the glow, as the two go together.
    struct Case {
        const char* what;
        Json entry;
        int64_t points;
        bool enabled;
        std::string status;
        std::string tooltip;
    };
    // Without next_cost the price is 1, so one point is enough and none is not.
    Json unlearnt = general("fuga", "Fuga", 0);
    unlearnt["next_text"] = "Foge mais rápido.";
    unlearnt["next_cooldown_s"] = 30;
    // Level 3 of 3: even 9 points must not enable the button, and the tooltip gives the maximum in
    // place of a price.
    Json at_max = general("fuga", "Fuga", 3);
    at_max["max_level"] = 3;
    // The price is 3, so 3 points enable the button and 2 do not. With no next text or cooldown
    // the tooltip keeps its frame, which explains the two spaces and the 0s expected below.
    Json costly = general("fuga", "Fuga", 1);
    costly["next_cost"] = 3;
    costly["locked"] = true;
    const std::vector<Case> cases = {
        {"level 0, no max, no cost, 1 point", unlearnt, 1, true, "Não aprendida",
         "Nível 1 (custa 1): Foge mais rápido. (espera 30s)"},
        {"level 0 without points", unlearnt, 0, false, "Não aprendida",
         "Nível 1 (custa 1): Foge mais rápido. (espera 30s)"},
        {"at the maximum", at_max, 9, false, "Nível 3/3", "Nível máximo"},
        {"a lock does not stop the raise", costly, 3, true, "Nível 1/5",
         "Nível 2 (custa 3):  (espera 0s)"},
        {"a cost above the points", costly, 2, false, "Nível 1/5",
         "Nível 2 (custa 3):  (espera 0s)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        profile(Json{{"ability_points", c.points}, {"abilities", Json::array({c.entry})}});
        open(false);
        const auto* r = panel->row("fuga");
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->status->text(), c.status);
        EXPECT_EQ(r->raise->is_disabled(), !c.enabled);
        EXPECT_EQ(r->glowing, c.enabled);
        EXPECT_EQ(r->raise->tooltip_text(), c.tooltip);
        // The closed panel goes away during the frame, so the next case does not find it still
        // standing.
        panel->_on_close();
        loop.frame();
    }
}

TEST_F(AbilitiesPanelTest, APlusPressSendsTheRaiseAndChangesNothingUntilTheProfileComes) {
    profile(Json{{"ability_points", 1}, {"abilities", Json::array({general("fuga", "Fuga", 0)})}});
    open();
    // Emits the signal directly, so the test depends on neither the layout nor the button's
    // position.
    panel->row("fuga")->raise->pressed.emit();
    const auto ups = sent("ABILITY_UP");
    ASSERT_EQ(ups.size(), 1u);
    // The message carries the id alone; neither a level nor a price is sent along.
    EXPECT_EQ(ups[0], (Json{{"id", "fuga"}}));
    EXPECT_EQ(panel->row("fuga")->status->text(), "Não aprendida");
    profile(Json{{"ability_points", 0}, {"abilities", Json::array({general("fuga", "Fuga", 1)})}});
    // The row is looked up again because a new profile rebuilds the list, and a pointer kept from
    // before could be stale.
    EXPECT_EQ(panel->row("fuga")->status->text(), "Nível 1/5");
    // No points are left against the assumed price of 1.
    EXPECT_TRUE(panel->row("fuga")->raise->is_disabled());
}

TEST_F(AbilitiesPanelTest, ALockedProfessionAbilityShowsItsLevelHasNoPlusAndCanBeEquipped) {
    profile(Json{{"abilities", Json::array({Json{{"id", "cura"},
                                                 {"name", "Cura"},
                                                 {"profession", true},
                                                 {"kind", "support"},
                                                 {"locked", true},
                                                 {"unlock_level", 30}}})}});
    open();
    const auto* r = panel->row("cura");
    EXPECT_EQ(r->status->text(), "Suporte");
    // While the ability is locked, the level that opens it takes the place of the wait, in red.
    EXPECT_EQ(r->detail->text(), "abre no nível 30");
    EXPECT_EQ(r->detail->theme_color("font_color"), UiKit::RED);
    // Code that walks the rows has to allow for a null button here.
    EXPECT_EQ(r->raise, nullptr);
    // The lock does not keep the ability off the bar.
    ASSERT_FALSE(r->equip->is_disabled());
    r->equip->pressed.emit();
    ASSERT_NE(panel->chooser(), nullptr);
    // Slots count from 0 in code and from 1 on screen: index 2 reads "Na barra: 3". Choosing a
    // slot closes the chooser too.
    panel->chooser_slots()[2]->pressed.emit();
    EXPECT_EQ(bar->equipped()[2], "cura");
    EXPECT_EQ(panel->chooser(), nullptr);
    EXPECT_EQ(panel->row("cura")->equip->text(), "Na barra: 3");
}

TEST_F(AbilitiesPanelTest, TheChooserMovesSwapsOffOrLeavesTheSlotsAsTheyAre) {
    profile(Json{{"abilities", Json::array({general("a", "Golpe Pesado", 1), general("b", "Bê", 1),
                                            general("c", "Cê", 1)})}});
    open();
    // The bar starts with the first general abilities in order.
    using Slots = std::array<std::string, 5>;
    // An empty string is a free slot. Three abilities fill slots 0 to 2 and leave two free.
    ASSERT_EQ(bar->equipped(), (Slots{"a", "b", "c", "", ""}));
    panel->open_chooser("a");
    const auto& slots = panel->chooser_slots();
    // The slot's number, then the name with one word to a line. Green marks the slot that already
    // holds the ability being placed, gold one held by another ability, and muted a free one.
    EXPECT_EQ(slots[0]->text(), "1\nGolpe\nPesado");
    EXPECT_EQ(slots[0]->theme_color("font_color"), UiKit::GREEN);
    EXPECT_EQ(slots[1]->theme_color("font_color"), UiKit::GOLD);
    EXPECT_EQ(slots[3]->text(), "4\nvazio");
    EXPECT_EQ(slots[3]->theme_color("font_color"), UiKit::MUTED);

    // "a" already sits in slot 0, so choosing it again must leave the bar as it was.
    panel->choose_slot(0);
    EXPECT_EQ(bar->equipped(), (Slots{"a", "b", "c", "", ""}));
    panel->open_chooser("a");
    // Moving to a free slot empties the old one, so an ability does not stand on the bar twice.
    panel->choose_slot(3);
    EXPECT_EQ(bar->equipped(), (Slots{
                                   "",
                                   "b",
                                   "c",
                                   "a",
                                   "",
                               }));
    EXPECT_EQ(panel->row("a")->equip->text(), "Na barra: 4");
    panel->open_chooser("a");
    // Slot 1 holds "b". "a" takes its place and leaves slot 3 empty, while "b" drops off the bar
    // and is not moved into the slot that "a" left.
    panel->choose_slot(1);
    EXPECT_EQ(bar->equipped(), (Slots{"", "a", "c", "", ""}));
    EXPECT_EQ(panel->row("b")->equip->text(), "Equipar");
    // "Cancelar" changes nothing; an id the profile lacks shows as a dash.
    bar->set_slot(4, "sumida");
    panel->open_chooser("c");
    EXPECT_EQ(panel->chooser_slots()[4]->text(), "5\n—");
    static_cast<Button*>(UiTester::find_by_name("ChooserCancel", panel->chooser()))->pressed.emit();
    EXPECT_EQ(panel->chooser(), nullptr);
    EXPECT_EQ(bar->equipped(), (Slots{"", "a", "c", "", "sumida"}));
}

TEST_F(AbilitiesPanelTest, ABarSlotDroppedOnARowOrThePanelLeavesTheBar) {
    profile(Json{{"abilities", Json::array({general("a", "A", 1), general("b", "B", 1)})}});
    open();
    ASSERT_EQ(bar->equipped()[0], "a");
    // The drop lands on the row of "b" although the payload carries "a". The slot in the payload
    // decides what is cleared, not the row under the pointer.
    Control* row = panel->row("b")->box;
    const Json from_bar = DragPayload::ability_slot(0, "a");
    // A payload that comes from a row has no slot to clear, so it is refused. One from the bar
    // names its slot and is taken.
    EXPECT_FALSE(row->can_drop_data({}, DragPayload::ability("a")));
    ASSERT_TRUE(row->can_drop_data({}, from_bar));
    row->drop_data({}, from_bar);
    EXPECT_EQ(bar->equipped()[0], "");
    EXPECT_EQ(panel->row("a")->equip->text(), "Equipar");
    // The panel accepts the same payload outside its rows, so a drop need not hit a row.
    ASSERT_TRUE(panel->can_drop_data({}, DragPayload::ability_slot(1, "b")));
    panel->drop_data({}, DragPayload::ability_slot(1, "b"));
    EXPECT_EQ(bar->equipped()[1], "");
    // A row drags its own ability.
    EXPECT_EQ(panel->row("a")->box->get_drag_data({}), DragPayload::ability("a"));
}

TEST_F(AbilitiesPanelTest, WithoutABarNothingCanBeEquippedOrDropped) {
    profile(Json{{"abilities", Json::array({general("a", "A", 1)})}});
    open(false);
    EXPECT_TRUE(panel->row("a")->equip->is_disabled());
    EXPECT_FALSE(panel->can_drop_data({}, DragPayload::ability_slot(0, "a")));
    EXPECT_FALSE(panel->row("a")->box->can_drop_data({}, DragPayload::ability_slot(0, "a")));
    // Calling it directly bypasses the disabled button, and it still has to do nothing without a
    // bar.
    panel->open_chooser("a");
    EXPECT_EQ(panel->chooser(), nullptr);
}

TEST_F(AbilitiesPanelTest, ANewProfileRebuildsTheListBehindAnOpenChooser) {
    profile(Json{{"abilities", Json::array({general("a", "A", 1)})}});
    open();
    panel->open_chooser("a");
    // Kept to show that the very same chooser survives the new profile, not a fresh one opened in
    // its place.
    Control* chooser = panel->chooser();
    profile(Json{{"abilities", Json::array({general("a", "A", 2), general("b", "B", 0)})}});
    EXPECT_EQ(panel->chooser(), chooser);
    EXPECT_EQ(panel->row("a")->status->text(), "Nível 2/5");
    ASSERT_NE(panel->row("b"), nullptr);
    // The chooser still works for "a" after the rebuild: index 4 takes it, and the new row reads
    // 5.
    panel->chooser_slots()[4]->pressed.emit();
    EXPECT_EQ(bar->equipped()[4], "a");
    EXPECT_EQ(panel->row("a")->equip->text(), "Na barra: 5");
}

TEST_F(AbilitiesPanelTest, TheDockedSideHasNoTitleBarAndClosingEmitsClosedOnce) {
    profile(Json::object());
    Control* h = host();
    panel = AbilitiesPanel::open(h, "game", nullptr);
    layout();
    EXPECT_EQ(UiTester::find_all_by_text("Habilidades", panel).size(), 1u);
    int closed = 0;
    // Connected through the host, which outlives the panel. The counter is a local captured by
    // reference.
    panel->closed.connect(h, [&closed] { ++closed; });
    // Watched before closing, because the panel must not be touched once the frame has deleted it.
    auto life = panel->lifetime().watch();
    panel->_on_close();
    // The second call comes before the frame, while the panel still exists, and must not emit the
    // signal again.
    panel->_on_close();
    loop.frame();
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(life.expired());
}

}  // namespace
