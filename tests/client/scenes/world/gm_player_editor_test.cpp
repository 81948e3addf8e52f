// The game master's player editor against the stand-in: the exact lines its buttons send, the
// item list with its cap and the item lines, the chain over every skill that waits for each
// reply and stops when the editor closes, and replies that arrive after it closed.
#include "client/scenes/world/gm_player_editor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "client/ui/number_field.h"
#include "client/ui/scroll_dropdown.h"
#include "engine/ui/button.h"
#include "engine/ui/line_edit.h"
#include "tests/client/scenes/world/gm_tools_fixture.h"

namespace {

constexpr const char* ANA = R"({"name": "Ana Lima", "level": 12, "zone_name": "Porto Velho"})";

class GmPlayerEditorTest : public GmToolsFixture {
  protected:
    void SetUp() override {
        GmToolsFixture::SetUp();
        // The table holds 252 usable items and one whose id contains a space, which is more than
        // the list of 200 can show.
        std::string items = R"({"items": [{"id": "faca", "name": "Faca", "tier": 1},
            {"id": "katana_liga", "name": "Katana de Liga", "tier": 4},
            {"id": "bad id", "name": "Quebrada"})";
        for (int i = 0; i < 250; ++i)
            items += R"(, {"id": "peca_)" + std::to_string(i) + R"(", "name": "Peça"})";
        table("items.json", items + "]}");
        std::string skills = R"({"skills": [)";
        for (int i = 0; i < 13; ++i)
            skills += std::string(i ? ", " : "") + R"({"id": "s)" + std::to_string(i) +
                      R"(", "name": "Skill"})";
        table("skills.json", skills + "]}");
        table("abilities.json", R"({"general": {"list": [{"id": "golpe", "name": "Golpe"}]}})");
        // The sandbox and the planned zone come first on purpose of the check below: the first
        // zone offered for travel has to be `floresta`.
        table("world.json", R"({"zones": [{"id": "sandbox"}, {"id": "lua", "planned": true},
                                          {"id": "floresta", "name": "Floresta"}]})");
    }
    GmPlayerEditor* open(const std::string& player = ANA) {
        // The text has to be a valid JSON object, because the parsed result is dereferenced
        // straight away.
        editor = GmPlayerEditor::open(screen, *JsonIo::parse_object(player));
        editor->changed.connect(editor, [this] { ++changes; });
        layout();
        return editor;
    }
    void press(const std::string& name) {
        auto* b = editor->find_child_as<Button>(name);
        ASSERT_NE(b, nullptr) << name;
        b->pressed.emit();
    }
    // The lines the stand-in carried out, without the player's name.
    std::vector<std::string> lines() {
        // A recorded command has the player's name, then ": ", then the line. Cutting two
        // characters past the start of the separator turns "Ana Lima: /curar" into "/curar".
        std::vector<std::string> out;
        for (const std::string& c : local.gm_tools().commands())
            out.push_back(c.substr(c.find(": ") + 2));
        return out;
    }
    template <class T>
    T* field(const std::string& name) {
        return editor->find_child_as<T>(name);
    }
    GmPlayerEditor* editor = nullptr;
    int changes = 0;
};

TEST_F(GmPlayerEditorTest, ButtonsSendTheirExactLinesForThePlayer) {
    record("gm_player_command");
    open();
    EXPECT_EQ(editor->title_text(), "Editar Ana Lima · Nv 12 · Porto Velho");
    EXPECT_EQ(field<NumberField>("LevelField")->whole(), 12);
    EXPECT_EQ(editor->output_text(), std::string(GmPlayerEditor::HINT));
    int pressed = 0;
    for (const char* b : {"Level-10", "Level+50", "LevelSet", "Attr_spd-1", "Attr_int+10",
                          "SkillSet", "Ability_golpe_5", "EditorCash", "EditorHeal", "EditorGodOn",
                          "EditorGodOff", "EditorSend"}) {
        // Each press waits for its own reply before the next, so the recorded order is the order
        // of this list.
        press(b);
        ++pressed;
        ASSERT_TRUE(wait([&] { return changes == pressed; })) << b;
    }
    // The values nobody typed are the fields' starting ones: "/nivel 12" is the player's own
    // level, and "/skill s0 30" is the first skill with the default amount.
    EXPECT_EQ(lines(),
              (std::vector<std::string>{"/nivel -10", "/nivel +50", "/nivel 12", "/atributo spd -1",
                                        "/atributo int +10", "/skill s0 30", "/habilidade golpe 5",
                                        "/cash +10000", "/curar", "/deus liga", "/deus desliga",
                                        "/tp floresta"}));
    // The player's name travels beside the command in the body, not inside the line.
    EXPECT_EQ(bodies().front(), (Json{{"name", "Ana Lima"}, {"command", "/nivel -10"}}));
    EXPECT_EQ(editor->output_text(), "/tp floresta");
    EXPECT_EQ(editor->output_color(), UiKit::GREEN);
}

TEST_F(GmPlayerEditorTest, TheLevelStartsAtThePlayersOrOneAndFieldsHoldTheirBounds) {
    open(R"({"name": "Sem Nivel"})");
    EXPECT_EQ(field<NumberField>("LevelField")->whole(), 1);
    // A player without a level starts at 1, and a missing zone leaves the title ending in its
    // separator.
    EXPECT_EQ(editor->title_text(), "Editar Sem Nivel · Nv 1 · ");
    field<NumberField>("LevelField")->line_edit()->set_text("99999999999999999999999");
    // The signal is emitted by hand, as typing would do. A number this long fits no integer type,
    // and the field has to hold it at 200.
    field<NumberField>("LevelField")->line_edit()->text_changed.emit("99999999999999999999999");
    EXPECT_EQ(field<NumberField>("LevelField")->whole(), 200);
    editor->_close();
    settle();
    open(R"({"level": 9000})");
    EXPECT_EQ(field<NumberField>("LevelField")->whole(), 200);
    // The level of 9000 is cut to 200 in the title as well as in the field, and a missing name
    // shows as "?".
    EXPECT_EQ(editor->title_text(), "Editar ? · Nv 200 · ");
}

TEST_F(GmPlayerEditorTest, TheItemListStopsAtTwoHundredInTableOrder) {
    open();
    // Every item but the one whose id would break the line, cut at 200.
    ASSERT_EQ(editor->item_ids().size(), 200u);
    EXPECT_EQ(editor->item_ids()[0], "faca");
    EXPECT_EQ(editor->item_ids()[2], "peca_0");
    // Two named items come first, so position 199 holds `peca_197`.
    EXPECT_EQ(editor->item_ids()[199], "peca_197");
    auto* search = field<LineEdit>("EditorItemSearch");
    search->set_text(" KATANA ");
    search->text_changed.emit(" KATANA ");
    EXPECT_EQ(editor->item_ids(), (std::vector<std::string>{"katana_liga"}));
    EXPECT_EQ(field<ScrollDropdown>("EditorItemPick")->get_item_text(0), "Katana de Liga (T4)");
    search->set_text("peça");
    search->text_changed.emit("peça");
    EXPECT_EQ(editor->item_ids().size(), 200u);
    // The cap applies after the filter: the two named items no longer match, so the 200 places run
    // from `peca_0` to `peca_199`.
    EXPECT_EQ(editor->item_ids().back(), "peca_199");
}

TEST_F(GmPlayerEditorTest, ItemLinesAndAnEmptyChoiceThatSendsNothing) {
    EXPECT_EQ(GmPlayerEditor::item_line("faca", 0, 0, 2, true), "/item faca comum 2 equipar");
    EXPECT_EQ(GmPlayerEditor::item_line("faca", 3, 5, 1, false), "/item faca epico +5 1");
    // Values outside the range are held, not refused: rarity 9 becomes the last one and an upgrade
    // of -1 is left out.
    EXPECT_EQ(GmPlayerEditor::item_line("faca", 9, -1, 1, false), "/item faca lendario 1");
    open();
    field<NumberField>("EditorQtyField")->set_value(2);
    // No item was picked by the test, so the line uses the first of the list, `faca`.
    press("EditorGiveEquip");
    ASSERT_TRUE(wait([&] { return changes == 1; }));
    // The quantity of 2 is not set again and has to survive the first gift.
    field<ScrollDropdown>("EditorRarityPick")->select(2);
    field<NumberField>("EditorUpgradeField")->set_value(3);
    press("EditorGive");
    ASSERT_TRUE(wait([&] { return changes == 2; }));
    EXPECT_EQ(lines(),
              (std::vector<std::string>{"/item faca comum 2 equipar", "/item faca raro +3 2"}));

    field<LineEdit>("EditorItemSearch")->set_text("nada disso");
    field<LineEdit>("EditorItemSearch")->text_changed.emit("nada disso");
    // A search without a match leaves no item to give, so the press is answered with a red word
    // and nothing reaches the server.
    press("EditorGive");
    settle();
    EXPECT_EQ(editor->output_text(), "Escolha um item.");
    EXPECT_EQ(editor->output_color(), UiKit::RED);
    EXPECT_EQ(lines().size(), 2u);
}

TEST_F(GmPlayerEditorTest, EverySkillGoesOneAfterTheOtherEachAfterTheLastReply) {
    // The counters are atomic because the handler can run on another thread than the test. `most`
    // keeps the highest number of requests seen at the same time.
    std::atomic<int> in_flight{0}, most{0};
    server->on_rpc("gm_player_command", [&](const StandinServer::RpcCall& call) {
        const int now = ++in_flight;
        most = std::max(most.load(), now);
        // Holding the reply back for a while gives a second request time to arrive and be counted,
        // if the editor sent one too early.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        auto reply = local.gm_tools().handle("gm_player_command", call);
        --in_flight;
        return reply;
    });
    // One refused line does not end the chain.
    local.gm_tools().fail_next_command();
    open();
    press("SkillAll");
    // The refused line is counted too: it gets a reply like the others, so thirteen skills give
    // thirteen changes.
    ASSERT_TRUE(wait([&] { return changes == 13; }));
    settle();
    std::vector<std::string> want;
    for (int i = 0; i < 13; ++i)
        want.push_back("/skill s" + std::to_string(i) + " 30");
    EXPECT_EQ(lines(), want);
    // One request at a time is the rule of the chain: the next skill goes out only after the last
    // reply.
    EXPECT_EQ(most.load(), 1);
    EXPECT_EQ(changes, 13);
    EXPECT_EQ(editor->output_text(), "/skill s12 30");
}

TEST_F(GmPlayerEditorTest, ClosingStopsTheChainAndLateRepliesChangeNothing) {
    server->on_rpc("gm_player_command", [&](const StandinServer::RpcCall& call) {
        // The delay keeps the chain busy, so that closing after three replies falls in the middle
        // of it.
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        return local.gm_tools().handle("gm_player_command", call);
    });
    open();
    press("SkillAll");
    ASSERT_TRUE(wait([&] { return changes >= 3; }));
    editor->_close();
    const int at_close = changes;
    const size_t sent = lines().size();
    // At 60 ms a reply, this wait would let about eight more lines through if the chain went on.
    settle(500);
    EXPECT_EQ(changes, at_close);
    // At most the line already on its way when the editor closed.
    EXPECT_LE(lines().size(), sent + 1);
    EXPECT_LT(lines().size(), 13u);

    changes = 0;
    open();
    editor->send("/curar");
    // The editor closes right after sending, so the reply finds it already closed and must not
    // raise `changed`.
    editor->_close();
    settle(300);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(screen->find_child_as<GmPlayerEditor>("GmPlayerEditor"), nullptr);
}

TEST_F(GmPlayerEditorTest, ADoubleTapSendsTwiceWithoutWaiting) {
    open();
    // Both presses come before any reply is handled. Single buttons do not queue as the skill
    // chain does, so both lines go out and both are answered.
    press("EditorHeal");
    press("EditorHeal");
    ASSERT_TRUE(wait([&] { return changes == 2; }));
    EXPECT_EQ(lines(), (std::vector<std::string>{"/curar", "/curar"}));
}

}  // namespace
