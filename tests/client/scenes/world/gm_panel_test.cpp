// The game-master panel: the exact chat lines its buttons send, buttons that follow the
// server's status, the tester, sandbox and real-world variants, the output line that follows
// every system message, the item picker and its grid.
#include "client/scenes/world/gm_panel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/core/net.h"
#include "client/ui/number_field.h"
#include "client/ui/scroll_dropdown.h"
#include "engine/ui/button.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/scroll_area.h"
#include "engine/ui/tab_container.h"
#include "tests/client/scenes/screen_fixture.h"

namespace {

// A status listing every command of the vocabulary as available now.
Json full_status(const std::string& role = "gm", const std::string& realm = "world") {
    Json commands = Json::array();
    // Each entry holds just a name. Without a `coming_in` value a listed command counts as
    // available, so this status enables every button whose command is in the list.
    for (const char* name :
         {"quem",  "log",      "deus",     "invisivel", "velocidade", "curar", "vida",
          "nivel", "atributo", "skill",    "cash",      "item",       "sair",  "reset",
          "tempo", "sandbox",  "recursos", "tp",        "cidade",     "spawn", "limpar"})
        commands.push_back(Json{{"name", name}});
    return Json{{"ok", true}, {"role", role}, {"realm", realm}, {"commands", commands}};
}

// Tests here give the panel its status directly and read the sent command back from the output
// line, which shows it as "/nivel +5 …" while no answer has come. Answers are played by emitting
// `Net::system_message` by hand.
class GmPanelTest : public ScreenFixture {
  protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        // The rows cover the awkward cases: an item without a tier, a category the panel has no
        // name for, and an id with spaces that would read as an item, a rarity and an upgrade
        // inside a command line.
        table("items.json", R"({"items": [
            {"id": "faca", "name": "Faca", "category": "weapon", "tier": 1},
            {"id": "katana_liga", "name": "Katana de Liga", "category": "weapon", "tier": 4},
            {"id": "bandagem", "name": "Bandagem", "category": "consumable"},
            {"id": "tabua", "name": "Tábua", "category": "mystery_kind", "tier": 2},
            {"id": "faca lendario +10", "name": "Faca falsa", "category": "weapon"}]})");
        table("skills.json", R"({"skills": [
            {"id": "pericia_arco", "name": "Perícia: Arco e besta"},
            {"id": "coleta", "name": "Coleta"}]})");
        // Of these zones only three can be travelled to: the planned one and the sandbox itself
        // are left out, and the hidden one is listed with a "(caverna)" suffix.
        table("world.json", R"({"zones": [
            {"id": "cidade", "name": "Porto Velho"},
            {"id": "floresta_negra", "name": "Floresta Negra"},
            {"id": "mina", "name": "Mina Funda", "hidden": true},
            {"id": "lua", "name": "Lua", "planned": true},
            {"id": "sandbox", "name": "Sandbox"}]})");
        table("creatures.json",
              R"({"creatures": [{"id": "lobo", "name": "Lobo"}, {"id": "rato"}]})");
    }

    // This replaces `screen` and `panel` but does not remove earlier ones. A test that opens a
    // second time resets the scene tree first, so that searches cannot find the old panel.
    GmPanel* open(const Json& status = full_status()) {
        screen = SceneTree::instance().root()->add<Control>();
        screen->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
        screen->set_theme(UiKit::theme());
        panel = GmPanel::open(screen, status);
        settle();
        return panel;
    }
    // Frame and layout run twice, so that what the first layout leaves to the next frame is also
    // laid out before a test clicks or measures.
    void settle() {
        loop.frame();
        ui.update_layout();
        loop.frame();
        ui.update_layout();
    }
    template <class T = Control>
    T* named(std::string_view name) {
        // The search starts at the open panel, so null means that this panel did not build the
        // control.
        return find_name<T>(name, panel);
    }
    // Shows the page holding the control, scrolled to it.
    void reveal(Control* c) {
        // Each page is a scroll area. The walk up from the control finds the page that is its
        // ancestor, shows it, and settles before scrolling, because the scroll needs the positions
        // of a page that has been laid out. A control outside the pages is left where it is.
        for (const std::string& page : panel->tab_names()) {
            auto* area = dynamic_cast<ScrollArea*>(panel->tabs()->find_child(page, false));
            for (Node* up = c; up && area; up = up->parent()) {
                if (up != area) continue;
                panel->show_tab(page);
                settle();
                area->ensure_control_visible(c);
            }
        }
        settle();
    }
    // Clicks the button of that name as a person would and returns the output line.
    std::string press(std::string_view name) {
        auto* b = named<Button>(name);
        EXPECT_NE(b, nullptr) << name;
        if (!b) return "";
        reveal(b);
        EXPECT_TRUE(UiTester::click(b)) << name;
        return panel->output_text();
    }
    // The page is only made visible here: the text is searched for in the whole panel, and nothing
    // is scrolled. The caption therefore has to be unique enough, and the button within view, for
    // the click to land.
    std::string press_text(std::string_view text, std::string_view page) {
        panel->show_tab(page);
        settle();
        auto* b = find_text<Button>(text, panel);
        EXPECT_NE(b, nullptr) << text;
        if (!b) return "";
        EXPECT_TRUE(UiTester::click(b)) << text;
        return panel->output_text();
    }
    // Replaces what a number field holds with typed text (no Enter).
    void enter(std::string_view field, std::string_view text) {
        // A failed assertion here leaves only this helper, and the calling test goes on with the
        // field's old value.
        auto* f = named<NumberField>(field);
        ASSERT_NE(f, nullptr) << field;
        reveal(f);
        ASSERT_TRUE(UiTester::click(f->line_edit()));
        // Selecting everything makes the typed text replace the old number instead of being added
        // to it. As Enter is not pressed, the button that follows has to use the number as typed.
        f->line_edit()->select_all();
        ASSERT_TRUE(UiTester::type_text(f->line_edit(), text));
    }

    Control* screen = nullptr;
    GmPanel* panel = nullptr;
};

TEST_F(GmPanelTest, ButtonsSendTheirExactCommandLines) {
    open();
    ASSERT_NE(panel, nullptr);
    struct Case {
        const char* button;
        const char* field;  // typed into first, when set
        const char* typed;
        const char* line;
    };
    // The sign carries the meaning: "+2500" adds, "-2500" takes and a bare "2500" sets. Where a
    // case picks nothing from a list, the line uses its first entry, so `pericia_arco`, `cidade`
    // and `lobo` come from the order of the tables above.
    const Case cases[] = {
        {"Level+5", nullptr, nullptr, "/nivel +5"},
        {"Level-100", nullptr, nullptr, "/nivel -100"},
        {"CashAdd", "CashField", "2500", "/cash +2500"},
        {"CashTake", "CashField", "2500", "/cash -2500"},
        {"CashSet", "CashField", "2500", "/cash 2500"},
        {"LevelSet", "LevelField", "77", "/nivel 77"},
        {"Attr_spd-10", nullptr, nullptr, "/atributo spd -10"},
        {"Skill+1", nullptr, nullptr, "/skill pericia_arco +1"},
        {"SkillSet", "SkillField", "40", "/skill pericia_arco 40"},
        {"Speed3", nullptr, nullptr, "/velocidade 3"},
        {"Travel", nullptr, nullptr, "/tp cidade"},
        {"TierSet", "TierField", "3", "/cidade tier 3"},
        {"Spawn", "CountField", "4", "/spawn lobo 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        if (c.field) enter(c.field, c.typed);
        // The trailing " …" and the muted colour mark a line that was sent and not yet answered.
        EXPECT_EQ(press(c.button), std::string(c.line) + " …");
        EXPECT_EQ(panel->output_color(), UiKit::MUTED);
    }
    EXPECT_EQ(press_text("Deus: desliga", "Personagem"), "/deus desliga …");
    EXPECT_EQ(press_text("Vida", "Personagem"), "/vida 10 …");
    EXPECT_EQ(press_text("Renascer coleta", "Mundo"), "/recursos …");
    EXPECT_EQ(press_text("Quem sou", "Mundo"), "/quem …");

    // Another zone picked from the list travels there.
    auto* zones = named<ScrollDropdown>("ZonePick");
    ASSERT_NE(zones, nullptr);
    // The index counts the zones shown, so 0 is `cidade` and 1 is `floresta_negra`.
    zones->pick(1);
    EXPECT_EQ(press("Travel"), "/tp floresta_negra …");
}

TEST_F(GmPanelTest, GivingAnItemWritesRarityUpgradeOnlyAboveZeroAndQuantity) {
    open();
    // Nothing chosen: a red word and no line.
    EXPECT_EQ(press("GiveItem"), "Escolha um item na lista.");
    EXPECT_EQ(panel->output_color(), UiKit::RED);

    panel->show_tab("Itens");
    settle();
    auto* katana = named<Button>("Item_katana_liga");
    ASSERT_NE(katana, nullptr);
    ASSERT_TRUE(UiTester::click(katana));
    EXPECT_EQ(panel->chosen_item(), "katana_liga");
    EXPECT_NE(find_text("Katana de Liga (T4)", panel), nullptr);
    // Index 4 is shown as "Lendário", but the command line has to carry the plain word "lendario".
    named<ScrollDropdown>("RarityPick")->pick(4);
    EXPECT_EQ(named<ScrollDropdown>("RarityPick")->get_item_text(4), "Lendário");
    enter("UpgradeField", "5");
    enter("QtyField", "1");
    EXPECT_EQ(press("GiveItem"), "/item katana_liga lendario +5 1 …");

    // An upgrade of zero is left out entirely, so the quantity follows the rarity directly: "comum
    // 30", with no "+0" between them.
    enter("UpgradeField", "0");
    enter("QtyField", "30");
    named<ScrollDropdown>("RarityPick")->pick(0);
    EXPECT_EQ(press("GiveItem"), "/item katana_liga comum 30 …");

    // Typed numbers stay inside their fields.
    enter("UpgradeField", "99");
    enter("QtyField", "0");
    // The typed 99 is held to the highest upgrade, +10, and the typed 0 to the smallest quantity,
    // 1. The rarity is still the one picked before.
    EXPECT_EQ(press("GiveItem"), "/item katana_liga comum +10 1 …");
    // The static helper holds its own bounds, without any fields in front of it: rarity 9 becomes
    // the last one, "lendario", and an upgrade of -3 is written as none.
    EXPECT_EQ(GmPanel::item_line("faca", 9, -3, 2), "/item faca lendario 2");
}

TEST_F(GmPanelTest, UnavailableAndAnnouncedCommandsAreDisabledEverywhere) {
    // A null `coming_in` counts as absent, so `item` is available, but any other value announces
    // the command for later, even 0, so `cash` is not. Entries that are not objects are passed
    // over, which is why "log" as a bare string enables nothing. The very long name must not keep
    // the panel from opening.
    Json status{{"ok", true},
                {"role", "gm"},
                {"commands", Json::array({Json{{"name", "nivel"}},
                                          Json{{"name", "quem"}, {"coming_in", "v0.9"}},
                                          Json{{"name", "item"}, {"coming_in", nullptr}},
                                          Json{{"name", "cash"}, {"coming_in", 0}}, "log", 7,
                                          Json{{"name", std::string(200, 'x')}}})}};
    open(status);
    EXPECT_TRUE(panel->is_available("nivel"));
    EXPECT_TRUE(panel->is_available("item"));
    for (const char* off : {"quem", "log", "cash", "deus", "tp"})
        EXPECT_FALSE(panel->is_available(off)) << off;
    // Without this check the loop below would pass on an empty list.
    ASSERT_FALSE(panel->command_buttons().empty());
    // Every button is held to the same answer as `is_available()`, so a command reachable from
    // several tabs cannot be on in one and off in another.
    for (const GmPanel::CommandButton& c : panel->command_buttons()) {
        SCOPED_TRACE(c.button->text() + " / " + c.command);
        EXPECT_EQ(c.button->is_disabled(), !panel->is_available(c.command));
    }
    EXPECT_TRUE(find_text<Button>("Quem sou", panel)->is_disabled());
    EXPECT_TRUE(find_text<Button>("Registro", panel)->is_disabled());
    EXPECT_FALSE(named<Button>("Level+5")->is_disabled());

    // A disabled button sends nothing when clicked.
    const std::string before = panel->output_text();
    reveal(named<Button>("CashAdd"));
    // The result of the click is not checked, since what counts is that the output line stays as
    // it was.
    UiTester::click(named<Button>("CashAdd"));
    EXPECT_EQ(panel->output_text(), before);

    // A status without a list enables nothing, and still opens.
    SceneTree::instance().reset();
    // `commands` is a string here instead of an array, and the panel has to treat that as an empty
    // list.
    open(Json{{"ok", true}, {"role", "gm"}, {"commands", "all"}});
    for (const GmPanel::CommandButton& c : panel->command_buttons())
        EXPECT_TRUE(c.button->is_disabled()) << c.command;
}

TEST_F(GmPanelTest, TesterSandboxAndRealWorldVariants) {
    // Role and realm vary separately: the role gives the first half of the title, and the realm
    // gives the second half, its colour and which sandbox buttons exist.
    open(full_status("tester", "world"));
    EXPECT_FALSE(panel->is_game_master());
    EXPECT_EQ(panel->title_text(), "Testador · MUNDO REAL (comandos ficam registrados)");
    EXPECT_EQ(panel->title_color(), UiKit::RED);
    EXPECT_EQ(panel->tab_names(),
              (std::vector<std::string>{"Personagem", "Itens", "Mundo", "Eventos"}));
    panel->show_tab("Mundo");
    settle();
    EXPECT_NE(find_text("Entrar na sandbox", panel), nullptr);
    EXPECT_EQ(find_text("Sair da sandbox", panel), nullptr);
    auto* zones = named<ScrollDropdown>("ZonePick");
    ASSERT_NE(zones, nullptr);
    std::vector<std::string> shown;
    for (int64_t i = 0; i < zones->item_count(); ++i)
        shown.push_back(zones->get_item_text(i));
    // Order and filter together: the table order is kept, the planned zone and the sandbox are
    // gone, and the hidden zone carries its suffix.
    EXPECT_EQ(shown,
              (std::vector<std::string>{"Porto Velho", "Floresta Negra", "Mina Funda (caverna)"}));

    SceneTree::instance().reset();
    open(full_status("gm", "sandbox"));
    EXPECT_TRUE(panel->is_game_master());
    EXPECT_EQ(panel->title_text(), "Game Master · SANDBOX (nada vai para o mundo real)");
    EXPECT_EQ(panel->title_color(), UiKit::GOLD);
    panel->show_tab("Mundo");
    settle();
    struct Line {
        const char* button;
        const char* line;
    };
    for (const Line& l :
         {Line{"Sair da sandbox", "/sair …"}, Line{"Zerar sandbox", "/reset …"},
          Line{"Produção rápida", "/tempo rapido …"}, Line{"Produção normal", "/tempo normal …"},
          Line{"Renascer coleta", "/recursos …"}})
        EXPECT_EQ(press_text(l.button, "Mundo"), l.line);
    // In the sandbox the way in and the whole teleport section are not built at all, rather than
    // shown disabled.
    EXPECT_EQ(find_text("Entrar na sandbox", panel), nullptr);
    EXPECT_EQ(named("ZonePick"), nullptr);
    EXPECT_EQ(named("Travel"), nullptr);
    EXPECT_EQ(find_text("Teleporte (também dá para tocar numa zona no mapa-múndi)", panel),
              nullptr);
}

TEST_F(GmPanelTest, TheOutputLineFollowsEverySystemMessage) {
    open();
    EXPECT_EQ(panel->output_text(), std::string(GmPanel::HINT));
    EXPECT_EQ(panel->output_color(), UiKit::MUTED);
    Net& net = Net::instance();
    // The press leaves a waiting line behind, so the message that follows has something to
    // replace.
    press("Level+5");
    // The first argument tells success from refusal and picks green or red.
    net.system_message.emit(true, "Nível 6.", "Nível 6.");
    EXPECT_EQ(panel->output_text(), "Nível 6.");
    EXPECT_EQ(panel->output_color(), UiKit::GREEN);
    // A refusal is the server's own text, and a message that answers nothing still replaces it.
    net.system_message.emit(false, "Sem permissão para comandos de GM.",
                            "Sem permissão para comandos de GM.");
    EXPECT_EQ(panel->output_text(), "Sem permissão para comandos de GM.");
    EXPECT_EQ(panel->output_color(), UiKit::RED);
    // No command is waiting at this point, and a text of two lines has to arrive whole, line break
    // included.
    net.system_message.emit(true, "O servidor reinicia em 5 minutos.\nSalve o jogo.",
                            "O servidor reinicia em 5 minutos.\nSalve o jogo.");
    EXPECT_EQ(panel->output_text(), "O servidor reinicia em 5 minutos.\nSalve o jogo.");

    // Closed, the panel hears nothing more.
    int closed = 0;
    panel->closed.connect([&] { ++closed; });
    // Closing emits `closed` at once, before any frame has run.
    ASSERT_TRUE(panel->_close());
    EXPECT_EQ(closed, 1);
    // The message goes out before the frame in which the panel leaves the tree, the moment when a
    // leftover connection would still reach it.
    net.system_message.emit(true, "depois", "depois");
    loop.frame();
    EXPECT_EQ(find_name("GmPanel"), nullptr);
}

TEST_F(GmPanelTest, TheItemGridFiltersAndKeepsFourColumnsInANarrowWindow) {
    open();
    // An id that would add words to the command line is no id.
    EXPECT_EQ(panel->grid_items(),
              (std::vector<std::string>{"faca", "katana_liga", "bandagem", "tabua"}));
    auto* search = named<LineEdit>("ItemSearch");
    reveal(search);
    // Spaces around the text and its case are ignored, so "  KAT " finds `katana_liga`.
    ASSERT_TRUE(UiTester::type_text(search, "  KAT "));
    settle();
    EXPECT_EQ(panel->grid_items(), (std::vector<std::string>{"katana_liga"}));
    search->select_all();
    // The accent makes this match by name only: the id is `tabua`, which does not contain "tábua".
    UiTester::type_text(search, "tábua");
    EXPECT_EQ(panel->grid_items(), (std::vector<std::string>{"tabua"})) << "by the name";
    search->select_all();
    // Backspace deletes the selected text and so clears the search. Left in place, it would also
    // narrow the list in the type check below.
    UiTester::press_key(Key::BACKSPACE);

    // Types in order of first appearance; an unknown category shows its id.
    auto* types = named<ScrollDropdown>("TypePick");
    // Three categories occur among the usable items, and the entry for all types comes before
    // them, which makes four.
    ASSERT_EQ(types->item_count(), 4);
    EXPECT_EQ(types->get_item_text(0), "Todos os tipos");
    EXPECT_EQ(types->get_item_text(1), "Arma");
    EXPECT_EQ(types->get_item_text(2), "Consumível");
    EXPECT_EQ(types->get_item_text(3), "mystery_kind");
    types->pick(1);
    EXPECT_EQ(panel->grid_items(), (std::vector<std::string>{"faca", "katana_liga"}));

    // The columns follow the width the grid is given, never under four.
    for (auto [width, columns] :
         {std::pair{0.0f, 4}, {-5.0f, 4}, {131.0f, 4}, {165.0f, 5}, {330.0f, 10}, {1e30f, 3030}})
        EXPECT_EQ(GmPanel::item_columns(width), columns) << width;
    auto* area = named<ScrollArea>("ItemGridArea");
    ASSERT_NE(area, nullptr);
    for (Vec2 screen_size : {Vec2{200, 360}, Vec2{320, 360}, Vec2{900, 360}}) {
        ui.set_screen_size(screen_size);
        settle();
        SCOPED_TRACE(area->size().x);
        // The expected count is worked out from the width the area really got, so the check does
        // not depend on margins around the grid.
        EXPECT_EQ(panel->item_grid()->columns(), GmPanel::item_columns(area->size().x));
        // The grid must not ask for more than its area offers. The exception is an area under 132,
        // the width of four columns, where the minimum of four wins.
        EXPECT_LE(panel->item_grid()->combined_minimum_size().x, std::max(area->size().x, 132.0f));
    }
    // The loop ends on the widest screen, so this checks that the grid grew again after being
    // narrow.
    EXPECT_GT(panel->item_grid()->columns(), 10);
}

}  // namespace
