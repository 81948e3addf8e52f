// The quest journal against scripted "quest_log" replies: headings, progress bars and their
// end lines, following, the way there, and a failed call.
#include "client/scenes/world/quest_log_panel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/scenes/world/quest_track.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/progress_bar.h"
#include "engine/ui/ui_tester.h"
#include "engine/ui/vbox_container.h"
#include "tests/client/scenes/world/quest_fixture.h"

namespace {

// The id doubles as the title, which keeps the texts easy to find. `progress` is a Json and not a
// number so that a test can pass null for a quest without a counter.
Json quest(const char* id, const char* group, Json progress, int64_t needed) {
    return Json{{"id", id},       {"group", group},       {"title", id},      {"goal", "g"},
                {"kind", "kill"}, {"progress", progress}, {"needed", needed}, {"gps", true}};
}

// The tests call the panel's own handlers, such as `_choose`, directly and then look for named
// nodes or texts below it.
class QuestLogPanelTest : public QuestFixture {
  protected:
    QuestLogPanel* open_with(const Json& quests) {
        // The reply is scripted before the panel opens, because opening it makes the call.
        answer("quest_log", Json{{"ok", true}, {"quests", quests}});
        QuestLogPanel* panel = QuestLogPanel::open(root, "left");
        wait_calls("quest_log", 1);
        return panel;
    }
    static std::vector<std::string> headings(QuestLogPanel* p) {
        std::vector<std::string> out;
        // Only labels placed directly in the list box are headings. The quests' own entries must
        // not be bare labels there, or they would be counted too.
        for (const auto& c : p->list_box()->children())
            if (auto* l = dynamic_cast<Label*>(c.get())) out.push_back(l->text());
        return out;
    }
    // Gives null when the chosen quest shows no bar, which one test relies on.
    static ProgressBar* bar(QuestLogPanel* p) {
        return dynamic_cast<ProgressBar*>(UiTester::find_by_name("QuestProgress", p));
    }
};

TEST_F(QuestLogPanelTest, ProgressBarsAndTheirEndLines) {
    // Complete at 3 of 3 like a finished hunt, but its kind changes the end line: there is nothing
    // to hand in.
    Json tutorial = quest("tutorial:1", "Ilha", 3, 3);
    tutorial["kind"] = "tutorial";
    QuestLogPanel* panel = open_with(Json::array(
        {quest("a", "A", 7, 5), quest("b", "A", 0, 0), quest("c", "A", nullptr, 4), tutorial}));
    // The first quest is chosen without a click. Its 7 of 5 is held at the maximum, so the bar
    // reads 5 of 5.
    EXPECT_EQ(panel->chosen(), "a");
    ASSERT_NE(bar(panel), nullptr);
    EXPECT_EQ(bar(panel)->max(), 5);
    EXPECT_EQ(bar(panel)->value(), 5);
    EXPECT_NE(UiTester::find_by_text("Pronto para entregar!", panel), nullptr);
    // Complete: no way there.
    EXPECT_EQ(UiTester::find_by_name("GoButton", panel), nullptr);

    panel->_choose("b");
    ASSERT_NE(bar(panel), nullptr);
    // A quest that needs 0 still gets a maximum of 1, so the bar keeps a range to fill.
    EXPECT_EQ(bar(panel)->max(), 1);

    panel->_choose("c");
    // Null progress means there is no count to draw, so a line of text replaces the bar. A
    // progress of 0 would still show one.
    EXPECT_EQ(bar(panel), nullptr);
    EXPECT_NE(UiTester::find_by_text("Junte os itens na mochila e entregue.", panel), nullptr);

    panel->_choose("tutorial:1");
    EXPECT_NE(UiTester::find_by_text("Concluída", panel), nullptr);
    EXPECT_EQ(UiTester::find_by_text("Pronto para entregar!", panel), nullptr);
}

TEST_F(QuestLogPanelTest, TwoRunsOfAGroupGiveTwoHeadingsAndFollowingTwiceStops) {
    QuestLogPanel* panel = open_with(
        Json::array({quest("a", "A", 1, 5), quest("b", "B", 1, 5), quest("c", "A", 1, 5)}));
    // A heading is added whenever the group differs from the entry before it. The quests are not
    // sorted by group, so "A" appears twice.
    EXPECT_EQ(headings(panel), (std::vector<std::string>{"A", "B", "A"}));
    // Acts on the chosen quest, here "a" by default. The same call starts and stops following.
    panel->_toggle_follow();
    EXPECT_EQ(jstr(QuestTrack::get_tracked(), "id"), "a");
    panel->_toggle_follow();
    EXPECT_TRUE(QuestTrack::get_tracked().empty());
}

TEST_F(QuestLogPanelTest, GoingThereAsksTheGpsAndCloses) {
    QuestLogPanel* panel = open_with(Json::array({quest("a", "A", 1, 5)}));
    Json asked;
    bool closed = false;
    // Both signals are connected before the call and no loop runs after it, so they have to be
    // emitted inside `_go_there`. The first carries the whole quest, not just its id.
    panel->gps_requested.connect(root, [&](const Json& q) { asked = q; });
    panel->closed.connect(root, [&] { closed = true; });
    panel->_go_there();
    EXPECT_EQ(jstr(asked, "id"), "a");
    EXPECT_TRUE(closed);
}

TEST_F(QuestLogPanelTest, AFailedCallShowsItsErrorNotAnEmptyJournal) {
    answer("quest_log", Json{{"ok", false}, {"error", "Servidor ocupado."}});
    QuestLogPanel* panel = QuestLogPanel::open(root);
    wait_calls("quest_log", 1);
    EXPECT_EQ(panel->error(), "Servidor ocupado.");
    EXPECT_NE(UiTester::find_by_name("QuestError", panel), nullptr);
    // After a failed call the list is unknown, not empty, so the text for an empty journal would
    // mislead the player.
    EXPECT_EQ(UiTester::find_by_text("Nenhuma quest aceita.", panel), nullptr);
    EXPECT_NE(UiTester::find_by_text("Escolha uma quest na lista.", panel), nullptr);
}

}  // namespace
