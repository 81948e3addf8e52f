// Account without a server: the loading cover and its two stages on the manual clock, and the
// screen switches with the world's resource read ahead, on the spot, kept and failed.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "client/core/account.h"
#include "client/core/loading_overlay.h"
#include "client/core/screen_registry.h"
#include "client/core/screen_resource.h"
#include "engine/app/application.h"
#include "engine/core/clock.h"
#include "engine/core/scene_tree.h"
#include "engine/io/background_loader.h"
#include "engine/ui/button.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_tester.h"
#include "tests/client/core/screen_stubs.h"
#include "tests/support/test_loop.h"

namespace {

constexpr const char* LOADING = "Carregando...";
constexpr const char* SLOW = "Sem resposta do servidor.\nTentando de novo...";

class AccountLoading : public testing::Test {
  protected:
    void SetUp() override {
        UiRoot::instance().set_screen_size({640, 360});
        ScreenRegistry::instance().clear();
        stubs.install();
    }
    void TearDown() override {
        release = true;
        BackgroundLoader::instance().stop();
        Account::reset();
        ScreenRegistry::instance().clear();
    }

    // A world entry whose loader counts its runs and the threads they ran on, optionally
    // failing on the given run (1 = the first) and waiting for `release` when `hold` is set.
    void register_world(int fail_on_run = 0, bool fail_by_throwing = true) {
        ScreenRegistry::instance().add(
            std::string(Account::WORLD_SCENE),
            {[this](std::shared_ptr<ScreenResource> r) -> std::unique_ptr<Node> {
                 built_with.push_back(r);
                 return std::make_unique<Node>("WorldStub");
             },
             [this, fail_on_run, fail_by_throwing]() -> std::shared_ptr<ScreenResource> {
                 const int run = ++loader_runs;
                 if (std::this_thread::get_id() != main_thread) worker_runs++;
                 while (hold && !release)
                     std::this_thread::sleep_for(std::chrono::milliseconds(1));
                 if (run == fail_on_run) {
                     if (fail_by_throwing) throw std::runtime_error("disco");
                     return nullptr;
                 }
                 return std::make_shared<ScreenResource>();
             }});
    }

    // Frames without moving the clock, waiting on the workers between them.
    bool run_until_real(const std::function<bool()>& pred, int64_t real_ms = 5000) {
        return loop.run_until_real(pred, real_ms);
    }

    TestLoop loop;
    ScreenStubs stubs;
    Account& account = Account::instance();
    const std::thread::id main_thread = std::this_thread::get_id();
    std::atomic<int> loader_runs{0};
    std::atomic<int> worker_runs{0};
    std::atomic<bool> hold{false};
    std::atomic<bool> release{false};
    std::vector<std::shared_ptr<ScreenResource>> built_with;
};

// Runs frames of 10 ms until `ms` have passed since `from`.
void run_to(TestLoop& loop, int64_t from, int64_t ms) {
    while (Clock::ticks_ms() < from + ms)
        loop.frame(10);
}

}  // namespace

TEST_F(AccountLoading, TheCoverShowsItsTwoStagesOnTime) {
    const int64_t t0 = Clock::ticks_ms();
    account.show_loading();
    LoadingOverlay* o = account.loading_overlay();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->layer(), 100);
    EXPECT_TRUE(account.is_loading());
    EXPECT_EQ(o->label()->text(), LOADING);
    EXPECT_FALSE(o->back_button()->is_visible());

    run_to(loop, t0, 9990);
    EXPECT_EQ(o->label()->text(), LOADING);
    run_to(loop, t0, 10010);
    EXPECT_EQ(o->label()->text(), SLOW);
    EXPECT_FALSE(o->back_button()->is_visible());
    run_to(loop, t0, 24990);
    EXPECT_FALSE(o->back_button()->is_visible());
    run_to(loop, t0, 25010);
    EXPECT_TRUE(o->back_button()->is_visible());
    EXPECT_TRUE(account.is_loading());

    // The way back hides the cover and opens the boot screen at the end of the frame.
    ASSERT_TRUE(UiTester::click(o->back_button()));
    EXPECT_FALSE(account.is_loading());
    loop.frame();
    EXPECT_EQ(account.current_path(), Account::BOOT_SCENE);
}

TEST_F(AccountLoading, StagesOfAnEarlierShowingChangeNothing) {
    const int64_t t0 = Clock::ticks_ms();
    account.show_loading();
    LoadingOverlay* o = account.loading_overlay();
    run_to(loop, t0, 5000);
    account.hide_loading();
    EXPECT_FALSE(account.is_loading());
    account.show_loading();
    const int64_t t1 = Clock::ticks_ms();

    run_to(loop, t0, 10010);  // the first showing's 10 s
    EXPECT_EQ(o->label()->text(), LOADING);
    run_to(loop, t1, 10010);
    EXPECT_EQ(o->label()->text(), SLOW);
    run_to(loop, t0, 25010);  // the first showing's 25 s
    EXPECT_FALSE(o->back_button()->is_visible());
    run_to(loop, t1, 25010);
    EXPECT_TRUE(o->back_button()->is_visible());

    // A showing again starts over: its text and a hidden way back.
    account.show_loading();
    EXPECT_EQ(o->label()->text(), LOADING);
    EXPECT_FALSE(o->back_button()->is_visible());
}

TEST_F(AccountLoading, AHiddenCoverStaysAsItWasAndLetsThePointerThrough) {
    const int64_t t0 = Clock::ticks_ms();
    account.show_loading();
    LoadingOverlay* o = account.loading_overlay();
    const Vec2 middle{320, 300};
    UiRoot::instance().update_layout();
    // Over the whole window and taking every press.
    EXPECT_EQ(UiRoot::instance().control_at(middle), o->cover());
    EXPECT_EQ(o->cover()->color(), Color(0, 0, 0, 1));

    run_to(loop, t0, 5000);
    account.hide_loading();
    run_to(loop, t0, 26000);
    EXPECT_FALSE(account.is_loading());
    EXPECT_EQ(o->label()->text(), LOADING);
    EXPECT_FALSE(o->back_button()->is_visible());
    UiRoot::instance().update_layout();
    EXPECT_EQ(UiRoot::instance().control_at(middle), nullptr);
}

TEST_F(AccountLoading, OtherScreensReplaceTheCurrentOneAtTheEndOfTheFrameAndTheLastGoWins) {
    account.go(std::string(Account::LOGIN_SCENE));
    EXPECT_EQ(account.current_screen(), nullptr);
    loop.frame();
    Node* login = account.current_screen();
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->name(), Account::LOGIN_SCENE);
    EXPECT_EQ(login->parent(), SceneTree::instance().root());
    const auto login_life = login->lifetime().watch();

    account.go(std::string(Account::CREATE_SCENE));
    account.go(std::string(Account::CITY_SCENE));
    loop.frame();
    EXPECT_EQ(account.current_path(), Account::CITY_SCENE);
    EXPECT_TRUE(login_life.expired());
    EXPECT_EQ(stubs.built[std::string(Account::CREATE_SCENE)], 0);

    // A path nobody registered leaves the screen as it is.
    account.go("client/scenes/nowhere/nowhere");
    loop.frame();
    EXPECT_EQ(account.current_path(), Account::CITY_SCENE);
}

TEST_F(AccountLoading, TheWorldBeforeAnyPreloadLoadsOnTheSpotAfterTheCoverWasDrawn) {
    register_world();
    account.go(std::string(Account::WORLD_SCENE));
    EXPECT_TRUE(account.is_loading());
    // The frame that shows the cover ends first; the switch comes in the frame after it.
    loop.frame();
    EXPECT_EQ(account.current_screen(), nullptr);
    loop.frame();
    EXPECT_EQ(account.current_path(), Account::WORLD_SCENE);
    EXPECT_EQ(loader_runs, 1);
    EXPECT_EQ(worker_runs, 0);
    EXPECT_TRUE(account.world_cached());
    // The cover stays until the world screen itself hides it.
    EXPECT_TRUE(account.is_loading());

    // The next zone reuses the kept resource on a fresh screen.
    const auto first = account.current_screen()->lifetime().watch();
    account.go(std::string(Account::WORLD_SCENE));
    loop.frame();
    loop.frame();
    EXPECT_TRUE(first.expired());
    EXPECT_EQ(loader_runs, 1);
    ASSERT_EQ(built_with.size(), 2u);
    EXPECT_NE(built_with[0], nullptr);
    EXPECT_EQ(built_with[0], built_with[1]);

    // Nothing more to read ahead once it is kept.
    account.preload_world();
    EXPECT_FALSE(account.world_loading());
}

TEST_F(AccountLoading, TheWorldWaitsForAPreloadStillRunningOnTheWorkers) {
    register_world();
    hold = true;
    account.preload_world();
    EXPECT_TRUE(account.world_loading());
    account.preload_world();  // a second call while it runs starts nothing
    account.go(std::string(Account::WORLD_SCENE));
    run_until_real([] { return false; }, 200);  // the loader is held meanwhile
    EXPECT_EQ(account.current_screen(), nullptr);

    release = true;
    ASSERT_TRUE(run_until_real([&] { return account.current_screen() != nullptr; }));
    EXPECT_EQ(account.current_path(), Account::WORLD_SCENE);
    EXPECT_EQ(loader_runs, 1);
    EXPECT_EQ(worker_runs, 1);
    EXPECT_FALSE(account.world_loading());
    EXPECT_TRUE(account.world_cached());
}

TEST_F(AccountLoading, AFailedPreloadIsReplacedByALoadOnTheSpot) {
    for (bool throwing : {true, false}) {
        SCOPED_TRACE(throwing ? "the loader throws" : "the loader gives nothing");
        Account::reset();
        loader_runs = 0;
        worker_runs = 0;
        register_world(/*fail_on_run=*/1, throwing);
        Account& a = Account::instance();
        a.preload_world();
        ASSERT_TRUE(run_until_real([&] { return !a.world_loading(); }));
        EXPECT_FALSE(a.world_cached());
        EXPECT_EQ(worker_runs, 1);

        a.go(std::string(Account::WORLD_SCENE));
        ASSERT_TRUE(run_until_real([&] { return a.current_screen() != nullptr; }));
        EXPECT_EQ(loader_runs, 2);
        EXPECT_EQ(worker_runs, 1);  // the second run was on the spot
        EXPECT_TRUE(a.world_cached());
    }
}

TEST_F(AccountLoading, AGoElsewhereWhileTheWorldWaitsCancelsTheWorld) {
    register_world();
    account.go(std::string(Account::WORLD_SCENE));
    account.go(std::string(Account::LOGIN_SCENE));
    loop.frame();
    loop.frame();
    loop.frame();
    EXPECT_EQ(account.current_path(), Account::LOGIN_SCENE);
    EXPECT_TRUE(built_with.empty());
}

TEST_F(AccountLoading, InAWindowTheWorldIsBuiltOnlyAfterAFrameWithTheCoverWasDrawn) {
    int drawn = 0;
    std::vector<int> drawn_when_built;
    ScreenRegistry::instance().add(std::string(Account::WORLD_SCENE),
                                   {[&](std::shared_ptr<ScreenResource>) -> std::unique_ptr<Node> {
                                        drawn_when_built.push_back(drawn);
                                        return std::make_unique<Node>("WorldStub");
                                    },
                                    nullptr});
    Application app;
    Application::Options options;
    options.width = 320;
    options.height = 180;
    options.frames = 4;
    options.screenshot =
        (std::filesystem::temp_directory_path() / "veldrun-account-cover.png").string();
    const int code = app.run(options, [&] {
        app.frame_drawn.connect([&] { ++drawn; });
        account.go(std::string(Account::WORLD_SCENE));
    });
    std::filesystem::remove(options.screenshot);
    if (code != 0) GTEST_SKIP() << "no window could be opened";
    ASSERT_EQ(drawn_when_built.size(), 1u);
    EXPECT_EQ(drawn_when_built[0], 1);
}
