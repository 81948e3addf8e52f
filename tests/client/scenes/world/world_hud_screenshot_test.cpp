// The world screen's HUD drawn on the software GL renderer (SDL_VIDEODRIVER=offscreen), wide at
// 1000 x 620 and narrow at 640 x 360, with the program's art and with none (the flat
// fall-backs): the side bar and the bottom strip in their frame colour where the wide layout
// docks them, and the open world where the narrow one leaves it. Offline, no map: the HUD
// stands over the black of an unloaded zone. Skipped when no GL 3.3 context can be made. With
// VELDRUN_SCREENSHOT_DIR set, the pictures are kept there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "client/core/account.h"
#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/screen_fit.h"
#include "client/scenes/world/world.h"
#include "client/scenes/world/world_hud.h"
#include "client/ui/ui_kit.h"
#include "engine/core/scene_tree.h"
#include "engine/io/vfs.h"
#include "engine/render/gl_renderer.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/ui_root.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/test_loop.h"

namespace {

struct Case {
    const char* name;
    Vec2i size;
    bool wide;
    bool art;
};

class WorldHudScreenshot : public testing::TestWithParam<Case> {
  protected:
    void SetUp() override {
        _real_root = Vfs::instance().data_root();
        if (!GetParam().art) {
            // The tables without a single picture.
            _bare = std::filesystem::temp_directory_path() /
                    ("veldrun-hud-shot-" + std::to_string(::getpid()));
            std::filesystem::remove_all(_bare);
            std::filesystem::create_directories(_bare / "shared");
            std::filesystem::copy(_real_root / "shared" / "data", _bare / "shared" / "data",
                                  std::filesystem::copy_options::recursive);
            Vfs::instance().set_data_root(_bare);
        }
        GameData::instance().reset();
        GameData::instance().load();
        UiKit::reset_theme();
        Net::reset();
        ScreenFit::instance().reset();
        UiRoot::instance().reset();
        UiRoot::instance().set_screen_size({float(GetParam().size.x), float(GetParam().size.y)});
        Account::instance().character = Json{{"name", "Ana"}, {"zone_id", ""}};
    }
    void TearDown() override {
        SceneTree::instance().reset();
        UiRoot::instance().reset();
        Net::reset();
        Account::reset();
        _gl.close();
        GameData::instance().reset();
        UiKit::reset_theme();
        Vfs::instance().set_data_root(_real_root);
        if (!_bare.empty()) std::filesystem::remove_all(_bare);
    }
    Image shoot(const std::string& name) {
        loop.frame();
        FrameInfo f;
        f.physical_size = GetParam().size;
        f.scale = 1.0f;
        f.clear_color = Color(0, 0, 0, 1);
        UiRoot::instance().update_layout();
        Image img = _gl.shoot(SceneTree::instance().root(), f);
        GlTestContext::keep(img, name);
        return img;
    }

    TestLoop loop;
    GlTestContext _gl;
    std::filesystem::path _real_root;
    std::filesystem::path _bare;
};

TEST_P(WorldHudScreenshot, TheLayoutDocksOrFloatsTheWidgets) {
    const Case& c = GetParam();
    std::string why;
    if (!_gl.open(c.size.x, c.size.y, &why)) GTEST_SKIP() << "no GL 3.3 context: " << why;
    World* w = SceneTree::instance().root()->add<World>();
    for (int i = 0; i < 3; ++i)
        loop.frame();
    w->_apply_layout(c.wide);
    for (int i = 0; i < 3; ++i)
        loop.frame();
    ASSERT_EQ(w->hud()->wide(), c.wide);
    Image img = shoot(std::string("world_hud_") + c.name + ".png");
    ASSERT_FALSE(img.empty());

    // Inside the side bar, below its widgets, and inside the strip between the chat and the
    // notices: the frame's colour when flat; some art is lighter than the black world.
    const Color side = img.get_pixel(c.size.x - 100, c.size.y - 200);
    const Color strip = img.get_pixel(c.size.x / 2 - 120, c.size.y - 90);
    const Color world = Color(0, 0, 0, 1);
    if (c.wide) {
        if (!c.art) {
            EXPECT_TRUE(GlTestContext::near(side, Color(0.07f, 0.07f, 0.09f, 1), 0.04f));
        }
        EXPECT_FALSE(GlTestContext::near(side, world, 0.01f));
        EXPECT_FALSE(GlTestContext::near(strip, world, 0.01f));
    } else {
        EXPECT_TRUE(GlTestContext::near(side, world, 0.01f));
        EXPECT_FALSE(w->hud()->sidebar()->is_visible());
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, WorldHudScreenshot,
                         testing::Values(Case{"wide_art", {1000, 620}, true, true},
                                         Case{"wide_bare", {1000, 620}, true, false},
                                         Case{"phone_art", {640, 360}, false, true},
                                         Case{"phone_bare", {640, 360}, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
