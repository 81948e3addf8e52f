// The mini map's costs on the main thread: building its window (the visible tiles plus the
// margin, copied from the zone's base image and blackened where unseen), done at most twice a
// second, and one frame's drawing of the window and its marks. A 300 x 300 zone, half explored,
// with NPCs and exits; the phone size (124 x 84) and a wide side bar size (200 x 118), at the
// farthest, the default and the nearest zoom.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "client/core/lang.h"
#include "client/scenes/world/mini_map.h"
#include "client/scripts/exploration.h"
#include "client/scripts/zone_map.h"
#include "engine/core/clock.h"
#include "engine/core/scene_tree.h"
#include "engine/io/settings.h"
#include "engine/io/vfs.h"
#include "engine/ui/ui_root.h"

namespace {

constexpr int SIDE = 300;

struct MiniMapScene {
    MiniMap* mini = nullptr;
    std::shared_ptr<ZoneMap> map = std::make_shared<ZoneMap>();
    std::shared_ptr<Exploration> fog;

    MiniMapScene(Vec2 size, int zoom) {
        const auto dir = std::filesystem::temp_directory_path() /
                         ("veldrun-bench-minimap-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        Vfs::instance().set_user_root(dir);
        Settings prefs;
        prefs.set("jogo", "zoom_minimapa", Json(zoom));
        prefs.save(Lang::SAVE);
        Clock::set_manual(0);
        SceneTree::instance().reset();
        UiRoot::instance().reset();
        UiRoot::instance().set_screen_size({640, 360});

        map->id = "bench";
        map->width = SIDE;
        map->height = SIDE;
        for (int i = 0; i < 40; ++i) {
            map->npcs.push_back({{(i * 37) % SIDE, (i * 53) % SIDE}, "npc" + std::to_string(i)});
            map->portals.push_back({{(i * 71) % SIDE, (i * 29) % SIDE, 2, 2}, "other"});
        }
        auto base = std::make_shared<Image>(SIDE, SIDE);
        for (int y = 0; y < SIDE; ++y)
            for (int x = 0; x < SIDE; ++x)
                base->set_rgba8(x, y, 0xff000000u | uint32_t(x & 255) | (uint32_t(y & 255) << 8));
        MiniMap::set_base_source(
            [base](const ZoneMap&) { return std::shared_ptr<const Image>(base); });
        fog = std::make_shared<Exploration>("bench", SIDE, SIDE, "");
        for (int y = 0; y < SIDE; y += 12)
            for (int x = 0; x < SIDE / 2; x += 20)
                fog->reveal({x, y});

        mini = SceneTree::instance().root()->add<MiniMap>();
        mini->set_size(size);
        UiRoot::instance().update_layout();
        mini->set_zone(map, fog);
        mini->set_me({SIDE / 2, SIDE / 2});
        mini->process(0.016);
    }
    ~MiniMapScene() {
        MiniMap::set_base_source(nullptr);
        SceneTree::instance().reset();
        UiRoot::instance().reset();
        std::error_code ec;
        std::filesystem::remove_all(Vfs::instance().user_root(), ec);
    }
};

void BM_MiniMapBuildWindow(benchmark::State& state) {
    MiniMapScene scene({float(state.range(0)), float(state.range(1))}, int(state.range(2)));
    bool far = false;
    for (auto _ : state) {
        // A jump of the player asks for a build at the next frame.
        far = !far;
        scene.mini->set_me(far ? Vec2i{SIDE / 2 + 40, SIDE / 2} : Vec2i{SIDE / 2, SIDE / 2});
        scene.mini->process(0.016);
        benchmark::DoNotOptimize(scene.mini->window_image().data().data());
    }
    state.counters["cells"] = scene.mini->window_cells().x * scene.mini->window_cells().y;
    if (scene.mini->window_cells().x <= 0 || scene.mini->window_image().data().empty())
        state.SkipWithError("no window was built");
}
BENCHMARK(BM_MiniMapBuildWindow)
    ->Args({124, 84, 0})
    ->Args({124, 84, 5})
    ->Args({124, 84, 9})
    ->Args({200, 118, 0})
    ->Args({200, 118, 5})
    ->Unit(benchmark::kMicrosecond);

void BM_MiniMapDrawFrame(benchmark::State& state) {
    MiniMapScene scene({200, 118}, int(state.range(0)));
    for (auto _ : state) {
        scene.mini->queue_redraw();
        benchmark::DoNotOptimize(scene.mini->commands().size());
    }
    state.counters["commands"] = double(scene.mini->commands().size());
    if (scene.mini->commands().empty()) state.SkipWithError("nothing was drawn");
}
BENCHMARK(BM_MiniMapDrawFrame)->Arg(0)->Arg(5)->Arg(9)->Unit(benchmark::kMicrosecond);

}  // namespace
