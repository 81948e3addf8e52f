// A frame of the world screen's whole HUD on the city map: the side bar with the mini map, the
// menu grid and the status display, the bottom strip with a chat of 60 lines and a feed of 40
// notices, fed by a status and a profile push. Each frame arranges the layout again (the
// resize path), steps the screen and builds and submits the canvas draw lists to the recording
// renderer, on one core; wide at 1000 x 620 and narrow at 640 x 360. No GL, no server.
#include <benchmark/benchmark.h>

#include <string>

#include "client/core/account.h"
#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/scenes/world/mini_map.h"
#include "client/scenes/world/world.h"
#include "client/scenes/world/world_hud.h"
#include "client/scripts/combat_fx.h"
#include "client/ui/chat_box.h"
#include "client/ui/notify_feed.h"
#include "client/ui/status_hud.h"
#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/core/scheduler.h"
#include "engine/render/null_renderer.h"
#include "engine/scene/canvas_frame.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_root.h"

namespace {

constexpr int64_t FRAME_MS = 16;

struct Screen {
    World* world = nullptr;
    Net* net = nullptr;
    Vec2i size;

    explicit Screen(Vec2i logical) : size(logical) {
        auto old_sink = Log::set_sink([](Log::Level, std::string_view) {});
        Clock::set_manual(0);
        GameData::instance().load();
        Lang::instance().start();
        Net::reset();
        net = &Net::instance();
        SceneTree::instance().reset();
        UiRoot::instance().reset();
        UiRoot::instance().set_screen_size({float(size.x), float(size.y)});
        CombatFx::install_hooks();
        Account::instance().character = Json{{"name", "Ana"}, {"zone_id", "cidade"}};
        world = SceneTree::instance().root()->add<World>();
        for (int k = 0; k < 30 && !world->players_root(); ++k)
            frame();
        push("STATS", Json{{"hp", 80},
                           {"hp_max", 100},
                           {"xp", 40},
                           {"xp_next", 100},
                           {"level", 3},
                           {"mag", 7},
                           {"mag_max", 12}});
        push("PROFILE",
             Json{{"buffs", Json::array({Json{{"kind", "move_pct"}, {"pct", 10}, {"left_s", 90}},
                                         Json{{"kind", "dmg_pct"}, {"pct", 5}, {"left_s", 30}}})},
                  {"city_bonus", Json::array({"forja", "mercado"})}});
        WorldHud* hud = world->hud();
        for (int i = 0; i < 60; ++i)
            hud->chat_box()->add_message("P" + std::to_string(i % 7),
                                         "uma linha de conversa número " + std::to_string(i));
        for (int i = 0; i < 40; ++i)
            world->notify_feed()->add("» Coletou Madeira x" + std::to_string(i));
        // After the first layout, which the build leaves for the end of its frame.
        frame();
        world->_apply_layout(size.x >= 880);
        for (int k = 0; k < 10; ++k)
            frame();
        Log::set_sink(old_sink);
    }
    ~Screen() {
        SceneTree::instance().reset();
        UiRoot::instance().reset();
        Net::reset();
        CombatFx::_forget_bodies();
        Account::reset();
        Lang::instance().reset();
        GameData::instance().reset();
    }
    void push(std::string_view name, const Json& body) {
        net->handle_message(GameData::instance().opcode(name), JsonIo::dump(body));
    }
    void frame() {
        Clock::advance(FRAME_MS);
        Scheduler::instance().step();
        SceneTree::instance().step(FRAME_MS / 1000.0);
    }
};

void hud_frame(benchmark::State& state, Vec2i logical) {
    Screen screen(logical);
    WorldHud* hud = screen.world->hud();
    const bool wide = logical.x >= 880;
    const char* missing = nullptr;
    if (!screen.world->players_root())
        missing = "the map did not load";
    else if (!hud || !hud->layout_done() || hud->wide() != wide)
        missing = "no layout";
    else if (hud->chat_box()->lines().empty())
        missing = "no chat lines";
    else if (screen.world->notify_feed()->line_count() == 0)
        missing = "no notices";
    else if (hud->status_hud()->level_label()->text().find('3') == std::string::npos)
        missing = "no status";
    if (missing) {
        state.SkipWithError(missing);
        return;
    }
    CanvasFrame canvas;
    NullRenderer renderer;
    FrameInfo info;
    size_t items = 0;
    for (auto _ : state) {
        screen.world->_apply_layout(wide);
        screen.frame();
        canvas.build(SceneTree::instance().root(), {float(logical.x), float(logical.y)});
        canvas.submit(renderer, info);
        items = canvas.layers().size();
        benchmark::DoNotOptimize(items);
    }
    if (items == 0) {
        state.SkipWithError("nothing was drawn");
        return;
    }
    state.counters["canvas_layers"] = static_cast<double>(items);
}

void BM_WorldHudFrameWide(benchmark::State& state) {
    hud_frame(state, {1000, 620});
}
BENCHMARK(BM_WorldHudFrameWide)->Unit(benchmark::kMicrosecond);

void BM_WorldHudFramePhone(benchmark::State& state) {
    hud_frame(state, {640, 360});
}
BENCHMARK(BM_WorldHudFramePhone)->Unit(benchmark::kMicrosecond);

}  // namespace
