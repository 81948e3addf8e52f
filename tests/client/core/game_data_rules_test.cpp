/*
 * Checks the rules GameData applies to its tables: writing and reading amounts, naming zones and
 * creatures, interpolating penalties and chances, choosing upgrade materials, placing house exits,
 * and finding and drawing art. The usual path is to write small JSON tables under the fixture's
 * data root, call load(), then ask the helpers and compare. GameData, Lang, Net and Vfs are shared
 * instances, so what one step leaves in them is seen by the next until it is loaded again or
 * reset. Local Case rows drive the rule tables, and SCOPED_TRACE names the row that failed. The
 * last test reads the project's sample tables instead of the fixture's.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/core/art_lookup_batch.h"
#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "engine/io/vfs.h"
#include "engine/render/image.h"
#include "engine/render/texture.h"
#include "engine/scene/canvas_item.h"
#include "tests/client/core/data_root_fixture.h"
#include "veldrun/build_settings.h"

namespace {

// Adds nothing to the data root fixture but a short name for the shared GameData. Tables written
// by a test have no effect on the loaded members until that test calls load().
class GameDataRulesTest : public DataRootFixture {
  protected:
    GameData& gd = GameData::instance();
};

}  // namespace

// The language changes only the words around the amount; the thousands separator stays a dot in
// both. The lowest int64_t is included because its magnitude does not fit in an int64_t, so a
// formatter that simply negates the amount would overflow on it.
TEST_F(GameDataRulesTest, PricesGroupDigitsInTheTranslatedFormat) {
    struct Case {
        int64_t cash;
        const char* pt;
        const char* en;
    };
    // The Portuguese text is itself the key. The translation puts %s at the other end, which shows
    // that the amount is filled in after the pattern is translated.
    write("lang_en.json", R"({"texts": {"%s cash": "cash: %s"}})");
    gd.load();
    Lang::instance().start();
    const int64_t lowest = std::numeric_limits<int64_t>::min();
    for (auto c : std::initializer_list<Case>{
             {0, "0 cash", "cash: 0"},
             {999, "999 cash", "cash: 999"},
             {1000, "1.000 cash", "cash: 1.000"},
             {1234567, "1.234.567 cash", "cash: 1.234.567"},
             // A negative amount (a debt shown by a screen) keeps its groups: not "-.123".
             {-123, "-123 cash", "cash: -123"},
             {-123456, "-123.456 cash", "cash: -123.456"},
             {lowest, "-9.223.372.036.854.775.808 cash", "cash: -9.223.372.036.854.775.808"},
         }) {
        SCOPED_TRACE(c.cash);
        Lang::instance().set_language("pt", false);
        EXPECT_EQ(GameData::format_price(c.cash), c.pt);
        Lang::instance().set_language("en", false);
        EXPECT_EQ(GameData::format_price(c.cash), c.en);
    }
}

// Zero stands both for a typed zero and for text that cannot be read, so a caller cannot tell the
// two apart. Dots and spaces are dropped wherever they stand ("1.2.3" gives 123), one leading plus
// is accepted, and a comma, a minus or a letter makes the whole text unreadable. The size limit
// applies to the digits left after the dots go, so the dotted form of one past the maximum is
// refused too.
TEST_F(GameDataRulesTest, TypedAmountsReadAsAPositiveWholeNumberOrZero) {
    struct Case {
        const char* text;
        int64_t cash;
    };
    for (auto c : std::initializer_list<Case>{
             {" 1.500 ", 1500},
             {"2 000", 2000},
             {"+7", 7},
             {"\t42\n", 42},
             {"0001500", 1500},
             {"1.2.3", 123},
             {"1,5", 0},
             {"-3", 0},
             {"0", 0},
             {"-0", 0},
             {"abc", 0},
             {"", 0},
             {"   ", 0},
             {"+", 0},
             {"+-3", 0},
             {"12a", 0},
             {"9223372036854775807", std::numeric_limits<int64_t>::max()},
             // Too long to hold: refused like any unreadable amount, never wrapped or thrown.
             {"9223372036854775808", 0},
             {"99999999999999999999999999999999", 0},
             {"9.223.372.036.854.775.808", 0},
         }) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(GameData::parse_cash(c.text), c.cash);
    }
}

// Gender and number come from the first word, not from the end of the name: "Ruínas do Norte"
// takes "das" although it ends in "e". A "prep" in the zone's own record overrides the whole rule,
// as "no Deserto" shows.
TEST_F(GameDataRulesTest, ZoneNamesTakeTheirPortuguesePreposition) {
    struct Case {
        const char* zone;
        const char* text;
    };
    // The number among the prefixes is there to be passed over; it must neither stop the load nor
    // disturb the entry "clima".
    write("dropship.json", R"({"prep_masc": ["clima", "", 7]})");
    gd.load();
    for (auto c : std::initializer_list<Case>{
             {R"({"name": "Floresta Negra"})", "da Floresta Negra"},
             {R"({"name": "Ruínas do Norte"})", "das Ruínas do Norte"},
             {R"({"name": "Porto Velho"})", "do Porto Velho"},
             {R"({"name": "Estação Central"})", "da Estação Central"},
             {R"({"name": "ESTAÇÃO Central"})", "da ESTAÇÃO Central"},
             {R"({"name": "Garagem Velha"})", "da Garagem Velha"},
             {R"({"name": "Cidade Alta"})", "da Cidade Alta"},
             {R"({"name": "Campos Verdes"})", "dos Campos Verdes"},
             {R"({"name": "Montanhas"})", "das Montanhas"},
             // The masculine list: a name beginning with "clima" is masculine, plural or not.
             {R"({"name": "Clima Seco"})", "do Clima Seco"},
             {R"({"name": "Climas Secos"})", "dos Climas Secos"},
             {R"({"name": "Climatizada"})", "do Climatizada"},
             {R"({"name": "Dead Land"})", "da Dead Land"},
             {R"({"name": "Deadwood"})", "do Deadwood"},
             {R"({"name": "Deserto", "prep": "no"})", "no Deserto"},
         }) {
        SCOPED_TRACE(c.zone);
        // The name is printed as the record spells it. Upper and lower case are levelled only for
        // the comparison, accented letters included, so "ESTAÇÃO" is recognised like "Estação" and
        // still comes out in capitals.
        EXPECT_EQ(gd.zone_with_prep(Json::parse(c.zone)), c.text);
    }
}

// The prefix "de" matches both names whatever their case. Without it "Dead Land" takes "da", as
// the test above expects, and "Desertas" has a feminine plural ending; the list turns them into
// "do" and "dos". Swapping the two checks would break the first line.
TEST_F(GameDataRulesTest, AMasculinePrefixIsCheckedBeforeDead) {
    write("dropship.json", R"({"prep_masc": ["de"]})");
    gd.load();
    EXPECT_EQ(gd.zone_with_prep(Json::parse(R"({"name": "Dead Land"})")), "do Dead Land");
    EXPECT_EQ(gd.zone_with_prep(Json::parse(R"({"name": "Desertas"})")), "dos Desertas");
}

// A zone is added only when the creature's record has zone_suffix and the zone is found. A
// creature without a name lends its id and still takes the suffix, while an unknown id comes back
// bare, since there is no record to ask for one.
TEST_F(GameDataRulesTest, CreatureNamesCarryTheirZoneWhenTheTypeAsks) {
    write("creatures.json", R"({"creatures": [
        {"id": "lobo", "name": "Lobo"},
        {"id": "rato", "name": "Rato Mutante", "zone_suffix": true},
        {"id": "sem_nome", "zone_suffix": true}]})");
    write("world.json", R"({"zones": [
        {"id": "floresta", "name": "Floresta Negra"},
        {"id": "anonima"}]})");
    write("lang_en.json", R"({"texts": {}, "data": {
        "creatures": {"rato": "Mutant Rat"}, "zones": {"floresta": "Black Forest"}}})");
    gd.load();
    Lang::instance().start();

    EXPECT_EQ(gd.creature_name("lobo", "floresta"), "Lobo");
    EXPECT_EQ(gd.creature_name("rato", "floresta"), "Rato Mutante da Floresta Negra");
    EXPECT_EQ(gd.creature_name("rato", "nenhuma"), "Rato Mutante");
    EXPECT_EQ(gd.creature_name("sem_nome", "floresta"), "sem_nome da Floresta Negra");
    EXPECT_EQ(gd.creature_name("desconhecido", "floresta"), "desconhecido");
    // Without a zone: the zone the player stands in.
    EXPECT_EQ(gd.creature_name("rato"), "Rato Mutante");
    // The player's zone lives in the shared Net instance, and the one-argument form reads it at
    // the time of the call; the same call just above gave no suffix.
    Net::instance().zone_id = "floresta";
    EXPECT_EQ(gd.creature_name("rato"), "Rato Mutante da Floresta Negra");
    // A zone that is passed in wins even when it is unknown: the name does not fall back to the
    // zone the player stands in.
    EXPECT_EQ(gd.creature_name("rato", "nenhuma"), "Rato Mutante");

    // English joins the names with a plain "of", with no gender or plural, and takes the creature
    // and zone names from the "data" part of the language table, keyed by id.
    Lang::instance().set_language("en", false);
    EXPECT_EQ(gd.creature_name("rato", "floresta"), "Mutant Rat of Black Forest");
    // "anonima" is a known zone without a name, so its id is printed. That differs from "nenhuma",
    // which is not in the table and adds nothing.
    EXPECT_EQ(gd.creature_name("rato", "anonima"), "Mutant Rat of anonima");
    EXPECT_EQ(gd.creature_name("lobo", "floresta"), "Lobo");
    // Net outlives the test, so the zone set above has to be cleared or later tests would see the
    // player in "floresta". The checks are EXPECTs, which do not leave the function, so this line
    // is reached even when one fails.
    Net::reset();
}

// The kind of the zone is looked at first. A city joins two lists, the low end of "cidade" and the
// high end of "arredores": [2, 6] and [6, 12] give 2 to 12. A wild zone tries its own range, then
// its band, then its own level, and an empty result means that no levels are known.
TEST_F(GameDataRulesTest, ZoneLevelsFollowKindRangesAndBands) {
    struct Case {
        const char* zone;
        std::vector<int64_t> levels;
    };
    // "quebrada" has a one-number range on purpose. A range needs both ends to count, so the 5 is
    // ignored instead of being paired with a default.
    write("creatures.json", R"({"creatures": [], "area_levels": {
        "cidade": [2, 6], "arredores": [6, 12], "tutorial": [1, 4],
        "verde": [1, 10], "amarela": [10, 30], "vermelha": [30, 60],
        "zone_ranges": {"floresta": [3, 8], "quebrada": [5]},
        "rift": {"fenda": "vermelha"}}})");
    // "quebrada" fails at its range and at its band and ends at its own level, where 2.9 is cut to
    // 2. "caverna" has a valid band as well, so its 8 to 14 proves that a dungeon never gets the
    // band's 10 to 30.
    write("world.json", R"({"zones": [
        {"id": "porto", "kind": "city"},
        {"id": "ilha", "kind": "tutorial"},
        {"id": "floresta", "kind": "wild", "band": "verde"},
        {"id": "campo", "kind": "wild", "band": "amarela"},
        {"id": "fenda", "kind": "wild", "band": "verde"},
        {"id": "caverna", "kind": "dungeon", "band": "amarela", "level": [8, 14]},
        {"id": "poco", "kind": "dungeon", "band": "amarela"},
        {"id": "quebrada", "kind": "wild", "band": "sem_faixa", "level": [2.9, 9]},
        {"id": "torta", "kind": "wild", "level": [4]}]})");
    gd.load();
    for (auto c : std::initializer_list<Case>{
             {"porto", {2, 12}},
             {"ilha", {1, 4}},
             {"floresta", {3, 8}},  // its own range wins over its band
             {"campo", {10, 30}},
             {"fenda", {30, 60}},   // a rift's band replaces the zone's own
             {"caverna", {8, 14}},  // dungeons skip the band
             {"poco", {}},          // ... and have no level of their own
             {"quebrada", {2, 9}},  // a short range and an unknown band fall through
             {"torta", {}},         // a short level list gives nothing
             {"desconhecida", {}},
         }) {
        SCOPED_TRACE(c.zone);
        EXPECT_EQ(gd.zone_levels(c.zone), c.levels);
    }
}

// A list shorter than two numbers is dropped as a whole. The 7 in "arredores" and the 2 in
// "tutorial" are not used, and the defaults 1 to 10 and 1 to 3 take their place.
TEST_F(GameDataRulesTest, CityAndTutorialLevelsTakeTheirDefaultsWhenTheListsAreShort) {
    write("creatures.json",
          R"({"creatures": [], "area_levels": {"cidade": [], "arredores": [7], "tutorial": [2]}})");
    write("world.json",
          R"({"zones": [{"id": "porto", "kind": "city"}, {"id": "ilha", "kind": "tutorial"}]})");
    gd.load();
    EXPECT_EQ(gd.zone_levels("porto"), (std::vector<int64_t>{1, 10}));
    EXPECT_EQ(gd.zone_levels("ilha"), (std::vector<int64_t>{1, 3}));

    // Only the creatures table is rewritten; world.json stays on disk, so "porto" is still a city
    // after the second load. With no area_levels at all the defaults are the same as with short
    // lists.
    write("creatures.json", R"({"creatures": []})");
    gd.load();
    EXPECT_EQ(gd.zone_levels("porto"), (std::vector<int64_t>{1, 10}));
}

// Levels outside the points hold the nearest end, so -5 gives 0 and 60 gives 10. Between points
// the result is rounded to one decimal: level 5 is 4/9 of the way from 0 to 5, or 2.22, and gives
// 2.2; level 49 is 9.875 and gives 9.9. The flat xp_pct_of_total of 3 is ignored while points
// exist.
TEST_F(GameDataRulesTest, DeathPenaltyInterpolatesBetweenPoints) {
    struct Case {
        int64_t level;
        double pct;
    };
    write("combat.json",
          R"({"player": {"death": {"xp_pct_by_level": [[1, 0], [10, 5], [50, 10]],
                                   "xp_pct_of_total": 3}}})");
    gd.load();
    for (auto c : std::initializer_list<Case>{
             {-5, 0}, {1, 0}, {5, 2.2}, {10, 5}, {30, 7.5}, {49, 9.9}, {50, 10}, {60, 10}}) {
        SCOPED_TRACE(c.level);
        EXPECT_DOUBLE_EQ(gd.death_xp_pct(c.level), c.pct);
    }
}

// With no points the flat percentage applies at every level, and with neither the penalty is zero.
TEST_F(GameDataRulesTest, DeathPenaltyFallsBackAndSurvivesBrokenPoints) {
    write("combat.json", R"({"player": {"death": {"xp_pct_of_total": 4.5}}})");
    gd.load();
    EXPECT_DOUBLE_EQ(gd.death_xp_pct(20), 4.5);

    write("combat.json", R"({"player": {}})");
    gd.load();
    EXPECT_DOUBLE_EQ(gd.death_xp_pct(20), 0.0);

    // Broken pairs are skipped; a repeated level has no slope and is passed over.
    write("combat.json", R"({"player": {"death": {"xp_pct_by_level":
        [[1, 0], "x", [10], [10, 5], [10, 7], [20, 9]]}}})");
    gd.load();
    // Level 10 has two values. The segment from level 1 ends there and is met first, so 5 is the
    // answer and not 7.
    EXPECT_DOUBLE_EQ(gd.death_xp_pct(10), 5.0);
    // Above the repeated level the later point is the start of the slope: halfway from 7 to 9 is
    // 8. Starting from the 5 would give 7.
    EXPECT_DOUBLE_EQ(gd.death_xp_pct(15), 8.0);
    EXPECT_DOUBLE_EQ(gd.death_xp_pct(25), 9.0);
}

// Each key is a workshop level and each list is indexed by item level minus one. Item level 2 at
// workshop 3 lies halfway between 80 and 95, and workshops 0 and 9 are held to the anchors 1 and
// 5. The row of 92.5 matters most for rounding: halves to even would give 92, while 87.5 gives 88
// under either rule.
TEST_F(GameDataRulesTest, UpgradeChanceInterpolatesBetweenWorkshopLevels) {
    struct Case {
        int64_t level, workshop, chance;
    };
    // Keys that are not numbers, here a note and "x", must not become anchors. Read as workshop
    // level 0, the list under "x" would pull down the chance at workshop 0, which is expected to
    // be 80.
    write("quality.json", R"({"upgrade": {"success_by_skill": {
        "_nota": "chance por nível", "1": [90, 80, 70], "5": [100, 95, 90], "x": [1, 1, 1]}}})");
    gd.load();
    for (auto c : std::initializer_list<Case>{
             {2, 3, 88},  // 87.5, halves away from zero
             {2, 0, 80},
             {2, 9, 95},
             {1, 1, 90},
             {3, 5, 90},
             {1, 2, 93},  // 92.5
             {4, 3, 0},   // past the end of the lists: the reader's default
             {0, 3, 0},
         }) {
        SCOPED_TRACE(testing::Message() << c.level << " at " << c.workshop);
        EXPECT_EQ(gd.upgrade_chance(c.level, c.workshop), c.chance);
    }
}

// A single anchor holds for every workshop level, below or above it. Its 50.7 comes out as 50 and
// not 51: the fraction of a table entry is cut, unlike the interpolated result, which is rounded.
TEST_F(GameDataRulesTest, UpgradeChanceWithOneAnchorNoneOrARepeatedOne) {
    write("quality.json", R"({"upgrade": {"success_by_skill": {"3": [50.7, 40]}}})");
    gd.load();
    EXPECT_EQ(gd.upgrade_chance(1, 0), 50);
    EXPECT_EQ(gd.upgrade_chance(1, 99), 50);

    write("quality.json", R"({"upgrade": {}})");
    gd.load();
    EXPECT_EQ(gd.upgrade_chance(1, 5), 0);

    // "1" and "01" name one workshop level: the first holds and no step is zero wide.
    write("quality.json",
          R"({"upgrade": {"success_by_skill": {"1": [90], "01": [10], "5": [100]}}})");
    gd.load();
    // Halfway from 90 to 100 is 95. Had the second spelling replaced the first, the start would be
    // 10 and the result 55.
    EXPECT_EQ(gd.upgrade_chance(1, 3), 95);
    EXPECT_EQ(gd.upgrade_chance(1, 1), 90);
}

// A recipe at "oficina" beats one at "workshop" wherever it stands in the table, and between two
// at the same station the first wins. A matching recipe without inputs gives an empty list and
// does not fall through to the material table.
TEST_F(GameDataRulesTest, UpgradeInputsPreferAStationRecipeThenTheMaterialTable) {
    struct Case {
        const char* item;
        const char* inputs;
    };
    // The output of "malformada" is a bare string instead of a pair, so that recipe matches
    // nothing. The item is not in the items table either, so it is treated as metal of the lowest
    // tier and gets "m1".
    write("recipes.json", R"({"recipes": [
        {"station": "workshop", "output": ["jaqueta", 1], "inputs": [["couro", 3]]},
        {"station": "oficina", "output": ["jaqueta", 1], "inputs": [["couro_curtido", 2]]},
        {"station": "workshop", "output": ["faca", 1], "inputs": [["pedra", 1]]},
        {"station": "workshop", "output": ["faca", 1], "inputs": [["ferro", 1]]},
        {"station": "oficina", "output": "malformada", "inputs": [["x", 1]]},
        {"station": "oficina", "output": ["sem_entradas", 1]}]})");
    // Light armour and backpacks use the leather line; the others here use metal, including
    // "placa", which has no class. The tier is clamped to 1 to 5 before the line is read, and a
    // line may still be shorter than that.
    write("items.json", R"({"items": [
        {"id": "luva", "armor_class": "leve", "tier": 7},
        {"id": "mochila", "category": "backpack", "tier": 2},
        {"id": "elmo", "armor_class": "pesada", "tier": 0},
        {"id": "placa", "tier": 4}]})");
    write("quality.json", R"({"upgrade": {"material_by_tier": {
        "leather": ["c1", "c2", "c3", "c4", "c5"], "metal": ["m1", "m2"]}, "no_recipe_qty": 4}})");
    gd.load();
    for (auto c : std::initializer_list<Case>{
             {"jaqueta", R"([["couro_curtido", 2]])"},
             {"faca", R"([["pedra", 1]])"},
             {"sem_entradas", R"([])"},
             {"luva", R"([["c5", 4]])"},  // tier 7 clamps to 5
             {"mochila", R"([["c2", 4]])"},
             {"elmo", R"([["m1", 4]])"},  // tier 0 clamps to 1
             {"placa", R"([["", 4]])"},   // the metal line is short
             {"malformada", R"([["m1", 4]])"},
         }) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(gd.upgrade_inputs(c.item), Json::parse(c.inputs));
    }
    // Without the upgrade table there is no material to name, and the quantity falls from the
    // table's 4 to the built-in 3. The list still has one pair, so callers must be ready for an
    // input that is no real item.
    write("quality.json", R"({})");
    gd.load();
    EXPECT_EQ(gd.upgrade_inputs("luva"), Json::parse(R"([["", 3]])"));
}

// Layout i starts at block_y + i * block_gap, and its exit is counted from there. Layout 1 with
// exit [4, 7] therefore lies at x 10 + 4 = 14 and y 20 + 30 + 7 = 57.
TEST_F(GameDataRulesTest, HouseExitsAreStackedOneBlockPerLayout) {
    write("housing.json", R"({"zone": "casas", "block_x": 10, "block_y": 20, "block_gap": 30,
        "layouts": [{"exit": [1, 1]}, {"exit": [4, 7]}, {"exit": "torta"}, {"exit": [0, 0]}]})");
    gd.load();
    // Near means the exit's own tile and the eight around it, diagonals included. The two checks
    // after the loop step one tile further out, to the right and below.
    for (int x = 13; x <= 15; ++x) {
        for (int y = 56; y <= 58; ++y) {
            EXPECT_TRUE(gd.house_exit_near("casas", {x, y})) << x << "," << y;
        }
    }
    EXPECT_FALSE(gd.house_exit_near("casas", {16, 57}));
    EXPECT_FALSE(gd.house_exit_near("casas", {14, 59}));
    EXPECT_TRUE(gd.house_exit_near("casas", {11, 21}));
    // The fourth layout sits at 20 + 3 * 30 = 110. If the unreadable third one were removed
    // instead of skipped in place, this exit would move up to 80 and no longer fit the map.
    EXPECT_TRUE(gd.house_exit_near("casas", {10, 110}));  // layout 3: the broken one still counts
    EXPECT_FALSE(gd.house_exit_near("cidade", {14, 57}));
    EXPECT_FALSE(gd.house_exit_near("", {14, 57}));
}

// Each table here lacks one part that exits depend on. Missing geometry must not be read as zero,
// or the first table would put an exit exactly at the tile asked for.
TEST_F(GameDataRulesTest, HouseExitsNeedTheZoneLayoutsAndBlockGeometry) {
    write("housing.json", R"({"zone": "casas", "layouts": [{"exit": [0, 0]}]})");
    gd.load();
    EXPECT_FALSE(gd.house_exit_near("casas", {0, 0}));

    write("housing.json", R"({"zone": "casas", "block_x": 0, "block_y": 0, "block_gap": 9})");
    gd.load();
    EXPECT_FALSE(gd.house_exit_near("casas", {0, 0}));

    write("housing.json",
          R"({"block_x": 0, "block_y": 0, "block_gap": 9, "layouts": [{"exit": [0, 0]}]})");
    gd.load();
    EXPECT_FALSE(gd.house_exit_near("", {0, 0}));

    // These numbers are valid JSON but far beyond any integer type, and converting such a double
    // to an integer is undefined in C++. The look-up has to answer no without making that
    // conversion.
    write("housing.json", R"({"zone": "casas", "block_x": 9e300, "block_y": -9e300,
        "block_gap": 1e300, "layouts": [{"exit": [1e300, 1e300]}]})");
    gd.load();
    EXPECT_FALSE(gd.house_exit_near("casas", {0, 0}));
}

// The project's own art wins over the generated art of the same name. The files hold plain words
// instead of pictures, because the path look-up cares only that a file exists.
TEST_F(GameDataRulesTest, ArtIsLookedUpInTheAssetsThenInTheGeneratedArt) {
    write_file("client/assets/ui/frame.png", "own");
    write_file("client/assets/generated/ui/frame.png", "generated");
    write_file("client/assets/generated/ui/panel.png", "generated");
    write_file("client/assets/generated/ui/icons/btn_fechar.png", "generated");
    write_file("client/assets/house/placa_enfermaria.png", "sign");
    write_file("client/assets/generated/house/placa_arsenal.png", "sign");
    struct Case {
        const char* group;
        const char* file;
        std::optional<std::string> path;
    };
    // The rows with ".." and the doubled slash would reach the existing frame.png if the file
    // system resolved them. Their empty result therefore comes from refusing the name, not from a
    // missing file.
    for (auto c : std::initializer_list<Case>{
             {"ui", "frame.png", "client/assets/ui/frame.png"},
             {"ui", "panel.png", "client/assets/generated/ui/panel.png"},
             {"ui/icons", "btn_fechar.png", "client/assets/generated/ui/icons/btn_fechar.png"},
             {"ui", "slot.png", std::nullopt},
             {"ui", "../ui/frame.png", std::nullopt},
             {"../assets/ui", "frame.png", std::nullopt},
             {"ui//", "frame.png", std::nullopt},
             {"ui", ".frame.png", std::nullopt},
             {"ui", "", std::nullopt},
             {"", "frame.png", std::nullopt},
         }) {
        SCOPED_TRACE(testing::Message() << c.group << " " << c.file);
        EXPECT_EQ(gd.art_path(c.group, c.file), c.path);
    }
    EXPECT_EQ(gd.service_sign_path("hospital"), "client/assets/house/placa_enfermaria.png");
    EXPECT_EQ(gd.service_sign_path("treinamento"), std::nullopt);  // signs skip the generated art
    EXPECT_EQ(gd.service_sign_path("padaria"), std::nullopt);
    // The service id and the id in the sign's file name differ, so a sign is found through this
    // mapping; "hospital" leads to placa_enfermaria.png in the same way. A service without a sign
    // has no path.
    EXPECT_EQ(GameData::service_sign_id("artesao"), "atelie");
    EXPECT_EQ(GameData::service_sign_id("padaria"), "");
}

// Within a batch each path is looked for once; outside one, and once the outermost batch ends,
// art that appeared since is found.
TEST_F(GameDataRulesTest, ArtLookUpsRememberedOnlyWhileABatchLives) {
    write_file("client/assets/creatures/lobo_walk_s.png", "own");
    // This miss is asked for before the file exists so that the next look-up can prove it was not
    // remembered: no batch is alive here.
    EXPECT_EQ(gd.art_path("creatures", "lobo_idle_s.png"), std::nullopt);
    write_file("client/assets/creatures/lobo_idle_s.png", "own");
    EXPECT_EQ(gd.art_path("creatures", "lobo_idle_s.png"),
              "client/assets/creatures/lobo_idle_s.png");
    {
        const ArtLookupBatch outer;
        EXPECT_EQ(gd.art_path("creatures", "lobo_walk_s.png"),
                  "client/assets/creatures/lobo_walk_s.png");
        // A miss is remembered just like a hit, which the look-ups after the file changes below
        // depend on.
        EXPECT_EQ(gd.art_path("creatures", "lobo_hit_s.png"), std::nullopt);
        { const ArtLookupBatch inner; }
        // The inner batch has already ended here. Its end must not drop what the outer one
        // remembers, so the removed file is still reported and the new one is still missed.
        std::filesystem::remove(root() / "client/assets/creatures/lobo_walk_s.png");
        write_file("client/assets/generated/creatures/lobo_hit_s.png", "generated");
        EXPECT_EQ(gd.art_path("creatures", "lobo_walk_s.png"),
                  "client/assets/creatures/lobo_walk_s.png");
        EXPECT_EQ(gd.art_path("creatures", "lobo_hit_s.png"), std::nullopt);
    }
    EXPECT_FALSE(ArtLookupBatch::active());
    EXPECT_EQ(gd.art_path("creatures", "lobo_walk_s.png"), std::nullopt);
    EXPECT_EQ(gd.art_path("creatures", "lobo_hit_s.png"),
              "client/assets/generated/creatures/lobo_hit_s.png");
}

namespace {

// The corners of an axis-aligned box, used to compare marker shapes without depending on the order
// of their points.
struct Box {
    float x0, y0, x1, y1;
};

// Starts from an inside-out box, so the first point sets all four sides. An empty list would
// return that inside-out box unchanged.
Box bounds(const std::vector<Vec2>& pts) {
    Box b{1e9f, 1e9f, -1e9f, -1e9f};
    for (Vec2 p : pts) {
        b.x0 = std::min(b.x0, p.x);
        b.y0 = std::min(b.y0, p.y);
        b.x1 = std::max(b.x1, p.x);
        b.y1 = std::max(b.y1, p.y);
    }
    return b;
}

}  // namespace

// A step in depth gives four shapes in a fixed order: shaft outline, head outline, shaft, head.
// The dark outlines come first so that the coloured shapes are painted over them. Going deeper is
// red, going up is green, and equal depths give a single orange triangle.
TEST_F(GameDataRulesTest, ExitMarkersShowTheStepInDepth) {
    write("world.json", R"({"zones": [
        {"id": "cidade", "depth": 0}, {"id": "rua", "depth": 0}, {"id": "poco", "depth": 2}]})");
    gd.load();
    const float r = 5;

    auto flat = gd.exit_marker_shapes(r, "cidade", "rua");
    ASSERT_EQ(flat.size(), 1u);
    EXPECT_EQ(flat[0].color, Color::from_hex("e06a3a"));
    EXPECT_EQ(flat[0].points, (std::vector<Vec2>{{0, -10}, {8, 5}, {-8, 5}}));
    // Zones missing from the table count as depth 0, so two unknown ones are level and get the
    // flat marker.
    EXPECT_EQ(gd.exit_marker_shapes(r, "nenhuma", "outra").size(), 1u);  // both depth 0

    auto down = gd.exit_marker_shapes(r, "cidade", "poco");
    auto up = gd.exit_marker_shapes(r, "poco", "cidade");
    ASSERT_EQ(down.size(), 4u);
    ASSERT_EQ(up.size(), 4u);
    const Color outline = Color::from_hex("0e0d10");
    EXPECT_EQ(down[0].color, outline);
    EXPECT_EQ(down[1].color, outline);
    EXPECT_EQ(down[2].color, Color::from_hex("e04040"));
    EXPECT_EQ(down[3].color, Color::from_hex("e04040"));
    EXPECT_EQ(up[2].color, Color::from_hex("4cc860"));
    EXPECT_EQ(up[3].color, Color::from_hex("4cc860"));

    // Down: the head's tip is at the bottom and the shaft ends where the head begins.
    EXPECT_EQ(down[3].points[0], Vec2(0, 11));
    // The sizes scale with r: at r = 5 the shaft is 0.7 r to each side and runs from -2 r to 0.2
    // r, which is -10 to 1. The y axis points down, so the tip at 11 is the lowest point of the
    // arrow.
    Box shaft = bounds(down[2].points);
    EXPECT_FLOAT_EQ(shaft.x0, -3.5f);
    EXPECT_FLOAT_EQ(shaft.x1, 3.5f);
    EXPECT_FLOAT_EQ(shaft.y0, -10.0f);
    EXPECT_FLOAT_EQ(shaft.y1, 1.0f);
    // The shaft's outline does not scale with r; it is the shaft grown by one pixel on each side,
    // from -3.5 to -4.5 and from 1 to 2.
    Box grown = bounds(down[0].points);
    EXPECT_FLOAT_EQ(grown.x0, -4.5f);
    EXPECT_FLOAT_EQ(grown.y1, 2.0f);
    EXPECT_FLOAT_EQ(down[1].points[0].y, 12.2f);  // the outline's tip, 1.2 px further out

    // Up is down mirrored: the shaft meets the head's base instead of leaving a gap.
    for (size_t i = 0; i < 4; ++i) {
        // Mirroring turns the top into the negated bottom, so y0 of one is compared with -y1 of
        // the other. The green shaft then runs from -1 to 10, and its upper end meets the base of
        // the head at -1.
        Box d = bounds(down[i].points), u = bounds(up[i].points);
        EXPECT_FLOAT_EQ(u.x0, d.x0) << i;
        EXPECT_FLOAT_EQ(u.x1, d.x1) << i;
        EXPECT_FLOAT_EQ(u.y0, -d.y1) << i;
        EXPECT_FLOAT_EQ(u.y1, -d.y0) << i;
    }
    EXPECT_FLOAT_EQ(bounds(up[2].points).y0, bounds(up[3].points).y1);
}

namespace {

// A small PNG of one colour, as the art folders hold.
std::string png_bytes(int w, int h) {
    Image img(w, h);
    img.fill(Color(1, 0, 0, 1));
    // The process id in the name keeps test processes running side by side from writing over each
    // other's picture.
    const auto tmp = std::filesystem::temp_directory_path() /
                     ("veldrun-png-" + std::to_string(::getpid()) + ".png");
    // EXPECT and not ASSERT: a fatal googletest check returns without a value, which does not
    // compile in a function that returns a string.
    EXPECT_TRUE(img.save_png(tmp.string()));
    auto bytes = Vfs::read_file(tmp);
    std::filesystem::remove(tmp);
    return bytes.value_or("");
}

}  // namespace

// A file that exists but cannot be decoded gives the same null as a missing one, so callers have
// one case to handle.
TEST_F(GameDataRulesTest, PicturesComeFromTheArtAndIconsAndSignsAreKeptForTheRun) {
    write_file("client/assets/generated/ui/panel.png", png_bytes(9, 5));
    write_file("client/assets/ui/broken.png", "not a picture");
    write_file("client/assets/items/faca.png", png_bytes(16, 16));
    write_file("client/assets/house/placa_enfermaria.png", png_bytes(24, 12));
    gd.load();

    auto panel = gd.art("ui", "panel.png");
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->width(), 9);
    EXPECT_EQ(gd.art("ui", "broken.png"), nullptr);
    EXPECT_EQ(gd.art("ui", "missing.png"), nullptr);

    auto icon = gd.item_icon("faca");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->width(), 16);
    // This early miss is needed by the end of the test: it is the answer that must be kept once
    // pedra.png appears.
    EXPECT_EQ(gd.item_icon("pedra"), nullptr);
    EXPECT_EQ(gd.item_icon("../ui/panel"), nullptr);
    // Kept: a picture that appears or goes later changes nothing until the next load.
    write_file("client/assets/items/pedra.png", png_bytes(16, 16));
    std::filesystem::remove(root() / "client/assets/items/faca.png");
    // Compares the handles, not the pixels: the same texture object must come back even though its
    // file is gone.
    EXPECT_EQ(gd.item_icon("faca"), icon);
    EXPECT_EQ(gd.item_icon("pedra"), nullptr);

    auto sign = gd.service_sign("hospital");
    ASSERT_TRUE(sign);
    EXPECT_EQ(sign->width(), 24);
    EXPECT_EQ(gd.service_sign("hospital"), sign);
    EXPECT_EQ(gd.service_sign("padaria"), nullptr);
    EXPECT_EQ(gd.service_sign("delegacia"), nullptr);
}

// The shapes are built around the origin, and drawing moves them to the given centre. One step in
// depth is enough for the four-part arrow.
TEST_F(GameDataRulesTest, TheExitMarkerIsDrawnAroundItsCentre) {
    write("world.json", R"({"zones": [{"id": "a", "depth": 0}, {"id": "b", "depth": 1}]})");
    gd.load();
    CanvasItem item;
    item.set_draw_callback([&](CanvasItem& c) { gd.draw_exit_marker(c, {100, 50}, 4, "a", "b"); });
    const auto& cmds = item.commands();
    // Fatal on purpose, since the lines below index the fourth command.
    ASSERT_EQ(cmds.size(), 4u);
    for (const DrawCommand& c : cmds)
        EXPECT_EQ(c.kind, DrawKind::POLYGON);
    // The tip lies 2.2 r from the centre, and with r = 4 that is 8.8, the same proportion as the
    // 11 at r = 5 in the shape test.
    EXPECT_EQ(cmds[3].points[0], Vec2(100, 50 + 8.8f));  // the red head's tip, below the centre
    EXPECT_EQ(cmds[3].color, Color::from_hex("e04040"));
}

// The sample world of shared/data gives the helpers what they need.
TEST(GameDataRulesSample, TheSampleTablesGiveSoundResults) {
    // There is no fixture here to put the data root back, so the old one is kept and restored by
    // hand at the end.
    const auto old_root = Vfs::instance().data_root();
    Vfs::instance().set_data_root(VELDRUN_SOURCE_DIR);
    GameData& gd = GameData::instance();
    gd.load();
    for (const Json& item : gd.items) {
        const std::string id = jstr(item, "id");
        for (const Json& pair : gd.upgrade_inputs(id)) {
            const std::string input = as_str(pair[0]);
            // Catches a recipe or material line that names an item missing from the items table,
            // including a line too short for some item's tier.
            EXPECT_FALSE(gd.item(input).empty()) << id << " needs " << input;
            EXPECT_GT(as_int(pair[1]), 0) << id;
        }
    }
    for (const Json& zone : jarr(gd.world, "zones")) {
        const std::string id = jstr(zone, "id");
        const auto levels = gd.zone_levels(id);
        // Houses are the one kind allowed to have no levels. For the others the size check must
        // come first, as the next line reads both entries.
        if (jstr(zone, "kind") != "house") {
            ASSERT_EQ(levels.size(), 2u) << id;
            EXPECT_LE(levels[0], levels[1]) << id;
        }
    }
    EXPECT_EQ(gd.zone_with_prep(jarr(gd.world, "zones")[0]), "do Porto Velho");
    EXPECT_EQ(gd.creature_name("rato_mutante", "floresta_negra"), "Rato Mutante da Floresta Negra");
    // From here on the values are tied to the sample tables: changing the death points, the
    // success lists or the housing geometry there means changing these numbers as well.
    EXPECT_DOUBLE_EQ(gd.death_xp_pct(30), 7.5);
    EXPECT_EQ(gd.upgrade_chance(1, 1), 90);
    EXPECT_TRUE(gd.house_exit_near(jstr(gd.housing, "zone"), {12, 24}));
    // Empties the shared tables before the root goes back, so that a later test cannot find sample
    // records it never wrote.
    gd.reset();
    Vfs::instance().set_data_root(old_root);
}
