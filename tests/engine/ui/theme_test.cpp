/*
 * Checks where a control finds a theme value: first its own override, then the themes going up the
 * tree from the nearest, then the project default and last the built-in look. Tests hang themes on
 * parts of a small tree and ask controls for colours and font sizes, or measure a panel to see a
 * changed theme at work.
 */
#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/style_box_flat.h"
#include "engine/ui/theme.h"
#include "engine/ui/vbox_container.h"
#include "tests/engine/ui/ui_fixture.h"

namespace {

using ThemeTest = UiFixture;

// The lookup is per entry, not per theme: a near theme that lacks an entry does not block the
// search further up. The inner theme is set on the box only, so a, which lies outside it, keeps
// the outer colour.
TEST_F(ThemeTest, NearestThemeWinsAndOverridesWinOverAnyTheme) {
    auto outer = std::make_shared<Theme>();
    outer->set_color("Label", "font_color", Color(1, 0, 0, 1));
    outer->set_color("Button", "font_color", Color(0, 1, 0, 1));
    outer->set_default_font_size(10);
    auto inner = std::make_shared<Theme>();
    inner->set_color("Label", "font_color", Color(0, 0, 1, 1));

    auto* root = add_root<Control>();
    root->set_theme(outer);
    auto* a = root->add<Label>("a");
    auto* box = root->add<VBoxContainer>();
    auto* b = box->add<Label>("b");
    auto* button = box->add<Button>("c");

    EXPECT_EQ(a->theme_color("font_color"), Color(1, 0, 0, 1));
    EXPECT_EQ(b->theme_color("font_color"), Color(1, 0, 0, 1));
    box->set_theme(inner);
    // The nearer theme has the label colour; the button colour comes from further up.
    EXPECT_EQ(b->theme_color("font_color"), Color(0, 0, 1, 1));
    EXPECT_EQ(button->theme_color("font_color"), Color(0, 1, 0, 1));
    EXPECT_EQ(a->theme_color("font_color"), Color(1, 0, 0, 1));
    // set_color() on a label is stored as an override of font_color, so removing that override
    // brings back the inner theme's blue and not the outer red.
    b->set_color(Color(1, 1, 0, 1));
    EXPECT_EQ(b->theme_color("font_color"), Color(1, 1, 0, 1));
    b->remove_theme_override("font_color");
    EXPECT_EQ(b->theme_color("font_color"), Color(0, 0, 1, 1));
    // No theme names a size for labels, so the outer theme's default size is used, past the inner
    // theme that has none.
    EXPECT_FLOAT_EQ(b->theme_font_size(), 10);
}

// The fallback also goes entry by entry: TitleLabel gives the colour but no font size, so the size
// of 8 comes from Label in the same theme.
TEST_F(ThemeTest, VariationKindIsReadFirstAndFallsBackToTheControlsOwnKind) {
    auto theme = std::make_shared<Theme>();
    theme->set_color("Label", "font_color", Color(1, 0, 0, 1));
    theme->set_color("TitleLabel", "font_color", Color(0, 1, 0, 1));
    theme->set_font_size("Label", "font_size", 8);
    auto* root = add_root<Control>();
    root->set_theme(theme);
    auto* l = root->add<Label>("t");
    l->set_theme_kind("TitleLabel");
    EXPECT_EQ(l->theme_color("font_color"), Color(0, 1, 0, 1));
    EXPECT_FLOAT_EQ(l->theme_font_size(), 8);
}

// The theme object is altered in place and set_theme() is not called again. The panel must still
// notice and measure itself anew: 10 + 2 x 2 = 14 at first, then 10 + 2 x 5 = 20.
TEST_F(ThemeTest, ChangingASharedThemeReachesEveryControlThatUsesIt) {
    auto theme = std::make_shared<Theme>();
    theme->set_stylebox("PanelContainer", "panel",
                        std::make_shared<StyleBoxFlat>(Color(), Color(), 0, 2));
    auto* root = add_root<Control>();
    root->set_theme(theme);
    auto* panel = root->add<PanelContainer>();
    panel->add_child(sized(10, 10));
    layout();
    EXPECT_EQ(panel->size(), Vec2(14, 14));
    theme->set_stylebox("PanelContainer", "panel",
                        std::make_shared<StyleBoxFlat>(Color(), Color(), 0, 5));
    layout();
    EXPECT_EQ(panel->size(), Vec2(20, 20));
}

TEST_F(ThemeTest, ProjectDefaultStandsBelowTreeThemesAndAboveTheBuiltInLook) {
    auto project = std::make_shared<Theme>();
    project->set_color("Label", "font_color", Color(0.5f, 0.5f, 0.5f, 1));
    Theme::set_project_default(project);
    auto* l = add_root<Label>("x");
    EXPECT_EQ(l->theme_color("font_color"), Color(0.5f, 0.5f, 0.5f, 1));
    // The project default is shared by the whole process and is not part of the tree, so it is
    // cleared here both for the next check and for later tests. The check above is an EXPECT and
    // not an ASSERT, which would return on failure and leave the theme in place.
    Theme::set_project_default(nullptr);
    EXPECT_EQ(l->theme_color("font_color"), Theme::fallback().color("Label", "font_color").value());
}

}  // namespace
