// The character sheet: spreading points with "+" and "+5", undoing them, the exact "SET_ATTRS"
// body, what a new profile and a money change do to the pending points, the title box, the
// skill bars and their live updates, the zone's name and the combat summary.
#include "client/scenes/world/character_panel.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "client/core/lang.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/progress_bar.h"
#include "engine/ui/ui_tester.h"
#include "tests/client/scenes/world/progress_fixture.h"

namespace {

// Strength is 6 here and 5 in BASE: the difference is a point that does not come from the base,
// such as one from a title. The other values agree, so strength is what shows which of the two
// maps the sheet used.
const Json ATTRS = Json{{"str", 6}, {"vit", 5}, {"def", 3}, {"spd", 4}, {"int", 2}};
const Json BASE = Json{{"str", 5}, {"vit", 5}, {"def", 3}, {"spd", 4}, {"int", 2}};

// Fixture for the sheet. A test sets the profile first and then opens the sheet, which builds its
// lines from it; presses go through the buttons' signals, and the results are read from labels,
// pending points and sent messages.
class CharacterPanelTest : public ProgressFixture {
  protected:
    // The side is empty for the free sheet, while "game" gives the docked form. The layout runs
    // right away so that the lines have their sizes before a test looks at them.
    CharacterPanel* open(const std::string& side = "") {
        sheet = CharacterPanel::open(host(), side);
        layout();
        return sheet;
    }
    static Json with_free(int64_t free) {
        return Json{{"free", free}, {"attrs", ATTRS}, {"base", BASE}};
    }
    void press(const std::string& key, bool five = false) {
        // Emits the signal directly, without the button's own input handling, so the sheet's
        // reaction is tested and not a mouse click.
        const auto& line = sheet->attr_line(key);
        (five ? line.plus5 : line.plus)->pressed.emit();
    }

    CharacterPanel* sheet = nullptr;
};

TEST_F(CharacterPanelTest, ThreePointsEnableEveryPlusButNoPlusFiveAndThreePressesUseThemUp) {
    profile(with_free(3));
    open();
    EXPECT_EQ(sheet->points_label()->text(), "3");
    EXPECT_EQ(sheet->points_label()->theme_color("font_color"), UiKit::GOLD);
    // "+" needs one free point and "+5" needs five, so 3 free points allow the first and not the
    // second.
    for (const auto& a : CharacterPanel::ATTRS) {
        SCOPED_TRACE(a.key);
        EXPECT_FALSE(sheet->attr_line(a.key).plus->is_disabled());
        EXPECT_TRUE(sheet->attr_line(a.key).plus5->is_disabled());
    }
    // Nothing is pending yet, so there is nothing to save.
    EXPECT_TRUE(sheet->save_button()->is_disabled());
    press("str");
    press("str");
    press("int");
    EXPECT_EQ(sheet->points_left(), 0);
    EXPECT_EQ(sheet->points_label()->text(), "0");
    EXPECT_EQ(sheet->points_label()->theme_color("font_color"), UiKit::MUTED);
    for (const auto& a : CharacterPanel::ATTRS)
        EXPECT_TRUE(sheet->attr_line(a.key).plus->is_disabled()) << a.key;
    // A fourth press is refused.
    sheet->add_points("vit", 1);
    // The whole map is compared, so the refused press must not leave even a "vit" entry of 0.
    EXPECT_EQ(sheet->pending(), (std::map<std::string, int64_t>{{"str", 2}, {"int", 1}}));
    // The value shown is the current one plus the pending points, 6 + 2, and green marks a line
    // that has some.
    EXPECT_EQ(sheet->attr_line("str").value->text(), "8");
    EXPECT_EQ(sheet->attr_line("str").value->theme_color("font_color"), UiKit::GREEN);
    EXPECT_EQ(sheet->attr_line("vit").value->theme_color("font_color"), UiKit::TEXT);
    EXPECT_FALSE(sheet->save_button()->is_disabled());
    // "Desfazer" brings back the server's values.
    sheet->undo_button()->pressed.emit();
    // Back to 6, the current value with the title point, and not to the base of 5.
    EXPECT_EQ(sheet->attr_line("str").value->text(), "6");
    EXPECT_EQ(sheet->points_left(), 3);
    EXPECT_TRUE(sheet->undo_button()->is_disabled());
}

TEST_F(CharacterPanelTest, ExactlyFivePointsEnablePlusFiveAndOnePressLeavesNone) {
    profile(with_free(5));
    open();
    EXPECT_FALSE(sheet->attr_line("def").plus5->is_disabled());
    // Five at once uses up exactly what is free: 5 - 5 leaves 0 and defence goes from 3 to 8. With
    // nothing left, both buttons of the line must go dark.
    press("def", true);
    EXPECT_EQ(sheet->points_left(), 0);
    EXPECT_EQ(sheet->attr_line("def").value->text(), "8");
    EXPECT_TRUE(sheet->attr_line("def").plus5->is_disabled());
    EXPECT_TRUE(sheet->attr_line("def").plus->is_disabled());
}

TEST_F(CharacterPanelTest, SavingSendsTheBaseValuesWithThePendingPointsAndKeepsThemShown) {
    profile(with_free(3));
    open();
    press("str");
    press("spd");
    sheet->save_button()->pressed.emit();
    const auto bodies = sent("SET_ATTRS");
    ASSERT_EQ(bodies.size(), 1u);
    // The strength's title point is not paid into the base.
    EXPECT_EQ(JsonIo::dump(bodies[0]), R"({"attrs":{"str":6,"vit":5,"def":3,"spd":5,"int":2}})");
    // Saving does not clear the pending points. They stay until a new profile arrives, so the
    // value does not drop back while the answer is on its way.
    EXPECT_EQ(sheet->attr_line("str").value->text(), "7");
    // Target values, so a second press sends the same map again.
    sheet->save_button()->pressed.emit();
    ASSERT_EQ(sent("SET_ATTRS").size(), 2u);
    EXPECT_EQ(sent("SET_ATTRS")[1], bodies[0]);
}

TEST_F(CharacterPanelTest, TheSaveBodyNamesEveryKnownAttributeAndAnUnknownOneOnlyWithPoints) {
    struct Case {
        const char* what;
        Json profile;
        std::map<std::string, int64_t> pending;
        const char* body;
    };
    // In the second case "int" exists in the current values alone and is sent as 0, while "vit" is
    // in neither map and appears because a point is pending on it. In the third there is no base,
    // so the current 4 plus 1 gives 5.
    const std::vector<Case> cases = {
        {"base plus points",
         with_free(2),
         {{"vit", 2}},
         R"({"str":5,"vit":7,"def":3,"spd":4,"int":2})"},
        {"a key only the current values have is sent at 0 plus its points",
         Json{{"attrs", Json{{"str", 4}, {"int", 1}}}, {"base", Json{{"str", 3}}}},
         {{"vit", 1}},
         R"({"str":3,"int":0,"vit":1})"},
        {"without base values the current ones stand in",
         Json{{"attrs", Json{{"str", 4}, {"def", 2}}}},
         {{"str", 1}},
         R"({"str":5,"def":2})"},
        {"an empty profile sends only the points", Json::object(), {{"spd", 3}}, R"({"spd":3})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Comparing the dumped text checks the order of the keys too, with an attribute known from
        // pending points alone at the end.
        EXPECT_EQ(JsonIo::dump(CharacterPanel::save_body(c.profile, c.pending)), c.body);
    }
}

TEST_F(CharacterPanelTest, ANewProfileClearsThePendingPointsAndAMoneyChangeKeepsThem) {
    profile(with_free(3));
    open();
    press("vit");
    // Money may change at any moment while points are being spread, and that must not cost the
    // player the choice made so far.
    Net::instance().money_changed.emit();
    EXPECT_EQ(sheet->pending().at("vit"), 1);
    EXPECT_EQ(sheet->attr_line("vit").value->text(), "6");
    // The profile as it looks once the point has been saved: one free point fewer, and vitality 6
    // in both maps.
    Json after = with_free(2);
    after["attrs"]["vit"] = 6;
    after["base"]["vit"] = 6;
    profile(after);
    // Had the pending point survived, vitality would now read 7, counting it twice.
    EXPECT_TRUE(sheet->pending().empty());
    EXPECT_EQ(sheet->attr_line("vit").value->text(), "6");
    // The text is "6" before and after, so the colour and the base label are what tell a saved
    // point from a pending one.
    EXPECT_EQ(sheet->attr_line("vit").value->theme_color("font_color"), UiKit::TEXT);
    EXPECT_EQ(sheet->attr_line("vit").base->text(), "base 6");
    EXPECT_EQ(sheet->points_left(), 2);
}

TEST_F(CharacterPanelTest, OnlyATitleBonusAboveZeroShowsItsBox) {
    Json p = with_free(0);
    p["title_bonus"] = Json{{"str", 1}, {"vit", 0}};
    profile(p);
    open();
    ASSERT_NE(sheet->attr_line("str").title, nullptr);
    EXPECT_EQ(sheet->attr_line("str").title->text(), "+1 título");
    // A bonus of 0 and a missing one are treated alike: no box is built and the pointer stays
    // null, so callers must check it.
    EXPECT_EQ(sheet->attr_line("vit").title, nullptr);
    EXPECT_EQ(sheet->attr_line("def").title, nullptr);
}

TEST_F(CharacterPanelTest, SkillRowsShowTheirBarsAndFollowSkillPushes) {
    profile(Json{{"skills", Json{{"pericia_arco", Json{{"level", 3}, {"xp", 4}, {"xp_next", 0}}}}},
                 {"trade", Json{{"workshop", Json{{"level", 2}, {"xp", 7}, {"xp_next", 40}}}}}});
    open();
    // The combat skills of the table, without their "Perícia: " prefix.
    EXPECT_NE(UiTester::find_by_text("Armas brancas", sheet), nullptr);
    const auto* arco = sheet->combat_row("pericia_arco");
    ASSERT_NE(arco, nullptr);
    // "xp_next" is 0 here. The bar and the counter use at least 1, so the bar never gets an empty
    // range, and the counter reads "4/1".
    EXPECT_EQ(arco->bar->max(), 1.0);
    EXPECT_EQ(arco->count->text(), "4/1");
    EXPECT_EQ(arco->level->theme_color("font_color"), UiKit::GOLD);
    // The profile says nothing about "pesca", yet it has a row with starting values: level 1 and 0
    // of 20. Its muted title marks it as not used yet.
    const auto* blank = sheet->trade_row("pesca");
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->level->text(), "Nível 1");
    EXPECT_EQ(blank->count->text(), "0/20");
    EXPECT_EQ(blank->title->theme_color("font_color"), UiKit::MUTED);

    Net& net = Net::instance();
    // Both groups of the push contain an id without a row. These must be skipped without
    // disturbing the known "pesca" beside them.
    const Json push = Json{{"skills", Json{{"pericia_desconhecida", Json{{"level", 9}}}}},
                           {"trade", Json{{"pesca", Json{{"level", 4}, {"xp", 3}, {"xp_next", 0}}},
                                          {"nao_existe", Json{{"level", 7}}}}}};
    net.skills_changed.emit(push);
    // The row pointer taken before the push is still used, so a push has to change the labels in
    // place and not rebuild the rows.
    EXPECT_EQ(blank->level->text(), "Nível 4");
    EXPECT_EQ(blank->count->text(), "3/1");
    EXPECT_EQ(blank->bar->max(), 1.0);
    // The 3 points are held at the bar's maximum of 1, while the counter above still shows the
    // true number.
    EXPECT_EQ(blank->bar->value(), 1.0);  // full
    // The colours of use wait for the next build; other rows stay as they were.
    EXPECT_EQ(blank->title->theme_color("font_color"), UiKit::MUTED);
    EXPECT_EQ(arco->count->text(), "4/1");
    // A push carries just what changed; a row it does not name keeps its numbers.
    EXPECT_EQ(sheet->trade_row("workshop")->count->text(), "7/40");
}

TEST_F(CharacterPanelTest, TheZoneNameComesFromTheTableOrFromTheId) {
    // An id missing from the table is made readable by turning underscores into spaces and
    // capitalising the words. An empty id gives a dash.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"cidade", "Porto Velho"}, {"ruinas_do_norte", "Ruinas Do Norte"}, {"", "—"}};
    for (const auto& [id, name] : cases)
        EXPECT_EQ(CharacterPanel::zone_name(id), name) << id;
}

TEST_F(CharacterPanelTest, TheSummaryNamesTheWeaponOrTheFistAndSignsTheMovement) {
    profile(Json{{"summary", Json{{"atk", 4}, {"hit_pct", 85}, {"attack_ms", 1200}}}});
    open();
    ASSERT_NE(sheet->summary_label(), nullptr);
    // The profile has no weapon, so the fist is named. A missing "atk_max" repeats the 4 of "atk",
    // 1200 ms read as 1.2 s, and the missing range, defence and movement appear as 1, 0 and +0%.
    EXPECT_EQ(sheet->summary_label()->text(),
              "Soco: dano 4–4, acerto 85%, um golpe a cada 1.2 s, alcance 1 · Defesa 0 (contra "
              "tiro -0%) · Movimento +0%");
    sheet->_on_close();
    // The frame lets the closed sheet go before a second one opens under the same host.
    loop.frame();
    profile(Json{{"weapon", Json{{"item_id", "faca"}}},
                 {"summary", Json{{"atk", 2}, {"atk_max", 5}, {"move_pct", -10}}}});
    open();
    // The first five characters are enough to show that the weapon's name has replaced the fist.
    EXPECT_EQ(sheet->summary_label()->text().substr(0, 5), "Faca:");
    EXPECT_NE(sheet->summary_label()->text().find("Movimento -10%"), std::string::npos);
}

TEST_F(CharacterPanelTest, AnEmptyProfileShowsZerosAndNoSummaryOrTitles) {
    profile(Json::object());
    open("game");
    // Without "summary" in the profile the label is not built at all, so this is a null pointer
    // and not an empty text.
    EXPECT_EQ(sheet->summary_label(), nullptr);
    EXPECT_EQ(sheet->points_label()->text(), "0");
    for (const auto& a : CharacterPanel::ATTRS) {
        EXPECT_EQ(sheet->attr_line(a.key).value->text(), "0");
        EXPECT_EQ(sheet->attr_line(a.key).title, nullptr);
    }
    // The docked sheet has no title bar, and its rule is the save button's tooltip.
    EXPECT_EQ(UiTester::find_by_text("Personagem", sheet), nullptr);
    EXPECT_FALSE(sheet->save_button()->tooltip_text().empty());
    EXPECT_NE(UiTester::find_by_text("Skills", sheet), nullptr);
}

TEST_F(CharacterPanelTest, HabilidadesAsksForTheAbilitiesPanel) {
    profile(Json::object());
    open();
    int asked = 0;
    // The sheet does not open the abilities itself but passes the wish on by a signal, so the
    // count is all there is to check here.
    sheet->abilities_requested.connect(sheet, [&asked] { ++asked; });
    sheet->abilities_button()->pressed.emit();
    EXPECT_EQ(asked, 1);
}

TEST_F(CharacterPanelTest, TheRecordButtonsOpenTheirScreensAsChildrenThatCloseWithTheSheet) {
    profile(Json::object());
    open();
    // Pairs of node names: the button on the sheet and the screen it opens.
    const std::pair<const char*, const char*> buttons[] = {
        {"SheetBestiário", "BestiaryPanel"},
        {"SheetTítulos", "TitlesPanel"},
        {"SheetRanking", "RankingPanel"},
    };
    for (const auto& [button, screen] : buttons) {
        auto* b = sheet->find_child_as<Button>(button);
        ASSERT_NE(b, nullptr) << button;
        EXPECT_TRUE(b->is_visible()) << button;
        b->pressed.emit();
        // Looks at the direct children alone, since the screens must belong to the sheet in order
        // to close with it.
        Node* opened = sheet->find_child(screen, false);
        ASSERT_NE(opened, nullptr) << screen;
        EXPECT_EQ(opened->parent(), sheet);
    }
    bool closed = false;
    // Connected before closing, as the signal is sent on the way out. The flag is read after the
    // frame, when the sheet itself may no longer be touched.
    sheet->closed.connect(sheet, [&closed] { closed = true; });
    sheet->_on_close();
    loop.frame();
    EXPECT_TRUE(closed);
    // Searches from the root of the whole tree, so a screen left behind under some other parent
    // would be found too.
    for (const char* screen : {"BestiaryPanel", "TitlesPanel", "RankingPanel"})
        EXPECT_EQ(SceneTree::instance().root()->find_child(screen), nullptr) << screen;
}

}  // namespace
