/*
 * Checks GrenadeFx from choosing a style by item id, through the thrown arc, to the explosion and
 * what it leaves on the floor. throw_item flies a node to its target, where an explosion takes
 * over; blast starts that explosion directly. An explosion is played from picture strips if they
 * exist, and is otherwise drawn by a GrenadeFx node with FxSparks around it. Flames and clouds go
 * on the actors layer, while scorch marks and looping strips go on the ground layer, so the tests
 * look at both and clear both between cases.
 */
#include "client/scripts/grenade_fx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "client/scripts/fx_sparks.h"
#include "engine/core/scene_tree.h"
#include "engine/scene/sprite.h"
#include "tests/client/scripts/char_art_fixture.h"

namespace {

class GrenadeFxTest : public CharArtFixture {
  protected:
    void SetUp() override {
        // The base fixture is set up first, so the game data is loaded after it.
        CharArtFixture::SetUp();
        GameData::instance().load();
        layer = SceneTree::instance().root()->add<Node2D>("Actors");
        ground = SceneTree::instance().root()->add<Node2D>("Lots");
    }
    // Picks the children of one type and skips those already queued for deletion, so a finished
    // flight is not counted beside its explosion.
    template <class T>
    static std::vector<T*> of(Node* parent) {
        std::vector<T*> out;
        for (const auto& c : parent->children())
            if (auto* t = dynamic_cast<T*>(c.get()); t && !t->is_queued_for_deletion())
                out.push_back(t);
        return out;
    }
    // Freeing is deferred, so one short frame is run to carry it out. The two layers stay, and the
    // next case starts with both empty.
    void clear() {
        for (Node* n : {static_cast<Node*>(layer), static_cast<Node*>(ground)})
            for (const auto& c : n->children())
                c->queue_free();
        loop->frame(1);
    }
    // Removes the effect pictures and then reloads the game data, so that nothing read from the
    // old folder is kept. Blasts after this take the drawn path.
    void no_art() {
        std::filesystem::remove_all(root() / "client" / "assets" / "fx");
        GameData::instance().reset();
        GameData::instance().load();
    }
    // A strip of 4 square frames of `size` px under the fx art.
    void strip(const std::string& file, int size = 16) { picture("fx/" + file, 4 * size, size); }
    static std::vector<DrawCommand> drawn(CanvasItem* c) {
        c->queue_redraw();
        return c->commands();
    }

    Node2D* layer = nullptr;
    Node2D* ground = nullptr;
};

}  // namespace

TEST_F(GrenadeFxTest, AnItemsStyleIsItsFirstMatchingPrefix) {
    for (const auto& row : GrenadeFx::STYLES) {
        SCOPED_TRACE(row.prefix);
        // An id may equal a prefix exactly or continue after it, so both forms must give the row's
        // style. A prefix placed after a shorter one that also matches would never be reached, and
        // this loop would fail for it.
        EXPECT_EQ(GrenadeFx::style_of(row.prefix), row.style);
        EXPECT_EQ(GrenadeFx::style_of(std::string(row.prefix) + "_3"), row.style);
    }
    struct Case {
        const char* id;
        const char* style;
    };
    // An id that matches no prefix, even an empty one, falls back to frag. The last case shows
    // that a match has to be at the start of the id.
    for (const Case c : std::initializer_list<Case>{{"granada_termobarica_x", "frag_big"},
                                                    {"granada_velha", "frag"},
                                                    {"boleadeira_sucata", "bola"},
                                                    {"tijolo", "frag"},
                                                    {"", "frag"},
                                                    {"xgranada_fumaca", "frag"}}) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(GrenadeFx::style_of(c.id), c.style);
    }
}

TEST_F(GrenadeFxTest, AThrowArcsOverItsDistanceWithinItsShortestAndLongestFlight) {
    struct Case {
        const char* item;
        float distance;
        double seconds;
        float peak;
    };
    // Flight time is distance / 260, held between 0.28 and 0.7 s: 300 px would take 1.15 s and is
    // cut to 0.7. The peak is 10 + 0.3 x distance, so 100 px rises 40 and 3 px rises 10.9.
    for (const Case c : std::initializer_list<Case>{{"granada", 100, 100.0 / 260.0, 40},
                                                    {"granada", 300, 0.7, 100},
                                                    {"granada", 3, 0.28, 10.9f},
                                                    {"boleadeira", 3, 0.28, 10.9f},
                                                    {"granada_fumaca", 10, 0.28, 13}}) {
        SCOPED_TRACE(testing::Message() << c.item << " " << c.distance);
        const double secs =
            GrenadeFx::throw_item(layer, ground, {0, 200}, {c.distance, 200}, c.item, 1, 0);
        EXPECT_NEAR(secs, c.seconds, 1e-6);
        auto flying = of<GrenadeFx>(layer);
        ASSERT_EQ(flying.size(), 1u);
        EXPECT_TRUE(flying[0]->flying());
        EXPECT_EQ(flying[0]->z_index(), GrenadeFx::Z_FLIGHT);
        EXPECT_NEAR(flying[0]->arc(), c.peak, 1e-3f);
        // Start and target are both at y = 200, so halfway the height above that line is the whole
        // peak. The bola has turned further by then, 11 radians against 6.
        flying[0]->set_flight(0.5f);
        EXPECT_NEAR(flying[0]->position().y, 200 - c.peak, 1e-3f);
        EXPECT_NEAR(flying[0]->rotation(), std::string(c.item) == "boleadeira" ? 11.0f : 6.0f,
                    1e-4f);
        EXPECT_FALSE(drawn(flying[0]).empty());
        // It lands where it was thrown and gives way to its explosion.
        loop->run_for(static_cast<int64_t>(secs * 1000) + 10, 5);
        // The flying node has been replaced by a new one at the target, so the layer is searched
        // again instead of reusing the old pointer.
        auto after = of<GrenadeFx>(layer);
        ASSERT_EQ(after.size(), 1u);
        EXPECT_FALSE(after[0]->flying());
        EXPECT_EQ(after[0]->position(), Vec2(c.distance, 200));
        clear();
    }
    // Smoke set off at the feet goes off at once; no layer, no throw.
    EXPECT_EQ(GrenadeFx::throw_item(layer, ground, {0, 0}, {3, 0}, "granada_fumaca", 1, 0), 0.0);
    auto smoke = of<GrenadeFx>(layer);
    ASSERT_EQ(smoke.size(), 1u);
    EXPECT_EQ(smoke[0]->style, "smoke");
    EXPECT_FALSE(smoke[0]->flying());
    EXPECT_EQ(GrenadeFx::throw_item(nullptr, ground, {0, 0}, {90, 0}, "granada", 1, 0), 0.0);
}

TEST_F(GrenadeFxTest, RadiiAndLingerTimesFromOutsideAreHeldBeforeTheyDriveTheDrawing) {
    struct Case {
        double tiles;
        float radius;
        double loop_scale;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The radius is 6 + 27.2 x tiles with tiles held to 1 to 8: 2 gives 60.4, and 1e9 counts as 8
    // and gives 223.6. NaN counts as 1. The loop scale is a whole number in these cases.
    for (const Case c : std::initializer_list<Case>{{1, 33.2f, 1},
                                                    {2, 60.4f, 1},
                                                    {3, 87.6f, 2},
                                                    {4, 114.8f, 3},
                                                    {5, 142.0f, 3},
                                                    {0, 33.2f, 1},
                                                    {-3, 33.2f, 1},
                                                    {nan, 33.2f, 1},
                                                    {1e9, 223.6f, 5}}) {
        SCOPED_TRACE(c.tiles);
        EXPECT_NEAR(GrenadeFx::radius_of(c.tiles), c.radius, 1e-3f);
        EXPECT_FLOAT_EQ(GrenadeFx::loop_scale(c.tiles), c.loop_scale);
    }
    struct Linger {
        double given;
        double life;
    };
    // Linger is held to 1.5 to 9 s, so 0, -5 and NaN give 1.5 and 20 gives 9, while 4 passes
    // unchanged.
    for (const Linger c :
         std::initializer_list<Linger>{{0, 1.5}, {20, 9}, {4, 4}, {-5, 1.5}, {nan, 1.5}}) {
        SCOPED_TRACE(c.given);
        GrenadeFx* cloud = GrenadeFx::blast(layer, ground, {}, "smoke", 1, c.given);
        ASSERT_TRUE(cloud);
        EXPECT_DOUBLE_EQ(cloud->life, c.life);
        clear();
    }
    // A lingering cloud lives its linger time and then frees itself.
    GrenadeFx::blast(layer, ground, {}, "gas", 1, 2.0);
    // A 2 s cloud is still there at 1.95 s and gone at 2.05 s.
    loop->run_for(1950, 50);
    EXPECT_EQ(of<GrenadeFx>(layer).size(), 1u);
    loop->run_for(100, 50);
    EXPECT_TRUE(of<GrenadeFx>(layer).empty());
}

TEST_F(GrenadeFxTest, ACloudDrawsOnePuffEachAndALargeOneCapsAndThinsThem) {
    struct Case {
        double tiles;
        int puffs;
        bool large;
    };
    for (const Case c : std::initializer_list<Case>{{1, 10, false}, {2, 12, true}, {8, 32, true}}) {
        SCOPED_TRACE(c.tiles);
        EXPECT_EQ(GrenadeFx::puff_count(GrenadeFx::radius_of(c.tiles)), c.puffs);
        GrenadeFx* cloud = GrenadeFx::blast(layer, ground, {}, "gas", c.tiles, 5.0);
        ASSERT_TRUE(cloud);
        // The 5 s linger leaves plenty of time after the opening, so the opacity read here is the
        // steady one and not part of a fade.
        loop->run_for(600, 50);  // fully in and fully open
        const auto cmds = drawn(cloud);
        ASSERT_EQ(cmds.size(), static_cast<size_t>(c.puffs));
        for (const DrawCommand& d : cmds) {
            EXPECT_EQ(d.kind, DrawKind::ELLIPSE);
            if (c.large) {
                EXPECT_LE(d.b.x, 22.0f + 1e-4f);
            }
            // Large clouds have more puffs that overlap, and each is thinned from 0.5 to 0.5 x 0.6
            // = 0.3.
            EXPECT_NEAR(d.color.a, c.large ? 0.5f * 0.6f : 0.5f, 1e-4f);
        }
        // The same puffs come back at the next repaint.
        EXPECT_EQ(drawn(cloud)[0].a, cmds[0].a);
        clear();
    }
}

TEST_F(GrenadeFxTest, EachStyleExplodesAsItsStripWhenTheArtExistsElseAsADrawing) {
    // The burst count belongs to the drawn path. A z of -1 puts fire, acid and foam below the
    // actors' level, while the other styles are drawn at 8. Scorching is expected for frag,
    // frag_big and fire on both paths.
    struct Case {
        const char* style;
        int z;
        size_t bursts;  // spark nodes of the drawn path, rings included
        bool scorch;
    };
    const std::vector<Case> cases{
        {"frag", 8, 3, true},   {"frag_big", 8, 3, true}, {"shock", 8, 2, false},
        {"bola", 8, 1, false},  {"flash", 8, 2, false},   {"fire", -1, 2, true},
        {"acid", -1, 2, false}, {"foam", -1, 1, false},   {"gas", 8, 1, false},
        {"smoke", 8, 1, false}, {"pepper", 8, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        // The previous case wrote strips into the art folder; they have to go before the drawn
        // path is tested.
        no_art();
        GrenadeFx* node = GrenadeFx::blast(layer, ground, {64, 64}, c.style, 1, 3.0);
        ASSERT_TRUE(node);
        EXPECT_EQ(node->z_index(), c.z);
        EXPECT_EQ(node->style, c.style);
        EXPECT_EQ(of<FxSparks>(layer).size(), c.bursts);
        EXPECT_EQ(of<GrenadeFx>(ground).size(), c.scorch ? 1u : 0u);
        EXPECT_TRUE(of<Sprite>(layer).empty());
        // Some time passes first, so that a style that fades in has something to draw.
        loop->run_for(200, 50);
        EXPECT_FALSE(drawn(node).empty());
        clear();

        // The art path: the strip over everything, the scorch, and the ground loop.
        strip(std::string("grenade_") + c.style + ".png");
        strip(std::string("grenade_") + c.style + "_loop.png", 64);
        // With a strip present a Sprite plays the explosion, so there is no GrenadeFx to return.
        // Null here does not mean that nothing was shown.
        EXPECT_EQ(GrenadeFx::blast(layer, ground, {64, 64}, c.style, 3, 3.0), nullptr);
        auto sprites = of<Sprite>(layer);
        ASSERT_EQ(sprites.size(), 1u);
        EXPECT_EQ(sprites[0]->position(), Vec2(64, 60));
        EXPECT_EQ(sprites[0]->z_index(), GrenadeFx::Z_STRIP);
        EXPECT_TRUE(of<GrenadeFx>(layer).empty());
        EXPECT_TRUE(of<FxSparks>(layer).empty());
        EXPECT_EQ(of<GrenadeFx>(ground).size(), c.scorch ? 1u : 0u);
        auto loops = of<Sprite>(ground);
        ASSERT_EQ(loops.size(), 1u);
        EXPECT_EQ(loops[0]->position(), Vec2(64, 66));
        EXPECT_EQ(loops[0]->z_index(), GrenadeFx::Z_LOOP);
        // Three tiles give a loop scale of 2, as in the radius test above; the strip itself is
        // placed 4 px above the point and the loop 2 px below it.
        EXPECT_EQ(loops[0]->scale(), Vec2(2, 2));
        clear();
    }
    // A fire strip without its loop: only the strip and the scorch, no lingering flames.
    no_art();
    strip("grenade_fire.png");
    EXPECT_EQ(GrenadeFx::blast(layer, ground, {}, "fire", 1, 5.0), nullptr);
    EXPECT_EQ(of<Sprite>(layer).size(), 1u);
    EXPECT_TRUE(of<Sprite>(ground).empty());
    EXPECT_EQ(of<GrenadeFx>(ground).size(), 1u);
    EXPECT_TRUE(of<GrenadeFx>(layer).empty());
    clear();
    // Without a floor layer the loop goes on the actors layer and nothing is scorched.
    strip("grenade_fire_loop.png", 64);
    GrenadeFx::blast(layer, nullptr, {}, "fire", 1, 5.0);
    // Both the strip and the loop are now on the actors layer, which makes two sprites.
    EXPECT_EQ(of<Sprite>(layer).size(), 2u);
    EXPECT_EQ(GrenadeFx::blast(nullptr, ground, {}, "frag", 1, 0), nullptr);
}

TEST_F(GrenadeFxTest, OnlyTheAcidPuddleAndThePepperAndGasCloudsTakeATint) {
    const Color tint(0.45f, 0.85f, 0.3f, 1);
    for (const char* style : {"fire", "smoke", "frag", "acid", "pepper", "gas"}) {
        SCOPED_TRACE(style);
        const bool takes = std::string(style) == "acid" || std::string(style) == "pepper" ||
                           std::string(style) == "gas";
        // The same blast is made with and without a tint and both are advanced together, so a
        // difference in colour can come from the tint alone.
        GrenadeFx* plain = GrenadeFx::blast(layer, ground, {}, style, 1, 3.0);
        GrenadeFx* tinted = GrenadeFx::blast(layer, ground, {}, style, 1, 3.0, tint);
        ASSERT_TRUE(plain && tinted);
        // An alpha above zero marks a tint as taken; the other styles drop the given colour and
        // keep alpha 0.
        EXPECT_EQ(tinted->tint.a > 0.0f, takes);
        loop->run_for(300, 50);
        const auto a = drawn(plain);
        const auto b = drawn(tinted);
        ASSERT_FALSE(a.empty());
        const std::string st(style);
        if (st == "fire" || st == "frag") {
            // Fixed colours: the tint changes none of them.
            ASSERT_EQ(a.size(), b.size());
            for (size_t i = 0; i < a.size(); ++i)
                EXPECT_EQ(a[i].color, b[i].color);
        } else if (st == "gas" || st == "pepper") {
            // Every puff is the tint darkened by at most a fifth.
            for (const DrawCommand& d : b) {
                // The shade varies between 0.8 and 1 of the tint, so a green of 0.85 may fall to
                // 0.68 but never rise above 0.85.
                EXPECT_LE(d.color.r, tint.r + 1e-4f);
                EXPECT_GE(d.color.r, tint.r * 0.8f - 1e-4f);
                EXPECT_LE(d.color.g, tint.g + 1e-4f);
                EXPECT_GE(d.color.g, tint.g * 0.8f - 1e-4f);
            }
        } else if (st == "acid") {
            // In the acid drawing the second command carries the tint unchanged.
            EXPECT_NEAR(b[1].color.g, tint.g, 1e-4f);
            EXPECT_NEAR(b[1].color.r, tint.r, 1e-4f);
        }
        clear();
    }
}

TEST_F(GrenadeFxTest, AScorchMarkStaysOnTheFloorIndependentlyAndTheOldestGoes) {
    GrenadeFx::blast(layer, ground, {100, 100}, "frag", 1, 0);
    auto marks = of<GrenadeFx>(ground);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0]->style, "scorch");
    // The mark lies 6 px below the blast and covers 0.8 of its radius: 0.8 x 33.2 = 26.56.
    EXPECT_EQ(marks[0]->position(), Vec2(100, 106));
    EXPECT_EQ(marks[0]->z_index(), 0);
    EXPECT_NEAR(marks[0]->radius, 0.8f * 33.2f, 1e-3f);
    EXPECT_NEAR(marks[0]->modulate().a, 0.55f, 1e-4f);
    EXPECT_EQ(drawn(marks[0]).size(), 7u);
    loop->run_for(1000, 50);
    EXPECT_TRUE(of<GrenadeFx>(layer).empty());  // the explosion is over
    // After 5.4 s in total the mark is still there, and after 5.6 s it is gone. The explosion
    // ended within the first second, so the mark runs on its own clock.
    loop->run_for(4400, 50);
    EXPECT_EQ(of<GrenadeFx>(ground).size(), 1u);
    loop->run_for(200, 50);
    EXPECT_TRUE(of<GrenadeFx>(ground).empty());

    // Five marks over the cap are made without a frame in between, so the limit has to work at the
    // moment a mark is added.
    for (size_t n = 0; n < GrenadeFx::MAX_SCORCH + 5; ++n)
        GrenadeFx::blast(layer, ground, {}, "frag", 1, 0);
    EXPECT_EQ(GrenadeFx::scorch_count(), GrenadeFx::MAX_SCORCH);
    clear();
    // Freeing marks early, before their time is up, must also take them out of the shared count.
    EXPECT_EQ(GrenadeFx::scorch_count(), 0u);
}

TEST_F(GrenadeFxTest, AFlightWhoseLayerWentNeverExplodes) {
    GrenadeFx::throw_item(layer, ground, {0, 0}, {200, 0}, "granada", 1, 0);
    layer->queue_free();
    // The 200 px flight is held to 0.7 s, so 800 ms is past the point where it would have landed.
    loop->run_for(800, 10);
    EXPECT_TRUE(of<GrenadeFx>(ground).empty());
    // The floor going first: the item still explodes, without a scorch mark.
    layer = SceneTree::instance().root()->add<Node2D>("Actors");
    GrenadeFx::throw_item(layer, ground, {0, 0}, {200, 0}, "granada", 1, 0);
    ground->queue_free();
    loop->run_for(800, 10);
    ground = SceneTree::instance().root()->add<Node2D>("Lots");
    // The flight ended at 0.7 s, so the node found at 0.8 s is the explosion, still running. It
    // got through landing with its floor already gone.
    EXPECT_EQ(of<GrenadeFx>(layer).size(), 1u);
    EXPECT_EQ(GrenadeFx::scorch_count(), 0u);
}
