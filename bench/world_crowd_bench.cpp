// The world frame of a crowded square on the software GL renderer: the sample city's tile
// layers, 300 players and 1,000 creatures in view, a third of the crowd taking a step every
// 0.3 s, each frame processed, drawn and presented at 1280 x 720 (640 x 360 logical, scale 2).
// The CPU column is the main thread's alone (the driver's rasteriser threads are not in it);
// nothing waits for the GPU beyond what the renderer itself waits for. The resident memory of
// the process is reported after the run, and the allocations each frame makes (this file
// counts every allocation of the benchmark program). Fails when the frame drew nothing.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bench/sample_data.h"
#include "client/scenes/world/creature_view.h"
#include "client/scenes/world/player_view.h"
#include "client/scripts/map_loader.h"
#include "client/scripts/zone_map.h"
#include "engine/core/clock.h"
#include "engine/core/scene_tree.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/window.h"
#include "engine/scene/canvas_frame.h"
#include "engine/scene/node_2d.h"
#include "engine/scene/tile_layer.h"
#include "engine/ui/ui_root.h"

namespace {
std::atomic<uint64_t> g_allocations{0};
}  // namespace

// The counting replacements pair malloc with free by design; g++ cannot see that the two
// belong together.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

namespace {
constexpr int PLAYERS = 300, CREATURES = 1000;
constexpr int W = 1280, H = 720;
const char* const KINDS[] = {"lobo", "bandido", "rato_mutante", "aranha_gigante"};

double thread_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double resident_mb() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * 4096.0 / (1024.0 * 1024.0);
}

void BM_WorldFrame_Crowd(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LP_NUM_THREADS", "4", 0);
    load_sample_data();
    Window::Options o;
    o.width = W;
    o.height = H;
    o.hidden = true;
    o.vsync = false;
    auto window = Window::open(o);
    if (!window) {
        state.SkipWithError("no GL context");
        return;
    }
    auto renderer = std::make_unique<GlRenderer>();
    if (!renderer->ok()) {
        state.SkipWithError("GL 3.3 renderer unavailable");
        return;
    }
    MapLoader::_clear_cache();
    auto map = MapLoader::load_zone("cidade");
    if (!map) {
        state.SkipWithError("the sample city does not load");
        return;
    }
    Clock::set_manual(0);
    SceneTree::instance().reset();
    UiRoot::instance().reset();
    auto* world = SceneTree::instance().root()->add<Node2D>("World");
    // The view centred on the start cell, as the camera would put it.
    world->set_position({-(12 * 32.0f - 320), -(9 * 32.0f - 180)});
    for (const char* name : {"ground", "walls"}) {
        if (auto layer = map->take_layer(name)) world->add_child(std::move(layer));
    }
    auto* actors = world->add<Node2D>("Actors");
    std::vector<PlayerView*> players;
    std::vector<CreatureView*> creatures;
    for (int k = 0; k < PLAYERS + CREATURES; ++k) {
        const int x = 1 + k % 23, y = 3 + (k / 23) % 13;
        if (k < PLAYERS) {
            Json entry{{"session_id", "s" + std::to_string(k)},
                       {"i", 1000 + k},
                       {"name", "Passante " + std::to_string(k)},
                       {"x", x},
                       {"y", y},
                       {"d", "s"}};
            players.push_back(
                static_cast<PlayerView*>(actors->add_child(PlayerView::create(entry, false))));
        } else {
            auto rec = std::make_shared<Json>(
                Json{{"t", KINDS[k % 4]}, {"i", 1000 + k}, {"x", x}, {"y", y}});
            creatures.push_back(
                static_cast<CreatureView*>(actors->add_child(CreatureView::create(rec))));
        }
    }
    if (auto layer = map->take_layer("above")) world->add_child(std::move(layer));

    FrameInfo info;
    info.physical_size = {W, H};
    info.scale = 2.0f;
    CanvasFrame canvas;
    int64_t n = 0;
    size_t drawn = 0;
    // Where the main thread's time goes: the scene step (walks, tweens), the frame's build and
    // draw calls, the present and swap.
    double step_ms = 0, build_ms = 0, swap_ms = 0;
    const uint64_t allocations_before = g_allocations.load();
    for (auto _ : state) {
        if (n % 19 == 0) {
            const bool back = (n / 19) % 2 == 1;
            const int third = static_cast<int>((n / 19) % 3);
            for (size_t k = static_cast<size_t>(third); k < players.size(); k += 3) {
                PlayerView* v = players[k];
                v->walk_to(v->tile + Vec2i(back ? -1 : 1, 0), 0.3, back ? "w" : "e");
            }
            for (size_t k = static_cast<size_t>(third); k < creatures.size(); k += 3) {
                CreatureView* v = creatures[k];
                v->walk_to(v->tile + Vec2i(back ? -1 : 1, 0), back ? "w" : "e", 0.3);
            }
        }
        ++n;
        const double t0 = thread_cpu_ms();
        Clock::advance(16);
        SceneTree::instance().step(0.016);
        const double t1 = thread_cpu_ms();
        canvas.render(SceneTree::instance().root(), *renderer, info);
        const double t2 = thread_cpu_ms();
        renderer->present();
        window->swap();
        step_ms += t1 - t0;
        build_ms += t2 - t1;
        swap_ms += thread_cpu_ms() - t2;
        drawn = renderer->stats().vertices;
    }
    if (drawn == 0) state.SkipWithError("the frame drew nothing");
    state.counters["draw_calls"] = renderer->stats().draw_calls;
    state.counters["items"] = renderer->stats().items;
    state.counters["culled"] = renderer->stats().culled;
    state.counters["vertices"] = static_cast<double>(drawn);
    state.counters["rss_mb"] = resident_mb();
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(g_allocations.load() - allocations_before),
                           benchmark::Counter::kAvgIterations);
    state.counters["actors"] = PLAYERS + CREATURES;
    const double frames = static_cast<double>(std::max<int64_t>(n, 1));
    state.counters["step_ms"] = step_ms / frames;
    state.counters["draw_ms"] = build_ms / frames;
    state.counters["swap_ms"] = swap_ms / frames;
    SceneTree::instance().reset();
    UiRoot::instance().reset();
    renderer.reset();
}
BENCHMARK(BM_WorldFrame_Crowd)->Unit(benchmark::kMillisecond)->MinTime(3.0);
}  // namespace
