/*
 * Drives CreatureFx::attack() over a layer node in a scene tree and inspects what it adds there.
 * An attack shows a picture strip as a Sprite when its file exists, and otherwise painter nodes
 * (FxNode) and sparks (FxSparks), so a test sets up the art first, then attacks, then counts
 * children by type. Positions, radii and angles are read from the nodes or from their draw
 * commands, and the loop is stepped where timing matters. Cases share one layer, so it has to be
 * emptied between them or leftovers would be counted again.
 */
#include "client/scripts/creature_fx.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <numbers>
#include <string>
#include <vector>

#include "client/scripts/actor_fx.h"
#include "client/scripts/fx_sparks.h"
#include "engine/core/scene_tree.h"
#include "engine/scene/sprite.h"
#include "tests/client/scripts/char_art_fixture.h"

namespace {

constexpr float PI = std::numbers::pi_v<float>;

class CreatureFxTest : public CharArtFixture {
  protected:
    void SetUp() override {
        CharArtFixture::SetUp();
        // ActorFx keeps static state, such as the creature_attack hook, that outlives one fixture,
        // so it is reset both before and after each test.
        ActorFx::reset();
        GameData::instance().load();
        layer = SceneTree::instance().root()->add<Node2D>("Actors");
        ground = SceneTree::instance().root()->add<Node2D>("Lots");
    }
    void TearDown() override {
        ActorFx::reset();
        CharArtFixture::TearDown();
    }
    // Lists the direct children of type T in the order they were added, which lets tests rely on
    // index 0 being the first piece. A null parent means the layer. Nodes already queued for
    // deletion are left out, since they stay in the child list until the tree drops them.
    template <class T>
    std::vector<T*> of(Node* parent = nullptr) {
        std::vector<T*> out;
        for (const auto& c : (parent ? parent : layer)->children())
            if (auto* t = dynamic_cast<T*>(c.get()); t && !t->is_queued_for_deletion())
                out.push_back(t);
        return out;
    }
    // queue_free() only marks the nodes, so the child list can be walked meanwhile; the
    // one-millisecond frame then lets the tree remove them.
    void clear() {
        for (const auto& c : layer->children())
            c->queue_free();
        loop->frame(1);
    }
    // Removes pictures an earlier case wrote, then reloads the game data. The files have to be
    // gone before the load.
    void no_art() {
        std::filesystem::remove_all(root() / "client" / "assets" / "fx");
        GameData::instance().reset();
        GameData::instance().load();
    }
    // Every command the layer's painter nodes draw now.
    std::vector<DrawCommand> painted() {
        std::vector<DrawCommand> all;
        for (FxNode* n : of<FxNode>()) {
            // Forces the commands to be rebuilt for the node's present age instead of returning
            // those of an earlier draw.
            n->queue_redraw();
            for (const DrawCommand& d : n->commands())
                all.push_back(d);
        }
        return all;
    }

    Node2D* layer = nullptr;
    Node2D* ground = nullptr;
};

}  // namespace

TEST_F(CreatureFxTest, EachStyleShowsItsStripWhereItsPlacementSaysOrItsDrawing) {
    struct Case {
        const char* style;
        Vec2 strip_at;    // for a blow from (100, 100) on a target standing at (132, 100)
        float turn;       // the strip's rotation
        size_t drawings;  // painter nodes without art
        size_t sparks;    // spark nodes without art
    };
    // The expected points lie 8 px above the feet: body is (132, 100 - 8). The aimed styles start
    // at the attacker's own body point (100, 92) and go 6 px toward the target, which gives (106,
    // 92).
    const Vec2 from(100, 100), to(132, 100);
    const Vec2 body(132, 92), aim(106, 92);
    const std::vector<Case> cases{
        {"bite", body, 0, 1, 0}, {"claw", body, 0, 3, 0},    {"peck", aim, 0, 1, 1},
        {"sting", aim, 0, 1, 1}, {"pinch", body, 0, 1, 0},   {"gore", body, 0, 1, 1},
        {"slam", body, 0, 1, 2}, {"tongue", aim, 0, 1, 0},   {"ghost", body, 0, 1, 1},
        {"reap", body, 0, 1, 0}, {"crystal", body, 0, 3, 0}, {"bat", aim, 0, 1, 0},
        {"zap", body, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        // Needed in each round, because the second half of the previous round wrote a picture.
        no_art();
        CreatureFx::attack(layer, ground, c.style, from, to);
        EXPECT_TRUE(of<Sprite>().empty());
        EXPECT_EQ(of<FxNode>().size(), c.drawings);
        EXPECT_EQ(of<FxSparks>().size(), c.sparks);
        for (FxNode* n : of<FxNode>())
            EXPECT_EQ(n->z_index(), CreatureFx::Z);
        loop->run_for(100, 10);
        EXPECT_FALSE(painted().empty());
        EXPECT_TRUE(ground->children().empty());
        // 400 ms have now passed since the blow, and the burst comes about 300 ms after it.
        loop->run_for(300, 10);  // past the crystal's late burst
        clear();

        picture(std::string("fx/") + std::string(CreatureFx::strip_of(c.style).file), 64, 16);
        CreatureFx::attack(layer, ground, c.style, from, to);
        auto strips = of<Sprite>();
        ASSERT_EQ(strips.size(), 1u);
        EXPECT_EQ(strips[0]->position(), c.strip_at);
        EXPECT_EQ(strips[0]->z_index(), CreatureFx::Z);
        EXPECT_FLOAT_EQ(strips[0]->rotation(), c.turn);
        EXPECT_EQ(strips[0]->scale(), Vec2(1, 1));
        // The zap keeps its bolt over its strip; every other style is the strip alone.
        const bool zap = std::string(c.style) == "zap";
        EXPECT_EQ(of<FxNode>().size(), zap ? 1u : 0u);
        EXPECT_EQ(of<FxSparks>().size(), zap ? 1u : 0u);
        // The crystal's late burst does not come when the strip stands for it.
        loop->run_for(350, 10);
        // 350 ms is late enough for the crystal's burst to have shown. The zap is left out because
        // its sparks come with the bolt.
        if (!zap) {
            EXPECT_TRUE(of<FxSparks>().empty());
        }
        clear();
    }
}

TEST_F(CreatureFxTest, AStripAimedFromTheAttackerTurnsTowardTheTarget) {
    picture("fx/creature_peck.png", 64, 16);
    picture("fx/creature_reap.png", 64, 16);
    CreatureFx::attack(layer, ground, "peck", {100, 100}, {100, 132});
    CreatureFx::attack(layer, ground, "reap", {100, 100}, {100, 132});
    auto strips = of<Sprite>();
    ASSERT_EQ(strips.size(), 2u);
    // The target is straight below, so the 6 px step goes along y: (100, 100 - 8 + 6). The reap
    // sits on the target's body point instead, (100, 132 - 8).
    EXPECT_EQ(strips[0]->position(), Vec2(100, 98));  // 6 px down out of the body point
    // The y axis points down, so a blow straight down is a quarter turn in the positive direction.
    EXPECT_NEAR(strips[0]->rotation(), PI / 2, 1e-5f);
    EXPECT_EQ(strips[1]->position(), Vec2(100, 124));
    EXPECT_NEAR(strips[1]->rotation(), PI / 2, 1e-5f);
}

TEST_F(CreatureFxTest, ABigAttackerDrawsHalfAgainAsLargeButAClubStaysItsSize) {
    struct Case {
        const char* style;
        float small_r;  // radius of the first arc or circle, at t = 0
    };
    for (const Case c : std::initializer_list<Case>{
             {"bite", 8}, {"pinch", 6}, {"gore", 9}, {"reap", 14}, {"ghost", 2.5f}}) {
        SCOPED_TRACE(c.style);
        for (bool big : {false, true}) {
            CreatureFx::attack(layer, ground, c.style, {0, 0}, {32, 0}, big);
            const auto cmds = painted();
            ASSERT_FALSE(cmds.empty());
            const float r = cmds[0].kind == DrawKind::ARC ? cmds[0].b.x : cmds[0].b.x;
            // No time has passed since the attack, so this is the starting radius: a big bite
            // begins at 8 * 1.5 = 12 px.
            EXPECT_NEAR(r, c.small_r * (big ? 1.5f : 1.0f), 1e-4f);
            clear();
        }
    }
    // A club's arc is 11 px whoever swings it.
    for (bool big : {false, true}) {
        CreatureFx::attack(layer, ground, "bat", {0, 0}, {32, 0}, big);
        loop->frame(50);
        const auto cmds = painted();
        ASSERT_FALSE(cmds.empty());
        EXPECT_FLOAT_EQ(cmds[0].b.x, 11.0f);
        clear();
    }
    // A big slam: its strip twice as large, or a ring to 27 px and 12 grains at up to 105 px/s.
    CreatureFx::attack(layer, ground, "slam", {0, 0}, {32, 0}, true);
    // The order of creation matters here: the first node draws the ring, the second holds the
    // grains.
    auto sparks = of<FxSparks>();
    ASSERT_EQ(sparks.size(), 2u);
    EXPECT_EQ(sparks[1]->parts().size(), 12u);
    for (const auto& p : sparks[1]->parts())
        EXPECT_LE(p.v.length(), 105.0f + 1e-3f);
    loop->run_for(175, 5);
    // Halfway to 27 px after 175 ms; the margin allows for the 5 ms steps.
    EXPECT_NEAR(sparks[0]->ring_radius(), 13.5f, 0.6f);
    clear();
    picture("fx/creature_slam.png", 64, 16);
    CreatureFx::attack(layer, ground, "slam", {0, 0}, {32, 0}, true);
    ASSERT_EQ(of<Sprite>().size(), 1u);
    // The slam's strip doubles, unlike the factor of 1.5 that the drawn bites and cuts use.
    EXPECT_EQ(of<Sprite>()[0]->scale(), Vec2(2, 2));
}

TEST_F(CreatureFxTest, AnAttackerOnItsTargetStrikesAlongXAndAnUnknownStyleBites) {
    CreatureFx::attack(layer, ground, "reap", {50, 50}, {50, 50});
    auto cmds = painted();
    ASSERT_FALSE(cmds.empty());
    // With attacker and target on one point there is no direction to normalize, so the angle falls
    // back to 0 and the arc keeps its plain start of -2.2 rad.
    EXPECT_NEAR(cmds[0].start_angle, -2.2f, 1e-5f);
    clear();
    CreatureFx::attack(layer, ground, "peck", {50, 50}, {50, 50});
    cmds = painted();
    ASSERT_EQ(cmds.size(), 1u);
    ASSERT_EQ(cmds[0].points.size(), 3u);
    EXPECT_NEAR(cmds[0].points[0].y, 0.0f, 1e-5f);  // the beak points along +x
    EXPECT_GT(cmds[0].points[0].x, cmds[0].points[1].x);
    clear();

    CreatureFx::attack(layer, ground, "breath_of_fire", {0, 0}, {32, 0});
    cmds = painted();
    // Two jaws and four teeth on each.
    ASSERT_EQ(cmds.size(), 10u);
    EXPECT_EQ(cmds[0].kind, DrawKind::ARC);
    clear();
    picture("fx/creature_bite.png", 64, 16);
    CreatureFx::attack(layer, ground, "breath_of_fire", {0, 0}, {32, 0});
    EXPECT_EQ(of<Sprite>().size(), 1u);
    CreatureFx::attack(nullptr, ground, "bite", {0, 0}, {32, 0});
    // The one child is the strip from the attack before; a null layer adds nothing and does not
    // crash.
    EXPECT_EQ(layer->child_count(), 1u);
}

TEST_F(CreatureFxTest, EveryPieceFreesItselfAndTheCrystalsBurstWaitsForItsShards) {
    for (const auto& s : CreatureFx::STRIPS) {
        SCOPED_TRACE(s.style);
        CreatureFx::attack(layer, ground, s.style, {0, 0}, {40, 20}, true);
        if (s.style == "crystal") {
            // Brackets the burst: absent at 290 ms, present at 310 ms.
            loop->run_for(290, 10);
            EXPECT_TRUE(of<FxSparks>().empty());
            loop->run_for(20, 10);
            EXPECT_EQ(of<FxSparks>().size(), 1u);
        }
        loop->run_for(700, 10);
        // Counts raw children rather than using of(), so pieces merely queued for deletion would
        // still fail this.
        EXPECT_EQ(layer->child_count(), 0u);
    }
    CreatureFx::install_hooks();
    ASSERT_TRUE(ActorFx::creature_attack);
    // Calling through the hook has to reach CreatureFx: three painters is what "claw" draws
    // without art.
    ActorFx::creature_attack(layer, ground, "claw", {0, 0}, {32, 0}, false);
    EXPECT_EQ(of<FxNode>().size(), 3u);
}
