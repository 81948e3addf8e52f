/*
 * Shots are fired into a layer node of a live scene tree, the main loop is stepped by hand, and
 * the layer's children are then checked for what the shot became: a flying projectile, a burst of
 * sparks, a beam or a stuck arrow. Expected times come from distance over speed, so a test runs
 * the loop just past the flight before looking for the impact. The layer, the stuck arrows and the
 * ActorFx slots outlive a single shot, which is why cases clear the layer between shots and the
 * fixture resets ActorFx around a test.
 */
#include "client/scripts/projectile_fx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "client/scripts/actor_fx.h"
#include "client/scripts/fx_node.h"
#include "client/scripts/fx_sparks.h"
#include "engine/core/scene_tree.h"
#include "tests/client/scripts/char_art_fixture.h"

namespace {

// Chosen so that ammunition and family can disagree. besta_pregos and besta_seca share a family,
// but one names its ammunition and the other has none and must fall back; faca_1 has a family that
// shoots nothing.
constexpr const char* ITEMS = R"({"items": [
    {"id": "pistola_1", "family": "pistola"},
    {"id": "fuzil_1", "family": "fuzil"},
    {"id": "espingarda_1", "family": "espingarda"},
    {"id": "precisao_1", "family": "precisao"},
    {"id": "besta_1", "family": "besta", "ammo": "flecha"},
    {"id": "besta_pregos", "family": "besta", "ammo": "prego"},
    {"id": "besta_seca", "family": "besta"},
    {"id": "arco_1", "family": "arco", "ammo": "flecha"},
    {"id": "estilingue", "family": "funda", "ammo": "pedra"},
    {"id": "zarabatana", "family": "sopro", "ammo": "dardo"},
    {"id": "pistola_choque", "family": "pistola", "ammo": "celula"},
    {"id": "faca_1", "family": "faca"}]})";

class ProjectileFxTest : public CharArtFixture {
  protected:
    // The order matters: the base fixture comes up first, and items.json is written before
    // GameData loads, so kind_for_weapon() can look up these ids.
    void SetUp() override {
        CharArtFixture::SetUp();
        ActorFx::reset();
        write("items.json", ITEMS);
        GameData::instance().load();
        layer = SceneTree::instance().root()->add<Node2D>("Actors");
    }
    void TearDown() override {
        ActorFx::reset();
        CharArtFixture::TearDown();
    }
    // Collects direct children in the order they were added, which lets a test tell the first
    // burst from the second by index. Nodes already queued for deletion are left out, so an effect
    // counts as gone as soon as it has asked to be freed. The pointers are borrowed from the tree
    // and must not be used after a frame that may free them.
    template <class T>
    std::vector<T*> of(Node* parent = nullptr) {
        std::vector<T*> out;
        for (const auto& c : (parent ? parent : layer)->children())
            if (auto* t = dynamic_cast<T*>(c.get()); t && !t->is_queued_for_deletion())
                out.push_back(t);
        return out;
    }
    // queue_free() only marks a node, so walking the child list here is sound; the frame
    // afterwards is what really removes the children.
    void clear() {
        for (const auto& c : layer->children())
            c->queue_free();
        loop->frame(1);
    }
    // The redraw request comes first so that the commands belong to the node's present state and
    // not to an earlier paint. The list is returned by value, so two paints can be compared.
    static std::vector<DrawCommand> drawn(CanvasItem* c) {
        c->queue_redraw();
        return c->commands();
    }

    // Owned by the scene root, not by the fixture; a test that frees it has to put a new one in
    // its place.
    Node2D* layer = nullptr;
};

}  // namespace

TEST_F(ProjectileFxTest, AFlightTakesItsDistanceOverItsSpeedHeldToItsEnds) {
    struct Case {
        const char* kind;
        float distance;
        double seconds;
    };
    // A bullet covers 90 px in 0.1 s, so 900 px/s; at 20 px that would be 0.022 s, which is raised
    // to the 0.04 s minimum. A rifle shot over 1000 px and a pellet over 5000 px are cut to the
    // 0.6 s maximum.
    for (const Case c : std::initializer_list<Case>{{"bullet", 90, 0.1},
                                                    {"bullet", 0, 0.04},
                                                    {"bullet", 20, 0.04},
                                                    {"rifle", 1000, 0.6},
                                                    {"sniper", 800, 0.5},
                                                    {"arrow", 190, 0.5},
                                                    {"stone", 66, 0.2},
                                                    {"laser", 150, 0.1},
                                                    {"pellet", 5000, 0.6}}) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.distance);
        EXPECT_NEAR(ProjectileFx::fire(layer, {10, 10}, {10 + c.distance, 10}, c.kind), c.seconds,
                    1e-6);
        // Without this the child count below would include these flights and say nothing about the
        // refused shots.
        clear();
    }
    // A kind it does not know, or no layer: no flight, and nothing drawn.
    EXPECT_EQ(ProjectileFx::fire(layer, {}, {100, 0}, "catapult"), 0.0);
    EXPECT_EQ(ProjectileFx::fire(nullptr, {}, {100, 0}, "bullet"), 0.0);
    EXPECT_EQ(layer->child_count(), 0u);
}

TEST_F(ProjectileFxTest, AWeaponShootsByItsAmmunitionThenByItsFamily) {
    struct Case {
        const char* item;
        const char* kind;
    };
    // The same "flecha" gives a bolt from a besta and an arrow from an arco, so the ammunition
    // alone does not settle the kind. pistola_choque shows it overriding the family: "shock" where
    // pistola_1 gives "bullet". A knife, an unknown id and an empty id all give the empty kind.
    for (const Case c : std::initializer_list<Case>{{"pistola_1", "bullet"},
                                                    {"fuzil_1", "rifle"},
                                                    {"espingarda_1", "pellet"},
                                                    {"precisao_1", "sniper"},
                                                    {"besta_1", "bolt"},
                                                    {"besta_pregos", "nail"},
                                                    {"besta_seca", "bolt"},
                                                    {"arco_1", "arrow"},
                                                    {"estilingue", "stone"},
                                                    {"zarabatana", "dart"},
                                                    {"pistola_choque", "shock"},
                                                    {"faca_1", ""},
                                                    {"no_such_item", ""},
                                                    {"", ""}}) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(ProjectileFx::kind_for_weapon(c.item), c.kind);
    }
}

TEST_F(ProjectileFxTest, AnArcingShotPeaksHalfwayAndPointsAlongItsCurveOrSpins) {
    struct Case {
        const char* kind;
        float peak;
        bool spins;
        float half_turn;  // the rotation halfway for a spinning kind
    };
    // Peaks are for the 200 px flight below. The y axis points down, so the arrow is at y = 100 -
    // 20 = 80 halfway. The stone's 9 is in radians, almost one and a half turns.
    for (const Case c : std::initializer_list<Case>{
             {"arrow", 20, false, 0}, {"stone", 32, true, 9}, {"bullet", 0, false, 0}}) {
        SCOPED_TRACE(c.kind);
        ProjectileFx::fire(layer, {0, 100}, {200, 100}, c.kind);
        auto shots = of<ProjectileFx>();
        ASSERT_EQ(shots.size(), 1u);
        ProjectileFx* s = shots[0];
        EXPECT_EQ(s->z_index(), ProjectileFx::Z);
        EXPECT_NEAR(s->arc(), c.peak, 1e-4f);
        // Progress is set directly, so the position is checked without running frames or depending
        // on their length.
        s->set_progress(0.5f);
        EXPECT_NEAR(s->position().x, 100, 1e-3f);
        EXPECT_NEAR(s->position().y, 100 - c.peak, 1e-3f);
        if (c.spins) {
            EXPECT_NEAR(s->rotation(), c.half_turn, 1e-4f);
        } else {
            EXPECT_NEAR(s->rotation(), 0.0f, 1e-4f);  // flat at the top of its curve
            // A height of 4 x peak x t x (1 - t) has slope 4 x peak at t = 0. For the arrow that
            // is atan2(-80, 200), about -0.38 radians; for the bullet, with no arc, it is zero.
            s->set_progress(0.0f);
            // Rising at the start: the tangent (200, -4 x peak) points up the screen.
            EXPECT_NEAR(s->rotation(), std::atan2(-4.0f * c.peak, 200.0f), 1e-4f);
        }
        clear();
    }
    // A shot at its own starting point takes the least time and points along +x.
    EXPECT_NEAR(ProjectileFx::fire(layer, {50, 50}, {50, 50}, "arrow"), 0.04, 1e-9);
    auto shots = of<ProjectileFx>();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_FLOAT_EQ(shots[0]->rotation(), 0.0f);
}

TEST_F(ProjectileFxTest, AShotgunFansFivePelletsAcrossItsLineAndOnlyTheMiddleOneCarriesTheHit) {
    // Two generators with one seed: the fan must draw its scatter from the generator passed in, so
    // equal seeds give equal pellets.
    Random a(42), b(42);
    const auto fan = ProjectileFx::pellet_fan({0, 0}, {0, 100}, 0.125, a);
    EXPECT_EQ(ProjectileFx::pellet_fan({0, 0}, {0, 100}, 0.125, b)[3].to, fan[3].to);
    for (int n = 0; n < 5; ++n) {
        SCOPED_TRACE(n);
        // A shot down the screen fans across x (the quarter turn of (0, 1) is (-1, 0)).
        const float centre = -static_cast<float>(n - 2) * 4.5f;
        // Pellet 0 centres on x = 9, pellet 2 on 0 and pellet 4 on -9. The scatter of at most 1.5
        // px either way is less than half the 4.5 px spacing, so neighbours cannot swap places.
        EXPECT_NEAR(fan[n].to.x, centre, 1.5f + 1e-4f);
        EXPECT_NEAR(fan[n].to.y, 100.0f, 2.0f + 1e-4f);
        // Flight times differ by up to a tenth either way, here 0.1125 to 0.1375 s, so the pellets
        // need not land together.
        EXPECT_GE(fan[n].seconds, 0.125 * 0.9 - 1e-9);
        EXPECT_LE(fan[n].seconds, 0.125 * 1.1 + 1e-9);
    }
    // A shot whose start is its end still fans, across y, with nothing undefined.
    for (const auto& p : ProjectileFx::pellet_fan({5, 5}, {5, 5}, 0.04, a)) {
        EXPECT_TRUE(std::isfinite(p.to.x) && std::isfinite(p.to.y));
        // With no direction there is nothing to scatter along, so x stays at 5 and the spread is
        // all in y.
        EXPECT_NEAR(p.to.x, 5.0f, 1e-4f);
    }

    // The miss passed in here applies to the main pellet alone; the side pellets count as hits
    // regardless. The time returned is the plain 80 px flight without the scatter.
    EXPECT_NEAR(ProjectileFx::fire(layer, {0, 0}, {80, 0}, "pellet", false), 0.1, 1e-9);
    auto pellets = of<ProjectileFx>();
    ASSERT_EQ(pellets.size(), 5u);
    int mains = 0;
    for (ProjectileFx* p : pellets) {
        if (p->is_main()) {
            ++mains;
            EXPECT_FALSE(p->hit());
        } else {
            EXPECT_TRUE(p->hit());
        }
    }
    EXPECT_EQ(mains, 1);
    // The four side pellets land with 2 sparks each; the main one misses with a dust puff.
    loop->run_for(115, 5);
    EXPECT_TRUE(of<ProjectileFx>().empty());
    auto sparks = of<FxSparks>();
    ASSERT_EQ(sparks.size(), 5u);
    int side = 0, dust = 0;
    for (FxSparks* s : sparks) {
        if (s->parts().size() == 2) ++side;
        // The tests recognise a dust puff by its gravity of 60.
        if (s->gravity() == 60.0f) ++dust;
    }
    EXPECT_EQ(side, 4);
    EXPECT_EQ(dust, 1);
}

TEST_F(ProjectileFxTest, EachKindEndsInItsOwnImpact) {
    struct Case {
        const char* kind;
        bool hit;
        size_t sparks;  // particles of the first burst
        bool ring;
        bool dust;
    };
    // Kinds that stay stuck after landing are tested separately. A laser has its ring only on a
    // hit, while the shock bolt has one even on a miss.
    for (const Case c : std::initializer_list<Case>{{"bullet", true, 4, false, false},
                                                    {"sniper", true, 7, false, false},
                                                    {"rifle", false, 4, false, true},
                                                    {"stone", true, 5, false, false},
                                                    {"stone", false, 5, false, true},
                                                    {"nail", false, 3, false, false},
                                                    {"laser", true, 6, true, false},
                                                    {"laser", false, 3, false, false},
                                                    {"shock", false, 8, true, false}}) {
        SCOPED_TRACE(testing::Message() << c.kind << (c.hit ? " hit" : " miss"));
        ProjectileFx::fire(layer, {0, 0}, {30, 0}, c.kind, c.hit);
        loop->run_for(105, 5);  // every kind flies 30 px within 0.1 s
        ASSERT_TRUE(of<ProjectileFx>().empty());
        auto sparks = of<FxSparks>();
        // The ring is a second FxSparks node added after the burst, hence index 1 below.
        ASSERT_EQ(sparks.size(), c.ring ? 2u : 1u);
        EXPECT_EQ(sparks[0]->parts().size(), c.sparks);
        EXPECT_EQ(sparks[0]->gravity() == 60.0f, c.dust);
        if (c.ring) {
            EXPECT_TRUE(sparks[1]->ring_running());
        }
        clear();
    }
}

TEST_F(ProjectileFxTest, AnArrowSticksInItsTargetOrLiesBeyondItOnTheGround) {
    struct Case {
        bool hit;
        Vec2 at;
        int z;
        int life_ms;
    };
    // A hit stops 3 px short of the 100 px target and is drawn high, at z 7. A miss lies 12 px
    // further on and 8 px lower, at z 1, and lasts longer.
    for (const Case c :
         std::initializer_list<Case>{{true, {97, 0}, 7, 750}, {false, {112, 8}, 1, 1600}}) {
        SCOPED_TRACE(c.hit);
        const double secs = ProjectileFx::fire(layer, {0, 0}, {100, 0}, "dart", c.hit);
        // The extra 10 ms lets the landing happen after the flight time is cut to whole
        // milliseconds. It also uses up a little of the stuck life, which the 20 ms tolerance
        // below allows for.
        loop->run_for(static_cast<int64_t>(secs * 1000) + 10, 5);
        auto stuck = of<ProjectileFx>();
        ASSERT_EQ(stuck.size(), 1u);
        EXPECT_TRUE(stuck[0]->is_stuck());
        EXPECT_EQ(stuck[0]->kind(), "dart");
        EXPECT_EQ(stuck[0]->z_index(), c.z);
        EXPECT_NEAR(stuck[0]->position().x, c.at.x, 1e-3f);
        EXPECT_NEAR(stuck[0]->position().y, c.at.y, 1e-3f);
        // A hit keeps the angle of flight; a miss may come to rest tilted by up to 0.3 radians.
        EXPECT_NEAR(stuck[0]->rotation(), 0.0f, c.hit ? 1e-4f : 0.3f + 1e-4f);
        EXPECT_FALSE(drawn(stuck[0]).empty());
        EXPECT_EQ(of<FxSparks>().size(), c.hit ? 1u : 0u);
        int ms = 0;
        // The 3000 ms limit turns a dart that never disappears into a failed check instead of an
        // endless loop.
        while (!of<ProjectileFx>().empty() && ms < 3000) {
            loop->frame(10);
            ms += 10;
        }
        EXPECT_NEAR(ms, c.life_ms, 20);
        clear();
    }
    // A long volley keeps only the newest stuck arrows.
    for (size_t n = 0; n < ProjectileFx::MAX_STUCK + 10; ++n)
        ProjectileFx::fire(layer, {0, 0}, {1, 0}, "arrow", false);
    // A 1 px flight takes the 0.04 s minimum, so all the arrows have landed after 50 ms.
    loop->run_for(50, 5);
    EXPECT_EQ(ProjectileFx::stuck_count(), ProjectileFx::MAX_STUCK);
}

TEST_F(ProjectileFxTest, ALaserDrawsItsBeamAndASniperItsTrailBesideTheBolt) {
    ProjectileFx::fire(layer, {0, 0}, {100, 0}, "laser", false);
    // The beam is a node of its own beside the ProjectileFx, so one FxNode is expected even though
    // the bolt is in the same layer.
    auto nodes = of<FxNode>();
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0]->z_index(), 7);
    auto cmds = drawn(nodes[0]);
    ASSERT_EQ(cmds.size(), 3u);
    // On a miss the beam runs on 40 px beyond the target and down onto the ground.
    EXPECT_NEAR(cmds[0].b.x, 140.0f, 10.0f + 1e-3f);
    EXPECT_FLOAT_EQ(cmds[0].b.y, 6.0f);
    EXPECT_FLOAT_EQ(cmds[0].width, 5.0f);
    // The bolt itself stops at the target.
    EXPECT_EQ(of<ProjectileFx>()[0]->to(), Vec2(100, 0));
    loop->run_for(300, 10);
    EXPECT_TRUE(of<FxNode>().empty());
    clear();

    ProjectileFx::fire(layer, {0, 0}, {160, 0}, "sniper");
    // The earlier pointer was to the laser's beam, which is gone by now, so the list has to be
    // fetched again.
    nodes = of<FxNode>();
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0]->z_index(), 6);
    cmds = drawn(nodes[0]);
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].b, Vec2(160, 0));
    EXPECT_FLOAT_EQ(cmds[0].width, 2.0f);
}

TEST_F(ProjectileFxTest, EveryKindDrawsAShapeAndAFlightWhoseLayerWentNeverLands) {
    for (const auto& k : ProjectileFx::KINDS) {
        SCOPED_TRACE(k.name);
        ProjectileFx::fire(layer, {0, 0}, {300, 0}, k.name);
        // The loop matters for "pellet", where one shot puts five projectiles in the layer.
        for (ProjectileFx* p : of<ProjectileFx>())
            EXPECT_FALSE(drawn(p).empty());
        clear();
    }
    // The shock bolt's crackle stays put between repaints at one progress.
    ProjectileFx::fire(layer, {0, 0}, {300, 0}, "shock");
    ProjectileFx* bolt = of<ProjectileFx>()[0];
    // The crackle is the last command painted. Its points are copied before the second paint, so a
    // shape drawn afresh at random each time would show up as a difference.
    const auto first = drawn(bolt).back().points;
    EXPECT_EQ(drawn(bolt).back().points, first);
    clear();

    ProjectileFx::fire(layer, {0, 0}, {300, 0}, "arrow");
    // The arrow needs about 0.79 s for 300 px, so its layer goes while it is in the air. Running
    // 1000 ms passes the moment it would have landed and been counted as stuck.
    layer->queue_free();
    loop->run_for(1000, 10);
    // The old pointer dangles once the layer is freed, so the fixture gets a fresh one.
    layer = SceneTree::instance().root()->add<Node2D>("Actors");
    EXPECT_EQ(ProjectileFx::stuck_count(), 0u);
}

TEST_F(ProjectileFxTest, TheActorViewsShootThroughTheInstalledSlots) {
    // The slots are static and would carry over into later tests, were it not for the reset in
    // TearDown().
    ProjectileFx::install_hooks();
    ASSERT_TRUE(ActorFx::fire && ActorFx::kind_for_weapon);
    EXPECT_EQ(ActorFx::kind_for_weapon("arco_1"), "arrow");
    EXPECT_NEAR(ActorFx::fire(layer, {0, 0}, {90, 0}, "bullet", true), 0.1, 1e-9);
    EXPECT_EQ(of<ProjectileFx>().size(), 1u);
}
