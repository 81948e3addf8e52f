// The NPC conversation's own service blocks: the heal, respec and repair prices as the stats and
// profile come and go, "grátis" in the sandbox, the blessings, the dropship's band and mission
// lines, the field line's buttons, the tutorial text, the tower sectors of the elevator and the
// story button.
#include "client/scenes/world/npc_service_blocks.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "client/core/account.h"
#include "client/core/net.h"
#include "client/scenes/world/npc_panel.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "tests/client/scenes/screen_fixture.h"

namespace {

// The story's "step" is one index that runs through the acts without restarting, so 2 is
// a4_entrega in the second act here. Adding or removing a step shifts the numbers used in the
// tower and story button tests. a1_radio names no npc, which gives those tests a step that nobody
// can be talked to about.
constexpr const char* STORY = R"({"acts": [
    {"id": "ato_1", "steps": [
        {"id": "a1_chegada", "title": "Fale com o guia", "kind": "talk", "npc": "guia"},
        {"id": "a1_radio", "title": "Ache o rádio", "kind": "find"}]},
    {"id": "ato_4", "steps": [{"id": "a4_entrega", "kind": "deliver", "npc": "capitao"}]},
    {"id": "ato_5", "steps": [
        {"id": "a5_chefe1", "kind": "talk"}, {"id": "a5_chefe2", "kind": "talk"},
        {"id": "a5_chefe9", "kind": "talk"}]}]})";

// Writes small tables, opens a real NpcPanel for one NPC kind and reads the resulting nodes by
// name. Tests reach a new state in two ways: they set the state of Net or Account and call open()
// again, or they change Net and emit its signal to check that the panel already on screen follows.
class NpcServiceBlocksTest : public ScreenFixture {
  protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        // The figures are picked so that each price rule gives a different number. Respec is free
        // up to level 5, and level 6 then costs 6 x 10 = 60, counting all the levels and not just
        // the one past the limit. "divina" has no pct or minutes, since its line reads
        // differently.
        table("npcs.json", R"({"kinds": {
            "medico": {"title": "Médica", "actions": ["heal", "respec", "repair"]},
            "sacerdote": {"actions": ["bless"]},
            "capitao": {"title": "Capitão", "actions": ["dropship", "field"]},
            "elevador": {"actions": ["elevator", "tower"]},
            "instrutor_ilha": {"actions": ["tutorial"]},
            "guia": {"title": "Guia", "actions": ["guide", "city_info"]}},
            "blessings": [
              {"id": "forca", "name": "Força", "pct": 10, "minutes": 30, "price_coins": 200},
              {"id": "divina", "name": "Divina", "divine": true, "price_coins": 1000}],
            "guide": [{"text": "O banqueiro guarda o dinheiro."}],
            "heal_min_coins": 5, "heal_coins_per_hp": 2,
            "respec_free_until_level": 5, "respec_coins_per_level": 10})");
        // Both bands hold level 10, so the shared edge can be tested. "@city" stands for the NPC's
        // own city and reads "esta cidade", while "sumiu" is left out of world.json on purpose.
        // The limit of 1500 s is shown as 1500 / 60 = 25 min.
        table("dropship.json", R"({"time_limit_s": 1500, "bands": [
            {"min": 1, "max": 10, "zones": ["@city", "floresta"], "reward": {"coins": 1500, "xp": 50}},
            {"min": 10, "max": 20, "zones": ["sumiu"], "reward": {"coins": 300, "xp": 150}}]})");
        table("world.json", R"({"zones": [{"id": "floresta", "name": "Floresta Negra"}]})");
        table("cities.json", R"({"cities": [{"id": "porto", "name": "Porto Velho"}]})");
        table("story.json", STORY);
        screen = SceneTree::instance().root()->add<Control>();
        screen->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
        screen->set_theme(UiKit::theme());
        // The realm has to be something other than "sandbox" here, or the prices in the other
        // tests would read "grátis". No level is set, so tests that depend on the character's
        // level add it themselves before they open the panel.
        Account::instance().character = Json{{"city_id", "porto"}, {"realm", "world"}};
    }
    // Net is a singleton that outlives the test, and its state is cleared here field by field. A
    // test that sets another field of Net must have it cleared here too, or the value reaches the
    // tests that run after it.
    void TearDown() override {
        Net& net = Net::instance();
        net.my_stats = Json::object();
        net.my_profile = Json::object();
        net.story = Json::object();
        net.dropship = Json::object();
        net.field = Json::object();
        net.tutorial = Json::object();
        net.tutorial_line.clear();
        Account::reset();
        ScreenFixture::TearDown();
    }
    NpcPanel* open(const std::string& kind) {
        // The old panel is closed and given a frame to go before the next one is built, so two
        // panels never stand on the screen together. A test that closes the panel itself must set
        // the pointer to nullptr, because this branch would otherwise call _on_close through a
        // stale pointer.
        if (panel) {
            panel->_on_close();
            loop.frame();
        }
        ZoneNpc npc;
        npc.id = "n_" + kind;
        npc.kind = kind;
        npc.label = kind;
        npc.has_label = true;
        panel = NpcPanel::open(screen, npc);
        loop.frame();
        return panel;
    }
    // Gives nullptr both when no node has the name and when the node is not a button, so tests use
    // it to prove a button absent. Look the button up again after a push instead of keeping the
    // pointer, as a block may rebuild its nodes.
    Button* button(std::string_view name) const {
        return dynamic_cast<Button*>(panel->find_child(name));
    }
    std::string text(std::string_view name) const {
        if (auto* b = button(name)) return b->text();
        if (auto* l = dynamic_cast<Label*>(panel->find_child(name))) return l->text();
        return "<none>";
    }
    // The buttons of the panel by node name, in the order shown (header buttons left out).
    std::vector<std::string> buttons() const {
        std::vector<std::string> out;
        // Walks depth first and takes a node before its children, which gives the order from top
        // to bottom that the tests compare. It is a std::function because a lambda held in auto
        // could not name itself to recurse.
        std::function<void(Node*)> walk = [&](Node* n) {
            for (const auto& c : n->children()) {
                auto* b = dynamic_cast<Button*>(c.get());
                // A button queued for deletion is still a child until it is freed. Without this
                // check a rebuilt block could list its old and new buttons together.
                if (b && b->name() != "Close" && b->name() != "Help" &&
                    !b->is_queued_for_deletion())
                    out.push_back(b->name());
                walk(c.get());
            }
        };
        walk(panel);
        return out;
    }
    // The value is stored before the signal goes out, so a listener that reads my_stats and one
    // that uses the argument see the same data. Swapping the lines would let the first kind draw
    // the previous stats.
    void stats(const Json& s) {
        Net::instance().my_stats = s;
        Net::instance().stats_changed.emit(s);
    }
    void profile(const Json& p) {
        Net::instance().my_profile = p;
        Net::instance().profile_changed.emit(p);
    }
    Control* screen = nullptr;
    NpcPanel* panel = nullptr;
};

TEST_F(NpcServiceBlocksTest, PriceTextsAreFreeInTheSandboxAndAtZeroOrLess) {
    struct Case {
        const char* realm;
        int64_t amount;
        const char* text;
    };
    // The realm is checked as well as the amount: 1200 is "1.200 cash" in the world, with a dot
    // between the thousands, and "grátis" in the sandbox. Zero and negative amounts are free in
    // both, so no negative price is ever shown.
    for (const Case& c : std::initializer_list<Case>{{"world", 0, "grátis"},
                                                     {"world", -5, "grátis"},
                                                     {"world", 1200, "1.200 cash"},
                                                     {"sandbox", 1200, "grátis"},
                                                     {"sandbox", 0, "grátis"}}) {
        SCOPED_TRACE(testing::Message() << c.realm << " " << c.amount);
        Account::instance().character["realm"] = c.realm;
        EXPECT_EQ(NpcServiceBlocks::price_text(c.amount), c.text);
    }
}

TEST_F(NpcServiceBlocksTest, TheHealButtonIsFullUntilTheStatsShowMissingHealth) {
    open("medico");
    ASSERT_NE(button("heal"), nullptr);
    // No stats have arrived yet, and the empty record must read as full health. The button is
    // disabled so that a heal cannot be asked for before the missing health is known.
    EXPECT_EQ(text("heal"), "Vida cheia");
    EXPECT_TRUE(button("heal")->is_disabled());

    // 37.5 missing rounds up to 38; at 2 a point it costs 76, above the minimum of 5.
    stats(Json{{"hp", 62.5}, {"hp_max", 100}, {"level", 1}});
    EXPECT_EQ(text("heal"), "Curar 38 de vida (76 cash)");
    EXPECT_FALSE(button("heal")->is_disabled());
    // One point missing costs the minimum.
    stats(Json{{"hp", 99}, {"hp_max", 100}, {"level", 1}});
    // 1 point x 2 coins = 2, which the minimum raises to 5.
    EXPECT_EQ(text("heal"), "Curar 1 de vida (5 cash)");
    stats(Json{{"hp", 100}, {"hp_max", 100}, {"level", 1}});
    EXPECT_EQ(text("heal"), "Vida cheia");
    EXPECT_TRUE(button("heal")->is_disabled());
}

TEST_F(NpcServiceBlocksTest, RespecIsFreeUpToItsLevelAndRepairFollowsTheProfile) {
    open("medico");
    // With no stats the level is unknown and the respec counts as free. It stays enabled, unlike
    // heal and repair, which have nothing to do until a record says so.
    EXPECT_EQ(text("respec"), "Devolver todos os pontos de atributo (grátis)");
    EXPECT_FALSE(button("respec")->is_disabled());
    stats(Json{{"hp", 100}, {"hp_max", 100}, {"level", 6}});
    EXPECT_EQ(text("respec"), "Devolver todos os pontos de atributo (60 cash)");

    EXPECT_EQ(text("repair"), "Nada precisa de conserto");
    EXPECT_TRUE(button("repair")->is_disabled());
    // The repair price is taken from the profile as it stands; the panel does not work it out from
    // the items worn.
    profile(Json{{"repair_all_coins", 45}});
    EXPECT_EQ(text("repair"), "Consertar tudo o que está equipado (45 cash)");
    EXPECT_FALSE(button("repair")->is_disabled());

    // In the sandbox every price reads free, the heal too.
    Account::instance().character["realm"] = "sandbox";
    // Changing the realm emits nothing, so the stats push is what refreshes the texts. The repair
    // line turns free as well although no profile was pushed, which shows that a stats push
    // redraws the repair button too.
    stats(Json{{"hp", 50}, {"hp_max", 100}, {"level", 6}});
    EXPECT_EQ(text("heal"), "Curar 50 de vida (grátis)");
    EXPECT_EQ(text("respec"), "Devolver todos os pontos de atributo (grátis)");
    EXPECT_EQ(text("repair"), "Consertar tudo o que está equipado (grátis)");
}

TEST_F(NpcServiceBlocksTest, BlessingsShowTheirTermsAndAnActiveDivineOneIsDisabled) {
    open("sacerdote");
    // The node names carry the position in the "blessings" table, not the id, so reordering the
    // table changes which blessing bless_0 is.
    EXPECT_EQ(buttons(), (std::vector<std::string>{"bless_0", "bless_1"}));
    EXPECT_EQ(text("bless_0"), "Força: +10% por 30 min (200 cash)");
    EXPECT_EQ(text("bless_1"), "Divina: a próxima morte não tira nada (1.000 cash)");
    EXPECT_FALSE(button("bless_1")->is_disabled());
    // The profile is set without emitting, so the panel has to be opened again to read it.
    Net::instance().my_profile = Json{{"divine", 1}};
    open("sacerdote");
    EXPECT_EQ(text("bless_1"), "Divina (ativa)");
    EXPECT_TRUE(button("bless_1")->is_disabled());
}

TEST_F(NpcServiceBlocksTest, TheDropshipBandIsTheLastThatHoldsTheLevel) {
    const Json bands = Json::parse(R"([{"min": 1, "max": 10, "id": "a"},
                                       {"min": 10, "max": 20, "id": "b"}])");
    const Json overlapping = Json::parse(R"([{"min": 1, "max": 10, "id": "a"},
                                             {"min": 8, "max": 20, "id": "b"}])");
    struct Case {
        const Json* bands;
        int64_t level;
        const char* id;
    };
    // Level 10 lies in both bands and the later one wins, as does level 9 when the second band
    // starts at 8. Levels outside the table still get a band: 25 takes the last and 0 the first,
    // so a character is never left without one while the table has entries.
    for (const Case& c : std::initializer_list<Case>{{&bands, 10, "b"},
                                                     {&bands, 25, "b"},
                                                     {&bands, 20, "b"},
                                                     {&bands, 0, "a"},
                                                     {&bands, 9, "a"},
                                                     {&overlapping, 9, "b"},
                                                     {&overlapping, 7, "a"}}) {
        SCOPED_TRACE(testing::Message() << "level " << c.level);
        EXPECT_EQ(jstr(NpcServiceBlocks::dropship_band(*c.bands, c.level), "id"), c.id);
    }
    // With no bands the result is empty, not an error, and a caller can test for that.
    EXPECT_TRUE(NpcServiceBlocks::dropship_band(Json::array(), 3).empty());
}

TEST_F(NpcServiceBlocksTest, TheDropshipBlockOffersTheBandOrTellsWhereTheMissionStands) {
    // The block takes the level from the account's character, not from my_stats, so it must be set
    // before open().
    Account::instance().character["level"] = 3;
    open("capitao");
    EXPECT_EQ(text("DropshipBand"), "Nível 1 a 10 · onde pode cair: esta cidade, Floresta Negra");
    EXPECT_EQ(text("DropshipReward"),
              "Recompensa: 1.500 cash, 50 de XP e os recursos da caixa · tempo: 25 min");
    ASSERT_NE(button("dropship_accept"), nullptr);
    // A zone the world table lacks is named by its id.
    Account::instance().character["level"] = 12;
    open("capitao");
    EXPECT_EQ(text("DropshipBand"), "Nível 10 a 20 · onde pode cair: sumiu");

    // This record has no remaining time, which reads as 0:00. While the dropship is still out,
    // neither accepting another nor delivering is offered.
    Net::instance().dropship = Json{{"zone_name", "Floresta Negra"}, {"x", 4}, {"y", 9}};
    open("capitao");
    EXPECT_EQ(text("DropshipText"),
              "O dropship está em Floresta Negra (x: 4 - y: 9). Faltam 0:00.");
    EXPECT_EQ(button("dropship_accept"), nullptr);
    EXPECT_EQ(button("dropship_deliver"), nullptr);
    // "picked" alone is enough to offer the delivery: the record has no zone or position, and the
    // text needs none.
    Net::instance().dropship = Json{{"picked", true}};
    open("capitao");
    EXPECT_EQ(text("DropshipText"), "Você trouxe o dropship!");
    EXPECT_NE(button("dropship_deliver"), nullptr);
}

TEST_F(NpcServiceBlocksTest, TheFieldLineOffersWhatItsStateAllows) {
    struct Case {
        const char* mission;
        const char* line;
        std::vector<std::string> buttons;
    };
    // A missing zone and a null zone both mean that no mission is accepted, and a missing level
    // reads as 1. Progress 1 of 3 can only be cancelled; 3 of 3 adds the turn-in ahead of the
    // cancel button. "done" wins over an accepted zone and leaves no buttons at all.
    for (const Case& c : std::initializer_list<Case>{
             {R"({"npc": "capitao", "level": 2})",
              "Level 2: nenhuma missão aceita.",
              {"field_accept"}},
             {R"({"npc": "capitao", "zone": null})",
              "Level 1: nenhuma missão aceita.",
              {"field_accept"}},
             {R"({"npc": "capitao", "zone": "floresta", "progress": 1, "needed": 3})",
              "Level 1: 1/3 em Floresta Negra.",
              {"field_cancel"}},
             {R"({"npc": "capitao", "zone": "floresta", "progress": 3, "needed": 3})",
              "Level 1: 3/3 em Floresta Negra.",
              {"field_turnin", "field_cancel"}},
             {R"({"npc": "capitao", "zone": "floresta", "done": 1})",
              "Todas as missões desta linha estão completas.",
              {}},
         }) {
        SCOPED_TRACE(c.mission);
        Net::instance().field = Json{{"missions", Json::array({Json::parse(c.mission)})}};
        open("capitao");
        EXPECT_EQ(text("FieldTitle"), "Chamados de resgate");
        EXPECT_EQ(text("FieldLine"), c.line);
        std::vector<std::string> field;
        // The captain also has the dropship block in the same panel, so its buttons are filtered
        // out by the name prefix before the lists are compared.
        for (const std::string& b : buttons())
            if (b.rfind("field_", 0) == 0) field.push_back(b);
        EXPECT_EQ(field, c.buttons);
    }
}

TEST_F(NpcServiceBlocksTest, TheFieldBlockFollowsItsPushes) {
    open("capitao");
    // Net.field is empty here, and a line without a record still offers its first mission.
    EXPECT_NE(button("field_accept"), nullptr);
    Net& net = Net::instance();
    net.field = Json{{"missions", Json::array({Json{{"npc", "capitao"},
                                                    {"kind", "capture"},
                                                    {"zone", "floresta"},
                                                    {"progress", 0},
                                                    {"needed", 2}}})}};
    net.field_changed.emit(net.field);
    // The frame lets replaced nodes go before the lookups below. button() does not skip nodes
    // queued for deletion the way buttons() does, so an old field_accept could still be found.
    loop.frame();
    EXPECT_EQ(text("FieldTitle"), "Mandados de captura");
    EXPECT_EQ(button("field_accept"), nullptr);
    EXPECT_NE(button("field_cancel"), nullptr);
    EXPECT_EQ(text("FieldHint"),
              "Equipe as algemas no encaixe da ferramenta: o golpe final prende o foragido.");
}

TEST_F(NpcServiceBlocksTest, TheTutorialTextFollowsTheRecordAndTheInstructorsLine) {
    Net& net = Net::instance();
    open("instrutor_ilha");
    // An empty tutorial record means that it is finished, not that it has yet to start; step 0 of
    // a record is the state before the first mission.
    EXPECT_EQ(text("Tutorial"), "Você já terminou o tutorial. Boa sorte lá fora!");
    net.tutorial = Json{{"id", "t1"}, {"step", 0}, {"total", 3}};
    net.tutorial_changed.emit(net.tutorial);
    EXPECT_EQ(text("Tutorial"), "Toque em 'O que devo fazer?' para começar as missões da ilha.");
    net.tutorial =
        Json{{"id", "t1"}, {"step", 1}, {"total", 3}, {"title", "Ache"}, {"text", "Ache a faca."}};
    // The line is set before the signal, since the text is built while the signal is handled. It
    // goes in quotes above the mission, and step 1 of 3 is shown as "1/3" with nothing added.
    net.tutorial_line = "Olá!";
    net.tutorial_changed.emit(net.tutorial);
    EXPECT_EQ(text("Tutorial"), "\"Olá!\"\n\nMissão 1/3: Ache\nAche a faca.");
    // The close forgets the instructor's line.
    panel->_on_close();
    panel = nullptr;
    EXPECT_TRUE(net.tutorial_line.empty());
}

TEST_F(NpcServiceBlocksTest, TowerSectorsOpenWithTheStoryAndTheElevatorSkipsTheCurrentOne) {
    struct Case {
        const char* story;
        int open;
    };
    // Steps: 0 a1_chegada, 1 a1_radio, 2 a4_entrega, 3 a5_chefe1, 4 a5_chefe2, 5 a5_chefe9.
    for (const Case& c : std::initializer_list<Case>{{R"({"step": 2})", 0},
                                                     {R"({"step": 3})", 1},
                                                     {R"({"step": 5})", 3},
                                                     {R"({"step": 6})", 5},
                                                     {R"({"done": 0, "step": 0})", 5},
                                                     {R"({})", 0}}) {
        SCOPED_TRACE(c.story);
        Net::instance().story = Json::parse(c.story);
        EXPECT_EQ(NpcPanel::_tower_sectors_open(), c.open);
    }
    // Step 5 opens sectors 1 to 3, and the zone torre_2 is sector 2, so the elevator offers 1 and
    // 3. The floors of sector 3 run from 2 x 20 + 1 = 41 to 3 x 20 = 60.
    Net::instance().story = Json{{"step", 5}};
    Account::instance().character["zone_id"] = "torre_2";
    open("elevador");
    EXPECT_EQ(buttons(), (std::vector<std::string>{"elevator_1", "elevator_3", "tower"}));
    EXPECT_EQ(text("elevator_3"), "Elevador: Setor 3 (andares 41–60)");
    EXPECT_EQ(text("tower"), "Entrar na Torre");
    Net::instance().story = Json{{"step", 0}};
    open("elevador");
    // With no sector open the elevator has no buttons, but the way into the tower is a separate
    // action and stays.
    EXPECT_EQ(buttons(), (std::vector<std::string>{"tower"}));
}

TEST_F(NpcServiceBlocksTest, TheStoryButtonShowsForTheNpcTheStepNeedsUntilTheStoryIsDone) {
    Net::instance().story = Json{{"step", 0}};
    // The step's "npc" is matched against the NPC's kind: the id here is "n_guia", which would not
    // match "guia".
    open("guia");
    ASSERT_NE(button("story"), nullptr);
    EXPECT_EQ(text("story"), "Conversar: Fale com o guia");
    // The button comes before the services.
    EXPECT_EQ(buttons().front(), "story");
    // Another NPC, a finding step, or a finished story: no button.
    open("capitao");
    EXPECT_EQ(button("story"), nullptr);
    Net::instance().story = Json{{"step", 1}};
    open("guia");
    EXPECT_EQ(button("story"), nullptr);
    // The step still points at the guide, so only "done" can take the button away.
    Net::instance().story = Json{{"step", 0}, {"done", 1}};
    open("guia");
    EXPECT_EQ(button("story"), nullptr);

    Net::instance().story = Json{{"step", 0}};
    open("guia");
    bool closed = false;
    // The flag is set through the panel's own closed signal, which shows that pressing the button
    // shuts the conversation as well. The pointer is dropped afterwards because the panel is on
    // its way out.
    panel->closed.connect(screen, [&] { closed = true; });
    button("story")->pressed.emit();
    EXPECT_TRUE(closed);
    panel = nullptr;
}

TEST_F(NpcServiceBlocksTest, TheGuideAndCityLinesReadTheTables) {
    open("guia");
    EXPECT_EQ(text("Guide_0"), "• O banqueiro guarda o dinheiro.");
    // rfind with position 0 only tests the start of the text, so the rest of the line may change
    // without breaking this. The city's name comes from cities.json through the character's
    // city_id.
    EXPECT_EQ(text("CityText").rfind("Você é morador de Porto Velho. ", 0), 0u);
}

}  // namespace
