// The zone title and the safety line: names, tiers and level ranges of zones, city cores and
// outskirts and tower floors, the colours of danger bands and safeties, the danger line posted
// once per zone, and the PvP texts that follow the zone.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "client/core/game_data.h"
#include "client/core/net.h"
#include "client/scenes/world/zone_pvp.h"
#include "client/scenes/world/zone_title.h"
#include "client/scripts/zone_map.h"
#include "client/ui/ui_kit.h"
#include "engine/ui/label.h"
#include "tests/client/core/data_root_fixture.h"

namespace {

// Each title under test reads the player's tile and the city's tier through callbacks bound to
// this fixture, so a test can change `tile` or `city_tier` after building a title and the next
// refresh sees it. Notices come back through `posted`.
class ZoneTitleTest : public DataRootFixture {
  protected:
    void SetUp() override {
        DataRootFixture::SetUp();
        GameData& data = GameData::instance();
        // "vila" has no outskirts name and no tier, "calma" has a band without a colour, and only
        // "mata" has a solo level. The id "ermo", used by several tests, is left out on purpose of
        // this table.
        data.world = Json::parse(R"({"zones": [
            {"id": "cidade", "name": "Porto Velho", "kind": "city", "band": "verde", "tier": 1,
             "outskirts": "Arredores do Porto"},
            {"id": "vila", "name": "Vila", "kind": "city", "band": "verde"},
            {"id": "mata", "name": "Mata", "band": "amarela", "tier": 3, "solo_level": 8},
            {"id": "torre_2", "name": "Torre", "band": "vermelha"},
            {"id": "calma", "name": "Calma", "band": "sem_cor"}
        ]})");
        // The tests pin the edges of the core: (20, 20) lies inside it, while (19, 25) and (60,
        // 25) already belong to the outskirts.
        data.area_levels = Json::parse(R"({"city_core": [20, 20, 40, 30], "cidade": [1, 5],
            "arredores": [5, 10], "zone_ranges": {"mata": [5, 10], "torre_2": [40, 60]}})");
        // Net is a singleton that outlives the test, so its stats are put back in TearDown.
        saved_stats = Net::instance().my_stats;
        // Level 50 is not below the start of any range above (the highest is 40), so no danger
        // line appears unless a test lowers the level.
        Net::instance().my_stats = Json{{"level", 50}};
        label = UiKit::label("");
        safety = UiKit::label("");
    }
    void TearDown() override {
        Net::instance().my_stats = saved_stats;
        DataRootFixture::TearDown();
    }

    // The title gets a raw pointer to the shared label and callbacks holding `this`, so it must
    // not outlive the fixture. Titles built one after another write to the same label.
    std::unique_ptr<ZoneTitle> title_for(const std::string& id, const std::string& map_name = "",
                                         const std::string& map_safety = "safe") {
        map = std::make_shared<ZoneMap>();
        map->id = id;
        map->name = map_name;
        map->safety = map_safety;
        return std::make_unique<ZoneTitle>(
            map, label.get(), [this] { return tile; }, [this] { return city_tier; },
            [this](bool ok, const std::string& text) { posted.emplace_back(ok, text); });
    }

    std::shared_ptr<ZoneMap> map;
    std::unique_ptr<Label> label, safety;
    // Empty stands for a player who is not on the map yet.
    std::optional<Vec2i> tile;
    // 0 means no tier is known for the city, and the title falls back to the world table's tier.
    int city_tier = 0;
    // The flag comes first, then the text; a danger line carries false.
    std::vector<std::pair<bool, std::string>> posted;
    Json saved_stats;
};

TEST_F(ZoneTitleTest, TheTitleNamesTheZoneThePartOfTheCityOrTheFloorWithTierAndRange) {
    struct Case {
        const char* zone;
        std::optional<Vec2i> tile;
        int city_tier;
        const char* expected;
    };
    // The city tier counts only inside the core: with 4 set, the outskirts still read Tier 1.
    // Without an outskirts name the title builds "Arredores de" plus the zone's name. The city as
    // a whole spans both ranges, 1–5 and 5–10 giving 1–10.
    const std::vector<Case> cases = {
        {"mata", Vec2i{3, 3}, 0, "Mata · Tier 3 · Level 5–10 · Solo 8+"},
        {"cidade", Vec2i{25, 25}, 2, "Porto Velho · Tier 2 · Level 1–5"},
        {"cidade", Vec2i{25, 25}, 0, "Porto Velho · Tier 1 · Level 1–5"},
        {"cidade", Vec2i{2, 2}, 4, "Arredores do Porto · Tier 1 · Level 5–10"},
        {"cidade", Vec2i{60, 25}, 4, "Arredores do Porto · Tier 1 · Level 5–10"},
        {"vila", Vec2i{2, 2}, 0, "Arredores de Vila · Tier 1 · Level 5–10"},
        // Before the own player is there, the city as a whole.
        {"cidade", std::nullopt, 2, "Porto Velho · Tier 1 · Level 1–10"},
        {"torre_2", Vec2i{40, 30}, 0, "Torre dos 100 Andares · Andar 29 · Tier 1 · Level 40–60"},
        // A zone the world table does not know: the map's name, tier 1, no levels.
        {"ermo", Vec2i{1, 1}, 0, "Ermo Perdido · Tier 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // Every case gets this map name, yet only "ermo" may show it: for the others the world
        // table's name wins.
        auto title = title_for(c.zone, "Ermo Perdido");
        tile = c.tile;
        city_tier = c.city_tier;
        title->_refresh_zone_title();
        EXPECT_EQ(label->text(), c.expected);
    }
    EXPECT_TRUE(posted.empty());
}

TEST_F(ZoneTitleTest, TowerFloorsRunInASerpentineOfTwentyPerMap) {
    struct Case {
        const char* zone;
        Vec2i tile;
        int floor;
    };
    // The results fit five floors to a row, each 32 x 26 tiles, with every second row running
    // right to left. For torre_2 at (40, 30): column 1, row 1, so 5 + 3 + 1 = 9, plus 20 for the
    // first map, gives 29. Tiles off the map are clamped, (900, 900) to the last column and row:
    // floor 16. An id that is not "torre_" plus a number from 1 up gives 0.
    const std::vector<Case> cases = {
        {"torre_2", {40, 30}, 29},   {"torre_1", {0, 0}, 1},    {"torre_1", {159, 0}, 5},
        {"torre_1", {159, 26}, 6},   {"torre_1", {0, 26}, 10},  {"torre_1", {0, 103}, 20},
        {"torre_1", {900, 900}, 16}, {"torre_1", {-40, -3}, 1}, {"cidade", {40, 30}, 0},
        {"torre_", {0, 0}, 0},       {"torre_2b", {0, 0}, 0},   {"torre_0", {0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.tile.x) + "," +
                     std::to_string(c.tile.y));
        EXPECT_EQ(ZoneTitle::_tower_floor(c.zone, c.tile), c.floor);
    }
}

TEST_F(ZoneTitleTest, WalkingFromTheCoreToTheOutskirtsAndBackChangesTheTextNotTheColour) {
    auto title = title_for("cidade");
    city_tier = 3;
    tile = Vec2i{25, 25};
    title->apply_colors(safety.get());
    title->_refresh_zone_title();
    EXPECT_EQ(label->text(), "Porto Velho · Tier 3 · Level 1–5");
    // The first band entry has to be the green one, "cidade" being "verde".
    const Color colour = ZoneTitle::BAND_COLORS[0].color;

    // One step within the core stays in the same part of the city, so no new text is due.
    tile = Vec2i{26, 25};
    EXPECT_FALSE(title->needs_refresh());
    tile = Vec2i{19, 25};
    EXPECT_TRUE(title->needs_refresh());
    title->_refresh_zone_title();
    EXPECT_EQ(label->text(), "Arredores do Porto · Tier 1 · Level 5–10");
    // 0 is the outskirts.
    EXPECT_EQ(title->city_part_shown(), 0);
    tile = Vec2i{20, 20};
    title->_refresh_zone_title();
    EXPECT_EQ(label->text(), "Porto Velho · Tier 3 · Level 1–5");
    // The colours were applied once, before the first refresh; refreshing rewrites only the
    // title's text.
    EXPECT_EQ(label->theme_color("font_color"), colour);
    EXPECT_EQ(safety->theme_color("font_color"), colour);
    EXPECT_EQ(safety->text(), "ZONA SEGURA");
}

TEST_F(ZoneTitleTest, TheDangerLineIsPostedOncePerZoneForAPlayerBelowTheRange) {
    Net::instance().my_stats = Json{{"level", 3}};
    auto title = title_for("mata");
    tile = Vec2i{3, 3};
    title->_refresh_zone_title();
    title->_refresh_zone_title();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_FALSE(posted[0].first);
    EXPECT_EQ(posted[0].second, "Perigo: monstros level 5–10 (solo 8+; você 3).");
    EXPECT_EQ(title->level_warned(), "mata");

    // A player at the solo level is not warned, even below the solo part of the range.
    posted.clear();
    Net::instance().my_stats = Json{{"level", 8}};
    title_for("mata")->_refresh_zone_title();
    EXPECT_TRUE(posted.empty());

    // Without stats, the character's level; without that, level 1. A zone with no range
    // never warns.
    Net::instance().my_stats = Json::object();
    title_for("ermo")->_refresh_zone_title();
    EXPECT_TRUE(posted.empty());
    tile = std::nullopt;
    // With no tile the city's range starts at 1, and a level 1 player is not below that.
    title_for("cidade")->_refresh_zone_title();
    EXPECT_TRUE(posted.empty());
    tile = Vec2i{2, 2};
    auto outskirts = title_for("cidade");
    outskirts->_refresh_zone_title();
    ASSERT_EQ(posted.size(), 1u);
    // "cidade" has no solo level, so the line gives the range's lower end, 5, in its place.
    EXPECT_EQ(posted[0].second, "Perigo: monstros level 5–10 (solo 5+; você 1).");
}

TEST_F(ZoneTitleTest, ColoursFollowTheBandElseTheSafety) {
    struct Case {
        const char* zone;
        const char* safety;
        Color colour;
    };
    // A known band beats the safety, as with "cidade" staying green under "pvp". "calma" has an
    // unknown band and "ermo" no entry at all, so both fall through to the safety, and an empty
    // safety to the plain text colour.
    const std::vector<Case> cases = {
        {"mata", "safe", Color::from_rgba8(0xe0, 0xc0, 0x40)},
        {"torre_2", "safe", Color::from_rgba8(0xd0, 0x40, 0x40)},
        {"cidade", "pvp", Color::from_rgba8(0x5f, 0xbf, 0x4a)},
        {"calma", "risk", Color::from_rgba8(0xe0, 0x8a, 0x3a)},
        {"ermo", "pvp", Color::from_rgba8(0xd0, 0x40, 0x40)},
        {"ermo", "safe", UiKit::GREEN},
        {"ermo", "", UiKit::TEXT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + "/" + c.safety);
        EXPECT_EQ(ZoneTitle::_zone_color(c.zone, c.safety), c.colour);
    }
}

TEST_F(ZoneTitleTest, TheSafetyLineAndThePvpTextsFollowTheZone) {
    EXPECT_EQ(ZonePvp::safety_line("safe"), "ZONA SEGURA");
    EXPECT_EQ(ZonePvp::safety_line("risk"), "ZONA DE RISCO");
    EXPECT_EQ(ZonePvp::safety_line("pvp"), "PvP LIVRE");
    // An unknown safety is shown as it is.
    EXPECT_EQ(ZonePvp::safety_line("arena"), "arena");
    EXPECT_EQ(ZonePvp::safety_line(""), "");

    ZoneMap risk, pvp;
    risk.safety = "risk";
    pvp.safety = "pvp";
    EXPECT_FALSE(ZonePvp::_pvp_allowed(&risk));
    EXPECT_FALSE(ZonePvp::_pvp_allowed(nullptr));
    EXPECT_TRUE(ZonePvp::_pvp_allowed(&pvp));
    EXPECT_EQ(ZonePvp::_pvp_text(&risk),
              "Aqui não há PvP. Só nas zonas vermelhas, nos Rifts e na Dead Land.");
    EXPECT_NE(ZonePvp::_pvp_text(&pvp).find("a partir do nível 30."), std::string::npos);
    // The text follows this change at once, so the minimum level is looked up on each call.
    GameData::instance().combat = Json{{"pvp", {{"min_level", 25}}}};
    EXPECT_NE(ZonePvp::_pvp_text(&pvp).find("a partir do nível 25."), std::string::npos);

    std::vector<std::pair<bool, std::string>> notices;
    auto post = [&](bool ok, const std::string& text) { notices.emplace_back(ok, text); };
    ZonePvp::_toggle_pvp(&risk, post);
    ZonePvp::_toggle_pvp(&pvp, post);
    // Each toggle posts exactly one notice, the refusal in the risk zone included.
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_FALSE(notices[0].first);
    EXPECT_TRUE(notices[1].first);
}

}  // namespace
