// The library showing its generated death article from the sample tables, drawn on the
// software GL renderer (SDL_VIDEODRIVER=offscreen) and checked by probing pixels: over the
// whole window, and on the left half of a wide one. Skipped when no GL 3.3 context can be
// made. With VELDRUN_SCREENSHOT_DIR set, the pictures are kept there.
#include <gtest/gtest.h>

#include <string>

#include "client/scenes/world/wiki_panel.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/image.h"
#include "engine/ui/rich_text_view.h"
#include "engine/ui/vbox_container.h"
#include "tests/client/scenes/world/wiki_fixture.h"
#include "tests/support/gl_test_context.h"

namespace {

class WikiPanelScreenshot : public WikiFixture {
  protected:
    void SetUp() override {
        WikiFixture::SetUp();
        load_sample_tables();
        Account::instance().character = Json{{"level", 10}};
    }
    void TearDown() override {
        SceneTree::instance().reset();
        _gl.close();
        WikiFixture::TearDown();
    }
    // The library at the death article over a logical screen of that size, drawn at `scale`.
    Image shoot(Vec2i logical, int scale, std::string_view side, const char* name) {
        std::string why;
        if (!_gl.open(logical.x * scale, logical.y * scale, &why)) {
            _skipped = why;
            return {};
        }
        ui.set_screen_size({float(logical.x), float(logical.y)});
        auto* screen = SceneTree::instance().root()->add<Control>();
        screen->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
        panel = WikiPanel::open(screen, side, "morte");
        loop.run_for(300, 16);  // the veil's fade settles
        ui.update_layout();
        FrameInfo f;
        f.physical_size = {logical.x * scale, logical.y * scale};
        f.scale = float(scale);
        f.clear_color = Color(0, 0, 0, 1);
        Image img = _gl.shoot(SceneTree::instance().root(), f);
        GlTestContext::keep(img, name);
        return img;
    }
    // The logical rectangle of the article text.
    Rect2 text_rect() const { return panel->text_view()->screen_rect(); }

    WikiPanel* panel = nullptr;
    std::string _skipped;
    GlTestContext _gl;
};

TEST_F(WikiPanelScreenshot, TheDeathArticleShowsItsTitleAndBandColours) {
    const int scale = 2;
    Image img = shoot({640, 360}, scale, "", "wiki_death_article.png");
    if (!_skipped.empty()) GTEST_SKIP() << "no GL context: " << _skipped;
    ASSERT_FALSE(img.empty());
    const Rect2 text = text_rect();
    ASSERT_GT(text.size.x, 300);
    // The gold title in the first lines, each band's label in its own colour below it, and the
    // list column beside the text holding none of them.
    const Rect2 title{text.position, {text.size.x, 18}};
    EXPECT_TRUE(GlTestContext::any_near(img, title, scale, UiKit::GOLD, 0.1f));
    const Rect2 rows{text.position + Vec2{0, 40}, {text.size.x, 160}};
    for (const char* band : {"6fbf5a", "e0c050", "d86050", "a080c0"}) {
        SCOPED_TRACE(band);
        EXPECT_TRUE(GlTestContext::any_near(img, rows, scale, Color::from_hex(band), 0.1f));
    }
    const Rect2 list = panel->list()->screen_rect();
    EXPECT_FALSE(GlTestContext::any_near(img, list, scale, Color::from_hex("a080c0"), 0.05f));
    EXPECT_NE(panel->text_view()->plain_text().find(
                  "Área amarela: 7.5% do XP total (no seu nível), no máximo 1 nível."),
              std::string::npos);
}

TEST_F(WikiPanelScreenshot, OnTheLeftHalfOfAWideWindowTheRightHalfStaysClear) {
    Image img = shoot({1000, 620}, 1, "left", "wiki_death_article_left.png");
    if (!_skipped.empty()) GTEST_SKIP() << "no GL context: " << _skipped;
    ASSERT_FALSE(img.empty());
    EXPECT_LE(panel->screen_rect().end().x, 500);
    const Rect2 text = text_rect();
    EXPECT_TRUE(
        GlTestContext::any_near(img, {text.position, {text.size.x, 18}}, 1, UiKit::GOLD, 0.1f));
    EXPECT_TRUE(GlTestContext::any_near(img, {text.position, {text.size.x, 200}}, 1,
                                        Color::from_hex("d86050"), 0.1f));
    // Nothing of the library is drawn over the right half: it is the clear colour throughout.
    for (int y = 0; y < 620; y += 7)
        for (int x = 505; x < 1000; x += 7)
            ASSERT_TRUE(GlTestContext::near(img.get_pixel(x, y), Color(0, 0, 0, 1), 0.02f))
                << x << "," << y;
}

}  // namespace
