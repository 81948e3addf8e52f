// The walkie-talkie gadget with the placeholder art of the source tree, drawn on the software GL
// renderer (SDL_VIDEODRIVER=offscreen) and checked by probing pixels: lit bars in the signal
// green up to the nearness, the others dark, the light glowing green. Skipped when no GL 3.3
// context can be made. With VELDRUN_SCREENSHOT_DIR set, the pictures are kept there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "client/scenes/world/gadget.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/image.h"
#include "tests/client/scenes/screen_fixture.h"
#include "tests/support/gl_test_context.h"
#include "veldrun/build_settings.h"

namespace {

constexpr int SCALE = 2;
constexpr Vec2 AT{10, 10};

class GadgetScreenshot : public ScreenFixture {
  protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        for (const char* name : {"walkie_hud.png", "walkie_hud_luz.png"}) {
            const std::string rel = std::string("client/assets/generated/story/") + name;
            std::ifstream in(std::filesystem::path(VELDRUN_SOURCE_DIR) / rel, std::ios::binary);
            write_file(rel, std::string(std::istreambuf_iterator<char>(in), {}));
        }
    }
    void TearDown() override {
        SceneTree::instance().reset();
        _gl.close();
        ScreenFixture::TearDown();
    }
    Image shoot(double near, double flash, const char* name) {
        std::string why;
        if (!_gl.open(120 * SCALE, 70 * SCALE, &why)) {
            _skipped = why;
            return {};
        }
        ui.set_screen_size({120, 70});
        auto* screen = SceneTree::instance().root()->add<Control>();
        screen->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
        gadget = screen->add<Gadget>();
        gadget->set_position(AT);
        gadget->near = near;
        gadget->flash = flash;
        gadget->queue_redraw();
        loop.frame(2);
        ui.update_layout();
        FrameInfo f;
        f.physical_size = {120 * SCALE, 70 * SCALE};
        f.scale = float(SCALE);
        f.clear_color = Color(0, 0, 0, 1);
        Image img = _gl.shoot(SceneTree::instance().root(), f);
        GlTestContext::keep(img, name);
        return img;
    }
    // The middle of bar i's filling, in physical pixels.
    Color bar(const Image& img, int i) const {
        const float x = AT.x + 22 + 6 + 5.5f * float(i) + 2;
        const float y = AT.y + 40 - 2 - 3;
        return img.get_pixel(int(x * SCALE), int(y * SCALE));
    }
    Gadget* gadget = nullptr;
    std::string _skipped;
    GlTestContext _gl;
};

TEST_F(GadgetScreenshot, BarsLightUpToTheNearnessInTheSignalGreen) {
    const Image img = shoot(0.6, 1.0, "gadget_near.png");
    if (!_skipped.empty()) GTEST_SKIP() << _skipped;
    ASSERT_TRUE(gadget->has_art());
    // Nearness 0.6 lights 1 + 2 = 3 bars.
    for (int i = 0; i < Gadget::BARS; ++i) {
        SCOPED_TRACE(i);
        const Color c = bar(img, i);
        if (i < 3) {
            EXPECT_GT(c.g, 0.8f);
            EXPECT_LT(c.r, 0.5f);
        } else {
            EXPECT_LT(c.g, 0.3f);
            EXPECT_GT(c.g, 0.1f);
        }
    }
    // The lamp at full flash glows green.
    EXPECT_TRUE(GlTestContext::any_near(img, Rect2{AT.x + 7, AT.y + 14, 3, 3}, SCALE,
                                        StoryRadio::SIGNAL_GREEN, 0.25f));
}

TEST_F(GadgetScreenshot, NoSignalLeavesEveryBarDark) {
    const Image img = shoot(-1, 0, "gadget_silent.png");
    if (!_skipped.empty()) GTEST_SKIP() << _skipped;
    for (int i = 0; i < Gadget::BARS; ++i) {
        SCOPED_TRACE(i);
        EXPECT_LT(bar(img, i).g, 0.3f);
    }
}

}  // namespace
