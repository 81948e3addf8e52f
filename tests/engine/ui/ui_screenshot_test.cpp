// A sample panel drawn on the software GL renderer (SDL_VIDEODRIVER=offscreen) and checked by
// probing pixels; the picture is also written to the temporary folder for a look by eye.
// Skipped when no GL 3.3 context can be made.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "engine/render/font.h"
#include "engine/render/gl_renderer.h"
#include "tests/support/gl_test_context.h"
#include "engine/render/window.h"
#include "engine/scene/canvas_frame.h"
#include "engine/ui/button.h"
#include "engine/ui/center_container.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/progress_bar.h"
#include "engine/ui/scroll_area.h"
#include "engine/ui/scroll_bar.h"
#include "engine/ui/slider.h"
#include "engine/ui/style_box_flat.h"
#include "engine/ui/theme.h"
#include "engine/ui/ui_tester.h"
#include "engine/ui/vbox_container.h"
#include "tests/engine/ui/ui_fixture.h"

namespace {

// The theme and the pixel checks use the same constants, so a change of palette here needs no
// change in the checks. Keep GOLD and EDGE well apart, as telling one from the other is how the
// test sees hover and focus.
const Color TEXT = Color::from_hex("e8e4dc");
const Color MUTED = Color::from_hex("97938a");
const Color GOLD = Color::from_hex("e0a93a");
const Color PANEL = Color::from_hex("26262b");
const Color EDGE = Color::from_hex("5c5a55");
const Color BACKGROUND = Color::from_hex("1f1e24");

// The last two numbers are the border width and the content margin. A margin of 0 counts as set,
// so the content then reaches over the border.
std::shared_ptr<StyleBoxFlat> box(Color fill, Color border, float width, float margin) {
    return std::make_shared<StyleBoxFlat>(fill, border, width, margin);
}

// A theme in the game's palette, flat boxes only.
std::shared_ptr<Theme> palette_theme() {
    auto t = std::make_shared<Theme>();
    // Applies wherever a control sets no size of its own; the sample's title does, with 11.
    t->set_default_font_size(10);
    t->set_stylebox("PanelContainer", "panel", box(PANEL, EDGE, 2, 6));
    t->set_stylebox("Button", "normal", box(Color::from_hex("3a3a40"), EDGE, 1, 6));
    // Normal and hover differ in border as well as fill, and so do the two styles of the text
    // field. The pixel checks read that border, since text could cover the fill.
    t->set_stylebox("Button", "hover", box(Color::from_hex("4d4e55"), GOLD, 1, 6));
    t->set_stylebox("Button", "pressed", box(Color::from_hex("1b1a1f"), GOLD, 1, 6));
    t->set_stylebox("Button", "hover_pressed", box(Color::from_hex("1b1a1f"), GOLD, 1, 6));
    t->set_stylebox("Button", "disabled",
                    box(Color::from_hex("2c2b30"), Color::from_hex("3a3a40"), 1, 6));
    t->set_color("Button", "font_color", TEXT);
    t->set_color("Button", "font_hover_color", Color::from_hex("fff4dc"));
    t->set_color("Button", "font_pressed_color", GOLD);
    t->set_color("Button", "font_hover_pressed_color", GOLD);
    t->set_color("Button", "font_disabled_color", MUTED);
    t->set_color("Button", "font_outline_color", Color::from_hex("0e0d10"));
    t->set_constant("Button", "outline_size", 2);
    t->set_stylebox("LineEdit", "normal", box(Color::from_hex("1b1a1f"), EDGE, 1, 4));
    t->set_stylebox("LineEdit", "focus", box(Color::from_hex("1b1a1f"), GOLD, 1, 4));
    t->set_color("LineEdit", "font_color", TEXT);
    t->set_color("LineEdit", "font_placeholder_color", MUTED);
    t->set_color("LineEdit", "caret_color", GOLD);
    t->set_color("LineEdit", "selection_color", Color(0.88f, 0.66f, 0.23f, 0.35f));
    t->set_stylebox("ProgressBar", "background",
                    box(Color::from_hex("141318"), Color::from_hex("0e0d10"), 1, 0));
    t->set_stylebox("ProgressBar", "fill", box(GOLD, GOLD, 0, 0));
    // Only the side margins are set, so the style gets a minimum width of 4 + 4 = 8 while top and
    // bottom stay at 0.
    auto track = box(Color::from_hex("141318"), Color::from_hex("0e0d10"), 1, 0);
    track->set_content_margin(Side::LEFT, 4);
    track->set_content_margin(Side::RIGHT, 4);
    t->set_stylebox("VScrollBar", "scroll", track);
    t->set_stylebox("VScrollBar", "grabber", box(GOLD, GOLD, 0, 0));
    t->set_color("Label", "font_color", TEXT);
    t->set_color("Label", "font_shadow_color", Color(0, 0, 0, 0.55f));
    t->set_constant("Label", "shadow_offset_x", 1);
    t->set_constant("Label", "shadow_offset_y", 1);
    t->set_stylebox("Slider", "slider", box(Color::from_hex("141318"), EDGE, 1, 0));
    t->set_stylebox("Slider", "grabber_area", box(GOLD, GOLD, 0, 0));
    t->set_stylebox("Slider", "grabber", box(TEXT, EDGE, 1, 0));
    t->set_constant("Slider", "grabber_size", 10);
    t->set_constant("Slider", "track_size", 4);
    return t;
}

// Exact equality would be too strict for colours that went through the GPU and back. On a scale of
// 0 to 1 the default of 0.04 is about 10 steps of 255.
bool near(Color a, Color b, float tol = 0.04f) {
    return GlTestContext::near(a, b, tol);
}

// Adds a real GL context to the interface fixture. The context is opened for each test and closed
// after it, so nothing made on the GPU may be kept from one test to the next.
class UiScreenshot : public UiFixture {
  protected:
    // The checks stand here and not in the constructor because a skip in SetUp() also keeps the
    // test body from running. TearDown() still runs after a skip, so it has to work with a context
    // that was not opened. The size is the 320 x 240 logical screen times two.
    void SetUp() override {
        std::string why;
        if (!_gl.open(640, 480, &why)) GTEST_SKIP() << "no GL context: " << why;
        _renderer = &_gl.renderer();
        if (!Font::default_font()) GTEST_SKIP() << "no default font face";
    }
    // The tree goes first, while the GL context is still open, so that nodes can let go of
    // anything they hold on the GPU.
    void TearDown() override {
        SceneTree::instance().reset();
        _gl.close();
    }

    GlTestContext _gl;
    // Borrowed from _gl: valid from a successful open() until close(), and null if the context
    // could not be made.
    GlRenderer* _renderer = nullptr;
};

// Builds a panel with one of each common control, brings some into a special state, draws a single
// frame and probes chosen pixels. The container decides where everything lands, so probe points
// are derived from the controls' screen rects and not written as fixed numbers.
TEST_F(UiScreenshot, SamplePanel) {
    // A 320 x 240 logical screen drawn at twice the size, as on a phone.
    ui.set_screen_size({320, 240});
    auto* screen = add_root<Control>();
    screen->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
    screen->set_theme(palette_theme());
    // Added before the container so that it is drawn beneath it.
    screen->add<ColorRect>(BACKGROUND)->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
    auto* centre = screen->add<CenterContainer>();
    centre->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
    auto* panel = centre->add<PanelContainer>();
    panel->set_name("Frame");
    auto* col = panel->add<VBoxContainer>();
    col->set_separation(5);
    auto* title = col->add<Label>("Configurações");
    title->set_font_size(11);
    title->set_color(GOLD);

    auto* row = col->add<HBoxContainer>();
    row->set_separation(4);
    auto* normal = row->add<Button>("Normal");
    auto* hover = row->add<Button>("Sobre");
    auto* pressed = row->add<Button>("Ativo");
    // Toggle mode lets the button stay down with no pointer held on it.
    pressed->set_toggle_mode(true);
    pressed->set_pressed(true);
    auto* disabled = row->add<Button>("Desligado");
    disabled->set_disabled(true);
    for (Button* b : {normal, hover, pressed, disabled})
        b->set_custom_minimum_size({0, 26});

    auto* name = col->add<LineEdit>("Nome do personagem");
    name->set_custom_minimum_size({0, 26});
    auto* search = col->add<LineEdit>("Buscar item…");
    search->set_custom_minimum_size({0, 26});
    auto* volume = col->add<Slider>();
    volume->set_range(0, 100, 1);
    volume->set_value(70);
    volume->set_custom_minimum_size({0, 14});

    // Eight rows of text are far taller than 40, so the area must scroll and show its vertical
    // bar, which is checked further down. Horizontal scrolling is off and the rows expand to the
    // width.
    auto* list = col->add<ScrollArea>();
    list->set_horizontal_mode(ScrollArea::Mode::DISABLED);
    list->set_custom_minimum_size({0, 40});
    auto* rows = list->add<VBoxContainer>();
    rows->set_separation(1);
    rows->set_h_size_flags(Control::SIZE_EXPAND_FILL);
    for (int i = 1; i <= 8; ++i)
        rows->add<Label>("Item da lista " + std::to_string(i));
    auto* bar = col->add<ProgressBar>();
    bar->set_value(60);
    bar->set_custom_minimum_size({0, 8});

    // Typing gives the name field the focus and with it the gold border. The hover comes last, so
    // that nothing moves the pointer off the button before the frame is drawn.
    ASSERT_TRUE(UiTester::type_text(name, "Ana Lú"));
    UiTester::hover(hover);
    layout();
    // The states are asserted before any pixel is read, so a failure here points to input handling
    // and one further down to drawing.
    ASSERT_STREQ(hover->draw_state(), "hover");
    ASSERT_STREQ(pressed->draw_state(), "pressed");

    // The physical size must equal the logical screen times the scale, 320 x 2 by 240 x 2. The
    // black clear colour is darker than BACKGROUND by more than the tolerance, so a missing
    // background would show at the first probe.
    FrameInfo f;
    f.physical_size = {640, 480};
    f.scale = 2.0f;
    f.clear_color = Color(0, 0, 0, 1);
    CanvasFrame().render(SceneTree::instance().root(), *_renderer, f);
    Image img;
    ASSERT_TRUE(_renderer->read_pixels(img));
    // The name is fixed, so each run replaces the picture of the last one.
    const auto path = std::filesystem::temp_directory_path() / "veldrun_ui_sample_panel.png";
    EXPECT_TRUE(img.save_png(path.string()));
    std::printf("sample panel written to %s\n", path.c_str());

    // Takes logical coordinates; the factor 2 must match the frame's scale. The cast drops
    // fractions, so 0.25 past an edge on a whole pixel becomes 0.5 and lands on the first pixel of
    // a border.
    auto px = [&](Vec2 logical) {
        return img.get_pixel(static_cast<int>(logical.x * 2), static_cast<int>(logical.y * 2));
    };
    const Rect2 pr = panel->screen_rect();
    EXPECT_TRUE(near(px({4, 4}), BACKGROUND));
    // The frame's border, then its fill just inside.
    EXPECT_TRUE(near(px(pr.position + Vec2{0.5f, pr.size.y * 0.5f}), EDGE));
    // The border is 2 logical units wide and the content starts at 6, so 3.5 falls in the bare
    // strip of fill between them.
    EXPECT_TRUE(near(px(pr.position + Vec2{3.5f, pr.size.y * 0.5f}), PANEL));
    // The hovered button has the gold border; the normal one the edge colour.
    const Rect2 hr = hover->screen_rect();
    // The button's border is one unit, or two pixels, wide, so the probe keeps to a quarter of a
    // unit from the edge.
    EXPECT_TRUE(near(px({hr.position.x + 0.25f, hr.center().y}), GOLD));
    const Rect2 nr = normal->screen_rect();
    EXPECT_TRUE(near(px({nr.position.x + 0.25f, nr.center().y}), EDGE));
    // Progress 60 %: gold at 30 % of the bar, dark at 90 %.
    const Rect2 br = bar->screen_rect();
    // The two probes lie on either side of the 60 % mark, which shows that the fill stops as well
    // as starts. The middle height keeps them off the bar's border.
    EXPECT_TRUE(near(px({br.position.x + br.size.x * 0.3f, br.center().y}), GOLD));
    EXPECT_TRUE(
        near(px({br.position.x + br.size.x * 0.9f, br.center().y}), Color::from_hex("141318")));
    // The focused field has the gold border, the other the edge colour.
    EXPECT_TRUE(
        near(px({name->screen_rect().position.x + 0.25f, name->screen_rect().center().y}), GOLD));
    // The search field has the same theme but no focus, so this shows that the gold comes from the
    // focus and is not on every field.
    EXPECT_TRUE(near(
        px({search->screen_rect().position.x + 0.25f, search->screen_rect().center().y}), EDGE));
    // The list scrolls: its bar shows, gold handle at the top.
    ASSERT_TRUE(list->v_scroll_bar()->is_visible());
    // The handle's rect is in the scroll bar's own coordinates, so its centre goes through the
    // bar's screen transform before it can be probed.
    const Rect2 grab = list->v_scroll_bar()->grabber_rect();
    const Vec2 handle = list->v_scroll_bar()->screen_transform().xform(grab.center());
    EXPECT_TRUE(near(px(handle), GOLD));
    // The list is clipped to its area: nothing of row 8 below it.
    const Rect2 lr = list->screen_rect();
    // The point lies in the 5 unit gap between the list and the progress bar, where unclipped rows
    // would run on. As the colour must not match, the wider tolerance makes the check stricter: it
    // also rejects the paler shades at the edges of letters.
    EXPECT_FALSE(near(px({lr.center().x, lr.end().y + 1}), TEXT, 0.1f));
}

}  // namespace
