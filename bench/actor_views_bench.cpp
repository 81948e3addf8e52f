// Per-frame cost of a crowded zone's actors on the CPU: 300 creature views with walk and idle
// strips (a third of them walking a step every 0.3 s, a third flying) and the frame's build of
// the canvas draw lists; and the same crowd of drawn bodies (no art). No GL: the draw lists are
// what the renderer would be handed. Also the making of a zone's worth of views.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "client/core/art_lookup_batch.h"
#include "client/core/game_data.h"
#include "client/scenes/world/creature_view.h"
#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/io/vfs.h"
#include "engine/render/image.h"
#include "engine/scene/canvas_frame.h"
#include "engine/scene/node_2d.h"
#include "engine/ui/ui_root.h"

namespace fs = std::filesystem;

namespace {

constexpr int CREATURES = 300;

// A data root with a creature table and, when `art`, strips for its types.
struct Zone {
    fs::path root;
    fs::path old_root;
    Node2D* layer = nullptr;
    std::vector<CreatureView*> views;

    explicit Zone(bool art) {
        old_root = Vfs::instance().data_root();
        root = fs::temp_directory_path() / ("veldrun-bench-actors-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "shared" / "data");
        fs::create_directories(root / "client" / "assets" / "creatures");
        std::ofstream(root / "shared" / "data" / "creatures.json") << R"({"creatures": [
            {"id": "rato", "name": "Rato", "tier": 1},
            {"id": "corvo", "name": "Corvo", "tier": 2, "flying": true}]})";
        if (art) {
            Image strip(6 * 32, 32);
            strip.fill(Color(0.5f, 0.4f, 0.3f, 1));
            for (const char* type : {"rato", "corvo"})
                for (const char* what : {"walk", "idle"})
                    for (const char* dir : {"south", "north", "east"})
                        strip.save_png((root / "client" / "assets" / "creatures" /
                                        (std::string(type) + "_" + what + "_" + dir + ".png"))
                                           .string());
        }
        Vfs::instance().set_data_root(root);
        // The tables this crowd does not need are missing on purpose.
        auto old_sink = Log::set_sink([](Log::Level, std::string_view) {});
        GameData::instance().load();
        Log::set_sink(old_sink);
        Clock::set_manual(0);
        SceneTree::instance().reset();
        UiRoot::instance().reset();
        layer = SceneTree::instance().root()->add<Node2D>("Actors");
        for (int i = 0; i < CREATURES; ++i) {
            auto rec = std::make_shared<Json>(Json{{"t", i % 3 == 2 ? "corvo" : "rato"},
                                                   {"i", i},
                                                   {"x", i % 20},
                                                   {"y", i / 20},
                                                   {"el", i % 10 == 0 ? 1 : 0}});
            views.push_back(
                static_cast<CreatureView*>(layer->add_child(CreatureView::create(rec))));
        }
    }
    ~Zone() {
        SceneTree::instance().reset();
        UiRoot::instance().reset();
        GameData::instance().reset();
        Vfs::instance().set_data_root(old_root);
        fs::remove_all(root);
    }

    // One 16 ms frame; every 0.3 s a third of the crowd takes a step.
    void frame(int64_t n) {
        if (n % 19 == 0) {
            const bool back = (n / 19) % 2 == 1;
            for (size_t i = 0; i < views.size(); i += 3) {
                CreatureView* v = views[i];
                v->walk_to(v->tile + Vec2i(back ? -1 : 1, 0), back ? "w" : "e", 0.3);
            }
        }
        Clock::advance(16);
        SceneTree::instance().step(0.016);
    }
};

void run(benchmark::State& state, bool art) {
    Zone zone(art);
    CanvasFrame canvas;
    int64_t n = 0;
    for (auto _ : state) {
        zone.frame(n++);
        canvas.build(SceneTree::instance().root(), {640, 360});
        benchmark::DoNotOptimize(canvas.layers().size());
    }
    state.counters["creatures"] = CREATURES;
    if (zone.views.size() != size_t(CREATURES) || canvas.layers().empty())
        state.SkipWithError("the crowd was not drawn");
}

void BM_CreatureFrameWithStrips(benchmark::State& state) {
    run(state, true);
}
BENCHMARK(BM_CreatureFrameWithStrips)->Unit(benchmark::kMicrosecond);

void BM_CreatureFrameDrawnBodies(benchmark::State& state) {
    run(state, false);
}
BENCHMARK(BM_CreatureFrameDrawnBodies)->Unit(benchmark::kMicrosecond);

// Entering a crowded zone: 1,000 creature views made at once, of two kinds with strips and one
// without (every view asks for each strip of its kind, found or not).
void BM_CreatureViews_Create1000(benchmark::State& state) {
    constexpr int MADE = 1000;
    Zone zone(true);
    size_t made = 0;
    for (auto _ : state) {
        auto* crowd = SceneTree::instance().root()->add<Node2D>("Crowd");
        // As a zone's welcome makes its views.
        const ArtLookupBatch art_lookups;
        for (int i = 0; i < MADE; ++i) {
            const char* kind = i % 3 == 0 ? "rato" : i % 3 == 1 ? "corvo" : "lobo";
            auto rec = std::make_shared<Json>(
                Json{{"t", kind}, {"i", 10000 + i}, {"x", i % 20}, {"y", i / 20}});
            crowd->add_child(CreatureView::create(rec));
        }
        made = crowd->child_count();
        state.PauseTiming();
        SceneTree::instance().root()->remove_child(crowd).reset();
        state.ResumeTiming();
    }
    if (made != size_t(MADE)) state.SkipWithError("the crowd was not made");
    state.SetItemsProcessed(state.iterations() * MADE);
}
BENCHMARK(BM_CreatureViews_Create1000)->Unit(benchmark::kMillisecond);

}  // namespace
