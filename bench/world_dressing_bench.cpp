// Per-frame costs of the zone's dressing on the main thread: one frame of the ambient animals
// (stepping and drawing them all), a ground list taken in and drawn again, and a whole frame of
// a sample zone with its light and every dressing on High (stepped, built and batched):
// the dark ruins by the held lantern and a rainy night in the city, walkers leaving prints.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/sample_data.h"
#include "client/core/net.h"
#include "client/core/records/profile_record.h"
#include "client/scenes/world/world_light.h"
#include "client/scripts/atmosphere.h"
#include "client/scripts/ground_fx.h"
#include "client/scripts/map_loader.h"
#include "client/scripts/scene_fx.h"
#include "client/scripts/fauna.h"
#include "client/scripts/ground_items.h"
#include "client/scripts/zone_map.h"
#include "engine/core/clock.h"
#include "engine/core/scene_tree.h"
#include "engine/render/null_renderer.h"
#include "engine/scene/camera_2d.h"
#include "engine/scene/canvas_frame.h"
#include "engine/scene/tile_layer.h"

namespace {

// Times three separate pieces of the zone's dressing, each on a scene built for it: the animals
// alone, the ground items alone, and a whole zone frame. The first two call their node directly
// and count its draw commands, while the third steps the whole tree and renders it. They share the
// scene tree, so each resets it before building and again after its loop. The two that move time
// also switch the clock to manual and back to real. A loop that drew no animal or no ground item
// is reported as an error instead of a fast result.
void BM_FaunaFrame(benchmark::State& state) {
    load_sample_data();
    Clock::set_manual(0);
    SceneTree::instance().reset();
    auto map = std::make_shared<ZoneMap>();
    map->id = "bench";
    map->biome = "cidade";
    map->width = map->height = 200;
    // One zero per cell, 40,000 in all, so no cell is marked as blocked. The size has to follow
    // width and height.
    map->blocked.assign(size_t(map->width) * size_t(map->height), 0);
    auto made = Fauna::create(map, [] { return std::vector<Vec2>{{3200, 3200}, {3300, 3250}}; });
    if (!made) {
        state.SkipWithError("no fauna for the biome");
        return;
    }
    Node* root = SceneTree::instance().root();
    // The tree takes ownership; the plain pointer stays good until the reset after the loop.
    auto* fauna = static_cast<Fauna*>(root->add_child(std::move(made)));
    auto* cam = root->add<Camera2D>();
    cam->set_position({3200, 3200});
    cam->make_current();
    Camera2D::set_viewport_size({640, 360});
    const char* kinds[] = {"corvo", "rato", "lagarto", "borboleta", "morcego", "mosca", "passaro"};
    const int n = int(state.range(0));
    for (int i = 0; i < n; ++i) {
        Fauna::Animal a;
        a.kind = kinds[i % 7];
        // Spreads the animals without a random source: i = 11 starts at x 3007, y 3333. Every home
        // lies inside the 640 x 360 view and at most 250 from its centre, so an animal put back is
        // well within the limit of 400.
        a.pos = a.home = Vec2{3000.0f + float(i * 37 % 400), 3050.0f + float(i * 53 % 300)};
        a.state = a.kind == "passaro" ? Fauna::State::FLY : Fauna::State::WALK;
        a.vel = {20, 5};
        a.t = 1e9;
        a.seed = double(i % 100);
        fauna->animals().push_back(a);
    }
    size_t drawn = 0;
    for (auto _ : state) {
        Clock::advance(16);
        // Called directly rather than through the tree, so no other node's step is in the time.
        fauna->process(0.016);
        // The sky is a node with its own command list, so both lists are counted.
        drawn += fauna->commands().size() + fauna->sky()->commands().size();
        // Keep the population steady: animals that wandered off are put back.
        for (Fauna::Animal& a : fauna->animals())
            if (a.pos.distance_to({3200, 3200}) > 400) a.pos = a.home;
    }
    state.counters["animals"] = double(fauna->animals().size());
    if (drawn == 0) state.SkipWithError("no animal was drawn");
    SceneTree::instance().reset();
    Clock::set_real();
}
// The argument is the number of animals.
BENCHMARK(BM_FaunaFrame)->Arg(32)->Arg(256);

void BM_GroundItemsRefresh(benchmark::State& state) {
    load_sample_data();
    SceneTree::instance().reset();
    Net::reset();
    Net& net = Net::instance();
    const int n = int(state.range(0));
    Json ground = Json::array();
    // The cells repeat after 50 x 40 = 2,000 items: item 2000 lies on the cell of item 0. With
    // 5,000 items the first 1,000 cells hold three each, the others two.
    for (int i = 0; i < n; ++i)
        ground.push_back(Json{{"id", i},
                              {"item_id", "faca"},
                              {"qty", 1 + i % 5},
                              {"x", i % 50},
                              {"y", (i / 50) % 40}});
    // The list is set once; the loop refreshes the layer from the same unchanged list.
    net.ground = ground;
    auto* layer = static_cast<GroundItems*>(
        SceneTree::instance().root()->add_child(std::make_unique<GroundItems>()));
    size_t drawn = 0;
    for (auto _ : state) {
        layer->refresh();
        drawn += layer->commands().size();
    }
    if (drawn == 0) state.SkipWithError("no ground item was drawn");
    // Reports the rate per ground item, which makes the two list sizes comparable.
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
    SceneTree::instance().reset();
    // Net outlives this run, so the long list is not left behind in it.
    net.ground = Json::array();
}
BENCHMARK(BM_GroundItemsRefresh)->Arg(100)->Arg(5000);

// range(0): 0 = the dark ruins, 1 = the city on a rainy night.
void BM_ZoneDressingFrame(benchmark::State& state) {
    load_sample_data();
    Clock::set_manual(0);
    SceneTree::instance().reset();
    // Must come before GroundFx::create, which may return null; the run stops in that case.
    SceneFx::set_level(SceneFx::HIGH);
    const bool city = state.range(0) == 1;
    // These forced values are static and outlive the run, so both are put back after the loop.
    Atmosphere::force_time = 0.8;
    Atmosphere::force_weather = city ? "rain" : "-";
    auto map = MapLoader::load_zone(city ? "cidade" : "ruinas_do_norte");
    if (!map) {
        state.SkipWithError("the sample map did not load");
        return;
    }
    Node* root = SceneTree::instance().root();
    auto* world = root->add<Node2D>("Mundo");
    // take_layer hands the layer over, and the tree owns it from here on.
    if (auto ground = map->take_layer("ground")) world->add_child(std::move(ground));
    // A small crowd walking to and fro across the view.
    std::vector<std::pair<std::string, Vec2>> walkers;
    // Half the map in pixels, with 32 to a tile: a width of 200 tiles would give 3200.
    const Vec2 centre{float(map->width * 16), float(map->height * 16)};
    for (int i = 0; i < 12; ++i)
        walkers.emplace_back("w" + std::to_string(i),
                             centre + Vec2{float(i * 40 - 240), float((i % 4) * 48 - 72)});
    // The callback holds walkers by reference, so it sees each frame's new positions. The vector
    // must outlive the node, which is why the tree is reset before this function ends.
    auto fx = GroundFx::create(map, [&walkers] { return walkers; });
    if (!fx) {
        state.SkipWithError("no living ground at High");
        return;
    }
    // Added between the ground and the walls, which sets its place in the child order.
    world->add_child(std::move(fx));
    if (auto walls = map->take_layer("walls")) world->add_child(std::move(walls));
    if (auto above = map->take_layer("above")) world->add_child(std::move(above));
    auto* cam = world->add<Camera2D>();
    cam->set_position(centre);
    cam->make_current();
    Camera2D::set_viewport_size({640, 360});
    WorldLight light;
    const Json held = Json::parse(R"({"light": {"charge_s": 60, "radius": 5}})");
    light.apply(*world, map, cam, ProfileRecord(held));
    NullRenderer renderer;
    CanvasFrame frame;
    FrameInfo info;
    info.physical_size = {640, 360};
    info.scale = 1.0f;
    int64_t n = 0;
    for (auto _ : state) {
        ++n;
        // The walkers turn every 40 frames, about 48 pixels each way. As n is raised first, the
        // opening stretch is only 39 frames long. They move before the step, so the ground effect
        // can see this frame's positions.
        for (size_t i = 0; i < walkers.size(); ++i)
            walkers[i].second.y += (n / 40) % 2 == 0 ? 1.2f : -1.2f;
        Clock::advance(16);
        SceneTree::instance().step(0.016);
        frame.render(root, renderer, info);
        benchmark::DoNotOptimize(renderer.records().size());
    }
    // Confirms that the forced weather took hold; without rain the city figure would leave out
    // part of the load.
    if (city && Atmosphere::weather != "rain") state.SkipWithError("the city was not rainy");
    state.counters["commands"] = double(renderer.records().size());
    Atmosphere::force_time = -1.0;
    Atmosphere::force_weather = "-";
    SceneTree::instance().reset();
    // The layers were taken out of this map, so the cache is cleared and the next run loads its
    // zone afresh.
    MapLoader::_clear_cache();
    Clock::set_real();
}
BENCHMARK(BM_ZoneDressingFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
