// The daily tasks against scripted "daily_get" and "daily_deliver": what each kind of task
// draws (the collection task's item row and its button, the bonus line with a missing bonus),
// a delivery's status line, redraw and money announcement, failures that keep what is shown,
// replies after closing, and Escape closing the tasks over a conversation that stays.
#include "client/scenes/world/daily_panel.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "client/core/game_data.h"
#include "client/core/net.h"
#include "client/core/text_format.h"
#include "client/scenes/world/npc_panel.h"
#include "engine/ui/button.h"
#include "engine/ui/input_event.h"
#include "engine/ui/label.h"
#include "engine/ui/vbox_container.h"
#include "tests/client/scenes/world/npc_screen_fixture.h"

namespace {

std::string tr(std::string_view text) {
    return Lang::instance().t(text);
}

std::string money(int64_t cash) {
    return GameData::format_price(cash);
}

Json task(const char* id, const char* title, int64_t cash, bool done) {
    return Json{{"id", id},
                {"title", title},
                {"text", "Faça isso."},
                {"reward_cash", cash},
                {"done", done}};
}

Json collection(bool done) {
    Json t = task("coleta", "Coleta", 80, done);
    t["item_id"] = "sal";
    t["qty"] = 2;
    return t;
}

class DailyPanelTest : public NpcScreenTest {
  protected:
    void answer_get(Json reply) {
        script("daily_get", [reply](const Json&) { return reply; });
    }
    void answer_deliver(Json reply) {
        script("daily_deliver", [reply](const Json&) { return reply; });
    }
    DailyPanel* open() {
        panel = DailyPanel::open(parent, "cidade_guia");
        EXPECT_TRUE(wait_calls("daily_get", 1));
        return panel;
    }
    // The controls of the list that are drawn now (not on their way out), in order.
    template <class T>
    std::vector<T*> shown(const char* name = nullptr) const {
        std::vector<T*> out;
        std::function<void(Node*)> walk = [&](Node* n) {
            for (const auto& c : n->children()) {
                if (c->is_queued_for_deletion()) continue;
                if (auto* t = dynamic_cast<T*>(c.get()); t && (!name || t->name() == name))
                    out.push_back(t);
                walk(c.get());
            }
        };
        walk(panel->list());
        return out;
    }
    std::vector<std::string> texts(const char* name) const {
        std::vector<std::string> out;
        for (Label* l : shown<Label>(name))
            out.push_back(l->text());
        return out;
    }
    DailyPanel* panel = nullptr;
};

TEST_F(DailyPanelTest, EachTaskDrawsItsLineAndOnlyAnOpenCollectionOffersTheHandIn) {
    Json odd = task("cacar", "Caçada", 60, false);
    odd["item_id"] = "sal";  // an item on another kind of task draws nothing
    odd["qty"] = 4;
    answer_get(Json{
        {"ok", true},
        {"tasks", Json::array({task("presenca", "Presença", 20, true), odd, collection(false)})},
        {"bonus_done", false}});
    open();
    const std::vector<std::string> titles = texts("TaskTitle");
    ASSERT_EQ(titles.size(), 3u);
    EXPECT_EQ(titles[0], tr("Presença") + "  (+" + money(20) + ")");
    EXPECT_EQ(titles[1], "• " + tr("Caçada") + "  (+" + money(60) + ")");
    const std::vector<Label*> title_labels = shown<Label>("TaskTitle");
    EXPECT_EQ(title_labels[0]->theme_color("font_color"), UiKit::GREEN);
    EXPECT_EQ(title_labels[1]->theme_color("font_color"), UiKit::GOLD);
    EXPECT_EQ(texts("ItemLine"),
              std::vector<std::string>{TextFormat::fill(
                  tr("Hoje: %d× %s"), 2, jstr(GameData::instance().item("sal"), "name"))});
    EXPECT_EQ(shown<Button>("Deliver").size(), 1u);
    // Without "bonus_cash" the bonus is worth the money text of 0, muted while not done.
    const std::vector<Label*> bonus = shown<Label>("Bonus");
    ASSERT_EQ(bonus.size(), 1u);
    EXPECT_EQ(bonus[0]->text(), "• " + tr("Bônus das 3 tarefas") + "  (+" + money(0) + ")");
    EXPECT_EQ(bonus[0]->theme_color("font_color"), UiKit::MUTED);
    EXPECT_EQ(panel->status_line()->text(), "");

    // The collection done: its row stays (an item the table lacks reads as its id), the
    // button goes; the bonus done is green.
    panel->_on_close();
    Json unknown = collection(true);
    unknown["item_id"] = "pedra_da_lua";
    answer_get(Json{{"ok", true},
                    {"tasks", Json::array({unknown})},
                    {"bonus_done", true},
                    {"bonus_cash", 150}});
    panel = DailyPanel::open(parent, "cidade_guia");
    ASSERT_TRUE(wait_calls("daily_get", 2));
    EXPECT_EQ(texts("ItemLine"),
              std::vector<std::string>{TextFormat::fill(tr("Hoje: %d× %s"), 2, "pedra_da_lua")});
    EXPECT_TRUE(shown<Button>("Deliver").empty());
    ASSERT_EQ(shown<Label>("Bonus").size(), 1u);
    EXPECT_EQ(shown<Label>("Bonus")[0]->text(),
              tr("Bônus das 3 tarefas") + "  (+" + money(150) + ")");
    EXPECT_EQ(shown<Label>("Bonus")[0]->theme_color("font_color"), UiKit::GREEN);
}

TEST_F(DailyPanelTest, AFailedLoadShowsOnlyTheError) {
    answer_get(Json{
        {"ok", false}, {"error", "Servidor cheio."}, {"tasks", Json::array({collection(false)})}});
    open();
    EXPECT_EQ(panel->status_line()->text(), "Servidor cheio.");
    EXPECT_TRUE(shown<Label>().empty());
}

TEST_F(DailyPanelTest, ADeliveryShowsItsTextRedrawsAnnouncesTheMoneyAndEveryPressSends) {
    answer_get(Json{{"ok", true}, {"tasks", Json::array({collection(false)})}});
    open();
    int announced = 0;
    ScopedConnection c = net->money_changed.connect([&] { ++announced; });

    // Refused: the error in the status line, the list as it was, no money announced.
    answer_deliver(Json{{"ok", false}, {"error", "Faltam itens."}});
    ASSERT_EQ(shown<Button>("Deliver").size(), 1u);
    shown<Button>("Deliver")[0]->pressed.emit();
    ASSERT_TRUE(wait_calls("daily_deliver", 1));
    EXPECT_EQ(panel->status_line()->text(), "Faltam itens.");
    EXPECT_EQ(shown<Button>("Deliver").size(), 1u);
    EXPECT_EQ(jstr(bodies("daily_deliver")[0], "npc_id"), "cidade_guia");

    // Accepted without a text: the status line empties and the list is the reply's.
    answer_deliver(Json{{"ok", true}, {"tasks", Json::array({collection(true)})}});
    panel->deliver();
    panel->deliver();  // no busy mark: a second press is a second call
    ASSERT_TRUE(wait_calls("daily_deliver", 3));
    EXPECT_EQ(panel->status_line()->text(), "");
    EXPECT_TRUE(shown<Button>("Deliver").empty());
    EXPECT_EQ(texts("ItemLine").size(), 1u);
    EXPECT_EQ(announced, 2);

    // Closed while the call is out: the answer changes nothing.
    answer_deliver(Json{{"ok", true}, {"text", "Pago."}, {"tasks", Json::array()}});
    panel->deliver();
    panel->_on_close();
    ASSERT_TRUE(wait_calls("daily_deliver", 4));
    EXPECT_EQ(announced, 2);
}

TEST_F(DailyPanelTest, EscapeClosesTheTasksAndLeavesTheConversationBeneath) {
    answer_get(Json{{"ok", true}, {"tasks", Json::array()}});
    ZoneNpc guide;
    guide.id = "cidade_guia";
    guide.kind = "guia";
    guide.label = "Guia da Cidade";
    guide.has_label = true;
    NpcPanel* talk = NpcPanel::open(parent, guide);
    ASSERT_NE(talk, nullptr);
    auto* daily = talk->find_child_as<Button>("daily");
    ASSERT_NE(daily, nullptr);
    EXPECT_EQ(daily->text(), "Tarefas do dia");
    daily->pressed.emit();
    ASSERT_TRUE(wait_calls("daily_get", 1));
    panel = parent->find_child_as<DailyPanel>("DailyPanel", false);
    ASSERT_NE(panel, nullptr);
    int closed = 0;
    ScopedConnection c = panel->closed.connect([&] { ++closed; });
    UiRoot::instance().feed(InputEvent::key_event(Key::ESCAPE, true));
    UiRoot::instance().feed(InputEvent::key_event(Key::ESCAPE, false));
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(panel->is_queued_for_deletion());
    EXPECT_FALSE(talk->closing());
    EXPECT_FALSE(talk->is_queued_for_deletion());
}

}  // namespace
