// The update check against a loopback HTTP server: the feed, the signed pack download with its
// window, the failure paths and the restart, on builds where the check applies.
#include "client/core/app_update.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "client/core/patcher.h"
#include "client/core/text_format.h"
#include "client/core/update_window.h"
#include "client/ui/fit_panel.h"
#include "client/ui/ui_kit.h"
#include "engine/core/clock.h"
#include "engine/core/scene_tree.h"
#include "engine/core/scheduler.h"
#include "engine/host/host.h"
#include "engine/io/file_signature.h"
#include "engine/io/json.h"
#include "engine/io/vfs.h"
#include "engine/net/http_client.h"
#include "engine/ui/button.h"
#include "engine/ui/control.h"
#include "engine/ui/label.h"
#include "engine/ui/progress_bar.h"
#include "engine/ui/vbox_container.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_tester.h"
#include "tests/client/core/data_root_fixture.h"
#include "tests/support/loopback_http.h"
#include "tests/support/test_loop.h"
#include "tests/support/zip_writer.h"

namespace fs = std::filesystem;

namespace {

// The first number is the result code and the second the HTTP status: a missing pack reads
// (0/404), while a pack that arrives whole but does not verify reads (RESULT_INVALID_PACK/200).
const char* FAILED = "Falhou o download (%d/%d). Tente de novo ao abrir o jogo.";
// Expected as a whole line in the log, through logged(); the window shows FAILED instead.
const char* INVALID = "Pacote de atualização inválido: apagado.";

// An app of build 5 on an Android public build whose public server is the loopback server.
class AppUpdateTest : public DataRootFixture {
  public:
    // The base SetUp must come first because it makes the temporary data root that write_file()
    // fills.
    void SetUp() override {
        DataRootFixture::SetUp();
        // The feeds are compared with this number: 7 and 9 are newer, 5 is the same build and 4 is
        // older.
        write_file("client/config/build.json", R"({"build": 5})");
        write_file("shared/data/note.txt", "app");
        write_file("client/config/server_public.json",
                   R"({"scheme": "http", "host": ")" + http.host() + R"("})");
        // Each test has a fresh key pair. The secret half signs in make_pack(); the public half
        // goes to both Patcher and the limits of AppUpdate, so the download and the next start
        // check against the same key.
        auto [pk, sk] = FileSignature::generate_keypair();
        public_key = pk;
        secret_key = sk;
        // A pack mounted or stored by an earlier test has to go before Patcher::run(), so that the
        // app starts from its own files.
        Vfs::instance().mount(nullptr);
        Patcher::delete_pack();
        Patcher::run(public_key);
        old_features = Host::instance().features();
        Host::instance().set_features({"android", "public"});
        // Records the address in place of opening it and reports success, so a test can compare
        // what a button asked for.
        Host::instance().set_url_opener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        // The feed gets 2000 ms and a silent download 400 ms, far below the defaults, so the
        // failure tests end quickly.
        AppUpdate::set_limits({2000, 400, public_key});
        ui.set_screen_size({640, 360});
        screen = SceneTree::instance().root()->add<Control>("Screen");
        // Takes the place of the sink the base fixture installed, which is kept for TearDown. From
        // here on, log lines go to `lines` and no longer to the base's `errors`.
        _log_sink =
            Log::set_sink([this](Log::Level, std::string_view line) { lines.emplace_back(line); });
    }
    // Undoes SetUp in nested order. The base's sink goes back first and the base then restores the
    // one before it; the other way round, a sink pointing at a finished fixture would stay
    // installed.
    void TearDown() override {
        Log::set_sink(_log_sink);
        AppUpdate::set_limits({});
        Host::instance().set_features(old_features);
        Host::instance().set_url_opener(nullptr);
        // A successful update leaves a restart request on the shared Host, which would otherwise
        // carry over to the next test.
        Host::instance().restart_after_quit(false);
        Vfs::instance().mount(nullptr);
        Patcher::delete_pack();
        // A test may end with a download cut short, so the partial files are removed by name and
        // cannot upset no_update_files() in the next test.
        for (const char* p : {"update/game.zip.part", "update/game.zip.sig.part"})
            Vfs::instance().remove_user(p);
        DataRootFixture::TearDown();
    }

    fs::path user(std::string_view p) const { return *Vfs::instance().user_file(p); }

    // A pack that shadows note.txt (its size set by `filler`), written to a temporary file
    // and served at /packs/v7.zip with its signature over (build, apk_min).
    std::string make_pack(int64_t build, int64_t apk_min, size_t filler = 1000) {
        // The filler is computed, not random, so the same size gives the same bytes. Bytes 0, 1
        // and 2 are 0, 131 and 6; byte 256 is 2 and not 0 again, because i >> 7 changes the
        // pattern every 128 bytes.
        std::string big(filler, '\0');
        for (size_t i = 0; i < big.size(); ++i)
            big[i] = static_cast<char>((i * 131) ^ (i >> 7));
        const fs::path file = root() / "pack.zip";
        // EXPECT and not ASSERT, since ASSERT returns without a value and cannot be used in a
        // function that returns a string.
        EXPECT_TRUE(
            ZipWriter::write(file, {{"shared/data/note.txt", "pack"}, {"filler", big}}, true));
        // The signature covers the file together with build and apk_min, so a pack signed for
        // build 8 does not pass under a feed that announces build 7.
        const auto sig =
            FileSignature::sign(file, Patcher::signed_suffix(build, apk_min), secret_key);
        EXPECT_TRUE(sig.has_value());
        // Kept in the fixture for serve_pack(), so make_pack() has to run first. In
        // serve_pack(make_pack(...)) this holds because the argument is evaluated before the body.
        signature = sig.value_or("");
        return Vfs::read_file(file).value_or("");
    }
    void serve_feed(const std::string& json) { http.route("/apk_version.json", {200, json}); }
    // The feed of build 7 for app builds from 3, pointing at these pack bytes and the current
    // signature.
    void serve_pack(const std::string& bytes, LoopbackHttp::Route pack_route = {},
                    int64_t size_hint = 0) {
        // A size_hint of 0 is still written to the feed, as "pck_size": 0, and counts as no hint.
        serve_feed(R"({"build": 7, "pck": "packs/v7.zip", "apk_min": 3, "pck_size": )" +
                   std::to_string(size_hint) + "}");
        // Replaces whatever body the route came with, which is why callers leave it as "" and set
        // only how the bytes are delivered. The signature is served as it stands, so altered bytes
        // no longer match it.
        pack_route.body = bytes;
        http.route("/packs/v7.zip", pack_route);
        http.route("/packs/v7.zip.sig", {200, signature});
    }
    std::string serve_update(LoopbackHttp::Route pack_route = {}) {
        const std::string bytes = make_pack(7, 3);
        serve_pack(bytes, pack_route);
        return bytes;
    }

    // Runs frames of the manual clock while the other threads work, until pred holds.
    bool pump(const std::function<bool()>& pred, int64_t real_ms = 5000, int64_t frame_ms = 16) {
        // Two clocks run here: real time limits the wait, because the server works on real
        // threads, while each turn moves the manual clock by frame_ms. With a pred that is always
        // false, this is a plain wait of real_ms during which frames keep running.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(real_ms);
        while (std::chrono::steady_clock::now() < until) {
            if (pred()) return true;
            Scheduler::instance().wait_for_post(2);
            loop.frame(frame_ms);
        }
        // The last frame may have made pred true just as the time ran out, so it is asked once
        // more.
        return pred();
    }
    // Starts the check and waits for its answer.
    std::optional<PendingDone> run_check() {
        // An empty answer means there is nothing to show. A value means a window is up, and its
        // ready() tells when the start may go on.
        task = AppUpdate::check(screen);
        EXPECT_TRUE(pump([&] { return task.done(); })) << "the check did not end";
        return task.result();
    }

    // Searched for again at each call, so it turns null once a closed window has left the tree.
    // The window hangs from the root and not from `screen`.
    UpdateWindow* window() const {
        return SceneTree::instance().root()->find_child_as<UpdateWindow>("UpdateWindow", false);
    }
    std::string info() const {
        return window() && window()->info() ? window()->info()->text() : "";
    }
    // -1 stands for no window or no bar, which keeps that apart from a bar that is present and
    // still at 0.
    double bar() const { return window() && window()->bar() ? window()->bar()->value() : -1; }
    // Buttons are looked up by their caption; a control of another type gives null, as does a
    // missing one.
    Button* button(std::string_view text) const {
        return window() ? dynamic_cast<Button*>(UiTester::find_by_name(text, window()->root()))
                        : nullptr;
    }
    bool has_user(std::string_view p) const { return Vfs::instance().user_exists(p); }
    // Covers the three files of an installed update and the two partial ones, so it holds only if
    // a failure left nothing at all behind.
    bool no_update_files() const {
        for (const char* p : {"update/game.zip", "update/game.zip.sig", "update/meta.json",
                              "update/game.zip.part", "update/game.zip.sig.part"}) {
            if (has_user(p)) return false;
        }
        return true;
    }
    bool logged(std::string_view line) const {
        for (const auto& l : lines) {
            if (l == line) return true;
        }
        return false;
    }

    // Declared first, so it is built before the server and the task and destroyed after them.
    TestLoop loop;
    UiRoot& ui = UiRoot::instance();
    LoopbackHttp http;
    // Owned by the scene tree; one test frees it while the window is still open.
    Control* screen = nullptr;
    Task<std::optional<PendingDone>> task;
    std::string public_key;
    std::string secret_key;
    std::string signature;
    std::vector<std::string> old_features;
    std::vector<std::string> opened;
    std::vector<std::string> lines;
    Log::Sink _log_sink;
};

}  // namespace

TEST_F(AppUpdateTest, OnlyPublicAndroidBuildsOutsideTheStoreAskTheFeed) {
    // A valid newer pack is on offer, so an empty answer below can come only from the feature
    // tags.
    serve_update();
    using Tags = std::vector<std::string>;
    // Neither tag is enough alone, and "play" rules out a build that has both.
    for (const Tags& tags : {Tags{}, Tags{"android"}, Tags{"public"}, Tags{"web", "public"},
                             Tags{"android", "public", "play"}}) {
        SCOPED_TRACE(testing::PrintToString(tags));
        Host::instance().set_features(tags);
        task = AppUpdate::check(screen);
        // Done without running a frame: where the check does not apply, it answers at once.
        ASSERT_TRUE(task.done());
        EXPECT_FALSE(task.result().has_value());
    }
    EXPECT_TRUE(http.targets().empty());
    EXPECT_EQ(window(), nullptr);
}

TEST_F(AppUpdateTest, TheFeedIsAskedWithTheTimeAndGivesUpAfterItsTimeOut) {
    // Read from a fresh Limits because the fixture has put shorter values in force.
    EXPECT_EQ(AppUpdate::Limits{}.feed_timeout_ms, 10000);
    serve_feed(R"({"build": 5})");
    EXPECT_FALSE(run_check().has_value());
    ASSERT_EQ(http.targets().size(), 1u);
    EXPECT_EQ(http.targets()[0], "/apk_version.json?t=" + std::to_string(Clock::unix_s()));

    // A feed slower than the time-out counts as no feed.
    AppUpdate::set_limits({300, 400, public_key});
    // Build 9 would open a window if this feed were accepted, but it comes after 3000 ms and the
    // limit is now 300.
    http.route("/apk_version.json", {200, R"({"build": 9})", true, -1, 3000});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(run_check().has_value());
    // The bound lies between the 300 ms limit and the 3000 ms delay, so it fails if the check
    // waits for the slow answer.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
    EXPECT_EQ(window(), nullptr);
}

TEST_F(AppUpdateTest, NoUsableFeedOrNoNewerBuildShowsNothing) {
    struct Case {
        const char* what;
        int status;
        const char* body;
    };
    // The server error carries a usable body with a newer build, so the status has to be looked at
    // too. A build given as text is refused even though "9" would be newer than 5.
    for (Case c : {Case{"no feed", 404, ""}, Case{"server error", 500, R"({"build": 9})"},
                   Case{"not json", 200, "<html>"}, Case{"not an object", 200, "[9]"},
                   Case{"same build", 200, R"({"build": 5, "pck": "p.zip"})"},
                   Case{"older build", 200, R"({"build": 4})"},
                   Case{"build as text", 200, R"({"build": "9"})"}}) {
        SCOPED_TRACE(c.what);
        http.route("/apk_version.json", {c.status, c.body});
        EXPECT_FALSE(run_check().has_value());
        EXPECT_EQ(window(), nullptr);
    }
    // Without the public address file nothing is asked at all.
    fs::remove(root() / "client/config/server_public.json");
    // Counted before the check, since the cases above have already left their requests in the
    // list.
    const size_t asked = http.targets().size();
    EXPECT_FALSE(run_check().has_value());
    EXPECT_EQ(http.targets().size(), asked);
}

TEST_F(AppUpdateTest, ANewerPackIsDownloadedCheckedPutInPlaceAndMountedAtTheNextStart) {
    // Leftovers of an earlier update are replaced.
    ASSERT_TRUE(Vfs::instance().write_user(Patcher::PACK, "old pack"));
    ASSERT_TRUE(Vfs::instance().write_user(Patcher::SIG, "old sig"));
    ASSERT_TRUE(Vfs::instance().write_user(Patcher::META, R"({"build": 6})"));
    // 3u << 20 is 3145728 bytes of filler. With the default 1000, the sizes in the label would
    // round to 0.0 MB.
    const std::string bytes = make_pack(7, 3, 3u << 20);
    const int64_t half = int64_t(bytes.size() / 2);
    // Announces the full length, sends the first half and holds the rest until release(), so the
    // window can be examined at a known point.
    serve_pack(bytes, {200, "", true, half, 0});

    auto handle = run_check();
    ASSERT_TRUE(handle.has_value());
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(window()->layer(), 120);
    EXPECT_EQ(window()->title()->text(), "Atualizando o jogo");
    EXPECT_EQ(window()->text()->text(), "Baixando a versão nova. Não feche o jogo.");
    ui.update_layout();
    EXPECT_EQ(window()->bar()->size(), (Vec2{280, 18}));
    const FitPanel* panel = nullptr;
    // Climbs from the column to its nearest FitPanel ancestor and ends with null if there is none.
    for (Node* n = window()->column(); n && !panel; n = n->parent())
        panel = dynamic_cast<const FitPanel*>(n);
    ASSERT_NE(panel, nullptr);
    EXPECT_GE(panel->size().x, 320.0f);
    // Half the announced size has come: the bar and the sizes follow.
    const double expect_bar = 100.0 * double(half) / double(bytes.size());
    // Exact equality works because the held server keeps the received count still at `half`. A
    // pack of odd size gives slightly less than 50.
    ASSERT_TRUE(pump([&] { return bar() == expect_bar; })) << bar();
    EXPECT_EQ(info(), TextFormat::fill("%.1f / %.1f MB", double(half) / 1048576.0,
                                       double(bytes.size()) / 1048576.0));
    EXPECT_FALSE(handle->ready());
    // The signature is fetched before the pack.
    const auto targets = http.targets();
    // The first request is the feed itself.
    ASSERT_EQ(targets.size(), 3u);
    EXPECT_EQ(targets[1], "/packs/v7.zip.sig");
    EXPECT_EQ(targets[2], "/packs/v7.zip");

    http.release();
    ASSERT_TRUE(pump([&] { return handle->ready(); }));
    EXPECT_EQ(bar(), 100);
    EXPECT_EQ(info(), "Pronto! Reiniciando o jogo com a versão nova...");
    EXPECT_NE(button("Fechar o jogo"), nullptr);
    EXPECT_EQ(Vfs::instance().read_user(Patcher::PACK).value_or(""), bytes);
    EXPECT_EQ(Vfs::instance().read_user(Patcher::SIG).value_or(""), signature);
    auto meta = JsonIo::parse_object(Vfs::instance().read_user(Patcher::META).value_or(""));
    ASSERT_TRUE(meta.has_value());
    // These are the two values that the signature covers besides the file.
    EXPECT_EQ(JsonIo::dump(*meta), R"({"build":7,"apk_min":3})");
    EXPECT_FALSE(has_user("update/game.zip.part"));
    EXPECT_FALSE(has_user("update/game.zip.sig.part"));

    // 1.5 s after the success the game quits and asks to be started again.
    loop.run_for(1400, 10);
    EXPECT_FALSE(Host::instance().quit_requested());
    // 1400 + 120 makes 1520 ms, just past the 1500 ms delay, so the two checks enclose the moment
    // of quitting.
    loop.run_for(120, 10);
    EXPECT_TRUE(Host::instance().quit_requested());
    EXPECT_TRUE(Host::instance().restart_requested());

    // The next start mounts it.
    Patcher::run(public_key);
    EXPECT_TRUE(Vfs::instance().has_mount());
    // SetUp wrote "app" to this path, so reading "pack" shows that the mounted file hides the
    // app's own.
    EXPECT_EQ(Vfs::instance().read_data("shared/data/note.txt").value_or(""), "pack");
}

TEST_F(AppUpdateTest, TheBarFollowsTheAnnouncedSizeElseTheFeedsHintElseStaysEmpty) {
    struct Case {
        bool announce;
        int hint_parts;  // the feed's size hint in halves of the pack
        bool moves;
    };
    for (Case c :
         {Case{true, 0, true}, Case{false, 0, false}, Case{false, 2, true}, Case{false, 8, true}}) {
        SCOPED_TRACE(testing::Message() << c.announce << " " << c.hint_parts);
        const std::string bytes = make_pack(7, 3);
        const int64_t half = int64_t(bytes.size() / 2);
        const int64_t hint = c.hint_parts * half;
        serve_pack(bytes, {200, "", c.announce, half, 0}, hint);
        auto handle = run_check();
        ASSERT_TRUE(handle.has_value());
        // Without an announced length the hint is the whole: two halves put the bar at 50, eight
        // halves at 100 / 8 = 12.5.
        const int64_t total = c.announce ? int64_t(bytes.size()) : hint;
        if (c.moves) {
            const double expect = 100.0 * double(half) / double(total);
            EXPECT_TRUE(pump([&] { return bar() == expect; })) << bar() << " " << expect;
        } else {
            // Long enough for the bytes to come and the bar to be polled many times.
            pump([] { return false; }, 300);
            // 0 and not -1: the bar is there but has no total to measure against.
            EXPECT_EQ(bar(), 0);
            EXPECT_EQ(info(), "");
        }
        http.release();
        ASSERT_TRUE(pump([&] { return handle->ready(); }));
        // Success fills the bar even when the hint was about four times the real size.
        EXPECT_EQ(bar(), 100);
        // The window leaves the tree only when a frame runs. Without this clean-up, the next case
        // would find the old window, pack and restart request.
        window()->queue_free();
        loop.frame(16);
        Patcher::delete_pack();
        Host::instance().restart_after_quit(false);
    }
}

TEST_F(AppUpdateTest, AFailedDownloadShowsTheCodesInRedAndLetsTheStartGoOn) {
    serve_update();
    // Overrides only the pack's route; its signature is still served, so the 404 comes from the
    // pack.
    http.route("/packs/v7.zip", {404, "missing"});
    auto handle = run_check();
    ASSERT_TRUE(handle.has_value());
    ASSERT_TRUE(pump([&] { return handle->ready(); }));
    EXPECT_EQ(info(), TextFormat::fill(FAILED, 0, 404));
    EXPECT_EQ(window()->info()->theme_color("font_color"), UiKit::RED);
    EXPECT_TRUE(no_update_files());
    Button* go_on = button("Continuar sem atualizar");
    ASSERT_NE(go_on, nullptr);
    // The start has gone on beneath: pressing closes the window over the new screen.
    screen->queue_free();
    SceneTree::instance().root()->add<Control>("NextScreen");
    loop.frame(16);
    ASSERT_NE(window(), nullptr);
    ui.update_layout();
    EXPECT_TRUE(UiTester::click(button("Continuar sem atualizar")));
    loop.frame(16);
    EXPECT_EQ(window(), nullptr);
    EXPECT_FALSE(Host::instance().quit_requested());
}

TEST_F(AppUpdateTest, WithoutItsSignatureThePackIsNotDownloaded) {
    serve_update();
    http.route("/packs/v7.zip.sig", {404, ""});
    auto handle = run_check();
    ASSERT_TRUE(handle.has_value());
    ASSERT_TRUE(pump([&] { return handle->ready(); }));
    // The 404 shown in the window is therefore the signature's.
    EXPECT_EQ(http.hits("/packs/v7.zip"), 0);
    EXPECT_EQ(info(), TextFormat::fill(FAILED, 0, 404));
    EXPECT_NE(button("Continuar sem atualizar"), nullptr);
    EXPECT_TRUE(no_update_files());
}

TEST_F(AppUpdateTest, APackThatDoesNotVerifyNeverReplacesTheOldOne) {
    struct Case {
        const char* what;
        // Receives the fixture through a reference to AppUpdateTest, so the members it uses must
        // be public: C++ does not let a derived test class reach protected ones that way.
        std::function<void(AppUpdateTest&)> spoil;
    };
    const std::vector<Case> cases = {
        {"signed for another build", [](AppUpdateTest& t) { t.serve_pack(t.make_pack(8, 3)); }},
        {"tampered on the way",
         [](AppUpdateTest& t) {
             std::string bytes = t.make_pack(7, 3);
             // XOR with a mask that is not zero always changes the byte, and the length stays the
             // same, so only the signature can tell the difference.
             bytes[bytes.size() / 2] ^= 0x55;
             t.serve_pack(bytes);
         }},
        {"signature of the wrong size",
         [](AppUpdateTest& t) {
             t.serve_update();
             t.http.route("/packs/v7.zip.sig", {200, "short"});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        lines.clear();
        c.spoil(*this);
        auto handle = run_check();
        ASSERT_TRUE(handle.has_value());
        ASSERT_TRUE(pump([&] { return handle->ready(); }));
        EXPECT_TRUE(logged(INVALID));
        // The status is 200 because the transfer itself went well; the refusal has a code of its
        // own.
        EXPECT_EQ(info(), TextFormat::fill(FAILED, AppUpdate::RESULT_INVALID_PACK, 200));
        EXPECT_NE(button("Continuar sem atualizar"), nullptr);
        EXPECT_TRUE(no_update_files());
        window()->queue_free();
        loop.frame(16);
    }
}

TEST_F(AppUpdateTest, AStalledDownloadFailsAfterTheIdleTimeOut) {
    EXPECT_EQ(AppUpdate::Limits{}.idle_timeout_ms, 30000);
    // Sends 100 bytes and then falls silent; release() is not called here.
    serve_update({200, "", true, 100, 0});
    auto handle = run_check();
    ASSERT_TRUE(handle.has_value());
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(pump([&] { return handle->ready(); }));
    // Somewhat less than the 400 ms limit, because the silence may have begun before `start` was
    // taken.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(350));
    EXPECT_EQ(info(), TextFormat::fill(FAILED, int(HttpResult::TIMED_OUT), 200));
    EXPECT_NE(button("Continuar sem atualizar"), nullptr);
    EXPECT_TRUE(no_update_files());
}

TEST_F(AppUpdateTest, EndlessOversizedAndTricklingDownloadsEndAndLetTheStartGoOn) {
    struct Case {
        const char* what;
        LoopbackHttp::Route route;
        size_t filler;
        int64_t hint;  // the feed's size hint
        HttpResult result;
    };
    // The ceiling set below is 150 * 1024 = 153600 bytes, which the 200000 bytes of filler are
    // meant to pass. The last case never falls silent for long, so the idle limit alone would not
    // end it; the minimum rate and the total time are there for that.
    const std::vector<Case> cases = {
        {"endless, no size anywhere",
         {200, "", false, -1, 0, 0, true},
         1000,
         0,
         HttpResult::TOO_LARGE},
        {"endless past the feed's size",
         {200, "", false, -1, 0, 0, true},
         1000,
         2000,
         HttpResult::TOO_LARGE},
        {"announced past the ceiling", {200, "", true}, 200000, 0, HttpResult::TOO_LARGE},
        {"one byte at a time", {200, "", true, -1, 0, 40}, 1000, 0, HttpResult::TIMED_OUT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppUpdate::Limits bounds{2000, 400, public_key};
        bounds.max_pack_bytes = 150 * 1024;
        bounds.min_bytes_per_s = 1000;
        // With 1000 bytes per second, a window of 300 ms works out at 300 bytes.
        bounds.rate_window_ms = 300;
        bounds.download_timeout_ms = 3000;
        AppUpdate::set_limits(bounds);
        serve_pack(make_pack(7, 3, c.filler), c.route, c.hint);
        auto handle = run_check();
        ASSERT_TRUE(handle.has_value());
        // Offered from the start: a download that crawls never holds the start.
        EXPECT_NE(button("Continuar sem atualizar"), nullptr);
        // Longer than the usual 5000 ms, to leave room beyond the 3000 ms allowed for a whole
        // download.
        ASSERT_TRUE(pump([&] { return handle->ready(); }, 8000));
        EXPECT_EQ(info(), TextFormat::fill(FAILED, int(c.result), 200));
        EXPECT_TRUE(no_update_files());
        window()->queue_free();
        loop.frame(16);
    }
}

TEST_F(AppUpdateTest, GoingOnWhileTheDownloadRunsEndsItAndClosesTheWindow) {
    serve_update({200, "", true, 100, 0});
    auto handle = run_check();
    ASSERT_TRUE(handle.has_value());
    pump([] { return false; }, 100);
    ASSERT_FALSE(handle->ready());
    ui.update_layout();
    EXPECT_TRUE(UiTester::click(button("Continuar sem atualizar")));
    // Ready straight after the click, before another frame runs; the window itself goes with the
    // next frame.
    EXPECT_TRUE(handle->ready());
    loop.frame(16);
    EXPECT_EQ(window(), nullptr);
    // Lets the rest of the pack flow after the cancel, then waits 200 ms to show that late bytes
    // are not installed and no restart follows.
    http.release();
    pump([] { return false; }, 200);
    EXPECT_FALSE(has_user("update/game.zip"));
    EXPECT_FALSE(Host::instance().quit_requested());
}

TEST_F(AppUpdateTest, ADownloadThatCannotStartStillLetsTheStartGoOn) {
    // The space in the pack's path keeps the request from being made.
    serve_feed(R"({"build": 7, "pck": "packs/v 7.zip"})");
    auto handle = run_check();
    ASSERT_TRUE(handle.has_value());
    ASSERT_TRUE(pump([&] { return handle->ready(); }));
    EXPECT_EQ(info(), "Não foi possível começar o download.");
    EXPECT_NE(button("Continuar sem atualizar"), nullptr);
    // Only the feed was asked for, neither the signature nor the pack.
    EXPECT_EQ(http.targets().size(), 1u);
}

TEST_F(AppUpdateTest, ABuildThatNeedsANewAppPointsToItsPageAndHoldsTheStart) {
    struct Case {
        const char* what;
        const char* feed;
    };
    // The second feed does name a pack, but its apk_min of 6 is above this app's build 5, so it is
    // treated like a feed without one.
    for (Case c : {Case{"no pack", R"({"build": 7})"},
                   Case{"pack for newer apps", R"({"build": 7, "pck": "p.zip", "apk_min": 6})"}}) {
        SCOPED_TRACE(c.what);
        opened.clear();
        serve_feed(c.feed);
        auto handle = run_check();
        ASSERT_TRUE(handle.has_value());
        ASSERT_NE(window(), nullptr);
        EXPECT_EQ(window()->title()->text(), "Atualização disponível");
        // Nothing is downloaded in this form of the window, so it has no bar.
        EXPECT_EQ(window()->bar(), nullptr);
        Button* update = button("Atualizar agora");
        ASSERT_NE(update, nullptr);
        EXPECT_EQ(update->theme_color("font_color"), UiKit::GREEN);
        ui.update_layout();
        EXPECT_TRUE(UiTester::click(update));
        EXPECT_EQ(opened, std::vector<std::string>{"http://" + http.host() + "/baixar"});
        // The window cannot be closed and the start never goes on.
        loop.run_for(5000, 50);
        // Still not ready after 100 frames of 50 ms, even though the button was pressed.
        EXPECT_FALSE(handle->ready());
        EXPECT_NE(window(), nullptr);
        EXPECT_EQ(http.hits("/p.zip"), 0);
        // The window does not go away by itself, so it is freed by hand before the next case.
        window()->queue_free();
        loop.frame(16);
    }
}
