// The bestiary, titles and rankings against the stand-in, where replies come back later than
// the controls move: what shows before the reply, a board switched before its first reply,
// and the stand-in's own sample records.
#include <gtest/gtest.h>

#include <string>

#include "client/scenes/world/bestiary_panel.h"
#include "client/scenes/world/ranking_panel.h"
#include "client/scenes/world/titles_panel.h"
#include "engine/ui/label.h"
#include "engine/ui/vbox_container.h"
#include "tests/client/scenes/world/community_fixture.h"

namespace {

class CharacterRecordsTest : public CommunityFixture {
  protected:
    void SetUp() override {
        CommunityFixture::SetUp();
        table("creatures.json", R"({"bestiary_stages": {"1": [5, 25, 100], "boss": [1, 3, 10]},
            "creatures": [{"id": "lobo", "name": "Lobo", "tier": 1},
                          {"id": "rato_mutante", "name": "Rato Mutante", "tier": 1},
                          {"id": "guardiao", "name": "O Guardião", "tier": "boss"}]})");
    }
};

TEST_F(CharacterRecordsTest, BestiaryControlsBeforeTheReplyShowNoSpeciesThenTheReplyDraws) {
    BestiaryPanel* panel = BestiaryPanel::open(screen);
    // The stand-in may already have the call, but its reply waits for the next pump.
    ASSERT_TRUE(panel->shown().empty());
    EXPECT_EQ(panel->title_label()->text(), "Bestiário");
    EXPECT_EQ(panel->list()->child_count(), 0);
    panel->set_tab("bosses");
    EXPECT_EQ(panel->title_label()->text(), "Bestiário · 0 de 0 espécies descobertas");
    EXPECT_NE(panel->list()->find_child("NoSpecies", false), nullptr);

    ASSERT_TRUE(wait([&] { return !panel->shown().empty(); }));
    EXPECT_EQ(panel->title_label()->text(), "Bestiário · 3 de 3 espécies descobertas");
    EXPECT_EQ(panel->shown(), std::vector<std::string>{"guardiao"});
    EXPECT_EQ(panel->entry_lines("guardiao").front(),
              "O Guardião · Chefe · abatidos 4 de 10 (estágio 3 de 3)");
}

TEST_F(CharacterRecordsTest, ABoardSwitchedBeforeTheFirstReplyIsTheOnlyOneDrawn) {
    RankingPanel* panel = RankingPanel::open(screen);
    panel->pick(1);  // "XP da temporada" while "Nível" is still out
    ASSERT_TRUE(wait([&] { return server->rpc_count("ranking") >= 2; }));
    pump(300);
    EXPECT_EQ(panel->stat(), "xp");
    EXPECT_EQ(panel->info_label()->text(),
              "Temporada dezembro de 2026 (zera no começo de cada mês)");
    // Ten rows, the separator and the player's own place, once: nothing of the level board.
    EXPECT_EQ(panel->list()->child_count(), 12);
    Node* first = panel->list()->find_child("Place_1", false);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->find_child_as<Label>("Value"), nullptr);
    EXPECT_EQ(first->find_child_as<Label>("Value")->text(), "625.000");
    EXPECT_NE(panel->list()->find_child("Place_11", false), nullptr);
}

TEST_F(CharacterRecordsTest, TitlesShowTheStandinSummaryAndAReplyAfterTheCloseChangesNothing) {
    TitlesPanel* panel = TitlesPanel::open(screen);
    ASSERT_TRUE(wait([&] { return !panel->blocks().empty(); }));
    EXPECT_EQ(panel->summary_label()->text(), "Conquistados: 3 de 6  ·  +1 Força, +1 Vitalidade");
    EXPECT_EQ(panel->filter_ids(),
              (std::vector<std::string>{"", "historia", "mecanica", "culinaria"}));

    TitlesPanel* gone = TitlesPanel::open(screen);
    gone->_on_close();
    pump(300);  // its call comes back to a freed screen
    EXPECT_EQ(screen->find_child_as<TitlesPanel>("TitlesPanel", false), panel);
}

}  // namespace
