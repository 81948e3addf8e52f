// The contract board and the mission panel against scripted replies: what each reply enables
// and colours, the busy flag against double presses, and the partial production turn-in
// through the quantity chooser.
#include <gtest/gtest.h>

#include <string>

#include "client/core/net.h"
#include "client/scenes/world/mission_panel.h"
#include "client/scenes/world/quest_panel.h"
#include "client/ui/qty_popup.h"
#include "client/ui/ui_kit.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "tests/client/scenes/world/quest_fixture.h"

namespace {

// Nothing holds `progress` to `needed`, so a test can pass a counter past its goal, such as 9 of
// 3.
Json contract(int64_t id, const char* kind, int64_t needed, int64_t progress) {
    return Json{{"id", id},         {"kind", kind},         {"target", "couro"},
                {"needed", needed}, {"progress", progress}, {"reward_coins", 50}};
}
Json offer(const char* id) {
    return Json{{"id", id}, {"kind", "kill"}, {"target", "lobo"}, {"qty", 3}, {"reward_coins", 9}};
}
// The board call, the abandon and the turn-in all answer in this shape, so the panel can redraw
// itself from whichever reply it gets.
Json board(Json active, Json offers) {
    return Json{{"ok", true}, {"active", active}, {"offers", offers}, {"max_active", 3}};
}

using QuestPanelTest = QuestFixture;

TEST_F(QuestPanelTest, AcceptIsOffAtTheMaximumAndBackAfterAnAbandon) {
    // Three active contracts meet the `max_active` of 3, which turns both accept buttons off. The
    // abandon reply below has two, which frees a place.
    answer("quest_board",
           board(Json::array({contract(1, "kill", 5, 5), contract(2, "deliver", 3, 9),
                              contract(3, "kill", 5, 1)}),
                 Json::array({offer("a"), offer("b")})));
    answer("quest_abandon",
           board(Json::array({contract(1, "kill", 5, 5), contract(2, "deliver", 3, 9)}),
                 Json::array({offer("a"), offer("b")})));
    QuestPanel* panel = QuestPanel::open(root, "cidade_guia");
    wait_calls("quest_board", 1);
    ASSERT_EQ(panel->accept_buttons().size(), 2u);
    for (Button* b : panel->accept_buttons())
        EXPECT_TRUE(b->is_disabled());
    EXPECT_EQ(jstr(calls("quest_board")[0].body, "npc_id"), "cidade_guia");
    // A hunt at its goal is green; a delivery never is, whatever its counter says.
    ASSERT_EQ(panel->active_labels().size(), 3u);
    EXPECT_EQ(panel->active_labels()[0]->theme_color("font_color"), UiKit::GREEN);
    EXPECT_NE(panel->active_labels()[1]->theme_color("font_color"), UiKit::GREEN);
    // Even the hunt at 1 of 5 has its button: turning in is offered for every active contract
    // here, finished or not.
    EXPECT_EQ(panel->turn_in_buttons().size(), 3u);

    // The buttons follow the order of the reply, so index 2 belongs to contract 3.
    panel->abandon_buttons()[2]->pressed.emit();
    wait_calls("quest_abandon", 1);
    EXPECT_EQ(jint(calls("quest_abandon")[0].body, "quest_id"), 3);
    // The buttons are asked for again after the reply. The scripted board still lists three
    // contracts, so buttons that are on can only come from the abandon reply itself.
    for (Button* b : panel->accept_buttons())
        EXPECT_FALSE(b->is_disabled());
}

TEST_F(QuestPanelTest, ADoubleTurnInSendsOnceAndAFailedBoardKeepsItsTitle) {
    // A failure with no title, lists or error text: the panel must fall back to its own title and
    // show no contracts.
    answer("quest_board", Json{{"ok", false}});
    QuestPanel* panel = QuestPanel::open(root, "cidade_guia");
    wait_calls("quest_board", 1);
    EXPECT_EQ(panel->title_text(), "Quadro de missões");
    EXPECT_TRUE(panel->turn_in_buttons().empty());

    answer("quest_board", board(Json::array({contract(4, "deliver", 3, 0)}), Json::array()));
    answer("quest_turn_in", board(Json::array(), Json::array()));
    panel->_request("quest_board", Json::object());
    // Calls are counted from the start of the test, so the failed one above is the first and this
    // is the second.
    wait_calls("quest_board", 2);
    ASSERT_EQ(panel->turn_in_buttons().size(), 1u);
    Button* turn_in = panel->turn_in_buttons()[0];
    // Both presses come before the loop runs again, so the second finds the panel busy with the
    // first. The button must therefore outlive its own press.
    turn_in->pressed.emit();
    turn_in->pressed.emit();
    EXPECT_TRUE(panel->busy());
    wait_calls("quest_turn_in", 1);
    // Extra time for a second call to show up; without it the count of one could be read too
    // early.
    settle(300);
    EXPECT_EQ(calls("quest_turn_in").size(), 1u);
    EXPECT_FALSE(panel->busy());
}

// ---- Missions ----------------------------------------------------------------------------

Json craft_line(int64_t needed, int64_t progress) {
    // A running line at stage 2 of 10 by default. Tests copy it and change single fields to get a
    // line that waits or is finished.
    return Json{{"line_id", "forja"},
                {"name", "Forja"},
                {"kind", "craft"},
                {"target", "tabua"},
                {"done", 2},
                {"levels", 10},
                {"active", true},
                {"needed", needed},
                {"progress", progress},
                {"bonus", 1},
                {"attr", "vit"},
                {"title", "Mestre"},
                {"next", Json{{"qty", 10}, {"coins", 0}, {"prosperity", 0}}}};
}
Json missions(Json lines, int64_t active = 1) {
    return Json{{"ok", true},      {"title", "Missões"}, {"active_count", active},
                {"max_active", 3}, {"tier", 2},          {"lines", lines}};
}

// The item counts come from Net's inventory, so the order is `bag_of` first, then `open_with`,
// which copies that inventory into the scripted reply.
class MissionPanelTest : public QuestFixture {
  protected:
    // The 50 in storage are a trap: only the bag counts. With 1 in the bag, adding the storage
    // would make 51 and bring up the chooser where none is expected.
    void bag_of(int64_t qty) {
        net->inventory = Json::array(
            {Json{{"id", 1}, {"item_id", "tabua"}, {"qty", qty}, {"location", "bag"}},
             Json{{"id", 2}, {"item_id", "tabua"}, {"qty", 50}, {"location", "storage"}}});
    }
    MissionPanel* open_with(const Json& reply) {
        answer("mission_list", reply);
        // The turn-in answers with the same list, so the panel shows the same lines after it as
        // before.
        answer("mission_turn_in", reply);
        answer("inventory_get", Json{{"ok", true}, {"items", net->inventory}});
        MissionPanel* panel = MissionPanel::open(root, "cidade_ferreiro");
        wait_calls("mission_list", 1);
        return panel;
    }
    QtyPopup* chooser(MissionPanel* panel) {
        // A closed popup may still be among the children, so it is skipped; null means that no
        // chooser is open.
        for (const auto& c : panel->children())
            if (auto* q = dynamic_cast<QtyPopup*>(c.get()); q && !q->closed()) return q;
        return nullptr;
    }
};

TEST_F(MissionPanelTest, APartialTurnInAsksAtMostWhatIsLeftAndWhatTheBagHolds) {
    bag_of(12);
    MissionPanel* panel = open_with(missions(Json::array({craft_line(10, 6)})));
    ASSERT_EQ(panel->turn_in_buttons().size(), 1u);
    panel->turn_in_buttons()[0]->pressed.emit();
    QtyPopup* qty = chooser(panel);
    ASSERT_NE(qty, nullptr);
    // The line needs 10 and has 6, so 4 are left. The bag holds 12, and the smaller of the two is
    // the limit, which is also the starting value.
    EXPECT_EQ(qty->max_qty(), 4);
    EXPECT_EQ(qty->value(), 4);
    // Closing it sends nothing.
    qty->cancel();
    settle(200);
    EXPECT_TRUE(calls("mission_turn_in").empty());

    panel->turn_in_buttons()[0]->pressed.emit();
    // Looked up again, because the cancelled chooser is not the one this press opened.
    qty = chooser(panel);
    ASSERT_NE(qty, nullptr);
    qty->set_value(3);
    qty->confirm();
    wait_calls("mission_turn_in", 1);
    EXPECT_EQ(jint(calls("mission_turn_in")[0].body, "qty"), 3);
    EXPECT_EQ(jstr(calls("mission_turn_in")[0].body, "line_id"), "forja");
}

TEST_F(MissionPanelTest, OneOrNoneInTheBagSendsWithoutAQuantity) {
    // With one item or none there is no amount to choose, so the press sends at once and leaves
    // "qty" out of the body. An empty bag does not stop the call.
    for (int64_t have : {1, 0}) {
        SCOPED_TRACE(have);
        bag_of(have);
        MissionPanel* panel = open_with(missions(Json::array({craft_line(10, 6)})));
        // The calls of both rounds add up, so each round waits for one more than it found.
        const size_t before = calls("mission_turn_in").size();
        panel->turn_in_buttons()[0]->pressed.emit();
        EXPECT_EQ(chooser(panel), nullptr);
        wait_calls("mission_turn_in", before + 1);
        EXPECT_FALSE(jhas(calls("mission_turn_in").back().body, "qty"));
        panel->_close();
        loop.frame();
    }
}

TEST_F(MissionPanelTest, TheMaximumDisablesAcceptButKeepsTheRunningLinesButtons) {
    // Not started yet: this is the line that offers an accept button, while the running one offers
    // turn-in and abandon.
    Json waiting = craft_line(0, 0);
    waiting["line_id"] = "couro";
    waiting["kind"] = "deliver";
    waiting["active"] = false;
    Json finished = waiting;
    finished["line_id"] = "fim";
    // All 10 stages are done and there is no "next", so the line has no buttons left and its name
    // turns green.
    finished["done"] = 10;
    finished.erase("next");
    MissionPanel* panel =
        open_with(missions(Json::array({craft_line(10, 6), waiting, finished}), 3));
    ASSERT_EQ(panel->accept_buttons().size(), 1u);
    EXPECT_TRUE(panel->accept_buttons()[0]->is_disabled());
    EXPECT_EQ(panel->turn_in_buttons().size(), 1u);
    EXPECT_EQ(panel->abandon_buttons().size(), 1u);
    ASSERT_EQ(panel->name_labels().size(), 3u);
    EXPECT_EQ(panel->name_labels()[2]->theme_color("font_color"), UiKit::GREEN);
}

TEST_F(MissionPanelTest, TheClosingLineNamesTheTitleAndTheBonus) {
    Json line = craft_line(10, 6);
    // Without a bonus the closing line speaks of the title alone. With 1 it names the attribute,
    // here "vit", as "+1 Vitalidade".
    line["bonus"] = 0;
    Lang& lang = Lang::instance();
    const std::string plain = MissionPanel::closing_line(line);
    // The expected words go through the same translation as the panel's, so the comparison does
    // not depend on the language in use.
    EXPECT_NE(plain.find(lang.t("só o título; as etapas seguintes dão +1 de atributo")),
              std::string::npos);
    EXPECT_NE(plain.find("10"), std::string::npos);
    EXPECT_NE(plain.find("Mestre"), std::string::npos);
    line["bonus"] = 1;
    EXPECT_NE(MissionPanel::closing_line(line).find("+1 " + lang.t("Vitalidade")),
              std::string::npos);
    // The reward's money and prosperity show even at 0.
    const std::string next = MissionPanel::next_line(line);
    EXPECT_NE(next.find(GameData::format_price(0)), std::string::npos);
}

}  // namespace
