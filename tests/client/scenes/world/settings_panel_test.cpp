/*
 * Opens the settings dialog over a small sign-in screen and operates it as a player would, with
 * clicks, drags and list choices. Each test then compares the widgets with the service behind
 * them: Sound for volume and mute, SceneFx for scene effects, Lang for the language and Host for
 * full screen. Several changes show up late, so tests advance the loop before looking: sounds
 * start at the end of a frame, the full-screen label follows after a delay, and a closed dialog is
 * freed on the next frame. Features and starting volumes have to be set before the dialog opens.
 */
#include "client/scenes/world/settings_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>

#include "client/core/touch_scroll.h"
#include "client/ui/fit_panel.h"
#include "client/ui/scroll_dropdown.h"
#include "engine/io/settings.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/slider.h"
#include "tests/client/scenes/screen_fixture.h"

namespace {

// The tests reach the dialog through open, which leaves both pointers below set. They find widgets
// by node name, because the visible texts change with the language and with each setting.
class SettingsPanelTest : public ScreenFixture {
  protected:
    // A screen with a text of its own, as the sign-in screen is, and the dialog over it.
    SettingsPanel* open() {
        screen = SceneTree::instance().root()->add<Control>();
        screen->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
        screen->set_theme(UiKit::theme());
        screen->add_child(UiKit::label("Entrar"));
        panel = SettingsPanel::open_login(screen);
        // The dialog needs a frame and a layout pass before its rectangles can be measured or
        // clicked.
        loop.frame();
        ui.update_layout();
        return panel;
    }
    // Searches below the dialog only, so a node of the same name on the screen beneath cannot be
    // returned by mistake.
    Button* button_named(std::string_view name) { return find_name<Button>(name, panel); }
    std::string text_of(std::string_view name) {
        auto* b = button_named(name);
        return b ? b->shown_text() : "<none>";
    }

    // Both are null until open runs. Once the dialog is closed and a frame has passed, panel
    // points to a freed node, so later checks search from screen or from the root.
    Control* screen = nullptr;
    SettingsPanel* panel = nullptr;
};

TEST_F(SettingsPanelTest, SignInFormShowsItsRowsAndNoCharacterPart) {
    open();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->parent(), screen);
    for (const char* text : {"Configurações", "Versão 0.1", "Idioma", "Efeitos", "Música",
                             "Som: ligado", "Efeitos do cenário: Alto", "Tela cheia: desligada"}) {
        SCOPED_TRACE(text);
        EXPECT_NE(find_text(text, panel), nullptr);
    }
    // These entries need a character or a signed-in account, so the sign-in form must leave them
    // out.
    for (const char* text : {"Trocar de personagem", "Sair da conta", "Ver a apresentação",
                             "Enviar feedback (bug, sugestão)"})
        EXPECT_EQ(find_text(text, panel), nullptr) << text;
    auto* lang = find_name<ScrollDropdown>("Idioma", panel);
    ASSERT_NE(lang, nullptr);
    ASSERT_EQ(lang->item_count(), 2);
    EXPECT_EQ(lang->get_item_text(0), "Português");
    EXPECT_EQ(lang->get_item_text(1), "English");
    EXPECT_EQ(lang->selected, 0);
    // The box is at least 280 px wide and centred.
    Control* box = find_text("Configurações", panel)->parent_control();
    // Climbs from the title to the FitPanel that frames it, or ends at null when there is none;
    // the check after the loop catches that.
    while (box && !dynamic_cast<FitPanel*>(box))
        box = box->parent_control();
    ASSERT_NE(box, nullptr);
    const Rect2 r = box->screen_rect();
    EXPECT_GE(r.size.x, SettingsPanel::MIN_WIDTH);
    EXPECT_NEAR(r.position.x + r.size.x / 2, 320, 1.0);
}

TEST_F(SettingsPanelTest, PhonesHaveNoFullScreenButton) {
    // Must come before open, because the dialog decides while it is built whether to add the
    // full-screen button.
    Host::instance().set_features({"mobile"});
    open();
    EXPECT_EQ(button_named("TelaCheia"), nullptr);
    EXPECT_EQ(find_text("Tela cheia: desligada", panel), nullptr);
    EXPECT_NE(button_named("EfeitosCenario"), nullptr);
}

TEST_F(SettingsPanelTest, VolumeSlidersApplyAtOnceAndTheEffectsSliderClicks) {
    // Two different levels, neither of them an end of the range, show that each slider starts from
    // its own volume and that the two are not mixed up.
    Sound::set_volumes(0.8, 0.6);
    open();
    auto* sfx = find_name<Slider>("Efeitos", panel);
    auto* music = find_name<Slider>("Musica", panel);
    ASSERT_NE(sfx, nullptr);
    ASSERT_NE(music, nullptr);
    EXPECT_DOUBLE_EQ(sfx->value(), 0.8);
    EXPECT_DOUBLE_EQ(music->value(), 0.6);
    for (Slider* s : {sfx, music}) {
        EXPECT_TRUE(s->is_in_group(TouchScroll::DRAG_OK));
        EXPECT_DOUBLE_EQ(s->min(), 0.0);
        EXPECT_DOUBLE_EQ(s->max(), 1.0);
        EXPECT_DOUBLE_EQ(s->step(), 0.05);
    }
    EXPECT_TRUE(effects().empty());  // opening plays nothing

    // A drag along the effects slider moves it and is heard at each new level.
    const Rect2 r = sfx->screen_rect();
    // Drags from just inside the left edge to the middle, so the level ends near half and must be
    // below the starting 0.8.
    UiTester::drag(Vec2{r.position.x + 2, r.position.y + r.size.y / 2},
                   Vec2{r.position.x + r.size.x * 0.5f, r.position.y + r.size.y / 2});
    // Compares with the slider and not with a fixed 0.5, since the value snaps to steps of 0.05
    // and depends on where the pointer lands.
    EXPECT_NEAR(Sound::sfx_volume(), sfx->value(), 1e-9);
    EXPECT_LT(Sound::sfx_volume(), 0.8);
    EXPECT_DOUBLE_EQ(Sound::music_volume(), 0.6);
    // Sounds from the drag may only start at the end of a frame, so the recorder is read after
    // one.
    loop.frame();
    const auto clicks = effects();
    ASSERT_FALSE(clicks.empty());
    // How many clicks a drag makes depends on the levels it passes, so only their kind is checked.
    EXPECT_TRUE(std::all_of(clicks.begin(), clicks.end(), [](auto& n) { return n == "click"; }));
    EXPECT_DOUBLE_EQ(rec->plays().back().pitch, 1.0);  // no pitch variation

    const size_t before = rec->plays().size();
    // Setting the value from code also applies at once, and the effects volume must not move with
    // it.
    music->set_value(0.25);
    EXPECT_DOUBLE_EQ(Sound::music_volume(), 0.25);
    EXPECT_NEAR(Sound::sfx_volume(), sfx->value(), 1e-9);
    EXPECT_EQ(rec->plays().size(), before);  // the music slider does not click
    // Both were saved by the sound service.
    Settings cfg;
    EXPECT_TRUE(cfg.load(Sound::CFG));
}

TEST_F(SettingsPanelTest, SoundButtonMutesAndUnmutes) {
    open();
    // The clicks below only prove a mute and an unmute if the sound is on at the start.
    ASSERT_FALSE(Sound::muted());
    ASSERT_TRUE(UiTester::click(button_named("Som")));
    EXPECT_TRUE(Sound::muted());
    EXPECT_EQ(text_of("Som"), "Som: desligado");
    ASSERT_TRUE(UiTester::click(button_named("Som")));
    EXPECT_FALSE(Sound::muted());
    EXPECT_EQ(text_of("Som"), "Som: ligado");
}

TEST_F(SettingsPanelTest, SceneEffectButtonCyclesHighLowOffWithANoticeEachTime) {
    open();
    struct Step {
        int level;
        const char* text;
    };
    int notices = 0;
    // The setting starts at High, level 2, so three clicks go 2 to 1, 1 to 0 and back to 2, ending
    // where they began.
    for (auto s : std::initializer_list<Step>{{1, "Efeitos do cenário: Baixo"},
                                              {0, "Efeitos do cenário: Desligado"},
                                              {2, "Efeitos do cenário: Alto"}}) {
        SCOPED_TRACE(s.text);
        // Counted anew in each round, so that every click must add exactly one sound.
        const size_t before = effects().size();
        ASSERT_TRUE(UiTester::click(button_named("EfeitosCenario")));
        EXPECT_EQ(SceneFx::level(), s.level);
        EXPECT_EQ(text_of("EfeitosCenario"), s.text);
        // The success notice: a green toast on the sign-in screen, with the "ok" sound.
        EXPECT_EQ(toast_text(), "Vale ao entrar na próxima zona.");
        loop.frame();  // a sound made before its player is attached starts at the frame's end
        ASSERT_EQ(effects().size(), before + 1);
        EXPECT_EQ(effects().back(), "ok");
        ++notices;
        loop.run_for(100);  // the same sound is not started twice within 60 ms
    }
    EXPECT_EQ(notices, 3);
    Settings cfg;
    ASSERT_TRUE(cfg.load(SceneFx::CFG));
    // The fallback -1 is not a level the button can give, so a missing entry cannot pass as the
    // saved 2.
    EXPECT_EQ(cfg.get_int("fx", "level", -1), 2);
}

TEST_F(SettingsPanelTest, LanguageSwitchTranslatesTheOpenScreens) {
    open();
    auto* lang = find_name<ScrollDropdown>("Idioma", panel);
    // Entry 1 is English and entry 0 Portuguese, the order checked in the first test.
    lang->pick(1);
    loop.frame();
    ui.update_layout();
    EXPECT_EQ(Lang::instance().code(), "en");
    Settings prefs;
    ASSERT_TRUE(prefs.load(Lang::SAVE));  // the language service saved the choice
    // Texts shown as written and texts composed in code both follow.
    EXPECT_NE(find_text("Settings", panel), nullptr);
    EXPECT_NE(find_text("Version 0.1", panel), nullptr);
    EXPECT_EQ(text_of("Som"), "Sound: on");
    EXPECT_EQ(text_of("EfeitosCenario"), "Scene effects: High");
    EXPECT_EQ(text_of("TelaCheia"), "Full screen: off");
    // The screen beneath is translated too.
    auto* under = dynamic_cast<Label*>(screen->child(0));
    ASSERT_NE(under, nullptr);
    EXPECT_EQ(under->shown_text(), "Sign in");
    // Names of languages are never translated.
    EXPECT_EQ(lang->get_item_text(0), "Português");
    // Going back matters as well: a text composed in code has to be built again from its source,
    // not translated from the English one on display.
    lang->pick(0);
    loop.frame();
    EXPECT_EQ(Lang::instance().code(), "pt");
    EXPECT_EQ(text_of("Som"), "Som: ligado");
}

TEST_F(SettingsPanelTest, FullScreenButtonSwitchesAndRelabelsLater) {
    open();
    ASSERT_TRUE(UiTester::click(button_named("TelaCheia")));
    EXPECT_TRUE(Host::instance().is_fullscreen());
    // The host has already switched, but the label waits for a timer. It is still old after 280 ms
    // and new after 280 + 40 = 320 ms, which places the delay between the two.
    EXPECT_EQ(text_of("TelaCheia"), "Tela cheia: desligada");
    loop.run_for(280);
    EXPECT_EQ(text_of("TelaCheia"), "Tela cheia: desligada");
    loop.run_for(40);
    EXPECT_EQ(text_of("TelaCheia"), "Tela cheia: ligada");
    ASSERT_TRUE(UiTester::click(button_named("TelaCheia")));
    EXPECT_FALSE(Host::instance().is_fullscreen());
    // Closing before the relabel: the late relabel never runs on a freed dialog.
    ASSERT_TRUE(UiTester::click(button_named("Close")));
    // Runs well past that delay, so the relabel started by the second click comes due after the
    // dialog is gone.
    loop.run_for(400);
    EXPECT_EQ(find_name<SettingsPanel>("SettingsPanel"), nullptr);
}

TEST_F(SettingsPanelTest, CloseButtonEmitsClosedOnceAndFreesTheDialog) {
    open();
    int closed = 0;
    panel->closed.connect([&] { ++closed; });
    ASSERT_TRUE(UiTester::click(button_named("Close")));
    // The click has closed the dialog, but it exists until the next frame, so this second call is
    // still possible. It must not emit closed again.
    panel->_on_close();
    EXPECT_EQ(closed, 1);
    loop.frame();
    EXPECT_EQ(screen->find_child("SettingsPanel"), nullptr);
    // Only the dialog goes; the screen that held it keeps its own content.
    EXPECT_NE(find_text("Entrar", screen), nullptr);
}

}  // namespace
