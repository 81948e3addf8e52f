// The game master's players tab against the stand-in: the rows and their gating, the filter
// that asks nothing, reloading, the player actions and their output, the newest load winning,
// a refused list, the double tap that sends twice, and the editor it opens.
#include "client/scenes/world/gm_players_tab.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "client/scenes/world/gm_player_editor.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "tests/client/scenes/world/gm_tools_fixture.h"

namespace {

// Drives the players tab of an open panel against an in-process server and compares the rows,
// texts, colours and requests that follow. A test first sets what the server will say (a canned
// answer, a role, a recorder or a handler), because open() already leads to the first load; open()
// then keeps the tab that press() and the checks use. Actions go out by emitting a row button's
// signal, and their effect is checked after waiting or settling. The server's count of gm_players
// calls tells whether a load took place.
class GmPlayersTabTest : public GmToolsFixture {
  protected:
    // Waits for rows or an error text, since a refused list gives no rows and a wait for rows
    // alone would fail.
    GmPlayersTab* open() {
        open_panel();
        tab = panel->players_tab();
        EXPECT_TRUE(wait([&] { return !tab->row_names().empty() || !tab->error_text().empty(); }));
        settle();
        return tab;
    }
    // Needs open() first, as tab is null until then. A missing button ends only this helper: the
    // calling test goes on.
    void press(const std::string& name, const std::string& button) {
        Button* b = tab->row_button(name, button);
        ASSERT_NE(b, nullptr) << name << " " << button;
        b->pressed.emit();
    }
    GmPlayersTab* tab = nullptr;
};

TEST_F(GmPlayersTabTest, OnlyAGameMasterHasTheTabAndEveryRoleHasTheEvents) {
    // The role in this status decides the tabs: the server still takes the caller for a "gm", as
    // SetUp left it.
    open_panel(status("tester"));
    EXPECT_EQ(panel->players_tab(), nullptr);
    EXPECT_EQ(panel->tab_names(),
              (std::vector<std::string>{"Personagem", "Itens", "Mundo", "Eventos"}));
    panel->_close();
    settle();
    open_panel();
    EXPECT_EQ(panel->tab_names(),
              (std::vector<std::string>{"Personagem", "Itens", "Mundo", "Jogadores", "Eventos"}));
}

TEST_F(GmPlayersTabTest, RowsShowTheRoleSwitchAndRestoreAsThePlayerAllows) {
    // Fields left out show the defaults: Ana has no role and counts as no game master, Dora gets
    // level 1 and an empty zone after the separator, Bruno and Carla are offline. The last two
    // entries are no objects and get no row.
    answer("gm_players", R"({"ok": true, "players": [
        {"name": "Ana", "online": true, "level": 12, "zone_name": "Porto"},
        {"name": "Bruno", "role": "gm", "temp_gm": true, "level": 30, "zone_name": "Mata"},
        {"name": "Dora", "role": "gm", "temp_gm": false, "online": true},
        {"name": "Carla", "snapshot": true, "level": 45, "zone_name": "Mina"}, 7, "x"]})");
    open();
    ASSERT_EQ(tab->row_names(), (std::vector<std::string>{"Ana", "Bruno", "Dora", "Carla"}));
    struct Case {
        const char* name;
        const char* text;
        const char* role;
        bool role_enabled;
        bool restore_enabled;
        bool online;
    };
    // Only temp_gm separates Bruno, whose role can be taken back, from Dora, whose button is
    // disabled and says why in its tooltip. Carla's snapshot enables Restore, adds "editado" and
    // turns the text gold.
    for (const Case& c :
         {Case{"Ana", "Ana · Nv 12 · Porto", "Tornar GM", true, false, true},
          Case{"Bruno", "Bruno · Nv 30 · Mata", "Tirar GM", true, false, false},
          Case{"Dora", "Dora · Nv 1 · ", "Tirar GM", false, false, true},
          Case{"Carla", "Carla · Nv 45 · Mina · editado", "Tornar GM", true, true, false}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tab->row_text(c.name), c.text);
        Button* role = tab->row_button(c.name, "GmRole");
        ASSERT_NE(role, nullptr);
        EXPECT_EQ(role->text(), c.role);
        EXPECT_EQ(role->is_disabled(), !c.role_enabled);
        EXPECT_EQ(role->tooltip_text(), c.role_enabled ? "" : "GM do administrador");
        EXPECT_EQ(tab->row_button(c.name, "Restore")->is_disabled(), !c.restore_enabled);
        auto* text = tab->row(c.name)->find_child_as<Label>("PlayerText");
        EXPECT_EQ(text->theme_color("font_color"),
                  std::string(c.name) == "Carla" ? UiKit::GOLD : UiKit::TEXT);
        EXPECT_FALSE(text->is_auto_translating());
        auto* dot = tab->row(c.name)->find_child_as<Label>("Online");
        EXPECT_EQ(dot->theme_color("font_color"), c.online ? UiKit::GREEN : UiKit::RED);
        EXPECT_EQ(dot->tooltip_text(), c.online ? "online" : "offline");
    }
}

TEST_F(GmPlayersTabTest, TheFilterAsksNothingAndRefreshAsksAgain) {
    open();
    // Taken once open() has settled, so the first load is already counted and a later rise means a
    // new request.
    const int64_t asked = server->rpc_count("gm_players");
    EXPECT_EQ(tab->row_names(), (std::vector<std::string>{"Ana Lima", "Bruno", "Carla"}));
    // The signal is emitted by hand with the same text. Spaces around it and letter case do not
    // count: "  ANA " still finds "Ana Lima".
    tab->filter_field()->set_text("  ANA ");
    tab->filter_field()->text_changed.emit("  ANA ");
    EXPECT_EQ(tab->row_names(), (std::vector<std::string>{"Ana Lima"}));
    // A match may lie inside the name: "ar" is in "Carla" but in neither of the others.
    tab->filter_field()->set_text("ar");
    tab->filter_field()->text_changed.emit("ar");
    EXPECT_EQ(tab->row_names(), (std::vector<std::string>{"Carla"}));
    // Gives a stray request time to reach the server; without it the unchanged count would prove
    // little.
    settle();
    EXPECT_EQ(server->rpc_count("gm_players"), asked);
    tab->find_child_as<Button>("GmPlayersReload")->pressed.emit();
    ASSERT_TRUE(wait([&] { return server->rpc_count("gm_players") == asked + 1; }));
    settle();
    // The filter holds over the new list.
    EXPECT_EQ(tab->row_names(), (std::vector<std::string>{"Carla"}));
}

TEST_F(GmPlayersTabTest, ActionsShowTheServersAnswerAndReloadWhateverItIs) {
    // Only the role calls are recorded, so the five actions below leave two bodies. The recorder
    // passes each call on to the local tools, whose state still changes.
    record("gm_player_gm");
    open();
    struct Case {
        const char* player;
        const char* button;
        const char* output;
        bool ok;
    };
    // The cases run in order on one server and their changes add up: the checks after the loop see
    // the sum of them. Carla is offline, so her teleport is the refused one.
    for (const Case& c : {Case{"Ana Lima", "GmRole", "Ana Lima agora é GM.", true},
                          Case{"Bruno", "GmRole", "Bruno não é mais GM.", true},
                          Case{"Carla", "Teleport", "Jogador offline.", false},
                          Case{"Ana Lima", "Teleport", "Ana Lima veio até você.", true},
                          Case{"Carla", "Restore", "Carla voltou a como era.", true}}) {
        SCOPED_TRACE(std::string(c.player) + " " + c.button);
        // Read before the press, so that the reload is seen as a rise even after the refused
        // teleport.
        const int64_t loads = server->rpc_count("gm_players");
        press(c.player, c.button);
        ASSERT_TRUE(wait([&] { return server->rpc_count("gm_players") > loads; }));
        settle();
        EXPECT_EQ(panel->output_text(), c.output);
        EXPECT_EQ(panel->output_color(), c.ok ? UiKit::GREEN : UiKit::RED);
    }
    const std::vector<Json> sent = bodies();
    ASSERT_EQ(sent.size(), 2u);
    // "on" carries the state wanted, the opposite of the one shown: true for Ana, who was no game
    // master, false for Bruno, who was.
    EXPECT_EQ(sent[0], (Json{{"name", "Ana Lima"}, {"on", true}}));
    EXPECT_EQ(sent[1], (Json{{"name", "Bruno"}, {"on", false}}));
    // The rows follow the server: Ana is a game master of this panel now, Bruno no more, and
    // Carla no longer edited.
    EXPECT_EQ(tab->row_button("Ana Lima", "GmRole")->text(), "Tirar GM");
    EXPECT_EQ(tab->row_button("Bruno", "GmRole")->text(), "Tornar GM");
    EXPECT_TRUE(tab->row_button("Carla", "Restore")->is_disabled());
    EXPECT_EQ(tab->row_text("Carla"), "Carla · Nv 40 · Mina Funda");
}

TEST_F(GmPlayersTabTest, ADoubleTapSendsTwice) {
    record("gm_player_teleport");
    open();
    // Nothing is pumped between the two presses, so the second goes out before the first answer
    // can be shown.
    press("Ana Lima", "Teleport");
    press("Ana Lima", "Teleport");
    ASSERT_TRUE(wait([&] { return bodies().size() == 2; }));
    settle();
    EXPECT_EQ(bodies()[0], bodies()[1]);
}

TEST_F(GmPlayersTabTest, ARefusedListShowsItsErrorNotAnEmptyList) {
    // Only the server's view of the caller changes. The panel still opens with a "gm" status, so
    // the tab exists and its load is refused.
    as_role("tester");
    open();
    EXPECT_TRUE(tab->row_names().empty());
    EXPECT_EQ(tab->error_text(), "Sem permissão para comandos de GM.");
    auto* error = tab->find_child_as<Label>("GmPlayersError");
    EXPECT_TRUE(error->is_visible());
    EXPECT_EQ(error->theme_color("font_color"), UiKit::RED);
    // Once the server answers again the error goes.
    as_role("gm");
    // Changing the role sends nothing by itself, so the list is asked for again by hand.
    tab->load();
    ASSERT_TRUE(wait([&] { return !tab->row_names().empty(); }));
    EXPECT_FALSE(error->is_visible());
}

TEST_F(GmPlayersTabTest, OnlyTheNewestLoadDraws) {
    std::atomic<int> calls{0};
    server->on_rpc("gm_players", [&](const StandinServer::RpcCall&) {
        // The first list is slow to come and older than the second.
        if (calls.fetch_add(1) == 1) {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            return StandinServer::Reply::ok(R"({"ok": true, "players": [{"name": "Velho"}]})");
        }
        return StandinServer::Reply::ok(R"({"ok": true, "players": [{"name": "Novo"}]})");
    });
    open();
    tab->load();
    tab->load();
    // The count rises before the sleep, so three calls may be reached while the slow reply is
    // still held back.
    ASSERT_TRUE(wait([&] { return calls.load() == 3; }));
    // Outlasts the 400 ms sleep, so the old list has time to come in; were it drawn, the row would
    // be "Velho".
    settle(700);
    EXPECT_EQ(tab->row_names(), (std::vector<std::string>{"Novo"}));
}

TEST_F(GmPlayersTabTest, EditOpensTheEditorOverThePanelAndItsChangesReload) {
    open();
    press("Ana Lima", "Edit");
    settle();
    auto* editor = dynamic_cast<GmPlayerEditor*>(tab->editor());
    ASSERT_NE(editor, nullptr);
    // The editor hangs from the screen beside the panel, so removing the panel's own children
    // would not remove it.
    EXPECT_EQ(editor->parent(), screen);
    EXPECT_EQ(editor->player_name(), "Ana Lima");
    const int64_t loads = server->rpc_count("gm_players");
    editor->send("/nivel 20");
    ASSERT_TRUE(wait([&] { return server->rpc_count("gm_players") > loads; }));
    settle();
    EXPECT_EQ(tab->row_text("Ana Lima"), "Ana Lima · Nv 20 · Porto Velho · editado");
    EXPECT_FALSE(tab->row_button("Ana Lima", "Restore")->is_disabled());
    // Closing the panel takes the editor with it.
    panel->_close();
    settle();
    // Looked up by name in the screen, because the editor pointer may be dangling by now.
    EXPECT_EQ(screen->find_child_as<GmPlayerEditor>("GmPlayerEditor"), nullptr);
}

}  // namespace
