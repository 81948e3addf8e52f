// What the sign-in screen shows and what its local controls do: the layout, the two boxes, the
// eye buttons, the settings dialog, the language, the intro comic and the menu music.
#include <gtest/gtest.h>

#include "client/scenes/boot/intro_comic.h"
#include "client/scenes/world/settings_panel.h"
#include "client/ui/scroll_dropdown.h"
#include "engine/render/texture.h"
#include "tests/client/scenes/login/login_fixture.h"

namespace {

// A plain alias of the shared fixture, which lists these tests under a suite name of their own.
class LoginView : public LoginFixture {};

TEST_F(LoginView, ColumnSitsRightAndConfigTopRight) {
    open();
    const Rect2 col = named("Column")->screen_rect();
    // The column runs from 60 % to 97 % of the 640 wide screen, so from 384 to 620.8, and is
    // centred on 180, half of 360. The tolerance of 1 leaves room for edges that land on whole
    // pixels.
    EXPECT_NEAR(col.position.x, 0.60f * 640, 1.0);
    EXPECT_NEAR(col.position.x + col.size.x, 0.97f * 640, 1.0);
    EXPECT_NEAR(col.position.y + col.size.y / 2, 180, 1.0);
    for (const char* text : {"VELDRUN", "by Orlevant", "O mundo caiu. Sua cidade precisa de você.",
                             "Entrar", "Salvar login", "Salvar senha", "Google (em breve)",
                             "Criar conta", "Convidado", "História"})
        EXPECT_NE(find_text(text, login), nullptr) << text;
    const Rect2 cfg = named("Config")->screen_rect();
    // The right edge must be at 634 and the top at 6, the same margin of 6 on both sides of the
    // corner.
    EXPECT_FLOAT_EQ(cfg.position.x + cfg.size.x, 640 - 6);
    EXPECT_FLOAT_EQ(cfg.position.y, 6);
    EXPECT_EQ(button("Convidado")->tooltip_text(),
              "Jogar sem conta: o personagem fica preso a este aparelho.");
    // The three buttons of the row share its width.
    const float w = button("Criar conta")->size().x;
    EXPECT_FLOAT_EQ(button("Convidado")->size().x, w);
    EXPECT_FLOAT_EQ(button("História")->size().x, w);
    EXPECT_TRUE(named<Button>("Google")->is_disabled());
    for (const char* name : {"SaveName", "SavePassword"}) {
        auto* box = named<CheckBox>(name);
        // Neither box may take the keyboard focus, so ticking one must not pull it out of a text
        // field.
        EXPECT_EQ(box->focus_mode(), Control::FocusMode::NONE);
        EXPECT_FLOAT_EQ(box->theme_font_size(), 8);
    }
}

TEST_F(LoginView, SwitchingBoxesClearsTheErrorAndKeepsTheFields) {
    open();
    type("SignInName", "Lia");
    ASSERT_TRUE(UiTester::click(button("Entrar")));  // no password: the client check fails
    // An assertion, because finding the line empty after the switch proves nothing unless an error
    // stood there first.
    ASSERT_NE(error_line(), "");
    ASSERT_TRUE(UiTester::click(button("Criar conta")));
    EXPECT_EQ(error_line(), "");
    // Switching changes visibility and leaves both boxes in the tree. That is why the hidden one
    // can still be looked up by name here, and why its fields keep their text.
    EXPECT_FALSE(named("SignIn")->is_visible());
    EXPECT_TRUE(named("SignUp")->is_visible());
    type("SignUpEmail", "lia@example.com");
    // With just the e-mail filled in, this press has to raise an error of the sign-up box, which
    // gives "Back" something to clear.
    ASSERT_TRUE(UiTester::click(named<Button>("Create")));
    ASSERT_NE(error_line(), "");
    ASSERT_TRUE(UiTester::click(named<Button>("Back")));
    EXPECT_EQ(error_line(), "");
    EXPECT_TRUE(named("SignIn")->is_visible());
    EXPECT_EQ(named<LineEdit>("SignInName")->text(), "Lia");
    EXPECT_EQ(named<LineEdit>("SignUpEmail")->text(), "lia@example.com");
}

TEST_F(LoginView, SignUpFieldsFollowTheNameRules) {
    open();
    ASSERT_TRUE(UiTester::click(button("Criar conta")));
    auto* name = named<LineEdit>("SignUpName");
    EXPECT_EQ(name->placeholder(), "nome do personagem (3 a 12 letras)");
    // Sixteen letters are typed and the field must stop at twelve, "a" to "l". The text goes in
    // through type_text because the limit is checked here as it applies to typing.
    UiTester::type_text(name, "abcdefghijklmnop");
    EXPECT_EQ(name->text(), "abcdefghijkl");
    EXPECT_EQ(named<LineEdit>("SignUpEmail")->virtual_keyboard(), VirtualKeyboard::EMAIL);
    EXPECT_EQ(named<LineEdit>("SignUpPassword")->placeholder(), "senha (mínimo 8)");
    EXPECT_NE(find_text("O e-mail é usado só no cadastro. Para entrar depois: nome do personagem "
                        "e senha.",
                        login),
              nullptr);
}

TEST_F(LoginView, EyeButtonsShowAndHideThePassword) {
    open();
    for (const char* pair : {"SignIn", "SignUp"}) {
        SCOPED_TRACE(pair);
        // The sign-up box starts hidden, and its eye can be clicked once the box is showing.
        if (std::string(pair) == "SignUp") UiTester::click(button("Criar conta"));
        auto* field = named<LineEdit>(std::string(pair) + "Password");
        auto* eye = named<Button>(std::string(pair) + "Eye");
        ASSERT_NE(field, nullptr);
        ASSERT_NE(eye, nullptr);
        field->set_text("abc12345");
        EXPECT_TRUE(field->is_secret());
        EXPECT_EQ(field->virtual_keyboard(), VirtualKeyboard::PASSWORD);
        EXPECT_EQ(eye->focus_mode(), Control::FocusMode::NONE);
        EXPECT_EQ(eye->combined_minimum_size(),
                  (Vec2{UiKit::TOUCH_HEIGHT + 4.0f, float(UiKit::TOUCH_HEIGHT)}));
        EXPECT_EQ(eye->tooltip_text(), "Mostrar senha");
        // Compared for difference alone, so the test does not depend on which character masks the
        // text.
        EXPECT_NE(field->display_text(), "abc12345");
        ASSERT_TRUE(UiTester::click(eye));
        EXPECT_FALSE(field->is_secret());
        EXPECT_EQ(field->display_text(), "abc12345");
        // The tooltip names what the next press will do, not the present state: "Esconder senha"
        // while the text is readable, "Mostrar senha" while it is masked.
        EXPECT_EQ(eye->tooltip_text(), "Esconder senha");
        ASSERT_TRUE(UiTester::click(eye));
        EXPECT_TRUE(field->is_secret());
        EXPECT_EQ(eye->tooltip_text(), "Mostrar senha");
    }
}

TEST(LoginEye, IconIsTheEyeOutlineAndPupilAndTheStrikeIsRed) {
    const Image eye = Login::eye_icon(false);
    const Image struck = Login::eye_icon(true);
    ASSERT_EQ(eye.width(), 20);
    ASSERT_EQ(eye.height(), 20);
    // True when the pixel is opaque and within 0.01 of the colour in red, green and blue. An exact
    // comparison could fail on the rounding of a stored channel.
    auto is = [](const Image& img, int x, int y, Color c) {
        const Color p = img.get_pixel(x, y);
        return std::fabs(p.r - c.r) < 0.01f && std::fabs(p.g - c.g) < 0.01f &&
               std::fabs(p.b - c.b) < 0.01f && p.a > 0.99f;
    };
    int gold = 0;
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            // The middle of a 20 pixel wide image lies between pixels 9 and 10, hence 9.5.
            const float dx = x - 9.5f, dy = y - 9.5f;
            // An ellipse with half axes 9 and 5 (squares 81 and 25): 1.0 is its outer edge and
            // 0.62 the inner edge of the outline. Pixel (1, 9) has dx -8.5 and dy -0.5, which
            // gives 0.89 + 0.01 = 0.90, so it belongs to the outline. The pupil is the disc whose
            // squared radius is 7.5.
            const float ring = dx * dx / 81 + dy * dy / 25;
            const bool want = (ring >= 0.62f && ring <= 1.0f) || dx * dx + dy * dy <= 7.5f;
            EXPECT_EQ(is(eye, x, y, UiKit::GOLD), want) << x << "," << y;
            if (!want) {
                EXPECT_EQ(eye.get_pixel(x, y).a, 0.0f) << x << "," << y;
            }
            gold += want;
            // The strike covers the sixteen pixels from (2, 2) to (17, 17). Away from it the
            // struck icon must have the same alpha as the plain one.
            const bool diagonal = x == y && x >= 2 && x <= 17;
            if (diagonal) {
                EXPECT_TRUE(is(struck, x, y, UiKit::RED)) << x;
            } else {
                EXPECT_EQ(struck.get_pixel(x, y).a, eye.get_pixel(x, y).a) << x << "," << y;
            }
        }
    }
    // The count comes from the formula above, not from the image, and makes sure that the expected
    // shape is not itself nearly empty.
    EXPECT_GT(gold, 40);
    EXPECT_TRUE(is(eye, 9, 9, UiKit::GOLD));  // the pupil
    EXPECT_TRUE(is(eye, 1, 9, UiKit::GOLD));  // the outline's left end
    EXPECT_EQ(eye.get_pixel(0, 0).a, 0.0f);
}

TEST_F(LoginView, EnterMovesFromNameToPasswordAndThenSignsIn) {
    open();
    auto* name = named<LineEdit>("SignInName");
    auto* password = named<LineEdit>("SignInPassword");
    UiTester::type_text(name, "Mara");
    // The key goes to the control with the focus, so this Enter belongs to the name field. It must
    // move the focus on without sending a request, which the counter of 0 confirms.
    UiTester::press_key(Key::ENTER);
    EXPECT_TRUE(password->has_focus());
    EXPECT_EQ(server->counter("authenticate_email"), 0);
    UiTester::type_text(password, "senha-da-mara");
    UiTester::press_key(Key::ENTER);
    // The sign-in goes on after the key press, so the server's counter is read once things have
    // settled.
    ASSERT_TRUE(settle());
    EXPECT_EQ(server->counter("authenticate_email"), 1);
}

TEST_F(LoginView, ConfigOpensTheSettingsDialogAndTheLanguageReachesTheScreen) {
    open();
    ASSERT_TRUE(UiTester::click(named<Button>("Config")));
    // The dialog needs a frame and a layout pass before clicks are tested against its area.
    loop.frame();
    ui.update_layout();
    auto* panel = named<SettingsPanel>("SettingsPanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->parent(), login);
    EXPECT_NE(find_text("Versão 0.1", panel), nullptr);
    // The sign-in screen's buttons lie under the dialog's veil.
    EXPECT_FALSE(UiTester::click(button("Convidado")));
    find_name<ScrollDropdown>("Idioma", panel)->pick(1);
    loop.frame();
    ui.update_layout();
    // The button is still found by its Portuguese text, since the search matches the written text
    // as well as the translated one. shown_text() is what the player reads.
    EXPECT_EQ(button("Convidado")->shown_text(), "Guest");
    EXPECT_EQ(named<LineEdit>("SignUpName")->placeholder(), "character name (3 to 12 letters)");
    // The sign-in box asks for a character name, so a message about the e-mail is turned into one
    // about the name and password.
    EXPECT_EQ(Login::rewrite_sign_in_error("Invalid e-mail."), "Wrong character name or password.");
    EXPECT_EQ(Login::rewrite_sign_in_error("Account not found. Tap \"Create account\"."),
              "Account not found. Tap \"Create account\" and create it again (the server went "
              "back to the backup of 3/10).");
    // The untranslated 401 text is still recognised.
    EXPECT_EQ(Login::rewrite_sign_in_error("E-mail ou senha incorretos."),
              "Wrong character name or password.");
    ASSERT_TRUE(UiTester::click(find_name<Button>("Close", panel)));
    loop.frame();
    EXPECT_EQ(named<SettingsPanel>("SettingsPanel"), nullptr);
    // The same button that refused the click under the veil accepts it again, now found by its
    // English text.
    EXPECT_TRUE(UiTester::click(button("Guest")));
}

TEST_F(LoginView, StoryPlaysTheComicOverTheScreenAndRemovesIt) {
    open();
    ASSERT_TRUE(UiTester::click(button("História")));
    auto* comic = named<IntroComic>("IntroComic");
    ASSERT_NE(comic, nullptr);
    EXPECT_EQ(comic->parent(), login);
    loop.frame();
    ui.update_layout();
    ASSERT_TRUE(UiTester::click(find_name<Button>("Pular", comic)));
    loop.frame();
    EXPECT_EQ(named<IntroComic>("IntroComic"), nullptr);
    // Skipping also leaves the mark that the comic was seen. A missing file reads as "" here and
    // fails the comparison.
    EXPECT_EQ(Vfs::instance().read_user(IntroComic::SEEN_PATH).value_or(""), "1");
    // Played out to its end it goes as well.
    ASSERT_TRUE(UiTester::click(button("História")));
    // The wait may also end at its limit with the comic still there, so the line after it checks
    // again.
    loop.run_until([&] { return named<IntroComic>("IntroComic") == nullptr; }, 60000);
    EXPECT_EQ(named<IntroComic>("IntroComic"), nullptr);
}

TEST_F(LoginView, MenuMusicPlays) {
    // The file has to exist before open(), because the screen asks for its music as it starts. The
    // directory constant ends in a slash, so the name is simply appended.
    write_file(std::string(Sound::MUSIC_DIR) + "menu.ogg", OggMaker::tone(0.5));
    open();
    loop.frame();
    bool menu = false;
    for (const auto& e : rec->plays())
        if (e.stream.find("menu.ogg") != std::string::npos) menu = true;
    EXPECT_TRUE(menu);
}

}  // namespace
