/*
 * Checks the theme, styles and ready-made controls that UiKit builds, first with no art and then
 * with pictures written by the test or generated by the fixture. A style falls back to a flat box
 * when its picture is not found, and a button falls back to its plain text. Most tests call a
 * builder and read back the values set on the control, its children or its style boxes. Calling
 * with_generated_art changes what later calls return, so the checks without art come before it.
 */
#include "client/ui/ui_kit.h"

#include <gtest/gtest.h>

#include "client/ui/fit_panel.h"
#include "client/ui/item_info.h"
#include "engine/render/texture.h"
#include "engine/ui/backdrop.h"
#include "engine/ui/button.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/margin_container.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/style_box_empty.h"
#include "engine/ui/style_box_flat.h"
#include "engine/ui/style_box_texture.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/theme.h"
#include "engine/ui/vbox_container.h"
#include "engine/ui/ui_tester.h"
#include "tests/client/ui/ui_kit_fixture.h"

namespace {

using UiKitTest = UiKitFixture;

// Gives null when the theme has no such entry. The pointer is borrowed from the theme and is good
// only while the theme keeps that box.
const StyleBox* themed(std::string_view kind, std::string_view name) {
    auto* s = UiKit::theme()->stylebox(kind, name);
    return s ? s->get() : nullptr;
}

// A null or textured box fails at the cast. ASSERT_TRUE then leaves this helper only, and the
// calling test goes on with its next line. One border side and one margin side stand for all four.
void expect_flat(const StyleBox* s, Color fill, Color border, float width, float margin) {
    auto* flat = dynamic_cast<const StyleBoxFlat*>(s);
    ASSERT_TRUE(flat);
    EXPECT_EQ(flat->bg_color(), fill);
    EXPECT_EQ(flat->border_color(), border);
    EXPECT_FLOAT_EQ(flat->border_width(Side::LEFT), width);
    EXPECT_FLOAT_EQ(flat->content_margin(Side::TOP), margin);
}

// Takes 0xRRGGBB, and each cast keeps just the low byte: 0x3a3a40 gives 0x3a, 0x3a and 0x40.
constexpr Color hex(uint32_t v) {
    return Color::from_rgba8(uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v));
}

}  // namespace

TEST_F(UiKitTest, WithoutArtEveryStyleIsItsFlatBox) {
    expect_flat(themed("PanelContainer", "panel"), UiKit::PANEL, UiKit::EDGE, 2, 6);
    expect_flat(themed("Button", "normal"), hex(0x3a3a40), UiKit::EDGE, 1, 6);
    expect_flat(themed("Button", "hover"), hex(0x4d4e55), UiKit::GOLD, 1, 6);
    expect_flat(themed("Button", "pressed"), hex(0x1b1a1f), UiKit::GOLD, 1, 6);
    expect_flat(themed("Button", "hover_pressed"), hex(0x1b1a1f), UiKit::GOLD, 1, 6);
    expect_flat(themed("Button", "disabled"), hex(0x2c2b30), hex(0x3a3a40), 1, 6);
    EXPECT_TRUE(dynamic_cast<const StyleBoxEmpty*>(themed("Button", "focus")));
    expect_flat(themed("LineEdit", "normal"), hex(0x1b1a1f), UiKit::EDGE, 1, 4);
    expect_flat(themed("LineEdit", "focus"), hex(0x1b1a1f), UiKit::GOLD, 1, 4);
    expect_flat(themed("TextEdit", "read_only"), hex(0x1b1a1f), UiKit::EDGE, 1, 4);
    expect_flat(themed("ProgressBar", "fill"), UiKit::GOLD, UiKit::GOLD, 0, 0);
    expect_flat(themed("TooltipPanel", "panel"), hex(0x141318), UiKit::GOLD, 1, 4);
    // A scroll bar is at least 8 thick across.
    const StyleBox* track = themed("VScrollBar", "scroll");
    // The left and right margins of 4 add up to the thickness of 8, while the top margin of 0 adds
    // nothing to the length.
    EXPECT_FLOAT_EQ(track->content_margin(Side::LEFT), 4);
    EXPECT_FLOAT_EQ(track->content_margin(Side::RIGHT), 4);
    EXPECT_FLOAT_EQ(track->content_margin(Side::TOP), 0);
    // A horizontal bar has its thickness from top to bottom, so here the 4 is in the top margin.
    EXPECT_FLOAT_EQ(themed("HScrollBar", "scroll")->content_margin(Side::TOP), 4);
    EXPECT_EQ(UiKit::theme()->default_font_size(), 10);
    EXPECT_EQ(UiKit::theme()->color("Button", "font_hover_color"), hex(0xfff4dc));
    EXPECT_EQ(UiKit::theme()->color("Label", "font_shadow_color"), Color(0, 0, 0, 0.55f));
    // Built once.
    EXPECT_EQ(UiKit::theme().get(), UiKit::theme().get());

    auto fallback = UiKit::_box(UiKit::PANEL, UiKit::EDGE, 1, 3);
    // With no picture for "frame", style hands back the very object it was given, not a new box
    // with the same look.
    EXPECT_EQ(UiKit::style("frame", fallback), fallback);
}

TEST_F(UiKitTest, NineSliceMarginsAreCappedByThePicture) {
    // 9 px across allows (9 - 1) / 2 = 4 a side, while 20 px down allows 9, so the top margin
    // keeps its full 6.
    write_png("client/assets/ui/button.png", 9, 20);
    // A single pixel leaves no room for slices, so the margins drop to 0, yet the content margin
    // of 10 stays, since it places the content and cuts nothing from the picture.
    write_png("client/assets/ui/panel.png", 1, 1);
    // This picture is written to the generated folder alone, so it is found only if style looks
    // there too.
    write_png("client/assets/generated/ui/slot.png", 24, 24);
    auto fallback = UiKit::_box(UiKit::PANEL, UiKit::EDGE, 1, 3);

    // The result is kept in a variable because style makes a new object for each picture, and the
    // raw pointer from the cast would dangle once a temporary was gone.
    auto button_style = UiKit::style("button", fallback);
    auto* button = dynamic_cast<StyleBoxTexture*>(button_style.get());
    ASSERT_TRUE(button);
    EXPECT_FLOAT_EQ(button->requested_margin(Side::LEFT), 4);  // 9 px wide: 4, not 8
    EXPECT_FLOAT_EQ(button->requested_margin(Side::RIGHT), 4);
    EXPECT_FLOAT_EQ(button->requested_margin(Side::TOP), 6);
    EXPECT_FLOAT_EQ(button->content_margin(Side::LEFT), 6);
    EXPECT_EQ(button->horizontal_mode(), StyleBoxTexture::AxisMode::STRETCH);

    auto panel_style = UiKit::style("panel", fallback);
    auto* panel = dynamic_cast<StyleBoxTexture*>(panel_style.get());
    ASSERT_TRUE(panel);
    EXPECT_FLOAT_EQ(panel->requested_margin(Side::LEFT), 0);
    EXPECT_FLOAT_EQ(panel->content_margin(Side::LEFT), 10);
    // "panel" is one of the pieces whose edges repeat, so it tiles where the button above
    // stretches.
    EXPECT_EQ(panel->horizontal_mode(), StyleBoxTexture::AxisMode::TILE_FIT);

    auto slot_style = UiKit::style("slot", fallback);
    auto* slot = dynamic_cast<StyleBoxTexture*>(slot_style.get());
    ASSERT_TRUE(slot);  // found in the generated art
    EXPECT_FLOAT_EQ(slot->requested_margin(Side::TOP), 7);
    EXPECT_FLOAT_EQ(slot->content_margin(Side::TOP), 3);
    // A piece that no row names takes [6, 6].
    write_png("client/assets/ui/odd_piece.png", 40, 40);
    auto odd_style = UiKit::style("odd_piece", fallback);
    auto* odd = dynamic_cast<StyleBoxTexture*>(odd_style.get());
    ASSERT_TRUE(odd);
    EXPECT_FLOAT_EQ(odd->requested_margin(Side::LEFT), 6);
    EXPECT_FLOAT_EQ(odd->content_margin(Side::LEFT), 6);
    // A new style object on every call.
    EXPECT_NE(UiKit::style("slot", fallback), UiKit::style("slot", fallback));
}

TEST_F(UiKitTest, TheGeneratedArtDressesTheTheme) {
    with_generated_art();
    EXPECT_TRUE(dynamic_cast<const StyleBoxTexture*>(themed("Button", "normal")));
    EXPECT_TRUE(dynamic_cast<const StyleBoxTexture*>(themed("PanelContainer", "panel")));
    EXPECT_TRUE(dynamic_cast<const StyleBoxTexture*>(themed("LineEdit", "focus")));
    // The focus style stays empty with art as well, so no picture is drawn for it.
    EXPECT_TRUE(dynamic_cast<const StyleBoxEmpty*>(themed("Button", "focus")));
    // The track keeps the same 4 a side as the flat one, so the scroll bar does not get thinner
    // when art is present.
    EXPECT_FLOAT_EQ(themed("VScrollBar", "scroll")->content_margin(Side::LEFT), 4);
}

TEST_F(UiKitTest, AutoIconForEveryRowWithAndWithoutTheArt) {
    // The pass without art must come first, because nothing in the loop takes the art away again.
    for (bool art : {false, true}) {
        if (art) with_generated_art();
        SCOPED_TRACE(art ? "with art" : "without art");
        for (const auto& row : UiKit::ICON_ONLY) {
            SCOPED_TRACE(row.text);
            auto b = UiKit::button(std::string(row.text));
            if (art) {
                // The picture replaces the symbol, so the text is cleared and the row's tooltip
                // says what the button does.
                EXPECT_EQ(b->text(), "");
                ASSERT_TRUE(b->icon());
                // Equal pointers mean that asking for one icon name twice gives the same texture.
                EXPECT_EQ(b->icon(), UiKit::icon(row.icon));
                EXPECT_EQ(b->tooltip_text(), row.tooltip);
                // The button must be wide enough to touch, but the picture may not push it past 26
                // + 12 = 38 px.
                EXPECT_GE(b->custom_minimum_size().x, float(UiKit::TOUCH_HEIGHT));
                EXPECT_LE(b->combined_minimum_size().x, 26.0f + 12.0f);
            } else {
                EXPECT_EQ(b->text(), row.text);
                EXPECT_FALSE(b->icon());
                EXPECT_EQ(b->tooltip_text(), "");
            }
        }
        for (const auto& row : UiKit::ICON_WITH_TEXT) {
            SCOPED_TRACE(row.text);
            auto b = UiKit::button(std::string(row.text));
            // These rows keep their words next to the icon, so they need no tooltip.
            EXPECT_EQ(b->text(), row.text);
            EXPECT_EQ(b->tooltip_text(), "");
            if (art) {
                ASSERT_TRUE(b->icon());
                EXPECT_EQ(b->icon(), UiKit::icon(row.icon));
            } else {
                // The plan still says WITH_TEXT when the art is missing; the look-up made for the
                // button then finds nothing, and the text stands alone.
                EXPECT_FALSE(b->icon());
            }
        }
    }
}

TEST_F(UiKitTest, AutoIconMatchesTheTrimmedTextExactly) {
    with_generated_art();
    // The trimmed text is used for the look-up, and on a match the whole text goes, spaces
    // included.
    auto spaced = UiKit::button("  X  ");
    EXPECT_EQ(spaced->text(), "");
    EXPECT_EQ(spaced->tooltip_text(), "Fechar");
    // A text that matches no row is left on the button as it was given.
    auto lower = UiKit::button("x");
    EXPECT_EQ(lower->text(), "x");
    EXPECT_FALSE(lower->icon());
    EXPECT_EQ(UiKit::button("\u2212")->tooltip_text(), "Menos");
    EXPECT_EQ(UiKit::button("-")->tooltip_text(), "Menos");
    // Two different characters lead to one shared icon, so either spelling of minus looks the
    // same.
    EXPECT_EQ(UiKit::button("-")->icon(), UiKit::button("\u2212")->icon());
    EXPECT_FALSE(UiKit::button("Comprar")->icon());
}

TEST_F(UiKitTest, BuildersSetWhatDiffersFromTheTheme) {
    auto l = UiKit::label("Olá");
    EXPECT_FLOAT_EQ(l->theme_font_size(), 10);
    EXPECT_EQ(l->theme_color("font_color"), UiKit::TEXT);
    auto w = UiKit::wrapped("Um texto longo");
    EXPECT_TRUE(w->autowrap());
    // wrapped defaults to a smaller size and a duller colour than label, which uses 10, the
    // theme's own default.
    EXPECT_FLOAT_EQ(w->theme_font_size(), 8);
    EXPECT_EQ(w->theme_color("font_color"), UiKit::MUTED);
    auto b = UiKit::button("Comprar", 80);
    // The second argument is the least width; the height of 26 comes from the builder.
    EXPECT_EQ(b->custom_minimum_size(), Vec2(80, 26));
    auto p = UiKit::primary_button("Entrar");
    // The fill is set on this button and not in the theme, where the normal style of a Button
    // stays 0x3a3a40.
    expect_flat(p->theme_stylebox_ptr("normal").get(), hex(0x9a6e24), UiKit::GOLD, 1, 6);
    EXPECT_EQ(p->theme_color("font_color"), hex(0x1b1408));
    EXPECT_EQ(UiKit::line_edit("Nome")->custom_minimum_size().y, 26);
    EXPECT_EQ(UiKit::line_edit("Nome")->placeholder(), "Nome");
    EXPECT_FLOAT_EQ(UiKit::vbox(3)->separation(), 3);
    EXPECT_FLOAT_EQ(UiKit::hbox()->separation(), 6);
    EXPECT_TRUE(UiKit::panel());
    auto gap = UiKit::close_gap();
    EXPECT_FLOAT_EQ(gap->custom_minimum_size().x, 32);
}

TEST_F(UiKitTest, CheckedGivesTheVeryControlBackWhenNotDone) {
    auto c = std::make_unique<Control>();
    // The address is noted before the move, so that it can be compared once the owner has changed.
    Control* raw = c.get();
    auto same = UiKit::checked(std::move(c), false);
    // When not done there is no wrapper: the control that went in comes back, with its ownership.
    EXPECT_EQ(same.get(), raw);
    // When done, the control moves into a new row behind the mark, and the row owns it from then
    // on.
    auto row = UiKit::checked(std::move(same), true, 12);
    ASSERT_EQ(row->child_count(), 2u);
    auto* mark = dynamic_cast<TextureRect*>(row->child(0));
    ASSERT_TRUE(mark);
    EXPECT_EQ(row->child(1), raw);
    EXPECT_EQ(mark->custom_minimum_size(), Vec2(14, 12));
    EXPECT_FALSE(mark->texture());  // no art: an empty picture of its full size
    // The mark ignores the mouse, so it does not take clicks of its own.
    EXPECT_EQ(mark->mouse_filter(), Control::MouseFilter::IGNORE);
}

TEST_F(UiKitTest, SlotsAreFramedSquaresWithTheItemIcon) {
    // The slot's icon takes its tooltip from the item table, so the table must be in place before
    // the slot is built.
    table("items.json", R"({"items": [{"id": "faca", "name": "Faca"}]})");
    auto empty = UiKit::slot("");
    // An empty id means an empty slot: the frame is still drawn at its full size, but there is no
    // icon child.
    EXPECT_EQ(empty->child_count(), 0u);
    EXPECT_EQ(empty->custom_minimum_size(), Vec2(24, 24));
    expect_flat(empty->theme_stylebox_ptr("panel").get(), hex(0x16151a), UiKit::EDGE, 1, 2);
    auto full = UiKit::slot("faca", 40);
    ASSERT_EQ(full->child_count(), 1u);
    auto* icon = dynamic_cast<ItemInfo::Icon*>(full->child(0));
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->item_id, "faca");
    // The frame's content margin of 2 on each side leaves 40 - 2 * 2 = 36 for the icon.
    EXPECT_EQ(icon->custom_minimum_size(), Vec2(36, 36));
    EXPECT_EQ(icon->tooltip_text(), "Faca");
}

TEST_F(UiKitTest, HalfAnchorsToTheMiddleOrLeavesTheControlAlone) {
    Control left, right, other;
    // The offsets run left, top, right, bottom, so a right offset of 3 at the end shows that
    // "middle" changed nothing.
    other.set_offsets(1, 2, 3, 4);
    UiKit::half(&left, "left");
    UiKit::half(&right, "right");
    UiKit::half(&other, "middle");
    EXPECT_FLOAT_EQ(left.anchor(Side::RIGHT), 0.5f);
    // Each half stops 2 px short of the middle, which leaves a gap of 4. In a parent 640 wide, the
    // left half ends at 318 and the right one starts at 322.
    EXPECT_FLOAT_EQ(left.offset(Side::RIGHT), -2);
    EXPECT_FLOAT_EQ(right.anchor(Side::LEFT), 0.5f);
    EXPECT_FLOAT_EQ(right.offset(Side::LEFT), 2);
    EXPECT_FLOAT_EQ(other.anchor(Side::LEFT), 0);
    EXPECT_FLOAT_EQ(other.anchor(Side::RIGHT), 0);
    EXPECT_FLOAT_EQ(other.offset(Side::RIGHT), 3);
}

TEST_F(UiKitTest, SelectorArrowsReportTheirStepAndLeaveTheValueAlone) {
    std::vector<int> steps;
    auto sel = UiKit::selector([&](int s) { steps.push_back(s); });
    // value points into the row that sel still owns, and it stays good after the row is moved into
    // the tree below.
    sel.value->set_text("Norte");
    auto* row = add_root<Control>();
    row->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
    HBoxContainer* box = static_cast<HBoxContainer*>(row->add_child(std::move(sel.row)));
    // The row must have its place and size before the clicks, so that the arrows can be hit.
    layout();
    auto* prev = static_cast<Button*>(box->child(0));
    auto* next = static_cast<Button*>(box->child(2));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(UiTester::click(prev));
    ASSERT_TRUE(UiTester::click(next));
    // Three clicks in a row report three steps of -1, so the selector neither counts nor merges
    // them.
    EXPECT_EQ(steps, (std::vector<int>{-1, -1, -1, 1}));
    // The caller must put the new text in value from its callback; the arrows only report the
    // direction.
    EXPECT_EQ(sel.value->text(), "Norte");
    EXPECT_EQ(sel.value->theme_color("font_color"), UiKit::GOLD);
}

TEST_F(UiKitTest, TitleBarsKeepClearOfTheCloseButtonAndCarryTheEmblem) {
    auto plain = UiKit::title_bar("Banco");
    // The right margin sits on the outer container, so the bar itself ends before the close
    // button's corner.
    EXPECT_FLOAT_EQ(plain->theme_constant("margin_right"), 38);
    auto* bar = dynamic_cast<PanelContainer*>(plain->child(0));
    ASSERT_TRUE(bar);
    // Without the emblem the label is the bar's direct child, which differs from the layout with
    // art below.
    ASSERT_EQ(bar->child_count(), 1u);
    auto* title = dynamic_cast<Label*>(bar->child(0));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->theme_color("font_color"), UiKit::GOLD);
    EXPECT_FLOAT_EQ(title->theme_font_size(), 11);
    EXPECT_FLOAT_EQ(title->theme_constant("outline_size"), 3);

    with_generated_art();
    auto dressed = UiKit::title_bar("Banco");
    // bar now points into the second title bar, while plain still owns the first.
    bar = dynamic_cast<PanelContainer*>(dressed->child(0));
    ASSERT_EQ(bar->child_count(), 2u);
    auto* text_margin = dynamic_cast<MarginContainer*>(bar->child(0));
    ASSERT_TRUE(text_margin);
    // The 28 px on the left move the title aside to make room for the emblem.
    EXPECT_FLOAT_EQ(text_margin->theme_constant("margin_left"), 28);
    EXPECT_TRUE(dynamic_cast<Label*>(text_margin->child(0)));
    // The emblem sits one level down, inside the bar's second child.
    auto* emblem = dynamic_cast<TextureRect*>(bar->child(1)->child(0));
    ASSERT_TRUE(emblem);
    EXPECT_TRUE(emblem->texture());
}
