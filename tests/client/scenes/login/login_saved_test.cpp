// The saved login "login.cfg": sealed with the build's fixed phrase and this device's id,
// written only after a successful name-and-password sign-in, restored by its toggles.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>

#include "engine/host/build_settings.h"
#include "engine/io/settings.h"
#include "tests/client/scenes/login/login_fixture.h"

namespace {

// Drives the sign-in screen against the in-process server, then judges the saved login in two
// ways: by reading the file through Settings and by opening the screen again to see what it
// restores. Each test starts signed out, with one account whose reserved name is "Joana" and which
// has no character. The file is the state that links the steps of a test: sign_in may write it,
// saved and reopen read it, and nothing clears it in between. sign_in signs out again after a
// success, so calls can be chained.
class LoginSaved : public LoginFixture {
  protected:
    // The base set-up comes first because make_account needs the running server. The account is
    // made through Net and not through the screen, so this step presses none of the screen's
    // buttons.
    void SetUp() override {
        LoginFixture::SetUp();
        user = make_account("Joana", "joana@example.com");
    }

    // Signs in on a fresh screen with the toggles as given; true when it got through.
    bool sign_in(const std::string& name, const std::string& password, bool keep_name,
                 bool keep_password) {
        // The screen may fill itself from an earlier save, so both fields and both toggles are set
        // explicitly below.
        open();
        type("SignInName", name);
        type("SignInPassword", password);
        named<CheckBox>("SaveName")->set_pressed(keep_name);
        named<CheckBox>("SavePassword")->set_pressed(keep_password);
        UiTester::click(button("Entrar"));
        settle();
        // Read before the sign-out, so it tells of this sign-in. It relies on no session being
        // left from before the call.
        const bool in = Net::instance().session.has_value();
        if (in) {
            // Waiting for the sign-out to finish lets the next call start without a session.
            auto out = Net::instance().logout();
            wait([&] { return out.done(); });
        }
        return in;
    }
    // A file that does not open fails the test here, yet the Settings object is still returned.
    // The reads that follow therefore pass defaults that differ from the expected value.
    Settings saved() {
        Settings s;
        EXPECT_TRUE(s.load_encrypted(Login::SAVE, Login::pass_phrase()));
        return s;
    }
    // Reopens the screen and reads back what its fields and toggles show.
    struct Shown {
        std::string name, password;
        bool keep_name, keep_password;
    };
    Shown reopen() {
        open();
        // The values are listed in the order of Shown's members; the two strings or the two flags
        // could be swapped without a compile error.
        return {named<LineEdit>("SignInName")->text(), named<LineEdit>("SignInPassword")->text(),
                named<CheckBox>("SaveName")->is_pressed(),
                named<CheckBox>("SavePassword")->is_pressed()};
    }

    std::string user;
};

// The order and both parts matter: the file opens only with the phrase it was sealed with, so a
// change to either part shuts out logins saved earlier.
TEST_F(LoginSaved, PassPhraseIsTheBuildsPartThenTheDeviceId) {
    const std::string phrase = Login::pass_phrase();
    EXPECT_EQ(phrase, std::string(BuildSettings::login_phrase()) + Host::instance().unique_id());
    EXPECT_EQ(BuildSettings::login_phrase().size(), 17u);
}

TEST_F(LoginSaved, TogglesDecideWhatIsWrittenAndRestored) {
    struct Case {
        bool keep_name, keep_password;
        const char* name;
        const char* password;
    };
    // The file is kept from one case to the next, so a later case must also clear what an earlier
    // one stored. The second leaves "Joana" in it, and the third, with the name toggle off, must
    // turn that into "". Both toggles off has its own test below.
    for (auto c : std::initializer_list<Case>{
             {true, false, "Joana", ""},
             {true, true, "Joana", PASSWORD},
             {false, true, "", PASSWORD},
         }) {
        SCOPED_TRACE(testing::Message() << c.keep_name << c.keep_password);
        ASSERT_TRUE(sign_in(" Joana ", PASSWORD, c.keep_name, c.keep_password));
        Settings s = saved();
        // The default is the opposite of the expected flag, so a missing key cannot pass: with
        // keep_name true the default is false.
        EXPECT_EQ(s.get_bool("login", "save_name", !c.keep_name), c.keep_name);
        EXPECT_EQ(s.get_bool("login", "save_password", !c.keep_password), c.keep_password);
        // The default "?" tells a missing key from an empty text that was really stored.
        EXPECT_EQ(s.get_text("login", "name", "?"), c.name);  // trimmed
        EXPECT_EQ(s.get_text("login", "password", "?"), c.password);
        const Shown shown = reopen();
        EXPECT_EQ(shown.name, c.name);
        EXPECT_EQ(shown.password, c.password);
        EXPECT_EQ(shown.keep_name, c.keep_name);
        EXPECT_EQ(shown.keep_password, c.keep_password);
    }
}

TEST_F(LoginSaved, BothTogglesOffErasesTheSavedLogin) {
    // Fills the file first, so that the second sign-in has something to erase.
    ASSERT_TRUE(sign_in("Joana", PASSWORD, true, true));
    ASSERT_TRUE(sign_in("Joana", PASSWORD, false, false));
    // The file must still exist and open afterwards: erasing means flags set to false and texts
    // set to "", not a deleted file.
    Settings s = saved();
    EXPECT_FALSE(s.get_bool("login", "save_name", true));
    EXPECT_FALSE(s.get_bool("login", "save_password", true));
    EXPECT_EQ(s.get_text("login", "name", "?"), "");
    EXPECT_EQ(s.get_text("login", "password", "?"), "");
    const Shown shown = reopen();
    EXPECT_EQ(shown.name, "");
    EXPECT_EQ(shown.password, "");
    EXPECT_FALSE(shown.keep_name);
}

TEST_F(LoginSaved, OnlyASuccessfulNameSignInTouchesTheFile) {
    ASSERT_TRUE(sign_in("Joana", PASSWORD, true, false));
    // Raw bytes are compared, so a change shows whatever the content.
    const auto before = Vfs::instance().read_user(Login::SAVE);
    // Without this check a missing file would pass the later comparisons, since two empty
    // optionals are equal.
    ASSERT_TRUE(before.has_value());
    // A failed sign-in with other toggles.
    EXPECT_FALSE(sign_in("Joana", "errada1234", true, true));
    EXPECT_EQ(Vfs::instance().read_user(Login::SAVE), before);
    // A guest sign-in.
    open();
    named<CheckBox>("SavePassword")->set_pressed(true);
    ASSERT_TRUE(UiTester::click(button("Convidado")));
    ASSERT_TRUE(wait([&] { return opened[std::string(Account::CREATE_SCENE)] >= 1; }));
    EXPECT_EQ(Vfs::instance().read_user(Login::SAVE), before);
    // A sign-up.
    auto out = Net::instance().logout();
    ASSERT_TRUE(wait([&] { return out.done(); }));
    open();
    // The saved flag is true, so turning it off here makes a write by the sign-up differ from the
    // stored content.
    named<CheckBox>("SaveName")->set_pressed(false);
    ASSERT_TRUE(UiTester::click(button("Criar conta")));
    type("SignUpName", "Kaio");
    type("SignUpEmail", "kaio@example.com");
    type("SignUpPassword", PASSWORD);
    ASSERT_TRUE(UiTester::click(named<Button>("Create")));
    ASSERT_TRUE(wait([&] { return opened[std::string(Account::CREATE_SCENE)] >= 2; }));
    EXPECT_EQ(Vfs::instance().read_user(Login::SAVE), before);
}

TEST_F(LoginSaved, IsSealedAndOwnerOnly) {
    ASSERT_TRUE(sign_in("Joana", PASSWORD, true, true));
    const auto bytes = Vfs::instance().read_user(Login::SAVE);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(bytes->find(PASSWORD), std::string::npos);
    EXPECT_EQ(bytes->find("Joana"), std::string::npos);
    Settings plain;
    // The plain loader must refuse the file as well, not just find no keys in it.
    EXPECT_FALSE(plain.load(Login::SAVE));
    const auto perms =
        std::filesystem::status(*Vfs::instance().user_file(Login::SAVE)).permissions();
    // Masks out the owner's bits: 0600 leaves nothing and passes, while 0640 leaves 0040 and
    // fails.
    EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);
}

TEST_F(LoginSaved, AnotherDeviceCannotOpenIt) {
    ASSERT_TRUE(sign_in("Joana", PASSWORD, true, true));
    // The process id keeps test processes running at the same time out of each other's directory.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("veldrun-other-device-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "machine-id") << "0123456789abcdef0123456789abcdef\n";
    const std::string mine = Host::instance().unique_id();
    Host::instance().set_machine_id_files({dir / "machine-id"});
    // If the replaced id file had no effect, the failed load below would prove nothing about
    // another device.
    ASSERT_NE(Host::instance().unique_id(), mine);
    Settings s;
    // pass_phrase is worked out again here and now ends in the other device's id. TearDown puts
    // the usual id files back.
    EXPECT_FALSE(s.load_encrypted(Login::SAVE, Login::pass_phrase()));
    // The screen opens as if nothing was saved, without a word.
    const Shown shown = reopen();
    EXPECT_EQ(shown.name, "");
    EXPECT_EQ(shown.password, "");
    EXPECT_FALSE(shown.keep_name);
    EXPECT_FALSE(shown.keep_password);
    EXPECT_EQ(error_line(), "");
    std::filesystem::remove_all(dir);
}

TEST_F(LoginSaved, ADamagedFileIsIgnored) {
    // Written directly, with no sign-in before it, so the screen meets content that was never
    // sealed.
    ASSERT_TRUE(Vfs::instance().write_user(Login::SAVE, "not a sealed file at all", true));
    const Shown shown = reopen();
    EXPECT_EQ(shown.name, "");
    EXPECT_FALSE(shown.keep_name);
    EXPECT_EQ(error_line(), "");
}

}  // namespace
