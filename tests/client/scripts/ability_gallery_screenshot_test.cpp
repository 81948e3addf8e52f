// Every ability style, and every generic ability shape with the big flash, drawn at once on the
// software GL renderer (SDL_VIDEODRIVER=offscreen) without any effect art, and checked cell by
// cell. Skipped when no GL 3.3 context can be made. With VELDRUN_SCREENSHOT_DIR set, the
// pictures are kept there.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "client/scripts/ability_fx.h"
#include "client/scripts/ability_styles.h"
#include "engine/core/scene_tree.h"
#include "tests/client/core/data_root_fixture.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/test_loop.h"

namespace {

constexpr Color BACKDROP(0.16f, 0.18f, 0.2f, 1);

class AbilityGalleryScreenshot : public DataRootFixture {
  protected:
    static constexpr int SCALE = 2;
    static constexpr float CELL = 70.0f;
    static constexpr int COLUMNS = 9;

    void SetUp() override {
        DataRootFixture::SetUp();
        std::string why;
        if (!_gl.open(640 * SCALE, 360 * SCALE, &why)) GTEST_SKIP() << "no GL context: " << why;
        GameData::instance().load();
        loop = std::make_unique<TestLoop>();
        floor = SceneTree::instance().root()->add<Node2D>("Lots");
        actors = SceneTree::instance().root()->add<Node2D>("Actors");
    }
    void TearDown() override {
        loop.reset();
        SceneTree::instance().reset();
        _gl.close();
        DataRootFixture::TearDown();
    }
    Image shoot(const char* name) {
        FrameInfo f;
        f.physical_size = {640 * SCALE, 360 * SCALE};
        f.scale = static_cast<float>(SCALE);
        f.clear_color = BACKDROP;
        Image img = _gl.shoot(SceneTree::instance().root(), f);
        GlTestContext::keep(img, name);
        return img;
    }
    // The middle of cell k, in reading order.
    static Vec2 cell(size_t k) {
        return {CELL * (static_cast<float>(k % COLUMNS) + 0.5f),
                CELL * (static_cast<float>(k / COLUMNS) + 0.5f) + 8.0f};
    }
    static bool drawn_in(const Image& img, Rect2 r) {
        for (int y = static_cast<int>(r.position.y) * SCALE;
             y < static_cast<int>(r.position.y + r.size.y) * SCALE; ++y)
            for (int x = static_cast<int>(r.position.x) * SCALE;
                 x < static_cast<int>(r.position.x + r.size.x) * SCALE; ++x)
                if (!GlTestContext::near(img.get_pixel(x, y), BACKDROP, 0.04f)) return true;
        return false;
    }

    std::unique_ptr<TestLoop> loop;
    GlTestContext _gl;
    Node2D* floor = nullptr;
    Node2D* actors = nullptr;
};

}  // namespace

TEST_F(AbilityGalleryScreenshot, EveryStyleDrawsWithoutArt) {
    const Color colour = Color::from_hex("5fbf4a");
    for (size_t k = 0; k < AbilityStyles::NAMES.size(); ++k) {
        const Vec2 at = cell(k);
        const Vec2 caster = at + Vec2(-14, 6);
        const Vec2 target = at + Vec2(18, 6);
        ASSERT_TRUE(AbilityStyles::play(actors, floor, AbilityStyles::NAMES[k], Json::object(),
                                        colour, false, 32.0f, caster, target, {target}, {}));
    }
    // A sixth of a second in: volleys are in the air, rings and clouds are open.
    loop->run_for(160, 10);
    const Image img = shoot("ability_styles_gallery.png");
    for (size_t k = 0; k < AbilityStyles::NAMES.size(); ++k) {
        SCOPED_TRACE(AbilityStyles::NAMES[k]);
        const Vec2 at = cell(k);
        EXPECT_TRUE(drawn_in(img, {at.x - 30, at.y - 30, 60, 44}));
    }
}

TEST_F(AbilityGalleryScreenshot, EveryGenericShapeAndTheBigFlashDrawWithoutArt) {
    const std::array<const char*, 8> types{"shot", "beam", "slash", "burst",
                                           "ring", "aura", "heal",  "cloud"};
    for (size_t k = 0; k < types.size(); ++k) {
        const Vec2 at = cell(k);
        AbilityFx::play(actors, Json{{"type", types[k]}, {"color", "#e0a93a"}, {"count", 3}},
                        at + Vec2(-20, 0), at + Vec2(20, 0), {at + Vec2(20, 0)}, {at}, floor);
    }
    // The big flash alone, a record without strip, style or type.
    AbilityFx::play(actors, Json{{"big", 1}, {"color", "#e06050"}}, cell(8), cell(8), {}, {});
    loop->run_for(120, 10);
    const Image img = shoot("ability_shapes_gallery.png");
    for (size_t k = 0; k < types.size(); ++k) {
        SCOPED_TRACE(types[k]);
        const Vec2 at = cell(k);
        EXPECT_TRUE(drawn_in(img, {at.x - 30, at.y - 30, 60, 50}));
    }
    EXPECT_TRUE(drawn_in(img, {cell(8).x - 30, cell(8).y - 40, 60, 60}));
    // The row under the shapes stays clear.
    EXPECT_FALSE(drawn_in(img, {0, 130, 640, 20}));
}
