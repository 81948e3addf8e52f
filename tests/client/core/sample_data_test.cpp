// The sample world in shared/data: every table loads, the ids that one table names in another
// exist, and the realtime op codes agree with the captured exchanges.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "engine/core/log.h"
#include "engine/io/json.h"
#include "engine/io/vfs.h"
#include "veldrun/build_settings.h"

namespace {

// Loads the real tables from the source tree into the GameData singleton, then starts Lang with a
// fixed Portuguese locale. The data root and the log sink must be in place before gd.load, so that
// it reads the right tables and its complaints reach log. Since GameData, Lang, Vfs and the sink
// are shared by the whole process, TearDown resets or restores each of them; skipping one would
// leak sample data or a dead sink into the next test.
class SampleData : public testing::Test {
  protected:
    void SetUp() override {
        _old_root = Vfs::instance().data_root();
        Vfs::instance().set_data_root(VELDRUN_SOURCE_DIR);
        _old_sink =
            Log::set_sink([this](Log::Level, std::string_view line) { log.emplace_back(line); });
        gd.load();
        // A fixed locale keeps the outcome independent of the language set on the machine that
        // runs the tests.
        Lang::instance().set_locale_source([] { return std::string("pt_BR"); });
        Lang::instance().start();
    }
    void TearDown() override {
        Lang::instance().reset();
        Lang::instance().set_locale_source(nullptr);
        gd.reset();
        // The sink holds a pointer to this fixture and must be gone before the fixture is.
        Log::set_sink(_old_sink);
        Vfs::instance().set_data_root(_old_root);
    }

    // A set drops repeats, so comparing its size with that of the list also reveals duplicate ids.
    static std::set<std::string> ids(const Json& list) {
        std::set<std::string> out;
        for (const Json& e : list)
            out.insert(jstr(e, "id"));
        return out;
    }
    static std::set<std::string> keys(const Json& obj) {
        std::set<std::string> out;
        for (auto it = obj.begin(); it != obj.end(); ++it)
            out.insert(it.key());
        return out;
    }
    // Records a failure naming the table and the id when the id is not in the set.
    static void expect_in(const std::set<std::string>& set, const std::string& id,
                          const char* what) {
        // Uses EXPECT and not ASSERT, so the test goes on and one run can report several broken
        // references.
        EXPECT_TRUE(set.count(id)) << what << ": " << id;
    }

    GameData& gd = GameData::instance();
    std::vector<std::string> log;

  private:
    std::filesystem::path _old_root;
    Log::Sink _old_sink;
};

}  // namespace

TEST_F(SampleData, EveryTableLoadsWithoutALogLine) {
    // The streamed message is evaluated only when the check fails. At that point log has at least
    // one line, so front() is valid.
    EXPECT_TRUE(log.empty()) << log.front();
    for (const Json* list : {&gd.items, &gd.creatures, &gd.cities, &gd.vocations, &gd.skills,
                             &gd.recipes, &gd.stations, &gd.tutorial_steps}) {
        EXPECT_GE(list->size(), 2u);
    }
    EXPECT_EQ(jarr(gd.story, "acts").size(), 2u);
    EXPECT_GE(gd.story_step_count(), 4u);
    // Reads the files again through Vfs instead of looking at gd, so a table that is there but
    // holds an empty object is caught here.
    for (const char* table :
         {"light.json", "atmosphere.json", "item_rules.json", "quality.json", "combat.json",
          "housing.json", "missions.json", "dropship.json", "wiki.json", "abilities.json",
          "gathering.json", "protocol.json", "appearance.json", "costumes.json", "autoplay.json",
          "character.json", "world.json", "npcs.json", "story.json"}) {
        SCOPED_TRACE(table);
        auto text = Vfs::instance().read_data(std::string(GameData::DATA_DIR) + table);
        // Ends the test if the file cannot be read, because the next line dereferences text.
        ASSERT_TRUE(text);
        EXPECT_GT(JsonIo::parse_object(*text)->size(), 0u);
    }
}

TEST_F(SampleData, OpCodesMatchTheCapturesAndEveryMessageHasItsOwn) {
    // The captured exchanges: STEP 1, WELCOME 2, MOVED 3, PING 9, PONG 10.
    EXPECT_EQ(gd.opcode("STEP"), 1);
    EXPECT_EQ(gd.opcode("WELCOME"), 2);
    EXPECT_EQ(gd.opcode("MOVED"), 3);
    EXPECT_EQ(gd.opcode("PING"), 9);
    EXPECT_EQ(gd.opcode("PONG"), 10);
    // Six names stand in both groups: ABILITY, GROUND, HOUSE, DROPSHIP, FIELD and STORY. They use
    // one number for both directions.
    const char* names[] = {
        // sent
        "SAY", "STEP", "ATTACK", "GATHER", "GROUP_INVITE", "GROUP_ANSWER", "GROUP_LEAVE",
        "DUEL_INVITE", "DUEL_ANSWER", "TRADE_INVITE", "TRADE_ANSWER", "TRADE_OFFER",
        "TRADE_CONFIRM", "TRADE_CANCEL", "ABILITY", "ABILITY_UP", "CRAFT", "USE_ITEM", "DISCARD",
        "UPGRADE", "EQUIP", "REPAIR", "CORPSE", "GROUND", "HOUSE", "DROPSHIP", "FIELD", "STORY",
        "NPC_ACTION", "SET_ATTRS", "PING",
        // received
        "MOVED", "WELCOME", "ZONE_TRANSFER", "PLAYER_JOINED", "PLAYER_LEFT", "SAID",
        "CREATURE_APPEAR", "CREATURE_VANISH", "SYSTEM", "HIT", "DIED", "STATS", "CORPSES", "GROUND",
        "HOUSE", "ABILITY_FX", "CORPSE_ITEMS", "LOOT", "INVENTORY", "PROFILE", "WEATHER", "SKILLS",
        "TRAP", "NODE", "GATHERED", "CRAFT_STATE", "CRAFTED", "ABILITY", "GROUP", "GROUP_INVITED",
        "RIFT", "FIELD", "DROPSHIP", "TUTORIAL", "STORY", "DUEL_INVITED", "DUEL", "TRADE_INVITED",
        "TRADE", "EVENT", "ACT", "ANNOUNCE", "PONG"};
    // The set merges the shared names: 31 sent and 43 received make 74, less the 6 repeats gives
    // 68.
    std::set<std::string> unique(std::begin(names), std::end(names));
    std::set<int64_t> numbers;
    for (const std::string& name : unique) {
        int64_t op = gd.opcode(name);
        EXPECT_GE(op, 0) << name;
        numbers.insert(op);
    }
    EXPECT_EQ(unique.size(), 68u);
    // Two names with the same number would add one entry to numbers and make it smaller than
    // unique.
    EXPECT_EQ(numbers.size(), unique.size());  // each name its own number
    // Catches an opcode that is in the protocol table but not in the list above. A new message
    // therefore needs its name here, its table entry and a higher count than 68.
    EXPECT_EQ(jobj(gd.protocol, "opcodes").size(), unique.size());
}

TEST_F(SampleData, IdsNamedAcrossTablesExist) {
    // The id sets are collected once, and the rest of the test checks references against them.
    // Some tables are lists of entries with an "id", others are objects whose keys are the ids,
    // hence the two helpers.
    const auto items = ids(gd.items), zones = ids(jarr(gd.world, "zones"));
    const auto vocations = ids(gd.vocations), stations = ids(gd.stations), skills = ids(gd.skills);
    const auto kinds = keys(jobj(gd.npcs, "kinds")), bands = keys(jobj(gd.world, "bands"));
    const auto regions = ids(jarr(gd.world, "regions"));
    std::set<std::string> steps;
    for (Json* s : gd.story_steps())
        steps.insert(jstr(*s, "id"));

    for (const Json* list : {&gd.items, &gd.creatures, &gd.cities, &gd.vocations}) {
        EXPECT_EQ(ids(*list).size(), list->size()) << "ids are unique within a table";
    }
    for (const Json& r : gd.recipes) {
        expect_in(stations, jstr(r, "station"), "recipe station");
        // Outputs and inputs are arrays with the item id in first place. Loot, house costs, story
        // items and tutorial items follow the same layout further down.
        expect_in(items, as_str(r["output"][0]), "recipe output");
        for (const Json& in : jarr(r, "inputs"))
            expect_in(items, as_str(in[0]), "recipe input");
    }
    for (const Json& s : gd.stations) {
        expect_in(skills, jstr(s, "skill"), "station skill");
        // The profession is optional, so an empty one is skipped; a name that is given must exist.
        if (!jstr(s, "profession").empty()) expect_in(vocations, jstr(s, "profession"), "station");
    }
    for (const Json& c : gd.creatures) {
        for (const Json& z : jarr(c, "habitat"))
            expect_in(zones, as_str(z), "habitat");
        for (const Json& l : jarr(c, "loot"))
            expect_in(items, as_str(l[0]), "loot");
    }
    for (const Json& c : gd.cities)
        expect_in(zones, jstr(c, "zone"), "city zone");
    for (const Json& z : jarr(gd.world, "zones")) {
        expect_in(bands, jstr(z, "band"), "zone band");
        expect_in(regions, jstr(z, "region"), "zone region");
        // A band has to be known in two places: among the world's bands, and in area_levels, which
        // supplies its level range.
        EXPECT_TRUE(jhas(gd.area_levels, jstr(z, "band"))) << "level range of " << jstr(z, "band");
    }
    // The loop calls jobj separately for begin and end. The two iterators can be compared only
    // because both calls refer to the same object.
    for (auto it = jobj(gd.light, "items").begin(); it != jobj(gd.light, "items").end(); ++it) {
        expect_in(items, it.key(), "light");
        for (const std::string& fuel : keys(jobj(it.value(), "fuel")))
            expect_in(items, fuel, "fuel");
    }
    const Json& upgrade = jobj(gd.quality, "upgrade");
    // Both material lines must have exactly five entries, so adding or removing a tier means
    // changing this count too.
    for (const char* line : {"leather", "metal"}) {
        const Json& materials = jarr(jobj(upgrade, "material_by_tier"), line);
        EXPECT_EQ(materials.size(), 5u);
        for (const Json& m : materials)
            expect_in(items, as_str(m), "upgrade material");
    }
    expect_in(zones, jstr(gd.housing, "zone"), "housing zone");
    for (const Json& slot : jarr(gd.housing, "main_slots")) {
        for (const Json& i : jarr(slot, "items"))
            expect_in(items, as_str(i), "house slot");
    }
    for (const Json& w : jarr(gd.housing, "workshops"))
        expect_in(stations, jstr(w, "station"), "workshop");
    const Json& costs = jobj(gd.housing, "costs");
    // Costs are nested three deep: each key holds tiers, each tier holds pairs, and each pair
    // starts with an item id.
    for (auto it = costs.begin(); it != costs.end(); ++it) {
        for (const Json& tier : it.value()) {
            for (const Json& pair : tier)
                expect_in(items, as_str(pair[0]), "house cost");
        }
    }
    const Json& nodes = jobj(gd.gathering, "node_kinds");
    for (auto it = nodes.begin(); it != nodes.end(); ++it) {
        // A node kind without a tool is allowed and passes unchecked.
        std::string tool = jstr(it.value(), "tool");
        if (!tool.empty()) expect_in(items, tool, "gathering tool");
    }
    const Json& rules = jobj(gd.item_rules, "equip_requirements");
    for (const Json& i : jarr(rules, "starter"))
        expect_in(items, as_str(i), "starter");
    // The part name selects the table and also serves as the label in the failure message.
    for (const char* part : {"weapon_by_family", "armor_by_class"}) {
        const Json& m = jobj(rules, part);
        for (auto it = m.begin(); it != m.end(); ++it)
            expect_in(skills, jstr(it.value(), "skill"), part);
    }
    for (const std::string& v : keys(jobj(gd.abilities, "professions")))
        expect_in(vocations, v, "abilities");
    for (Json* s : gd.story_steps()) {
        if (jhas(*s, "npc")) expect_in(kinds, jstr(*s, "npc"), "story npc");
        for (const Json& i : jarr(*s, "items"))
            expect_in(items, as_str(i[0]), "story item");
    }
    // The radio refers to a story step by id, so renaming that step must be followed here. The
    // lit_after values of the npc kinds below depend on step ids in the same way.
    expect_in(steps, jstr(jobj(gd.story, "radio"), "antenna_after"), "radio");
    for (const std::string& i : keys(jobj(gd.story, "item_texts")))
        expect_in(items, i, "item text");
    for (auto it = jobj(gd.npcs, "kinds").begin(); it != jobj(gd.npcs, "kinds").end(); ++it) {
        if (jhas(it.value(), "lit_after"))
            expect_in(steps, jstr(it.value(), "lit_after"), "lit_after");
    }
    EXPECT_TRUE(kinds.count("mercador"));
    for (const std::string& k : keys(jobj(gd.missions, "npcs")))
        expect_in(kinds, k, "missions");
    for (const Json& band : jarr(gd.dropship, "bands")) {
        for (const Json& z : jarr(band, "zones")) {
            // "@city" is a marker in the list and not a zone id, so it is let through.
            if (as_str(z) != "@city") expect_in(zones, as_str(z), "dropship");
        }
    }
    for (const Json& t : gd.tutorial_steps) {
        for (const Json& i : jarr(t, "items"))
            expect_in(items, as_str(i[0]), "tutorial item");
    }
    for (const Json& it : gd.items) {
        // Most links of this sort are optional: an item without used_by, or a costume without a
        // vocation below, is accepted.
        if (!jstr(it, "used_by").empty()) expect_in(vocations, jstr(it, "used_by"), "used_by");
    }
    for (const Json& c : jarr(gd.costumes, "costumes")) {
        if (!jstr(c, "vocation").empty()) expect_in(vocations, jstr(c, "vocation"), "costume");
    }
    // Guides that the client opens by id, and a crafting guide per production service.
    for (const char* g : {"apresentacao_ilha", "apresentacao_cidade", "atributos"}) {
        EXPECT_FALSE(gd.guide(g).empty()) << g;
    }
    // The guide is looked up by the station's building_service and not by its id, so a new service
    // needs a guide of that name.
    for (const Json& s : gd.stations)
        EXPECT_FALSE(gd.guide(jstr(s, "building_service")).empty());
    for (const Json& page : jarr(jobj(gd.housing, "guide"), "pages")) {
        for (const Json& i : jarr(page, "items"))
            expect_in(items, as_str(i), "guide item");
    }
}

TEST_F(SampleData, TheWorldGridPlacesKnownZonesOnDistinctCellsAndLinksKnownZones) {
    auto text = Vfs::instance().read_data("shared/data/world_grid.json");
    ASSERT_TRUE(text);
    auto grid = JsonIo::parse_object(*text);
    ASSERT_TRUE(grid);
    const auto zones = ids(jarr(gd.world, "zones"));
    // Holds the cells used so far. Inserting a pair that is already there returns false in second,
    // which is how two zones on one cell are found.
    std::set<std::pair<int, int>> taken;
    for (const auto& [zone, cell] : jobj(*grid, "cells").items()) {
        expect_in(zones, zone, "grid cell");
        // The shape is checked first and stops the test, because the next line indexes both
        // elements and reads them as integers.
        ASSERT_TRUE(cell.is_array() && cell.size() == 2) << zone;
        EXPECT_TRUE(taken.insert({cell[0].get<int>(), cell[1].get<int>()}).second)
            << zone << " shares its cell";
    }
    for (const Json& link : jarr(*grid, "links")) {
        // A link has three elements, of which the first two are the zones it joins. The third is
        // required to be there but its value is not checked.
        ASSERT_TRUE(link.is_array() && link.size() == 3);
        expect_in(zones, as_str(link[0]), "grid link");
        expect_in(zones, as_str(link[1]), "grid link");
    }
    // Each zone maps to a list of chains, and each chain is a list of floors that are zone ids
    // themselves.
    for (const auto& [zone, chains] : jobj(*grid, "below").items()) {
        expect_in(zones, zone, "grid chain's zone");
        for (const Json& chain : chains)
            for (const Json& floor : chain)
                expect_in(zones, as_str(floor), "grid chain floor");
    }
}

TEST_F(SampleData, EnglishNamesEveryDataEntryAndGivesThePortugueseBack) {
    // This has to be a copy taken before the switch. Changing the language rewrites the names
    // inside gd, so a reference would show the English ones and the comparison at the end would
    // prove nothing.
    const Json portuguese_items = gd.items;
    Lang::instance().set_language("en", false);
    for (const Json* list :
         std::initializer_list<const Json*>{&gd.items, &gd.creatures, &gd.vocations, &gd.skills,
                                            &gd.stations, &gd.cities, &jarr(gd.world, "zones")}) {
        for (const Json& e : *list) {
            // The _pt_name key marks an entry whose name was replaced by an English one. An entry
            // without it has no translation, and the message gives its id.
            EXPECT_TRUE(jhas(e, "_pt_name")) << "no English name for " << jstr(e, "id");
        }
    }
    EXPECT_EQ(jstr(gd.item("pedra"), "name"), "Stone");
    EXPECT_EQ(jstr(gd.vocation("sobrevivente"), "name"), "Survivor");
    // A server sentence is translated together with the names inside it: the count 3 is kept,
    // Pedra becomes Stone and Bandido becomes Bandit.
    EXPECT_EQ(Lang::instance().server("Você ganhou 3 Pedra de Bandido"),
              "You got 3 Stone from Bandit");
    Lang::instance().set_language("pt", false);
    // Compares by position, so switching to English and back must keep the order of the items as
    // well as restore their names.
    for (size_t i = 0; i < gd.items.size(); ++i) {
        EXPECT_EQ(jstr(gd.items[i], "name"), jstr(portuguese_items[i], "name"));
    }
}
