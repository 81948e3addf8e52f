// The sample house drawn over the housing zone's map on the software GL renderer: without rooms
// only the main room stands in the black, and with two rooms the corridor and both rooms get
// their wall tops. Skipped when no GL 3.3 context can be made. With VELDRUN_SCREENSHOT_DIR set,
// the pictures are kept there.
#include <gtest/gtest.h>

#include <memory>

#include "client/core/game_data.h"
#include "client/scenes/world/house_drawing.h"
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

class HouseScreenshot : public testing::Test {
  protected:
    void SetUp() override {
        std::string why;
        if (!_gl.open(640, 360, &why)) GTEST_SKIP() << "no GL context: " << why;
        _old_root = Vfs::instance().data_root();
        Vfs::instance().set_data_root(VELDRUN_SOURCE_DIR);
        SceneFx::reset();
        GameData::instance().load();
        MapLoader::_clear_cache();
        loop = std::make_unique<TestLoop>();
        Camera2D::set_viewport_size({640, 360});
    }
    void TearDown() override {
        loop.reset();
        SceneTree::instance().reset();
        MapLoader::_clear_cache();
        GameData::instance().reset();
        SceneFx::reset();
        if (!_old_root.empty()) Vfs::instance().set_data_root(_old_root);
        _gl.close();
    }
    // The house of that record over the zone, seen from the middle of its block.
    Image shoot(const Json& house, const std::string& name) {
        auto map = MapLoader::load_zone("casas");
        EXPECT_TRUE(map);
        if (!map) return {};
        Node* root = SceneTree::instance().root();
        auto* world = root->add<Node2D>("Mundo");
        if (auto ground = map->take_layer("ground")) world->add_child(std::move(ground));
        if (auto walls = map->take_layer("walls")) world->add_child(std::move(walls));
        auto* layer = world->add<Node2D>("House");
        HouseDrawing drawing;
        drawing.take_blocked_base(*map);
        drawing.draw_house(layer, map.get(), house);
        auto* cam = world->add<Camera2D>();
        cam->set_position(CENTRE);
        cam->make_current();
        loop->run_for(100);
        FrameInfo f;
        f.physical_size = {640, 360};
        f.scale = 1.0f;
        f.clear_color = Color(0, 0, 0, 1);
        Image img = _gl.shoot(root, f);
        GlTestContext::keep(img, name);
        return img;
    }
    // The screen pixel at the centre of a map tile.
    static Color at(const Image& img, Vec2i tile) {
        return img.get_pixel(int(tile.x * 32 + 16 - CENTRE.x + 320),
                             int(tile.y * 32 + 16 - CENTRE.y + 180));
    }
    static bool near(Color a, Color b) {
        return std::abs(a.r - b.r) < 0.03f && std::abs(a.g - b.g) < 0.03f &&
               std::abs(a.b - b.b) < 0.03f;
    }
    static constexpr Vec2 CENTRE{608, 864};
    // Wall tiles of the sample layout whose tile below is wall too: they show a wall top.
    static constexpr Vec2i MAIN_CORNER{11, 26};
    static constexpr Vec2i ROOM0_WALL{25, 22};
    static constexpr Vec2i ROOM1_WALL{25, 26};

    std::unique_ptr<TestLoop> loop;
    GlTestContext _gl;
    std::string _old_root;
};

TEST_F(HouseScreenshot, WithoutRoomsOnlyTheMainRoomStandsInTheBlack) {
    const Image img = shoot(Json{{"layout", "casa_simples"}, {"rooms", 0}}, "house_rooms_0.png");
    ASSERT_FALSE(img.empty());
    EXPECT_TRUE(near(at(img, MAIN_CORNER), Color::from_hex("#4a3f36")));
    EXPECT_TRUE(near(at(img, ROOM0_WALL), Color(0, 0, 0, 1)));
    EXPECT_TRUE(near(at(img, ROOM1_WALL), Color(0, 0, 0, 1)));
}

TEST_F(HouseScreenshot, TwoRoomsGetTheirWallTopsAndTheThirdStaysBlack) {
    const Image img = shoot(Json{{"layout", "casa_simples"}, {"rooms", 2}}, "house_rooms_2.png");
    ASSERT_FALSE(img.empty());
    const Color building = Color::from_hex("#5a5048");
    EXPECT_TRUE(near(at(img, MAIN_CORNER), Color::from_hex("#4a3f36")));
    EXPECT_TRUE(near(at(img, ROOM0_WALL), building));
    EXPECT_TRUE(near(at(img, ROOM1_WALL), building));
    EXPECT_TRUE(near(at(img, {25, 30}), Color(0, 0, 0, 1))) << "room 2 is not bought";
}

}  // namespace
