// Every projectile kind, thrown item, explosion and creature attack style drawn at once on the
// software GL renderer (SDL_VIDEODRIVER=offscreen), without art, and checked by probing pixels
// cell by cell. Skipped when no GL 3.3 context can be made. With VELDRUN_SCREENSHOT_DIR set, the
// picture is kept there.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/scripts/creature_fx.h"
#include "client/scripts/grenade_fx.h"
#include "client/scripts/projectile_fx.h"
#include "engine/core/scene_tree.h"
#include "tests/client/core/data_root_fixture.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/test_loop.h"

namespace {

constexpr Color BACKDROP(0.2f, 0.24f, 0.2f, 1);

class FxGalleryScreenshot : public DataRootFixture {
  protected:
    static constexpr int SCALE = 2;

    void SetUp() override {
        DataRootFixture::SetUp();
        std::string why;
        if (!_gl.open(640 * SCALE, 360 * SCALE, &why)) GTEST_SKIP() << "no GL context: " << why;
        GameData::instance().load();
        loop = std::make_unique<TestLoop>();
    }
    void TearDown() override {
        loop.reset();
        SceneTree::instance().reset();
        _gl.close();
        DataRootFixture::TearDown();
    }
    Image shoot() {
        FrameInfo f;
        f.physical_size = {640 * SCALE, 360 * SCALE};
        f.scale = static_cast<float>(SCALE);
        f.clear_color = BACKDROP;
        Image img = _gl.shoot(SceneTree::instance().root(), f);
        GlTestContext::keep(img, "fx_gallery.png");
        return img;
    }
    // Whether anything but the backdrop was drawn in a logical rectangle.
    static bool drawn_in(const Image& img, Rect2 r) {
        for (int y = static_cast<int>(r.position.y) * SCALE;
             y < static_cast<int>(r.position.y + r.size.y) * SCALE; ++y)
            for (int x = static_cast<int>(r.position.x) * SCALE;
                 x < static_cast<int>(r.position.x + r.size.x) * SCALE; ++x)
                if (!GlTestContext::near(img.get_pixel(x, y), BACKDROP, 0.04f)) return true;
        return false;
    }
    static bool any_near(const Image& img, Rect2 logical, Color c, float tol = 0.1f) {
        return GlTestContext::any_near(img, logical, SCALE, c, tol);
    }

    std::unique_ptr<TestLoop> loop;
    GlTestContext _gl;
};

}  // namespace

TEST_F(FxGalleryScreenshot, EveryShotThrowBlastAndCreatureAttackDrawsWithoutArt) {
    Node* root = SceneTree::instance().root();
    auto* floor = root->add<Node2D>("Lots");
    auto* actors = root->add<Node2D>("Actors");
    constexpr float CELL = 56.0f;
    auto cell_x = [](size_t i) { return 24.0f + CELL * static_cast<float>(i); };

    // Row 3: the explosions, 0.3 s in (clouds open, fireballs at their widest).
    for (size_t i = 0; i < GrenadeFx::EXPLOSIONS.size(); ++i)
        GrenadeFx::blast(actors, floor, {cell_x(i), 220}, GrenadeFx::EXPLOSIONS[i].style, 0.5, 3.0);
    loop->run_for(200, 10);
    // Row 4: the creature attacks, 0.1 s in.
    for (size_t i = 0; i < CreatureFx::STRIPS.size() && i < 11; ++i)
        CreatureFx::attack(actors, floor, CreatureFx::STRIPS[i].style, {cell_x(i) - 20, 310},
                           {cell_x(i), 310});
    for (size_t i = 11; i < CreatureFx::STRIPS.size(); ++i)
        CreatureFx::attack(actors, floor, CreatureFx::STRIPS[i].style, {cell_x(i - 11) - 20, 350},
                           {cell_x(i - 11), 350});
    loop->run_for(100, 10);
    // Rows 1 and 2: every projectile kind and thrown item halfway along a flight of 40 px.
    for (size_t i = 0; i < ProjectileFx::KINDS.size(); ++i)
        ProjectileFx::fire(actors, {cell_x(i) - 20, 40}, {cell_x(i) + 20, 40},
                           ProjectileFx::KINDS[i].name);
    const std::vector<const char*> items{"flashbang",      "granada_fumaca", "molotov",
                                         "granada_choque", "granada_espuma", "granada",
                                         "frasco_acido",   "bomba_pimenta",  "gas_lacrimogeneo",
                                         "boleadeira",     "bomba_titanio"};
    for (size_t i = 0; i < items.size(); ++i)
        GrenadeFx::throw_item(actors, floor, {cell_x(i) - 20, 120}, {cell_x(i) + 20, 120}, items[i],
                              1, 0);
    loop->frame(1);
    for (const auto& c : actors->children()) {
        if (auto* p = dynamic_cast<ProjectileFx*>(c.get()); p && !p->is_stuck())
            p->set_progress(0.5f);
        if (auto* g = dynamic_cast<GrenadeFx*>(c.get()); g && g->flying()) g->set_flight(0.5f);
    }
    const Image img = shoot();

    for (size_t i = 0; i < ProjectileFx::KINDS.size(); ++i) {
        SCOPED_TRACE(ProjectileFx::KINDS[i].name);
        EXPECT_TRUE(drawn_in(img, {cell_x(i) - 20, 30, 40, 20}));
    }
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(items[i]);
        // Raised by its arc: 10 + 0.3 x 40 = 22 px at the top.
        EXPECT_TRUE(drawn_in(img, {cell_x(i) - 8, 120 - 22 - 10, 16, 20}));
    }
    for (size_t i = 0; i < GrenadeFx::EXPLOSIONS.size(); ++i) {
        SCOPED_TRACE(GrenadeFx::EXPLOSIONS[i].style);
        EXPECT_TRUE(drawn_in(img, {cell_x(i) - 20, 195, 40, 40}));
    }
    for (size_t i = 0; i < CreatureFx::STRIPS.size(); ++i) {
        SCOPED_TRACE(CreatureFx::STRIPS[i].style);
        const float y = i < 11 ? 310 : 350;
        EXPECT_TRUE(drawn_in(img, {cell_x(i % 11) - 24, y - 24, 40, 28}));
    }
    // Two looks by their colours: the laser's red core and the pistol bullet's pale body.
    EXPECT_TRUE(any_near(img, {cell_x(10) - 10, 36, 20, 8}, Color::from_hex("ff5a48"), 0.15f));
    EXPECT_TRUE(any_near(img, {cell_x(0) - 4, 36, 8, 8}, Color::from_hex("fff2b8"), 0.15f));
    // The sky between the rows stays clear.
    EXPECT_FALSE(drawn_in(img, {0, 60, 640, 20}));
}
