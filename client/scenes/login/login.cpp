/*
 * Puts up the sign-in screen and turns its three ways in, guest, sign-in and sign-up, into one
 * route onward. Each coroutine checks its input, marks the screen busy, calls the network service
 * and hands the resulting error text to `_finish`; an empty text means success and lets Account
 * choose the next screen. The sign-in and sign-up boxes share one panel and only one of them is
 * visible. `_busy_list` collects the buttons that are locked during a request, and an encrypted
 * settings file remembers the login if the player asked for it.
 */
#include "client/core/text_case.h"
#include "client/scenes/login/login.h"

#include <algorithm>
#include <cmath>

#include "client/core/account.h"
#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/screen_fit.h"
#include "client/core/text_format.h"
#include "client/scenes/boot/intro_comic.h"
#include "client/scenes/world/settings_panel.h"
#include "client/scripts/sound.h"
#include "client/ui/fit_panel.h"
#include "client/ui/ui_kit.h"
#include "engine/core/scheduler.h"
#include "engine/host/build_settings.h"
#include "engine/host/host.h"
#include "engine/io/settings.h"
#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/check_box.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/vbox_container.h"

namespace {

std::string t(std::string_view text) {
    return Lang::instance().t(text);
}

bool contains(std::string_view text, std::string_view part) {
    // An empty `part` counts as absent. `find` would report it at position 0, and a phrase with an
    // empty translation would then match every error.
    return !part.empty() && text.find(part) != std::string_view::npos;
}

// Characters, not bytes: a password of eight accented letters is eight long.
size_t utf8_length(std::string_view s) {
    // In UTF-8 each byte after the first of a character has the form 10xxxxxx, and those are left
    // out of the count. "ação" takes six bytes, two of them such followers, and so counts as four.
    return size_t(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

std::string trimmed(std::string_view s) {
    return std::string(TextCase::trim(s));
}

constexpr std::string_view ACCOUNT_NOT_FOUND =
    "Conta não encontrada. Toque em \"Criar conta\" e crie de novo (o servidor voltou ao backup "
    "de 3/10).";
constexpr std::string_view WRONG_NAME_OR_PASSWORD = "Nome do personagem ou senha incorretos.";

// Hands the child to its parent and returns it with its own type, which saves a cast at each call.
// The parent is the owner; the pointer is only borrowed.
template <class T>
T* add_to(Control* parent, std::unique_ptr<T> c) {
    return static_cast<T*>(parent->add_child(std::move(c)));
}

}  // namespace

Login* Login::open(Node* parent) {
    if (!parent) return nullptr;
    return parent->add<Login>();
}

Login::Login() : Control("Login") {
    _build();
}

// Both `_read_saved_login` and `_write_saved_login` use this phrase, so it has to come out the
// same from one start to the next. If either half changes, an earlier saved login can no longer be
// read.
std::string Login::pass_phrase() {
    return std::string(BuildSettings::login_phrase()) + Host::instance().unique_id();
}

Image Login::eye_icon(bool struck) {
    constexpr int SIZE = 20;
    // The middle of pixels 0 to 19 lies between 9 and 10, which keeps the drawing symmetrical.
    constexpr float C = 9.5f;
    Image img(SIZE, SIZE);
    for (int y = 0; y < SIZE; ++y) {
        for (int x = 0; x < SIZE; ++x) {
            const float dx = x - C, dy = y - C;
            // An ellipse with half-axes 9 and 5, where 1.0 is the outer edge. Along row 9, pixel 1
            // gives about 0.90 and is part of the outline, pixel 5 gives 0.26 and stays clear, and
            // pixel 9 is gold as part of the round pupil, whose radius is about 2.7.
            const float ring = (dx / 9) * (dx / 9) + (dy / 5) * (dy / 5);
            if ((ring >= 0.62f && ring <= 1.0f) || dx * dx + dy * dy <= 7.5f)
                img.set_pixel(x, y, UiKit::GOLD);
        }
    }
    // Drawn last, so that the red diagonal lies over the gold.
    if (struck)
        for (int k = 2; k <= 17; ++k)
            img.set_pixel(k, k, UiKit::RED);
    return img;
}

// Replaces two kinds of refusal with texts that suit signing in by character name; anything else
// passes through unchanged. The "not found" test comes first and wins if an error matches both.
std::string Login::rewrite_sign_in_error(std::string_view error) {
    if (contains(error, t("não encontrada"))) return t(ACCOUNT_NOT_FOUND);
    // "incorretos" is looked for untranslated: the wrong-password text is never translated.
    if (contains(error, "incorretos") || contains(error, t("E-mail inválido")))
        return t(WRONG_NAME_OR_PASSWORD);
    return std::string(error);
}

void Login::_build() {
    set_anchors_and_offsets_preset(Preset::FULL_RECT);
    set_theme(UiKit::theme());
    UiKit::background(this);
    // The picture is optional: without it the kit's background stays visible.
    if (auto cover = GameData::instance().art("ui", COVER)) {
        auto* pic = add<TextureRect>(cover);
        pic->set_name("Cover");
        pic->set_ignore_texture_size(true);
        pic->set_stretch(TextureRect::Stretch::KEEP_ASPECT_COVERED);
        pic->set_anchors_and_offsets_preset(Preset::FULL_RECT);
        // The cover fills the whole screen and must not catch clicks.
        pic->set_mouse_filter(MouseFilter::IGNORE);
    }

    const Json& rules = jobj(GameData::instance().character_rules, "name");
    // The maximum is settled first because it is the upper bound for the minimum; as it is at
    // least 1, the second clamp has a valid range. A rule with minimum 20 and maximum 16 ends as
    // 16 for both. Clamping before the cast also keeps huge values from overflowing `int`.
    _name_max =
        int(std::clamp<int64_t>(jint(rules, "max_length", NAME_MAX_DEFAULT), 1, NAME_MAX_LIMIT));
    _name_min = int(std::clamp<int64_t>(jint(rules, "min_length", NAME_MIN_DEFAULT), 0, _name_max));

    auto* col = add_to(this, UiKit::vbox(6));
    col->set_name("Column");
    // The column spans from 60% to 97% of the width, so 600 to 970 on a screen 1000 wide. Top and
    // bottom share the middle line, and growing both ways keeps the column centred as its content
    // changes height.
    col->set_anchors(0.60f, 0.5f, 0.97f, 0.5f);
    col->set_offsets(0, 0, 0, 0);
    col->set_grow(Grow::BOTH, Grow::BOTH);

    if (auto logo = GameData::instance().art("ui", LOGO)) {
        auto* pic = col->add<TextureRect>(logo);
        pic->set_name("Logo");
        pic->set_ignore_texture_size(true);
        pic->set_stretch(TextureRect::Stretch::KEEP_ASPECT_CENTERED);
        pic->set_custom_minimum_size({0, 80});
    } else {
        auto* title = add_to(col, UiKit::label("VELDRUN", 28, UiKit::GOLD));
        title->set_name("Title");
        title->set_auto_translate(false);
        title->set_outline(4, Color::from_rgba8(0x0e, 0x0d, 0x10));
        title->set_horizontal_alignment(HAlign::CENTER);
    }
    auto* by = add_to(col, UiKit::label("by Orlevant", 9, UiKit::GOLD));
    by->set_auto_translate(false);
    by->set_horizontal_alignment(HAlign::CENTER);
    auto* tagline =
        add_to(col, UiKit::wrapped("O mundo caiu. Sua cidade precisa de você.", 9, UiKit::TEXT));
    tagline->set_horizontal_alignment(HAlign::CENTER);

    auto* panel = add_to(col, UiKit::panel());
    panel->set_name("Panel");
    auto* boxes = add_to(panel, UiKit::vbox(0));
    // The name limits have to be known by now, since the sign-up field takes its maximum length
    // from them.
    boxes->add_child(_build_sign_in());
    boxes->add_child(_build_sign_up());

    auto* row = add_to(col, UiKit::hbox(6));
    auto* create = add_to(row, UiKit::button("Criar conta"));
    create->pressed.connect(this, [this] { _show_sign_up(true); });
    auto* guest = add_to(row, UiKit::button("Convidado"));
    guest->set_tooltip_text("Jogar sem conta: o personagem fica preso a este aparelho.");
    guest->pressed.connect(this, [this] { start(_guest()); });
    auto* story = add_to(row, UiKit::button("História"));
    story->pressed.connect(this, [this] { _open_intro(); });
    for (Button* b : {create, guest, story}) {
        b->set_h_size_flags(SIZE_EXPAND_FILL);
        b->set_clip_text(true, true);
        _busy_list.push_back(b);
    }

    _error = add_to(col, UiKit::wrapped("", 9, UiKit::RED));
    _error->set_name("Error");
    // Already translated where it was made (server texts by the network service).
    _error->set_auto_translate(false);
    // Can run only after both boxes and `_error` exist, as it switches the boxes and clears the
    // error.
    _show_sign_up(false);

    auto* config = add_to(this, UiKit::button("Config."));
    config->set_name("Config");
    UiKit::with_icon(config, "config");
    // Pinned to the top right corner with a gap of 6. It grows to the left and downward, so a
    // longer translated caption stays on the screen.
    config->set_anchors(1, 0, 1, 0);
    config->set_offsets(-6, 6, -6, 6);
    config->set_grow(Grow::BEGIN, Grow::END);
    config->pressed.connect(this, [this] { SettingsPanel::open_login(this); });

    // The signal covers later changes of language; the direct call that follows fills the
    // placeholder the first time.
    Lang::instance().changed.connect(this, [this](std::string) { _relabel(); });
    _relabel();
    _read_saved_login();

    // Back from the world or from creation: the session is still good, so route again.
    Account& account = Account::instance();
    // `reopen_select` is set by the creation screen, among others. It is cleared when used, so a
    // later visit to this screen does not route by itself. The routing waits for `ready`, because
    // this code runs inside the constructor, before `open` has put the screen into its parent.
    if (account.reopen_select && Net::instance().session) {
        account.reopen_select = false;
        _route_on_ready = true;
    }
}

// Returns the box for the caller to add, and keeps a plain pointer to it for `_show_sign_up`.
std::unique_ptr<Control> Login::_build_sign_in() {
    auto box = UiKit::vbox(6);
    box->set_name("SignIn");
    box->add_child(UiKit::label("Entrar", 11, UiKit::GOLD));

    auto* name_row = add_to(box.get(), UiKit::hbox(4));
    _in_name = add_to(name_row, UiKit::line_edit("nome do personagem"));
    _in_name->set_name("SignInName");
    _in_name->set_h_size_flags(SIZE_EXPAND_FILL);
    _save_name = _toggle(name_row, "Salvar login", "SaveName");

    auto* pass_row = add_to(box.get(), UiKit::hbox(4));
    _in_password = _password_field(pass_row, "senha", "SignInEye");
    _in_password->set_name("SignInPassword");
    _save_password = _toggle(pass_row, "Salvar senha", "SavePassword");

    // Submitting the name moves on to the password, and submitting the password signs in, so the
    // form can be filled in from the keyboard alone.
    _in_name->text_submitted.connect(this,
                                     [this](const std::string&) { _in_password->grab_focus(); });
    _in_password->text_submitted.connect(this, [this](const std::string&) {
        if (!_busy) start(_sign_in());
    });

    auto* enter = add_to(box.get(), UiKit::primary_button("Entrar"));
    enter->set_name("Enter");
    enter->pressed.connect(this, [this] { start(_sign_in()); });
    _busy_list.push_back(enter);
    auto* google = add_to(box.get(), UiKit::button("Google (em breve)"));
    google->set_name("Google");
    // Left out of `_busy_list` on purpose: `_set_busy(false)` enables whatever is in that list and
    // would switch this button on.
    google->set_disabled(true);
    _sign_in_box = box.get();
    return box;
}

std::unique_ptr<Control> Login::_build_sign_up() {
    auto box = UiKit::vbox(6);
    box->set_name("SignUp");
    box->add_child(UiKit::label("Criar conta", 11, UiKit::GOLD));

    // The placeholder starts empty because it contains the name limits; `_relabel` composes it.
    _up_name = add_to(box.get(), UiKit::line_edit(""));
    _up_name->set_name("SignUpName");
    _up_name->set_auto_translate(false);
    _up_name->set_max_length(size_t(_name_max));
    _up_email = add_to(box.get(), UiKit::line_edit("e-mail"));
    _up_email->set_name("SignUpEmail");
    _up_email->set_virtual_keyboard(VirtualKeyboard::EMAIL);
    auto* pass_row = add_to(box.get(), UiKit::hbox(4));
    _up_password = _password_field(pass_row, "senha (mínimo 8)", "SignUpEye");
    _up_password->set_name("SignUpPassword");

    auto* row = add_to(box.get(), UiKit::hbox(6));
    auto* back = add_to(row, UiKit::button("\u2039 Voltar"));
    back->set_name("Back");
    back->pressed.connect(this, [this] { _show_sign_up(false); });
    auto* create = add_to(row, UiKit::primary_button("Criar"));
    create->set_name("Create");
    create->set_h_size_flags(SIZE_EXPAND_FILL);
    create->pressed.connect(this, [this] { start(_sign_up()); });
    // Going back is locked during a request as well, so the player cannot change forms while a
    // sign-up is pending.
    _busy_list.push_back(back);
    _busy_list.push_back(create);

    box->add_child(UiKit::wrapped(
        "O e-mail é usado só no cadastro. Para entrar depois: nome do personagem e senha."));
    _sign_up_box = box.get();
    return box;
}

// Makes a hidden text field with an eye button beside it in the same row, and returns the field.
// Both password forms use it.
LineEdit* Login::_password_field(Control* row, std::string placeholder, std::string eye_name) {
    auto* field = add_to(row, UiKit::line_edit(std::move(placeholder)));
    field->set_h_size_flags(SIZE_EXPAND_FILL);
    field->set_secret(true);
    field->set_virtual_keyboard(VirtualKeyboard::PASSWORD);

    auto* eye = row->add<Button>();
    eye->set_name(std::move(eye_name));
    eye->set_toggle_mode(true);
    // Without focus of its own, the eye can be pressed while the player goes on typing in the
    // field.
    eye->set_focus_mode(FocusMode::NONE);
    eye->set_custom_minimum_size({float(UiKit::TOUCH_HEIGHT + 4), float(UiKit::TOUCH_HEIGHT)});
    eye->set_expand_icon(true);
    eye->set_icon(Texture::create(eye_icon(false)));
    eye->set_tooltip_text("Mostrar senha");
    // Pressed means visible, so the secret flag is the opposite of `on`. Tooltip and icon change
    // along with it: the struck eye stands for a password in plain view.
    eye->toggled.connect(this, [field, eye](bool on) {
        field->set_secret(!on);
        eye->set_tooltip_text(on ? "Esconder senha" : "Mostrar senha");
        eye->set_icon(Texture::create(eye_icon(on)));
    });
    return field;
}

CheckBox* Login::_toggle(Control* row, std::string text, std::string name) {
    auto* box = row->add<CheckBox>(std::move(text));
    box->set_name(std::move(name));
    box->set_font_size(8);
    box->set_focus_mode(FocusMode::NONE);
    box->set_v_size_flags(SIZE_SHRINK_CENTER);
    return box;
}

// Runs once during construction and again on each change of language, with the limits worked out
// in `_build`.
void Login::_relabel() {
    // A placeholder composed in code follows the language by hand.
    _up_name->set_placeholder(
        TextFormat::fill(t("nome do personagem (%d a %d letras)"), _name_min, _name_max));
}

void Login::ready() {
    Sound::music("menu");
    if (_route_on_ready) {
        // Cleared before routing, so that another `ready` would not start it twice.
        _route_on_ready = false;
        // An empty error is how `_finish` is told to go straight to routing.
        start(_finish(""));
    }
}

// Also clears the error, which belonged to the form being left.
void Login::_show_sign_up(bool on) {
    _sign_in_box->set_visible(!on);
    _sign_up_box->set_visible(on);
    _set_error("");
}

void Login::_set_error(std::string text) {
    // Often the server's own words: a long one would push the buttons off the screen, and
    // the player could not try again.
    _error->set_text(UiKit::printable(text, MAX_ERROR_BYTES));
}

// Locks or frees the listed buttons and sets the flag that the coroutines test on entry. Only
// turning it on clears the error; `_finish` relies on this, since it sets the error text first and
// frees the buttons after.
void Login::_set_busy(bool on) {
    _busy = on;
    for (Button* b : _busy_list)
        b->set_disabled(on);
    if (on) _set_error("");
}

void Login::_read_saved_login() {
    Settings saved;
    // With no file, or one that does not open with this phrase, the fields and toggles stay as
    // they were built.
    if (!saved.load_encrypted(SAVE, pass_phrase())) return;
    const bool keep_name = saved.get_bool("login", "save_name");
    const bool keep_password = saved.get_bool("login", "save_password");
    // Set without a signal, because restoring a saved state is not a choice made by the player.
    _save_name->set_pressed_no_signal(keep_name);
    _save_password->set_pressed_no_signal(keep_password);
    if (keep_name) _in_name->set_text(saved.get_text("login", "name"));
    if (keep_password) _in_password->set_text(saved.get_text("login", "password"));
}

// Called only after a successful sign-in, so a mistyped login does not replace a working one.
void Login::_write_saved_login() {
    const bool keep_name = _save_name->is_pressed();
    const bool keep_password = _save_password->is_pressed();
    Settings saved;
    saved.set("login", "save_name", keep_name);
    saved.set("login", "save_password", keep_password);
    // A value that is not to be kept is written as an empty text, not left out. The name is
    // trimmed just as it was for the sign-in; the password is stored exactly as typed.
    saved.set("login", "name", keep_name ? trimmed(_in_name->text()) : std::string());
    saved.set("login", "password", keep_password ? _in_password->text() : std::string());
    // Both toggles off still writes the file: that is how an earlier saved login is erased.
    saved.save_encrypted(SAVE, pass_phrase());
}

void Login::_open_intro() {
    if (_busy) return;
    auto* comic = add<IntroComic>();
    // The connection is tied to the comic itself, which removes itself when it finishes; this
    // screen stays underneath.
    comic->finished.connect(comic, [comic] { comic->queue_free(); });
}

Task<void> Login::_guest() {
    // The button is disabled while busy, but the flag is what counts: it is set before the first
    // wait, so a second start ends here.
    if (_busy) co_return;
    _set_busy(true);
    std::string error = co_await Net::instance().login_guest();
    co_await _finish(std::move(error));
}

Task<void> Login::_sign_in() {
    if (_busy) co_return;
    const std::string name = trimmed(_in_name->text());
    const std::string password = _in_password->text();
    // The password is not trimmed, as blanks may be part of it. Its length is counted in
    // characters, so accented letters count once each.
    if (name.empty() || utf8_length(password) < size_t(MIN_PASSWORD)) {
        _set_error(t("Informe o nome do personagem e a senha (mínimo 8 caracteres)."));
        co_return;
    }
    _set_busy(true);
    // The game server takes the character name in the e-mail slot.
    std::string error = co_await Net::instance().login_email(name, password, false);
    // Saved before `_finish`, because a successful route leaves this screen behind.
    if (error.empty()) {
        _write_saved_login();
    } else {
        error = rewrite_sign_in_error(error);
    }
    co_await _finish(std::move(error));
}

// Works in two steps: the account is created first, then the character name is reserved for it.
// The reservation is attempted only if the first step gave no error, and either failure ends in
// `_finish` with a text to show.
Task<void> Login::_sign_up() {
    if (_busy) co_return;
    const std::string name = trimmed(_up_name->text());
    const std::string email = trimmed(_up_email->text());
    const std::string password = _up_password->text();
    if (name.empty()) {
        _set_error(t("Escolha o nome do personagem."));
        co_return;
    }
    // The name has a check of its own above, so the player is told which part is missing.
    if (email.empty() || utf8_length(password) < size_t(MIN_PASSWORD)) {
        _set_error(t("Informe o e-mail e uma senha de pelo menos 8 caracteres."));
        co_return;
    }
    _set_busy(true);
    std::string error = co_await Net::instance().login_email(email, password, true);
    if (error.empty()) {
        Json body = Json::object();
        body["name"] = name;
        const Json reply = co_await Net::instance().call_rpc("reserve_name", std::move(body));
        if (!jbool(reply, "ok")) {
            // From here on `error` alone carries the result, and an empty text would send the
            // player onward. A refusal therefore has to end with some text, except for the one
            // case cleared below.
            error = jstr(reply, "error");
            // An empty text must not pass for success below.
            if (error.empty()) error = t("Não foi possível reservar o nome.");
            // The account already holds a character: nothing left to reserve.
            if (contains(error, t("já tem um personagem"))) error.clear();
        }
    }
    co_await _finish(std::move(error));
}

// The common end of guest, sign-in, sign-up and the automatic return. Routing is tried only
// without an earlier error, and an error from routing is shown in the same way. The text is taken
// by value because it has to survive the wait.
Task<void> Login::_finish(std::string error) {
    if (error.empty()) error = co_await Account::instance().route_after_login();
    if (error.empty()) co_return;  // routed: the buttons stay disabled
    _set_error(std::move(error));
    _set_busy(false);
}
