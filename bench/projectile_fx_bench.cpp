// CPU cost of one 16 ms frame with 100 projectiles and 10 explosions in flight at once: shots
// of every kind (pellet fans, laser beams, sniper trails and stuck arrows among them) fired
// across a 640 x 360 view as others land, and thrown-item blasts of every style (clouds,
// fire, acid and foam lingering 3 s) set off as others end. The effects' frame, the build of
// the canvas draw lists and their hand-over to the recording renderer are timed; the effects
// are drawn (no art). No GL.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "bench/fx_stage.h"
#include "client/core/game_data.h"
#include "client/scripts/grenade_fx.h"
#include "client/scripts/projectile_fx.h"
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

constexpr size_t SHOTS = 100;
constexpr size_t BLASTS = 10;

struct Barrage {
    FxStage stage;
    Node2D* actors = stage.actors;
    Node2D* floor = stage.floor;
    Random rng{11};
    size_t flying = 0;
    size_t exploding = 0;

    Barrage() : stage("shots") {}

    Vec2 point() {
        return {static_cast<float>(rng.range(0, 640)), static_cast<float>(rng.range(0, 360))};
    }
    void count() {
        flying = 0;
        exploding = 0;
        for (const auto& c : actors->children()) {
            if (c->is_queued_for_deletion()) continue;
            if (auto* p = dynamic_cast<ProjectileFx*>(c.get()); p && !p->is_stuck()) ++flying;
            if (auto* g = dynamic_cast<GrenadeFx*>(c.get()); g && !g->flying()) ++exploding;
        }
    }
    void top_up() {
        count();
        while (flying < SHOTS) {
            const auto& kind = ProjectileFx::KINDS[rng.index(ProjectileFx::KINDS.size())];
            // Long shots, so that each stays in the air over several frames.
            const Vec2 from = point();
            const Vec2 to = from + Vec2::from_angle(static_cast<float>(rng.range(0, 6.28))) * 300;
            ProjectileFx::fire(actors, from, to, kind.name, rng.chance(0.7));
            flying += kind.name == "pellet" ? 5 : 1;
        }
        while (exploding < BLASTS) {
            const auto& style = GrenadeFx::EXPLOSIONS[rng.index(GrenadeFx::EXPLOSIONS.size())];
            GrenadeFx::blast(actors, floor, point(), style.style, rng.range(1, 3), 3.0);
            ++exploding;
        }
    }
    void frame() {
        top_up();
        Clock::advance(16);
        SceneTree::instance().step(0.016);
    }
};

void BM_HundredShotsAndTenBlastsInFlight(benchmark::State& state) {
    Barrage barrage;
    // Into the steady state: stuck arrows and scorch marks pile up to their caps first.
    for (int i = 0; i < 300; ++i)
        barrage.frame();
    CanvasFrame canvas;
    NullRenderer renderer;
    FrameInfo info;
    for (auto _ : state) {
        barrage.frame();
        canvas.build(SceneTree::instance().root(), {640, 360});
        canvas.submit(renderer, info);
        benchmark::DoNotOptimize(canvas.layers().size());
    }
    barrage.count();
    if (barrage.flying < SHOTS / 2 || barrage.exploding < BLASTS / 2) {
        state.SkipWithError("the effects were not in flight");
        return;
    }
    state.counters["in_flight"] = static_cast<double>(barrage.flying);
    state.counters["blasts"] = static_cast<double>(barrage.exploding);
    state.counters["stuck"] = static_cast<double>(ProjectileFx::stuck_count());
    state.counters["scorches"] = static_cast<double>(GrenadeFx::scorch_count());
}
BENCHMARK(BM_HundredShotsAndTenBlastsInFlight)->Unit(benchmark::kMicrosecond);

}  // namespace
