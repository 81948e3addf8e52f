// The zones' light and dressing drawn on the software GL renderer (SDL_VIDEODRIVER=offscreen)
// from the committed sample maps: the dark ruins by the held lantern, a rainy night in the
// city, the toxic swamp under its clouds and the orbital station over its star field, each
// checked by probing a few pixels. Skipped when no GL 3.3 context can be made. With
// VELDRUN_SCREENSHOT_DIR set, the pictures are kept there.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "client/core/game_data.h"
#include "client/core/records/profile_record.h"
#include "client/scenes/world/world_light.h"
#include "client/scripts/atmosphere.h"
#include "client/scripts/ground_fx.h"
#include "client/scripts/map_loader.h"
#include "client/scripts/scene_fx.h"
#include "client/scripts/zone_map.h"
#include "engine/core/scene_tree.h"
#include "engine/io/vfs.h"
#include "engine/scene/camera_2d.h"
#include "engine/scene/tile_layer.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/test_loop.h"
#include "veldrun/build_settings.h"

namespace {

class WorldLightScreenshot : public testing::Test {
  protected:
    void SetUp() override {
        std::string why;
        if (!_gl.open(640, 360, &why)) GTEST_SKIP() << "no GL context: " << why;
        _old_root = Vfs::instance().data_root();
        Vfs::instance().set_data_root(VELDRUN_SOURCE_DIR);
        Vfs::instance().remove_user(SceneFx::CFG);
        SceneFx::reset();
        SceneFx::set_level(SceneFx::HIGH);
        GameData::instance().load();
        MapLoader::_clear_cache();
        loop = std::make_unique<TestLoop>();
        Camera2D::set_viewport_size({640, 360});
    }
    void TearDown() override {
        loop.reset();
        SceneTree::instance().reset();
        Atmosphere::force_time = -1.0;
        Atmosphere::force_weather = "-";
        Atmosphere::fog_maker = nullptr;
        MapLoader::_clear_cache();
        GameData::instance().reset();
        SceneFx::reset();
        if (!_old_root.empty()) Vfs::instance().set_data_root(_old_root);
        _gl.close();
    }
    // The zone's floor and walls, its living ground and its light, seen from the map's centre
    // (or `at`) after a second of frames; the picture is kept under `name`.
    Image shoot(const std::string& zone, const char* profile, const std::string& name,
                std::optional<Vec2> at = std::nullopt) {
        auto map = MapLoader::load_zone(zone);
        EXPECT_TRUE(map) << zone;
        if (!map) return {};
        Node* root = SceneTree::instance().root();
        auto* world = root->add<Node2D>("Mundo");
        if (auto ground = map->take_layer("ground")) world->add_child(std::move(ground));
        if (auto fx =
                GroundFx::create(map, [] { return std::vector<std::pair<std::string, Vec2>>{}; }))
            world->add_child(std::move(fx));
        if (auto walls = map->take_layer("walls")) world->add_child(std::move(walls));
        auto* cam = world->add<Camera2D>();
        cam->set_position(at.value_or(Vec2{float(map->width * 16), float(map->height * 16)}));
        cam->make_current();
        const Json held = Json::parse(profile);
        light.apply(*world, map, cam, ProfileRecord(held));
        loop->run_for(1000);
        FrameInfo f;
        f.physical_size = {640, 360};
        f.scale = 1.0f;
        f.clear_color = Color(0, 0, 0, 1);
        Image img = _gl.shoot(root, f);
        GlTestContext::keep(img, name);
        return img;
    }
    // The mean brightness of the picture, 0 to 1.
    static double mean(const Image& img) {
        double sum = 0;
        for (int y = 0; y < img.height(); y += 4)
            for (int x = 0; x < img.width(); x += 4) {
                const Color c = img.get_pixel(x, y);
                sum += (c.r + c.g + c.b) / 3.0;
            }
        return sum / double((img.height() / 4) * (img.width() / 4));
    }

    std::unique_ptr<TestLoop> loop;
    GlTestContext _gl;
    WorldLight light;
    std::string _old_root;
};

TEST_F(WorldLightScreenshot, TheDarkRuinsAreLitAroundTheCameraOnly) {
    const Image img = shoot("ruinas_do_norte", R"({"light": {"charge_s": 60, "radius": 5}})",
                            "world_dark_map.png");
    ASSERT_FALSE(img.empty());
    const Color centre = img.get_pixel(320, 180);
    const Color corner = img.get_pixel(8, 8);
    EXPECT_GT(centre.r + centre.g + centre.b, corner.r + corner.g + corner.b + 0.15f);
    EXPECT_LT(corner.r + corner.g + corner.b, 0.1f);
}

TEST_F(WorldLightScreenshot, ARainyNightInTheCityIsDarkerThanItsDay) {
    Atmosphere::force_time = 0.3;
    Atmosphere::force_weather = "";
    const double day = mean(shoot("cidade", "{}", "world_city_day.png"));
    SceneTree::instance().reset();
    loop = std::make_unique<TestLoop>();
    Atmosphere::force_time = 0.8;
    Atmosphere::force_weather = "rain";
    const double night = mean(shoot("cidade", "{}", "world_city_rainy_night.png"));
    EXPECT_EQ(Atmosphere::weather, "rain");
    EXPECT_LT(night, day * 0.8);
}

TEST_F(WorldLightScreenshot, TheSwampIsTintedPurpleAndTheStationFloatsInStars) {
    // How much blue stands over green, on average.
    auto purple = [](const Image& img) {
        double sum = 0;
        for (int y = 0; y < img.height(); y += 4)
            for (int x = 0; x < img.width(); x += 4) {
                const Color c = img.get_pixel(x, y);
                sum += c.b - c.g;
            }
        return sum / double((img.height() / 4) * (img.width() / 4));
    };
    const double forest = purple(shoot("floresta_negra", "{}", "world_forest.png"));
    SceneTree::instance().reset();
    loop = std::make_unique<TestLoop>();
    const double swamp = purple(shoot("pantano_toxico", "{}", "world_gas_map.png"));
    EXPECT_GT(swamp, forest + 0.05);

    // From the map's corner three quarters of the view are sky: near-black with stars.
    SceneTree::instance().reset();
    loop = std::make_unique<TestLoop>();
    const Image space = shoot("estacao_orbital", "{}", "world_space_map.png", Vec2(0, 0));
    ASSERT_FALSE(space.empty());
    const Color sky = space.get_pixel(40, 40);
    EXPECT_LT(sky.r + sky.g + sky.b, 0.4f);
    int stars = 0;
    for (int y = 0; y < 170; ++y)
        for (int x = 0; x < 310; ++x) {
            const Color c = space.get_pixel(x, y);
            stars += c.r > 0.3f && c.g > 0.3f;
        }
    EXPECT_GT(stars, 3);
}

}  // namespace
