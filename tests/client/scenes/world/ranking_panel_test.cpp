// The rankings screen on its own: season names with the month table, grouped scores, medal
// colours, the player's own row after the list, the level board, stale replies and failures.
#include "client/scenes/world/ranking_panel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "client/ui/scroll_dropdown.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/label.h"
#include "engine/ui/vbox_container.h"
#include "tests/client/ui/ui_kit_fixture.h"

namespace {

using Strings = std::vector<std::string>;

// Opens the panel over a 640 by 360 host and feeds it replies directly through _on_reply, so no
// server is involved. The helpers read back what the list then holds.
class RankingPanelTest : public UiKitFixture {
  protected:
    RankingPanelTest() {
        // Gives the vocation id "medico" a display name, which the detail text of each row looks
        // up.
        table("vocations.json", R"({"vocations": [{"id": "medico", "name": "Médico"}]})");
        Control* host = add_root<Control>();
        host->set_size({640, 360});
        panel = RankingPanel::open(host);
    }
    // A good reply with `n` rows (places 1 to n) and that "mine".
    static Json board(int n, const Json& mine = Json()) {
        Json rows = Json::array();
        // Values follow from the place, so expectations can be computed: place 2 has level 30 - 2
        // = 28 and value 2000.
        for (int i = 1; i <= n; ++i)
            rows.push_back({{"pos", i},
                            {"name", "P" + std::to_string(i)},
                            {"vocation", "medico"},
                            {"level", 30 - i},
                            {"value", 1000 * i}});
        return Json{{"ok", true}, {"season", "2026-3"}, {"rows", rows}, {"mine", mine}};
    }
    // Answers with the number of the current load, which makes the panel accept the reply as the
    // one it is waiting for.
    void reply(const Json& r) { panel->_on_reply(panel->load_number(), r); }
    // The names of the list's lines in order, "--" for the separator.
    Strings lines() const {
        // Tells three kinds of children apart: a colour bar is the separator, a child holding a
        // "Name" label is a player's row, and a bare label is a message such as an error. Anything
        // else is left out of the result.
        Strings out;
        for (const auto& c : panel->list()->children()) {
            if (dynamic_cast<ColorRect*>(c.get())) {
                out.push_back("--");
            } else if (auto* name = c->find_child_as<Label>("Name")) {
                out.push_back(name->text());
            } else if (auto* l = dynamic_cast<Label*>(c.get())) {
                out.push_back(l->text());
            }
        }
        return out;
    }
    Label* part(const std::string& place, const char* name) const {
        Node* line = panel->list()->find_child("Place_" + place, false);
        // Null means either that the place has no row or that the row lacks this label. Tests use
        // both meanings, so they check for null before reading a part they expect.
        return line ? line->find_child_as<Label>(name) : nullptr;
    }

    RankingPanel* panel = nullptr;
};

TEST_F(RankingPanelTest, SeasonNamesUseTheMonthTableAndLeaveOddTextsAlone) {
    // The month is clamped to 1 to 12, so 13 and a number too large for an integer both give
    // December. A month of 0, one that is not a number and an empty one give January. Text without
    // exactly one dash comes back unchanged.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"2026-1", "janeiro de 2026"},
        {"2026-3", "março de 2026"},
        {"2026-12", "dezembro de 2026"},
        {"2026-13", "dezembro de 2026"},
        {"2026-99999999999999999999", "dezembro de 2026"},
        {"2026-0", "janeiro de 2026"},
        {"2026-maio", "janeiro de 2026"},
        {"2026-", "janeiro de 2026"},
        {"2026", "2026"},
        {"2026-1-2", "2026-1-2"},
        {"", ""},
    };
    for (const auto& [season, name] : cases)
        EXPECT_EQ(RankingPanel::season_name(season), name) << season;
    const Strings months{"janeiro", "fevereiro", "março",    "abril",   "maio",     "junho",
                         "julho",   "agosto",    "setembro", "outubro", "novembro", "dezembro"};
    // Months count from 1 and the table from 0, hence the m - 1 below.
    for (size_t m = 1; m <= 12; ++m)
        EXPECT_EQ(RankingPanel::season_name("2000-" + std::to_string(m)),
                  months[m - 1] + " de 2000");
}

TEST_F(RankingPanelTest, ScoresAreGroupedInThreesAndPlacesOneToThreeWearMedals) {
    // INT64_MIN has no positive counterpart in 64 bits, so grouping must not rely on simply
    // negating the value. The minus sign must not count as a digit either: -1234 gives "-1.234".
    const std::pair<int64_t, std::string_view> cases[] = {
        {0, "0"},          {999, "999"},
        {1000, "1.000"},   {1234567, "1.234.567"},
        {-1234, "-1.234"}, {INT64_MIN, "-9.223.372.036.854.775.808"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(RankingPanel::grouped(value), text) << value;
    EXPECT_EQ(RankingPanel::place_color(1), Color::from_hex("ffd24a"));
    EXPECT_EQ(RankingPanel::place_color(2), Color::from_hex("d8dce4"));
    EXPECT_EQ(RankingPanel::place_color(3), Color::from_hex("d0905a"));
    EXPECT_EQ(RankingPanel::place_color(4), UiKit::MUTED);
    // Place 0 means no place. It must fall back to the muted colour and not index before the first
    // medal.
    EXPECT_EQ(RankingPanel::place_color(0), UiKit::MUTED);
}

TEST_F(RankingPanelTest, TheOwnRowFollowsASeparatorOnlyWhenItLiesBeyondTheList) {
    struct Case {
        Json mine;
        bool added;
    };
    // The list holds places 1 to 10. Only place 11 lies beyond it; place 3 is already shown and 0
    // is no place. An empty object, a plain string and null are not usable rows and must be
    // ignored without an error.
    const Case cases[] = {
        {Json{{"pos", 11}, {"me", true}, {"name", "Lia"}, {"value", 5}}, true},
        {Json{{"pos", 3}, {"me", true}, {"name", "Lia"}}, false},
        {Json{{"pos", 0}, {"me", true}, {"name", "Lia"}}, false},
        {Json::object(), false},
        {Json("Lia"), false},
        {Json(), false},
    };
    for (const Case& c : cases) {
        panel->pick(1);  // "xp"
        reply(board(10, c.mine));
        Strings want;
        for (int i = 1; i <= 10; ++i)
            want.push_back("P" + std::to_string(i));
        if (c.added) {
            want.push_back("--");
            want.push_back("Lia");
        }
        EXPECT_EQ(lines(), want) << c.mine.dump();
    }
    // The player's own row: gold name and score.
    EXPECT_EQ(part("11", "Name"), nullptr);
    // No pick happens in between, so this second reply carries the same load number and is still
    // accepted.
    reply(board(10, Json{{"pos", 11}, {"me", true}, {"name", "Lia"}, {"value", 1234567}}));
    ASSERT_NE(part("11", "Value"), nullptr);
    EXPECT_EQ(part("11", "Value")->text(), "1.234.567");
    EXPECT_EQ(part("11", "Name")->theme_color("font_color"), UiKit::GOLD);
    EXPECT_EQ(part("2", "Name")->theme_color("font_color"), UiKit::TEXT);
    EXPECT_EQ(part("2", "Pos")->text(), "2.");
    // MEDALS counts from 0, so place 2 wears entry 1.
    EXPECT_EQ(part("2", "Pos")->theme_color("font_color"), RankingPanel::MEDALS[1]);
    EXPECT_EQ(part("2", "Detail")->text(), "Médico · nível 28");
    // A player's name is never looked up in the language table.
    EXPECT_FALSE(part("2", "Name")->is_auto_translating());
}

TEST_F(RankingPanelTest, TheLevelBoardNamesNoSeasonAndShowsNoScore) {
    EXPECT_EQ(panel->stat(), "level");
    reply(board(2));
    EXPECT_EQ(panel->info_label()->text(), "Todos os tempos");
    // The reply does contain a value for each row; the level board must leave the label out all
    // the same.
    EXPECT_EQ(part("1", "Value"), nullptr);
    panel->pick(2);
    // A good reply without rows shows an invitation in place of the list, and the info line still
    // names the season, with "2026-3" turned into "março de 2026".
    reply(board(0));
    EXPECT_EQ(panel->stat(), "boss");
    EXPECT_EQ(panel->info_label()->text(), "Temporada março de 2026 (zera no começo de cada mês)");
    EXPECT_EQ(lines(), Strings{"Ninguém pontuou ainda nesta temporada. Seja o primeiro!"});
}

TEST_F(RankingPanelTest, AReplyForABoardNoLongerSelectedIsDropped) {
    // Taken before the pick: choosing another board starts a new load, and this older number no
    // longer matches.
    const int64_t level_load = panel->load_number();
    panel->pick(1);
    const Strings before = lines();
    panel->_on_reply(level_load, board(3));
    EXPECT_EQ(lines(), before);
    // No reply has been accepted yet, so the info line is still blank. Text here would mean that
    // the late level reply got through.
    EXPECT_EQ(panel->info_label()->text(), "");
    reply(board(1));
    EXPECT_EQ(lines(), Strings{"P1"});
    ASSERT_NE(part("1", "Value"), nullptr);  // drawn as the season board it is
}

TEST_F(RankingPanelTest, AFailureShowsOnlyTheRedErrorAndKeepsTheInfoLine) {
    reply(board(1));
    panel->pick(3);
    // Without an "error" text the panel uses its own message; the second failure below brings one,
    // which is shown as it is.
    reply(Json{{"ok", false}});
    EXPECT_EQ(lines(), Strings{"O servidor não respondeu."});
    // The text comes from the level reply accepted at the start, as neither the pick nor the
    // failure rewrites it.
    EXPECT_EQ(panel->info_label()->text(), "Todos os tempos");
    panel->pick(3);
    reply(Json{{"ok", false}, {"error", "Tente mais tarde."}});
    // Stops the test if the message is missing, because the next lines use the first child without
    // a null check.
    ASSERT_EQ(lines(), Strings{"Tente mais tarde."});
    auto* error = dynamic_cast<Label*>(panel->list()->child(0));
    EXPECT_EQ(error->theme_color("font_color"), UiKit::RED);
}

}  // namespace
