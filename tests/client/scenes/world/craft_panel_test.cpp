// The crafting panel: what the recipe cards offer and send against the bag and the skill
// levels, which recipes a zone offers, the filters and tabs, the progress row, the notices of
// finished items, and the workshop's repair and upgrade lists and the production-tool box.
#include "client/scenes/world/craft_panel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "client/core/account.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "engine/core/clock.h"
#include "engine/io/vfs.h"
#include "engine/ui/input_event.h"
#include "engine/ui/button.h"
#include "engine/ui/flow_container.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/progress_bar.h"
#include "engine/ui/ui_tester.h"
#include "engine/ui/vbox_container.h"
#include "tests/client/core/fake_socket.h"
#include "tests/client/ui/ui_kit_fixture.h"

namespace {

// Each test gets a small game world of its own: the constructor writes the data files, loads them
// and puts a fake socket into Net. Tests then set what the player carries, open the panel for a
// service, press its controls and read what went out with sent(). The character starts without a
// profession and in an ordinary zone, so a test changes just the part it is about.
class CraftPanelTest : public UiKitFixture {
  protected:
    // The files must be on disk before GameData loads them, and Net is reset before its fields are
    // filled so that nothing from an earlier test stays. The member fake is declared further down
    // but already exists here, because default member initialisers run before the constructor
    // body.
    CraftPanelTest() {
        // The rows are picked for their differences. The grenade is a consumable whose effect puts
        // it among the weapons; the two "chave" tools form one line for the mechanic by tier;
        // "alicate" is a tool with a speed bonus too, but for another profession.
        write_file("shared/data/items.json", R"({"items": [
            {"id": "faca", "name": "Faca", "category": "weapon", "tier": 1},
            {"id": "lanca", "name": "Lança", "category": "weapon", "tier": 2},
            {"id": "granada", "name": "Granada", "category": "consumable",
             "effect": {"area_damage": 10}},
            {"id": "bandagem", "name": "Bandagem", "category": "consumable"},
            {"id": "jaqueta", "name": "Jaqueta", "category": "armor", "tier": 1},
            {"id": "picareta", "name": "Picareta", "category": "tool"},
            {"id": "mochila", "name": "Mochila", "category": "backpack"},
            {"id": "pedra", "name": "Pedra", "category": "raw"},
            {"id": "couro", "name": "Couro", "category": "raw"},
            {"id": "ensopado", "name": "Ensopado", "category": "food"},
            {"id": "chave_1", "name": "Chave I", "category": "tool", "tier": 1,
             "used_by": "mecanico", "stats": {"craft_speed_pct": 10}},
            {"id": "chave_2", "name": "Chave II", "category": "tool", "tier": 2,
             "used_by": "mecanico", "stats": {"craft_speed_pct": 20}},
            {"id": "cadeira", "name": "Cadeira", "category": "furniture"},
            {"id": "alicate", "name": "Alicate", "category": "tool", "tier": 1,
             "used_by": "cozinheiro", "stats": {"craft_speed_pct": 15}}
        ]})");
        // Two stations share the service "oficina", so opening it gives two tabs, while "workshop"
        // has one station and needs none. The order counts: select_station(1) in the tab test
        // means "bancada".
        write_file("shared/data/stations.json", R"({"stations": [
            {"id": "workshop", "name": "Workshop", "building_service": "workshop",
             "skill": "workshop"},
            {"id": "oficina", "name": "Oficina do Campo", "building_service": "oficina",
             "skill": "mecanica", "profession": "mecanico"},
            {"id": "bancada", "name": "Bancada", "building_service": "oficina"}
        ]})");
        // "r_quebrada" asks for zero stones, to stand for a broken recipe. "r_chave_2" comes
        // before "r_chave_1" on purpose of the tool box test: the first tool offered has to be the
        // lower tier, which file order alone would not give.
        write_file("shared/data/recipes.json", R"({"recipes": [
            {"id": "r_faca", "station": "workshop", "output": ["faca", 1],
             "inputs": [["pedra", 2]], "time_s": 5, "min_skill": 1},
            {"id": "r_lanca", "station": "workshop", "output": ["lanca", 1],
             "inputs": [["pedra", 1]], "time_s": 8, "min_skill": 5},
            {"id": "r_granada", "station": "workshop", "output": ["granada", 2],
             "inputs": [["pedra", 1], ["couro", 1]]},
            {"id": "r_quebrada", "station": "workshop", "output": ["bandagem", 1],
             "inputs": [["pedra", 0]]},
            {"id": "r_ilha", "station": "workshop", "output": ["ensopado", 1],
             "inputs": [["pedra", 1]], "zone_only": "ilha_tutorial"},
            {"id": "r_outra_ilha", "station": "workshop", "output": ["ensopado", 1],
             "inputs": [["pedra", 1]], "zone_only": "floresta"},
            {"id": "r_jaqueta", "station": "oficina", "output": ["jaqueta", 1],
             "inputs": [["couro", 3]]},
            {"id": "r_chave_2", "station": "oficina", "output": ["chave_2", 1],
             "inputs": [["pedra", 4]], "min_skill": 1},
            {"id": "r_chave_1", "station": "oficina", "output": ["chave_1", 1],
             "inputs": [["pedra", 2]]},
            {"id": "r_cadeira", "station": "bancada", "output": ["cadeira", 1],
             "inputs": [["couro", 1]]}
        ]})");
        write_file("shared/data/vocations.json",
                   R"({"vocations": [{"id": "mecanico", "name": "Mecânico"}]})");
        // The list under skill "1" is read by the item's present level: an item at +0 uses its
        // first entry, 90, for the step to +1. With a maximum of 3, the jacket at +3 in the
        // upgrade test has no step left.
        write_file("shared/data/quality.json", R"({"upgrade": {
            "max_level": 3,
            "success_by_skill": {"1": [90, 80, 70]},
            "material_by_tier": {"leather": ["couro"], "metal": ["pedra"]},
            "no_recipe_qty": 2}})");
        // The tests pass these numbers straight to sent(), so changing an opcode here means
        // changing the matching sent(35), sent(40) and sent(42) calls as well.
        write_file("shared/data/protocol.json",
                   R"({"opcodes": {"CRAFT": 35, "UPGRADE": 40, "REPAIR": 42}})");
        GameData::instance().load();
        Net::reset();
        Net& net = Net::instance();
        net.socket = fake;
        net.match_id = "m1";
        net.zone_id = "cidade";
        Account::instance().character = Json{{"id", 1}, {"vocation", "sobrevivente"}};
    }
    // Account and Net are singletons that outlive the fixture. Without the resets the next test
    // would begin with this character, inventory and socket.
    ~CraftPanelTest() override {
        Account::reset();
        Net::reset();
    }

    // Lays out after a frame, so that the rows a redraw replaced are gone.
    void layout() {
        loop.frame();
        // The qualified name picks the base version; a plain layout() would call this method again
        // without end.
        UiKitFixture::layout();
    }
    // Adds a new host on every call and points panel at the newest one, so a test that opens twice
    // closes the first panel before. The size of 640 by 360 matters: it is the width at which the
    // column test expects two columns.
    CraftPanel* open(const std::string& service = "workshop") {
        Control* host = add_root<Control>();
        host->set_size({640, 360});
        panel = CraftPanel::open(host, service);
        layout();
        return panel;
    }
    // The id is that of the inventory row, which repair and upgrade send back, not that of the
    // item. The location decides whether the row counts as material: rows outside the bag do not.
    static Json row(int64_t id, const std::string& item, int64_t qty = 1,
                    const std::string& where = "bag") {
        return Json{{"id", id}, {"item_id", item}, {"qty", qty}, {"location", where}};
    }
    // Replaces the whole inventory rather than adding to it. The rows are stored before the signal
    // goes out, because an open panel redraws from Net when it hears it. It also works before
    // open(), as the panel reads the inventory when it is created.
    void carry(Json rows) {
        Net::instance().inventory = std::move(rows);
        Net::instance().inventory_changed.emit();
        layout();
    }
    // Keeps the order of sending, so back() is the latest message, which needs at least one to
    // exist. A payload that does not parse becomes an empty Json instead of being skipped, so the
    // number of messages stays true.
    std::vector<Json> sent(int64_t op) const {
        std::vector<Json> out;
        for (const FakeSocket::Sent& s : fake->sent)
            if (s.op_code == op) out.push_back(JsonIo::parse(s.data).value_or(Json()));
        return out;
    }
    // Returns null when the recipe is not listed, which is how the tests check that a filter hides
    // it. Look a card up again after each redraw, since a redraw replaces the cards and leaves old
    // pointers behind.
    Control* card(const std::string& recipe) const {
        return panel->list()->find_child_as<Control>("Recipe_" + recipe);
    }
    // The number belongs to the button's name, 1 or 5, and is not always the count it sends: with
    // material for three, the button of five sends three. Null when the card is missing.
    Button* make(const std::string& recipe, int n) const {
        Control* c = card(recipe);
        return c ? c->find_child_as<Button>("Make" + std::to_string(n) + "_" + recipe) : nullptr;
    }
    // Types into the search field as a player would.
    void search(const std::string& text) {
        panel->search()->set_text("");
        // The field is emptied first because typing adds to what is there. A failed ASSERT in a
        // void helper leaves only the helper, so the calling test would still run on.
        ASSERT_TRUE(UiTester::type_text(panel->search(), text));
        layout();
    }
    std::vector<std::string> list_texts() const { return UiTester::texts(panel->list()); }
    // Matches any part of a text, so a short word also finds a longer line. That makes the
    // negative checks strict: "Lança" must appear nowhere in the list.
    bool lists(const std::string& text) const {
        for (const std::string& t : list_texts())
            if (t.find(text) != std::string::npos) return true;
        return false;
    }

    // Shared with Net, and kept here so that a test can still read the messages whatever Net does
    // with its own pointer.
    std::shared_ptr<FakeSocket> fake = std::make_shared<FakeSocket>();
    // Not owned: the widget tree holds the panel. After _on_close() and a layout the pointer must
    // not be used until open() sets it again.
    CraftPanel* panel = nullptr;
};

// The category alone does not settle the group. A consumable with a throwing range or a trap goes
// with the weapons, but a trap set to false counts as no trap. An item without any category falls
// to the materials.
TEST_F(CraftPanelTest, ItemGroupsAndProductionTools) {
    struct Case {
        Json item;
        std::string group;
    } cases[] = {
        {Json{{"category", "weapon"}}, "armas"},
        {Json{{"category", "consumable"}, {"effect", {{"throw_range", 3}}}}, "armas"},
        {Json{{"category", "consumable"}, {"effect", {{"trap", true}}}}, "armas"},
        {Json{{"category", "consumable"}, {"effect", {{"trap", false}}}}, "consumiveis"},
        {Json{{"category", "backpack"}}, "armaduras"},
        {Json{{"category", "ammo"}}, "municao"},
        {Json{{"category", "furniture"}}, "moveis"},
        {Json::object(), "materiais"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CraftPanel::group_of(c.item), c.group) << c.item.dump();
    const Json tool{{"category", "tool"}, {"stats", {{"craft_speed_pct", 10}}}};
    EXPECT_FALSE(CraftPanel::_is_production_tool(tool));  // no "used_by" serves everyone
    Json own = tool;
    own["used_by"] = "mecanico";
    EXPECT_TRUE(CraftPanel::_is_production_tool(own));
    own["used_by"] = "todos";
    EXPECT_FALSE(CraftPanel::_is_production_tool(own));
}

// The result is the smallest share over all inputs, rounded down. Seven stones at two each make 3,
// with one left over; one stone and one leather make 1, as the single leather is the limit.
TEST_F(CraftPanelTest, TimesFromTheBagAndBrokenInputs) {
    const std::map<std::string, int64_t> bag{{"pedra", 7}, {"couro", 1}};
    struct Case {
        const char* inputs;
        int64_t times;
    } cases[] = {
        {R"([["pedra", 2]])", 3},
        {R"([["pedra", 1], ["couro", 1]])", 1},
        {R"([["pedra", 1], ["osso", 1]])", 0},
        {R"([])", 0},
        {R"([["pedra", 0]])", 0},
        {R"([["pedra", -1]])", 0},
        {R"([["pedra"]])", 0},
    };
    // From the third row on, zero is expected: a material the bag lacks, an empty input list, a
    // quantity of zero or below, and a pair without its quantity. An empty list must not count as
    // unlimited, and a zero must never reach the division.
    for (const Case& c : cases) {
        // The parse result is used without a check, so every literal in the table has to be valid
        // JSON even where its content is a broken recipe.
        const Json recipe{{"inputs", *JsonIo::parse(c.inputs)}};
        EXPECT_EQ(CraftPanel::times_from(recipe, bag), c.times) << c.inputs;
    }
}

TEST_F(CraftPanelTest, ButtonsSendWhatTheBagSuppliesAndFollowTheBagLive) {
    open();
    ASSERT_TRUE(make("r_faca", 1));
    EXPECT_TRUE(make("r_faca", 1)->is_disabled());
    EXPECT_TRUE(make("r_faca", 5)->is_disabled());
    // Two stacks in the bag add up to 4 + 2 = 6 stones, enough for three knives at two each. The
    // nine equipped stones are there to be ignored: counted in, they would make 15 stones and the
    // button of five would send 5.
    carry(Json::array({row(1, "pedra", 4), row(2, "pedra", 2), row(3, "pedra", 9, "equipped")}));
    // Emitting the signal runs the handlers directly, so the enabled state is asserted on its own
    // first. The button is looked up again because carry() redrew the list.
    ASSERT_FALSE(make("r_faca", 5)->is_disabled());
    make("r_faca", 5)->pressed.emit();
    make("r_faca", 1)->pressed.emit();
    const auto crafts = sent(35);
    ASSERT_EQ(crafts.size(), 2u);
    EXPECT_EQ(crafts[0], (Json{{"recipe_id", "r_faca"}, {"count", 3}}));
    EXPECT_EQ(crafts[1], (Json{{"recipe_id", "r_faca"}, {"count", 1}}));
    // A recipe with a material of no quantity is never offered as makeable.
    EXPECT_TRUE(make("r_quebrada", 1)->is_disabled());
}

TEST_F(CraftPanelTest, ARecipeAboveTheSkillIsRedAndDisabledButStillListed) {
    // Ten stones are far more than the one the spear needs, so the level alone can disable its
    // buttons. The grenade lacks leather, which is why the same filter hides it further down.
    carry(Json::array({row(1, "pedra", 10)}));
    open();
    panel->set_only_craftable(true);
    layout();
    Control* c = card("r_lanca");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->find_child_as<Label>("RecipeName")->theme_color("font_color"), UiKit::RED);
    EXPECT_EQ(c->find_child_as<Label>("RecipeLevel")->text(), "8 s · nível 5");
    EXPECT_TRUE(make("r_lanca", 1)->is_disabled());
    EXPECT_TRUE(make("r_lanca", 5)->is_disabled());
    // "Só o que dá" hides what the bag cannot supply, not what is too hard.
    EXPECT_FALSE(card("r_granada"));
    // Level 5 equals the recipe's minimum, so the limit is inclusive. Assigning the profile emits
    // nothing, hence the explicit redraw; make() then finds the new button, while c still points
    // at the old card.
    Net::instance().my_profile = Json{{"trade", {{"workshop", {{"level", 5}}}}}};
    panel->redraw();
    layout();
    EXPECT_FALSE(make("r_lanca", 1)->is_disabled());
}

// The rule works both ways: an ordinary zone hides every recipe bound to a zone, and the island
// shows just its own and hides the common ones. "r_outra_ilha" is bound to a third zone and so
// stays hidden in both places.
TEST_F(CraftPanelTest, ZoneOnlyRecipesShowOnlyOnTheTutorialIsland) {
    open();
    EXPECT_TRUE(card("r_faca"));
    EXPECT_FALSE(card("r_ilha"));
    EXPECT_FALSE(card("r_outra_ilha"));
    Net::instance().zone_id = "ilha_tutorial";
    panel->redraw();
    layout();
    EXPECT_TRUE(card("r_ilha"));
    EXPECT_FALSE(card("r_faca"));
    EXPECT_FALSE(card("r_outra_ilha"));
}

TEST_F(CraftPanelTest, ProfessionNoticeSkipsTheOwnerTheGameMasterAndTheIsland) {
    struct Case {
        Json character;
        std::string zone;
        bool notice;
    } cases[] = {
        {Json{{"id", 1}, {"vocation", "sobrevivente"}}, "cidade", true},
        {Json{{"id", 1}, {"vocation", "mecanico"}}, "cidade", false},
        {Json{{"id", 1}, {"vocation", "sobrevivente"}, {"gm_role", "gm"}}, "cidade", false},
        {Json{{"id", 1}, {"vocation", "sobrevivente"}}, "ilha_tutorial", false},
    };
    // The last case repeats the character of the first and changes only the zone, so the missing
    // notice there can come from nothing but the island. Character and zone are set before open(),
    // because the list is drawn on opening.
    for (const Case& c : cases) {
        Account::instance().character = c.character;
        Net::instance().zone_id = c.zone;
        open("oficina");
        auto* notice = panel->list()->find_child_as<Label>("ProfessionNotice");
        EXPECT_EQ(notice != nullptr, c.notice) << c.character.dump() << " " << c.zone;
        if (notice) {
            EXPECT_NE(notice->text().find("Mecânico"), std::string::npos);
        }
        // The layout runs the frame that removes the closed panel before the next round adds
        // another host.
        panel->_on_close();
        layout();
    }
}

TEST_F(CraftPanelTest, TabsGroupsAndTheTierStepper) {
    open("workshop");
    EXPECT_FALSE(panel->tabs()->is_visible());
    // Weapons and consumables (the broken bandage) besides "todos".
    EXPECT_TRUE(panel->group_bar()->is_visible());
    panel->_on_close();
    layout();
    open("oficina");
    EXPECT_TRUE(panel->tabs()->is_visible());
    // "Oficina do Campo" loses its tail on the tab.
    EXPECT_EQ(UiTester::texts(panel->tabs()).front(), "Oficina");
    // The jacket alone (tools are made in the box): a single group shows no bar.
    EXPECT_FALSE(panel->group_bar()->is_visible());
    // Its output is a production tool for the station's profession, so it is offered in the tool
    // box and kept off the cards, and it does not count when the groups for the bar are collected.
    EXPECT_FALSE(card("r_chave_1"));
    panel->set_group("armaduras");
    EXPECT_EQ(panel->group(), "armaduras");
    // The bench makes only furniture: the jackets' group is gone there.
    panel->select_station(1);
    EXPECT_EQ(panel->group(), "todos");
    EXPECT_TRUE(card("r_cadeira"));

    // Zero stands for all tiers and the stepper runs in a ring from 0 to 5: one step back from 0
    // gives 5, and one step forward from 5 gives 0 again.
    EXPECT_EQ(panel->tier(), 0);
    panel->step_tier(-1);
    EXPECT_EQ(panel->tier(), 5);
    panel->step_tier(1);
    EXPECT_EQ(panel->tier(), 0);
    panel->step_tier(1);
    EXPECT_EQ(panel->tier(), 1);
}

TEST_F(CraftPanelTest, FiltersBySearchTierAndTheEmptyLine) {
    open();
    // The spaces and capitals are deliberate: the search has to trim the text and ignore case to
    // find the spear.
    search("  LAN ");
    layout();
    EXPECT_TRUE(card("r_lanca"));
    EXPECT_FALSE(card("r_faca"));
    // The knife coming back shows that the emptied search no longer applies; the spear, of tier 2,
    // is now dropped by the tier filter instead.
    panel->search()->set_text("");
    panel->step_tier(1);
    layout();
    EXPECT_TRUE(card("r_faca"));
    EXPECT_FALSE(card("r_lanca"));
    EXPECT_TRUE(lists("Tier 1"));
    // Tier 1 is still chosen here, so both filters act together, and a list without matches shows
    // a line of text rather than nothing.
    search("zzz");
    layout();
    EXPECT_TRUE(lists("Nenhuma receita com esse filtro."));
}

// A width of 0 still gives one column, as a grid without columns could show nothing. At the 234
// pixels per column that 468 allows, a width of 2000 would hold eight, so the last case tests the
// upper limit of four.
TEST_F(CraftPanelTest, ColumnsHeldBetweenOneAndFour) {
    struct Case {
        float width;
        int cols;
    } cases[] = {{0, 1}, {237, 1}, {238, 1}, {468, 2}, {2000, 4}};
    for (const Case& c : cases)
        EXPECT_EQ(CraftPanel::columns_for(c.width), c.cols) << c.width;
}

TEST_F(CraftPanelTest, AWiderListRedrawsOnceWithMoreColumns) {
    open();
    const int before = panel->columns();
    EXPECT_EQ(before, 2);
    // The host is the control that open() added. Both it and the screen grow, so that neither
    // holds the other back.
    Control* host = dynamic_cast<Control*>(panel->parent());
    ui.set_screen_size({1280, 360});
    host->set_size({1280, 360});
    // The first layout gives the list its new width; the second runs the frame that clears the
    // replaced rows and lays out the new ones.
    layout();
    layout();
    EXPECT_EQ(panel->columns(), 4);
    // The grid is checked besides the panel's own figure, since the number could change without
    // the cards being drawn again.
    GridContainer* grid = nullptr;
    for (const auto& child : panel->list()->children())
        if (auto* g = dynamic_cast<GridContainer*>(child.get())) grid = g;
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->columns(), 4);
}

// "left" includes the piece being made, so the counter is count - left + 1: with 5 and 5 that is
// 1, with 5 and 2 it is 4. Without a count, the pieces left serve as the total, which gives 1/3.
TEST_F(CraftPanelTest, ProgressCountsDownBetweenStatesAndCancels) {
    EXPECT_EQ(CraftPanel::counter_text(Json{{"count", 5}, {"left", 5}}), "1/5");
    EXPECT_EQ(CraftPanel::counter_text(Json{{"left", 3}}), "1/3");
    EXPECT_EQ(CraftPanel::counter_text(Json{{"count", 5}, {"left", 2}}), "4/5");
    EXPECT_EQ(CraftPanel::counter_text(Json{{"count", 0}, {"left", 1}}), "1/1");
    // Hostile figures stay within bounds instead of overflowing.
    EXPECT_EQ(CraftPanel::counter_text(Json{{"count", INT64_MAX}, {"left", INT64_MIN}}),
              "2000000000001/1000000000000");
    open();
    EXPECT_TRUE(panel->cancel_button()->is_disabled());
    // The bar shows the share already done: 1000 ms left of 2000 gives 0.5. The run of 500 ms
    // below brings no new state, so the panel has to count down alone, to about 0.75; the limit of
    // 0.7 leaves room for the frame steps.
    Net::instance().craft_state.emit(Json{
        {"recipe_id", "r_faca"}, {"count", 5}, {"left", 5}, {"left_ms", 1000}, {"total_ms", 2000}});
    EXPECT_EQ(panel->progress_name()->text(), "Faca");
    EXPECT_EQ(panel->progress_counter()->text(), "1/5");
    EXPECT_NEAR(panel->progress_bar()->value(), 0.5, 1e-6);
    EXPECT_FALSE(panel->cancel_button()->is_disabled());
    loop.run_for(500);
    EXPECT_GT(panel->progress_bar()->value(), 0.7);
    panel->cancel_button()->pressed.emit();
    EXPECT_EQ(sent(35).back(), (Json{{"cancel", true}}));
    // A recipe missing from the data must not break the row, so its name becomes a question mark.
    Net::instance().craft_state.emit(Json{{"recipe_id", "sumiu"}, {"left", 2}});
    EXPECT_EQ(panel->progress_name()->text(), "?");
    Net::instance().craft_state.emit(Json{{"idle", true}});
    EXPECT_EQ(panel->progress_counter()->text(), "");
    EXPECT_TRUE(panel->cancel_button()->is_disabled());
    // The craft goes on at the server: closing sends nothing.
    const size_t before = fake->sent.size();
    panel->_on_close();
    layout();
    EXPECT_EQ(fake->sent.size(), before);
}

// Rarities outside the table are pulled to its ends before they pick a name and a colour: 7
// becomes 4 and -3 becomes 0. A missing quantity reads as 1, and an item unknown to the data is
// shown by its id.
TEST_F(CraftPanelTest, FinishedItemNoticeTakesTheClampedRarity) {
    struct Case {
        Json notice;
        std::string text;
        Color color;
    } cases[] = {
        {Json{{"item_id", "faca"}, {"qty", 2}, {"rarity", 7}}, "Pronto: 2× Faca (Lendário)",
         CraftPanel::RARITY_COLORS[4]},
        {Json{{"item_id", "osso"}, {"rarity", -3}}, "Pronto: 1× osso (Comum)",
         CraftPanel::RARITY_COLORS[0]},
        {Json{{"item_id", "faca"}, {"rarity", 2}}, "Pronto: 1× Faca (Raro)",
         CraftPanel::RARITY_COLORS[2]},
    };
    for (const Case& c : cases) {
        const auto [text, color] = CraftPanel::crafted_notice(c.notice);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(color, c.color);
    }
}

TEST_F(CraftPanelTest, WorkshopModesAndTheSkillAfterACraft) {
    open();
    EXPECT_TRUE(panel->mode_row()->is_visible());
    panel->set_mode("forge");
    layout();
    EXPECT_FALSE(panel->filter_row()->is_visible());
    EXPECT_FALSE(panel->group_bar()->is_visible());
    EXPECT_TRUE(lists("Forja: em breve."));
    // The finished item brings the new skill level with it, and the panel shows that level
    // although no profile was set.
    Net::instance().crafted.emit(
        Json{{"item_id", "faca"}, {"skill", {{"id", "workshop"}, {"level", 4}}}});
    EXPECT_EQ(panel->mode_level()->text(), "Nv 4");
    panel->set_mode("craft");
    EXPECT_TRUE(panel->filter_row()->is_visible());
}

// With a maximum of 30 the limits lie at 10 and 20, and each belongs to the better colour: 9 is
// red, 10 is gold, 19 is gold and 20 is green.
TEST_F(CraftPanelTest, DurabilityBarByThirds) {
    struct Case {
        int64_t now, max;
        Color color;
    } cases[] = {
        {10, 30, UiKit::GOLD}, {9, 30, UiKit::RED},    {0, 30, UiKit::RED},
        {19, 30, UiKit::GOLD}, {20, 30, UiKit::GREEN}, {30, 30, UiKit::GREEN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CraftPanel::durability_color(c.now, c.max), c.color) << c.now << "/" << c.max;
}

TEST_F(CraftPanelTest, RepairListsWornFirstWithNullAsFull) {
    // "Worn" means equipped here, not damaged. The jacket is in full condition and comes after the
    // knife in the inventory, yet it must be listed before it. The spear has no durability and no
    // price and must not appear.
    carry(Json::array({
        Json{{"id", 1},
             {"item_id", "faca"},
             {"location", "bag"},
             {"durability", 0},
             {"durability_max", 40},
             {"repair_coins", 30}},
        Json{{"id", 2},
             {"item_id", "jaqueta"},
             {"location", "equipped"},
             {"durability", nullptr},
             {"durability_max", 50},
             {"repair_coins", 5}},
        Json{{"id", 3}, {"item_id", "lanca"}, {"location", "bag"}, {"durability_max", 20}},
    }));
    open();
    panel->set_mode("repair");
    layout();
    const auto texts = list_texts();
    // Gives the place of a text in drawing order, so comparing two results compares their rows.
    // The whole text has to match, including the part that says the item is equipped.
    auto at = [&](const std::string& s) {
        return std::find(texts.begin(), texts.end(), s) - texts.begin();
    };
    EXPECT_LT(at("Durabilidade 50/50 · vestido"), at("Durabilidade 0/40"));
    EXPECT_FALSE(lists("Lança"));
    auto* knife = panel->list()->find_child_as<Control>("Owned_1");
    ASSERT_TRUE(knife);
    // The knife has 0 of 40 left, and its title turns red for it. The button then sends the id of
    // the inventory row, not "faca".
    EXPECT_EQ(knife->find_child_as<Label>("OwnedTitle")->theme_color("font_color"), UiKit::RED);
    knife->find_child_as<Button>("Mend_1")->pressed.emit();
    EXPECT_EQ(sent(42).back(), (Json{{"inventory_id", 1}}));
    carry(Json::array());
    EXPECT_TRUE(lists("Nada precisa de conserto."));
}

TEST_F(CraftPanelTest, UpgradeLeavesTheItemOutOfItsOwnMaterials) {
    // What a step gives depends on the level reached and on the category: level 3 of a tool gives
    // durability, level 4 of a weapon or armour gives defence, and level 4 of a backpack adds
    // nothing to the line.
    EXPECT_EQ(CraftPanel::upgrade_gain(3, "tool"), "mais durabilidade");
    EXPECT_EQ(CraftPanel::upgrade_gain(4, "weapon"), "+1 de defesa");
    EXPECT_EQ(CraftPanel::upgrade_gain(4, "armor"), "+1 de defesa");
    EXPECT_EQ(CraftPanel::upgrade_gain(4, "backpack"), "");
    // An item cannot pay for its own upgrade. With three stones in the bag, raising one of them
    // leaves 2; if the stone is equipped it was never in that count, so 3 remain. Leather is not
    // in the bag at all, and the result stays at 0 instead of falling to -1.
    const std::map<std::string, int64_t> bag{{"pedra", 3}};
    EXPECT_EQ(CraftPanel::upgrade_material_count("pedra", row(1, "pedra"), bag), 2);
    EXPECT_EQ(CraftPanel::upgrade_material_count("pedra", row(1, "pedra", 1, "equipped"), bag), 3);
    EXPECT_EQ(CraftPanel::upgrade_material_count("pedra", row(1, "faca"), bag), 3);
    EXPECT_EQ(CraftPanel::upgrade_material_count("couro", row(1, "couro"), bag), 0);

    Json top = row(5, "jaqueta", 1, "equipped");
    top["upgrade"] = 3;
    Json two = row(6, "picareta", 2);
    carry(Json::array({row(4, "faca"), top, two, row(7, "pedra", 2)}));
    open();
    panel->set_mode("upgrade");
    layout();
    auto* knife = panel->list()->find_child_as<Control>("Owned_4");
    ASSERT_TRUE(knife);
    EXPECT_EQ(knife->find_child_as<Label>("OwnedLine")->text(),
              "Para +1 · chance 90% · mais durabilidade · na mochila");
    // The knife's recipe takes two stones and the bag holds two.
    EXPECT_FALSE(knife->find_child_as<Button>("Raise_4")->is_disabled());
    knife->find_child_as<Button>("Raise_4")->pressed.emit();
    EXPECT_EQ(sent(40).back(), (Json{{"inventory_id", 4}}));
    auto* jacket = panel->list()->find_child_as<Control>("Owned_5");
    ASSERT_TRUE(jacket);
    EXPECT_EQ(jacket->find_child_as<Label>("OwnedTitle")->text(), "Jaqueta +3");
    EXPECT_FALSE(jacket->find_child_as<Button>("Raise_5"));
    EXPECT_TRUE(lists("No máximo · vestido"));
    // A stack is not one item to upgrade.
    EXPECT_FALSE(panel->list()->find_child_as<Control>("Owned_6"));
}

TEST_F(CraftPanelTest, ToolBoxOffersTheNextToolOfTheLine) {
    Account::instance().character = Json{{"id", 1}, {"vocation", "mecanico"}};
    // Two stones pay for the first tool but not for the second, which takes four, so the same bag
    // shows the button both enabled and disabled.
    carry(Json::array({row(1, "pedra", 2)}));
    struct Case {
        std::string installed;
        std::string button;  // "" for none
        bool top;
    } cases[] = {
        {"", "Produzir", false},
        {"alicate", "Produzir", false},  // another profession's tool is not in the line
        {"chave_1", "Melhorar", false},
        {"chave_2", "", true},
    };
    for (const Case& c : cases) {
        Net::instance().my_profile =
            c.installed.empty()
                ? Json::object()
                : Json{{"station_tools", {{"oficina", {{"item_id", c.installed}}}}}};
        open("oficina");
        HBoxContainer* box = panel->tool_box();
        EXPECT_TRUE(box->is_visible()) << c.installed;
        // This local hides the fixture's make() for the rest of the loop body. It is null in the
        // last case, where the line is complete and a label takes the button's place.
        auto* make = box->find_child_as<Button>("ToolMake");
        EXPECT_EQ(make ? make->text() : "", c.button) << c.installed;
        EXPECT_EQ(box->find_child_as<Label>("ToolTop") != nullptr, c.top) << c.installed;
        if (c.installed.empty()) {
            // The first tool takes two stones, which the bag holds.
            ASSERT_TRUE(make);
            EXPECT_FALSE(make->is_disabled());
            // The extra "station_tool" flag is what sets this message apart from an ordinary craft
            // of the same recipe.
            make->pressed.emit();
            EXPECT_EQ(sent(35).back(),
                      (Json{{"recipe_id", "r_chave_1"}, {"count", 1}, {"station_tool", true}}));
        }
        if (c.installed == "chave_1") {
            EXPECT_TRUE(make->is_disabled());  // the next tool needs four stones
        }
        panel->_on_close();
        layout();
    }
    // The profile of the last case is still in place, and with it the box was visible a moment
    // ago, so the zone alone hides it.
    Net::instance().zone_id = "ilha_tutorial";
    open("oficina");
    EXPECT_FALSE(panel->tool_box()->is_visible());
}

TEST_F(CraftPanelTest, TheGuideShowsByItselfOnceAndEscapeClosesOneScreenAtATime) {
    // That the guide was seen is remembered in a file among the user's data, so a file left by
    // another test would keep the guide from showing by itself.
    std::filesystem::remove(Vfs::instance().user_root() / std::string(Lang::SAVE));
    write_file("shared/data/guides.json",
               R"({"workshop": {"pages": [{"title": "Oficina", "text": "Faça e conserte."}]}})");
    open();
    EXPECT_TRUE(UiTester::find_by_text("Faça e conserte.", panel));
    // The first press closes the guide and leaves the panel in the tree; only the second one
    // closes the panel. If one press reached both, the player would lose the screen behind the
    // guide.
    UiTester::press_key(Key::ESCAPE);
    layout();
    EXPECT_FALSE(UiTester::find_by_text("Faça e conserte.", panel));
    ASSERT_TRUE(panel->is_inside_tree());
    bool closed = false;
    panel->closed.connect(panel, [&closed] { closed = true; });
    UiTester::press_key(Key::ESCAPE);
    layout();
    EXPECT_TRUE(closed);
    // Seen once by this character: the next opening goes straight to the recipes, and help
    // still opens the pages on demand.
    open();
    EXPECT_FALSE(UiTester::find_by_text("Faça e conserte.", panel));
    ASSERT_TRUE(panel->_has_help());
    panel->_on_help();
    layout();
    EXPECT_TRUE(UiTester::find_by_text("Faça e conserte.", panel));
}

}  // namespace
