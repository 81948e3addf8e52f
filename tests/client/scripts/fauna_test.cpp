// The ambient animals: which zones get them and how many, where they appear, how crows, rats
// and birds behave around players and walls, and on which layer each is drawn.
#include "client/scripts/fauna.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>

#include "client/scripts/scene_fx.h"
#include "client/scripts/zone_map.h"
#include "engine/core/random.h"
#include "engine/scene/camera_2d.h"
#include "engine/render/texture.h"
#include "tests/client/scripts/sound_fixture.h"

namespace {

// Besides ordinary biomes this holds the edge cases: a biome with no kinds, one whose count is 0,
// one with a huge count, one that wants a single crow, and dead_land, which is matched against the
// zone's id.
constexpr const char* ATMOSPHERE = R"({"fauna": {
  "by_biome": {
    "floresta": {"passaro": 4, "borboleta": 3, "lagarto": 2},
    "cidade": {"corvo": 1, "rato": 3, "mosca": 4},
    "deserto": {},
    "teste": {"corvo": 1},
    "vazio": {"rato": 0},
    "enorme": {"rato": 100000},
    "dead_land": {"corvo": 5, "mosca": 3}
  },
  "scare_tiles": 3.5
}})";

using Animal = Fauna::Animal;
using State = Fauna::State;

// Tests put animals straight into the layer's list and step the loop. The layer tops up any kind
// that is below its wanted count, so many tests first fill the quotas with bystanders to keep
// newcomers from disturbing the result.
class FaunaTest : public SoundFixture {
  protected:
    void SetUp() override {
        SoundFixture::SetUp();
        // The settings file has to be in place before the game data is loaded on the next line.
        put_data("shared/data/atmosphere.json", ATMOSPHERE);
        GameData::instance().load();
        put_sfx("twigs", 1);
        SceneFx::reset();
        SceneFx::set_level(SceneFx::HIGH);
        Camera2D::set_viewport_size({640, 360});
        // A fixed seed repeats the same appearances and directions on each run.
        Random::shared().seed(20260101);
    }
    void TearDown() override {
        // The tree goes first, because the layer's callback for player positions refers to locals
        // of the test body that are already gone.
        SceneTree::instance().reset();
        SceneFx::reset();
        Vfs::instance().remove_user(SceneFx::CFG);
        Sound::listener.reset();
        SoundFixture::TearDown();
    }

    // A zone of w x h tiles; blocked cells by a rule.
    static std::shared_ptr<ZoneMap> zone(std::string biome, int w = 60, int h = 60,
                                         std::function<bool(int, int)> blocked = nullptr) {
        auto m = std::make_shared<ZoneMap>();
        m->id = "z";
        m->biome = std::move(biome);
        m->width = w;
        m->height = h;
        // Filled row by row, so the cell at (x, y) is entry y * w + x. Without a rule the list
        // stays empty.
        if (blocked) {
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    m->blocked.push_back(blocked(x, y) ? 1 : 0);
        }
        return m;
    }
    // The layer in the tree under a camera looking at `at`.
    Fauna* shown(std::shared_ptr<ZoneMap> m, Vec2 at, Fauna::Scarers players = nullptr) {
        auto made = Fauna::create(std::move(m), std::move(players));
        // No layer was wanted; the camera member is then left as it was.
        if (!made) return nullptr;
        Node* root = SceneTree::instance().root();
        // The tree takes ownership, so the returned pointer is good only until the tree is reset.
        auto* f = static_cast<Fauna*>(root->add_child(std::move(made)));
        camera = root->add<Camera2D>();
        camera->set_position(at);
        camera->make_current();
        return f;
    }
    // The visible rectangle in world pixels: half of the 640 x 360 viewport set in SetUp on each
    // side of the camera's centre.
    Rect2 view() const { return Rect2(camera->screen_center() - Vec2{320, 180}, {640, 360}); }
    static Animal animal(const char* kind, Vec2 pos, State state = State::IDLE) {
        Animal a;
        a.kind = kind;
        // home starts out equal to pos; one test uses that to tell which animals have not moved
        // since they appeared.
        a.pos = a.home = pos;
        a.state = state;
        a.t = 100;  // no timer runs out unless a test says so
        return a;
    }
    // Counts each recorded play of the crow's sound since the recorder was last cleared.
    int twigs() const {
        int n = 0;
        for (const auto& e : plays())
            n += e.stream.find("twigs") != std::string::npos;
        return n;
    }

    Camera2D* camera = nullptr;
};

TEST_F(FaunaTest, NoLayerWithEffectsOffOrWhereTheZoneWantsNoAnimals) {
    struct Case {
        const char* biome;
        int level;
        bool made;
    };
    // The refusals have different reasons: effects off, a biome with no kinds, a count of 0, a
    // biome the settings do not name, and an empty name.
    const Case cases[] = {
        {"cidade", SceneFx::HIGH, true}, {"cidade", SceneFx::LOW, true},
        {"cidade", SceneFx::OFF, false}, {"deserto", SceneFx::HIGH, false},
        {"vazio", SceneFx::HIGH, false}, {"pantano", SceneFx::HIGH, false},
        {"", SceneFx::HIGH, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.biome) + " level " + std::to_string(c.level));
        SceneFx::set_level(c.level);
        EXPECT_EQ(Fauna::create(zone(c.biome), nullptr) != nullptr, c.made);
    }
    EXPECT_EQ(Fauna::create(nullptr, nullptr), nullptr);
}

TEST_F(FaunaTest, CountsAreHalvedOnLowButNeverBelowOneAndDeadLandGoesByItsId) {
    using Want = std::vector<std::pair<std::string, int>>;
    auto f = Fauna::create(zone("cidade"), nullptr);
    ASSERT_TRUE(f);
    // The kinds come in the order the settings list them, not alphabetically.
    EXPECT_EQ(f->wanted(), (Want{{"corvo", 1}, {"rato", 3}, {"mosca", 4}}));
    EXPECT_DOUBLE_EQ(f->scare_tiles(), 3.5);
    EXPECT_EQ(f->name(), "Fauna");
    EXPECT_EQ(f->sky()->z_index(), Fauna::SKY_Z);

    SceneFx::set_level(SceneFx::LOW);
    f = Fauna::create(zone("cidade"), nullptr);
    // Halving rounds down, 3 to 1 and 4 to 2, and the floor of one keeps the single crow.
    EXPECT_EQ(f->wanted(), (Want{{"corvo", 1}, {"rato", 1}, {"mosca", 2}}));

    SceneFx::set_level(SceneFx::HIGH);
    auto dead = zone("cidade");
    dead->id = "dead_land";
    f = Fauna::create(dead, nullptr);
    // The biome is still "cidade", yet the counts are those of dead_land, so the id wins over the
    // biome.
    EXPECT_EQ(f->wanted(), (Want{{"corvo", 5}, {"mosca", 3}}));
    // A settings file asking for a horde gets a bounded one.
    f = Fauna::create(zone("enorme"), nullptr);
    EXPECT_EQ(f->wanted(), (Want{{"rato", Fauna::MAX_WANTED}}));
}

TEST_F(FaunaTest, AnIdleCrowFliesUpAndAwayFromAPlayerWithinReach) {
    struct Case {
        float tiles;
        bool flies;
    };
    // The reach is 3.5 tiles of 32 px, or 112 px. A player 96 px away startles the crow, while
    // 115.2 and 128 px do not.
    for (const Case& c : {Case{3.0f, true}, Case{4.0f, false}, Case{3.6f, false}}) {
        SCOPED_TRACE(c.tiles);
        SceneTree::instance().reset();
        // Plays recorded in an earlier case would otherwise be counted by twigs().
        rec->clear_events();
        const Vec2 at{640, 640};
        // Captured by reference below, so moving it later in the loop body moves the player the
        // layer sees.
        Vec2 player = at + Vec2{c.tiles * 32, 0};
        Fauna* f = shown(zone("cidade"), at, [&player] { return std::vector<Vec2>{player}; });
        // The listener stands on the crow, so distance takes nothing off the expected volume.
        Sound::listener = at;
        f->animals().push_back(animal("corvo", at));
        // With the crow above, these three rats fill the city's quota, and index 0 stays the crow
        // under test.
        f->animals().push_back(animal("rato", at + Vec2{0, 200}));
        f->animals().push_back(animal("rato", at + Vec2{0, 240}));
        f->animals().push_back(animal("rato", at + Vec2{0, 280}));
        loop.frame(16);
        const Animal& crow = f->animals().at(0);
        if (!c.flies) {
            EXPECT_EQ(crow.state, State::IDLE);
            EXPECT_EQ(twigs(), 0);
            EXPECT_EQ(crow.pos, at);
            continue;
        }
        EXPECT_EQ(crow.state, State::FLY);
        EXPECT_TRUE(Fauna::is_flying(crow));
        EXPECT_NEAR(crow.vel.length(), 110, 0.01);
        EXPECT_LT(crow.vel.x, 0);  // away from the player on its right
        EXPECT_LT(crow.vel.y, 0);  // and upward
        // flip goes with heading left.
        EXPECT_TRUE(crow.flip);
        ASSERT_EQ(twigs(), 1);
        for (const auto& e : plays()) {
            if (e.stream.find("twigs") != std::string::npos) {
                EXPECT_NEAR(e.gain_db, sfx_db(Sound::sfx_volume(), -14.0), 0.01);
            }
        }
        // Once flown it never lands, even with the player gone.
        player = {-10000, -10000};
        loop.run_for(1000);
        EXPECT_EQ(f->animals().at(0).state, State::FLY);
        // Frames 2 and 3 of the crow's four are the ones shown in flight.
        EXPECT_GE(f->animals().at(0).frame, 2);
        // The sound belongs to the take-off and is not repeated during the flight.
        EXPECT_EQ(twigs(), 1);
    }
}

TEST_F(FaunaTest, AFleeingRatRunsForItsTimeTurnsIdleAndRunsAgainWhileThePlayerStaysNear) {
    const Vec2 at{960, 960};
    // Captured by reference because the callback is built before shown() returns the layer. It
    // keeps the player 20 px to the right of the first rat wherever that rat runs, and the empty
    // check covers calls made before any animal is added.
    Fauna* f = nullptr;
    f = shown(zone("cidade"), at, [&f] {
        return std::vector<Vec2>{f->animals().empty() ? Vec2{} : f->animals()[0].pos + Vec2{20, 0}};
    });
    f->animals().push_back(animal("rato", at));
    for (Vec2 p : {Vec2{700, 1100}, Vec2{1200, 1100}})
        f->animals().push_back(animal("rato", p));
    // Fills the crow quota with one that is already flying, so nothing here can startle it.
    f->animals().push_back(animal("corvo", at + Vec2{0, -150}, State::FLY));
    std::vector<State> states;
    // 200 frames of 10 ms cover 2 s: one whole run of 1.2 s and the start of the next.
    for (int i = 0; i < 200; ++i) {
        loop.frame(10);
        states.push_back(f->animals().at(0).state);
        if (states.back() == State::RUN) {
            const Animal& rat = f->animals()[0];
            EXPECT_NEAR(rat.vel.length(), 95, 0.01);
            EXPECT_LT(rat.vel.x, 0);
            EXPECT_TRUE(rat.flip);
        }
    }
    ASSERT_EQ(states[0], State::RUN);
    // Counts the leading RUN frames, which is also the index of the first frame that is not RUN.
    // About 120 frames of 10 ms make the 1.2 s, give or take two frames.
    size_t idle = 0;
    while (idle < states.size() && states[idle] == State::RUN)
        ++idle;
    // Makes sure both entries read below exist.
    ASSERT_LT(idle + 1, states.size());
    EXPECT_NEAR(double(idle) * 0.010, 1.2, 0.02);
    EXPECT_EQ(states[idle], State::IDLE);
    EXPECT_EQ(states[idle + 1], State::RUN);  // still chased: off again at once
}

TEST_F(FaunaTest, AWalkingRatTurnsBackAtABlockedTile) {
    // Column 21 (pixels 672 to 703) is a wall.
    Fauna* f = shown(zone("cidade", 60, 60, [](int x, int) { return x == 21; }), {640, 640});
    Animal rat = animal("rato", {670, 640}, State::WALK);
    // At this speed a frame of 100 ms would take the rat to 670 + 3.4 = 673.4, inside the wall
    // that starts at 672.
    rat.vel = {34, 0};
    f->animals().push_back(rat);
    for (Vec2 p : {Vec2{500, 700}, Vec2{560, 700}})
        f->animals().push_back(animal("rato", p));
    f->animals().push_back(animal("corvo", {600, 500}));
    loop.frame(100);
    const Animal& r = f->animals().at(0);
    // The blocked step is not taken even in part: the rat keeps its place and only its direction
    // changes. The next frame then carries it left.
    EXPECT_EQ(r.pos, Vec2(670, 640));
    EXPECT_FLOAT_EQ(r.vel.x, -34);
    EXPECT_TRUE(r.flip);
    loop.frame(100);
    EXPECT_LT(f->animals().at(0).pos.x, 670);
    EXPECT_TRUE(f->is_free(f->animals().at(0).pos));
}

TEST_F(FaunaTest, GroundAnimalsAppearJustOutsideTheViewOnFreeTilesOnlyAndOnePerPass) {
    // A zone whose right half is walled: rats can only come in from the left half.
    Fauna* f = shown(zone("cidade", 60, 60, [](int x, int) { return x >= 20; }), {640, 640});
    const Rect2 v = view();
    size_t before = 0;
    int most_rats = 0;
    // 32 s of frames, with the camera still, so the view rectangle taken above stays valid
    // throughout.
    for (int i = 0; i < 2000; ++i) {
        loop.frame(16);
        std::map<std::string, int> count;
        size_t added = 0;
        for (const Animal& a : f->animals()) {
            ++count[a.kind];
            // Only animals that have not moved from home show where they appeared. Flies are
            // checked as well because their home stays the spot they hover around.
            if (a.home == a.pos || a.kind == "mosca") {
                EXPECT_TRUE(f->is_free(a.home)) << a.kind;
                EXPECT_FALSE(v.has_point(a.home)) << a.kind;
                // Together with the line above, this confines newcomers to a band of at most 121
                // px around the view.
                EXPECT_TRUE(v.grown(121).has_point(a.home)) << a.kind;
            }
        }
        for (const auto& [kind, n] : count) {
            // The limits are the city's counts at the high level.
            EXPECT_LE(n, kind == "corvo" ? 1 : kind == "rato" ? 3 : 4) << kind;
            added += size_t(n);
        }
        // The city has three kinds, so one of each kind is a growth of at most 3 per frame.
        EXPECT_LE(added, before + 3);  // at most one of each kind per pass
        before = added;
        most_rats = std::max(most_rats, count["rato"]);
    }
    // Shows that the quota is actually reached; the limits above would also hold if no rat ever
    // came.
    EXPECT_EQ(most_rats, 3);

    // A zone walled all over gets flying animals only.
    SceneTree::instance().reset();
    f = shown(zone("floresta", 60, 60, [](int, int) { return true; }), {640, 640});
    loop.run_for(30000);
    std::set<std::string> kinds;
    for (const Animal& a : f->animals())
        kinds.insert(a.kind);
    // Lizards need a free tile to appear on and butterflies do not.
    EXPECT_FALSE(kinds.contains("lagarto"));
    EXPECT_TRUE(kinds.contains("borboleta"));
}

TEST_F(FaunaTest, AFlockCrossesInATrailingLineAndVanishesPastTheMargin) {
    Fauna* f = shown(zone("floresta"), {960, 960});
    // Only birds: the other kinds are satisfied by animals far off to one side, kept in view.
    auto keep_others = [f] {
        // Clears out everything but birds, then puts back exactly the wanted 3 butterflies and 2
        // lizards. It has to run before each frame, or the layer would notice a shortage and add
        // its own.
        std::erase_if(f->animals(), [](const Animal& a) { return a.kind != "passaro"; });
        for (int i = 0; i < 3; ++i)
            f->animals().push_back(animal("borboleta", {960, 800}));
        for (int i = 0; i < 2; ++i)
            f->animals().push_back(animal("lagarto", {960, 1100}));
    };
    std::vector<Animal> flock;
    // Stops at the first frame that has a bird. The whole flock arrives in one pass, so the copy
    // taken then is complete.
    for (int i = 0; i < 3000 && flock.empty(); ++i) {
        keep_others();
        loop.frame(16);
        for (const Animal& a : f->animals())
            if (a.kind == "passaro") flock.push_back(a);
    }
    ASSERT_FALSE(flock.empty());
    ASSERT_GE(flock.size(), 3u);
    ASSERT_LE(flock.size(), 6u);
    const Rect2 v = view();
    // 1 when flying right, -1 when flying left; the expected positions below are mirrored by it.
    const float sign = flock[0].vel.x > 0 ? 1.0f : -1.0f;
    // The flock starts 80 px outside the edge it enters from.
    EXPECT_FLOAT_EQ(flock[0].home.x, sign > 0 ? v.position.x - 80 : v.end().x + 80);
    for (size_t i = 0; i < flock.size(); ++i) {
        SCOPED_TRACE(i);
        const Animal& b = flock[i];
        EXPECT_EQ(b.state, State::FLY);
        EXPECT_EQ(b.home, flock[0].home);
        EXPECT_EQ(b.flip, sign < 0);
        EXPECT_NEAR(std::abs(b.vel.x), 70, 70 * 0.05 + 0.01);
        // Trailing behind the leader, staggered.
        EXPECT_NEAR(b.pos.x - flock[0].pos.x, -14.0f * float(i) * sign, 1.0);
        EXPECT_NEAR(b.pos.y - flock[0].pos.y, float((i % 2) * 10 + 3 * i), 1.0);
    }
    // Every bird of it is dropped once 260 px past the far edge, not before.
    const Vec2 home = flock[0].home;
    std::map<double, float> last_x;  // by each bird's own phase
    // 32 s is ample: the crossing is 80 + 640 + 260 = 980 px plus the trail, and the slowest bird
    // makes about 66 px a second.
    for (int i = 0; i < 2000; ++i) {
        keep_others();
        loop.frame(16);
        size_t alive = 0;
        for (const Animal& a : f->animals()) {
            // The shared home tells this flock from any later one that enters meanwhile.
            if (a.kind != "passaro" || !(a.home == home)) continue;
            EXPECT_TRUE(view().grown(Fauna::DROP_MARGIN).has_point(a.pos));
            last_x[a.seed] = a.pos.x;
            ++alive;
        }
        if (alive == 0) break;
    }
    // Each bird was seen alive under its own seed; positions in the list would not do as keys,
    // since they shift when animals are dropped.
    EXPECT_EQ(last_x.size(), flock.size());
    for (const Animal& a : f->animals())
        EXPECT_FALSE(a.kind == "passaro" && a.home == home) << "still there";
    const float far_edge = sign > 0 ? v.end().x + 260 : v.position.x - 260;
    for (const auto& [i, x] : last_x)
        EXPECT_NEAR(x, far_edge, 3.0) << i;
}

TEST_F(FaunaTest, FlyingAnimalsDrawOnTheSkyLayerWithShadowsAndTheRestOnTheGround) {
    // This biome wants one crow and the list below has two, so nothing else appears and the
    // command lists can be compared exactly.
    Fauna* f = shown(zone("teste"), {640, 640});
    Animal rat = animal("rato", {600, 600}, State::WALK);
    rat.vel = {-34, 0};
    f->animals() = {animal("borboleta", {620, 600}),
                    animal("morcego", {660, 600}),
                    animal("corvo", {700, 600}, State::FLY),
                    rat,
                    animal("mosca", {640, 660}),
                    animal("corvo", {560, 660})};
    loop.frame(16);
    auto kinds = [](CanvasItem* item) {
        std::vector<std::pair<DrawKind, bool>> out;  // kind, mirrored
        // Transforms are skipped so the lists hold only what is visibly drawn, in the order of the
        // animals.
        for (const DrawCommand& c : item->commands())
            if (c.kind != DrawKind::TRANSFORM) out.emplace_back(c.kind, c.flip_h);
        return out;
    };
    using K = std::vector<std::pair<DrawKind, bool>>;
    const auto T = DrawKind::TEXTURE_RECT, R = DrawKind::RECT;
    // Butterfly with shadow, bat without, the flying crow with its shadow.
    EXPECT_EQ(kinds(f->sky()),
              (K{{R, false}, {T, false}, {T, f->animals()[1].flip}, {R, false}, {T, false}}));
    // The walking rat mirrored, five dots of flies, the standing crow.
    EXPECT_EQ(
        kinds(f),
        (K{{T, true}, {R, false}, {R, false}, {R, false}, {R, false}, {R, false}, {T, false}}));
    for (const DrawCommand& c : f->sky()->commands()) {
        if (c.kind != R) continue;
        // The rectangles on the sky layer are the shadows: faint and 2 px high, whatever the kind.
        EXPECT_FLOAT_EQ(c.color.a, 0.18f);
        EXPECT_FLOAT_EQ(c.rect.size.y, 2);
    }
    const Animal& b = f->animals()[0];
    const auto& tex = f->frames_of("borboleta").at(size_t(b.frame));
    // The 5 x 5 picture is centred on the animal and its corner floored to a whole pixel: a
    // position of 620.3 gives floor(617.8) = 617. The position is read after the frame because the
    // butterfly may have moved.
    const Vec2 corner{std::floor(b.pos.x - 2.5f), std::floor(b.pos.y - 2.5f)};
    EXPECT_EQ(f->sky()->commands()[1].texture, tex);
    EXPECT_EQ(f->sky()->commands()[1].rect, Rect2(corner, {5, 5}));
    // The shadow is 1 px narrower on each side than the 5 px butterfly and lies 26 px below the
    // picture's top, as if on the ground beneath it.
    EXPECT_EQ(f->sky()->commands()[0].rect, Rect2(corner + Vec2{1, 26}, {3, 2}));
}

TEST_F(FaunaTest, WithoutACameraNothingMovesOrAppears) {
    // Built by hand because shown() would add a camera.
    auto made = Fauna::create(zone("cidade"), nullptr);
    auto* f = static_cast<Fauna*>(SceneTree::instance().root()->add_child(std::move(made)));
    Animal rat = animal("rato", {100, 100}, State::WALK);
    rat.vel = {34, 0};
    f->animals().push_back(rat);
    loop.run_for(3000);
    ASSERT_EQ(f->animals().size(), 1u);
    // With a camera the rat could have walked about 100 px in these 3 s, and the city's missing
    // animals would have begun to appear.
    EXPECT_EQ(f->animals()[0].pos, Vec2(100, 100));
}

TEST_F(FaunaTest, ThePixelArtHasTheSizesAndLettersOfEachKind) {
    struct Case {
        const char* kind;
        size_t frames;
        size_t w, h;
        const char* letters;
    };
    const Case cases[] = {
        {"corvo", 4, 10, 8, "kchb"},  {"passaro", 2, 7, 5, "km"}, {"rato", 2, 9, 6, "kgGp"},
        {"borboleta", 2, 5, 5, "ky"}, {"morcego", 2, 9, 6, "km"}, {"lagarto", 2, 11, 6, "kvV"},
    };
    // Keeps a kind from being added to the art without a row in this table.
    ASSERT_EQ(Fauna::ART.size(), std::size(cases));
    auto f = Fauna::create(zone("cidade"), nullptr);
    // The layer is not in the tree here, so ready() is called by hand before its frames are read.
    f->ready();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const auto it = std::find_if(Fauna::ART.begin(), Fauna::ART.end(),
                                     [&c](const Fauna::ArtKind& a) { return a.kind == c.kind; });
        ASSERT_NE(it, Fauna::ART.end());
        ASSERT_EQ(it->frames.size(), c.frames);
        std::set<char> used;
        for (const auto& frame : it->frames) {
            ASSERT_EQ(frame.size(), c.h);
            for (std::string_view row : frame) {
                // Each row must have the full width, since one short row would make the picture
                // ragged.
                ASSERT_EQ(row.size(), c.w);
                for (char ch : row)
                    if (ch != '.') used.insert(ch);
            }
        }
        // Comparing whole sets catches both a letter the table does not list and a listed one that
        // no frame uses.
        EXPECT_EQ(used, std::set<char>(c.letters, c.letters + std::strlen(c.letters)));
        ASSERT_EQ(f->frames_of(c.kind).size(), c.frames);
        EXPECT_EQ(f->frames_of(c.kind)[0]->size(), Vec2(float(c.w), float(c.h)));
    }
    EXPECT_FALSE(Fauna::is_flying_kind("mosca"));
    // Flies have no pictures at all; they are drawn as dots on the ground layer, which is why they
    // do not count as a flying kind.
    EXPECT_TRUE(f->frames_of("mosca").empty());
}

}  // namespace
