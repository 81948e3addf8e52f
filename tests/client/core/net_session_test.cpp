// Sign-in, the friendly failure texts, the guest device id, the session file and sign-out,
// against the stand-in server over loopback.
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/host/build_settings.h"
#include "engine/io/settings.h"
#include "engine/io/vfs.h"
#include "tests/client/core/net_server_fixture.h"

namespace fs = std::filesystem;

namespace {

// Signs in and out through Net and checks what that leaves behind, in memory and in the user
// folder. A sign-in returns an empty string on success, or else the text to show. Tests drop
// net->session by hand to sign in again with the same files on disk, which separates what is
// remembered in the file from what is remembered in memory. The device id decides which guest
// account comes back, while the session file holds the tokens and must follow each refresh and the
// sign-out.
class NetSession : public NetServerTest {};

// Gives the permission bits of a file in the user folder, or 0 when the path is not accepted or
// the file cannot be read. A missing file therefore cannot pass for 0600.
mode_t user_file_mode(std::string_view path) {
    struct stat st {};
    const auto file = Vfs::instance().user_file(path);
    if (!file || ::stat(file->c_str(), &st) != 0) return 0;
    // The mask removes the file type bits, so a regular file with mode 0100600 gives 0600.
    return st.st_mode & 0777;
}

}  // namespace

TEST_F(NetSession, FailuresGetTheirFriendlyTextInOrder) {
    // A real account, for the wrong-password case.
    ASSERT_EQ(await(net->login_email("ana@example.com", "correct-horse-1", true)), "");
    // Only the session in memory goes; the account stays on the server. Each failed attempt below
    // can then be checked for leaving no session.
    net->session.reset();

    struct Case {
        const char* what;
        // Runs just before the sign-in. It arms a one-shot fault, or does nothing where the
        // server's own rules already refuse the attempt.
        std::function<void()> script;
        const char* email;
        const char* password;
        bool create;
        std::string expected;
    };
    // For a 400 the wording of the message decides, whatever its letter case. "EMAIL or PassWord
    // rejected" holds both words and gets the password text, so that word is tested first. With
    // neither word the server's message is shown, as for 403. A dropped answer and a 500 both
    // become the connection text.
    const std::vector<Case> cases = {
        {"401 wrong password", [] {}, "ana@example.com", "wrong-horse-1", false,
         "E-mail ou senha incorretos."},
        {"409 scripted", [&] { server->fail_next(409, "Username is already in use.", 6); },
         "bia@example.com", "correct-horse-1", true, "An account with this e-mail already exists."},
        {"404 unknown account", [] {}, "nobody@example.com", "correct-horse-1", false,
         "Account not found. Tap \"Create account\"."},
        {"400 short password", [] {}, "cid@example.com", "abc", true,
         "A senha precisa ter pelo menos 8 caracteres."},
        {"400 bad address", [] {}, "not-an-address", "correct-horse-1", true, "Invalid e-mail."},
        {"400 both words, mixed case",
         [&] { server->fail_next(400, "EMAIL or PassWord rejected", 3); }, "dan@example.com",
         "correct-horse-1", true, "A senha precisa ter pelo menos 8 caracteres."},
        {"400 neither word", [&] { server->fail_next(400, "Something odd.", 3); },
         "eva@example.com", "correct-horse-1", true, "Something odd."},
        {"403 passes the message", [&] { server->fail_next(403, "User account banned.", 7); },
         "fay@example.com", "correct-horse-1", true, "User account banned."},
        {"no answer", [&] { server->drop_next("/v2/account"); }, "gil@example.com",
         "correct-horse-1", true, "No connection to the server. Check the internet."},
        {"500", [&] { server->fail_next(500, "Error finding user account.", 13); },
         "hal@example.com", "correct-horse-1", true,
         "No connection to the server. Check the internet."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.script();
        EXPECT_EQ(await(net->login_email(c.email, c.password, c.create)), c.expected);
        EXPECT_FALSE(net->session.has_value());
    }
}

TEST_F(NetSession, GuestSignInMakesAnOwnerOnlyDeviceIdAndReusesIt) {
    // Removed first, so that this sign-in has to make a new id and not pick up one from an earlier
    // test.
    Vfs::instance().remove_user(Net::DEVICE_ID_FILE);
    ASSERT_EQ(await(net->login_guest()), "");
    const auto id = Vfs::instance().read_user(Net::DEVICE_ID_FILE);
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(id->size(), 32u);
    EXPECT_EQ(id->find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(user_file_mode(Net::DEVICE_ID_FILE), 0600u);
    // Copied, because the session it comes from is dropped below.
    const std::string first_user = net->session->user_id();
    EXPECT_TRUE(net->session->created());

    // The id file stays in place, so the second sign-in sends the same id and finds the same
    // account, this time without creating it.
    net->session.reset();
    ASSERT_EQ(await(net->login_guest()), "");
    EXPECT_EQ(net->session->user_id(), first_user);
    EXPECT_FALSE(net->session->created());
}

TEST_F(NetSession, DeviceIdFileTooShortIsReplacedAPaddedOneIsReused) {
    // Without the blanks around it this id has 9 characters, one fewer than the padded one
    // accepted below. The file is overwritten with a new id of 32.
    Vfs::instance().write_user(Net::DEVICE_ID_FILE, "  123456789 \n");
    ASSERT_EQ(await(net->login_guest()), "");
    EXPECT_EQ(Vfs::instance().read_user(Net::DEVICE_ID_FILE)->size(), 32u);

    net->session.reset();
    // Trimmed, this is 10 characters, which is enough.
    Vfs::instance().write_user(Net::DEVICE_ID_FILE, " abcdefghij\n");
    ASSERT_EQ(await(net->login_guest()), "");
    // The file keeps its blank and line end; trimming applies only to the id that is sent.
    EXPECT_EQ(*Vfs::instance().read_user(Net::DEVICE_ID_FILE), " abcdefghij\n");
    const auto reqs = server->requests();
    ASSERT_FALSE(reqs.empty());
    // The sign-in is the last request made, so its body shows the id as the server got it.
    EXPECT_EQ(Json::parse(reqs.back().body)["id"], "abcdefghij");
    EXPECT_NE(reqs.back().target.find("create=true"), std::string::npos);
}

TEST_F(NetSession, ADeviceIdThatIsALinkOrNoIdAtAllIsReplacedNeverSent) {
    const fs::path file = *Vfs::instance().user_file(Net::DEVICE_ID_FILE);
    // Lies outside the id file, to show that replacing a link does not write through to its
    // target.
    const fs::path other = Vfs::instance().user_root() / "elsewhere.txt";
    struct Case {
        const char* what;
        std::function<void()> place;
    };
    // Each case has one reason to be refused, and length is no excuse for the short ones. The
    // link's target holds 16 plain characters, and "abcde fghij" has 11, more than the 10 that
    // pass elsewhere. The large file is 20 << 20 = 20,971,520 bytes.
    const std::vector<Case> cases = {
        {"a link to another file",
         [&] {
             // The target holds an id that would be accepted from an ordinary file, so being a
             // link is the only thing against it.
             Vfs::write_file_atomic(other, "abcdefghijklmnop", false);
             fs::create_symlink(other, file);
         }},
        {"20 MB",
         [&] { Vfs::instance().write_user(Net::DEVICE_ID_FILE, std::string(20 << 20, 'a')); }},
        {"control characters",
         [&] { Vfs::instance().write_user(Net::DEVICE_ID_FILE, "abcdef\x01ghijkl\x7f"); }},
        {"blanks inside", [&] { Vfs::instance().write_user(Net::DEVICE_ID_FILE, "abcde fghij"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The error_code form does not throw when there is no file yet. On a link it removes the
        // link and not the target.
        std::error_code ec;
        fs::remove(file, ec);
        c.place();
        // Makes the next sign-in start without a session, so it has to read the id file placed
        // above.
        net->session.reset();
        ASSERT_EQ(await(net->login_guest()), "");
        const std::string sent = Json::parse(server->requests().back().body)["id"];
        EXPECT_EQ(sent.size(), 32u);
        EXPECT_EQ(sent.find_first_not_of("0123456789abcdef"), std::string::npos);
        // The link itself is replaced; what it pointed at is left as it was.
        EXPECT_FALSE(fs::is_symlink(file));
        // The new id is also stored, so the next start will send the same one.
        EXPECT_EQ(*Vfs::instance().read_user(Net::DEVICE_ID_FILE), sent);
    }
    // Checked after all the cases, so none of the replacements may have touched the target.
    EXPECT_EQ(Vfs::read_file(other), "abcdefghijklmnop");
}

TEST_F(NetSession, ThePerUserFolderIsMadeOwnerOnly) {
    const fs::path root = Vfs::instance().user_root();
    const fs::path fresh = root / "fresh-user";
    std::error_code ec;
    // Neither folder may exist beforehand, or the modes checked below would be those of an older
    // run.
    fs::remove_all(fresh, ec);
    Vfs::instance().set_user_root(fresh);
    // One write has to create two levels, the user folder itself and "explored" inside it.
    EXPECT_TRUE(Vfs::instance().write_user("explored/porto.bin", "x"));
    // Put back before the checks, because a failed ASSERT leaves the test at once and the root is
    // shared with later tests.
    Vfs::instance().set_user_root(root);
    // Both levels are checked, since a mode applied only to the innermost folder would leave the
    // outer one open.
    for (const fs::path& d : {fresh, fresh / "explored"}) {
        struct stat st {};
        ASSERT_EQ(::stat(d.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u) << d;
    }
    fs::remove_all(fresh, ec);
}

TEST_F(NetSession, TheSessionFileIsWrittenEncryptedOwnerOnlyAndDeletedAtSignOut) {
    sign_in();
    const auto file = Vfs::instance().read_user(Net::SESSION_FILE);
    ASSERT_TRUE(file.has_value());
    // Searches the raw bytes of the file, so a token stored as plain text would be found.
    EXPECT_EQ(file->find(net->session->token()), std::string::npos);
    EXPECT_EQ(file->find(net->session->refresh_token()), std::string::npos);
    EXPECT_EQ(user_file_mode(Net::SESSION_FILE), 0600u);
    // Sealed with the build's phrase and this device's id, in the one section of two keys.
    Settings saved;
    // The key phrase is the build's phrase followed by the device id, in that order. A change to
    // either part makes existing session files unreadable.
    const std::string phrase =
        std::string(BuildSettings::login_phrase()) + Host::instance().unique_id();
    ASSERT_TRUE(saved.load_encrypted(Net::SESSION_FILE, phrase));
    EXPECT_EQ(saved.sections(), std::vector<std::string>{"session"});
    EXPECT_EQ(saved.keys("session"), (std::vector<std::string>{"token", "refresh_token"}));
    EXPECT_EQ(saved.get_text("session", "token"), net->session->token());
    EXPECT_EQ(saved.get_text("session", "refresh_token"), net->session->refresh_token());
    // The build's phrase alone must not open the file, which shows that the device id really is
    // part of the key.
    EXPECT_FALSE(Settings().load_encrypted(Net::SESSION_FILE, BuildSettings::login_phrase()));
    // A refresh rewrites it with the new tokens.
    server->set_canned_reply("probe", R"({"ok":true})");
    // The tokens are still fresh, so a 401 is what forces the refresh here.
    server->fail_next(401, "Auth token invalid", 16, "/v2/rpc/probe");
    await(net->call_rpc("probe"));
    ASSERT_EQ(server->refresh_count(), 1);
    // Read again from disk with the same phrase, so the comparison below is with the stored token
    // and not the one loaded earlier.
    ASSERT_TRUE(saved.load_encrypted(Net::SESSION_FILE, phrase));
    EXPECT_EQ(saved.get_text("session", "token"), net->session->token());
    // Sign-out clears three places: the session in memory, the file, and the server, which is told
    // once.
    await(net->logout());
    EXPECT_FALSE(net->session.has_value());
    EXPECT_FALSE(Vfs::instance().user_exists(Net::SESSION_FILE));
    EXPECT_EQ(server->counter("session_logout"), 1);
}

TEST_F(NetSession, SignOutEndsTheSessionEvenWhenTheServerNeverAnswers) {
    sign_in();
    // The server would answer 3000 ms after the client's time limit, and await gives up 2500 ms
    // after it. The task can only finish in time if the client stops waiting by itself.
    server->delay_next(Net::REQUEST_TIMEOUT_MS + 3000, "/v2/session/logout");
    await(net->logout(), Net::REQUEST_TIMEOUT_MS + 2500);
    EXPECT_FALSE(net->session.has_value());
    EXPECT_FALSE(Vfs::instance().user_exists(Net::SESSION_FILE));
}

// A server that lost its tokens (a restart) answers 401 to the call and to the refresh: the
// session ends once, with its file, and the signal says so; a refresh that got no answer at all
// keeps the session for the next try.
TEST_F(NetSession, ARefreshRefusedWith401EndsTheSessionOnce) {
    sign_in();
    std::vector<std::string> ended;
    net->session_ended.connect([&](const std::string& line) { ended.push_back(line); });

    // From here on the server refuses both tokens with 401, so the call fails and a refresh is
    // tried.
    server->forget_tokens();
    // Covers one refresh only: the first attempt gets no answer, while the one made by the second
    // call gets the real 401.
    server->drop_next("/v2/account/session/refresh");
    Json reply = await(net->call_rpc("get_character"));
    EXPECT_FALSE(jbool(reply, "ok"));
    EXPECT_TRUE(ended.empty()) << "no answer is not a refusal";
    EXPECT_TRUE(net->session.has_value());

    // The session is still there, so this call goes out, gets its 401 and tries the refresh again.
    // This time the refusal arrives and ends the session.
    reply = await(net->call_rpc("get_character"));
    EXPECT_FALSE(jbool(reply, "ok"));
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0], "Your session has ended. Please sign in again.");
    EXPECT_FALSE(net->session.has_value());
    EXPECT_FALSE(Vfs::instance().user_exists(Net::SESSION_FILE));

    // With the session gone the call is answered on the client, so no further refresh is tried and
    // the signal is not raised a second time.
    reply = await(net->call_rpc("get_character"));
    EXPECT_EQ(jstr(reply, "error"), "No session.");
    EXPECT_EQ(ended.size(), 1u);
}
