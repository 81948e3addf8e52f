// The sign-in screen, its sign-up box, the settings dialog over it and a page of the intro
// comic drawn on the software GL renderer (SDL_VIDEODRIVER=offscreen) at 640 x 360 and at the
// phone's 740 x 416, checked by probing pixels. Skipped when no GL 3.3 context can be made.
// With VELDRUN_SCREENSHOT_DIR set, the pictures are kept there.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "client/core/account.h"
#include "client/core/net.h"
#include "client/scenes/boot/intro_comic.h"
#include "client/scenes/login/login.h"
#include "client/scenes/world/settings_panel.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/window.h"
#include "engine/scene/canvas_frame.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "tests/client/scenes/screen_fixture.h"
#include "tests/support/gl_test_context.h"

namespace {

bool near(Color a, Color b, float tol) {
    return GlTestContext::near(a, b, tol);
}

class LoginScreenshot : public ScreenFixture {
  protected:
    static constexpr int SCALE = 2;

    void SetUp() override {
        ScreenFixture::SetUp();
        // The placeholder interface art of the source tree, as a local run has it.
        const auto art = Vfs::instance().data_root() / "client" / "assets" / "generated";
        std::filesystem::create_directories(art);
        std::filesystem::copy(std::filesystem::current_path() / "client/assets/generated", art,
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        GameData::instance().load();
        UiKit::reset_theme();
        std::filesystem::copy_file(std::filesystem::current_path() / "shared/data/intro.json",
                                   Vfs::instance().data_root() / "shared/data/intro.json");
    }
    void TearDown() override {
        SceneTree::instance().reset();
        Account::reset();
        Net::reset();
        _gl.close();
        ScreenFixture::TearDown();
    }
    // A window of that logical size; false (and the test skipped) without GL.
    bool screen(Vec2 logical) {
        _size = logical;
        ui.set_screen_size(logical);
        std::string why;
        return _gl.open(int(logical.x) * SCALE, int(logical.y) * SCALE, &why);
    }
    void close_screen() {
        SceneTree::instance().reset();
        _gl.close();
    }
    Login* open() {
        login = Login::open(SceneTree::instance().root());
        loop.run_for(300);
        return login;
    }
    Image shoot(const std::string& name) {
        loop.frame();
        FrameInfo f;
        f.physical_size = {int(_size.x) * SCALE, int(_size.y) * SCALE};
        f.scale = float(SCALE);
        f.clear_color = Color(0, 0, 0, 1);
        ui.update_layout();
        Image img = _gl.shoot(SceneTree::instance().root(), f);
        GlTestContext::keep(img, name);
        return img;
    }
    static bool any_near(const Image& img, Rect2 logical, Color c, float tol = 0.1f) {
        return GlTestContext::any_near(img, logical, SCALE, c, tol);
    }
    Rect2 rect_of(std::string_view name) {
        ui.update_layout();
        return find_name(name, login)->screen_rect();
    }

    Login* login = nullptr;

  private:
    Vec2 _size{640, 360};
    GlTestContext _gl;
};

TEST_F(LoginScreenshot, SignInScreenAtBothSizes) {
    struct Size {
        Vec2 logical;
        const char* tag;
    };
    for (auto s : {Size{{640, 360}, "640x360"}, Size{{740, 416}, "phone_740x416"}}) {
        SCOPED_TRACE(s.tag);
        if (!screen(s.logical)) GTEST_SKIP() << "no GL 3.3 context";
        open();
        Image img = shoot(std::string("login_") + s.tag + ".png");
        ASSERT_FALSE(img.empty());
        // The kit's background on the left, the gold title and the gold "Entrar" in the column.
        EXPECT_TRUE(near(img.get_pixel(40, 40), UiKit::BACKGROUND, 0.03f));
        const Rect2 col = rect_of("Column");
        EXPECT_GE(col.position.x, s.logical.x * 0.6f - 1);
        EXPECT_GE(col.position.y, 0);
        EXPECT_LE(col.end().y, s.logical.y);
        EXPECT_TRUE(any_near(img, rect_of("Title"), UiKit::GOLD));
        EXPECT_TRUE(any_near(img, rect_of("Enter"), UiKit::GOLD, 0.25f));
        // The eye is gold on its button.
        EXPECT_TRUE(any_near(img, rect_of("SignInEye"), UiKit::GOLD, 0.15f));

        // The sign-up box after a refused press: the red error line under the buttons.
        UiTester::click(find_text<Button>("Criar conta", login));
        find_name<LineEdit>("SignUpName", login)->set_text("Nina");
        UiTester::click(find_name<Button>("Create", login));
        Image up = shoot(std::string("login_signup_") + s.tag + ".png");
        EXPECT_TRUE(any_near(up, rect_of("Error"), UiKit::RED, 0.12f));

        // The settings dialog over it.
        UiTester::click(find_name<Button>("Config", login));
        loop.run_for(300);
        shoot(std::string("login_settings_") + s.tag + ".png");
        close_screen();
    }
}

TEST_F(LoginScreenshot, IntroComicPage) {
    if (!screen({640, 360})) GTEST_SKIP() << "no GL 3.3 context";
    open();
    UiTester::click(find_text<Button>("História", login));
    loop.run_for(3 * 3200 + 1500);  // the first page with its three panels, captions typed
    Image img = shoot("intro_comic_640x360.png");
    ASSERT_FALSE(img.empty());
    // The ground between panels and the frames' light border.
    EXPECT_TRUE(near(img.get_pixel(2, 2), IntroComic::BG, 0.03f));
    EXPECT_TRUE(any_near(img, {8, 8, 40, 4}, IntroComic::BORDER, 0.05f));
    EXPECT_TRUE(any_near(img, {8, 300, 300, 50}, IntroComic::CAPTION_TEXT, 0.05f));
}

}  // namespace
