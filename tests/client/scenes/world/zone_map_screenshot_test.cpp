// The zone map drawn on the software GL renderer (SDL_VIDEODRIVER=offscreen) at 640 x 360:
// the zone's tiles where they were seen, black fog elsewhere and the player's gold mark,
// checked by probing pixels. Skipped when no GL 3.3 context can be made. With
// VELDRUN_SCREENSHOT_DIR set, the picture is kept there.
#include <gtest/gtest.h>

#include "client/core/net.h"
#include "client/scenes/world/zone_map_panel.h"
#include "client/scripts/exploration.h"
#include "client/scripts/zone_map.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/tile_layer.h"
#include "engine/scene/tile_set.h"
#include "engine/ui/button.h"
#include "tests/client/scenes/screen_fixture.h"
#include "tests/support/gl_test_context.h"

namespace {

class ZoneMapScreenshot : public ScreenFixture {
  protected:
    static constexpr int SCALE = 2;

    void TearDown() override {
        SceneTree::instance().reset();
        ZoneMapPanel::_forget_caches();
        Net::reset();
        _gl.close();
        ScreenFixture::TearDown();
    }
    bool screen() {
        std::string why;
        return _gl.open(640 * SCALE, 360 * SCALE, &why);
    }
    Image shoot(const std::string& name) {
        loop.frame();
        FrameInfo f;
        f.physical_size = {640 * SCALE, 360 * SCALE};
        f.scale = float(SCALE);
        f.clear_color = Color(0, 0, 0, 1);
        ui.update_layout();
        Image img = _gl.shoot(SceneTree::instance().root(), f);
        GlTestContext::keep(img, name);
        return img;
    }
    GlTestContext _gl;
};

}  // namespace

TEST_F(ZoneMapScreenshot, SeenTilesFogAndThePlayersMark) {
    if (!screen()) GTEST_SKIP() << "no GL 3.3 context";
    ZoneMapPanel::_forget_caches();
    // A 24 x 16 zone of one green tile; the left half seen.
    const Color grass = Color::from_rgba8(0x30, 0xa0, 0x40);
    Image atlas(32, 32);
    atlas.fill(grass);
    auto set = std::make_shared<TileSet>(Vec2i{32, 32});
    const int src = set->add_source(Texture::create(atlas));
    set->ensure_tile(src, {0, 0});
    auto map = std::make_shared<ZoneMap>();
    map->id = "prado";
    map->name = "Prado";
    map->width = 24;
    map->height = 16;
    auto ground = std::make_unique<TileLayer>(set);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x)
            ground->set_cell({x, y}, src, {0, 0});
    map->put_layer("ground", std::move(ground));
    auto ex = std::make_shared<Exploration>("prado", 24, 16, "");
    std::fill(ex->seen.begin(), ex->seen.end(), 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 12; ++x)
            ex->seen[size_t(y * 24 + x)] = 1;

    auto* host = SceneTree::instance().root()->add<Control>();
    host->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
    ZoneMapPanel* p = ZoneMapPanel::open(host, map, ex, {4, 8});
    loop.run_for(200);
    // The whole zone in view.
    while (p->scale() > p->min_scale())
        UiTester::click(dynamic_cast<Button*>(UiTester::find_by_name("ZoomOut", p)));
    Image img = shoot("zone_map_640x360.png");
    ASSERT_FALSE(img.empty());

    const Vec2 at = p->canvas()->screen_rect().position;
    auto tile_box = [&](Vec2i t) {
        const Vec2 a = at + p->to_canvas({t.x + 0.3f, t.y + 0.3f});
        const Vec2 b = at + p->to_canvas({t.x + 0.7f, t.y + 0.7f});
        return Rect2(a, b - a);
    };
    auto probe = [&](Vec2i t) {
        const Vec2 c = at + p->to_canvas({t.x + 0.5f, t.y + 0.5f});
        return img.get_pixel(int(c.x * SCALE), int(c.y * SCALE));
    };
    EXPECT_TRUE(GlTestContext::near(probe({8, 3}), grass, 0.06f));               // seen, inside
    EXPECT_TRUE(GlTestContext::near(probe({18, 3}), Color(0, 0, 0, 1), 0.03f));  // fog
    // Seen cells beside unseen ones and on the zone's outer ring are shaded, sharply at this
    // zoom: the unseen neighbour is black right up to the tile's edge.
    EXPECT_TRUE(GlTestContext::near(probe({11, 3}), grass * 0.55f, 0.03f));
    EXPECT_TRUE(GlTestContext::near(probe({0, 3}), grass * 0.55f, 0.03f));
    EXPECT_TRUE(GlTestContext::near(probe({12, 3}), Color(0, 0, 0, 1), 0.03f));
    EXPECT_TRUE(GlTestContext::any_near(img, tile_box({4, 8}), SCALE, UiKit::GOLD, 0.1f));
}
