// The catalogue of ability styles: which routines each name runs, the exact matching of names,
// the volleys of "bullets", the radii of the gas styles, the drawing over targets and allies,
// and the seeded floor cracks that keep their shape from frame to frame.
#include "client/scripts/ability_styles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/scripts/fx_sparks.h"
#include "client/scripts/grenade_fx.h"
#include "client/scripts/projectile_fx.h"
#include "engine/core/clock.h"
#include "engine/core/random.h"
#include "engine/core/scene_tree.h"
#include "tests/client/scripts/char_art_fixture.h"

namespace {

using S = AbilityStyles;

// Plays single styles on two bare parents, with actors' effects under layer and floor marks under
// ground, and records the routines that each style reports. Time moves only when a test steps the
// loop, so a check made straight after play() sees just what started at once, and delayed parts
// need frames first.
class AbilityStylesTest : public CharArtFixture {
  protected:
    void SetUp() override {
        CharArtFixture::SetUp();
        GameData::instance().load();
        layer = SceneTree::instance().root()->add<Node2D>("Actors");
        ground = SceneTree::instance().root()->add<Node2D>("Lots");
        // The hook copies each name into a std::string, so ran does not depend on how long the
        // string_view stays valid.
        S::trace() = [this](std::string_view r) { ran.emplace_back(r); };
        // A fixed seed makes the random scatter repeat from run to run.
        Random::shared().seed(5);
    }
    void TearDown() override {
        // The hook captures this, so it must go before the fixture does; otherwise a style played
        // later would write into a dead ran.
        S::trace() = nullptr;
        CharArtFixture::TearDown();
    }
    // Passes R in pixels: the fixture's radius counts tiles of 32 px, so the default 2 gives 64.
    // Empty targets and allies make a style use its fallback, the centre or the caster.
    bool play(std::string_view style, const Json& fx = Json::object(),
              const std::vector<Vec2>& targets = {}, const std::vector<Vec2>& allies = {},
              bool big = false) {
        return S::play(layer, ground, style, fx, Color(0.2f, 0.6f, 1.0f), big, 32.0f * radius, FROM,
                       CENTER, targets, allies);
    }
    // Looks at direct children only and leaves out those already queued for deletion. The pointers
    // are borrowed from the tree, so ask again after stepping the loop, as a finished effect may
    // be gone by then.
    template <class T>
    static std::vector<T*> of(Node* parent) {
        std::vector<T*> out;
        for (const auto& c : parent->children())
            if (auto* t = dynamic_cast<T*>(c.get()); t && !t->is_queued_for_deletion())
                out.push_back(t);
        return out;
    }
    // Empties both parents between cases. The frame comes after queue_free() so that the children
    // really leave the tree, and ran is cleared last so that a name reported during that frame
    // does not leak into the next case.
    void clear() {
        for (Node* n : {static_cast<Node*>(layer), static_cast<Node*>(ground)})
            for (const auto& c : n->children())
                c->queue_free();
        loop->frame(1);
        ran.clear();
    }
    // Every projectile that flies during the next ms, with when it first showed.
    struct Shot {
        // Counted from the start of shots_during() and read after a frame, so it can be up to one
        // 5 ms step late.
        int64_t at_ms;
        std::string kind;
        Vec2 to;
    };
    // Steps the loop 5 ms at a time and notes each main projectile on the first frame in which it
    // is found. One that came and went within a single step would be missed. The list is in order
    // of appearance.
    std::vector<Shot> shots_during(int64_t ms) {
        struct Seen {
            ProjectileFx* p;
            // The address alone does not identify a projectile, since a new one may be allocated
            // where a freed one stood. A matching pointer whose life has expired is therefore
            // counted as a new shot.
            std::weak_ptr<void> life;
        };
        std::vector<Seen> seen;
        std::vector<Shot> out;
        const int64_t start = Clock::ticks_ms();
        for (int64_t t = 0; t < ms; t += 5) {
            loop->frame(5);
            for (ProjectileFx* p : of<ProjectileFx>(layer)) {
                if (p->is_stuck() || !p->is_main()) continue;
                const bool known = std::any_of(seen.begin(), seen.end(), [p](const Seen& s) {
                    return s.p == p && !s.life.expired();
                });
                if (known) continue;
                seen.push_back({p, p->lifetime().watch()});
                out.push_back({Clock::ticks_ms() - start, p->kind(), p->to()});
            }
        }
        return out;
    }
    // Moves the node to the given t and returns its draw commands without rendering, so one node
    // can be compared with itself at different moments.
    static std::vector<DrawCommand> painted(FxNode* n, float t) {
        n->set_t(t);
        return n->commands();
    }

    // FROM is the caster and CENTER the middle of the effect, 128 px apart, so a check on position
    // can tell which of the two a style used.
    static constexpr Vec2 FROM{100, 100};
    static constexpr Vec2 CENTER{228, 100};
    float radius = 2.0f;
    Node2D* layer = nullptr;
    Node2D* ground = nullptr;
    std::vector<std::string> ran;
};

}  // namespace

// The rows must stand in the order of NAMES, because row k is compared with NAMES[k]. A new style
// needs a row at the same place.
TEST_F(AbilityStylesTest, EveryCatalogueNameRunsItsOwnRoutinesAndNothingElse) {
    struct Case {
        const char* style;
        // In call order, with repeats: "repair" lists "_rising" twice because it runs twice.
        std::vector<std::string> routines;
    };
    const std::vector<Case> cases{
        {"bullets", {"_bullets"}},
        {"flashbang", {"throw"}},
        {"shield", {"_dome"}},
        {"cover_fire", {"_cover_fire", "_ring_soft"}},
        {"reload", {"_reload"}},
        {"riot_shield", {"_riot_shield"}},
        {"execution", {"_execution"}},
        {"riot_wall", {"_wall"}},
        {"heavy_chop", {"_heavy_chop"}},
        {"water_jet", {"_water_jet"}},
        {"shout", {"_shout", "_ring_soft"}},
        {"water_wall", {"_wall"}},
        {"wrench", {"_impact_icons"}},
        {"quake", {"_quake"}},
        {"magnet", {"_magnet"}},
        {"repair", {"_rising", "_rising"}},
        {"steel", {"_steel"}},
        {"scalpel", {"_multi_slash"}},
        {"sedative", {"fire"}},
        {"bandage", {"_rising", "_glow"}},
        {"heal_area", {"_ring_soft", "_rising", "_glow"}},
        {"light_pillar", {"_light_pillar", "_ring_soft", "_rising"}},
        {"acid_flask", {"throw"}},
        {"poison_cloud", {"blast", "_bubbles"}},
        {"vaccine", {"_ring_soft", "_rising", "_glow"}},
        {"mutagen", {"_glow", "_bubbles", "_rising"}},
        {"cleaver", {"_heavy_chop"}},
        {"hot_oil", {"blast", "_steam"}},
        {"coffee", {"_ring_soft", "_rising", "_steam"}},
        {"spice", {"_ring_soft", "_rising"}},
        {"feast", {"_ring_soft", "_rising", "_rising"}},
        {"scythe", {"_spin_slash"}},
        {"swarm", {"_swarm"}},
        {"roots", {"_roots"}},
        {"harvest", {"_ring_soft", "_rising"}},
        {"plague", {"blast", "_swarm"}},
        {"stun_hit", {"_impact_icons", "_stars"}},
        {"bola", {"throw"}},
        {"trap", {"_trap"}},
        {"stitch", {"_ring_soft", "_rising", "_glow"}},
        {"forge", {"_ring_soft", "_embers", "_rising"}},
        {"dash", {"_dash"}},
        {"tendon", {"_low_slash"}},
        {"parry", {"_parry", "_dome"}},
        {"rage", {"_rage"}},
    };
    // An assertion that stops the test, since the loop below indexes NAMES by row and a missing
    // row would otherwise go unnoticed.
    ASSERT_EQ(cases.size(), S::NAMES.size());
    for (size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.style);
        EXPECT_EQ(S::NAMES[k], c.style);
        EXPECT_TRUE(play(c.style));
        // The trace reports the style's own name before its routines, so "quake" gives {"quake",
        // "_quake"}. The comparison comes before any frame runs, which is why the "_stars" of a
        // flashbang, shown on landing, are not in its row.
        std::vector<std::string> want{c.style};
        want.insert(want.end(), c.routines.begin(), c.routines.end());
        EXPECT_EQ(ran, want);
        // Something shows at once, but for the volley, whose first shot waits for its gap.
        if (S::NAMES[k] == "bullets") loop->run_for(100, 10);
        EXPECT_FALSE(layer->children().empty());
        clear();
    }
    // Names are matched exactly: another case, a neighbour, a blank or nothing is no style.
    for (const char* name : {"", "Bullets", "RAGE", "bullet", "rage ", " rage", "poison-cloud"}) {
        SCOPED_TRACE(name);
        // An unknown name must leave no trace at all, not even its own name in ran. The children
        // are counted directly here, which works because clear() has removed those of the case
        // before.
        EXPECT_FALSE(play(name));
        EXPECT_TRUE(ran.empty());
        EXPECT_TRUE(layer->children().empty());
        EXPECT_TRUE(ground->children().empty());
    }
}

TEST_F(AbilityStylesTest, BulletsFireOneShotFewerThanTheCountOfTheirKindAndPace) {
    struct Case {
        // Null stands for a record without the key, which behaves like a count of 3. A negative
        // count gives no shots, and a huge one is cut to MAX_SHOTS - 1.
        Json count;
        size_t shots;
        const char* kind;
        // The wait before the first shot as well as between shots: a count of 3 fires at 90 and
        // 180 ms, a count of 6 every 50 ms from 50 to 250 ms.
        int64_t gap_ms;
    };
    const Json none = Json::object();
    for (const Case& c : std::vector<Case>{{1, 0, "", 0},
                                           {2, 1, "bullet", 90},
                                           {3, 2, "rifle", 90},
                                           {5, 4, "rifle", 90},
                                           {6, 5, "rifle", 50},
                                           {nullptr, 2, "rifle", 90},
                                           {1000000, size_t(S::MAX_SHOTS - 1), "rifle", 50},
                                           {-4, 0, "", 0}}) {
        SCOPED_TRACE(c.count.dump());
        Json fx = Json::object();
        if (!c.count.is_null()) fx["count"] = c.count;
        // A true answer even without a shot: no generic shape is drawn in its place.
        EXPECT_TRUE(play("bullets", fx, {{200, 100}}));
        // The window has to hold the longest volley, (MAX_SHOTS - 1) * 50 ms. If the cap rises,
        // check that 2000 ms is still enough.
        const std::vector<Shot> shots = shots_during(2000);
        ASSERT_EQ(shots.size(), c.shots);
        for (size_t j = 0; j < shots.size(); ++j) {
            EXPECT_EQ(shots[j].kind, c.kind);
            // Shot j + 1 leaves after j + 1 gaps (within a frame).
            EXPECT_NEAR(double(shots[j].at_ms), double(int64_t(j + 1) * c.gap_ms), 6.0);
        }
        clear();
    }
}

TEST_F(AbilityStylesTest, AVolleyTakesTheTargetsInTurnFromTheSecond) {
    const std::vector<Vec2> three{{200, 40}, {200, 140}, {200, 240}};
    // Counts of 3: two shots, at the second and the third target.
    play("bullets", Json{{"count", 3}}, three);
    std::vector<Shot> shots = shots_during(1000);
    ASSERT_EQ(shots.size(), 2u);
    for (size_t j = 0; j < 2; ++j) {
        // Shot 0 goes to three[1] and shot 1 to three[2]. The targets stand 100 px apart, so the 4
        // px left for scatter cannot confuse one with its neighbour.
        const Vec2 aim = three[j + 1] + S::BODY;
        EXPECT_LE(std::abs(shots[j].to.x - aim.x), 4.0f);
        EXPECT_LE(std::abs(shots[j].to.y - aim.y), 4.0f);
    }
    clear();
    // One target takes every shot; without any the centre does.
    play("bullets", Json{{"count", 3}});
    shots = shots_during(1000);
    ASSERT_EQ(shots.size(), 2u);
    // Scatter of 4 px on both axes adds up to about 5.7 px on the diagonal, which the 6 px limit
    // covers.
    for (const Shot& s : shots)
        EXPECT_LE(s.to.distance_to(CENTER + S::BODY), 6.0f);
}

TEST_F(AbilityStylesTest, GasCloudsTakeHalfTheirWholeRadiusAndTheirBubblesHalfOfR) {
    struct Case {
        const char* style;
        Json radius;
        // The record's radius cut to a whole number, halved downwards and kept to at least 1: 2.9
        // becomes 2 and gives 1, 7 gives 3, and 1 still gives 1. The largest cloud here has 4
        // tiles.
        double cloud_tiles;
    };
    for (const Case& c : std::vector<Case>{{"poison_cloud", 1, 1},
                                           {"poison_cloud", 5, 2},
                                           {"poison_cloud", 2.9, 1},
                                           {"poison_cloud", nullptr, 1},
                                           {"poison_cloud", 1e9, 4},
                                           {"plague", nullptr, 1},
                                           {"plague", 7, 3}}) {
        SCOPED_TRACE(std::string(c.style) + " " + c.radius.dump());
        Json fx = Json::object();
        if (!c.radius.is_null()) fx["radius"] = c.radius;
        // Keeps R in step with the record but no higher than 8 tiles, so the row with 1e9 plays
        // with R = 256 px.
        radius = c.radius.is_number() ? std::min(c.radius.get<float>(), 8.0f) : 1.0f;
        play(c.style, fx);
        const auto clouds = of<GrenadeFx>(layer);
        ASSERT_EQ(clouds.size(), 1u);
        EXPECT_EQ(clouds[0]->style, "gas");
        EXPECT_FLOAT_EQ(clouds[0]->radius, GrenadeFx::radius_of(c.cloud_tiles));
        clear();
    }
    // Radius 5: the cloud has two tiles while the bubbles spread over half of R = 160 px.
    radius = 5.0f;
    play("poison_cloud", Json{{"radius", 5}});
    const auto nodes = of<FxNode>(layer);
    ASSERT_EQ(nodes.size(), 1u);
    float widest = 0.0f;
    for (float t : {0.1f, 0.4f, 0.7f})
        for (const DrawCommand& d : painted(nodes[0], t))
            widest = std::max(widest, std::abs(d.a.x));
    // Half of 160 px is the upper limit. The lower one shows that the bubbles do not follow the
    // cloud: half of its two tiles would be just 32 px.
    EXPECT_LE(widest, 80.0f);
    EXPECT_GT(widest, 40.0f);
}

TEST_F(AbilityStylesTest, StylesOverAlliesFallBackToTheCasterAndMutagenNeverLeavesIt) {
    const std::vector<Vec2> allies{{300, 300}, {400, 300}};
    auto near = [](FxNode* n, Vec2 p, float r) { return n->position().distance_to(p) <= r; };
    // "repair": 4 gears and 3 pluses over each ally, or over the caster alone.
    play("repair", Json::object(), {}, allies);
    auto nodes = of<FxNode>(layer);
    // Seven icons for each of two allies. The allies are 100 px apart and far from FROM, so the 16
    // px circles do not overlap and each icon belongs to one point.
    EXPECT_EQ(nodes.size(), 14u);
    for (FxNode* n : nodes)
        EXPECT_TRUE(near(n, allies[0], 16) || near(n, allies[1], 16));
    clear();
    play("repair");
    nodes = of<FxNode>(layer);
    EXPECT_EQ(nodes.size(), 7u);
    for (FxNode* n : nodes)
        EXPECT_TRUE(near(n, FROM, 16));
    clear();
    play("mutagen", Json::object(), {}, allies);
    for (FxNode* n : of<FxNode>(layer))
        EXPECT_TRUE(near(n, FROM, 16)) << n->position().x << "," << n->position().y;
}

TEST_F(AbilityStylesTest, QuakeCracksKeepTheirShapeInEveryFrameAndScaleWithTheRadius) {
    S::_quake(layer, ground, {50, 50}, 64.0f, Color(1, 1, 1));
    S::_quake(layer, ground, {150, 50}, 64.0f, Color(1, 1, 1));
    S::_quake(layer, ground, {250, 50}, 128.0f, Color(1, 1, 1));
    // Relies on children keeping the order in which they were added: marks[0] and marks[1] have
    // radius 64, marks[2] has 128.
    const auto marks = of<FxNode>(ground);
    ASSERT_EQ(marks.size(), 3u);
    auto lines = [](FxNode* n, float t) {
        std::vector<std::vector<Vec2>> out;
        for (const DrawCommand& d : painted(n, t))
            if (d.kind == DrawKind::POLYLINE) out.push_back(d.points);
        return out;
    };
    const auto first = lines(marks[0], 0.1f);
    // Eight cracks of five points, so four steps each. A step is at most 0.22 of the radius and y
    // is halved, which gives the limit checked at the end: 0.5 * 4 * 0.22 * 64 = 28.16 px.
    ASSERT_EQ(first.size(), 8u);
    for (const auto& crack : first)
        EXPECT_EQ(crack.size(), 5u);
    // The same node repainted, another quake of the same radius, and the same seed again.
    EXPECT_EQ(lines(marks[0], 0.8f), first);
    // Equal although the quakes stand in different places, so the points are relative to the node.
    // The shared generator is seeded only in SetUp(), so the shape cannot come from its running
    // sequence.
    EXPECT_EQ(lines(marks[1], 0.5f), first);
    EXPECT_EQ(S::_quake_cracks(64.0f), first);
    const auto twice = lines(marks[2], 0.3f);
    ASSERT_EQ(twice.size(), first.size());
    for (size_t k = 0; k < first.size(); ++k)
        for (size_t j = 0; j < first[k].size(); ++j) {
            EXPECT_NEAR(twice[k][j].x, 2.0f * first[k][j].x, 1e-3f);
            EXPECT_NEAR(twice[k][j].y, 2.0f * first[k][j].y, 1e-3f);
        }
    // Flattened to half height: no crack reaches below or above a quarter of the radius x 4.
    for (const auto& crack : first)
        for (Vec2 p : crack)
            EXPECT_LE(std::abs(p.y), 0.5f * 4 * 0.22f * 64.0f + 1e-3f);
}

TEST_F(AbilityStylesTest, AHeavyChopCracksTheFloorAfterItsSwingOnlyWhileTheFloorStands) {
    // The last argument asks for the floor cracks. They come with a delay, so the floor is still
    // bare right after the call.
    S::_heavy_chop(layer, ground, {60, 60}, Color(1, 0.5f, 0), true);
    EXPECT_TRUE(of<FxNode>(ground).empty());
    loop->run_for(120, 10);
    const auto marks = of<FxNode>(ground);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0]->position(), Vec2(60, 70));
    const auto a = painted(marks[0], 0.2f);
    const auto b = painted(marks[0], 0.9f);
    ASSERT_EQ(a.size(), 4u);
    // Only the points are compared; the colour may change with t.
    for (size_t k = 0; k < a.size(); ++k)
        EXPECT_EQ(a[k].points, b[k].points);
    EXPECT_EQ(a[0].points, S::_chop_cracks()[0]);
    clear();

    // The cleaver draws no cracks; a floor freed during the swing gets none and nothing breaks.
    S::_heavy_chop(layer, ground, {60, 60}, Color(1, 0.5f, 0), false);
    loop->run_for(150, 10);
    EXPECT_TRUE(of<FxNode>(ground).empty());
    S::_heavy_chop(layer, ground, {60, 60}, Color(1, 0.5f, 0), true);
    // The floor goes while the cracks are still pending, and the fixture's pointer is dropped
    // since the node dies in the next frames. The new node of the same name must stay empty too:
    // the delayed step may not find its way to a replacement.
    ground->queue_free();
    ground = nullptr;
    loop->run_for(150, 10);
    ground = SceneTree::instance().root()->add<Node2D>("Lots");
    EXPECT_TRUE(of<FxNode>(ground).empty());
}

TEST_F(AbilityStylesTest, AFlashbangShowsItsStarsOverTheCentreOnceWhenItLands) {
    play("flashbang");
    const auto thrown = of<GrenadeFx>(layer);
    ASSERT_EQ(thrown.size(), 1u);
    EXPECT_EQ(thrown[0]->style, "flash");
    // Without a radius it throws two tiles, though R is one tile.
    ASSERT_TRUE(loop->run_until(
        [&] {
            // The grenades are fetched anew on each poll, because the thrown node need not be the
            // one that shows the blast.
            for (GrenadeFx* g : of<GrenadeFx>(layer))
                if (!g->flying()) return true;
            return false;
        },
        2000, 5));
    bool blast_seen = false;
    for (GrenadeFx* g : of<GrenadeFx>(layer)) {
        if (g->flying()) continue;
        blast_seen = true;
        EXPECT_FLOAT_EQ(g->radius, GrenadeFx::radius_of(2));
    }
    EXPECT_TRUE(blast_seen);
    loop->frame(5);
    // ran still holds everything since play(), so this count also catches stars shown too early or
    // twice.
    EXPECT_EQ(std::count(ran.begin(), ran.end(), "_stars"), 1);
    size_t stars = 0;
    for (FxNode* n : of<FxNode>(layer))
        if (n->position() == CENTER + Vec2(0, -24)) ++stars;
    EXPECT_EQ(stars, 1u);
}

TEST_F(AbilityStylesTest, DelayedPartsStartOnTimeWhateverTheDistance) {
    // Cover fire: 14 misses 0.06 s apart, the last 0.78 s after the first, with a casing on
    // every third shot only.
    S::_cover_fire(layer, FROM, 64.0f, Color(1, 1, 1));
    const std::vector<Shot> spray = shots_during(1200);
    ASSERT_EQ(spray.size(), 14u);
    EXPECT_NEAR(double(spray.back().at_ms - spray.front().at_ms), 780.0, 6.0);
    // Misses land in a band around the caster, between 0.4 and 1.0 of the radius: 25.6 to 64 px
    // here.
    for (const Shot& s : spray) {
        EXPECT_EQ(s.kind, "rifle");
        EXPECT_LE(s.to.distance_to(FROM), 64.0f + 1e-3f);
        EXPECT_GE(s.to.distance_to(FROM), 0.4f * 64.0f - 1e-3f);
    }
    clear();

    // Execution: the aim for 0.35 s, then the sniper shot, and the impact sparks 0.4 s after
    // the call, near and far alike.
    for (float far : {40.0f, 400.0f}) {
        SCOPED_TRACE(far);
        const Vec2 to = FROM + Vec2(far, 0);
        S::_execution(layer, FROM, to, Color(1, 0, 0));
        // The impact burst of twelve, beside the bullet's own smaller one.
        auto sparks_at_target = [&] {
            for (FxSparks* s : of<FxSparks>(layer))
                if (s->position() == to + S::BODY && s->parts().size() == 12) return true;
            return false;
        };
        // The two steps bracket the moment: no burst at 390 ms, a burst at 410 ms. The same times
        // must hold at 40 and at 400 px, so the delay cannot depend on the bullet's flight.
        loop->run_for(390, 5);
        EXPECT_FALSE(sparks_at_target());
        loop->run_for(20, 5);
        EXPECT_TRUE(sparks_at_target());
        clear();
    }

    // Rising icons: each of three points gets four, the fourth 0.39 s after the first.
    S::_rising(layer, {{10, 10}, {100, 10}, {200, 10}}, "plus", Color(1, 1, 1), 4);
    const auto icons = of<FxNode>(layer);
    // All twelve nodes exist from the start and stay hidden until their turn. They are created
    // point by point, so icons[0] to icons[3] belong to the first point, and icons[3] must appear
    // between 380 and 400 ms.
    ASSERT_EQ(icons.size(), 12u);
    loop->run_for(380, 5);
    EXPECT_TRUE(icons[2]->is_visible());
    EXPECT_FALSE(icons[3]->is_visible());
    loop->run_for(20, 5);
    EXPECT_TRUE(icons[3]->is_visible());
}

TEST_F(AbilityStylesTest, ColoursThatAStyleFixesIgnoreTheRecord) {
    // Clears first, so the colours come only from the nodes that draw() has just made, all painted
    // at the same t.
    auto colours = [this](const std::function<void(Color)>& draw, Color c) {
        clear();
        draw(c);
        std::vector<Color> out;
        for (FxNode* n : of<FxNode>(layer))
            for (const DrawCommand& d : painted(n, 0.3f))
                out.push_back(d.color);
        return out;
    };
    const Color red(1, 0, 0), blue(0, 0, 1);
    // The parry is white and pale yellow whatever the record says.
    auto parry = [this](Color) { S::_parry(layer, FROM); };
    EXPECT_EQ(colours(parry, red), colours(parry, blue));
    // Thrown-up bolts are steel grey; stars take the given colour.
    auto bolts = colours([this](Color c) { S::_impact_icons(layer, FROM, c, "bolt"); }, red);
    ASSERT_FALSE(bolts.empty());
    // The red channel is enough to tell them apart: c8 is about 0.78, while the colour passed in
    // has 1.0.
    EXPECT_EQ(bolts[0].r, Color::from_hex("c8ccd2").r);
    auto stars = colours([this](Color c) { S::_impact_icons(layer, FROM, c, "star"); }, red);
    ASSERT_FALSE(stars.empty());
    EXPECT_EQ(stars[0].r, 1.0f);
    EXPECT_EQ(stars[0].g, 0.0f);
    // An icon outside the set draws nothing, and its node still ends.
    auto none = colours([this](Color c) { S::_impact_icons(layer, FROM, c, "anvil"); }, red);
    EXPECT_TRUE(none.empty());
    loop->run_for(700, 10);
    EXPECT_TRUE(of<FxNode>(layer).empty());
}
