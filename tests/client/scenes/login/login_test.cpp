// The ways in: guest, character name and password, sign-up with name reservation, the error
// texts and their rewrites, the busy state and the way back to character selection.
#include <gtest/gtest.h>

#include <initializer_list>

#include "tests/client/scenes/login/login_fixture.h"

namespace {

// Presses the screen's own controls and judges the outcome by the server's request counters, the
// counted scene openings and the error line. The usual path is to prepare an account, open the
// screen, fill the fields, click, and then wait until the screen settles or a route is counted,
// because replies arrive in real time. Counters run on for the whole test, and make_account itself
// signs in by e-mail, so tests that use it compare with a number taken just before the press. A
// signed-in account with a character goes to selection, one without goes to creation.
class LoginTest : public LoginFixture {};

// These are captions for button(), which searches by text, so they must match the screen letter
// for letter. The tests expect them to go off together while a request runs and to come back after
// an error.
constexpr const char* BUSY_LIST[] = {"Criar conta", "Convidado", "História", "Entrar"};

TEST_F(LoginTest, GuestSignsInAndGoesToCreationWithoutACharacter) {
    ASSERT_NE(open(), nullptr);
    ASSERT_TRUE(UiTester::click(button("Convidado")));
    // Checked straight after the click with no wait between, so the busy state has to begin with
    // the press and not with the reply.
    EXPECT_TRUE(login->is_busy());
    // The new guest account has no character, which is why the route ends in creation and
    // selections stays at 0.
    ASSERT_TRUE(wait([&] { return opened[std::string(Account::CREATE_SCENE)] == 1; }));
    EXPECT_EQ(server->counter("authenticate_device"), 1);
    EXPECT_EQ(server->rpc_count("get_character"), 1);
    EXPECT_TRUE(Net::instance().session.has_value());
    EXPECT_EQ(Account::instance().current_path(), Account::CREATE_SCENE);
    EXPECT_EQ(selections, 0);
}

TEST_F(LoginTest, NameAndPasswordSignInRoutesToSelection) {
    const std::string user = make_account("Ana Clara", "ana@example.com");
    ASSERT_FALSE(user.empty());
    {
        // The account gets its character on the way.
        auto again = Net::instance().login_email("ana@example.com", PASSWORD, false);
        // make_account ended signed out, and create_character works on the signed-in account, so a
        // session is needed for a moment.
        ASSERT_TRUE(wait([&] { return again.done(); }));
        create_character("Ana Clara");
        auto out = Net::instance().logout();
        ASSERT_TRUE(wait([&] { return out.done(); }));
    }
    open();
    type("SignInName", "  Ana Clara ");
    type("SignInPassword", PASSWORD);
    // Taken after the preparation, whose own e-mail sign-ins are counted too.
    const int64_t before = server->counter("authenticate_email");
    ASSERT_TRUE(UiTester::click(button("Entrar")));
    ASSERT_TRUE(wait([&] { return selections == 1; }));
    EXPECT_EQ(server->counter("authenticate_email"), before + 1);
    // The name went trimmed in the e-mail slot and found the account by its reserved name.
    const auto reqs = server->requests();
    // The target is tested as well as the body, because the earlier reserve_name request also
    // carried this name. The quotation marks in the search text prove the trimming: "  Ana Clara "
    // sent as typed would have blanks inside them.
    bool sent_name = false;
    for (const auto& r : reqs)
        if (r.target.find("/account/authenticate/email") != std::string::npos &&
            r.body.find("\"Ana Clara\"") != std::string::npos)
            sent_name = true;
    EXPECT_TRUE(sent_name);
    EXPECT_EQ(error_line(), "");
    // Routed: the screen stays under the selection with its buttons off.
    pump();
    // The frames run just before this give a late screen switch 150 ms to show itself.
    EXPECT_EQ(Account::instance().current_screen(), login);
    for (const char* text : BUSY_LIST)
        EXPECT_TRUE(button(text)->is_disabled()) << text;
}

TEST_F(LoginTest, SignUpReservesTheNameAndCreationGetsIt) {
    open();
    // This press opens the sign-up box; the request is sent by the separate button named "Create"
    // further down.
    ASSERT_TRUE(UiTester::click(button("Criar conta")));
    type("SignUpName", " Bruno ");
    type("SignUpEmail", " bruno@example.com ");
    type("SignUpPassword", "12345678");
    ASSERT_TRUE(UiTester::click(named<Button>("Create")));
    ASSERT_TRUE(wait([&] { return opened[std::string(Account::CREATE_SCENE)] == 1; }));
    EXPECT_EQ(server->rpc_count("reserve_name"), 1);
    // Looking the account up by the address without blanks shows that the e-mail was trimmed too.
    const std::string user = server->user_of_email("bruno@example.com");
    EXPECT_EQ(server->reserved_name(user), "Bruno");
    // The draft is how the name gets to the creation screen, so it must hold the trimmed form that
    // was reserved.
    EXPECT_EQ(jstr(Account::instance().draft, "name"), "Bruno");
    // Sign-up never writes the saved login.
    EXPECT_FALSE(Vfs::instance().user_exists(Login::SAVE));
}

// A plain TEST without the fixture: the rewrite is a static function from text to text and needs
// neither server nor screen.
TEST(LoginRewrite, SignInErrorsAreRewrittenInOrder) {
    struct Case {
        const char* error;
        const char* shown;
    };
    // Two groups of messages are rewritten and the rest come back unchanged, such as "Proibido.".
    // An invalid e-mail gets the same text as a wrong password, because the screen asks for a
    // character name and the player typed no e-mail.
    for (auto c : std::initializer_list<Case>{
             {"Conta não encontrada. Toque em \"Criar conta\".",
              "Conta não encontrada. Toque em \"Criar conta\" e crie de novo (o servidor voltou ao "
              "backup de 3/10)."},
             {"E-mail ou senha incorretos.", "Nome do personagem ou senha incorretos."},
             {"E-mail inválido.", "Nome do personagem ou senha incorretos."},
             // "não encontrada" is tested first.
             {"não encontrada, dados incorretos",
              "Conta não encontrada. Toque em \"Criar conta\" "
              "e crie de novo (o servidor voltou ao backup de "
              "3/10)."},
             {"Sem conexão com o servidor. Verifique a internet.",
              "Sem conexão com o servidor. Verifique a internet."},
             {"A senha precisa ter pelo menos 8 caracteres.",
              "A senha precisa ter pelo menos 8 caracteres."},
             {"Proibido.", "Proibido."},
         }) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(Login::rewrite_sign_in_error(c.error), c.shown);
    }
}

TEST_F(LoginTest, FailedSignInsShowTheRewrittenErrorAgainstTheStandIn) {
    make_account("Caio", "caio@example.com");
    open();
    struct Case {
        const char* name;
        const char* password;
        const char* shown;
    };
    // The cases share one open screen. The third expects the same text as the first, with a
    // different one between them, so a line left over from the previous press cannot pass.
    for (auto c : std::initializer_list<Case>{
             // A name nobody reserved names no account, as the game's server answers it.
             {"Ninguem", PASSWORD,
              "Conta não encontrada. Toque em \"Criar conta\" e crie de novo (o servidor voltou ao "
              "backup de 3/10)."},
             // A wrong password.
             {"Caio", "errada123", "Nome do personagem ou senha incorretos."},
             // An address that names no account.
             {"sumiu@example.com", PASSWORD,
              "Conta não encontrada. Toque em \"Criar conta\" e crie de novo (o servidor voltou ao "
              "backup de 3/10)."},
         }) {
        SCOPED_TRACE(c.name);
        type("SignInName", c.name);
        type("SignInPassword", c.password);
        ASSERT_TRUE(UiTester::click(button("Entrar")));
        // A refused sign-in stays on this screen, so the wait ends when the busy state does.
        ASSERT_TRUE(settle());
        EXPECT_EQ(error_line(), c.shown);
        // The buttons are back and the fields keep their text.
        for (const char* text : BUSY_LIST)
            EXPECT_FALSE(button(text)->is_disabled()) << text;
        EXPECT_EQ(named<LineEdit>("SignInName")->text(), c.name);
    }
    // Any other error is shown as it came.
    server->fail_next(403, "Acesso negado pelo servidor", 7, "/v2/account/authenticate/email");
    // The fields still hold the last case, whose password is long enough, so the press gets past
    // the local check and meets the prepared 403.
    ASSERT_TRUE(UiTester::click(button("Entrar")));
    ASSERT_TRUE(settle());
    EXPECT_EQ(error_line(), "Acesso negado pelo servidor");
    EXPECT_FALSE(Net::instance().session.has_value());
    // Routing asks for the character only after a sign-in, so none of the refusals may have got
    // that far.
    EXPECT_EQ(server->rpc_count("get_character"), 0);
}

TEST_F(LoginTest, AHugeRefusalIsCutAndGuestStaysOnScreenAndClickable) {
    make_account("Caio", "caio@example.com");
    open();
    std::string refusal;
    // Ten bytes a round, two of them control characters, make a refusal of 5000 bytes.
    for (int i = 0; i < 500; ++i)
        refusal += "Recusado\x01\t";
    server->fail_next(403, refusal, 7, "/v2/account/authenticate/email");
    type("SignInName", "Caio");
    type("SignInPassword", "errada123");
    ASSERT_TRUE(UiTester::click(button("Entrar")));
    ASSERT_TRUE(settle());
    // The limit is counted in bytes, not letters.
    EXPECT_LE(error_line().size(), Login::MAX_ERROR_BYTES);
    EXPECT_EQ(error_line().find_first_of("\x01\t\n"), std::string::npos);
    // rfind with position 0 tests for a prefix: the beginning of the message survives and the cut
    // falls further on.
    EXPECT_EQ(error_line().rfind("Recusado", 0), 0u);
    // The rectangles below are only current after a layout pass with the new error text.
    UiRoot::instance().update_layout();
    const Rect2 screen(Vec2{}, UiRoot::instance().screen_size());
    for (const char* text : {"Entrar", "Convidado"}) {
        // Both corners are tested. The far one is pulled in by one unit, so a button flush with
        // the screen's edge still counts as inside.
        const Rect2 r = button(text)->global_rect();
        EXPECT_TRUE(screen.has_point(r.position) && screen.has_point(r.end() - Vec2{1, 1})) << text;
    }
    ASSERT_TRUE(UiTester::click(button("Convidado")));
    ASSERT_TRUE(settle());
    EXPECT_TRUE(Net::instance().session.has_value());
}

TEST_F(LoginTest, PasswordLengthIsCheckedBeforeAnyRequest) {
    open();
    struct Case {
        const char* name;
        const char* password;
        // Whether the press should get past the local check and reach the server.
        bool sent;
    };
    // Running total of expected requests. Over the six cases it goes 0, 1, 1, 2, 3, 3, and the
    // server's counter must match it after each.
    int64_t sent = 0;
    // No account is ever made for "Dora", so the presses that are sent get refused as well and the
    // screen stays open for the next case.
    for (auto c : std::initializer_list<Case>{
             {"Dora", "1234567", false},
             {"Dora", "12345678", true},
             {"Dora", "1234 67", false},
             {"Dora", "123 5678", true},  // blanks count
             {"Dora", "áéíóúçãõ", true},  // eight letters, more bytes
             {"   ", "12345678", false},  // a name of blanks is empty
         }) {
        SCOPED_TRACE(std::string(c.name) + "/" + c.password);
        type("SignInName", c.name);
        type("SignInPassword", c.password);
        ASSERT_TRUE(UiTester::click(button("Entrar")));
        ASSERT_TRUE(settle());
        if (c.sent) ++sent;
        // The screen has settled by now, so a request that did go out has already been answered
        // and counted.
        EXPECT_EQ(server->counter("authenticate_email"), sent);
        if (!c.sent)
            EXPECT_EQ(error_line(),
                      "Informe o nome do personagem e a senha (mínimo 8 caracteres).");
        else
            EXPECT_NE(error_line(),
                      "Informe o nome do personagem e a senha (mínimo 8 caracteres).");
    }
}

TEST_F(LoginTest, SignUpChecksItsFieldsBeforeAnyRequest) {
    open();
    ASSERT_TRUE(UiTester::click(button("Criar conta")));
    struct Case {
        const char* name;
        const char* email;
        const char* password;
        const char* shown;
    };
    // The first three cases are stopped by the screen. The last one passes its checks and is
    // refused by the server's rule for names.
    for (auto c : std::initializer_list<Case>{
             {"  ", "e@example.com", "12345678", "Escolha o nome do personagem."},
             {"Eva", " ", "12345678", "Informe o e-mail e uma senha de pelo menos 8 caracteres."},
             {"Eva", "e@example.com", "1234567",
              "Informe o e-mail e uma senha de pelo menos 8 caracteres."},
             // The client checks no minimum length of the name: the server judges it.
             {"Ev", "ev@example.com", "12345678", "O nome deve ter de 3 a 16 letras."},
         }) {
        SCOPED_TRACE(c.shown);
        type("SignUpName", c.name);
        type("SignUpEmail", c.email);
        type("SignUpPassword", c.password);
        ASSERT_TRUE(UiTester::click(named<Button>("Create")));
        ASSERT_TRUE(settle());
        EXPECT_EQ(error_line(), c.shown);
    }
    // Both counts come from "Ev" alone: the account request succeeded, and the reservation after
    // it was refused.
    EXPECT_EQ(server->counter("authenticate_email"), 1);
    EXPECT_EQ(server->rpc_count("reserve_name"), 1);
}

TEST_F(LoginTest, ReserveNameFailuresAndTheExistingCharacterCase) {
    open();
    ASSERT_TRUE(UiTester::click(button("Criar conta")));
    struct Case {
        std::string reply;
        // The last case must be the routed one, since it leaves the screen whose fields the others
        // fill.
        std::string shown;  // "" means routed
    };
    int n = 0;
    // A reply counts as success only when "ok" is the boolean true, so the string "true" fails. A
    // missing or empty error falls back to the general text. The refusal about an existing
    // character is the exception: it routes onward as a success does.
    for (const auto& c : std::vector<Case>{
             {R"({"ok": false})", "Não foi possível reservar o nome."},
             {R"({"ok": false, "error": ""})", "Não foi possível reservar o nome."},
             {R"({"error": "Esse nome já está em uso."})", "Esse nome já está em uso."},
             {R"({"ok": "true"})", "Não foi possível reservar o nome."},
             {R"({"ok": false, "error": "Esta conta já tem um personagem."})", ""},
         }) {
        SCOPED_TRACE(c.reply);
        // The reply is copied into the handler, so the handler does not depend on the loop's own
        // data.
        server->on_rpc("reserve_name", [r = c.reply](const StandinServer::RpcCall&) {
            return StandinServer::Reply::ok(r);
        });
        type("SignUpName", "Fabi");
        // Every case gets its own address, fabi1 to fabi5, so none meets an account made by an
        // earlier one.
        type("SignUpEmail", "fabi" + std::to_string(++n) + "@example.com");
        type("SignUpPassword", PASSWORD);
        ASSERT_TRUE(UiTester::click(named<Button>("Create")));
        if (c.shown.empty()) {
            // Exactly 1 also shows that none of the four failures before it opened the creation
            // screen.
            ASSERT_TRUE(wait([&] { return opened[std::string(Account::CREATE_SCENE)] == 1; }));
        } else {
            ASSERT_TRUE(settle());
            EXPECT_EQ(error_line(), c.shown);
            // Signed in all the same: pressing again repeats both steps.
            EXPECT_TRUE(Net::instance().session.has_value());
            EXPECT_FALSE(named<Button>("Create")->is_disabled());
        }
    }
    // Each press got as far as the reservation, including those made while an earlier case's
    // session was still there.
    EXPECT_EQ(server->rpc_count("reserve_name"), 5);
}

TEST_F(LoginTest, ASecondPressWhileBusySendsNothing) {
    make_account("Gil", "gil@example.com");
    open();
    type("SignInName", "Gil");
    type("SignInPassword", PASSWORD);
    // make_account has already signed in by e-mail, so the count does not start at 0.
    const int64_t before = server->counter("authenticate_email");
    // The reply is held back for 400 ms. The pump of 100 ms below ends inside that time, which
    // leaves the rest for the extra presses.
    server->delay_next(400, "/v2/account/authenticate/email");
    ASSERT_TRUE(UiTester::click(button("Entrar")));
    pump(100);
    ASSERT_TRUE(login->is_busy());
    // Every button of the busy list is off; the others are not.
    for (const char* text : BUSY_LIST)
        EXPECT_TRUE(button(text)->is_disabled()) << text;
    EXPECT_FALSE(named<Button>("Config")->is_disabled());
    EXPECT_FALSE(named<Button>("SignInEye")->is_disabled());
    EXPECT_FALSE(named<CheckBox>("SaveName")->is_disabled());
    EXPECT_TRUE(named<Button>("Google")->is_disabled());
    // Presses and Enter while the request is out.
    UiTester::click(button("Entrar"));
    UiTester::click(button("Convidado"));
    // Enter goes to the focused field and not to a button, so switching the buttons off does not
    // by itself stop this way in.
    named<LineEdit>("SignInPassword")->grab_focus();
    UiTester::press_key(Key::ENTER);
    // Either destination will do here; what matters is how many requests it took.
    ASSERT_TRUE(wait([&] { return selections + opened[std::string(Account::CREATE_SCENE)] > 0; }));
    // Gives a wrongly sent second request time to arrive before the counting.
    pump();
    EXPECT_EQ(server->counter("authenticate_email"), before + 1);
    EXPECT_EQ(server->counter("authenticate_device"), 0);
    EXPECT_EQ(server->rpc_count("get_character"), 1);
}

TEST_F(LoginTest, ReopenSelectRoutesAgainOnlyWithASession) {
    // Without a session: a plain sign-in screen, and the flag waits.
    Account::instance().reopen_select = true;
    open();
    // An unwanted route would need some frames to show, so the zeros below are read only after
    // this.
    pump();
    EXPECT_TRUE(Account::instance().reopen_select);
    EXPECT_EQ(server->rpc_count("get_character"), 0);
    EXPECT_EQ(selections, 0);

    // With one (back from the world): straight on to selection, without a new sign-in.
    auto guest = Net::instance().login_guest();
    ASSERT_TRUE(wait([&] { return guest.done(); }));
    // Without a character the route would lead to creation instead of selection.
    create_character("Hugo");
    // Taken after the guest sign-in, which was itself counted.
    const int64_t sign_ins = server->counter("authenticate_device");
    open();
    // With a session present the opening uses up the flag, so it cannot cause another route later.
    EXPECT_FALSE(Account::instance().reopen_select);
    EXPECT_FALSE(login->is_busy());  // not made busy for this
    ASSERT_TRUE(wait([&] { return selections == 1; }));
    EXPECT_EQ(server->counter("authenticate_device"), sign_ins);
    EXPECT_EQ(server->counter("authenticate_email"), 0);
}

TEST_F(LoginTest, AFailedRoutingShowsItsErrorAndFreesTheButtons) {
    // The guest sign-in itself succeeds and the failure comes one step later. The reply carries no
    // error text, so the screen has to supply its own.
    server->on_rpc("get_character", [](const StandinServer::RpcCall&) {
        return StandinServer::Reply::ok(R"({"ok": false})");
    });
    open();
    ASSERT_TRUE(UiTester::click(button("Convidado")));
    ASSERT_TRUE(settle());
    EXPECT_EQ(error_line(), "Erro ao carregar o personagem.");
    for (const char* text : BUSY_LIST)
        EXPECT_FALSE(button(text)->is_disabled()) << text;
}

TEST_F(LoginTest, NoPasswordOrTokenReachesTheLog) {
    // A password used nowhere else, so finding it in a log line can only mean it was written
    // there.
    make_account("Iris", "iris@example.com", "muito-secreta-9");
    open();
    type("SignInName", "Iris");
    type("SignInPassword", "muito-secreta-9");
    // With both toggles on, the path that saves the login runs too, and its log lines are searched
    // with the rest.
    named<CheckBox>("SaveName")->set_pressed(true);
    named<CheckBox>("SavePassword")->set_pressed(true);
    ASSERT_TRUE(UiTester::click(button("Entrar")));
    ASSERT_TRUE(wait([&] { return opened[std::string(Account::CREATE_SCENE)] == 1; }));
    // Asserted rather than expected, because the next statement dereferences the session.
    ASSERT_TRUE(Net::instance().session.has_value());
    const std::string token = Net::instance().session->token();
    // An empty token would be found at position 0 of every line and make the search below
    // meaningless.
    ASSERT_FALSE(token.empty());
    for (const auto& line : log_lines) {
        EXPECT_EQ(line.find("muito-secreta-9"), std::string::npos) << line;
        EXPECT_EQ(line.find(token), std::string::npos) << line;
    }
}

}  // namespace
