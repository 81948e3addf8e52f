// A zone change as the player lives it: from the server's "ZONE_TRANSFER" to the own figure
// drawn on the new zone's world screen, the stand-in's local world serving over loopback and
// the frame drawn by the null renderer. The player goes back and forth between the city and
// the mountain village; the game clock follows the real one, so the loading cover keeps its
// shortest showing. Reported beside it: when the cover went. Fails when a change did not end
// with the own figure drawn in the other zone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "bench/sample_data.h"
#include "client/core/account.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/screen_registry.h"
#include "client/scenes/screens.h"
#include "client/scenes/world/player_view.h"
#include "client/scenes/world/world.h"
#include "engine/core/clock.h"
#include "engine/core/scene_tree.h"
#include "engine/core/scheduler.h"
#include "engine/host/host.h"
#include "engine/render/null_renderer.h"
#include "engine/scene/canvas_frame.h"
#include "engine/ui/ui_root.h"
#include "tests/client/core/screen_stubs.h"
#include "tests/standin/standin_server.h"
#include "tools/standin_server/local_world.h"

namespace {

using Steady = std::chrono::steady_clock;

// The main loop of the program, headless: posts from the network, the game clock moved by the
// real time gone, the tree stepped and drawn.
struct Frames {
    NullRenderer renderer;
    CanvasFrame canvas;
    FrameInfo info;
    Steady::time_point last = Steady::now();

    Frames() {
        info.physical_size = {640, 360};
        info.scale = 1.0f;
    }
    void one() {
        Scheduler::instance().wait_for_post(1);
        const auto now = Steady::now();
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count();
        if (ms > 0) {
            Clock::advance(ms);
            last = now;
        }
        SceneTree::instance().step(static_cast<double>(ms) / 1000.0);
        canvas.render(SceneTree::instance().root(), renderer, info);
    }
    // Frames until pred holds after a drawn frame, or the real time runs out.
    bool until(const std::function<bool()>& pred, int64_t real_ms = 20000) {
        const auto end = Steady::now() + std::chrono::milliseconds(real_ms);
        while (Steady::now() < end) {
            one();
            if (pred()) return true;
        }
        return false;
    }
};

World* world_screen() {
    return dynamic_cast<World*>(Account::instance().current_screen());
}

// The own figure of that world screen, when it stands in the drawn tree.
const PlayerView* own_figure(const World* w) {
    if (!w) return nullptr;
    const auto it = w->views().find(Net::instance().my_session_id());
    if (it == w->views().end() || !it->second->is_inside_tree() ||
        !it->second->is_visible_in_tree())
        return nullptr;
    return it->second;
}

void BM_ZoneTransfer(benchmark::State& state) {
    load_sample_data();
    auto server = std::make_unique<StandinServer>();
    server->set_token_lifetimes(3600, 7200);
    Clock::set_wall_ms(server->now_s() * 1000);
    Host::instance().set_env("QX_PORT", std::to_string(server->port()));
    Host::instance().set_env("QX_HOST", "127.0.0.1");
    Lang::instance().start();
    Net::reset();
    Net& net = Net::instance();
    LocalWorld local;
    server->set_canned_reply("inventory_get", R"({"ok":true,"items":[]})");
    local.install(*server);
    server->on_join(
        [&](const StandinServer::JoinRequest& join) { return local.welcome(*server, join); });
    Clock::set_manual(0);
    UiRoot::instance().reset();
    SceneTree::instance().reset();
    UiRoot::instance().set_screen_size({640, 360});
    ScreenRegistry::instance().clear();
    ScreenStubs stubs;
    stubs.install();
    Screens::install();
    Account& account = Account::instance();
    Frames frames;
    auto cleanup = [&] {
        Account::reset();
        SceneTree::instance().reset();
        UiRoot::instance().reset();
        ScreenRegistry::instance().clear();
        Net::reset();
        server.reset();
        Host::instance().clear_env_overrides();
        Lang::instance().reset();
    };

    auto login = net.login_guest();
    if (!frames.until([&] { return login.done(); }) || !login.result().empty()) {
        state.SkipWithError("the guest did not sign in");
        return cleanup();
    }
    account.draft["name"] = "Ana";
    auto created = account.create_in_city("porto");
    if (!frames.until([&] { return created.done(); }) || !jbool(created.result(), "ok")) {
        state.SkipWithError("the character was not made");
        return cleanup();
    }
    account.show_loading();
    account.go(std::string(Account::WORLD_SCENE));
    if (!frames.until([&] { return own_figure(world_screen()) && !account.is_loading(); })) {
        state.SkipWithError("the first zone was not entered");
        return cleanup();
    }

    std::string zone = LocalWorld::ZONE_ID;
    double cover_ms = 0;
    int64_t changes = 0;
    for (auto _ : state) {
        const std::string next = zone == LocalWorld::ZONE_ID ? "vila_serra" : LocalWorld::ZONE_ID;
        StandinServer::Presence me;
        me.user_id = net.session->user_id();
        me.session_id = net.my_session_id();
        // The old screen's lifetime: a new screen may take the old one's address.
        const auto before = world_screen()->lifetime().watch();
        const auto start = Steady::now();
        if (!local.transfer(*server, local.match_of(zone), me, next)) {
            state.SkipWithError("the stand-in refused the transfer");
            break;
        }
        // A new screen of the other zone, with the own figure in its drawn tree.
        const bool drawn = frames.until([&] {
            const World* w = world_screen();
            return w && before.expired() && net.match_id == local.match_of(next) && own_figure(w);
        });
        const auto shown = Steady::now();
        if (!drawn) {
            state.SkipWithError("the own figure was not drawn in the other zone");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(shown - start).count());
        state.PauseTiming();
        if (!frames.until([&] { return !account.is_loading(); })) {
            state.SkipWithError("the cover stayed");
            break;
        }
        cover_ms += std::chrono::duration<double, std::milli>(Steady::now() - start).count();
        ++changes;
        zone = next;
        state.ResumeTiming();
    }
    if (changes > 0) {
        state.counters["cover_gone_ms"] = cover_ms / static_cast<double>(changes);
        state.counters["changes"] = static_cast<double>(changes);
    }
    cleanup();
}
BENCHMARK(BM_ZoneTransfer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
