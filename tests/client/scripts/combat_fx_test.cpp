/*
 * Calls the combat effects on a bare node and reads back what they leave there: sprites, drawn
 * lines, blood, sparks, and a body's shift and colour. Nothing runs in real time: the fixture's
 * loop is stepped by hand, mostly in 10 ms frames, so lifetimes are counted in simulated
 * milliseconds. Art files are written before the effect that uses them, because the pictures
 * present decide what gets drawn. The remembered bodies, the ActorFx hooks and the game data are
 * shared static state, so they are reset between tests. The last two tests go through the
 * installed hooks instead of calling CombatFx directly.
 */
#include "client/scripts/combat_fx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "client/scenes/world/creature_view.h"
#include "client/scripts/actor_fx.h"
#include "client/scripts/fx_blood.h"
#include "client/scripts/fx_node.h"
#include "client/scripts/fx_sparks.h"
#include "client/scripts/fx_stain.h"
#include "engine/core/scene_tree.h"
#include "engine/render/texture.h"
#include "engine/scene/sprite.h"
#include "tests/client/scripts/char_art_fixture.h"

namespace {

constexpr float PI = std::numbers::pi_v<float>;

// The family names the weapon's own strip, so "faca" leads to attack_faca.png. Several items share
// a family with no strip of its own in the tests, which is what exercises the fallback. The
// electric baton is an ordinary "contundente" weapon whose swing can also add a second strip at
// the target.
constexpr const char* ITEMS = R"({"items": [
    {"id": "faca_1", "name": "Faca", "family": "faca"},
    {"id": "bastao_eletrico", "name": "Bastão", "family": "contundente"},
    {"id": "martelo", "name": "Martelo", "family": "martelo"},
    {"id": "pistola_1", "name": "Pistola", "family": "pistola"}]})";

// Gives each test an empty layer for effects and a separate ground node for stains, so that the
// two can be counted apart.
class CombatFxTest : public CharArtFixture {
  protected:
    void SetUp() override {
        CharArtFixture::SetUp();
        // Hooks and remembered bodies are static and outlive a test. Without these resets, a hook
        // installed by one test would still be set in the next.
        ActorFx::reset();
        CombatFx::_forget_bodies();
        write("items.json", ITEMS);
        // Loading has to follow the write, or the weapons used by the swing tests would be
        // unknown.
        GameData::instance().load();
        // The scene root owns both nodes; the fixture keeps plain pointers that are valid only
        // while the tree holds them.
        layer = SceneTree::instance().root()->add<Node2D>("Actors");
        ground = SceneTree::instance().root()->add<Node2D>("Lots");
    }
    void TearDown() override {
        // Static state is cleared before the base class takes its own part down, the reverse of
        // the order in SetUp.
        CombatFx::_forget_bodies();
        ActorFx::reset();
        CharArtFixture::TearDown();
    }

    // A strip of `frames` square frames of `size` px under client/assets/fx.
    void strip(const std::string& file, int frames, int size = 16) {
        // The frame count is not stored anywhere: it follows from width over height. Three frames
        // of 16 px make a 48 x 16 picture, read back as 48 / 16 = 3.
        picture("fx/" + file, frames * size, size);
    }
    // Removes every fx picture and forgets the cached ones.
    void no_art() {
        std::filesystem::remove_all(root() / "client" / "assets" / "fx");
        GameData::instance().reset();
        // The reset is not limited to pictures, so the items are written and loaded again for
        // weapon lookups to keep working after it.
        write("items.json", ITEMS);
        GameData::instance().load();
    }
    // Lists direct children of type T or derived from it, in child order. Nodes already queued for
    // deletion are skipped, since they stay in the child list until a later frame. The pointers do
    // not own the nodes and dangle once a frame frees them.
    template <class T>
    static std::vector<T*> of(Node* parent) {
        std::vector<T*> out;
        for (const auto& c : parent->children())
            if (auto* t = dynamic_cast<T*>(c.get()); t && !t->is_queued_for_deletion())
                out.push_back(t);
        return out;
    }
    // Returns the last sprite added, or null when the layer has none, so a test should assert it
    // before use.
    Sprite* sprite() {
        auto all = of<Sprite>(layer);
        return all.empty() ? nullptr : all.back();
    }
    // Milliseconds of 10 ms frames until the layer holds nothing (at most 3 s).
    int ms_until_empty(Node* parent) {
        int ms = 0;
        // Counts children still waiting to be deleted too, so the time runs until they have really
        // left. The cap makes an effect that does not end return 3000 and fail its check instead
        // of hanging the test.
        while (parent->child_count() > 0 && ms < 3000) {
            loop->frame(10);
            ms += 10;
        }
        return ms;
    }
    // A view at a point holding a body at its origin, as the actor views hold their figures.
    Sprite* body_at(Vec2 pos, Color colour = Color(0.5f, 0.4f, 0.3f, 1)) {
        // The view carries the world position and the body rests at {0, 0}. Whatever a flinch or
        // dodge adds can then be read straight from the body's position or offset.
        auto* view = layer->add<Node2D>("View");
        view->set_position(pos);
        auto* body = view->add<Sprite>();
        body->set_modulate(colour);
        return body;
    }
    static std::vector<DrawCommand> drawn(CanvasItem* c) {
        // Asks for a fresh drawing first, so that the commands show the current fade and not the
        // one recorded earlier.
        c->queue_redraw();
        return c->commands();
    }
    static void expect_near(Vec2 a, Vec2 b, float eps = 1e-4f) {
        EXPECT_NEAR(a.x, b.x, eps);
        EXPECT_NEAR(a.y, b.y, eps);
    }
    static void expect_near(Color a, Color b, float eps = 1e-4f) {
        EXPECT_NEAR(a.r, b.r, eps);
        EXPECT_NEAR(a.g, b.g, eps);
        EXPECT_NEAR(a.b, b.b, eps);
        EXPECT_NEAR(a.a, b.a, eps);
    }

    Node2D* layer = nullptr;
    Node2D* ground = nullptr;
};

}  // namespace

TEST_F(CombatFxTest, AStripPlaysEachFrameOneFourteenthOfASecondAndFreesItself) {
    struct Case {
        int w, h, frames, life_ms;
    };
    // Frames are width over height rounded down, but at least one: 100 x 32 gives 3 and 20 x 32
    // gives 1. At 14 frames a second, three last 3 / 14 s = 214 ms and one lasts 71 ms.
    for (const Case c : std::initializer_list<Case>{
             {96, 32, 3, 214}, {32, 32, 1, 71}, {20, 32, 1, 71}, {100, 32, 3, 214}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        no_art();
        picture("fx/spark.png", c.w, c.h);
        CombatFx::play(layer, "spark.png", {40, 20}, 5, {}, 2.0f);
        Sprite* s = sprite();
        ASSERT_TRUE(s);
        EXPECT_EQ(s->hframes(), c.frames);
        EXPECT_EQ(s->frame(), 0);
        EXPECT_EQ(s->position(), Vec2(40, 20));
        EXPECT_EQ(s->z_index(), 5);
        EXPECT_EQ(s->scale(), Vec2(2, 2));
        EXPECT_EQ(s->texture_filter(), TextureFilter::NEAREST);
        int last = 0, ms = 0;
        std::vector<int> frames_seen{0};
        while (layer->child_count() > 0 && ms < 1000) {
            loop->frame(10);
            ms += 10;
            // The strip may have been freed by the frame just run, so the child count is tested
            // before the sprite pointer is read.
            if (layer->child_count() > 0 && s->frame() != last) {
                last = s->frame();
                frames_seen.push_back(last);
            }
        }
        EXPECT_NEAR(ms, c.life_ms, 20);
        EXPECT_EQ(frames_seen.size(), static_cast<size_t>(c.frames));
        EXPECT_EQ(last, c.frames - 1);
    }
}

TEST_F(CombatFxTest, AStripTurnedTowardTheLeftIsMirroredNeverUpsideDown) {
    struct Case {
        Vec2 toward;
        bool flip;
        float rotation;
    };
    strip("slash.png", 2);
    // A direction with negative x flips the strip and turns it by the angle that remains, which
    // keeps the rotation within a quarter turn either way. For (-1, 1) the angle is 3/4 PI; less
    // PI, that leaves -PI / 4. Straight up and down have x = 0 and are not flipped.
    for (const Case c : std::initializer_list<Case>{
             {{0, 0}, false, 0.0f},
             {{1, 0}, false, 0.0f},
             {{-1, 0}, true, 0.0f},
             {{0, -1}, false, -PI / 2},
             {{0, 1}, false, PI / 2},
             {{1, 1}, false, PI / 4},
             {{-1, -1}, true, PI / 4},
             {{-1, 1}, true, -PI / 4},
         }) {
        SCOPED_TRACE(testing::Message() << c.toward.x << "," << c.toward.y);
        CombatFx::play(layer, "slash.png", {}, 6, c.toward);
        Sprite* s = sprite();
        ASSERT_TRUE(s);
        EXPECT_EQ(s->is_flipped_h(), c.flip);
        EXPECT_NEAR(s->rotation(), c.rotation, 1e-5f);
        // The strip's right-hand side ends up pointing along `toward`.
        if (c.toward != Vec2{}) {
            // Rebuilds the visible direction from flip and rotation together, since neither is
            // enough alone. A flipped strip starts out facing (-1, 0), and turning that by -PI / 4
            // gives (-0.71, 0.71), the unit vector of (-1, 1).
            const Vec2 facing = Vec2(c.flip ? -1.0f : 1.0f, 0.0f).rotated(s->rotation());
            expect_near(facing, c.toward.normalized());
        }
        s->queue_free();
        loop->frame(1);
    }
}

TEST_F(CombatFxTest, MissingArtOrAMissingLayerDrawsNoStrip) {
    CombatFx::play(layer, "nothing.png", {}, 5);
    CombatFx::play_loop(layer, "nothing.png", {}, 2.0);
    CombatFx::play(layer, "../items/x.png", {}, 5);
    // The art exists from here on, so the two calls below can draw nothing only because their
    // layer is null.
    strip("spark.png", 3);
    CombatFx::play(nullptr, "spark.png", {}, 5);
    CombatFx::play_loop(nullptr, "spark.png", {}, 2.0);
    EXPECT_EQ(layer->child_count(), 0u);
}

TEST_F(CombatFxTest, ALoopingStripCyclesAtTwelveAndFadesInAndOutOverAtLeastItsShortestLife) {
    struct Case {
        double seconds;
        int life_ms;
    };
    strip("fire.png", 4);
    // Requested times of 0.3 s and 0 s are both raised to 650 ms, while 2 s is kept as asked.
    for (const Case c : std::initializer_list<Case>{{0.3, 650}, {0.0, 650}, {2.0, 2000}}) {
        SCOPED_TRACE(c.seconds);
        CombatFx::play_loop(layer, "fire.png", {5, 5}, c.seconds, 1);
        Sprite* s = sprite();
        ASSERT_TRUE(s);
        EXPECT_EQ(s->z_index(), 1);
        EXPECT_FLOAT_EQ(s->modulate().a, 0.0f);
        EXPECT_FLOAT_EQ(s->rotation(), 0.0f);
        // The fade in takes 0.15 s, so the strip has just become fully opaque. Its frame is 0.15 x
        // 12 = 1.8, rounded down to 1.
        loop->run_for(150, 10);
        EXPECT_NEAR(s->modulate().a, 1.0f, 1e-4f);
        EXPECT_EQ(s->frame(), 1);  // 0.15 s at 12 a second
        loop->run_for(200, 10);
        // 0.35 s: the pass of 4/12 s is over and it started again.
        EXPECT_EQ(s->frame(), 0);
        // The 350 ms already run are added back to get the whole life.
        const int ms = 350 + ms_until_empty(layer);
        EXPECT_NEAR(ms, c.life_ms, 20);
    }
    // A time from data is held to its bound.
    CombatFx::play_loop(layer, "fire.png", {}, 1e9);
    // Stops 100 ms short of the bound, where the strip must still be there; the next 200 ms go
    // past the bound by 100 ms. Steps of 100 ms keep the number of frames small.
    loop->run_for(static_cast<int64_t>(CombatFx::MAX_LOOP_S * 1000) - 100, 100);
    EXPECT_EQ(layer->child_count(), 1u);
    loop->run_for(200, 100);
    EXPECT_EQ(layer->child_count(), 0u);
}

TEST_F(CombatFxTest, ATracerIsAFadingLineOfItsKind) {
    struct Case {
        const char* kind;
        float width;
        const char* colour;
        int life_ms;
    };
    // An empty kind is drawn like a bow shot, thicker and longer lived than a firearm's line.
    for (const Case c : std::initializer_list<Case>{
             {"firearm", 1, "ffe070", 120}, {"bow", 2, "8a5a30", 200}, {"", 2, "8a5a30", 200}}) {
        SCOPED_TRACE(c.kind);
        CombatFx::tracer(layer, {10, 10}, {70, 30}, c.kind);
        auto nodes = of<FxNode>(layer);
        ASSERT_EQ(nodes.size(), 1u);
        EXPECT_EQ(nodes[0]->z_index(), 6);
        EXPECT_EQ(nodes[0]->position(), Vec2(10, 10));
        auto cmds = drawn(nodes[0]);
        ASSERT_EQ(cmds.size(), 1u);
        EXPECT_EQ(cmds[0].kind, DrawKind::LINE);
        EXPECT_EQ(cmds[0].a, Vec2());
        // The node sits at the start of the shot and the line is drawn in its local space, so the
        // end is (70, 30) - (10, 10) = (60, 20).
        EXPECT_EQ(cmds[0].b, Vec2(60, 20));
        EXPECT_FLOAT_EQ(cmds[0].width, c.width);
        EXPECT_EQ(cmds[0].color, Color::from_hex(c.colour));
        loop->run_for(c.life_ms / 2, 10);
        cmds = drawn(nodes[0]);
        // Halfway through its life the line has lost about half its opacity; the margin allows for
        // the 10 ms steps.
        EXPECT_NEAR(cmds[0].color.a, 0.5f, 0.1f);
        EXPECT_NEAR(ms_until_empty(layer) + c.life_ms / 2, c.life_ms, 20);
    }
    CombatFx::tracer(nullptr, {}, {5, 5}, "firearm");
}

TEST_F(CombatFxTest, ASwingUsesTheWeaponsStripThenTheCommonOneThenADrawnArc) {
    struct Case {
        const char* item;
        std::vector<const char*> art;
        const char* strip;  // "" = the drawn arc
        bool spark;
    };
    // The order of choice is the family's strip, the common slash_swing.png, then the arc. An
    // empty item means attack_soco.png, but the hammer does not borrow that one and goes to the
    // common strip. The electric strip is an extra: when it is the only art present, the arc is
    // drawn and no spark is added.
    const std::vector<Case> cases{
        {"", {"attack_soco.png", "slash_swing.png"}, "attack_soco.png", false},
        {"faca_1", {"attack_faca.png", "slash_swing.png"}, "attack_faca.png", false},
        {"faca_1", {"slash_swing.png"}, "slash_swing.png", false},
        {"martelo", {"attack_soco.png", "slash_swing.png"}, "slash_swing.png", false},
        {"pistola_1", {"slash_swing.png"}, "slash_swing.png", false},
        {"bastao_eletrico",
         {"attack_contundente.png", "attack_eletrico.png"},
         "attack_contundente.png",
         true},
        {"bastao_eletrico", {"attack_eletrico.png"}, "", false},
        {"bastao_eletrico", {}, "", false},
        {"faca_1", {}, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.item << "' " << c.art.size() << " strips");
        no_art();
        // Each strip a different width, so that the one shown can be told.
        std::map<int, std::string> by_width;
        int frames = 2;
        for (const char* f : c.art) {
            strip(f, frames);
            by_width[frames * 16] = f;
            ++frames;
        }
        CombatFx::slash(layer, {10, 10}, {10, 42}, c.item);
        auto sprites = of<Sprite>(layer);
        auto arcs = of<FxNode>(layer);
        if (*c.strip) {
            ASSERT_EQ(sprites.size(), c.spark ? 2u : 1u);
            EXPECT_TRUE(arcs.empty());
            // Looking up an unknown width in the map yields an empty name, so an unexpected
            // picture fails the comparison with a readable message.
            EXPECT_EQ(by_width[sprites[0]->texture()->width()], c.strip);
            // The strip is placed 4 px from the attacker toward the target, (10, 10) + (0, 4), and
            // points downward because the target lies straight below.
            EXPECT_EQ(sprites[0]->position(), Vec2(10, 14));
            EXPECT_EQ(sprites[0]->z_index(), 6);
            EXPECT_NEAR(sprites[0]->rotation(), PI / 2, 1e-5f);
            if (c.spark) {
                EXPECT_EQ(by_width[sprites[1]->texture()->width()], "attack_eletrico.png");
                // The spark appears on the target itself, one level above the swing.
                EXPECT_EQ(sprites[1]->position(), Vec2(10, 42));
                EXPECT_EQ(sprites[1]->z_index(), 7);
            }
        } else {
            EXPECT_TRUE(sprites.empty());
            ASSERT_EQ(arcs.size(), 1u);
            EXPECT_EQ(arcs[0]->z_index(), 6);
            EXPECT_EQ(arcs[0]->position(), Vec2(10, 10));
            const auto cmds = drawn(arcs[0]);
            ASSERT_EQ(cmds.size(), 1u);
            // The points are relative to the node at the attacker. The stroke is thin at both ends
            // and thickest at its middle, index 3 of 7.
            ASSERT_EQ(cmds[0].points.size(), 7u);
            ASSERT_EQ(cmds[0].widths.size(), 7u);
            EXPECT_NEAR(cmds[0].widths[0], 0.4f, 1e-5f);
            EXPECT_NEAR(cmds[0].widths[3], 2.0f, 1e-5f);
            EXPECT_NEAR(cmds[0].widths[6], 0.4f, 1e-5f);
            // On a circle of 9 px centred 9 px along the swing; the middle point leads.
            for (const Vec2 p : cmds[0].points)
                EXPECT_NEAR(p.distance_to({0, 9}), 9.0f, 1e-4f);
            expect_near(cmds[0].points[3], {0, 18});
            expect_near(cmds[0].color, Color(1, 1, 0.95f, 0.85f));
            EXPECT_NEAR(ms_until_empty(layer), 160, 20);
        }
        // Deletion is deferred, so queueing children while walking the list does not change it;
        // the frame afterwards removes them before the next case.
        for (const auto& n : layer->children())
            n->queue_free();
        loop->frame(1);
    }
    // Two points closer than a pixel: no swing at all.
    strip("slash_swing.png", 2);
    // The common strip is present, so the empty layer below is due to the 0.5 px distance and the
    // null layer, not to missing art.
    CombatFx::slash(layer, {10, 10}, {10.5f, 10}, "faca_1");
    CombatFx::slash(nullptr, {10, 10}, {40, 10}, "faca_1");
    EXPECT_EQ(layer->child_count(), 0u);
}

TEST_F(CombatFxTest, AFlinchJoltsAndBrightensTheBodyThenRestoresBoth) {
    struct Case {
        const char* prop;
        bool crit;
        Vec2 jolt;
        Color bright;
        int settle_ms;
    };
    const Color base(0.5f, 0.4f, 0.3f, 1);
    // The bright colour is the base times a factor: 2.2 on each channel for a plain hit, so 0.5
    // becomes 1.1, and 2.4, 2.1 and 1.2 for a critical one, giving 1.2, 0.84 and 0.36. The jolt
    // points away from the attacker, here to the right, and doubles from 2 to 4 px on a critical
    // hit.
    for (const Case c : std::initializer_list<Case>{
             {"position", false, {2, 0}, {1.1f, 0.88f, 0.66f, 1}, 140},
             {"offset", false, {2, 0}, {1.1f, 0.88f, 0.66f, 1}, 140},
             {"position", true, {4, 0}, {1.2f, 0.84f, 0.36f, 1}, 280},
         }) {
        SCOPED_TRACE(testing::Message() << c.prop << (c.crit ? " crit" : ""));
        Sprite* body = body_at({100, 100}, base);
        CombatFx::flinch(body, {90, 100}, c.prop, c.crit);
        const bool by_offset = std::string(c.prop) == "offset";
        expect_near(by_offset ? body->offset() : body->position(), c.jolt);
        // The property that was not named has to stay at rest, or the figure would move twice.
        expect_near(by_offset ? body->position() : body->offset(), {});
        expect_near(body->modulate(), c.bright);
        if (c.crit) {
            loop->run_for(40, 10);
            // After the first jolt a critical hit swings past the rest point, to 2 px on the
            // attacker's side.
            expect_near(body->position(), {-2, 0}, 0.3f);
            expect_near(body->modulate(), c.bright);  // still bright while it recoils
        }
        loop->run_for(c.settle_ms + 20, 10);
        expect_near(body->position(), {});
        expect_near(body->offset(), {});
        expect_near(body->modulate(), base);
        body->parent()->queue_free();
        loop->frame(1);
    }
}

TEST_F(CombatFxTest, QuickFlinchesNeverCompoundAndEachStartsFromItsOwnJolt) {
    const Color base(0.4f, 0.4f, 0.4f, 1);
    Sprite* body = body_at({50, 50}, base);
    CombatFx::flinch(body, {50, 40}, "position");
    loop->run_for(30, 10);
    // Arrives while the first flinch is still running. The colour is worked out from the
    // remembered base, 0.4 x 2.2 = 0.88, not from the brightened one. The new jolt is purely
    // sideways, so nothing of the first one's downward push is left in it.
    CombatFx::flinch(body, {40, 50}, "position");
    expect_near(body->modulate(), Color(0.88f, 0.88f, 0.88f, 1));
    expect_near(body->position(), {2, 0});
    ASSERT_TRUE(CombatFx::base_colour(body));
    EXPECT_EQ(*CombatFx::base_colour(body), base);
    loop->run_for(200, 10);
    expect_near(body->position(), {});
    expect_near(body->modulate(), base);

    // An attacker standing on the body jolts it to the right, as every blow without a
    // direction does.
    CombatFx::flinch(body, {50, 50}, "position", true);
    expect_near(body->position(), {4, 0});
    expect_near(body->modulate(), Color(0.96f, 0.84f, 0.48f, 1));

    // A colour set on the body later is not taken as its base.
    loop->run_for(300, 10);
    // The base is recorded when the body is first handled and kept afterwards, so the dodge puts
    // back the grey and drops this red.
    body->set_modulate(Color(1, 0, 0, 1));
    CombatFx::dodge(body, {40, 50}, "position");
    EXPECT_EQ(body->modulate(), base);
}

TEST_F(CombatFxTest, ADodgeSidestepsAcrossTheBlowAndComesBack) {
    const Color base(0.6f, 0.6f, 0.6f, 1);
    // The sidestep may go to either side, so it is repeated and compared by absolute value.
    for (int i = 0; i < 6; ++i) {
        Sprite* body = body_at({100, 100}, base);
        // A flinch under way: the dodge stops it and puts the colour back first.
        CombatFx::flinch(body, {100, 90}, "offset");
        loop->frame(10);
        CombatFx::dodge(body, {90, 100}, "offset");
        expect_near(body->modulate(), base);
        // By 70 ms the body is at about its farthest point; the 150 ms that follow bring it back.
        loop->run_for(70, 10);
        // 3 px to one side of a blow along x, then back.
        EXPECT_NEAR(body->offset().x, 0.0f, 0.3f);
        EXPECT_NEAR(std::abs(body->offset().y), 3.0f, 0.3f);
        loop->run_for(150, 10);
        expect_near(body->offset(), {});
        expect_near(body->position(), {});
        expect_near(body->modulate(), base);
        body->parent()->queue_free();
        loop->frame(1);
    }
}

TEST_F(CombatFxTest, ABodyFreedMidMotionIsForgottenSafely) {
    Sprite* body = body_at({10, 10});
    CombatFx::flinch(body, {0, 10}, "position", true);
    loop->frame(10);
    body->parent()->queue_free();
    loop->run_for(400, 10);
    // The pointer is dangling by now and can serve only as a key, so the lookup must not read
    // through it.
    EXPECT_FALSE(CombatFx::base_colour(body));
    // A body of another kind, or without the moved property, still takes the colour part.
    auto* plain = layer->add<Node2D>();
    // A plain Node2D has no offset to move, so the jolt is dropped, but its white still brightens
    // to 2.2, above the 2.0 tested below.
    CombatFx::flinch(plain, {-10, 0}, "offset");
    expect_near(plain->position(), {});
    EXPECT_GT(plain->modulate().r, 2.0f);
    CombatFx::dodge(plain, {-10, 0}, "offset");
    CombatFx::flinch(nullptr, {}, "position");
    CombatFx::dodge(nullptr, {}, "position");
    loop->run_for(300, 10);
    EXPECT_EQ(plain->modulate(), Color());
}

TEST_F(CombatFxTest, BloodMissesAndDeathsGoToTheBloodEffect) {
    CombatFx::blood(layer, ground, {100, 100});
    auto blood = of<FxBlood>(layer);
    ASSERT_EQ(blood.size(), 1u);
    // An ordinary blow throws 6 drops, a critical one 12 and a death 18.
    EXPECT_EQ(blood[0]->drops().size(), 6u);
    // With no attacker given, the blow came from the left.
    for (const FxBlood::Drop& d : blood[0]->drops())
        EXPECT_GT(d.v.x, 0.0f);
    CombatFx::blood(layer, ground, {100, 100}, Vec2(100, 130), "green", true);
    blood = of<FxBlood>(layer);
    EXPECT_EQ(blood[1]->blood_kind().name, "green");
    EXPECT_EQ(blood[1]->drops().size(), 12u);
    // The attacker stands below the target at y = 130, and y grows downward, so drops flying away
    // from the blow have negative y.
    for (const FxBlood::Drop& d : blood[1]->drops())
        EXPECT_LT(d.v.y, 0.0f);
    // Of the two blows so far, only the critical one left a stain.
    EXPECT_EQ(of<FxStain>(ground).size(), 1u);
    for (const auto& n : layer->children())
        n->queue_free();
    loop->frame(1);

    strip("miss_puff.png", 3);
    CombatFx::miss(layer, {40, 40});
    ASSERT_TRUE(sprite());
    // The puff is drawn 6 px above the given point.
    EXPECT_EQ(sprite()->position(), Vec2(40, 34));
    EXPECT_EQ(sprite()->z_index(), 5);
    blood = of<FxBlood>(layer);
    ASSERT_EQ(blood.size(), 1u);
    // With no attacker given, a miss falls back to the same rightward direction as a blow.
    EXPECT_EQ(blood[0]->miss_dir(), Vec2(1, 0));
    for (const auto& n : layer->children())
        n->queue_free();
    loop->frame(1);

    CombatFx::death_burst(layer, ground, {0, 0}, "spirit");
    blood = of<FxBlood>(layer);
    ASSERT_EQ(blood.size(), 1u);
    EXPECT_EQ(blood[0]->blood_kind().name, "spirit");
    EXPECT_EQ(blood[0]->drops().size(), 18u);
    EXPECT_EQ(of<FxStain>(ground).size(), 1u);  // only the crit's stain from before

    CombatFx::blood(nullptr, ground, {});
    CombatFx::miss(nullptr, {});
    CombatFx::death_burst(nullptr, ground, {});
}

TEST_F(CombatFxTest, TheHooksReachTheseEffectsAndLeaveTheLaterOnesEmpty) {
    CombatFx::install_hooks();
    // SetUp cleared the hooks, so those found here were set by install_hooks. The three checked
    // next must stay empty, as callers test a hook before using it.
    EXPECT_TRUE(ActorFx::play && ActorFx::flinch && ActorFx::dodge && ActorFx::slash &&
                ActorFx::tracer && ActorFx::burst && ActorFx::smoke && ActorFx::casing);
    EXPECT_FALSE(ActorFx::fire);
    EXPECT_FALSE(ActorFx::kind_for_weapon);
    EXPECT_FALSE(ActorFx::creature_attack);

    ActorFx::burst(layer, {1, 2}, Color::from_hex("ff5040"), 3, 25.0f, 0.12f, false);
    ActorFx::smoke(layer, {}, {1, 0});
    ActorFx::casing(layer, {}, {1, 0});
    auto sparks = of<FxSparks>(layer);
    // Burst, smoke and casing all come out as the same node type, told apart by their particles:
    // smoke grows and a casing is a long bar.
    ASSERT_EQ(sparks.size(), 3u);
    EXPECT_EQ(sparks[0]->parts().size(), 3u);
    EXPECT_EQ(sparks[0]->parts()[0].color, Color::from_hex("ff5040"));
    EXPECT_TRUE(sparks[1]->parts()[0].grow);
    EXPECT_TRUE(sparks[2]->parts()[0].long_bar);
    ActorFx::tracer(layer, {}, {9, 0}, "firearm");
    ActorFx::slash(layer, {}, {20, 0}, "");
    // One node is the tracer and the other the swing's arc, since no swing strip has been written
    // in this test.
    EXPECT_EQ(of<FxNode>(layer).size(), 2u);
    strip("muzzle_flash.png", 2);
    ActorFx::play(layer, "muzzle_flash.png", {3, 3}, 6, {-1, 0}, 1.0f);
    ASSERT_TRUE(sprite());
    EXPECT_TRUE(sprite()->is_flipped_h());

    Sprite* body = body_at({50, 50});
    ActorFx::flinch(*body, {40, 50}, "offset", false);
    expect_near(body->offset(), {2, 0});
    loop->run_for(200, 10);
    expect_near(body->offset(), {});
}

TEST_F(CombatFxTest, ACreatureViewShootsAndFlinchesThroughTheInstalledHooks) {
    write("creatures.json", R"({"creatures": [
        {"id": "robo", "name": "Robô", "tier": 2, "blood": "oil", "range": 5,
         "projectile": "laser"}]})");
    // SetUp loaded the data before this creature was written, so it is loaded again, and the walk
    // picture has to exist before the view is created.
    GameData::instance().load();
    picture("creatures/robo_walk_south.png", 4 * 32, 32);
    CombatFx::install_hooks();
    auto record = std::make_shared<Json>(Json{{"i", 3}, {"t", "robo"}, {"x", 2}, {"y", 2}});
    auto* view = static_cast<CreatureView*>(layer->add_child(CreatureView::create(record)));
    Sprite* body = view->body();
    ASSERT_TRUE(body);
    const Color look = body->modulate();

    // Pushed 2 px away from the attacker, seen from where the figure is drawn.
    const Vec2 from = view->position() + Vec2(-20, 0);
    view->hit_react(from);
    // The push is measured from the body's global position, not the view's, so its direction can
    // differ slightly from a pure sideways one. Its length is still 2 px.
    expect_near(body->offset(), (body->global_position() - from).normalized() * 2.0f);
    EXPECT_GT(body->offset().x, 0.0f);
    EXPECT_GT(body->modulate().r, look.r);

    // The laser's spark at the muzzle; with no projectile effect yet the shot lands at once.
    EXPECT_DOUBLE_EQ(view->shoot_at(view->position() + Vec2(96, 0), layer), 0.0);
    const auto sparks = of<FxSparks>(layer);
    ASSERT_EQ(sparks.size(), 1u);
    EXPECT_EQ(sparks[0]->parts().size(), 3u);
    EXPECT_EQ(sparks[0]->parts()[0].color, Color::from_hex("ff5040"));

    view->dodge(view->position() + Vec2(0, -20));
    // Long enough for the dodge to return the body to rest and for the muzzle sparks to burn out,
    // so the look read before the first hit must be back exactly.
    loop->run_for(400, 10);
    expect_near(body->offset(), {});
    EXPECT_EQ(body->modulate(), look);
    EXPECT_TRUE(of<FxSparks>(layer).empty());
}
