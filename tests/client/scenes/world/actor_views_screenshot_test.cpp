// The actor views without art drawn on the software GL renderer (SDL_VIDEODRIVER=offscreen) and
// checked by probing pixels: a drawn elite creature with its ring, a player's shadow, a craft
// ring and the guide arrow at the screen's edge. Skipped when no GL 3.3 context can be made.
// With VELDRUN_SCREENSHOT_DIR set, the picture is kept there.
#include <gtest/gtest.h>

#include <memory>

#include "client/scenes/world/creature_view.h"
#include "client/scenes/world/player_view.h"
#include "client/scripts/craft_ring.h"
#include "client/scripts/scene_fx.h"
#include "client/ui/guide_arrow.h"
#include "engine/core/scene_tree.h"
#include "engine/io/vfs.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/ui_root.h"
#include "tests/client/core/data_root_fixture.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/test_loop.h"

namespace {

class ActorViewsScreenshot : public DataRootFixture {
  protected:
    static constexpr int SCALE = 2;

    void SetUp() override {
        DataRootFixture::SetUp();
        std::string why;
        if (!_gl.open(640 * SCALE, 360 * SCALE, &why)) GTEST_SKIP() << "no GL context: " << why;
        Vfs::instance().remove_user(SceneFx::CFG);
        SceneFx::reset();
        write("creatures.json", R"({"creatures": [
            {"id": "lobo", "name": "Lobo", "tier": 3, "color": "#3050e0"}]})");
        GameData::instance().load();
        loop = std::make_unique<TestLoop>();
    }
    void TearDown() override {
        loop.reset();
        SceneTree::instance().reset();
        _gl.close();
        SceneFx::reset();
        DataRootFixture::TearDown();
    }
    Image shoot() {
        FrameInfo f;
        f.physical_size = {640 * SCALE, 360 * SCALE};
        f.scale = static_cast<float>(SCALE);
        f.clear_color = Color(0.5f, 0.5f, 0.5f, 1);
        Image img = _gl.shoot(SceneTree::instance().root(), f);
        GlTestContext::keep(img, "actor_views.png");
        return img;
    }
    static bool any_near(const Image& img, Rect2 logical, Color c, float tol = 0.08f) {
        return GlTestContext::any_near(img, logical, SCALE, c, tol);
    }

    std::unique_ptr<TestLoop> loop;
    GlTestContext _gl;
};

}  // namespace

TEST_F(ActorViewsScreenshot, ViewsRingAndArrowDrawWithoutArt) {
    Node* root = SceneTree::instance().root();
    auto* world = root->add<Node2D>("World");
    auto creature = CreatureView::create(std::make_shared<Json>(
        Json{{"t", "lobo"}, {"i", 1}, {"x", 5}, {"y", 5}, {"el", 1}, {"hp", 5}, {"hp_max", 10}}));
    world->add_child(std::move(creature));  // centred at (176, 176)
    PlayerView* player = static_cast<PlayerView*>(
        world->add_child(PlayerView::create({{"session_id", "a"}, {"x", 12}, {"y", 5}}, true)));
    player->show_craft(500, 1000);  // centred at (400, 137), half full
    auto* hud = root->add<Control>("Hud");
    hud->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
    auto* arrow = hud->add<GuideArrow>();
    auto* far_npc = world->add<Node2D>("Npc");
    far_npc->set_position({2000, 250});  // off the right edge
    arrow->point_at(far_npc);
    loop->frame();
    UiRoot::instance().update_layout();
    const Image img = shoot();

    // The creature's body in its own colour, the elite ring in gold below it, the bar half green.
    EXPECT_TRUE(any_near(img, {172, 172, 8, 6}, Color::from_hex("3050e0")));
    EXPECT_TRUE(any_near(img, {162, 185, 28, 6}, CreatureView::ELITE_COLOR, 0.15f));
    EXPECT_TRUE(any_near(img, {167, 176 - 31 + 12, 8, 3}, CreatureView::BAR_COLOR));
    EXPECT_FALSE(any_near(img, {180, 176 - 31 + 12, 5, 3}, CreatureView::BAR_COLOR));
    // The player's shadow darkens the ground under its feet.
    EXPECT_TRUE(any_near(img, {395, 188, 10, 4}, Color(0.2f, 0.2f, 0.2f), 0.15f));
    // The ring: the right half filled, the left half still dark.
    EXPECT_TRUE(any_near(img, {402, 135, 3, 3}, CraftRing::FILL));
    EXPECT_FALSE(any_near(img, {395, 135, 3, 3}, CraftRing::FILL));
    // The arrow rests 22 px inside the right edge.
    EXPECT_TRUE(any_near(img, {600, 150, 18, 60}, GuideArrow::COLOR));
    EXPECT_FALSE(any_near(img, {0, 0, 560, 360}, GuideArrow::COLOR, 0.04f));
}
