/*
 * Fires the static entry points hit, miss and death of the blood effect and inspects the nodes
 * they add under two layers: sprays, strips and sparks under the actors layer, stains under the
 * floor layer. Some checks read the state right after the call, before a frame has run, while
 * others step the loop through simulated milliseconds so that drops fly, land and expire. Drop
 * values vary from run to run, so they are held to ranges, while counts, colours and stain sizes
 * are mostly exact. Cases in one test share the same layers, so leftovers must be freed and a
 * frame run before the next case counts nodes.
 */
#include "client/scripts/fx_blood.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "client/scripts/fx_sparks.h"
#include "client/scripts/fx_stain.h"
#include "engine/core/scene_tree.h"
#include "engine/scene/sprite.h"
#include "tests/client/scripts/char_art_fixture.h"

namespace {

const Color SPARK = Color::from_hex("ffd060");

class FxBloodTest : public CharArtFixture {
  protected:
    void SetUp() override {
        CharArtFixture::SetUp();
        // The layers are siblings under the root, so either can be freed while the other stays,
        // which the last test depends on.
        layer = SceneTree::instance().root()->add<Node2D>("Actors");
        ground = SceneTree::instance().root()->add<Node2D>("Lots");
    }

    // The live children of a node of one type.
    template <class T>
    static std::vector<T*> of(Node* parent) {
        std::vector<T*> out;
        // A node marked by queue_free stays in the child list until a later frame, so marked ones
        // are skipped here. The cast also accepts types derived from T. Child order is kept in the
        // result.
        for (const auto& c : parent->children())
            if (auto* t = dynamic_cast<T*>(c.get()); t && !t->is_queued_for_deletion())
                out.push_back(t);
        return out;
    }
    FxBlood* blood() {
        // Takes the last match, which is the newest spray, so a test can call this right after a
        // hit even when older sprays are still alive.
        auto all = of<FxBlood>(layer);
        return all.empty() ? nullptr : all.back();
    }
    // Runs frames until no blood is left (at most 2 s).
    void until_dry() {
        // The condition reads the layer on each check, so the layer must still exist. Hitting the
        // time limit reports nothing by itself; callers assert what they need afterwards.
        loop->run_until([this] { return of<FxBlood>(layer).empty(); }, 2000, 10);
    }
    // Asks for a redraw first so that the commands describe the item's present state and not that
    // of an earlier frame.
    static std::vector<DrawCommand> drawn(CanvasItem* c) {
        c->queue_redraw();
        return c->commands();
    }

    // Plain pointers to nodes the scene tree owns. They must not be used once the node has been
    // freed and a frame has run.
    Node2D* layer = nullptr;
    Node2D* ground = nullptr;
};

}  // namespace

TEST_F(FxBloodTest, TheSprayAndTheFlashFollowTheBlowsStrength) {
    struct Case {
        float strong;
        bool crit;
        size_t drops;
        double flash;
    };
    // Comparisons with NaN are false, so an ordinary clamp can let it through. The table pins it
    // to the same result as strength 1.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Case c : std::initializer_list<Case>{
             {0.6f, false, 3, 0.0},   // damage over time: no flash
             {0.69f, false, 4, 0.0},  //
             {0.7f, false, 4, 0.09},  // the flash starts here
             {1.0f, false, 6, 0.09},  //
             {1.6f, false, 9, 0.09},  //
             {9.0f, false, 9, 0.09},  // held to 1.6
             {nan, false, 6, 0.09},   // not a number counts as 1
             {1.0f, true, 12, 0.16},  //
             {1.6f, true, 19, 0.16},  //
             {0.6f, true, 7, 0.16},   // a crit always flashes
         }) {
        SCOPED_TRACE(testing::Message() << c.strong << (c.crit ? " crit" : ""));
        // The attacker stands 10 px to the left of the target, so the spray has to head towards
        // positive x.
        FxBlood::hit(layer, ground, {100, 100}, {90, 100}, "red", c.crit, c.strong);
        FxBlood* b = blood();
        ASSERT_TRUE(b);
        EXPECT_EQ(b->position(), Vec2(100, 100));
        EXPECT_EQ(b->z_index(), FxBlood::Z);
        EXPECT_EQ(b->drops().size(), c.drops);
        EXPECT_DOUBLE_EQ(b->flash_total(), c.flash);
        // A crit flashes in one fixed colour, while a plain hit takes the flash colour of its
        // kind.
        EXPECT_EQ(b->flash_color(),
                  c.crit ? Color::from_hex("ffd84a") : FxBlood::kind("red").flash);
        // A crit raises the limits below by 1.4, so 70 becomes 98, 25 becomes 35 and 55 becomes
        // 77. The strength changes the number of drops but none of these limits.
        const float power = c.crit ? 1.4f : 1.0f;
        for (const FxBlood::Drop& d : b->drops()) {
            // Thrown away from the attacker, within 0.7 rad of straight on.
            EXPECT_GT(d.v.x, 0.0f);
            EXPECT_LE(d.v.length(), 70.0f * power + 1e-3f);
            EXPECT_GE(d.v.length(), 25.0f * power - 1e-3f);
            EXPECT_LE(d.vh, 55.0f * power + 1e-3f);
            EXPECT_GE(d.h, 4.0f);
            EXPECT_LE(d.h, 9.0f);
        }
        b->queue_free();
        loop->frame(1);
    }
}

TEST_F(FxBloodTest, EachKindHasItsColoursAndAnUnknownKindIsRed) {
    struct Case {
        const char* asked;
        const char* is;
        const char* drop_a;
        const char* drop_b;
        const char* stain;  // "" = none
        bool glow, rise, sparks;
    };
    for (const Case c : std::initializer_list<Case>{
             {"red", "red", "8e1616", "c42a2a", "5e0e0e", false, false, false},
             {"green", "green", "5a8a1a", "8ec83a", "3a5212", false, false, false},
             {"toxic", "toxic", "4ab828", "aef060", "2e6a14", true, false, false},
             {"spirit", "spirit", "8a5ad0", "c8a8ff", "", false, true, false},
             {"oil", "oil", "1e1c1a", "3c3630", "141210", false, false, true},
             {"dust", "dust", "a07848", "d0a870", "", false, false, false},
             {"azul", "red", "8e1616", "c42a2a", "5e0e0e", false, false, false},
             {"", "red", "8e1616", "c42a2a", "5e0e0e", false, false, false},
         }) {
        SCOPED_TRACE(c.asked);
        const FxBlood::Kind& k = FxBlood::kind(c.asked);
        EXPECT_EQ(k.name, c.is);
        EXPECT_EQ(k.drops[0], Color::from_hex(c.drop_a));
        EXPECT_EQ(k.drops[1], Color::from_hex(c.drop_b));
        EXPECT_EQ(k.stain.has_value(), *c.stain != '\0');
        // EXPECT carries on after a failure, so the optional is tested again before it is read.
        if (k.stain) {
            EXPECT_EQ(*k.stain, Color::from_hex(c.stain));
        }
        EXPECT_EQ(k.glow, c.glow);
        EXPECT_EQ(k.rise, c.rise);
        EXPECT_EQ(k.sparks, c.sparks);

        // A hit of that kind throws only its drop colours.
        FxBlood::hit(layer, ground, {}, {-5, 0}, c.asked, false, 1.6f);
        for (const FxBlood::Drop& d : blood()->drops())
            EXPECT_TRUE(d.c == k.drops[0] || d.c == k.drops[1]);
        blood()->queue_free();
        loop->frame(1);
    }
}

TEST_F(FxBloodTest, OnlyLandingBigDropsOfAStainingKindLeaveSmallStains) {
    for (const char* kind : {"red", "toxic", "spirit", "dust"}) {
        SCOPED_TRACE(kind);
        const FxBlood::Kind& k = FxBlood::kind(kind);
        size_t big = 0;
        // Enough blows that some drops are of size 2 whatever the draws.
        for (int i = 0; i < 6; ++i) {
            // Blows are 200 px apart, far more than a drop travels, so each stain can later be
            // matched to its blow.
            FxBlood::hit(layer, ground, {200.0f * i, 0}, {200.0f * i - 10, 0}, kind, false, 1.6f);
            FxBlood* b = blood();
            for (const FxBlood::Drop& d : b->drops())
                big += d.size == 2.0f ? 1 : 0;
        }
        // Without a big drop the stain checks would prove nothing: an empty floor under spirit or
        // dust has to come from the kind, not from a lack of big drops.
        ASSERT_GT(big, 0u);
        // Filled only for the rising kind, from the last blow's spray. The comparison after the
        // frame goes by index, so it relies on the drops keeping their order and none being
        // removed within those 100 ms.
        std::vector<float> heights_before;
        if (k.rise)
            for (const FxBlood::Drop& d : blood()->drops())
                heights_before.push_back(d.h);
        loop->frame(100);
        if (k.rise) {
            // Spirit drops float up and never land.
            for (size_t i = 0; i < blood()->drops().size(); ++i)
                EXPECT_GT(blood()->drops()[i].h, heights_before[i]);
        }
        // Stains are counted only after the last spray has gone, when no drop is left to land.
        until_dry();
        const auto stains = of<FxStain>(ground);
        // Small drops never stain; a big one may run out of life in the air.
        if (k.stain) {
            EXPECT_GT(stains.size(), 0u);
            EXPECT_LE(stains.size(), big);
        } else {
            EXPECT_TRUE(stains.empty());
        }
        for (FxStain* s : stains) {
            EXPECT_FLOAT_EQ(s->radius, 2.0f);
            EXPECT_EQ(s->color, *k.stain);
            EXPECT_EQ(s->glow, k.glow);
            // Where its drop came down: near the blow, on the far side from the attacker.
            const float nearest = std::round(s->position().x / 200.0f) * 200.0f;
            // A stain at x = 412 gives 412 / 200 = 2.06, rounded to 2, so its blow was at 400 and
            // the allowed span runs from 398 up to, but not including, 440.
            EXPECT_GE(s->position().x, nearest - 2.0f);
            EXPECT_LT(s->position().x, nearest + 40.0f);
        }
        for (FxStain* s : stains)
            s->queue_free();
        loop->frame(1);
    }
}

TEST_F(FxBloodTest, ACritLeavesAStainBehindTheBodyOnKindsThatStain) {
    struct Case {
        const char* kind;
        bool stain;
    };
    for (const Case c : std::initializer_list<Case>{
             {"red", true}, {"oil", true}, {"spirit", false}, {"dust", false}}) {
        SCOPED_TRACE(c.kind);
        FxBlood::hit(layer, ground, {100, 100}, {80, 100}, c.kind, true, 1.0f);
        // No frame has run since the hit, so this stain is laid by the hit itself and not by a
        // landing drop.
        const auto stains = of<FxStain>(ground);
        ASSERT_EQ(stains.size(), c.stain ? 1u : 0u);
        if (c.stain) {
            EXPECT_FLOAT_EQ(stains[0]->radius, 5.0f);
            // The blow travels right from 80 to 100, and the stain lies 4 px further on and 4 px
            // lower.
            EXPECT_EQ(stains[0]->position(), Vec2(104, 104));
            EXPECT_EQ(stains[0]->z_index(), FxStain::Z);
            stains[0]->queue_free();
        }
        blood()->queue_free();
        loop->frame(1);
    }
    // Without a floor layer the blood still flies, with no stain anywhere.
    FxBlood::hit(layer, nullptr, {100, 100}, {80, 100}, "red", true, 1.0f);
    EXPECT_EQ(blood()->drops().size(), 12u);
    until_dry();
    // Earlier stains were freed and removed in the loop, so one found here could only come from
    // this last hit.
    EXPECT_TRUE(of<FxStain>(ground).empty());
}

TEST_F(FxBloodTest, HitStripsTakeThePlaceOfTheDrawnFlashWhenTheirArtExists) {
    struct Case {
        bool impact_art, crit_art, crit;
        float strong;
        const char* strip;  // "" = none
        bool flash;
    };
    for (const Case c : std::initializer_list<Case>{
             {false, false, false, 1.0f, "", true},
             {true, false, false, 1.0f, "hit_impact.png", false},
             {true, false, false, 0.6f, "", false},  // too weak for either
             {true, false, true, 1.0f, "", true},    // a crit never shows the plain strip
             {true, true, true, 1.0f, "crit_burst.png", false},
             {false, true, false, 1.0f, "", true},
         }) {
        SCOPED_TRACE(testing::Message() << c.impact_art << c.crit_art << c.crit << c.strong);
        const auto fx = root() / "client" / "assets" / "fx";
        // The folder is emptied and GameData reset before the row's pictures are written, so art
        // from the row before cannot influence this hit.
        std::filesystem::remove_all(fx);
        GameData::instance().reset();
        if (c.impact_art) picture("fx/hit_impact.png", 48, 16);
        if (c.crit_art) picture("fx/crit_burst.png", 64, 16);
        FxBlood::hit(layer, ground, {60, 60}, {50, 60}, "red", c.crit, c.strong);
        const auto sprites = of<Sprite>(layer);
        ASSERT_EQ(sprites.size(), *c.strip ? 1u : 0u);
        if (*c.strip) {
            EXPECT_EQ(sprites[0]->z_index(), 8);
            EXPECT_FLOAT_EQ(sprites[0]->position().y, 54.0f);
            EXPECT_NEAR(sprites[0]->position().x, 60.0f, 2.0f);
            // The two pictures were made with different widths, so the width tells which strip was
            // picked.
            EXPECT_EQ(sprites[0]->texture()->width(), c.crit ? 64 : 48);
        }
        EXPECT_EQ(blood()->flash_left() > 0.0, c.flash);
        // queue_free only marks the nodes, so the list can be walked meanwhile. Strips must go as
        // well as sprays, or the next row would count them.
        for (const auto& n : layer->children())
            n->queue_free();
        loop->frame(1);
    }
}

TEST_F(FxBloodTest, TheDrawnFlashOfACritIsAStarWithARedCross) {
    FxBlood::hit(layer, nullptr, {0, 0}, {-10, 0}, "red", true, 1.0f);
    FxBlood* b = blood();
    const auto cmds = drawn(b);
    // Line width separates the two strokes of the cross from the eight rays of the star.
    int lines = 0, cross = 0, rings = 0;
    for (const DrawCommand& d : cmds) {
        if (d.kind == DrawKind::LINE && d.width == 2.0f)
            ++cross;
        else if (d.kind == DrawKind::LINE)
            ++lines;
        if (d.kind == DrawKind::ELLIPSE && !d.filled) ++rings;
    }
    EXPECT_EQ(lines, 8);
    EXPECT_EQ(cross, 2);
    EXPECT_EQ(rings, 1);
    // It is over after 0.16 s while drops still fly.
    loop->run_for(170, 10);
    // The 170 ms run outlasts the 160 ms flash, so an exact zero shows that the timer stops there
    // and does not go negative.
    EXPECT_DOUBLE_EQ(b->flash_left(), 0.0);
    for (const DrawCommand& d : drawn(b))
        EXPECT_EQ(d.kind, DrawKind::RECT);
}

TEST_F(FxBloodTest, OilThrowsSparksOnAHitAndSparksWithSmokeOnDeath) {
    FxBlood::hit(layer, ground, {20, 20}, {10, 20}, "oil", false, 1.0f);
    auto sparks = of<FxSparks>(layer);
    ASSERT_EQ(sparks.size(), 1u);
    EXPECT_EQ(sparks[0]->position(), Vec2(20, 16));
    EXPECT_EQ(sparks[0]->parts().size(), 3u);
    EXPECT_EQ(sparks[0]->parts()[0].color, SPARK);
    EXPECT_LE(sparks[0]->parts()[0].v.length(), 90.0f + 1e-3f);
    FxBlood::hit(layer, ground, {20, 20}, {10, 20}, "oil", true, 1.0f);
    EXPECT_EQ(of<FxSparks>(layer).back()->parts().size(), 6u);
    // Red never sparks.
    FxBlood::hit(layer, ground, {20, 20}, {10, 20}, "red", true, 1.0f);
    // No frame has run since the first hit, so both oil bursts are still present and a third would
    // have to come from red.
    EXPECT_EQ(of<FxSparks>(layer).size(), 2u);
    for (const auto& n : layer->children())
        n->queue_free();
    // The oil and red crits left stains on the floor, which would spoil the single stain expected
    // from the death below.
    for (const auto& n : ground->children())
        n->queue_free();
    loop->frame(1);

    FxBlood::death(layer, ground, {40, 40}, "oil");
    EXPECT_EQ(blood()->drops().size(), 18u);
    sparks = of<FxSparks>(layer);
    ASSERT_EQ(sparks.size(), 2u);
    EXPECT_EQ(sparks[0]->position(), Vec2(40, 32));
    EXPECT_EQ(sparks[0]->parts().size(), 12u);
    // A length cannot be negative, so this asks for exactly zero.
    EXPECT_LE(sparks[0]->parts()[0].p.length(), 0.0f);
    EXPECT_TRUE(sparks[1]->parts()[0].grow);
    EXPECT_EQ(sparks[1]->position(), Vec2(40, 32));
    const auto stains = of<FxStain>(ground);
    ASSERT_EQ(stains.size(), 1u);
    EXPECT_FLOAT_EQ(stains[0]->radius, 9.0f);
    EXPECT_EQ(stains[0]->position(), Vec2(40, 45));
}

TEST_F(FxBloodTest, AMissSweepsTwoStreaksAlongTheAttackAndKicksUpDust) {
    struct Case {
        Vec2 from;
        Vec2 dir;
    };
    // The attacker stands below, then to the left, then exactly on the target. The last has no
    // direction to normalise, and the sweep is expected to fall back to pointing right.
    for (const Case c :
         std::initializer_list<Case>{{{50, 80}, {0, -1}}, {{30, 50}, {1, 0}}, {{50, 50}, {1, 0}}}) {
        SCOPED_TRACE(testing::Message() << c.from.x << "," << c.from.y);
        FxBlood::miss(layer, {50, 50}, c.from);
        FxBlood* b = blood();
        EXPECT_EQ(b->blood_kind().name, "dust");
        EXPECT_TRUE(b->drops().empty());
        EXPECT_DOUBLE_EQ(b->miss_left(), FxBlood::MISS_S);
        EXPECT_NEAR(b->miss_dir().x, c.dir.x, 1e-6f);
        EXPECT_NEAR(b->miss_dir().y, c.dir.y, 1e-6f);
        // Four lines along the attack direction.
        const auto cmds = drawn(b);
        ASSERT_EQ(cmds.size(), 4u);
        for (const DrawCommand& d : cmds) {
            EXPECT_EQ(d.kind, DrawKind::LINE);
            // The absolute value accepts a line drawn from either end; a result of 1 means it is
            // parallel to the attack.
            EXPECT_NEAR(std::abs((d.b - d.a).normalized().dot(c.dir)), 1.0f, 1e-5f);
        }
        const auto dust = of<FxSparks>(layer);
        ASSERT_EQ(dust.size(), 1u);
        EXPECT_FLOAT_EQ(dust[0]->position().y, 60.0f);
        EXPECT_EQ(dust[0]->parts().size(), 4u);
        EXPECT_EQ(dust[0]->parts()[0].color, Color::from_hex("b8ae98"));
        EXPECT_FLOAT_EQ(dust[0]->parts()[0].size, 2.0f);
        loop->run_for(230, 10);
        EXPECT_TRUE(of<FxBlood>(layer).empty());
        loop->run_for(100, 10);  // and the dust settles
        // Unlike the typed helper, child_count filters nothing, so the nodes must really be gone.
        // This also leaves the layer empty for the next row.
        EXPECT_EQ(layer->child_count(), 0u);
    }
}

TEST_F(FxBloodTest, BloodLivesUnderASecondAndSurvivesItsLayersGoingAway) {
    FxBlood::death(layer, ground, {0, 0}, "red");
    loop->run_for(950, 10);
    EXPECT_TRUE(of<FxBlood>(layer).empty());

    // The floor goes first: the drops still fly and land, with no stain.
    FxBlood::hit(layer, ground, {0, 0}, {-4, 0}, "red", false, 1.6f);
    loop->frame(10);
    ground->queue_free();
    // The node is destroyed during the frames that follow, so the pointer is cleared at once.
    ground = nullptr;
    until_dry();
    EXPECT_TRUE(of<FxBlood>(layer).empty());
    // The death's pool went with its floor.
    EXPECT_EQ(FxStain::live_count(), 0u);

    // The actors layer goes mid-spray: nothing is left and nothing breaks.
    FxBlood::hit(layer, nullptr, {0, 0}, {-4, 0}, "oil", true, 1.6f);
    loop->frame(10);
    layer->queue_free();
    // Runs for a fixed time because until_dry would read the layer that is being destroyed.
    loop->run_for(100, 10);
    EXPECT_EQ(SceneTree::instance().root()->child_count(), 0u);
}
