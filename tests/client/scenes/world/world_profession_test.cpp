// The profession change through the world screen and the stand-in: the master's conversation
// gives way to the profession screen, the second press sends one NPC_ACTION, and the zone's
// ACT "voc" for the own figure stores the vocation and closes every profession screen, while
// one for another figure closes none. The stand-in serves the new vocation afterwards.
#include <string>
#include <vector>

#include "client/scenes/world/npc_panel.h"
#include "client/scenes/world/profession_panel.h"
#include "engine/ui/button.h"
#include "tests/client/scenes/world/combat_fixture.h"

namespace {

class WorldProfessionTest : public CombatFixture {
  protected:
    void SetUp() override {
        CombatFixture::SetUp();
        enter();
        ASSERT_FALSE(HasFatalFailure());
        ZoneNpc n;
        n.tile = rel(0, 1);
        n.id = "t_mestre";
        n.label = "Mestre de Ofícios";
        n.kind = "mestre_oficios";
        w->_map->npcs.push_back(std::move(n));
    }
    ProfessionPanel* open_from_conversation() {
        w->_open_shop("t_mestre");
        auto* talk = dynamic_cast<NpcPanel*>(w->shop_panel());
        if (!talk) return nullptr;
        auto* button = dynamic_cast<Button*>(talk->find_child("profession"));
        if (!button) return nullptr;
        last_request = button->text();
        button->pressed.emit();
        loop.frame(10);
        return dynamic_cast<ProfessionPanel*>(w->shop_panel());
    }
    std::string last_request;
};

TEST_F(WorldProfessionTest, TheSecondPressSendsOnceAndTheZonesAnswerClosesThePanel) {
    ProfessionPanel* panel = open_from_conversation();
    EXPECT_EQ(last_request, "Escolher minha profissão");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->npc_id(), "t_mestre");
    const std::string wanted = panel->selected();
    ASSERT_FALSE(wanted.empty());
    int closed = 0;
    panel->closed.connect(w, [&] { ++closed; });

    panel->choose();
    loop.run_until_real([] { return false; }, 100);
    EXPECT_TRUE(received("NPC_ACTION").empty());
    panel->choose();
    ASSERT_TRUE(loop.run_until_real([&] { return closed > 0; }, 3000));
    const std::vector<Json> sent = received("NPC_ACTION");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(jstr(sent[0], "npc_id"), "t_mestre");
    EXPECT_EQ(jstr(sent[0], "action"), "profession");
    EXPECT_EQ(jstr(sent[0], "arg"), wanted);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(jstr(account->character, "vocation"), wanted);
    loop.frame(10);
    EXPECT_EQ(w->shop_panel(), nullptr);
    // The server keeps the change: a fresh "get_character" serves it.
    const Json reply = await(net->call_rpc("get_character", Json::object()));
    EXPECT_EQ(jstr(jobj(reply, "character"), "vocation"), wanted);

    // The master now offers a change, and the screen shows the own vocation as current.
    panel = open_from_conversation();
    EXPECT_EQ(last_request, "Trocar de profissão");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->selected(), wanted);
    EXPECT_TRUE(panel->choose_button()->is_disabled());
}

TEST_F(WorldProfessionTest, OnlyTheOwnFiguresChangeClosesEveryProfessionScreen) {
    ProfessionPanel* first = open_from_conversation();
    ASSERT_NE(first, nullptr);
    // A second one, as the guide's welcome would open, outside the NPC screen slot.
    ProfessionPanel* second = ProfessionPanel::open(w, "t_guia");
    player("s_bia", 77, rel(3, 0));
    push("ACT", Json{{"a", "voc"}, {"i", 77}, {"v", "cientista"}});
    loop.frame(10);
    EXPECT_FALSE(first->is_queued_for_deletion());
    EXPECT_FALSE(second->is_queued_for_deletion());
    EXPECT_EQ(jstr(account->character, "vocation"), ProfessionPanel::survivor_id());

    push("ACT", Json{{"a", "voc"}, {"i", my_i}, {"v", "cozinheiro"}});
    EXPECT_TRUE(first->is_queued_for_deletion());
    EXPECT_TRUE(second->is_queued_for_deletion());
    EXPECT_EQ(jstr(account->character, "vocation"), "cozinheiro");
    loop.frame(10);
    EXPECT_EQ(w->shop_panel(), nullptr);
    EXPECT_EQ(w->find_child("ProfessionPanel"), nullptr);
}

}  // namespace
