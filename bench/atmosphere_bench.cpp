// Per-frame cost of a zone's atmosphere on the main thread: the sky update, the rain field
// around the view, the halos' fading and the lamp pick, on an outdoor map with many night
// lights; with the shipped settings table, at night, in a storm and in clear weather. And one
// frame of the ambient dressing of a dark inferno zone: its two particle fields and the
// fire-glow pick among many glowing cells.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/sample_data.h"
#include "client/scripts/ambient_fx.h"
#include "client/scripts/atmosphere.h"
#include "client/scripts/scene_fx.h"
#include "client/scripts/screen_grade.h"
#include "client/scripts/zone_map.h"
#include "engine/core/clock.h"
#include "engine/core/scene_tree.h"
#include "engine/render/image.h"
#include "engine/render/texture.h"
#include "engine/scene/camera_2d.h"
#include "engine/scene/light_2d.h"
#include "engine/scene/particles.h"

namespace {

// range(0): night lights on the map (one per 3 x 3 block at most); range(1): 1 = storm.
void BM_AtmosphereFrame(benchmark::State& state) {
    load_sample_data();
    Clock::set_manual(0);
    SceneTree::instance().reset();
    SceneFx::set_level(SceneFx::HIGH);
    auto map = std::make_shared<ZoneMap>();
    map->id = "bench";
    map->biome = "floresta";
    map->width = map->height = 200;
    for (int i = 0; i < int(state.range(0)); ++i)
        map->night_lights.push_back({(i * 3) % 200, (i * 3) / 200 * 3});
    Atmosphere::force_time = 0.8;
    Atmosphere::force_weather = state.range(1) ? "storm" : "";
    Node* root = SceneTree::instance().root();
    auto* cam = root->add<Camera2D>();
    cam->set_position({3200, 3200});
    cam->make_current();
    Camera2D::set_viewport_size({640, 360});
    auto made = Atmosphere::create(map, false, false, Texture::create(Image(256, 256)), cam);
    auto* a = static_cast<Atmosphere*>(root->add_child(std::move(made)));
    root->add_child(ScreenGrade::create(map, ""));
    for (auto _ : state) {
        Clock::advance(16);
        a->process(0.016);
        if (a->rain()) a->rain()->advance(0.016);
        if (a->splash()) a->splash()->advance(0.016);
        benchmark::DoNotOptimize(Atmosphere::darkness);
    }
    state.counters["spots"] = double(a->light_spots().size());
    state.counters["drops"] = a->rain() ? double(a->rain()->alive_count()) : 0.0;
    if (a->light_spots().empty()) state.SkipWithError("no lamp was picked at night");
    if (state.range(1) && (!a->rain() || a->rain()->alive_count() == 0))
        state.SkipWithError("no rain in the storm");
    Atmosphere::force_time = -1.0;
    Atmosphere::force_weather = "-";
    SceneTree::instance().reset();
    Clock::set_real();
}
BENCHMARK(BM_AtmosphereFrame)->Args({50, 0})->Args({50, 1})->Args({4000, 0})->Args({4000, 1});

// range(0): glowing cells on the dark map.
void BM_AmbientFxFrame(benchmark::State& state) {
    load_sample_data();
    Clock::set_manual(0);
    SceneTree::instance().reset();
    SceneFx::set_level(SceneFx::HIGH);
    auto map = std::make_shared<ZoneMap>();
    map->id = "sheol_bench";
    map->width = map->height = 200;
    for (int i = 0; i < int(state.range(0)); ++i)
        map->glows.push_back({(i * 4) % 200, (i * 4) / 200 * 4});
    Node* root = SceneTree::instance().root();
    auto* cam = root->add<Camera2D>();
    cam->set_position({1600, 1600});
    cam->make_current();
    Camera2D::set_viewport_size({640, 360});
    auto* fx = static_cast<AmbientFx*>(
        root->add_child(AmbientFx::create(map, "", true, Texture::create(Image(512, 512)))));
    for (auto _ : state) {
        Clock::advance(16);
        fx->process(0.016);
        for (Particles* p : fx->fields())
            p->advance(0.016);
        benchmark::DoNotOptimize(fx->lights().front()->energy());
    }
    int alive = 0;
    for (Particles* p : fx->fields())
        alive += p->alive_count();
    state.counters["particles"] = double(alive);
    state.counters["glows"] = double(fx->glows().size());
    if (alive == 0 || fx->glows().empty()) state.SkipWithError("the dressing stayed empty");
    SceneTree::instance().reset();
    Clock::set_real();
}
BENCHMARK(BM_AmbientFxFrame)->Arg(50)->Arg(2500);

}  // namespace
