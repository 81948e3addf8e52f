// The day-night cycle and the local weather: which maps get them, the sky at key hours, the
// sun of the shadows, the weather picked by the clock, rain, fog and lightning, and the lamps
// that light up near the camera at night.
#include "client/scripts/atmosphere.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "client/scripts/ambience.h"
#include "client/scripts/ambience_loop.h"
#include "client/scripts/ambience_mixer.h"
#include "client/scripts/scene_fx.h"
#include "client/scripts/soft_shadow.h"
#include "client/scripts/zone_map.h"
#include "engine/core/clock.h"
#include "engine/core/random.h"
#include "engine/render/image.h"
#include "engine/render/texture.h"
#include "engine/scene/camera_2d.h"
#include "engine/scene/canvas_modulate.h"
#include "engine/scene/light_2d.h"
#include "engine/scene/particles.h"
#include "engine/scene/sprite.h"
#include "tests/client/scripts/sound_fixture.h"

namespace {

// Night from 0.5 to 1.0 of the cycle, a one-hour cycle and ten-minute weather blocks.
constexpr const char* ATMOSPHERE = R"({
  "outdoor_biomes": ["floresta", "cidade", "ceu"],
  "day": {
    "cycle_min": 60,
    "colors": [[0.0, "#ffffff"], [0.25, "#ffffff"], [0.5, "#808080"], [0.75, "#202040"],
               [1.0, "#ffffff"]],
    "player_light_tiles": 4.0
  },
  "weather": {
    "by_biome": {
      "floresta": {"storm": 0.05, "rain": 0.15, "fog": 0.1},
      "cidade": {"storm": 1.0},
      "ceu": {"rain": 0.6, "fog": 0.5}
    },
    "block_min": 10,
    "rain_drops": 90,
    "storm_flash_s": [7, 18]
  }
})";

// Has to agree with "cycle_min" in the table above; at_fraction turns fractions of the day into
// milliseconds with it.
constexpr int64_t CYCLE_MS = 60 * 60 * 1000;
// Has to agree with "block_min" in the table. Six blocks fit in a cycle, and a block is the
// stretch over which the weather holds.
constexpr int64_t BLOCK_MS = 10 * 60 * 1000;
// A whole multiple of the cycle and of the block (2026-01-01 00:00 UTC).
constexpr int64_t EPOCH_MS = 1767225600000;

// Sets up the sky table, a fixed wall clock and a seeded random generator, so that each test
// begins at the first instant of a day. Much of what Atmosphere publishes, such as darkness,
// weather and outdoor, is static and shared by its instances, hence the careful teardown.
class AtmosphereTest : public SoundFixture {
  protected:
    void SetUp() override {
        SoundFixture::SetUp();
        // The table must be written before GameData loads, or the atmosphere would find no outdoor
        // biomes.
        put_data("shared/data/atmosphere.json", ATMOSPHERE);
        GameData::instance().load();
        SceneFx::reset();
        SceneFx::set_level(SceneFx::HIGH);
        Camera2D::set_viewport_size({640, 360});
        Random::shared().seed(7);
        Clock::set_wall_ms(EPOCH_MS);
        light = Texture::create(Image(256, 256));
    }
    void TearDown() override {
        // The tree goes first: an atmosphere that leaves puts shared values back, and the lines
        // below then settle the rest.
        SceneTree::instance().reset();
        // These statics outlive the nodes. A time of -1 and a weather of "-" mean that nothing is
        // forced; an empty weather would not do, since it forces a clear sky.
        Atmosphere::force_time = -1.0;
        Atmosphere::force_weather = "-";
        // A test's fog maker may refer to local variables of that test, so it must not stay set
        // after the test has ended.
        Atmosphere::fog_maker = nullptr;
        SoftShadow::set_sun(SoftShadow::START_SHIFT, SoftShadow::START_STRETCH,
                            SoftShadow::NEUTRAL_ALPHA);
        SceneFx::reset();
        Vfs::instance().remove_user(SceneFx::CFG);
        SoundFixture::TearDown();
    }

    // A map of 70x50 cells by default, with no lights or glows; the tests add those they need.
    static std::shared_ptr<ZoneMap> zone(std::string biome, int w = 70, int h = 50) {
        auto m = std::make_shared<ZoneMap>();
        m->id = "z1";
        m->biome = std::move(biome);
        m->width = w;
        m->height = h;
        return m;
    }
    // The atmosphere of the map in the tree, under a camera at `at`.
    Atmosphere* shown(std::shared_ptr<ZoneMap> m, Vec2 at = {320, 320}, bool with_light = true) {
        Node* root = SceneTree::instance().root();
        // The camera is in place and current before the atmosphere is created, as it is handed
        // over and the view is measured from it. The tree owns both nodes, so the pointers hold
        // until the tree is reset or the node freed.
        camera = root->add<Camera2D>();
        camera->set_position(at);
        camera->make_current();
        auto made =
            Atmosphere::create(std::move(m), false, false, with_light ? light : nullptr, camera);
        return static_cast<Atmosphere*>(root->add_child(std::move(made)));
    }
    // The wall clock at a fraction of the day.
    static void at_fraction(double f) {
        // For example 0.75 is 45 minutes into the one-hour cycle, 2,700,000 ms after EPOCH_MS.
        Clock::set_wall_ms(EPOCH_MS + int64_t(f * double(CYCLE_MS)));
    }
    // Counts the claps recorded so far, not those still sounding, so a clap stays counted after
    // its sound has ended.
    int thunders() const {
        int n = 0;
        for (const auto& e : plays())
            n += e.stream.find("trovao_") != std::string::npos;
        return n;
    }

    std::shared_ptr<Texture> light;
    Camera2D* camera = nullptr;
};

// The tolerance of 0.005 is a little more than one step of an 8-bit channel (1/255, about 0.0039).
// Alpha is not compared.
void expect_color(Color got, Color want) {
    EXPECT_NEAR(got.r, want.r, 0.005);
    EXPECT_NEAR(got.g, want.g, 0.005);
    EXPECT_NEAR(got.b, want.b, 0.005);
}

// Being outdoor takes a listed biome and none of the three flags: dark, modulate and space each
// rule it out on their own, as the middle rows show one by one.
TEST_F(AtmosphereTest, OnlyListedOpenMapsGetDayNightAndWeather) {
    struct Case {
        const char* biome;
        bool dark, modulate, space, outdoor;
    };
    const Case cases[] = {
        {"floresta", false, false, false, true}, {"deserto", false, false, false, false},
        {"floresta", true, false, false, false}, {"floresta", false, true, false, false},
        {"floresta", false, false, true, false}, {"", false, false, false, false},
    };
    // Rain and deep night are forced so that an outdoor map differs visibly from the others:
    // without them its darkness and weather could equal the indoor values.
    Atmosphere::force_weather = "rain";
    at_fraction(0.75);  // deep night
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.biome) + (c.dark ? " dark" : "") +
                     (c.modulate ? " tinted" : "") + (c.space ? " space" : ""));
        auto m = zone(c.biome);
        m->space = c.space;
        m->night_lights = {{3, 3}};
        // The node isn't added to the tree and no frame runs, so what is checked next was already
        // set by create.
        auto a = Atmosphere::create(m, c.dark, c.modulate, light, nullptr);
        EXPECT_EQ(a->name(), "Atmosfera");
        EXPECT_EQ(Atmosphere::outdoor, c.outdoor);
        EXPECT_EQ(a->tint() != nullptr, c.outdoor);
        EXPECT_EQ(a->halos() != nullptr, c.outdoor);
        EXPECT_EQ(a->rain() != nullptr, c.outdoor);
        if (c.outdoor) {
            EXPECT_EQ(Atmosphere::weather, "rain");
            EXPECT_DOUBLE_EQ(Atmosphere::darkness, 1.0);
        } else {
            EXPECT_EQ(Atmosphere::weather, "");
            EXPECT_EQ(Atmosphere::darkness, 0.0);
            // Maps without a sky get the neutral shadow: straight down, not stretched, at alpha
            // 0.34.
            EXPECT_EQ(SoftShadow::sun_shift(), Vec2(0, 1));
            EXPECT_FLOAT_EQ(SoftShadow::sun_stretch(), 1.0f);
            EXPECT_FLOAT_EQ(SoftShadow::sun_alpha(), 0.34f);
        }
    }
    // Without a readable table no map is outdoor.
    GameData::instance().reset();
    // The biome is the one that counted as outdoor above, so the table's absence makes the
    // difference.
    auto a = Atmosphere::create(zone("floresta"), false, false, light, nullptr);
    EXPECT_FALSE(Atmosphere::outdoor);
    EXPECT_EQ(a->tint(), nullptr);
}

// Colours between two key points are blended linearly, and darkness follows from the brightness of
// the result.
TEST_F(AtmosphereTest, TheSkyFollowsTheWallClockThroughTheKeyPoints) {
    struct Case {
        double f;
        Color sky;
        double dark;
    };
    // Brightness 0.42 or below is full night; the first key point is full day.
    const double half = 1.0 - (128.0 / 255.0 - 0.42) / (1.0 - 0.42);
    // At 0.375 the sky is midway between white and #808080, about 0.751, which gives a darkness of
    // 1 - (0.751 - 0.42) / 0.58, about 0.43. At 0.875 the channels differ, and the brightest one
    // counts: blue at 319/510 gives about 0.65.
    const Case cases[] = {
        {0.0, {1, 1, 1}, 0.0},
        {0.25, {1, 1, 1}, 0.0},
        {0.375,
         {(255 + 128) / 510.0f, (255 + 128) / 510.0f, (255 + 128) / 510.0f},
         1.0 - ((255 + 128) / 510.0 - 0.42) / 0.58},
        {0.5, {128 / 255.0f, 128 / 255.0f, 128 / 255.0f}, half},
        {0.75, {32 / 255.0f, 32 / 255.0f, 64 / 255.0f}, 1.0},
        {0.875, {287 / 510.0f, 287 / 510.0f, 319 / 510.0f}, 1.0 - (319 / 510.0 - 0.42) / 0.58},
    };
    Atmosphere::force_weather = "";  // clear, so the tint is the sky itself
    Atmosphere* a = shown(zone("floresta"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.f);
        at_fraction(c.f);
        EXPECT_NEAR(a->day_fraction(), c.f, 1e-6);
        // A frame of zero length updates the tint and the darkness without letting time pass.
        loop.frame(0);
        expect_color(a->sky_color(c.f), c.sky);
        expect_color(a->tint()->color(), c.sky);
        EXPECT_NEAR(Atmosphere::darkness, c.dark, 0.005);
    }
    // A whole cycle later the clock stands at the start again.
    Clock::set_wall_ms(EPOCH_MS + 5 * CYCLE_MS);
    // Whole cycles drop out of the fraction, so five hours later it is 0 again.
    EXPECT_DOUBLE_EQ(a->day_fraction(), 0.0);
    // A forced time replaces the clock, which still stands at the start of a day.
    Atmosphere::force_time = 0.75;
    EXPECT_DOUBLE_EQ(a->day_fraction(), 0.75);
}

// Up to 0.55 of the cycle the shadow's shift runs from -7 to 7 and its stretch falls from 1.9 to 1
// at the middle, 0.275, then grows again. At 0.5 the factor 2 * 0.5 / 0.55 - 1 is about 0.82, so
// the shift is about 5.73 and the stretch 1.74. After that the shadow stands still.
TEST_F(AtmosphereTest, TheSunSwingsAcrossTheDayAndRestsAtNight) {
    struct Case {
        double f;
        Vec2 shift;
        float stretch, alpha;
    };
    const Case cases[] = {
        {0.0, {-7.0f, 1.5f}, 1.9f, 0.4f},
        {0.275, {0.0f, 1.5f}, 1.0f, 0.4f},
        {0.5,
         {7.0f * (2 * 0.5 / 0.55 - 1), 1.5f},
         float(1.0 + 0.9 * (2 * 0.5 / 0.55 - 1)),
         0.0f},  // alpha depends on the darkness, checked below
        {0.6, {2.0f, 1.0f}, 1.15f, 0.2f},
        {0.75, {2.0f, 1.0f}, 1.15f, 0.2f},
    };
    Atmosphere::force_weather = "";
    Atmosphere* a = shown(zone("floresta"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.f);
        at_fraction(c.f);
        loop.frame(0);
        EXPECT_NEAR(SoftShadow::sun_shift().x, c.shift.x, 1e-4);
        EXPECT_NEAR(SoftShadow::sun_shift().y, c.shift.y, 1e-4);
        EXPECT_NEAR(SoftShadow::sun_stretch(), c.stretch, 1e-4);
        // By day the alpha fades with the darkness and the table's figure is not used: at 0.5 the
        // darkness is about 0.86, which gives 0.4 * (1 - 0.6 * 0.86), about 0.19.
        const float alpha = c.f < 0.55 ? float(0.4 * (1 - 0.6 * Atmosphere::darkness)) : c.alpha;
        EXPECT_NEAR(SoftShadow::sun_alpha(), alpha, 1e-4);
    }
    EXPECT_DOUBLE_EQ(Atmosphere::darkness, 1.0);
    // Freeing is put off until the next frame; once the node is gone it must leave no night behind
    // for a map without a sky.
    a->queue_free();
    loop.frame(0);
    EXPECT_EQ(Atmosphere::darkness, 0.0);
    EXPECT_FALSE(Atmosphere::outdoor);
}

TEST_F(AtmosphereTest, TheWeatherComesFromTheClockAloneAndChangesOnlyAtBlockBoundaries) {
    // Two separate instances of the same zone, which must agree on the weather without sharing any
    // state of their own.
    auto a = Atmosphere::create(zone("floresta"), false, false, nullptr, nullptr);
    auto b = Atmosphere::create(zone("floresta"), false, false, nullptr, nullptr);
    std::map<std::string, int> seen;
    // Enough blocks to measure the chances: 3000 of ten minutes are 500 hours. They start at a
    // fixed time, so the counts repeat from run to run.
    const int blocks = 3000;
    for (int i = 0; i < blocks; ++i) {
        Clock::set_wall_ms(EPOCH_MS + int64_t(i) * BLOCK_MS);
        const std::string w = a->pick_weather();
        EXPECT_EQ(b->pick_weather(), w);
        ++seen[w];
        // The same weather until the block's very last millisecond.
        Clock::set_wall_ms(EPOCH_MS + int64_t(i + 1) * BLOCK_MS - 1);
        // One millisecond before the next block begins; a boundary that is off by one would show
        // up here.
        EXPECT_EQ(a->pick_weather(), w) << "block " << i;
    }
    // Storm 0.05, rain 0.15 and fog 0.1 of the rolls, in that order; the rest clear.
    EXPECT_NEAR(seen["storm"] / double(blocks), 0.05, 0.02);
    EXPECT_NEAR(seen["rain"] / double(blocks), 0.15, 0.03);
    EXPECT_NEAR(seen["fog"] / double(blocks), 0.10, 0.025);
    EXPECT_NEAR(seen[""] / double(blocks), 0.70, 0.04);

    struct Case {
        const char* biome;
        std::set<std::string> allowed;
    };
    // For "ceu" the rain takes 0.6 of the roll and the fog would reach 1.1, so fog gets the
    // remaining 0.4 and nothing is left for a clear sky.
    const Case cases[] = {
        {"cidade", {"storm"}},     // storm at 1.0 always storms
        {"ceu", {"rain", "fog"}},  // chances adding up past 1 never clear
        {"deserto", {""}},         // no entry: never any weather
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.biome);
        auto x = Atmosphere::create(zone(c.biome), false, false, nullptr, nullptr);
        for (int i = 0; i < 200; ++i) {
            Clock::set_wall_ms(EPOCH_MS + int64_t(i) * BLOCK_MS);
            EXPECT_TRUE(c.allowed.count(x->pick_weather()));
        }
    }
}

TEST_F(AtmosphereTest, RainStartsAndStopsWithTheWeatherAndDropsFinishFalling) {
    // At 0.1 the sky is still white, between two equal key points, so time passing in this test
    // does not change the tint.
    at_fraction(0.1);
    Atmosphere::force_weather = "";
    Atmosphere* a = shown(zone("floresta"));
    ASSERT_TRUE(a->rain());
    EXPECT_EQ(a->rain()->amount(), 90);
    // A third as many splashes as drops: 30 for 90 here, 15 for 45 on low.
    EXPECT_EQ(a->splash()->amount(), 30);
    EXPECT_EQ(a->rain()->z_index(), Atmosphere::RAIN_Z);
    // The field exists in clear weather too but stands idle, so rain can begin without building
    // nodes.
    EXPECT_FALSE(a->rain()->is_emitting());
    loop.run_for(300);
    EXPECT_EQ(a->rain()->alive_count(), 0);
    const Color clear = a->tint()->color();

    Atmosphere::force_weather = "rain";
    loop.run_for(600);
    EXPECT_EQ(Atmosphere::weather, "rain");
    EXPECT_TRUE(a->rain()->is_emitting());
    EXPECT_TRUE(a->splash()->is_emitting());
    EXPECT_GT(a->rain()->alive_count(), 0);
    // Rain multiplies the sky's colour instead of replacing it, so it would darken a dusk as well
    // as this noon-white sky.
    expect_color(a->tint()->color(), clear * Color(0.78f, 0.8f, 0.88f));
    // The field follows the top of the view.
    const Rect2 v = a->view_rect();
    // Drops are born 40 pixels above the view, so they come in from outside it, while the splashes
    // are centred on the view.
    EXPECT_FLOAT_EQ(a->rain()->position().y, v.position.y - 40.0f);
    EXPECT_FLOAT_EQ(a->splash()->position().x, v.center().x);

    Atmosphere::force_weather = "";
    loop.frame(16);
    // Stopping the rain stops new drops at the next frame, but the field stays so that the old
    // ones can finish. After 600 ms more none is left.
    EXPECT_FALSE(a->rain()->is_emitting());
    EXPECT_GT(a->rain()->alive_count(), 0);  // the drops in the air fall on
    loop.run_for(600);
    EXPECT_EQ(a->rain()->alive_count(), 0);
    expect_color(a->tint()->color(), clear);

    // Low makes half the drops.
    SceneTree::instance().reset();
    SceneFx::set_level(SceneFx::LOW);
    a = shown(zone("floresta"));
    EXPECT_EQ(a->rain()->amount(), 45);
    EXPECT_EQ(a->splash()->amount(), 15);
}

TEST_F(AtmosphereTest, FogBringsCloudsOverTheWholeMapAndTakesThemAway) {
    struct Made {
        int w, h, count;
        Color color;
    };
    std::vector<Made> made;
    // Takes the place of the real cloud maker: it notes the arguments and returns a bare node,
    // enough to follow its life in the tree. The width and height arrive in cells, not pixels.
    Atmosphere::fog_maker = [&made](int w, int h, int count, Color c) {
        made.push_back({w, h, count, c});
        return std::make_unique<Node>("Nevoa");
    };
    Atmosphere::force_weather = "fog";
    at_fraction(0.1);
    Atmosphere* a = shown(zone("floresta", 70, 50));
    // The clouds exist before any frame has run, since the weather is already fog when the node is
    // set up.
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].w, 70);
    EXPECT_EQ(made[0].h, 50);
    EXPECT_EQ(made[0].count, 50);
    EXPECT_FLOAT_EQ(made[0].color.a, 0.38f);
    ASSERT_TRUE(a->fog_clouds());
    loop.run_for(100);
    EXPECT_EQ(made.size(), 1u);  // made once, not every frame
    EXPECT_FALSE(a->rain()->is_emitting());

    Atmosphere::force_weather = "rain";
    loop.frame(16);
    // The atmosphere lets go of the clouds at once, but the node itself may stay in the tree until
    // the end of that frame, so its absence is checked one frame later.
    EXPECT_EQ(a->fog_clouds(), nullptr);
    loop.frame(16);
    EXPECT_EQ(a->find_child("Nevoa"), nullptr);
}

// With effects off, day and night still run, because the map's brightness depends on them. A storm
// is forced at midnight and a night light is listed, so each missing piece would otherwise be
// there.
TEST_F(AtmosphereTest, LevelOffKeepsTheCycleButDropsWeatherLightsAndRain) {
    SceneFx::set_level(SceneFx::OFF);
    Atmosphere::force_weather = "storm";
    at_fraction(0.75);
    auto m = zone("floresta");
    m->night_lights = {{10, 10}};
    Atmosphere* a = shown(m, {320, 320});
    loop.run_for(100);
    EXPECT_TRUE(Atmosphere::outdoor);
    EXPECT_DOUBLE_EQ(Atmosphere::darkness, 1.0);
    EXPECT_EQ(Atmosphere::weather, "");
    ASSERT_TRUE(a->tint());
    EXPECT_EQ(a->halos(), nullptr);
    EXPECT_EQ(a->camera_light(), nullptr);
    EXPECT_TRUE(a->lamps().empty());
    // Created at OFF, there is no rain field at all; when the level drops later, the field made
    // earlier remains and merely stops, as checked at the end.
    EXPECT_EQ(a->rain(), nullptr);
    EXPECT_FLOAT_EQ(a->flash_alpha(), 0.0f);

    // Turning effects off in the middle of a storm clears it at once.
    SceneTree::instance().reset();
    SceneFx::set_level(SceneFx::HIGH);
    a = shown(zone("floresta"));
    loop.frame(16);
    EXPECT_TRUE(a->rain()->is_emitting());
    SceneFx::set_level(SceneFx::OFF);
    // A single frame is enough: the level is looked at while running, not just at creation.
    loop.frame(16);
    EXPECT_EQ(Atmosphere::weather, "");
    EXPECT_FALSE(a->rain()->is_emitting());
}

TEST_F(AtmosphereTest, LightningFlashesAtOnceThenThunderFollowsAndTheCountdownPausesBetweenStorms) {
    // Makes the three thunder sounds, since a missing one would play nothing and the count would
    // miss that clap.
    for (int n = 1; n <= 3; ++n)
        put_ogg(std::string(Ambience::DIR) + "trovao_" + std::to_string(n) + ".ogg", 0.2);
    Atmosphere::force_weather = "storm";
    at_fraction(0.1);
    Atmosphere* a = shown(zone("floresta"));
    loop.frame(16);
    // The flash starts at 0.55 and loses 2.2 a second, so even after a 16 ms frame about 0.515 is
    // left, just above the limit tested.
    EXPECT_GT(a->flash_alpha(), 0.5f);
    // The flash fills the camera's whole view.
    auto* flash = a->find_child_as<CanvasItem>("Relampago");
    ASSERT_TRUE(flash);
    EXPECT_EQ(flash->z_index(), Atmosphere::FLASH_Z);
    // One draw command while the flash shows; it is dropped again once the flash has faded, so
    // nothing invisible is drawn.
    ASSERT_EQ(flash->commands().size(), 1u);
    EXPECT_EQ(a->view_rect(), Rect2(camera->screen_center() - Vec2{320, 180}, {640, 360}));
    const double next = a->flash_left();
    // The wait until the next flash lies within "storm_flash_s" from the table, 7 to 18 seconds.
    EXPECT_GE(next, 7.0);
    EXPECT_LE(next, 18.0);
    EXPECT_EQ(thunders(), 0);
    loop.run_for(400);
    EXPECT_FLOAT_EQ(a->flash_alpha(), 0.0f);  // 0.55 gone at 2.2 a second
    EXPECT_TRUE(flash->commands().empty());
    // Thunder comes later than the flash: none in the first frame, and one clap at the latest 2.1
    // seconds or so after it.
    ASSERT_TRUE(loop.run_until([&] { return thunders() == 1; }, 1700));

    // The countdown holds while it does not storm.
    Atmosphere::force_weather = "rain";
    loop.frame(16);
    const double held = a->flash_left();
    // Twenty seconds outlast the longest wait of 18, so a countdown that kept running in the rain
    // would have ended by now.
    loop.run_for(20000);
    EXPECT_DOUBLE_EQ(a->flash_left(), held);
    EXPECT_FLOAT_EQ(a->flash_alpha(), 0.0f);
    Atmosphere::force_weather = "storm";
    // The storm resumes the old wait instead of flashing at once as the first one did; 100 ms are
    // added for the frame steps.
    EXPECT_TRUE(
        loop.run_until([&] { return a->flash_alpha() > 0.5f; }, int64_t(held * 1000) + 100));
    // The second flash has been seen, but its clap is still on its way.
    EXPECT_EQ(thunders(), 1);

    // A clap still on its way when the zone goes never sounds.
    a->queue_free();
    // Longer than the delay any clap was allowed above, so a pending one would have sounded within
    // this time.
    loop.run_for(2500);
    EXPECT_EQ(thunders(), 1);
}

// Lights are thinned to one per 3x3 block of cells, then each spot gets a halo, while a few real
// lamps move to the spots nearest the camera.
TEST_F(AtmosphereTest, NightLightsTakeOneCellPerBlockAndLampsLightTheNearestAtNight) {
    auto m = zone("floresta", 100, 60);
    // (10,10) and (11,11) share a 3x3 block; the glow (12,10) lies in the next one.
    m->night_lights = {{10, 10}, {11, 11}, {16, 10}, {30, 10}, {10, 40}};
    m->glows = {{12, 10}, {9, 9}, {8, 8}};  // (9,9) shares the block of (10,10)
    Atmosphere::force_weather = "";
    at_fraction(0.75);
    Atmosphere* a = shown(m, {10 * 32 + 16, 10 * 32 + 16});
    // Night lights come first and glows after them, each block keeping its first cell. (11, 11)
    // and (9, 9) fall in block (3, 3) with (10, 10), whereas (8, 8) lies in block (2, 2) and
    // stays.
    EXPECT_EQ(a->light_spots(),
              (std::vector<Vec2i>{{10, 10}, {16, 10}, {30, 10}, {10, 40}, {12, 10}, {8, 8}}));
    ASSERT_EQ(a->halos()->child_count(), 6u);
    EXPECT_EQ(a->halos()->name(), "LuzesDaNoite");
    EXPECT_EQ(a->halos()->z_index(), Atmosphere::HALO_Z);
    ASSERT_EQ(a->lamps().size(), 4u);

    loop.frame(16);
    auto* halo = static_cast<Sprite*>(a->halos()->child(0));
    EXPECT_NEAR(halo->modulate().a, 0.42, 1e-4);
    // The halo image is 256 wide and is shown 96 pixels wide, three tiles, hence 0.375.
    EXPECT_NEAR(halo->scale().x, 96.0f / 256.0f, 1e-6);
    EXPECT_EQ(halo->position(), Vec2(10 * 32 + 16, 10 * 32 + 16));
    EXPECT_NEAR(a->camera_light()->energy(), 0.9, 1e-4);
    EXPECT_TRUE(a->camera_light()->is_enabled());
    EXPECT_EQ(a->camera_light()->position(), camera->screen_center());
    // Within 11 tiles, nearest first: (10,10), then (12,10), (8,8) and (16,10).
    std::vector<Vec2> lit;
    for (Light2D* l : a->lamps())
        if (l->is_enabled()) lit.push_back(l->position());
    // Distances from the camera are 0, 2, about 2.8 and 6 tiles; (30, 10) is 20 away and (10, 40)
    // is 30. Cell centres in pixels: 12 * 32 + 16 = 400.
    EXPECT_EQ(lit, (std::vector<Vec2>{{336, 336}, {400, 336}, {272, 272}, {528, 336}}));
    for (Light2D* l : a->lamps())
        EXPECT_NEAR(l->energy(), 0.75, 0.081);

    // The camera moves away from every light: the next pick turns the lamps off.
    camera->set_position({80 * 32, 55 * 32});
    // Lamps are picked again at intervals, not each frame, so the run must be long enough to
    // include a pick.
    loop.run_for(450);
    for (Light2D* l : a->lamps())
        EXPECT_FALSE(l->is_enabled());

    // By day every lamp goes out and the halos fade away.
    camera->set_position({10 * 32, 10 * 32});
    loop.run_for(450);
    // Confirms that the lamps are lit again, otherwise their being off by day would prove nothing.
    EXPECT_TRUE(a->lamps()[0]->is_enabled());
    at_fraction(0.1);
    loop.run_for(450);
    for (Light2D* l : a->lamps())
        EXPECT_FALSE(l->is_enabled());
    EXPECT_NEAR(halo->modulate().a, 0.0, 1e-6);

    // Low has two lamps; without the light image no lamps and no camera light.
    SceneTree::instance().reset();
    SceneFx::set_level(SceneFx::LOW);
    // The same map is used again, but the halo and lamp pointers taken before the reset belong to
    // nodes that are gone.
    a = shown(m);
    EXPECT_EQ(a->lamps().size(), 2u);
    SceneTree::instance().reset();
    a = shown(m, {320, 320}, false);
    EXPECT_TRUE(a->lamps().empty());
    EXPECT_EQ(a->camera_light(), nullptr);
    // The halos don't depend on the light image, so the spots still show without it.
    EXPECT_EQ(a->halos()->child_count(), 6u);
}

TEST_F(AtmosphereTest, AMapFullOfNightLightsStaysBounded) {
    // Thinning alone would leave 134 * 134 = 17,956 spots here, so the limit of 4096 has to act as
    // well.
    auto m = zone("floresta", 400, 400);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x)
            m->night_lights.push_back({x, y});
    Atmosphere* a = shown(m);
    EXPECT_LE(a->light_spots().size(), 4096u);
    EXPECT_EQ(a->halos()->child_count(), a->light_spots().size());
}

}  // namespace

TEST_F(AtmosphereTest, TheAmbienceLoopsFadeInUnderTheNodeOnlyWithACameraAndStopWithIt) {
    // Replaces the whole table: it now has an ambience section but no outdoor biomes, so the
    // cave's day levels apply whatever the clock says.
    put_data("shared/data/atmosphere.json",
             R"({"ambience": {"presets": {"caverna": {"day": {"gotas": 0.5}}}}})");
    GameData::instance().load();
    put_ogg(std::string(Ambience::DIR) + "gotas.ogg", 1.0);
    // Not an outdoor map: darkness stays 0 and the day levels play.
    auto blind = Atmosphere::create(zone("caverna"), true, true, nullptr, nullptr);
    // A full second of processing would be enough to make a player, so its absence is due to the
    // missing camera.
    blind->process(1.0);
    EXPECT_EQ(blind->ambience()->player("gotas"), nullptr);

    Atmosphere* a = shown(zone("caverna"));
    // Two seconds in steps of 0.5: at 0.35 a second the level goes 0.175, 0.35, and then stops at
    // the wanted 0.5.
    for (int i = 0; i < 4; ++i)
        a->process(0.5);
    ASSERT_NE(a->ambience()->player("gotas"), nullptr);
    EXPECT_EQ(a->ambience()->player("gotas")->parent(), a);
    EXPECT_NEAR(a->ambience()->level("gotas"), 0.5, 1e-9);
    SceneTree::instance().root()->remove_child(a).reset();
}

// The value is a time from 0 up to but not including 1, with an optional weather after a comma.
// One bad half rejects the whole: "0.2,hail" doesn't set the time either.
TEST_F(AtmosphereTest, AnEnvironmentSkyHoldsDayAndWeatherStillAndABadOneIsIgnored) {
    struct Case {
        const char* value;
        double time;
        const char* weather;
    };
    // "clear" becomes the empty weather, which forces a clear sky, while leaving the weather out
    // keeps "-", so the clock still picks it.
    const Case cases[] = {
        {"0.2,clear", 0.2, ""},   {"0.8,storm", 0.8, "storm"},
        {"0.5", 0.5, "-"},        {"0.3,fog", 0.3, "fog"},
        {"1.0,clear", -1.0, "-"}, {"-0.1", -1.0, "-"},
        {"nan", -1.0, "-"},       {"0.2x", -1.0, "-"},
        {"0.2,hail", -1.0, "-"},  {",rain", -1.0, "-"},
        {"", -1.0, "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Put back for each case, so a rejected value is seen to leave both settings as they were
        // and not as the case before set them.
        Atmosphere::force_time = -1.0;
        Atmosphere::force_weather = "-";
        setenv("VELDRUN_SKY", c.value, 1);
        Atmosphere::pin_from_environment();
        EXPECT_DOUBLE_EQ(Atmosphere::force_time, c.time);
        EXPECT_EQ(Atmosphere::force_weather, c.weather);
    }
    unsetenv("VELDRUN_SKY");

    // Pinned, the sky of a night hour stays that of the morning.
    setenv("VELDRUN_SKY", "0.1,clear", 1);
    Atmosphere::pin_from_environment();
    // The variable is read once by the call above; what was pinned lives on in the statics after
    // it is unset.
    unsetenv("VELDRUN_SKY");
    at_fraction(0.75);
    // This biome has storm at 1.0 and the clock stands at deep night, so both the clear weather
    // and the zero darkness can come from the pin alone.
    Atmosphere* a = shown(zone("cidade"));
    EXPECT_DOUBLE_EQ(a->day_fraction(), 0.1);
    EXPECT_EQ(Atmosphere::weather, "");
    EXPECT_DOUBLE_EQ(Atmosphere::darkness, 0.0);
}
