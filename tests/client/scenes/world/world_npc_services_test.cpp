// The NPC services and the story locator through the world screen and the stand-in: each service
// button sends exactly its NPC_ACTION, a wounded arrival is healed and the heal button follows,
// and the story object two tiles from the start is offered next to it and found.
#include <functional>
#include <string>
#include <vector>

#include "client/scenes/world/gadget.h"
#include "client/scenes/world/npc_panel.h"
#include "client/scenes/world/objective_box.h"
#include "client/scenes/world/story_radio.h"
#include "client/scenes/world/world_guidance.h"
#include "client/ui/notify_feed.h"
#include "engine/core/clock.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "tests/client/scenes/world/combat_fixture.h"
#include "tools/standin_server/local_npc_services.h"

namespace {

class WorldNpcServicesTest : public CombatFixture {
  protected:
    void before_install() override {
        CombatFixture::before_install();
        local.npc_services().set_wounded(true);
        local.npc_services().set_story_find(true);
    }
    void SetUp() override {
        CombatFixture::SetUp();
        enter();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(loop.run_until_real([&] { return jstr(net->story, "kind") == "find"; }, 3000));
        int n = 0;
        for (const char* kind : {"medico", "sacerdote", "instrutor", "ferreiro", "capitao",
                                 "instrutor_ilha", "guia"}) {
            ZoneNpc npc;
            // The seven stand side by side two rows up, from -3 for medico to 3 for guia, so no
            // two share a tile.
            npc.tile = rel(-3 + n++, -2);
            npc.id = std::string("t_") + kind;
            npc.label = kind;
            npc.has_label = true;
            npc.kind = kind;
            w->_map->npcs.push_back(std::move(npc));
        }
    }
    NpcPanel* talk(const std::string& npc_id) {
        // An open conversation is closed and given frames to go before the next one opens, so the
        // returned panel is built anew from the current state. The result is null when the open
        // panel isn't an NpcPanel.
        if (auto* open = dynamic_cast<NpcPanel*>(w->shop_panel())) open->_on_close();
        loop.frame(2);
        w->_open_shop(npc_id);
        loop.frame(2);
        return dynamic_cast<NpcPanel*>(w->shop_panel());
    }
    Button* button(NpcPanel* panel, std::string_view name) {
        // A null panel gives a null button, so a conversation that didn't open fails the caller's
        // check instead of crashing.
        return panel ? dynamic_cast<Button*>(panel->find_child(name)) : nullptr;
    }
};

TEST_F(WorldNpcServicesTest, EachServiceButtonSendsItsAction) {
    // The sample tables have no tower guard; one is added for the tower's door.
    GameData::instance().npcs["kinds"]["guarda_torre"] = Json{{"actions", Json::array({"tower"})}};
    ZoneNpc guard;
    // One tile past guia, the last of the fixture's row.
    guard.tile = rel(4, -2);
    guard.id = "t_guarda_torre";
    guard.kind = "guarda_torre";
    w->_map->npcs.push_back(std::move(guard));
    net->my_profile["repair_all_coins"] = 30;
    struct Case {
        const char* npc;
        const char* button;
        const char* action;
        const char* arg;
        std::function<void()> before;
    };
    // A finished mission, with progress 1 of 1, pushed as if the server had sent it.
    const Json turn_in = Json{
        {"missions",
         Json::array({Json{
             {"npc", "capitao"}, {"zone", "floresta_negra"}, {"progress", 1}, {"needed", 1}}})}};
    // The order matters, since the cases share one session: field_turnin waits for the mission
    // that field_accept brought, and field_cancel waits until the turn-in has cleared it. The
    // story case comes last because it ends the conversation.
    const std::vector<Case> cases{
        {"t_medico", "heal", "heal", "", {}},
        {"t_sacerdote", "bless_0", "bless", "bencao_forca", {}},
        {"t_sacerdote", "bless_1", "bless", "bencao_divina", {}},
        {"t_instrutor", "respec", "respec", "", {}},
        {"t_ferreiro", "repair", "repair", "", {}},
        {"t_capitao", "dropship_accept", "dropship_accept", "", {}},
        {"t_capitao", "field_accept", "field_accept", "", {}},
        {"t_capitao", "dropship_deliver", "dropship_deliver", "",
         [&] {
             push("DROPSHIP", Json{{"picked", true}});
         }},
        {"t_capitao", "field_turnin", "field_turnin", "",
         [&] {
             // The answer to field_accept must come in first; arriving after the push, it would
             // replace the finished mission with the fresh one.
             ASSERT_TRUE(loop.run_until_real(
                 [&] { return !jstr(net->field_mission("capitao"), "zone").empty(); }, 3000));
             push("FIELD", turn_in);
         }},
        {"t_capitao", "field_cancel", "field_cancel", "",
         [&] {
             // Waits for the turn-in to empty the mission, then pushes it again so there is
             // something to cancel.
             ASSERT_TRUE(loop.run_until_real(
                 [&] { return jstr(net->field_mission("capitao"), "zone").empty(); }, 3000));
             push("FIELD", turn_in);
         }},
        {"t_instrutor_ilha", "tutorial", "tutorial", "", {}},
        {"t_guarda_torre", "tower", "tower", "", {}},
        {"t_guia", "story", "story", "",
         [&] {
             // Replaces the find step the fixture started with, on the client only, so that guia
             // has a story to offer.
             net->story = Json{{"step", 0}};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Runs before talk(), because the panel's buttons depend on the state it prepares.
        if (c.before) c.before();
        Button* b = button(talk(c.npc), c.button);
        ASSERT_NE(b, nullptr);
        b->pressed.emit();
        loop.frame(2);
    }
    // Waits for at least as many messages as cases; the exact count below then catches a button
    // that sent twice.
    ASSERT_TRUE(
        loop.run_until_real([&] { return received("NPC_ACTION").size() >= cases.size(); }, 3000));
    const std::vector<Json> sent = received("NPC_ACTION");
    ASSERT_EQ(sent.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].button);
        // Messages must come in the order of the cases. Only the blessings carry an argument, the
        // id of the blessing chosen.
        EXPECT_EQ(
            sent[i],
            (Json{{"npc_id", cases[i].npc}, {"action", cases[i].action}, {"arg", cases[i].arg}}));
    }
    // The story button closes the conversation.
    EXPECT_EQ(w->shop_panel(), nullptr);
}

TEST_F(WorldNpcServicesTest, TheWoundedArrivalIsHealedAndTheButtonFollows) {
    NpcPanel* panel = talk("t_medico");
    ASSERT_NE(button(panel, "heal"), nullptr);
    EXPECT_EQ(button(panel, "heal")->text(), "Heal 40 health (40 cash)");
    std::vector<std::string> told;
    net->system_message.connect(w,
                                [&](bool, std::string text, std::string) { told.push_back(text); });
    // Without the money the heal is refused and the button stays.
    button(panel, "heal")->pressed.emit();
    ASSERT_TRUE(loop.run_until_real([&] { return !told.empty(); }, 3000));
    EXPECT_EQ(told.front(), "Dinheiro insuficiente.");
    EXPECT_FALSE(button(panel, "heal")->is_disabled());
    ASSERT_TRUE(local.characters().add_cash(net->session->user_id(), 100));
    // The button is looked up by name at each use rather than kept, so the test doesn't depend on
    // the panel keeping the same one after new stats.
    button(panel, "heal")->pressed.emit();
    // The new stats come first, then the line.
    ASSERT_TRUE(loop.run_until_real(
        [&] { return button(panel, "heal")->is_disabled() && told.size() >= 2; }, 3000));
    EXPECT_EQ(told.back(), "Vida restaurada.");
    EXPECT_EQ(button(panel, "heal")->text(), "Full health");
    EXPECT_EQ(jint(net->my_stats, "hp"), jint(net->my_stats, "hp_max"));
}

TEST_F(WorldNpcServicesTest, TheObjectIsOfferedBesideItAndFindingItEndsTheStep) {
    const Vec2i object{static_cast<int>(jint(net->story, "x")),
                       static_cast<int>(jint(net->story, "y"))};
    EXPECT_EQ(object, rel(LocalNpcServices::FIND_DX, 0));
    // Two tiles away there is nothing to pick up.
    EXPECT_FALSE(w->tile_context().story_find);
    // One step towards the object leaves it on the neighbouring tile, which is near enough for the
    // offer.
    tap(rel(1, 0));
    ASSERT_TRUE(loop.run_until_real([&] { return w->_me->tile == rel(1, 0); }, 5000));
    loop.frame(2);
    EXPECT_TRUE(w->tile_context().story_find);
    EXPECT_EQ(w->tile_context().text, "Pick up the radio");
    w->_on_context_pressed();
    ASSERT_TRUE(loop.run_until_real([&] { return jstr(net->story, "kind") == "deliver"; }, 3000));
    const std::vector<Json> sent = received("STORY");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (Json{{"a", "find"}}));
    loop.frame(2);
    EXPECT_FALSE(w->tile_context().story_find);
}

TEST_F(WorldNpcServicesTest, TheWearHintStandsInTheStoryBoxWhileTheRadioIsOnlyCarried) {
    const std::string hint = "Wear the walkie-talkie in the tool slot to hear the beep.";
    ASSERT_NE(w->guidance(), nullptr);
    Label* box = w->guidance()->box()->box();
    auto box_hints = [&] {
        return box->is_visible_in_tree() && box->text().find(hint) != std::string::npos;
    };
    // Counts the feed lines that contain the hint, so zero means it was never added, not merely
    // that it isn't the latest line.
    auto feed_hints = [&] {
        int n = 0;
        for (size_t i = 0; i < w->notify_feed()->line_count(); ++i)
            n += w->notify_feed()->line_text(i).find(hint) != std::string::npos;
        return n;
    };
    // On arrival the walkie-talkie is only carried: the box says how to hear the beeps, and the
    // feed stays free of it.
    loop.frame(2);
    EXPECT_TRUE(box_hints()) << box->text();
    EXPECT_EQ(feed_hints(), 0);
    // Worn in the tool slot: the hint goes, the gadget stands under the box.
    Json carried = net->inventory;
    for (Json& row : net->inventory)
        if (jstr(row, "item_id") == "walkie_talkie") row["equip_slot"] = "ferramenta";
    // Changing the rows tells nobody, so the signal is sent by hand to make the box and the gadget
    // follow.
    net->inventory_changed.emit();
    loop.frame(2);
    EXPECT_FALSE(box_hints()) << box->text();
    ASSERT_NE(w->story_gadget(), nullptr);
    // Measured against the box's bottom edge because the box's height varies with its text.
    EXPECT_GE(w->story_gadget()->position().y, w->guidance()->box()->bottom());
    // Carried again: back in the box.
    net->inventory = carried;
    net->inventory_changed.emit();
    loop.frame(2);
    EXPECT_TRUE(box_hints()) << box->text();
    EXPECT_EQ(feed_hints(), 0);
}

}  // namespace
