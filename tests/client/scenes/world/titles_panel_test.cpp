// The titles screen on its own: the filter's choices and what each shows, the summary that no
// filter changes, the cards and the dialogs, the columns by window width and a failed call.
#include "client/scenes/world/titles_panel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/ui/scroll_dropdown.h"
#include "engine/ui/button.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_tester.h"
#include "engine/ui/vbox_container.h"
#include "tests/client/ui/ui_kit_fixture.h"

namespace {

using Strings = std::vector<std::string>;

// Three family titles and two story titles, with one unlocked in each set. The two "pregos" titles
// have a "sopas" one between them, so a test that expects them in one block also checks that
// titles are gathered by family rather than by neighbouring position. The zero "vit" bonus is
// there to be left out of the summary.
constexpr std::string_view REPLY = R"({"ok": true,
    "titles": [
      {"unlocked": true, "group": "oficina", "npc": "joao", "family": "pregos",
       "npc_name": "João", "family_name": "Pregos", "title": "Pregador", "item": "prego",
       "item_name": "Prego", "bonus": 1, "attr": "str", "attr_name": "Força", "done": 10},
      {"group": "cozinha", "npc": "ana", "family": "sopas", "npc_name": "Ana",
       "family_name": "Sopas", "title": "Sopeiro", "item": "sopa", "item_name": "Sopa",
       "bonus": 0, "attr": "vit", "attr_name": "Vitalidade", "family_attr": "def",
       "family_attr_name": "Defesa", "done": 3, "levels": 5},
      {"group": "oficina", "npc": "joao", "family": "pregos", "npc_name": "João",
       "family_name": "Pregos", "title": "Mestre", "item": "prego", "item_name": "Prego",
       "bonus": 2, "attr": "str", "attr_name": "Força"}
    ],
    "story": [{"unlocked": true, "title": "Sobrevivente", "act": "Ato 1", "question": "Quem?"},
              {"title": "Desbravador", "act": "Ato 2", "question": "Onde?"}],
    "groups": [{"id": "oficina", "name": "Oficina"}, {"id": "cozinha", "name": "Cozinha"}],
    "bonus": {"str": 1, "vit": 0}})";

class TitlesPanelTest : public UiKitFixture {
  protected:
    // Feeds the reply straight to _on_reply, so no server has to answer. The host takes the screen
    // size of this moment, so a test that needs another width must set it before calling.
    TitlesPanel* open(const Json& reply) {
        Control* host = add_root<Control>();
        host->set_size(ui.screen_size());
        panel = TitlesPanel::open(host);
        panel->_on_reply(reply);
        return panel;
    }
    // Text that does not parse becomes an empty object, so a typo in a test's JSON shows up as
    // failed expectations further on, not as a parse error here.
    static Json reply(std::string_view text = REPLY) {
        return JsonIo::parse(text).value_or(Json::object());
    }
    // The card titles of each grid, in order.
    std::vector<Strings> grids() const {
        std::vector<Strings> out;
        for (const auto& c : panel->list()->children()) {
            // The list mixes grids with other children; those are skipped, so out holds one entry
            // per grid, in the order of the blocks.
            auto* grid = dynamic_cast<GridContainer*>(c.get());
            if (!grid) continue;
            Strings cards;
            for (const auto& card : grid->children())
                cards.push_back(card->find_child_as<Label>("CardTitle")->text());
            out.push_back(cards);
        }
        return out;
    }

    // Null until open() runs; tests of static functions leave it so.
    TitlesPanel* panel = nullptr;
};

TEST_F(TitlesPanelTest, EachFilterShowsItsBlocksWhileTheSummaryStaysTheSame) {
    open(reply());
    // The empty id shows every block, then comes the story, then the groups in the order of the
    // reply.
    EXPECT_EQ(panel->filter_ids(), (Strings{"", "historia", "oficina", "cozinha"}));
    EXPECT_EQ(panel->filter_picker()->get_item_text(1), "História");
    // Pregador and Sobrevivente are unlocked, out of 3 family and 2 story titles: 2 of 5. Only
    // "str" has a bonus above zero.
    const std::string summary = "Conquistados: 2 de 5  ·  +1 Força";
    struct Case {
        std::string filter;
        Strings blocks;
        std::vector<Strings> cards;
    };
    const Case cases[] = {
        {"",
         {"História", "João · Pregos", "Ana · Sopas"},
         {{"Sobrevivente", "Desbravador"}, {"Pregador", "Mestre"}, {"Sopeiro"}}},
        {"historia", {"História"}, {{"Sobrevivente", "Desbravador"}}},
        {"oficina", {"João · Pregos"}, {{"Pregador", "Mestre"}}},
        {"cozinha", {"Ana · Sopas"}, {{"Sopeiro"}}},
    };
    for (const Case& c : cases) {
        // pick() takes a position, not an id, so the id is looked up in filter_ids(): "oficina" is
        // at 2 in this reply.
        panel->filter_picker()->pick(
            int64_t(std::find(panel->filter_ids().begin(), panel->filter_ids().end(), c.filter) -
                    panel->filter_ids().begin()));
        EXPECT_EQ(panel->filter(), c.filter);
        EXPECT_EQ(panel->blocks(), c.blocks) << c.filter;
        EXPECT_EQ(grids(), c.cards) << c.filter;
        EXPECT_EQ(panel->summary_label()->text(), summary) << c.filter;
    }
}

TEST_F(TitlesPanelTest, WithoutStoryThereIsNoStoryFilterNorBlock) {
    Json r = reply();
    // The key stays, with an empty list: that alone must remove both the filter and the block.
    r["story"] = Json::array();
    open(r);
    EXPECT_EQ(panel->filter_ids(), (Strings{"", "oficina", "cozinha"}));
    EXPECT_EQ(panel->blocks(), (Strings{"João · Pregos", "Ana · Sopas"}));
}

TEST_F(TitlesPanelTest, TheSummaryNamesOnlyBonusesAboveZeroThenTheSandboxRemark) {
    struct Case {
        std::string_view extra;
        std::string_view text;
    };
    // The replies carry no attribute names, so the panel has to supply them. In the third case the
    // negative "def" is dropped like a zero, and Força comes before Vitalidade although "vit" is
    // written first.
    const Case cases[] = {
        {R"("bonus": {"str": 0, "spd": 0, "int": 0, "def": 0, "vit": 0})", "Conquistados: 1 de 2"},
        {R"("bonus": {"int": 3})", "Conquistados: 1 de 2  ·  +3 Inteligência"},
        {R"("bonus": {"vit": 1, "str": 2, "def": -4})",
         "Conquistados: 1 de 2  ·  +2 Força, +1 Vitalidade"},
        {R"("sandbox": true)", "Conquistados: 1 de 2  ·  na sandbox os títulos não dão atributos"},
        {R"("bonus": {"spd": 1}, "sandbox": true)",
         "Conquistados: 1 de 2  ·  +1 Agilidade  ·  na sandbox os títulos não dão atributos"},
    };
    for (const Case& c : cases) {
        // One unlocked title and one story entry without the "unlocked" flag give 1 of 2 in each
        // case; the case's own members are spliced in before the closing brace.
        const Json r = reply(std::string(R"({"titles": [{"unlocked": true}], "story": [{}], )") +
                             std::string(c.extra) + "}");
        EXPECT_EQ(TitlesPanel::summary_text(r), c.text) << c.extra;
    }
}

TEST_F(TitlesPanelTest, CardsAndDialogsTellTheRewardAndHowToEarnIt) {
    open(reply());
    // Leaves Sopeiro as the only card, so the search by name below cannot hit another title.
    panel->set_filter("cozinha");
    auto* card = panel->list()->find_child_as<Button>("TitleCard");
    ASSERT_NE(card, nullptr);
    // Sopeiro's own bonus is 0, so the card promises just the title, with no attribute.
    EXPECT_EQ(card->find_child_as<Label>("CardReward")->text(), "Título");
    // From "done" 3 and "levels" 5.
    EXPECT_EQ(card->find_child_as<Label>("CardState")->text(), "Level 3/5");
    // Still locked, hence the muted title.
    EXPECT_EQ(card->find_child_as<Label>("CardTitle")->theme_color("font_color"), UiKit::MUTED);
    ASSERT_TRUE(UiTester::click(card));
    Control* dialog = panel->find_child_as<Control>("TitleDialog", false);
    ASSERT_NE(dialog, nullptr);
    auto* reward = dialog->find_child_as<Label>("DialogReward");
    ASSERT_NE(reward, nullptr);
    // With no bonus of its own, the text tells what later steps give, taking the name from
    // "family_attr_name" and not from "attr_name", which says Vitalidade.
    EXPECT_EQ(reward->text(),
              "O título. A partir dele, cada etapa seguinte de Sopas dá +1 Defesa.");
    EXPECT_EQ(reward->theme_color("font_color"), TitlesPanel::ATTR_COLORS[4].color);

    // A second dialog stacks over the first; each closes on its own.
    Control* story = panel->open_story_dialog(reply()["story"][1]);
    ASSERT_NE(story, nullptr);
    EXPECT_EQ(story->find_child_as<Label>("DialogHow")->text(),
              "Termine o Ato 2 da história principal (\"Onde?\").");
    // A closed dialog can remain among the children until its deletion is carried out, so those
    // already queued are not counted.
    auto dialogs = [&] {
        int n = 0;
        for (const auto& c : panel->children())
            if (c->name() == "TitleDialog" && !c->is_queued_for_deletion()) ++n;
        return n;
    };
    EXPECT_EQ(dialogs(), 2);
    Node* header = story->find_child("Header");
    ASSERT_NE(header, nullptr);
    // The loop keeps overwriting x, so it ends as the last button of the header, which is the one
    // that closes.
    Button* x = nullptr;
    for (const auto& c : header->children())
        if (auto* b = dynamic_cast<Button*>(c.get())) x = b;
    ASSERT_TRUE(UiTester::click(x));
    // Gives the queued deletion a frame to happen before the lookup by name, which both dialogs
    // share.
    loop.frame();
    EXPECT_EQ(dialogs(), 1);
    // Comparing pointers proves that the first dialog is the survivor; the count alone would not.
    EXPECT_EQ(panel->find_child("TitleDialog", false), dialog);
}

TEST_F(TitlesPanelTest, GridsHaveThreeColumnsFromSixHundredTwentyPixels) {
    // Both sides of the limit: 619 is the last width with two columns.
    EXPECT_EQ(TitlesPanel::columns_for(619), 2);
    EXPECT_EQ(TitlesPanel::columns_for(620), 3);
    ui.set_screen_size({619, 360});
    open(reply());
    EXPECT_EQ(panel->columns(), 2);
    // Taken at each build.
    ui.set_screen_size({620, 360});
    // Builds the list again at the new width, with every block.
    panel->set_filter("");
    EXPECT_EQ(panel->columns(), 3);
    auto* grid = panel->list()->find_child_as<GridContainer>("FamilyGrid", false);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->columns(), 3);
}

TEST_F(TitlesPanelTest, AFailedCallShowsOnlyTheRedError) {
    open(reply(R"({"ok": false, "error": "Sem títulos agora."})"));
    auto* error = panel->list()->find_child_as<Label>("TitlesError", false);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->text(), "Sem títulos agora.");
    EXPECT_EQ(error->theme_color("font_color"), UiKit::RED);
    // No filter is built for a failed reply, so the picker is null here, while the summary label
    // exists and is merely empty.
    EXPECT_EQ(panel->filter_picker(), nullptr);
    EXPECT_EQ(panel->summary_label()->text(), "");
    // The error label is the only child: no heading or grid beside it.
    EXPECT_EQ(panel->list()->child_count(), 1);
}

}  // namespace
