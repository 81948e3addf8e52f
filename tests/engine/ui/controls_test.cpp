/*
 * Drives single controls through the shared UI fixture and checks the values, geometry and draw
 * records that come out. The usual path is to add a control under the root, give it a rect or
 * minimum size, call layout(), then feed pointer or key input, or read back computed rects. Layout
 * comes before positions are read, because containers and minimum sizes settle there. Expected
 * numbers are worked out by hand from the rects set in the same test, so changing a rect means
 * recomputing them.
 */
#include <gtest/gtest.h>

#include "engine/render/image.h"
#include "engine/render/material.h"
#include "engine/render/null_renderer.h"
#include "engine/scene/canvas_frame.h"
#include "engine/render/texture.h"
#include "engine/scene/node_2d.h"
#include "engine/ui/canvas_host.h"
#include "engine/ui/check_box.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/label.h"
#include "engine/ui/progress_bar.h"
#include "engine/ui/rich_text_view.h"
#include "engine/ui/slider.h"
#include "engine/ui/spin_box.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/ui_tester.h"
#include "tests/engine/ui/ui_fixture.h"

namespace {

using ControlsTest = UiFixture;

// The picture is plain opaque white because the tests look at its dimensions and identity, not at
// its pixels.
std::shared_ptr<Texture> picture(int w, int h) {
    Image img(w, h);
    img.fill(Color(1, 1, 1, 1));
    return Texture::create(img);
}

TEST_F(ControlsTest, SliderFollowsThePointerInSteps) {
    auto* s = add_root<Slider>();
    s->set_rect(Rect2(0, 0, 110, 20));
    s->set_range(0, 10, 1);
    std::vector<double> seen;
    s->value_changed.connect([&](double v) { seen.push_back(v); });
    layout();
    // The handle is 10 wide: the track maps 5..105 to 0..10.
    UiTester::click_at({55, 10});
    // With the track from 5 to 105, x = 55 gives (55 - 5) / 100 * 10 = 5.
    EXPECT_DOUBLE_EQ(s->value(), 5);
    // The end point lies past the track, so the value is held at the maximum of 10 instead of
    // following the pointer out.
    UiTester::drag({55, 10}, {200, 10});
    EXPECT_DOUBLE_EQ(s->value(), 10);
    ui.feed(InputEvent::mouse_wheel({50, 10}, {0, -1}));
    EXPECT_DOUBLE_EQ(s->value(), 9);
    s->set_value_no_signal(2);
    // The click gives 5, the drag gives 9 on its way and then 10, and the wheel gives 9. The press
    // that starts the drag adds nothing because the value is already 5, and the silent change to 2
    // leaves no entry.
    EXPECT_EQ(seen, (std::vector<double>{5, 9, 10, 9}));
    // Values set from code are snapped to the step as well: 3.4 with a step of 1 becomes 3.
    s->set_value(3.4);
    EXPECT_DOUBLE_EQ(s->value(), 3);
}

TEST_F(ControlsTest, SpinBoxStepsAndReadsTypedNumbers) {
    auto* s = add_root<SpinBox>();
    s->set_range(1, 7, 1);
    // Starting at the top of the range lets the first click on the up button show that stepping
    // stops at the maximum.
    s->set_value(7);
    s->set_rect(Rect2(0, 0, 100, 26));
    layout();
    UiTester::click(s->up_button());
    EXPECT_DOUBLE_EQ(s->value(), 7);
    UiTester::click(s->down_button());
    EXPECT_DOUBLE_EQ(s->value(), 6);
    EXPECT_EQ(s->line_edit()->text(), "6");
    s->line_edit()->set_text("3");
    // The click gives the line edit the keyboard, so that Enter reaches it and the typed number is
    // taken as the value.
    UiTester::click(s->line_edit());
    UiTester::press_key(Key::ENTER);
    EXPECT_DOUBLE_EQ(s->value(), 3);
    // Text that is not a number leaves the value at 3, and the field goes back to showing that
    // value. Enter is sent without another click, so this step relies on the line edit still
    // having focus.
    s->line_edit()->set_text("muitos");
    UiTester::press_key(Key::ENTER);
    EXPECT_DOUBLE_EQ(s->value(), 3);
    EXPECT_EQ(s->line_edit()->text(), "3");
}

TEST_F(ControlsTest, ProgressBarFillsToItsValue) {
    auto* p = add_root<ProgressBar>();
    p->set_rect(Rect2(0, 0, 100, 8));
    p->set_range(0, 200, 0);
    p->set_value(50);
    layout();
    // 50 of 200 is a quarter, and a quarter of the 100 wide bar is 25.
    EXPECT_FLOAT_EQ(p->fill_rect().size.x, 25);
    // A value over the maximum is held to 200, so the fill stops at the full width and does not
    // run past the bar.
    p->set_value(500);
    EXPECT_FLOAT_EQ(p->fill_rect().size.x, 100);
}

TEST_F(ControlsTest, ButtonIconIsHeldToItsWidthAndClippedTextGivesWay) {
    auto* plain = add_root<Button>("Guardar");
    auto* with_icon = add_root<Button>("Guardar");
    with_icon->set_icon(picture(32, 16));
    with_icon->set_icon_max_width(20);
    layout();
    // The gap is read from the theme, so the sum below still holds if the theme changes. Both
    // buttons carry the same text, which makes its width cancel out.
    const float sep = with_icon->theme_constant("h_separation");
    // The 32 x 16 icon is drawn 20 x 10, beside the text.
    EXPECT_FLOAT_EQ(with_icon->combined_minimum_size().x,
                    plain->combined_minimum_size().x + 20 + sep);

    auto* icon_only = add_root<Button>();
    icon_only->set_icon(picture(18, 18));
    // The button must end at exactly its custom minimum of 26 x 26, with the icon adding nothing
    // to it.
    icon_only->set_expand_icon(true);
    icon_only->set_custom_minimum_size({26, 26});
    layout();
    EXPECT_EQ(icon_only->size(), Vec2(26, 26));

    auto* clipped = add_root<Button>("um nome de item muito comprido");
    // This text is longer than the one on the plain button, yet the minimum width must come out
    // smaller: clipped text no longer claims its full width.
    clipped->set_clip_text(true, true);
    clipped->set_alignment(HAlign::LEFT);
    layout();
    EXPECT_LT(clipped->combined_minimum_size().x, plain->combined_minimum_size().x);
    EXPECT_TRUE(clipped->clips_contents());
}

TEST_F(ControlsTest, CheckBoxTogglesOnClick) {
    auto* c = add_root<CheckBox>("Som");
    bool state = false;
    // The signal carries the new state, which must agree with is_pressed() after the click.
    c->toggled.connect([&](bool on) { state = on; });
    UiTester::click(c);
    EXPECT_TRUE(state);
    EXPECT_TRUE(c->is_pressed());
}

TEST_F(ControlsTest, LabelEllipsisAndVisibleRatio) {
    auto* box = add_root<HBoxContainer>();
    auto* l = box->add<Label>("um texto que não cabe");
    l->set_ellipsis(true);
    l->set_h_size_flags(Control::SIZE_EXPAND_FILL);
    // The box is far narrower than the text. The label can be cut to fit because, with the
    // ellipsis on, it does not force its full width on the container.
    box->set_custom_minimum_size({40, 0});
    layout();
    ASSERT_EQ(l->lines().size(), 1u);
    const std::string cut = l->lines()[0];
    EXPECT_NE(cut, "um texto que não cabe");
    // The ellipsis is one character but three bytes in UTF-8, hence the last three bytes of the
    // string.
    EXPECT_EQ(cut.substr(cut.size() - 3), "\u2026");
    l->set_ellipsis(false);
    // The ratio counts characters, not bytes. The text has 21 characters, half is 10.5, and 10 are
    // shown; its 22 bytes would have given 11.
    l->set_visible_ratio(0.5f);
    layout();
    EXPECT_EQ(l->lines()[0], "um texto q");
}

TEST_F(ControlsTest, TexturePlacementKeepsProportionsOrCovers) {
    auto* t = add_root<TextureRect>(picture(20, 10));
    t->set_ignore_texture_size(true);
    t->set_size({40, 40});
    layout();
    Rect2 dst, src;
    t->set_stretch(TextureRect::Stretch::KEEP_ASPECT_CENTERED);
    t->placement(dst, src);
    // The scale is the smaller of 40 / 20 and 40 / 10, so 2. The picture becomes 40 x 20 and is
    // centred with (40 - 20) / 2 = 10 above it.
    EXPECT_EQ(dst, Rect2(0, 10, 40, 20));
    t->set_stretch(TextureRect::Stretch::KEEP_ASPECT_COVERED);
    t->placement(dst, src);
    EXPECT_EQ(dst, Rect2(0, 0, 40, 40));
    // Covering takes the larger scale, 4, so a 40 x 40 area needs just 10 x 10 of the texture. The
    // cut is centred across its width: (20 - 10) / 2 = 5.
    EXPECT_EQ(src, Rect2(5, 0, 10, 10));
    t->set_ignore_texture_size(false);
    EXPECT_EQ(t->combined_minimum_size(), Vec2(20, 10));
}

TEST_F(ControlsTest, RichTextParsesItsTagsAndShowsUnknownOnesAsWritten) {
    auto* r = add_root<RichTextView>(
        "[b]Bônus[/b] [color=#e0a93a]ouro[/color] [size=14]grande[/size] [x]nada[/x] [lb]a[rb]");
    // The spans are the bold word, a space, the coloured word, a space, the sized word, and one
    // last run. The unknown tag and the escaped brackets join the plain text around them, so they
    // make no spans of their own.
    ASSERT_EQ(r->spans().size(), 6u);
    EXPECT_EQ(r->plain_text(), "Bônus ouro grande [x]nada[/x] [a]");
    EXPECT_TRUE(r->spans()[0].bold);
    EXPECT_TRUE(r->spans()[2].has_color);
    EXPECT_EQ(r->spans()[2].color, Color::from_hex("e0a93a"));
    EXPECT_FLOAT_EQ(r->spans()[4].size, 14);
    // Unbalanced and unclosed tags are text; an untrusted text shows as written.
    r->set_text("[/b][b]aberto [color=zz");
    EXPECT_EQ(r->plain_text(), "[/b]aberto [color=zz");
    // Escaping and then parsing must give back the very same characters, with no tag taking
    // effect.
    r->set_text(RichTextView::escape("[b]nome[/b]"));
    EXPECT_EQ(r->plain_text(), "[b]nome[/b]");
    // A hostile text: thousands of unclosed and nested tags, cut to a bounded length.
    std::string hostile;
    // The loop builds 10000 tags of three bytes and 10000 of five, 80000 bytes in all, well over
    // the limit checked below.
    for (int i = 0; i < 20000; ++i)
        hostile += i % 2 ? "[img]" : "[b]";
    r->set_text(hostile);
    EXPECT_LE(r->plain_text().size(), 16384u);

    // Inline pictures and wrapping.
    auto icon = picture(8, 8);
    r->set_image_lookup(
        [icon](const std::string& name) { return name == "ouro" ? icon : nullptr; });
    r->set_text("pague [img=10x10]ouro[/img] dez moedas agora mesmo");
    // The text before the picture, the picture, and the text after it. The 8 x 8 texture takes the
    // 10 x 10 written in the tag.
    ASSERT_EQ(r->spans().size(), 3u);
    EXPECT_EQ(r->spans()[1].image_size, Vec2(10, 10));
    auto* box = add_root<HBoxContainer>();
    box->set_custom_minimum_size({60, 0});
    auto* wrapped = box->add<RichTextView>("uma frase que precisa de mais de uma linha");
    wrapped->set_h_size_flags(Control::SIZE_EXPAND_FILL);
    layout();
    const auto lines = wrapped->lines();
    EXPECT_GT(lines.size(), 2u);
    EXPECT_GT(wrapped->size().y, 20);
    // The box keeps its 60 although the sentence is much wider: the text grows downwards by
    // wrapping, not sideways.
    EXPECT_FLOAT_EQ(box->size().x, 60);
}

TEST_F(ControlsTest, RichTextTakesFontSizePicturesByHeightAndColoursWithoutHash) {
    auto wide = picture(32, 16);
    auto* r = add_root<RichTextView>();
    r->set_image_lookup(
        [wide](const std::string& name) { return name == "a.png" ? wide : nullptr; });
    r->set_text(
        "[font_size=12]Título[/font_size] [color=e0a93a]ouro[/color] "
        "[color=#5fbf4a]verde[/color] [img=18]a.png[/img] fim");
    // Four styled pieces (title, two colours, picture), the three spaces between them, and the
    // closing text make eight. A picture adds no characters, which leaves two spaces in a row in
    // the plain text.
    ASSERT_EQ(r->spans().size(), 8u);
    EXPECT_EQ(r->plain_text(), "Título ouro verde  fim");
    EXPECT_FLOAT_EQ(r->spans()[0].size, 12);
    EXPECT_EQ(r->spans()[2].color, Color::from_hex("e0a93a"));
    EXPECT_EQ(r->spans()[4].color, Color::from_hex("5fbf4a"));
    // A height alone keeps the picture's proportions.
    ASSERT_TRUE(r->spans()[6].image);
    // 18 high at 32 : 16 gives 18 * 32 / 16 = 36 wide.
    EXPECT_EQ(r->spans()[6].image_size, Vec2(36, 18));

    struct Case {
        const char* markup;
        const char* shown;
    };
    // A closing tag that closes nothing open, a malformed size and a picture without its end
    // are shown as written (an opening tag left open only styles the rest); a missing picture
    // shows nothing.
    const Case cases[] = {
        {"[font_size=12]aberto", "aberto"},
        {"[font_size=12]a[/size]", "a[/size]"},
        {"[size=9]a[/font_size]b[/size]", "a[/font_size]b"},
        {"[font_size=x]a[/font_size]", "[font_size=x]a[/font_size]"},
        {"[font_size=-3]a", "[font_size=-3]a"},
        {"[/color]a[color=e0a93a]", "[/color]a"},
        {"[img=18]a.png", "[img=18]a.png"},
        {"[img=18]sumiu.png[/img]x", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markup);
        // The same view is reused, so this also relies on set_text() replacing earlier spans and
        // open tags.
        r->set_text(c.markup);
        EXPECT_EQ(r->plain_text(), c.shown);
    }
    for (const char* markup :
         {"[img=18x]a.png[/img]", "[img=0]a.png[/img]", "[img=99999]a.png[/img]",
          "[img=1e9]a.png[/img]", "[img=18q]a.png[/img]"}) {
        SCOPED_TRACE(markup);
        r->set_text(markup);
        ASSERT_EQ(r->spans().size(), 1u);
        // A size that does not parse or is out of range is ignored and the picture keeps its own
        // 32 x 16; the tag itself still works.
        EXPECT_EQ(r->spans()[0].image_size, Vec2(32, 16));
    }
    // A height that would make the picture wider than the largest side is held to it, still
    // in proportion.
    r->set_text("[img=1000]a.png[/img]");
    ASSERT_EQ(r->spans().size(), 1u);
    // A height of 1000 asks for a width of 2000. Held to 1024, the height shrinks by the same
    // factor to 512.
    EXPECT_EQ(r->spans()[0].image_size, Vec2(1024, 512));
}

TEST_F(ControlsTest, PictureDrawsWithItsMaterialAndNearestFiltering) {
    auto* t = add_root<TextureRect>(picture(16, 16));
    t->set_rect(Rect2(10, 10, 64, 64));
    t->set_ignore_texture_size(true);
    auto m = Material::create("palette_swap");
    t->set_material(m);
    t->set_texture_filter(TextureFilter::NEAREST);
    layout();
    NullRenderer r;
    FrameInfo info;
    info.physical_size = {640, 360};
    // The tree is drawn into a renderer that records its calls, so the checks read what was asked
    // for and no graphics device is needed.
    CanvasFrame().render(SceneTree::instance().root(), r, info);
    const auto pics = r.records_of(DrawKind::TEXTURE_RECT);
    ASSERT_EQ(pics.size(), 1u);
    EXPECT_EQ(pics[0].rect, Rect2(10, 10, 64, 64));
    // Compared by address: the draw must refer to this very material, not to an equal one.
    EXPECT_EQ(pics[0].material, m.get());
    EXPECT_EQ(pics[0].filter, TextureFilter::NEAREST);
}

TEST_F(ControlsTest, CanvasHostFitsItsNodesInTheControl) {
    auto* host = add_root<CanvasHost>();
    host->set_size({40, 60});
    host->set_fit_size({20, 20});
    auto* sprite = host->content()->add<Node2D>();
    layout();
    // The content's origin sits at the centre of the 40 x 60 control, and its scale is the smaller
    // of 40 / 20 and 60 / 20, so 2 on both axes.
    EXPECT_EQ(host->content()->position(), Vec2(20, 30));
    EXPECT_EQ(host->content()->scale(), Vec2(2, 2));
    EXPECT_EQ(sprite->global_transform().xform({0, 0}), Vec2(20, 30));
    EXPECT_TRUE(host->clips_contents());
}

TEST_F(ControlsTest, ScaleAndRotationTurnAroundThePivotAndHitFollows) {
    auto* c = add_root<Control>();
    c->set_rect(Rect2(100, 100, 40, 20));
    c->set_pivot_offset({20, 10});
    c->set_scale({2, 2});
    layout();
    // The pivot is local to the control, so it lies at (120, 110) on the canvas. Doubling around
    // it reaches 40 to each side and 20 up and down: 80..160 by 90..130.
    EXPECT_EQ(c->screen_rect(), Rect2(80, 90, 80, 40));
    // This point is outside the unscaled rect but inside the doubled one; the next lies just past
    // its right edge at 160.
    EXPECT_EQ(ui.control_at({150, 125}), c);
    EXPECT_EQ(ui.control_at({165, 125}), nullptr);
    // Scale goes back to 1 so that rotation alone decides the next two hits. The turned shape
    // covers 110..130 by 90..130, so (120, 125) is gained and (135, 110) is lost.
    c->set_scale({1, 1});
    c->set_rotation(3.14159265f / 2);
    // Turned a quarter: 20 wide and 40 tall around the same centre.
    EXPECT_EQ(ui.control_at({120, 125}), c);
    EXPECT_EQ(ui.control_at({135, 110}), nullptr);
}

}  // namespace
