// CPU cost per 16 ms frame of a busy fight: 50 blows a second among 40 bodies, each with its
// blood (a fifth of them critical, kinds mixed), a flinch and a spark burst; every fourth blow
// a shot with its tracer, smoke and casing; every tenth a miss; a death with its pool every
// second. The effects' frame (simulation, repaints) and the build of the canvas draw lists are
// timed, with the effects drawn procedurally (no art) and with strips for the hits and
// swings; the last variant also hands the frame to the recording renderer. No GL.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/fx_stage.h"
#include "client/core/game_data.h"
#include "client/scripts/combat_fx.h"
#include "client/scripts/fx_blood.h"
#include "client/scripts/fx_sparks.h"
#include "client/scripts/fx_stain.h"
#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_tree.h"
#include "engine/io/vfs.h"
#include "engine/render/image.h"
#include "engine/render/null_renderer.h"
#include "engine/scene/canvas_frame.h"
#include "engine/scene/node_2d.h"
#include "engine/scene/sprite.h"
#include "engine/ui/ui_root.h"

namespace fs = std::filesystem;

namespace {

constexpr int BODIES = 40;
constexpr int HITS_PER_SECOND = 50;
constexpr std::array<const char*, 6> KINDS{"red", "green", "toxic", "spirit", "oil", "dust"};

struct Fight {
    FxStage stage;
    Node2D* actors = stage.actors;
    Node2D* floor = stage.floor;
    std::vector<Sprite*> bodies;
    Random rng{7};
    double owed = 0.0;  // blows due but not dealt yet
    int64_t blows = 0;
    int64_t frames = 0;

    explicit Fight(bool art)
        : stage("fx", [art](const fs::path& root) {
              if (!art) return;
              fs::create_directories(root / "client" / "assets" / "fx");
              Image strip(5 * 16, 16);
              strip.fill(Color(0.9f, 0.8f, 0.6f, 1));
              for (const char* f : {"hit_impact.png", "crit_burst.png", "miss_puff.png",
                                    "slash_swing.png", "attack_soco.png"})
                  strip.save_png((root / "client" / "assets" / "fx" / f).string());
          }) {
        for (int i = 0; i < BODIES; ++i) {
            auto* view = actors->add<Node2D>();
            view->set_position({32.0f * (i % 10) + 16, 32.0f * (i / 10) + 16});
            bodies.push_back(view->add<Sprite>());
        }
    }

    void blow() {
        Sprite* body = bodies[rng.index(bodies.size())];
        const Vec2 at = body->global_position();
        const Vec2 from = at + Vec2::from_angle(static_cast<float>(rng.range(0, 6.28))) * 32.0f;
        const char* kind = KINDS[rng.index(KINDS.size())];
        const bool crit = rng.chance(0.2);
        ++blows;
        if (blows % 10 == 0) {
            CombatFx::miss(actors, at, from);
            CombatFx::dodge(body, from, "position");
            return;
        }
        FxBlood::hit(actors, floor, at, from, kind, crit, static_cast<float>(rng.range(1.0, 1.6)));
        CombatFx::flinch(body, from, "position", crit);
        FxSparks::burst(actors, at + Vec2(0, -6), Color(1, 0.8f, 0.4f), 6, 60.0f, 0.25f);
        if (blows % 4 == 0) {
            CombatFx::tracer(actors, from, at, "firearm");
            FxSparks::smoke(actors, from, at - from);
            FxSparks::casing(actors, from, at - from);
        } else {
            CombatFx::slash(actors, from, at, "");
        }
    }

    void frame() {
        owed += HITS_PER_SECOND * 0.016;
        while (owed >= 1.0) {
            blow();
            owed -= 1.0;
        }
        if (++frames % 62 == 0)
            CombatFx::death_burst(actors, floor,
                                  bodies[rng.index(bodies.size())]->global_position(),
                                  KINDS[rng.index(KINDS.size())]);
        Clock::advance(16);
        SceneTree::instance().step(0.016);
    }
};

void run(benchmark::State& state, bool art, bool submit) {
    Fight fight(art);
    // Into the steady state: stains live 7.5 s, so the floor fills before timing.
    for (int i = 0; i < 600; ++i)
        fight.frame();
    CanvasFrame canvas;
    NullRenderer renderer;
    FrameInfo info;
    for (auto _ : state) {
        fight.frame();
        canvas.build(SceneTree::instance().root(), {640, 360});
        if (submit) canvas.submit(renderer, info);
        benchmark::DoNotOptimize(canvas.layers().size());
    }
    const auto effects = fight.actors->child_count() - BODIES;
    state.counters["effect_nodes"] = static_cast<double>(effects);
    state.counters["stains"] = static_cast<double>(FxStain::live_count());
    if (effects <= 0 || FxStain::live_count() == 0 || canvas.layers().empty())
        state.SkipWithError("the fight drew no effects");
}

void BM_BusyFightDrawnEffects(benchmark::State& state) {
    run(state, false, false);
}
BENCHMARK(BM_BusyFightDrawnEffects)->Unit(benchmark::kMicrosecond);

void BM_BusyFightWithStrips(benchmark::State& state) {
    run(state, true, false);
}
BENCHMARK(BM_BusyFightWithStrips)->Unit(benchmark::kMicrosecond);

void BM_BusyFightDrawnEffectsSubmitted(benchmark::State& state) {
    run(state, false, true);
}
BENCHMARK(BM_BusyFightDrawnEffectsSubmitted)->Unit(benchmark::kMicrosecond);

}  // namespace
