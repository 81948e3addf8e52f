// The boot screen's road on the manual clock: world read ahead, update check, credit, notice,
// intro comic, sign-in; with the update check against a loopback feed where it applies.
#include "client/scenes/boot/boot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/core/account.h"
#include "client/core/app_update.h"
#include "client/core/patcher.h"
#include "client/core/screen_registry.h"
#include "client/core/screen_resource.h"
#include "client/core/update_window.h"
#include "client/scenes/boot/intro_comic.h"
#include "client/scenes/boot/opening_notes.h"
#include "client/scenes/login/login.h"
#include "client/scenes/screens.h"
#include "client/scripts/sound.h"
#include "engine/core/scene_tree.h"
#include "engine/core/scheduler.h"
#include "engine/host/host.h"
#include "engine/io/background_loader.h"
#include "engine/io/file_signature.h"
#include "engine/io/vfs.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_tester.h"
#include "tests/client/core/data_root_fixture.h"
#include "tests/client/core/screen_stubs.h"
#include "tests/support/loopback_http.h"
#include "tests/support/test_loop.h"
#include "tests/support/zip_writer.h"

namespace {

// Waits are multiples of this step: 2480 ms is 248 frames.
constexpr int64_t FRAME_MS = 10;
const char* SEARCHING = "Procurando atualizações…";
const char* CONNECTING = "Conectando…";

class BootTest : public DataRootFixture {
  protected:
    void SetUp() override {
        DataRootFixture::SetUp();
        // Build 5 is the running build that the feeds are measured against: a feed naming 5 brings
        // no update, one naming 7 does. Both config files are written before Patcher::run so that
        // they are in place when it works.
        write_file("client/config/build.json", R"({"build": 5})");
        write_file("client/config/server_public.json",
                   R"({"scheme": "http", "host": ")" + http.host() + R"("})");
        Patcher::run("");
        ui.set_screen_size({640, 360});
        Sound::reset();
        // Without these flags the boot screen behaves as on a first start, showing notice and
        // comic. Tests for a later start write the flag themselves.
        Vfs::instance().remove_user(OpeningNotes::SEEN_PATH);
        Vfs::instance().remove_user(IntroComic::SEEN_PATH);
        ScreenRegistry::instance().clear();
        stubs.install();
        // Boot is registered as the real class, while the sign-in screen stays a stub that counts
        // how often it is built.
        ScreenRegistry::instance().add(
            std::string(Account::BOOT_SCENE),
            {[](std::shared_ptr<ScreenResource>) -> std::unique_ptr<Node> {
                 return std::make_unique<Boot>();
             },
             nullptr});
        // The world entry has a resource loader as well as a builder. The loader merely counts its
        // calls, which shows that the world is read ahead without opening it.
        ScreenRegistry::instance().add(
            std::string(Account::WORLD_SCENE),
            {[](std::shared_ptr<ScreenResource>) { return std::make_unique<Node>("WorldStub"); },
             [this]() -> std::shared_ptr<ScreenResource> {
                 ++world_reads;
                 return std::make_shared<ScreenResource>();
             }});
        // The features are saved before they are cleared, so teardown can give back exactly what
        // was there.
        old_features = Host::instance().features();
        Host::instance().set_features({});
    }
    void TearDown() override {
        // The loader stops first because the world's read callback captures this fixture; it must
        // not run while the registry and the members go away. The rest undoes what single tests
        // set: limits, features, the restart request, the downloaded pack and the seen flags.
        BackgroundLoader::instance().stop();
        Account::reset();
        ScreenRegistry::instance().clear();
        AppUpdate::set_limits({});
        Host::instance().set_features(old_features);
        Host::instance().restart_after_quit(false);
        Patcher::delete_pack();
        Vfs::instance().remove_user(OpeningNotes::SEEN_PATH);
        Vfs::instance().remove_user(IntroComic::SEEN_PATH);
        Sound::reset();
        DataRootFixture::TearDown();
    }

    // The screen is fetched after one frame, once the change asked for by go() has taken place.
    // Calling this again later starts a second boot and points `boot` at the new screen.
    void open_boot() {
        Account::instance().go(std::string(Account::BOOT_SCENE));
        loop.frame(FRAME_MS);
        boot = dynamic_cast<Boot*>(Account::instance().current_screen());
        ASSERT_NE(boot, nullptr);
    }
    std::string status() const { return boot->status()->text(); }
    // What the boot screen shows over its splash: "notes", "comic" or "".
    std::string step() const {
        for (size_t i = 0; i < boot->child_count(); ++i) {
            Node* n = boot->child(i);
            if (n->is_queued_for_deletion()) continue;
            if (dynamic_cast<OpeningNotes*>(n)) return "notes";
            if (dynamic_cast<IntroComic*>(n)) return "comic";
        }
        return "";
    }
    OpeningNotes* notes() const { return boot->find_child_as<OpeningNotes>("OpeningNotes", false); }
    // Runs frames of the manual clock, waiting on other threads between them.
    bool pump(const std::function<bool()>& pred, int64_t real_ms = 5000) {
        // The deadline runs on real time while the game runs on the manual clock, because network
        // and loader threads need real time to answer. Each turn still advances the game by 10 ms,
        // however long the wait took.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(real_ms);
        while (std::chrono::steady_clock::now() < until) {
            // Testing before the frame means a condition that already holds costs no game time,
            // which keeps later timing checks exact.
            if (pred()) return true;
            Scheduler::instance().wait_for_post(2);
            loop.frame(FRAME_MS);
        }
        // A last look after the deadline counts a condition that came true in the final frame.
        return pred();
    }
    void skip_comic() {
        // The comic may have been built in the frame just run, so its button needs a layout before
        // it can be hit.
        ui.update_layout();
        auto* skip = dynamic_cast<Button*>(UiTester::find_by_name("Pular", boot));
        ASSERT_NE(skip, nullptr);
        ASSERT_TRUE(UiTester::click(skip));
    }
    UpdateWindow* window() const {
        // The update window hangs from the root and not from the boot screen, which is why it can
        // outlive the change to the sign-in screen.
        return SceneTree::instance().root()->find_child_as<UpdateWindow>("UpdateWindow", false);
    }

    TestLoop loop;
    UiRoot& ui = UiRoot::instance();
    LoopbackHttp http;
    ScreenStubs stubs;
    // Usable while the boot screen is alive. Once the sign-in screen has replaced it, checks go
    // through Account, and status(), step() and notes() must not be called.
    Boot* boot = nullptr;
    // Atomic because the loader callback may run on another thread while pump() reads the count.
    std::atomic<int> world_reads{0};
    std::vector<std::string> old_features;
};

}  // namespace

TEST_F(BootTest, TheRoadGoesCheckCreditNoticeComicThenSignIn) {
    open_boot();
    // The world screen is read ahead from the first frame on.
    EXPECT_TRUE(Account::instance().world_loading() || Account::instance().world_cached());
    EXPECT_TRUE(pump([&] { return world_reads.load() == 1; }));
    // No update applies to this build: the check is over at once and its status is gone.
    EXPECT_EQ(status(), "");
    EXPECT_EQ(step(), "notes");
    EXPECT_TRUE(notes()->showing_credit());

    // The credit stays 2.5 s, then the notice stays until it is read.
    loop.run_for(2480, FRAME_MS);
    // The credit is bracketed: still there after 2480 ms, gone after 2480 + 30 = 2510 ms.
    EXPECT_TRUE(notes()->showing_credit());
    loop.run_for(30, FRAME_MS);
    EXPECT_FALSE(notes()->showing_credit());
    // Ten seconds is far beyond the credit's time, so a notice still standing shows that it has no
    // timeout of its own.
    loop.run_for(10000, 100);
    EXPECT_EQ(step(), "notes");
    EXPECT_EQ(status(), "");
    ui.update_layout();
    ASSERT_TRUE(UiTester::click(dynamic_cast<Button*>(UiTester::find_by_name("Continuar", boot))));
    loop.frame(FRAME_MS);
    // Reading the notice stores the flag at once, before the comic has ended, so leaving during
    // the comic would not bring the notice back.
    EXPECT_EQ(Vfs::instance().read_user(OpeningNotes::SEEN_PATH).value_or(""), "1");

    // Then the comic, and the sign-in screen once it has finished.
    EXPECT_EQ(step(), "comic");
    EXPECT_EQ(status(), "");
    loop.run_for(500, FRAME_MS);
    EXPECT_EQ(Account::instance().current_path(), Account::BOOT_SCENE);
    skip_comic();
    // The status of the boot screen's last moment, seen just before the sign-in screen
    // replaces it at the end of the frame.
    std::string last_status;
    // Queued before the frame so that it runs inside it. After the frame the old screen is
    // replaced and its label can no longer be read.
    SceneTree::instance().defer([&] { last_status = status(); });
    loop.frame(FRAME_MS);
    EXPECT_EQ(last_status, CONNECTING);
    EXPECT_EQ(Account::instance().current_path(), Account::LOGIN_SCENE);
    EXPECT_EQ(stubs.built[std::string(Account::LOGIN_SCENE)], 1);
}

TEST_F(BootTest, ANoticeReadOnceLeavesOnlyTheCreditAndAPressCutsItShort) {
    // The flag has to be stored before the boot screen opens for the notice to be left out.
    Vfs::instance().write_user(OpeningNotes::SEEN_PATH, "1");
    open_boot();
    EXPECT_EQ(step(), "notes");
    // 300 ms is far short of the credit's 2.5 s, so the comic that follows can come only from the
    // press.
    loop.run_for(300, FRAME_MS);
    UiTester::click_at({20, 20});
    loop.frame(FRAME_MS);
    EXPECT_EQ(step(), "comic");
    skip_comic();
    loop.frame(FRAME_MS);
    EXPECT_EQ(Account::instance().current_path(), Account::LOGIN_SCENE);
}

TEST_F(BootTest, ASecondStartShowsOnlyTheCreditThenSignsIn) {
    // The first start reads the notice and skips the comic, which leaves both flags.
    open_boot();
    // 2600 ms carries the first start past the credit to the notice, where the button waits to be
    // clicked.
    loop.run_for(2600, FRAME_MS);
    ui.update_layout();
    ASSERT_TRUE(UiTester::click(dynamic_cast<Button*>(UiTester::find_by_name("Continuar", boot))));
    loop.frame(FRAME_MS);
    skip_comic();
    loop.frame(FRAME_MS);
    ASSERT_EQ(Account::instance().current_path(), Account::LOGIN_SCENE);
    EXPECT_TRUE(IntroComic::seen());

    // The next start: the credit for its 2.5 s, no notice, no comic, the sign-in screen.
    open_boot();
    EXPECT_EQ(step(), "notes");
    loop.run_for(2480, FRAME_MS);
    EXPECT_EQ(step(), "notes");
    // A comic or a notice would hold the boot screen; the sign-in replaces it at once.
    loop.run_for(40, FRAME_MS);
    // 2480 + 40 = 2520 ms leaves about two frames after the credit for the hand-over, too little
    // for a further step to be shown and dismissed.
    EXPECT_EQ(Account::instance().current_path(), Account::LOGIN_SCENE);
}

TEST_F(BootTest, TheStatusSearchesOnlyWhileTheFeedIsAsked) {
    // With these features the update check applies; with the empty set from the setup it is over
    // at once.
    Host::instance().set_features({"android", "public"});
    http.route("/apk_version.json", {200, R"({"build": 5})", true, -1, 300});
    open_boot();
    // Read after the first frame, while the feed's answer is still outstanding. The road must not
    // have begun yet.
    EXPECT_EQ(status(), SEARCHING);
    EXPECT_EQ(step(), "");
    ASSERT_TRUE(pump([&] { return step() == "notes"; }));
    EXPECT_EQ(status(), "");
    EXPECT_EQ(http.hits("/apk_version.json"), 1);
}

TEST_F(BootTest, AnUpdateDownloadHoldsTheRoadUntilItEndsAndItsWindowStaysAbove) {
    Host::instance().set_features({"android", "public"});
    auto [public_key, secret_key] = FileSignature::generate_keypair();
    // The limits carry the public half of a key pair made for this test, so a pack signed with its
    // secret half passes the signature check.
    AppUpdate::set_limits({2000, 2000, public_key});
    const auto pack_file = root() / "pack.zip";
    ASSERT_TRUE(ZipWriter::write(pack_file, {{"shared/data/note.txt", std::string(5000, 'p')}}));
    const std::string bytes = Vfs::read_file(pack_file).value_or("");
    http.route("/apk_version.json", {200, R"({"build": 7, "pck": "g.zip", "apk_min": 1})"});
    http.route("/g.zip", {200, bytes, true, 100, 0});
    // The signature covers the pack together with a suffix made from 7 and 1, the feed's build and
    // apk_min. If the feed above changes, these two numbers must change with it.
    http.route(
        "/g.zip.sig",
        {200,
         FileSignature::sign(pack_file, Patcher::signed_suffix(7, 1), secret_key).value_or("")});
    open_boot();
    ASSERT_TRUE(pump([&] { return window() != nullptr; }));
    // While the download runs the status is empty and nothing else starts.
    pump([] { return false; }, 200);
    // The pump before this has a condition that never holds, so it spends its full 200 ms running
    // frames. A step that started too early would show up here.
    EXPECT_EQ(status(), "");
    EXPECT_EQ(step(), "");

    // The pack's route holds the download open until this call, which makes the middle of a
    // download a state the test can inspect.
    http.release();
    ASSERT_TRUE(pump([&] { return step() == "notes"; }));
    EXPECT_EQ(status(), "");
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(window()->info()->text(), "Pronto! Reiniciando o jogo com a versão nova...");
    EXPECT_TRUE(Vfs::instance().user_exists(Patcher::PACK));
}

TEST_F(BootTest, ANewAppWindowStopsTheRoad) {
    Host::instance().set_features({"android", "public"});
    // The feed names a newer build but no pack, so there is nothing to download and the window
    // stays.
    http.route("/apk_version.json", {200, R"({"build": 7})"});
    open_boot();
    ASSERT_TRUE(pump([&] { return window() != nullptr; }));
    // 20 s in 200 coarse frames, well past the credit's time, shows that the window does not give
    // way by itself.
    loop.run_for(20000, 100);
    EXPECT_EQ(step(), "");
    EXPECT_EQ(status(), "");
    EXPECT_EQ(Account::instance().current_path(), Account::BOOT_SCENE);
}

TEST_F(BootTest, TheProgramsScreensOpenAtTheBootScreenAndReachTheSignInScreen) {
    // The stubs are dropped so that the program's own registrations are what the test walks
    // through.
    ScreenRegistry::instance().clear();
    Screens::install();
    // The program opens the first of these that is registered.
    ASSERT_TRUE(ScreenRegistry::instance().has(Account::BOOT_SCENE));
    Vfs::instance().write_user(OpeningNotes::SEEN_PATH, "1");
    open_boot();
    EXPECT_EQ(step(), "notes");
    loop.run_for(2600, FRAME_MS);
    EXPECT_EQ(step(), "comic");
    skip_comic();
    loop.run_for(50, FRAME_MS);
    EXPECT_EQ(Account::instance().current_path(), Account::LOGIN_SCENE);
    // The cast proves that the real sign-in screen was built, which the path alone would not show.
    EXPECT_NE(dynamic_cast<Login*>(Account::instance().current_screen()), nullptr);
}

TEST_F(BootTest, AfterAFailedDownloadTheRoadGoesOnBeneathTheWindowWhichClosesOverSignIn) {
    Host::instance().set_features({"android", "public"});
    http.route("/apk_version.json", {200, R"({"build": 7, "pck": "g.zip", "apk_min": 1})"});
    // The signature request fails with 500, so the download cannot complete.
    http.route("/g.zip.sig", {500, ""});
    // The notice waits for a press, and the update window takes every press. Marking it as read
    // lets the road go on unaided.
    Vfs::instance().write_user(OpeningNotes::SEEN_PATH, "1");
    open_boot();
    ASSERT_TRUE(pump([&] { return step() == "notes"; }));
    ASSERT_NE(window(), nullptr);
    loop.run_for(2600, FRAME_MS);
    EXPECT_EQ(step(), "comic");
    // The window takes every press meanwhile; the comic ends by itself.
    ui.update_layout();
    EXPECT_FALSE(UiTester::click(dynamic_cast<Button*>(UiTester::find_by_name("Pular", boot))));
    ASSERT_TRUE(
        loop.run_until([&] { return Account::instance().current_path() == Account::LOGIN_SCENE; },
                       10000, FRAME_MS));
    ASSERT_NE(window(), nullptr);
    ui.update_layout();
    // The button is looked up inside the window, which is still there after the screen beneath has
    // changed.
    auto* go_on =
        dynamic_cast<Button*>(UiTester::find_by_name("Continuar sem atualizar", window()));
    ASSERT_NE(go_on, nullptr);
    ASSERT_TRUE(UiTester::click(go_on));
    loop.frame(FRAME_MS);
    EXPECT_EQ(window(), nullptr);
    EXPECT_EQ(Account::instance().current_path(), Account::LOGIN_SCENE);
}
