// CPU cost per 16 ms frame of a boss at its worst for 10 s of play (625 frames, after a second to
// fill up): every 1.2 s it marks the floor with the widest warnings a push may ask for (sixteen
// squares of radius 32, a band 32 tiles wide and a cone) and then lets loose acid rain on all
// sixteen points with radius 32, whose puddles lie for 3 s. The effects' frame, the build of the
// canvas draw lists and their hand-over to the recording renderer are timed, without art; the
// worst frame's processor time is reported beside the mean. No GL.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include "bench/fx_stage.h"
#include "client/scripts/boss_fx.h"
#include "engine/core/clock.h"
#include "engine/core/scene_tree.h"
#include "engine/render/null_renderer.h"
#include "engine/scene/canvas_frame.h"

namespace {

constexpr int FRAMES = 625;
constexpr int EVERY_FRAMES = 75;  // 1.2 s
constexpr int64_t R = 32;

double cpu_ms() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

struct Arena {
    FxStage stage{"boss"};
    const Vec2 boss{640, 640};
    std::vector<Vec2> points;
    int frame_no = 0;
    int skills = 0;
    Arena() {
        for (int k = 0; k < static_cast<int>(BossFx::MAX_POINTS); ++k)
            points.push_back(boss + Vec2(static_cast<float>(k % 4 - 2) * 96.0f,
                                         static_cast<float>(k / 4 - 2) * 96.0f));
    }
    void frame() {
        const int phase = frame_no % EVERY_FRAMES;
        if (phase == 0) {
            for (Vec2 p : points)
                BossFx::warn(stage.floor, p, R, 1000);
            BossFx::warn_line(stage.floor, {20, 20}, {40, 28}, R, 1000);
            BossFx::warn_cone(stage.floor, boss, points.front(), R, 1000);
        } else if (phase == 62) {
            BossFx::Opts opts;
            opts.centers = points;
            BossFx::play(stage.actors, stage.floor, "chuva_acida", boss, points.front(), R, {}, 3.0,
                         opts);
            ++skills;
        }
        ++frame_no;
        Clock::advance(16);
        SceneTree::instance().step(0.016);
    }
};

void BM_BossWorstSkillWithWidestWarnings(benchmark::State& state) {
    Arena arena;
    for (int i = 0; i < 62; ++i)
        arena.frame();
    CanvasFrame canvas;
    NullRenderer renderer;
    FrameInfo info;
    double worst_ms = 0.0;
    size_t most_nodes = 0;
    for (auto _ : state) {
        const double start = cpu_ms();
        arena.frame();
        canvas.build(SceneTree::instance().root(), {640, 360});
        canvas.submit(renderer, info);
        benchmark::DoNotOptimize(canvas.layers().size());
        worst_ms = std::max(worst_ms, cpu_ms() - start);
        most_nodes = std::max(most_nodes,
                              arena.stage.actors->child_count() + arena.stage.floor->child_count());
    }
    state.counters["worst_frame_ms"] = worst_ms;
    state.counters["most_effect_nodes"] = static_cast<double>(most_nodes);
    state.counters["skills"] = static_cast<double>(arena.skills);
    if (most_nodes == 0 || arena.skills < 8 || canvas.layers().empty())
        state.SkipWithError("the boss drew no effects");
}
BENCHMARK(BM_BossWorstSkillWithWidestWarnings)->Iterations(FRAMES)->Unit(benchmark::kMicrosecond);

}  // namespace
