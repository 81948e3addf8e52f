/*
 * Exercises the Host singleton, which answers questions about the platform and carries out
 * requests such as opening an address, resizing the window, quitting and restarting. Its inputs
 * can be replaced, so the tests inject feature tags, environment overrides, machine id files, a
 * window and an address opener, then check both the answers and the signals. Host lives as long as
 * the process, so what one test sets is still there for the next unless it is put back. The close
 * grace and the address opener are tested in real time, and the restart in a forked child.
 */
#include "engine/host/host.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/host/build_settings.h"
#include "engine/host/host_window.h"
#include "engine/io/vfs.h"

namespace fs = std::filesystem;

namespace {

fs::path user_dir() {
    return Vfs::instance().user_root();
}

// Silences the log for one scope. The member initialiser saves the old level before the
// constructor body changes it, and the destructor puts it back even when an assertion leaves the
// test early.
struct QuietLog {
    Log::Level old = Log::level();
    QuietLog() { Log::set_level(Log::Level::NONE); }
    ~QuietLog() { Log::set_level(old); }
};

// Records what Host asks for and reports nothing back, so a test can look at the state between a
// request and the window's answer.
class FakeWindow : public HostWindow {
  public:
    void apply_fullscreen(bool on) override { asked_fullscreen.push_back(on); }
    void apply_size(int w, int h) override { asked_sizes.emplace_back(w, h); }
    std::vector<bool> asked_fullscreen;
    std::vector<std::pair<int, int>> asked_sizes;
};

}  // namespace

TEST(Host, FeatureTagsComeFromTheBuildAndCanBeInjected) {
    Host& host = Host::instance();
    // This has to come before the first set_features, which replaces the tags of the build.
    EXPECT_EQ(host.features(), BuildSettings::features());
    host.set_features({"android", "public"});
    EXPECT_TRUE(host.has_feature("android"));
    EXPECT_TRUE(host.has_feature("public"));
    EXPECT_FALSE(host.has_feature("play"));
    EXPECT_FALSE(host.has_feature("Android"));
    // The new list replaces the old one as a whole, so "android" is gone afterwards.
    host.set_features({"web", "web_ios"});
    EXPECT_FALSE(host.has_feature("android"));
    EXPECT_TRUE(host.has_feature("web_ios"));
    host.set_features({});
    EXPECT_FALSE(host.has_feature("web"));
}

TEST(Host, EnvironmentOverridesComeFirstAndCanUnset) {
    Host& host = Host::instance();
    ::setenv("VELDRUN_HOST_TEST", "real", 1);
    EXPECT_EQ(host.env("VELDRUN_HOST_TEST"), "real");
    host.set_env("VELDRUN_HOST_TEST", "override");
    EXPECT_EQ(host.env("VELDRUN_HOST_TEST"), "override");
    // An override of nullopt hides the real variable. That differs from an override with an empty
    // string, which counts as set.
    host.set_env("VELDRUN_HOST_TEST", std::nullopt);
    EXPECT_EQ(host.env("VELDRUN_HOST_TEST"), std::nullopt);
    host.set_env("QX_PORT", "");
    EXPECT_EQ(host.env("QX_PORT"), "");
    host.clear_env_overrides();
    EXPECT_EQ(host.env("VELDRUN_HOST_TEST"), "real");
    // Overrides are kept inside Host, so the process environment still has its own value.
    EXPECT_STREQ(std::getenv("VELDRUN_HOST_TEST"), "real");
}

TEST(Host, LocaleFromTheEnvironment) {
    struct Case {
        const char* lc_all;
        const char* lc_messages;
        const char* lang;
        const char* locale;
    };
    // LC_ALL comes before LC_MESSAGES, and that before LANG; an empty value counts as unset, as
    // the third row shows. The part from a dot or an @ on is cut, so "de_DE@euro" gives "de_DE".
    // C, POSIX and text not shaped like a locale give "en".
    const Case cases[] = {
        {nullptr, nullptr, "pt_BR.UTF-8", "pt_BR"},
        {"en_US.UTF-8", nullptr, "pt_BR.UTF-8", "en_US"},
        {"", "de_DE@euro", "pt_BR", "de_DE"},
        {nullptr, nullptr, "pt", "pt"},
        {nullptr, nullptr, "C.UTF-8", "en"},
        {nullptr, nullptr, "POSIX", "en"},
        {nullptr, nullptr, nullptr, "en"},
        {nullptr, nullptr, "../../etc", "en"},
    };
    Host& host = Host::instance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        // A null becomes an override that unsets the variable, so the settings of the machine
        // running the test cannot leak into a case.
        const auto opt = [](const char* v) {
            return v ? std::optional<std::string>(v) : std::nullopt;
        };
        host.set_env("LC_ALL", opt(c.lc_all));
        host.set_env("LC_MESSAGES", opt(c.lc_messages));
        host.set_env("LANG", opt(c.lang));
        EXPECT_EQ(host.locale(), c.locale);
    }
    host.clear_env_overrides();
}

TEST(Host, UniqueIdIsAHashOfTheMachineIdAndStable) {
    Host& host = Host::instance();
    const fs::path a = user_dir() / "machine-id-a";
    const fs::path b = user_dir() / "machine-id-b";
    Vfs::write_file_atomic(a, "0123456789abcdef0123456789abcdef\n", false);
    Vfs::write_file_atomic(b, "fedcba9876543210fedcba9876543210\n", false);
    host.set_machine_id_files({a});
    const std::string id = host.unique_id();
    EXPECT_EQ(id.size(), 32u);
    // The id has the same length as the raw machine id, so the size check alone could not tell
    // them apart.
    EXPECT_NE(id, "0123456789abcdef0123456789abcdef") << "the raw machine id never leaves";
    EXPECT_EQ(host.unique_id(), id);
    // Naming the files again plays the part of a new start: the id has to come out the same from
    // the same file.
    host.set_machine_id_files({a});
    EXPECT_EQ(host.unique_id(), id) << "stable across runs";
    host.set_machine_id_files({b});
    EXPECT_NE(host.unique_id(), id);
    // Files are tried in order, and a missing one is passed over.
    host.set_machine_id_files({user_dir() / "missing", a});
    EXPECT_EQ(host.unique_id(), id);
    // With a usable machine id no per-user id is written.
    EXPECT_FALSE(Vfs::instance().user_exists("machine_uid"));
}

TEST(Host, WithoutAMachineIdAPerUserIdIsKeptOwnerOnly) {
    Host& host = Host::instance();
    const fs::path blank = user_dir() / "machine-id-blank";
    Vfs::write_file_atomic(blank, " \n", false);
    // A missing file and one with only white space both count as having no machine id, so Host
    // falls back to an id stored in the user directory.
    host.set_machine_id_files({user_dir() / "missing", blank});
    const std::string id = host.unique_id();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(Vfs::instance().read_user("machine_uid"), id);
    struct stat st {};
    ASSERT_EQ(::stat(Vfs::instance().user_file("machine_uid")->c_str(), &st), 0);
    // The mask drops the file type bits; 0600 lets only the owner read and write.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    host.set_machine_id_files({});
    EXPECT_EQ(host.unique_id(), id) << "kept across runs";

    Vfs::instance().write_user("machine_uid", "short", true);  // damaged: replaced
    host.set_machine_id_files({});
    const std::string fresh = host.unique_id();
    // The damaged file no longer holds the old id, so a new one is made and written in its place.
    EXPECT_NE(fresh, id);
    EXPECT_EQ(fresh.size(), 32u);
    EXPECT_EQ(Vfs::instance().read_user("machine_uid"), fresh);
}

TEST(Host, WindowRequestsGoToTheWindowAndReportsEmitResized) {
    Host& host = Host::instance();
    std::vector<std::pair<int, int>> sizes;
    host.resized.connect([&](int w, int h) { sizes.emplace_back(w, h); });

    host.set_fullscreen(true);  // no window yet: recorded at once
    EXPECT_TRUE(host.is_fullscreen());
    host.set_window_size(800, 600);
    host.set_window_size(800, 600);
    host.set_window_size(0, 600);
    // Three requests give one signal: the repeated size changes nothing and a width of 0 is
    // refused.
    EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{800, 600}}));

    FakeWindow window;
    host.attach_window(&window);
    // Once a window is attached, requests only go to it. Host keeps its old state until
    // window_changed reports what really happened, as the system may refuse or alter a request.
    host.set_fullscreen(false);
    host.set_window_size(1920, 1080);
    EXPECT_EQ(window.asked_fullscreen, (std::vector<bool>{false}));
    EXPECT_EQ(window.asked_sizes, (std::vector<std::pair<int, int>>{{1920, 1080}}));
    EXPECT_TRUE(host.is_fullscreen()) << "until the window reports the change";
    host.window_changed(1920, 1080, false);
    EXPECT_FALSE(host.is_fullscreen());
    EXPECT_EQ(host.window_width(), 1920);
    EXPECT_EQ(sizes.back(), (std::pair<int, int>{1920, 1080}));
    // Host still points at the local window, so it is detached before that goes out of scope.
    host.attach_window(nullptr);
}

TEST(Host, OnlyPlainWebAddressesAreOpened) {
    QuietLog quiet;
    struct Case {
        const char* url;
        bool allowed;
    };
    // The scheme may be in any case, but there must be a host after it, and spaces or line breaks
    // are refused. "--help" matters because a program given it as an argument would take it for an
    // option.
    const Case cases[] = {
        {"https://jogo.example/baixar", true},
        {"http://127.0.0.1:7350/baixar?x=1&y=2", true},
        {"HTTPS://jogo.example/", true},
        {"https://", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"--help", false},
        {"https://a.example/ b", false},
        {"https://a.example/\nb", false},
        {"", false},
    };
    Host& host = Host::instance();
    std::vector<std::string> opened;
    host.set_url_opener([&](const std::string& u) {
        opened.push_back(u);
        return true;
    });
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(Host::url_allowed(c.url), c.allowed);
        EXPECT_EQ(host.open_url(c.url), c.allowed);
        if (c.allowed) expected.emplace_back(c.url);
    }
    // The opener saw the allowed addresses in order and none of the refused ones.
    EXPECT_EQ(opened, expected);
    // Clearing the opener drops the lambda that refers to the local vector and brings back the
    // built-in way, which the next test needs.
    host.set_url_opener(nullptr);
}

TEST(Host, OpenUrlStartsXdgOpenWithTheAddressAsItsOneArgument) {
    Host& host = Host::instance();
    const fs::path bin = user_dir() / "bin";
    const fs::path out = user_dir() / "opened.txt";
    fs::create_directories(bin);
    // A stand-in opener: writes its argument count and arguments, one per line.
    const std::string script = "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" + out.string() +
                               ".tmp\"\nmv \"" + out.string() + ".tmp\" \"" + out.string() + "\"\n";
    Vfs::write_file_atomic(bin / "xdg-open", script, false);
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    // Host looks for xdg-open through its own view of PATH, so the override makes it find the
    // script and not a real opener.
    host.set_env("PATH", bin.string());
    // A shell would split or run parts of this address at ; $( | and the backquotes. It must
    // arrive unchanged as a single argument.
    const std::string url = "https://jogo.example/baixar?a=1;b=$(id)&c='d'|e`f`";
    ASSERT_TRUE(host.open_url(url));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The opener runs as a separate process, so the test polls for its file. The script writes
    // under another name and renames it at the end, so once the file exists it is complete.
    while (!fs::exists(out) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(Vfs::read_file(out), "1\n" + url + "\n");

    // There is no xdg-open in this directory, so even an allowed address cannot be opened and the
    // call returns false.
    host.set_env("PATH", (user_dir() / "empty").string());
    {
        QuietLog quiet;
        EXPECT_FALSE(host.open_url("https://jogo.example/"));
    }
    host.clear_env_overrides();
}

TEST(Host, KeepScreenOnRecordsEveryRequestAndSignalsOnlyChanges) {
    Host& host = Host::instance();
    host.reset_keep_screen_on();
    std::vector<bool> changes;
    auto c = host.keep_screen_on_changed.connect([&](bool on) { changes.push_back(on); });
    for (bool on : {false, true, true, false})
        host.set_keep_screen_on(on);
    EXPECT_FALSE(host.keep_screen_on());
    EXPECT_EQ(host.keep_screen_on_requests(), (std::vector<bool>{false, true, true, false}));
    // The first false is recorded but not signalled because the screen request was already off;
    // the second true repeats the state and is silent too.
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
    // A run of automation switches keeps a bounded record.
    for (int k = 0; k < 1000; ++k)
        host.set_keep_screen_on(k % 2 == 0);
    EXPECT_LE(host.keep_screen_on_requests().size(), 256u);
    // The last request has k = 999, which is odd and so asks for off.
    EXPECT_FALSE(host.keep_screen_on_requests().back());
    // The handler refers to the local vector, so it must be disconnected before the test returns.
    c.disconnect();
    host.reset_keep_screen_on();
}

TEST(Host, DeviceFactsAreTheKernelsNames) {
    struct utsname u {};
    ASSERT_EQ(::uname(&u), 0);
    EXPECT_EQ(Host::instance().device_model(), u.machine);
    EXPECT_EQ(Host::instance().os_name(), u.sysname);
}

TEST(Host, FrameRateIsMeasuredOverTheLastFullSecond) {
    Host& host = Host::instance();
    host.reset_frame_rate();
    EXPECT_EQ(host.frames_per_second(), 0.0);
    // Before a second has passed: the frames so far.
    for (int i = 0; i < 10; ++i)
        host.note_frame(1.0 / 64);
    // Ten frames in 10/64 s make 64 per second. The frame lengths here are powers of two, so their
    // sums are exact and a full second is reached without rounding.
    EXPECT_DOUBLE_EQ(host.frames_per_second(), 64.0);
    // A full second of 32 frames; then slower frames only count once their second is over.
    host.reset_frame_rate();
    for (int i = 0; i < 32; ++i)
        host.note_frame(1.0 / 32);
    EXPECT_DOUBLE_EQ(host.frames_per_second(), 32.0);
    for (int i = 0; i < 4; ++i)
        host.note_frame(0.125);
    // Only half a second has gone by since the last full one, so the old rate stands.
    EXPECT_DOUBLE_EQ(host.frames_per_second(), 32.0);
    for (int i = 0; i < 4; ++i)
        host.note_frame(0.125);
    // The eighth frame completes the second: 8 frames in 1 s.
    EXPECT_DOUBLE_EQ(host.frames_per_second(), 8.0);
    // Nonsense lengths are not frames.
    host.note_frame(-1.0);
    // A NaN added to a running sum would turn it into NaN for good.
    host.note_frame(std::nan(""));
    EXPECT_DOUBLE_EQ(host.frames_per_second(), 8.0);
    host.reset_frame_rate();
}

TEST(Host, QuitRecordsTheExitCode) {
    Host& host = Host::instance();
    // This needs a process in which nothing has asked to quit yet. The request made below stays
    // until the next reset_quit.
    EXPECT_FALSE(host.quit_requested());
    EXPECT_FALSE(host.exec_restart()) << "no restart asked for: nothing happens";
    host.quit(3);
    EXPECT_TRUE(host.quit_requested());
    EXPECT_EQ(host.exit_code(), 3);
}

TEST(Host, ACloseRequestWaitsForItsHoldsButNoLongerThanTheGrace) {
    Host& host = Host::instance();
    host.reset_quit();
    int asked = 0;
    // The listener is tied to this object, so resetting it later removes the connection.
    auto life = std::make_unique<Lifetime>();
    // A listener with last work to finish holds the close; a second request changes nothing.
    host.close_requested.connect(*life, [&] {
        ++asked;
        host.hold_close();
    });
    host.request_close(4);
    host.request_close(5);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(host.close_pending());
    // A pending close turns into a quit only when it is polled, and not while a hold is open.
    host.poll_close();
    EXPECT_FALSE(host.quit_requested()) << "held: the loop goes on";
    host.release_close();
    host.poll_close();
    EXPECT_TRUE(host.quit_requested());
    // The first request decides the exit code; the 5 of the second one is ignored.
    EXPECT_EQ(host.exit_code(), 4);

    // A hold never released ends with the grace, in real time.
    host.reset_quit();
    const auto start = std::chrono::steady_clock::now();
    // The listener is still connected and takes a hold again, but this time nothing releases it.
    host.request_close(0);
    // The limit of 5 s keeps the test from hanging if the grace never ends the wait.
    while (!host.quit_requested() &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
        host.poll_close();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - start)
                            .count();
    EXPECT_TRUE(host.quit_requested());
    EXPECT_GE(waited, Host::CLOSE_GRACE_MS);
    EXPECT_LT(waited, Host::CLOSE_GRACE_MS + 2000);
    // With the listener gone, the next request finds nobody who could hold it.
    life.reset();

    // Without listeners a request quits at once.
    host.reset_quit();
    host.request_close(0);
    EXPECT_TRUE(host.quit_requested());
    host.reset_quit();
}

// Run by the restart test in a child process; passes trivially otherwise.
TEST(HostRestartTarget, WritesMarker) {
    // The variable is set in the forked child and passes through exec into the restarted program.
    const char* mark = std::getenv("VELDRUN_RESTART_MARK");
    if (!mark) GTEST_SKIP() << "only meaningful when started by the restart test";
    Vfs::write_file_atomic(mark, "restarted", false);
}

// A restart replaces the running process, so it happens in a forked child while the parent waits
// and then looks for the marker file.
TEST(Host, RestartStartsTheProgramAgainWithTheSameArguments) {
    const fs::path mark = user_dir() / "restart-mark";
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child must not return into the test runner, or two processes would go on running the
    // suite. It either becomes the new program or leaves through _exit, which skips the exit
    // handlers copied from the parent.
    if (child == 0) {
        ::setenv("VELDRUN_RESTART_MARK", mark.c_str(), 1);
        Host& host = Host::instance();
        // The filter limits the restarted program to the marker test; without it the whole suite
        // would run and fork again.
        host.set_command_line({self, "--gtest_filter=HostRestartTarget.WritesMarker"});
        host.restart_after_quit();
        // exec_restart acts only if a restart was asked for, so restart_after_quit has to come
        // before it.
        host.quit(0);
        host.exec_restart();
        ::_exit(99);  // exec failed
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // 0 comes from the restarted test program; 99 would mean that exec_restart returned.
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Vfs::read_file(mark), "restarted");
}

TEST(BuildSettings, ValuesOfTheBuild) {
    EXPECT_FALSE(BuildSettings::app_version().empty());
    EXPECT_GE(BuildSettings::app_build(), 0);
    EXPECT_EQ(BuildSettings::login_phrase().size(), 17u);
}
