/*
 * Checks how GameData loads its tables and finds records in them, including what is left when a
 * table is missing or broken. Each test writes JSON under the fixture's data root, calls load() on
 * the shared instance and reads the public members or the look-up methods. Loading again replaces
 * the earlier tables, which several tests use to compare two versions of one file. Failed look-ups
 * are expected to give empty values, an id or -1 instead of an error, and load problems appear as
 * lines in the fixture's error list.
 */
#include "client/core/game_data.h"

#include <gtest/gtest.h>

#include <string>

#include "client/core/event_bus.h"
#include "client/core/lang.h"
#include "tests/client/core/data_root_fixture.h"

namespace {

class GameDataTest : public DataRootFixture {
  protected:
    GameData& gd = GameData::instance();
};

// Matches a whole line exactly, so the wording, accents and path of the message are part of what
// is checked.
bool logged(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace

// One bad file must not stop the others: cities and creatures load normally beside three broken
// tables. The member of a failed table stays empty but keeps its kind, list or object, so code
// that walks it still works.
TEST_F(GameDataTest, ABrokenTableCostsOnlyItsLineAndItsMember) {
    write("items.json", R"([{"id": "faca"}])");        // an array, not an object
    write("skills.json", "");                          // empty
    write("recipes.json", R"({"recipes": [{"id": )");  // malformed
    write("creatures.json",
          R"({"creatures": [{"id": "lobo"}], "area_levels": {"cidade": [1, 5]}})");
    write("cities.json", R"({"cities": [{"id": "porto_velho", "name": "Porto Velho"}]})");
    write("stations.json", R"({"stations": 7})");  // a key of the wrong kind counts as absent
    gd.load();

    // Text that does not parse and a root that is not an object share one message. An empty file
    // is reported like a missing one, as unreadable.
    EXPECT_TRUE(logged(errors, "GameData: JSON inválido em shared/data/items.json"));
    EXPECT_TRUE(logged(errors, "GameData: não foi possível ler shared/data/skills.json"));
    EXPECT_TRUE(logged(errors, "GameData: JSON inválido em shared/data/recipes.json"));
    EXPECT_TRUE(logged(errors, "GameData: não foi possível ler shared/data/light.json"));
    EXPECT_FALSE(logged(errors, "GameData: não foi possível ler shared/data/cities.json"));
    // The guides table is absent too, but load() does not ask for it; guide() reads it when
    // called, so nothing is logged here.
    EXPECT_FALSE(logged(errors, "GameData: não foi possível ler shared/data/guides.json"));
    // The three sound ones are creatures, cities and stations. Stations counts as sound because
    // its root is an object; the wrong kind under its key costs the list but logs nothing.
    EXPECT_EQ(errors.size(), 24u);  // 27 tables, 3 of them present and sound

    EXPECT_EQ(gd.items, Json::array());
    EXPECT_EQ(gd.skills, Json::array());
    EXPECT_EQ(gd.recipes, Json::array());
    EXPECT_EQ(gd.stations, Json::array());
    EXPECT_EQ(gd.light, Json::object());
    EXPECT_EQ(gd.bestiary_stages, Json::object());
    EXPECT_EQ(jstr(gd.city("porto_velho"), "name"), "Porto Velho");
    EXPECT_EQ(jstr(gd.creature("lobo"), "id"), "lobo");
    EXPECT_EQ(gd.area_levels, Json::parse(R"({"cidade": [1, 5]})"));
    // The record itself was well formed, but the array around it made the whole table invalid, so
    // the item is not found.
    EXPECT_EQ(gd.item("faca"), Json::object());
    EXPECT_EQ(gd.story_step_count(), 0u);
    EXPECT_EQ(gd.story_step(0), Json::object());
}

// Listeners may use the look-ups at once, so the signal has to come after the tables are filled.
// Emitting it once per table would fail the count, and emitting it too early would fail the item
// check.
TEST_F(GameDataTest, DataLoadedIsEmittedOnceAtTheEndOfTheLoad) {
    write("items.json", R"({"items": [{"id": "faca"}]})");
    int calls = 0;
    bool items_ready = false;
    // The handler captures local variables by reference. The scoped connection ends with the test,
    // so the shared bus cannot call it after they are gone.
    ScopedConnection c = EventBus::instance().data_loaded.connect([&] {
        ++calls;
        items_ready = !GameData::instance().item("faca").empty();
    });
    gd.load();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(items_ready);
}

// The flat list runs through the acts in order, so index 3 is the first step of the second act.
// Loading also writes the act's index into each step under "act", a key the file does not have.
TEST_F(GameDataTest, StoryStepsFlattenTheActsAndShareTheirRecords) {
    write("story.json", R"({"acts": [
        {"id": "a1", "steps": [{"id": "s0"}, {"id": "s1"}, {"id": "s2"}]},
        {"id": "a2", "steps": [{"id": "s3"}, {"id": "s4"}]}]})");
    gd.load();

    ASSERT_EQ(gd.story_step_count(), 5u);
    EXPECT_EQ(jstr(gd.story_step(3), "id"), "s3");
    EXPECT_EQ(jint(gd.story_step(3), "act"), 1);
    EXPECT_EQ(jint(gd.story_step(2), "act"), 0);
    EXPECT_EQ(gd.story_step(5), Json::object());
    // The index is signed, and a negative one misses like one past the end.
    EXPECT_EQ(gd.story_step(-1), Json::object());
    EXPECT_EQ(jstr(gd.story_act(1), "id"), "a2");
    EXPECT_EQ(gd.story_act(2), Json::object());

    // A change through either list is seen through the other.
    (*gd.story_steps()[3])["title"] = "Mudado";
    // The flat list holds pointers to the records inside the story, not copies, so an edit on
    // either side needs no syncing.
    EXPECT_EQ(jstr(gd.story["acts"][1]["steps"][0], "title"), "Mudado");
    gd.story["acts"][0]["steps"][1]["kind"] = "talk";
    EXPECT_EQ(jstr(gd.story_step(1), "kind"), "talk");
    // Adding keys to an act (as a translation does) keeps the steps shared.
    for (int i = 0; i < 50; ++i)
        gd.story["acts"][1]["k" + std::to_string(i)] = i;
    (*gd.story_steps()[4])["title"] = "Outro";
    // Fifty new keys give the act's container reason to grow and move its contents. The step
    // pointers must still lead to the live records afterwards.
    EXPECT_EQ(jstr(gd.story["acts"][1]["steps"][1], "title"), "Outro");
}

TEST_F(GameDataTest, OpcodesComeFromTheProtocolTable) {
    write("protocol.json", R"({"opcodes": {"STEP": 1, "PING": 9}, "tick_rate": 12})");
    gd.load();
    EXPECT_EQ(gd.opcode("STEP"), 1);
    EXPECT_EQ(gd.opcode("PING"), 9);
    EXPECT_EQ(gd.opcode("NO_SUCH"), -1);
    EXPECT_EQ(jint(gd.protocol, "tick_rate"), 12);

    write("protocol.json", R"({"tick_rate": 10})");
    gd.load();
    // The second table has no opcodes, so a code left over from the first load would show here as
    // 1.
    EXPECT_EQ(gd.opcode("STEP"), -1);
}

// Records that are not objects or have no id are passed over without harm to their neighbours.
// Where ids repeat, a look-up by id gives the first.
TEST_F(GameDataTest, LookUpsFindTheFirstEntryAndMissGracefully) {
    write("items.json", R"({"items": [
        {"id": "faca", "name": "Faca"}, {"id": "faca", "name": "Outra Faca"}, 12, {"name": "sem id"}]})");
    write("skills.json", R"({"skills": [
        {"id": "corte", "name": "Corte", "group": "pericia"}, {"id": "sem_nome", "group": "pericia"},
        {"id": "pesca"}, {"id": "corte", "name": "Duplicado", "group": "pericia"}]})");
    write("npcs.json", R"({"kinds": {"mercador": {"title": "Mercador"}, "estranho": 5}})");
    write("tutorial.json", R"({"steps": [{"id": "t1", "title": "Ande"}]})");
    gd.load();

    EXPECT_EQ(jstr(gd.item("faca"), "name"), "Faca");
    EXPECT_EQ(gd.item("Faca"), Json::object());  // ids compare exactly
    EXPECT_EQ(gd.item(""), Json::object());
    EXPECT_EQ(gd.skill_name("corte"), "Corte");
    // A missing name and an unknown id both fall back to the id, so a caller always has text to
    // show.
    EXPECT_EQ(gd.skill_name("sem_nome"), "sem_nome");
    EXPECT_EQ(gd.skill_name("desconhecida"), "desconhecida");
    auto combat = gd.skills_in_group("pericia");
    // A group lists every matching record in table order, so the duplicate "corte" is counted here
    // although a look-up by id would never return it.
    ASSERT_EQ(combat.size(), 3u);
    EXPECT_EQ(jstr(*combat[1], "id"), "sem_nome");
    ASSERT_EQ(gd.skills_in_group("").size(), 1u);
    EXPECT_TRUE(gd.skills_in_group("nada").empty());
    EXPECT_EQ(jstr(gd.npc_kind("mercador"), "title"), "Mercador");
    EXPECT_EQ(gd.npc_kind("estranho"), Json::object());
    EXPECT_EQ(gd.npc_kind("ninguem"), Json::object());
    EXPECT_EQ(jstr(gd.tutorial_step("t1"), "title"), "Ande");
    EXPECT_EQ(gd.tutorial_step("t2"), Json::object());
    // A found entry is the table's own record.
    EXPECT_EQ(&gd.item("faca"), &gd.items[0]);
}

// The survivor does not need a record in the table: one is made from its id and a default name.
// Another unknown id, such as "piloto", gets no such help.
TEST_F(GameDataTest, VocationFallsBackToTheSurvivorInBothLanguages) {
    write("vocations.json", R"({"vocations": [{"id": "mecanico", "name": "Mecânico"}]})");
    write("lang_en.json", R"({"texts": {"Sobrevivente": "Survivor"},
                              "data": {"vocations": {"mecanico": "Mechanic"}}})");
    gd.load();
    Lang::instance().start();  // the device says pt_BR

    EXPECT_EQ(gd.vocation("sobrevivente"),
              Json::parse(R"({"id": "sobrevivente", "name": "Sobrevivente"})"));
    EXPECT_EQ(gd.vocation(""), Json::object());
    EXPECT_EQ(gd.vocation("piloto"), Json::object());
    Lang::instance().set_language("en", false);
    // The two names are translated by different routes: the built-in survivor through its
    // Portuguese text, the table's mechanic through its id.
    EXPECT_EQ(jstr(gd.vocation("sobrevivente"), "name"), "Survivor");
    EXPECT_EQ(jstr(gd.vocation("mecanico"), "name"), "Mechanic");

    // The survivor id comes from the character rules when they name one.
    write("character.json", R"({"profession": {"survivor": "errante"}})");
    gd.load();
    Lang::instance().start();
    EXPECT_EQ(jstr(gd.vocation("errante"), "id"), "errante");
    // Once the rules name another survivor, the default id is an ordinary unknown one and finds
    // nothing.
    EXPECT_EQ(gd.vocation("sobrevivente"), Json::object());
}

// The name is sought in three steps: the story's own speakers, the title of the character kind,
// then the id itself. "guia" is in both tables, so it proves the order, and "mudo" has a kind
// without a title, so it ends at its id.
TEST_F(GameDataTest, StorySpeakerPrefersTheStorySpeakers) {
    write("story.json", R"({"speakers": {"guia": "Narrador", "radio": "Voz no rádio"}})");
    write("npcs.json", R"({"kinds": {"guia": {"title": "Guia"}, "capitao": {"title": "Capitão"},
                                      "mudo": {}}})");
    write("lang_en.json", R"({"texts": {"Voz no rádio": "Radio voice"}})");
    gd.load();
    Lang::instance().start();
    EXPECT_EQ(gd.story_speaker("guia"), "Narrador");
    EXPECT_EQ(gd.story_speaker("capitao"), "Capitão");
    EXPECT_EQ(gd.story_speaker("mudo"), "mudo");
    EXPECT_EQ(gd.story_speaker("ninguem"), "ninguem");
    Lang::instance().set_language("en", false);
    EXPECT_EQ(gd.story_speaker("radio"), "Radio voice");
}

// There is one load() at the start and none after the writes, so each new answer must come from
// the file itself. A missing file, a missing guide, a guide without pages and a root of the wrong
// kind all give an empty list.
TEST_F(GameDataTest, GuideReadsItsFileOnEveryCall) {
    gd.load();
    EXPECT_EQ(gd.guide("atributos"), Json::array());  // no file
    write("guides.json", R"({"atributos": {"pages": [{"title": "A"}]}, "vazio": {}})");
    EXPECT_EQ(gd.guide("atributos"), Json::parse(R"([{"title": "A"}])"));
    EXPECT_EQ(gd.guide("vazio"), Json::array());
    EXPECT_EQ(gd.guide("outro"), Json::array());
    write("guides.json", R"({"atributos": {"pages": [{"title": "B"}, {"title": "C"}]}})");
    EXPECT_EQ(gd.guide("atributos").size(), 2u);
    write("guides.json", R"([1, 2])");
    EXPECT_EQ(gd.guide("atributos"), Json::array());
}

TEST_F(GameDataTest, ResetForgetsEverything) {
    write("items.json", R"({"items": [{"id": "faca"}]})");
    write("story.json", R"({"acts": [{"steps": [{"id": "s0"}]}]})");
    gd.load();
    // Proves that the load filled the tables; otherwise the empty results after reset() would show
    // nothing.
    ASSERT_FALSE(gd.item("faca").empty());
    gd.reset();
    EXPECT_EQ(gd.items, Json::array());
    EXPECT_EQ(gd.story_step_count(), 0u);
    EXPECT_EQ(gd.story_step(0), Json::object());
}
