// The sample framed screen drawn on the software GL renderer (SDL_VIDEODRIVER=offscreen), with
// no art and with the generated placeholder art, checked by probing pixels. Skipped when no
// GL 3.3 context can be made. With VELDRUN_SCREENSHOT_DIR set, the pictures are kept there.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "client/ui/notify_feed.h"
#include "client/ui/scroll_dropdown.h"
#include "client/ui/ui_kit.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/window.h"
#include "engine/scene/canvas_frame.h"
#include "engine/ui/button.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/margin_container.h"
#include "engine/ui/vbox_container.h"
#include "tests/client/ui/ui_kit_fixture.h"
#include "tests/support/gl_test_context.h"

namespace {

struct SamplePanel : Control, ScreenPanel {
    bool offers_help() const override { return true; }
};

bool near(Color a, Color b, float tol = 0.08f) {
    return GlTestContext::near(a, b, tol);
}

class UiKitScreenshot : public UiKitFixture {
  protected:
    static constexpr int SCALE = 2;

    void SetUp() override {
        std::string why;
        if (!_gl.open(640 * SCALE, 360 * SCALE, &why)) GTEST_SKIP() << "no GL context: " << why;
    }
    void TearDown() override {
        SceneTree::instance().reset();
        _gl.close();
    }

    // A framed screen with a title bar, a text field, buttons, a drop-down and a docked feed.
    void build() {
        auto* panel = add_root<SamplePanel>();
        panel->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
        panel->set_theme(UiKit::theme());
        MarginContainer* page = UiKit::screen(panel);
        auto* col = static_cast<VBoxContainer*>(page->add_child(UiKit::vbox(8)));
        // The header row keeps clear of the help button too.
        auto* header = static_cast<HBoxContainer*>(col->add_child(UiKit::hbox()));
        auto* bar =
            static_cast<Control*>(header->add_child(UiKit::title_bar("Banco de Porto Velho")));
        bar->set_h_size_flags(Control::SIZE_EXPAND_FILL);
        header->add_child(UiKit::close_gap());

        auto* name_row = static_cast<HBoxContainer*>(col->add_child(UiKit::hbox()));
        name_row->add_child(UiKit::label("Quantia"));
        auto* field =
            static_cast<LineEdit*>(name_row->add_child(UiKit::line_edit("Digite a quantia")));
        field->set_h_size_flags(Control::SIZE_EXPAND_FILL);
        auto* choice = name_row->add<ScrollDropdown>();
        choice->add_item("Carteira");
        choice->add_item("Banco");
        choice->set_custom_minimum_size({120, float(UiKit::TOUCH_HEIGHT)});

        auto* buttons = static_cast<HBoxContainer*>(col->add_child(UiKit::hbox()));
        buttons->add_child(UiKit::button("Sacar", 90));
        buttons->add_child(UiKit::button("Depositar", 90));
        buttons->add_child(UiKit::button("Cancelar", 90));
        buttons->add_child(UiKit::primary_button("Confirmar", 90));
        buttons->add_child(UiKit::button("<", float(UiKit::TOUCH_HEIGHT)));
        buttons->add_child(UiKit::button(">", float(UiKit::TOUCH_HEIGHT)));
        col->add_child(
            UiKit::wrapped("O banco guarda o seu dinheiro quando você morre na zona vermelha."));

        auto* feed = static_cast<NotifyFeed*>(col->add_child(std::make_unique<NotifyFeed>()));
        feed->set_custom_minimum_size({0, 120});
        feed->add("» Você depositou 1.500 cash.", UiKit::GREEN);
        feed->add("» Sem dinheiro suficiente.", UiKit::RED);
        feed->add("Você pegou 3 Pedra");
        feed->add("» Bem-vindo a Porto Velho.", UiKit::GREEN);
        // The veil's fade and the feed's scroll settle.
        loop.run_for(400, 16);
    }

    Image shoot(const char* name) {
        FrameInfo f;
        f.physical_size = {640 * SCALE, 360 * SCALE};
        f.scale = float(SCALE);
        f.clear_color = Color(0, 0, 0, 1);
        ui.update_layout();
        Image img = _gl.shoot(SceneTree::instance().root(), f);
        GlTestContext::keep(img, name);
        return img;
    }
    // The colour at a logical point.
    static Color at(const Image& img, float x, float y) {
        return img.get_pixel(int(x * SCALE) + SCALE / 2, int(y * SCALE) + SCALE / 2);
    }
    static bool any_near(const Image& img, Rect2 logical, Color c, float tol = 0.08f) {
        return GlTestContext::any_near(img, logical, SCALE, c, tol);
    }

    GlTestContext _gl;
};

}  // namespace

TEST_F(UiKitScreenshot, TheSampleScreenLooksWholeWithoutArt) {
    build();
    Image img = shoot("ui_kit_screen_flat.png");
    ASSERT_FALSE(img.empty());
    // The flat backdrop: an EDGE border 2 px wide round a near-black page.
    EXPECT_TRUE(near(at(img, 0, 200), UiKit::EDGE)) << at(img, 0, 200).to_rgba8();
    EXPECT_TRUE(near(at(img, 630, 340), Color(0.07f, 0.07f, 0.09f), 0.03f));
    // The close "X" in red and the help "?" in gold, as text.
    EXPECT_TRUE(any_near(img, {606, 2, 32, 26}, UiKit::RED, 0.1f));
    EXPECT_TRUE(any_near(img, {556, 2, 32, 26}, UiKit::GOLD, 0.1f));
    // The gold title and the notices in their colours.
    EXPECT_TRUE(any_near(img, {8, 8, 200, 30}, UiKit::GOLD, 0.1f));
    EXPECT_TRUE(any_near(img, {8, 150, 400, 200}, UiKit::GREEN, 0.1f));
    EXPECT_TRUE(any_near(img, {8, 150, 400, 200}, UiKit::RED, 0.1f));
}

TEST_F(UiKitScreenshot, TheGeneratedArtDressesTheSampleScreen) {
    with_generated_art();
    build();
    Image img = shoot("ui_kit_screen_art.png");
    ASSERT_FALSE(img.empty());
    // The frame's gold corner marks and the title bar's emblem.
    EXPECT_TRUE(any_near(img, {0, 0, 8, 8}, UiKit::GOLD, 0.1f));
    EXPECT_FALSE(any_near(img, {0, 100, 2, 100}, UiKit::GOLD, 0.1f));
    EXPECT_TRUE(any_near(img, {8, 5, 30, 30}, UiKit::GOLD, 0.1f));
    // The close button is the red "btn_fechar" cross, drawn 4 px in from the corner.
    EXPECT_TRUE(any_near(img, {606, 4, 30, 26}, UiKit::RED, 0.12f));
    EXPECT_TRUE(any_near(img, {8, 150, 400, 200}, UiKit::GREEN, 0.1f));
}
