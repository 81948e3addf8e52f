// A frame of the world screen in a heavy fight: 200 "HIT" pushes a second among 40 creatures
// and 10 players of the zone, taken through Net as they come off the wire, each shown with
// its attacker's swing, its floating number, blood, misses, flinches and status words (a mix
// of plain, critical, missed, over-time, area and statused blows), on the city map. The push
// handling, the screen's frame and the build of the canvas draw lists are timed on one core;
// the draw lists go to the recording renderer. No GL, no server: the screen stands offline.
#include <benchmark/benchmark.h>

#include <string>

#include "client/core/account.h"
#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/scenes/world/creature_view.h"
#include "client/scenes/world/world.h"
#include "client/scripts/actor_fx.h"
#include "client/scripts/combat_fx.h"
#include "client/scripts/fx_blood.h"
#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_tree.h"
#include "engine/core/scheduler.h"
#include "engine/render/null_renderer.h"
#include "engine/scene/canvas_frame.h"
#include "engine/ui/ui_root.h"

namespace {

// Stands the world screen up on the shared singletons and times it frame by frame under a steady
// stream of blows. Zone resets those singletons, adds the screen to the scene tree and fills it
// with one welcome push. From then on hits_and_frame turns elapsed game time into blows, sends
// them through push into the net, and steps the clock, the scheduler and the tree. The benchmark
// then builds and submits the canvas from that same tree. Time is manual, so game time depends on
// the number of frames and not on the speed of the machine.
constexpr int CREATURES = 40;
constexpr int PLAYERS = 10;
constexpr int HITS_PER_SECOND = 200;
constexpr int64_t FRAME_MS = 16;

struct Zone {
    // Owned by the scene tree; this plain pointer holds only until the tree is reset.
    World* world = nullptr;
    Net* net = nullptr;
    // The fixed seed gives each run the same order of targets, attackers and damage.
    Random rng{11};
    int64_t pick(int64_t n) { return static_cast<int64_t>(rng.index(static_cast<size_t>(n))); }
    // The part of a blow carried over from one frame to the next.
    double owed = 0.0;
    int64_t hits = 0;

    Zone() {
        // Log output is dropped while the screen is set up; the former sink comes back at the end
        // of the constructor.
        auto old_sink = Log::set_sink([](Log::Level, std::string_view) {});
        Clock::set_manual(0);
        GameData::instance().load();
        Lang::instance().start();
        Net::reset();
        net = &Net::instance();
        SceneTree::instance().reset();
        UiRoot::instance().reset();
        UiRoot::instance().set_screen_size({640, 360});
        CombatFx::install_hooks();
        // Set before the World node is added, so the screen finds its character and zone already
        // there.
        Account::instance().character = Json{{"name", "Ana"}, {"zone_id", "cidade"}};
        world = SceneTree::instance().root()->add<World>();
        // The screen needs some frames before its actors layer exists. The wait ends after 30
        // frames, so a screen that never gets there is caught by the benchmark's own check.
        for (int k = 0; k < 30 && !world->players_root(); ++k)
            frame();
        Json creatures = Json::array();
        // Four rows of ten, two cells apart: i = 13 is a "lobo" at x 10, y 12.
        for (int i = 0; i < CREATURES; ++i)
            creatures.push_back(Json{{"i", 1000 + i},
                                     {"t", i % 3 == 0 ? "aranha_gigante" : "lobo"},
                                     {"x", 4 + (i % 10) * 2},
                                     {"y", 10 + (i / 10) * 2},
                                     {"hp", 1000},
                                     {"hp_max", 1000}});
        Json players = Json::array();
        // Player ids run from 1 to 10 and creature ids from 1000 to 1039. The ranges must stay
        // apart, because a hit names its target and attacker by id alone.
        for (int i = 0; i < PLAYERS; ++i)
            players.push_back(Json{{"session_id", "s" + std::to_string(i)},
                                   {"i", 1 + i},
                                   {"name", "P" + std::to_string(i)},
                                   {"x", 5 + i * 2},
                                   {"y", 19}});
        push("WELCOME", Json{{"players", players}, {"creatures", creatures}, {"step_ticks", 3}});
        Log::set_sink(old_sink);
    }
    ~Zone() {
        // The scene goes first, while the net, language and game data the screen was set up with
        // are still in place.
        SceneTree::instance().reset();
        UiRoot::instance().reset();
        Net::reset();
        ActorFx::reset();
        CombatFx::_forget_bodies();
        Account::reset();
        Lang::instance().reset();
        GameData::instance().reset();
    }

    void push(std::string_view name, const Json& body) {
        // The body is dumped to text for every push, so the timed frame also pays for that dump
        // and for the opcode lookup.
        net->handle_message(GameData::instance().opcode(name), JsonIo::dump(body));
    }

    void blow() {
        const int64_t k = hits++;
        // Every fifth blow is a creature striking a player; the other four go the other way.
        const bool on_player = k % 5 == 0;
        const int64_t t = on_player ? 1 + pick(PLAYERS) : 1000 + pick(CREATURES);
        const int64_t a = on_player ? 1000 + pick(CREATURES) : 1 + pick(PLAYERS);
        // The health sent stays at 900 of 1000 whatever the damage, so the fight can go on for any
        // number of frames.
        Json hit{{"t", t}, {"a", a}, {"dmg", 1 + pick(40)}, {"hp", 900}, {"hp_max", 1000}};
        // Remainders 0, 4 and 7 stay plain. As 5 and 8 share no factor, each kind also lands on
        // players: blow 10 is a miss on a player, blow 13 an area blow on a creature.
        switch (k % 8) {
            case 1:
                hit["crit"] = 1;
                break;
            case 2:
                hit["miss"] = 1;
                break;
            case 3:
                hit["dot"] = 1;
                break;
            case 5:
                hit["area"] = 1;
                break;
            case 6:
                hit["fx"] = Json::array({"veneno", "lento"});
                break;
            default:
                break;
        }
        push("HIT", hit);
    }

    void frame() {
        Clock::advance(FRAME_MS);
        Scheduler::instance().step();
        SceneTree::instance().step(FRAME_MS / 1000.0);
    }

    void hits_and_frame() {
        // Each frame owes 3.2 blows: the first sends three and carries about 0.2, so roughly one
        // frame in five sends four.
        owed += HITS_PER_SECOND * (FRAME_MS / 1000.0);
        while (owed >= 1.0) {
            blow();
            owed -= 1.0;
        }
        frame();
    }
};

void BM_WorldFight200HitsASecond(benchmark::State& state) {
    Zone zone;
    // Checks that the map loaded and that the welcome push produced every actor; otherwise an
    // almost empty screen would be timed.
    if (!zone.world->players_root() || zone.world->_creature_views.size() != CREATURES ||
        zone.world->views().size() != PLAYERS) {
        state.SkipWithError("the zone did not stand up");
        return;
    }
    // Into the steady state: labels live 1.1 s and stains longer, so the layers fill first.
    for (int i = 0; i < 500; ++i)
        zone.hits_and_frame();
    CanvasFrame canvas;
    NullRenderer renderer;
    FrameInfo info;
    // Taken after the warm-up, so its blows stay out of the average.
    const int64_t before = zone.hits;
    for (auto _ : state) {
        zone.hits_and_frame();
        canvas.build(SceneTree::instance().root(), {640, 360});
        canvas.submit(renderer, info);
        benchmark::DoNotOptimize(canvas.layers().size());
    }
    // Counted once after the loop, so the walk over the children is not timed.
    size_t labels = 0, bloods = 0;
    for (const auto& c : zone.world->players_root()->children()) {
        labels += c->name() == "FloatText";
        bloods += dynamic_cast<FxBlood*>(c.get()) != nullptr;
    }
    if (zone.hits == before || labels == 0 || bloods == 0) {
        state.SkipWithError("the hits showed nothing");
        return;
    }
    // Should come out near 3.2, the rate of 200 a second over 16 ms frames.
    state.counters["hits_per_frame"] =
        static_cast<double>(zone.hits - before) / static_cast<double>(state.iterations());
    state.counters["float_labels"] = static_cast<double>(labels);
    state.counters["blood_nodes"] = static_cast<double>(bloods);
    state.counters["actors_layer_nodes"] =
        static_cast<double>(zone.world->players_root()->child_count());
}
BENCHMARK(BM_WorldFight200HitsASecond)->Unit(benchmark::kMicrosecond);

}  // namespace
