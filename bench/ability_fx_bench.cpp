// CPU cost per 16 ms frame of a zone where 20 profession abilities a second go off among 40
// bodies, for 10 s of play (625 frames, after a second to fill up): each ability in turn one of
// the 45 named styles or the 8 generic shapes, a fifth of them big, aimed at one to three
// bodies with one or two allies. The effects' frame (simulation, repaints), the build of the
// canvas draw lists and their hand-over to the recording renderer are timed, without art; the
// worst frame's processor time is reported beside the mean. No GL.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/fx_stage.h"
#include "client/core/game_data.h"
#include "client/scripts/ability_fx.h"
#include "client/scripts/ability_styles.h"
#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_tree.h"
#include "engine/io/vfs.h"
#include "engine/render/null_renderer.h"
#include "engine/scene/canvas_frame.h"
#include "engine/scene/node_2d.h"
#include "engine/ui/ui_root.h"

namespace fs = std::filesystem;

namespace {

constexpr int BODIES = 40;
constexpr int ABILITIES_PER_SECOND = 20;
constexpr int FRAMES = 625;  // 10 s at 16 ms
constexpr std::array<const char*, 8> TYPES{"shot", "beam", "slash", "burst",
                                           "ring", "aura", "heal",  "cloud"};

struct Zone {
    FxStage stage;
    Node2D* actors = stage.actors;
    Node2D* floor = stage.floor;
    std::vector<Vec2> bodies;
    Random rng{11};
    double owed = 0.0;
    size_t next = 0;
    int64_t used = 0;

    Zone() : stage("ability") {
        for (int i = 0; i < BODIES; ++i)
            bodies.push_back({32.0f * static_cast<float>(i % 10) + 16.0f,
                              32.0f * static_cast<float>(i / 10) + 16.0f});
    }
    Vec2 body() { return bodies[rng.index(bodies.size())]; }

    void use() {
        const size_t kinds = AbilityStyles::NAMES.size() + TYPES.size();
        const size_t k = next++ % kinds;
        Json fx{{"color", "#5fbf4a"}, {"radius", 2}, {"count", 4}};
        if (k < AbilityStyles::NAMES.size()) {
            fx["style"] = std::string(AbilityStyles::NAMES[k]);
        } else {
            fx["type"] = TYPES[k - AbilityStyles::NAMES.size()];
        }
        if (rng.chance(0.2)) fx["big"] = 1;
        std::vector<Vec2> targets(static_cast<size_t>(rng.range_int(1, 3)));
        for (Vec2& t : targets)
            t = body();
        std::vector<Vec2> allies(static_cast<size_t>(rng.range_int(1, 2)));
        for (Vec2& a : allies)
            a = body();
        AbilityFx::play(actors, fx, body(), targets.front(), targets, allies, floor);
        ++used;
    }

    void frame() {
        owed += ABILITIES_PER_SECOND * 0.016;
        while (owed >= 1.0) {
            use();
            owed -= 1.0;
        }
        Clock::advance(16);
        SceneTree::instance().step(0.016);
    }
};

// This thread's processor time in ms: the worst frame is not the machine's other work.
double cpu_ms() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

void BM_TwentyAbilitiesASecond(benchmark::State& state) {
    Zone zone;
    for (int i = 0; i < 62; ++i)
        zone.frame();
    CanvasFrame canvas;
    NullRenderer renderer;
    FrameInfo info;
    double worst_ms = 0.0;
    size_t most_nodes = 0;
    for (auto _ : state) {
        const double start = cpu_ms();
        zone.frame();
        canvas.build(SceneTree::instance().root(), {640, 360});
        canvas.submit(renderer, info);
        benchmark::DoNotOptimize(canvas.layers().size());
        const double ms = cpu_ms() - start;
        worst_ms = std::max(worst_ms, ms);
        most_nodes = std::max(most_nodes, zone.actors->child_count() + zone.floor->child_count());
    }
    state.counters["worst_frame_ms"] = worst_ms;
    state.counters["most_effect_nodes"] = static_cast<double>(most_nodes);
    state.counters["abilities"] = static_cast<double>(zone.used);
    if (most_nodes == 0 || zone.used < ABILITIES_PER_SECOND * 10 || canvas.layers().empty())
        state.SkipWithError("the abilities drew no effects");
}
BENCHMARK(BM_TwentyAbilitiesASecond)->Iterations(FRAMES)->Unit(benchmark::kMicrosecond);

}  // namespace
