// The background loops of a zone: the levels wanted by day, by night, in rain and near fire,
// the slew toward them frame by frame, and the players' lifecycle under the day-night node.
#include "client/scripts/ambience_mixer.h"

#include <gtest/gtest.h>

#include "client/scripts/ambience.h"
#include "client/scripts/ambience_loop.h"
#include "client/scripts/zone_map.h"
#include "tests/client/scripts/sound_fixture.h"

namespace {

constexpr const char* AMBIENCE = R"({"ambience": {
  "presets": {
    "floresta": {"day": {"passaros": 0.6, "vento": 0.3}, "night": {"grilos": 0.6, "vento": 0.3}},
    "caverna": {"day": {"gotas": 0.5}},
    "rift": {"day": {"zumbido": 0.5}}
  },
  "rain": {"chuva": 0.7, "passaros": 0.4},
  "fire_near": {"name": "fogo", "tiles": 5.0, "volume": 0.5}
}})";

class AmbienceMixerTest : public SoundFixture {
  protected:
    void SetUp() override {
        SoundFixture::SetUp();
        put_data("shared/data/atmosphere.json", AMBIENCE);
        GameData::instance().load();
        for (const char* n : {"passaros", "vento", "grilos", "chuva", "fogo", "gotas"})
            put_ogg(std::string(Ambience::DIR) + n + ".ogg", 1.0);
    }
    void TearDown() override {
        SceneTree::instance().reset();
        SoundFixture::TearDown();
    }
    static std::shared_ptr<ZoneMap> zone(std::string biome) {
        auto m = std::make_shared<ZoneMap>();
        m->id = "z1";
        m->biome = std::move(biome);
        m->width = 40;
        m->height = 40;
        return m;
    }
    static const Json& section() { return jobj(GameData::instance().atmosphere, "ambience"); }
};

TEST_F(AmbienceMixerTest, WantedLevelsByDayNightRainAndFire) {
    using M = std::map<std::string, double>;
    struct Case {
        const char* what;
        const char* preset;
        double dark;
        const char* weather;
        double fire;
        M want;
    };
    const std::vector<Case> cases = {
        {"day", "floresta", 0.0, "", 0.0,
         M{{"passaros", 0.6}, {"vento", 0.3}, {"grilos", 0.0}, {"fogo", 0.0}}},
        {"night", "floresta", 1.0, "", 0.0,
         M{{"passaros", 0.0}, {"vento", 0.3}, {"grilos", 0.6}, {"fogo", 0.0}}},
        {"dusk", "floresta", 0.5, "", 0.0,
         M{{"passaros", 0.3}, {"vento", 0.3}, {"grilos", 0.3}, {"fogo", 0.0}}},
        // Rain lifts its loops and silences the birds, even though it lists them.
        {"rain", "floresta", 0.0, "rain", 0.0,
         M{{"passaros", 0.0}, {"vento", 0.3}, {"grilos", 0.0}, {"chuva", 0.7}, {"fogo", 0.0}}},
        {"storm", "caverna", 0.0, "storm", 0.0,
         M{{"gotas", 0.5}, {"chuva", 0.7}, {"passaros", 0.0}, {"fogo", 0.0}}},
        {"fire near", "caverna", 0.0, "", 1.0, M{{"gotas", 0.5}, {"fogo", 0.5}}},
        {"fire half", "caverna", 0.0, "", 0.5, M{{"gotas", 0.5}, {"fogo", 0.25}}},
        {"no preset", "deserto", 0.3, "", 0.0, M{{"fogo", 0.0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const M got = AmbienceMixer::wanted(section(), c.preset, c.dark, c.weather, c.fire);
        ASSERT_EQ(got.size(), c.want.size());
        for (const auto& [name, v] : c.want)
            EXPECT_NEAR(got.at(name), v, 1e-9) << name;
    }
}

TEST_F(AmbienceMixerTest, PresetKeysAndAHostileTable) {
    auto m = zone("floresta");
    EXPECT_EQ(AmbienceMixer::preset_key(*m), "floresta");
    m->space = true;
    EXPECT_EQ(AmbienceMixer::preset_key(*m), "rift");
    m->id = "dead_land_3";
    EXPECT_EQ(AmbienceMixer::preset_key(*m), "dead_land");
    m->id = "sheol_1";
    EXPECT_EQ(AmbienceMixer::preset_key(*m), "sheol");

    Json bad = Json::parse(R"({"presets": {"x": {"day": {"a": 1e300, "b": -3, "c": "alto"}}},
                              "fire_near": {"volume": 7}})");
    const auto got = AmbienceMixer::wanted(bad, "x", 0.0, "", 1.0);
    EXPECT_EQ(got.at("a"), 1.0);
    EXPECT_EQ(got.at("b"), 0.0);
    EXPECT_EQ(got.at("c"), 0.0);
    EXPECT_EQ(got.at("fogo"), 1.0);  // the default fire loop, its volume held to 1
    EXPECT_TRUE(AmbienceMixer::wanted(Json::object(), "x", 0.5, "rain", 1.0).empty());
}

TEST_F(AmbienceMixerTest, LevelsSlewAtTheirRateAndRainSilencesTheBirds) {
    Node* holder = SceneTree::instance().root()->add<Node2D>("Atmosfera");
    AmbienceMixer mixer(zone("floresta"), holder);
    // One second in frames of 0.1 s: the birds reach 0.35, the wind its 0.3.
    for (int i = 0; i < 10; ++i)
        mixer.step(0.1, {0, 0}, 0.0, "");
    EXPECT_NEAR(mixer.level("passaros"), 0.35, 1e-9);
    EXPECT_NEAR(mixer.level("vento"), 0.3, 1e-9);
    EXPECT_EQ(mixer.player("grilos"), nullptr);  // not wanted yet: no player
    ASSERT_NE(mixer.player("passaros"), nullptr);
    EXPECT_NEAR(mixer.player("passaros")->volume_db(), Ambience::db(0.35), 1e-9);
    for (int i = 0; i < 10; ++i)
        mixer.step(0.1, {0, 0}, 0.0, "");
    EXPECT_NEAR(mixer.level("passaros"), 0.6, 1e-9);

    // Rain: the birds fade at 0.35 a second to silence, the rain swells.
    for (int i = 0; i < 10; ++i)
        mixer.step(0.1, {0, 0}, 0.0, "rain");
    EXPECT_NEAR(mixer.level("passaros"), 0.25, 1e-9);
    EXPECT_NEAR(mixer.level("chuva"), 0.35, 1e-9);
    for (int i = 0; i < 20; ++i)
        mixer.step(0.1, {0, 0}, 0.0, "rain");
    EXPECT_EQ(mixer.level("passaros"), 0.0);
    // A faded loop keeps its player, silent.
    ASSERT_NE(mixer.player("passaros"), nullptr);
    EXPECT_EQ(mixer.player("passaros")->volume_db(), -80.0);

    mixer.stop();
    SceneTree::instance().flush();
    EXPECT_EQ(holder->child_count(), 0u);
}

TEST_F(AmbienceMixerTest, FireNearnessIsMeasuredEveryHalfSecond) {
    auto m = zone("caverna");
    m->flames = {{{320, 320}, 1}};
    m->glows = {{30, 30}};
    Node* holder = SceneTree::instance().root()->add<Node2D>("Atmosfera");
    AmbienceMixer mixer(m, holder);
    mixer.step(0.125, {320, 320}, 0.0, "");
    EXPECT_EQ(mixer.fire_nearness(), 1.0);
    // Moving off right away changes nothing until the next check.
    mixer.step(0.125, {320 + 160, 320}, 0.0, "");
    EXPECT_EQ(mixer.fire_nearness(), 1.0);
    for (int i = 0; i < 3; ++i)
        mixer.step(0.125, {320 + 80, 320}, 0.0, "");
    EXPECT_NEAR(mixer.fire_nearness(), 0.5, 1e-6);
    // The glow cell counts as fire at its centre; five tiles off or more is silence.
    for (int i = 0; i < 4; ++i)
        mixer.step(0.125, {30 * 32 + 16, 30 * 32 + 16}, 0.0, "");
    EXPECT_EQ(mixer.fire_nearness(), 1.0);
    for (int i = 0; i < 4; ++i)
        mixer.step(0.125, {3000, 0}, 0.0, "");
    EXPECT_EQ(mixer.fire_nearness(), 0.0);
}

}  // namespace
