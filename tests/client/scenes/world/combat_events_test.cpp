// The hits the server pushes, as the world screen shows them: the waits for a flight or an
// explosion, the floating texts and their colours, the blood and the flinch, the camera
// shake, and the blind veil's timing and shape.
#include "client/scenes/world/combat_events.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "client/scripts/blind_veil.h"
#include "client/scripts/character_sprite.h"
#include "client/scripts/fx_blood.h"
#include "engine/core/clock.h"
#include "engine/scene/camera_2d.h"
#include "tests/client/scenes/world/combat_fixture.h"

namespace {

// Each test stands the own player on an open map, hands HIT bodies straight to Net and then reads
// what hangs under players_root, the camera's offset or the veil. Time moves only through
// loop.frame and loop.run_for, so a check can sit a few milliseconds before or after a landing.
// Whatever an earlier hit left would be counted with the next one's, so cases are parted by
// settle() or an equal wait. The shape test at the end needs no world and reads the veil's draw
// commands alone.
class CombatEventsTest : public CombatFixture {
  protected:
    void enter_with_wolf() {
        enter();
        loop.frame(10);
        wolf = creature(760, rel(2, 0), Json{{"hp", 100}, {"hp_max", 100}});
    }
    void hit(Json body) { push("HIT", body); }
    // A key in `extra` replaces the default of the same name: {"hp_max", 0} overwrites the 100. No
    // "a" is filled in, so the hit has no attacker unless the case names one.
    Json on_wolf(Json extra) {
        Json body{{"t", 760}, {"hp", 50}, {"hp_max", 100}};
        for (const auto& [k, v] : extra.items())
            body[k] = v;
        return body;
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (Label* l : floats())
            out.push_back(l->text());
        return out;
    }
    std::vector<FxBlood*> bloods() const {
        std::vector<FxBlood*> out;
        // A node queued for deletion is still a child until it is freed, so it is skipped here;
        // otherwise blood that has already ended would count for the next case.
        for (const auto& c : w->players_root()->children())
            if (auto* b = dynamic_cast<FxBlood*>(c.get()); b && !b->is_queued_for_deletion())
                out.push_back(b);
        return out;
    }
    // Lets every label, blood and shake of earlier hits run out.
    void settle() { loop.run_for(1500, 20); }
    // The largest distance of the camera's offset from `base` over the next 200 ms.
    float shake_reach(Vec2 base) {
        float most = 0.0f;
        for (int k = 0; k < 20; ++k) {
            loop.frame(10);
            const Vec2 d = w->camera()->offset() - base;
            // Measured per axis, not as a length: an offset of (2, -3) from the base counts as 3.
            most = std::max({most, std::abs(d.x), std::abs(d.y)});
        }
        // The jolt has to be over within these 20 frames and leave the offset at exactly `base`,
        // with no rounding left behind.
        EXPECT_EQ(w->camera()->offset(), base);
        return most;
    }

    CreatureView* wolf = nullptr;
};

// Even-odd rule: a ray to the right of p flips `in` at each edge it crosses, so an odd number of
// crossings means inside. The first half of the test lets through only edges with one end above p
// and one not, which also keeps a horizontal edge from dividing by zero.
bool inside(const std::vector<Vec2>& poly, Vec2 p) {
    bool in = false;
    // j trails i by one, so the first edge is the closing one, from the last point to the first.
    // An empty polygon never enters the loop and gives false.
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Vec2 a = poly[i], b = poly[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            in = !in;
    }
    return in;
}

}  // namespace

TEST_F(CombatEventsTest, EachKindOfHitFloatsItsTextInItsColourAtItsHeight) {
    enter_with_wolf();
    struct Case {
        const char* what;
        bool own;
        Json extra;
        std::vector<std::string> texts;
        std::vector<Color> colours;
    };
    using CE = CombatEvents;
    // Texts and colours pair up by index, in the order the labels are added. Damage over time
    // keeps its plain "7" even on a crit, but still gets the word. 1e30 is held to nine digits.
    // With "fx_only" the 5 is not floated; a known status is translated, an unknown one is shown
    // as sent, and the 3, not being a string, is dropped.
    const std::vector<Case> cases{
        {"plain", false, Json{{"dmg", 7}}, {"7"}, {CE::DAMAGE}},
        {"on me", true, Json{{"dmg", 7}}, {"7"}, {CE::OWN_DAMAGE}},
        {"crit",
         false,
         Json{{"dmg", 7}, {"crit", 1}},
         {"7!", "Crítico!"},
         {CE::CRIT, CE::CRIT_WORD}},
        {"dot", true, Json{{"dmg", 7}, {"dot", 1}}, {"7"}, {CE::DOT}},
        {"dot crit",
         false,
         Json{{"dmg", 7}, {"dot", 1}, {"crit", 1}},
         {"7", "Crítico!"},
         {CE::DOT, CE::CRIT_WORD}},
        {"miss", false, Json{{"dmg", 0}, {"miss", 1}}, {"miss"}, {CE::MISS}},
        {"zero", false, Json{{"dmg", 0}}, {"0"}, {CE::DAMAGE}},
        {"huge", false, Json{{"dmg", 1e30}}, {"999999999"}, {CE::DAMAGE}},
        {"fx only",
         false,
         Json{{"dmg", 5}, {"fx_only", 1}, {"fx", {"veneno", "xyz", 3}}},
         {"Envenenado!", "xyz"},
         {CE::STATUS, CE::STATUS}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Json body = on_wolf(c.extra);
        // The own player's body starts afresh without the case's fields, so the loop below adds
        // them; for the wolf it only writes the same values again.
        if (c.own) body = Json{{"t", my_i}, {"hp", 50}, {"hp_max", 100}};
        for (const auto& [k, v] : c.extra.items())
            body[k] = v;
        hit(body);
        Node2D* target = c.own ? static_cast<Node2D*>(w->_me) : wolf;
        EXPECT_EQ(texts(), c.texts);
        const std::vector<Label*> shown = floats();
        // Bounded by both sizes because the text check above does not stop the test: a wrong
        // number of labels must not read past the expected colours.
        for (size_t k = 0; k < shown.size() && k < c.colours.size(); ++k) {
            EXPECT_EQ(shown[k]->theme_color("font_color"), c.colours[k]) << k;
            const std::string& t = shown[k]->text();
            const float rise = t == "Crítico!"                      ? CE::CRIT_RISE
                               : (t == "Envenenado!" || t == "xyz") ? CE::STATUS_RISE
                                                                    : CE::NUMBER_RISE;
            EXPECT_FLOAT_EQ(shown[k]->position().y, target->position().y - rise) << t;
            // The label may lie up to 6 px to either side of 20 px left of the target; the extra
            // 0.01 is for float rounding.
            EXPECT_NEAR(shown[k]->position().x, target->position().x - 20.0f, 6.01f) << t;
        }
        // Only the crit's number is big.
        if (!shown.empty()) {
            // Presence of the key decides, so the "dot crit" number is big too, though it has no
            // "!".
            const bool big = jhas(c.extra, "crit");
            EXPECT_FLOAT_EQ(shown[0]->scale().x, big ? 1.9f : 1.45f);
        }
        // The labels free themselves.
        loop.run_for(1200, 20);
        EXPECT_TRUE(floats().empty());
    }
    // A long list of statuses floats only the first eight.
    Json many = Json::array();
    for (int k = 0; k < 40; ++k)
        many.push_back("lento");
    hit(on_wolf(Json{{"dmg", 1}, {"fx", many}}));
    // One label for the damage number, plus the capped statuses.
    EXPECT_EQ(floats().size(), 1u + CE::MAX_STATUSES);
}

TEST_F(CombatEventsTest, BloodScalesWithTheShareOfHealthAndTheFlinchNeverCompounds) {
    enter_with_wolf();
    struct Case {
        const char* what;
        Json extra;
        size_t drops;  // 0: no blood at all
    };
    // Fractions of a drop are cut off: 6 x 1.3 = 7.8 gives 7, 12 x 1.6 = 19.2 gives 19 and 6 x 0.6
    // = 3.6 gives 3.
    for (const Case& c : std::vector<Case>{
             {"a tenth of the health", Json{{"dmg", 10}}, 7},  // 6 x 1.3
             {"no max counts 100", Json{{"dmg", 10}, {"hp_max", nullptr}}, 7},
             {"half, critical", Json{{"dmg", 50}, {"crit", 1}}, 19},  // 12 x 1.6
             {"a max of 0 counts 1", Json{{"dmg", 5}, {"hp_max", 0}}, 9},
             {"over time", Json{{"dmg", 40}, {"dot", 1}}, 3},  // 6 x 0.6
             {"nothing", Json{{"dmg", 0}}, 0},
             {"a miss", Json{{"dmg", 9}, {"miss", 1}}, 0},
         }) {
        SCOPED_TRACE(c.what);
        Json body = on_wolf(c.extra);
        // A null hp_max in the table means the field is left out of the message altogether. The
        // jhas test keeps the rows that do not mention it on the default of 100.
        if (jget(c.extra, "hp_max").is_null() && jhas(c.extra, "hp_max")) body.erase("hp_max");
        hit(body);
        std::vector<size_t> sprays;
        for (FxBlood* b : bloods()) {
            // Dust is an FxBlood as well, and is not part of the drop count.
            if (b->blood_kind().name == "dust") continue;
            sprays.push_back(b->drops().size());
            // Without an attacker the blow comes from the body itself: the spray still has a
            // way to go, to the right.
            if (!jhas(c.extra, "dot")) {
                for (const FxBlood::Drop& d : b->drops())
                    EXPECT_GT(d.v.x, 0.0f);
            }
        }
        if (c.drops == 0) {
            EXPECT_TRUE(sprays.empty());
        } else {
            ASSERT_EQ(sprays.size(), 1u);
            EXPECT_EQ(sprays[0], c.drops);
        }
        settle();
    }

    // Two blows on the own player in a row: the figure brightens by 2.2 once, not twice, and
    // ends in its own colour.
    CharacterSprite* body = w->_me->sprite();
    // Read before the first blow, while the figure still has its own colour.
    const Color base = body->modulate();
    hit(Json{{"t", my_i}, {"a", 760}, {"dmg", 4}});
    loop.frame(20);
    // This lands while the first flash is still on. Were the brightened colour taken as the base,
    // red would reach 2.2 x 2.2 = 4.84 times its value and the figure would stay too bright
    // afterwards.
    hit(Json{{"t", my_i}, {"a", 760}, {"dmg", 4}});
    EXPECT_FLOAT_EQ(body->modulate().r, base.r * 2.2f);
    EXPECT_FLOAT_EQ(body->modulate().g, base.g * 2.2f);
    settle();
    EXPECT_EQ(body->modulate(), base);

    // A death bursts the body's own blood where it fell.
    ASSERT_TRUE(bloods().empty());
    push("DIED", Json{{"i", 760}});
    const std::vector<FxBlood*> burst = bloods();
    ASSERT_FALSE(burst.empty());
    for (FxBlood* b : burst) {
        EXPECT_EQ(b->blood_kind().name, wolf->blood_kind());
        EXPECT_EQ(b->position(), wolf->position());
    }
}

TEST_F(CombatEventsTest, AHitWaitsForItsFlightOrItsExplosionAndNeverForAGoneTarget) {
    // The child count covers labels, blood and shots alike, so an unchanged count means the hit
    // left nothing on the layer.
    enter_with_wolf();
    // No view for the number: nothing at all, not even the attacker's part.
    const size_t children = w->players_root()->child_count();
    hit(Json{{"t", 4444}, {"a", 760}, {"dmg", 3}, {"proj", "laser"}});
    EXPECT_EQ(w->players_root()->child_count(), children);

    struct Case {
        int64_t blast_in_ms;
        int64_t waits_ms;
    };
    // The wait is the time left until the blast, held between 0 and 1000 ms: 2000 ms ahead waits
    // 1000, and a blast 500 ms in the past does not wait.
    for (const Case c : {Case{400, 400}, Case{2000, 1000}, Case{-500, 0}}) {
        SCOPED_TRACE(c.blast_in_ms);
        // An absolute time on the game clock, set anew in each case because the earlier ones have
        // moved that clock on.
        w->_blast_at_ms = Clock::ticks_ms() + c.blast_in_ms;
        hit(on_wolf(Json{{"dmg", 6}, {"area", 1}}));
        if (c.waits_ms > 0) {
            EXPECT_TRUE(floats().empty());
            // Brackets the landing: for a wait of 400 ms the layer is still empty at 360 and shows
            // the number by 420.
            loop.run_for(c.waits_ms - 40, 20);
            EXPECT_TRUE(floats().empty());
            loop.run_for(60, 20);
        }
        EXPECT_EQ(texts(), std::vector<std::string>{"6"});
        settle();
    }

    // A shot that flies: the hit shows when it lands, unless its target is gone by then.
    ActorFx::fire = [](Node*, Vec2, Vec2, const std::string&, bool) { return 0.25; };
    CreatureView* gunner = creature(761, rel(-3, 0));
    (void)gunner;
    // The hook reports a flight of 0.25 s, so nothing floats at 200 ms and the number is there at
    // 280.
    hit(on_wolf(Json{{"a", 761}, {"dmg", 2}, {"proj", "laser"}}));
    loop.run_for(200, 20);
    EXPECT_TRUE(floats().empty());
    loop.run_for(80, 20);
    EXPECT_EQ(texts(), std::vector<std::string>{"2"});
    settle();
    hit(on_wolf(Json{{"a", 761}, {"dmg", 2}, {"proj", "laser"}}));
    // The target leaves while the shot is in the air; 400 ms is well past the landing at 250, so
    // an empty layer means the hit was dropped and not merely late.
    push("CREATURE_VANISH", Json{{"i", 760}});
    loop.run_for(400, 20);
    EXPECT_TRUE(floats().empty());
    // Without projectiles a shot lands at once.
    ActorFx::fire = nullptr;
    // The wolf has vanished by now, so the next hit needs a new target.
    CreatureView* other = creature(762, rel(1, 1));
    (void)other;
    hit(Json{{"t", 762}, {"a", 761}, {"dmg", 5}, {"hp", 5}, {"proj", "bala"}});
    EXPECT_EQ(texts(), std::vector<std::string>{"5"});
}

TEST_F(CombatEventsTest, TheCameraShakesForBlowsOnMeAndForMyCritsAroundItsRestOffset) {
    enter_with_wolf();
    // A rest offset other than zero: a shake that ended at (0, 0) instead of here would fail in
    // shake_reach.
    w->_camera_offset = {10.0f, -4.0f};
    struct Case {
        const char* what;
        Json body;
        float amount;  // 0: no shake
    };
    const std::vector<Case> cases{
        {"a blow on me", Json{{"t", my_i}, {"a", 760}, {"dmg", 3}}, 1.5f},
        {"damage over time on me", Json{{"t", my_i}, {"dmg", 3}, {"dot", 1}}, 0.0f},
        {"a miss on me", Json{{"t", my_i}, {"a", 760}, {"dmg", 3}, {"miss", 1}}, 0.0f},
        {"my crit on a creature", on_wolf(Json{{"a", my_i}, {"dmg", 3}, {"crit", 1}}), 3.0f},
        {"my plain blow", on_wolf(Json{{"a", my_i}, {"dmg", 3}}), 0.0f},
        {"someone's crit", on_wolf(Json{{"a", 99}, {"dmg", 3}, {"crit", 1}}), 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts the camera itself at rest first, since shake_reach measures from this offset.
        w->camera()->set_offset(w->_camera_offset);
        float most = 0.0f;
        // Random jolts: over five shakes the largest comes near the amount.
        for (int k = 0; k < 5; ++k) {
            hit(c.body);
            most = std::max(most, shake_reach(w->_camera_offset));
        }
        // The slack covers float rounding, as the jolt is added to the offset and then subtracted
        // again.
        EXPECT_LE(most, c.amount + 1e-4f);
        if (c.amount > 0) {
            EXPECT_GT(most, c.amount * 0.5f);
        } else {
            EXPECT_EQ(most, 0.0f);
        }
        settle();
    }
    // Shakes on top of each other never leave the rest offset by more than one amount.
    float most = 0.0f;
    // A new shake every 10 ms, before the last one has run out. If each took the current offset as
    // its rest, the jolts would add up and the camera would drift beyond 3 px.
    for (int k = 0; k < 30; ++k) {
        w->_shake(3.0f);
        loop.frame(10);
        const Vec2 d = w->camera()->offset() - w->_camera_offset;
        most = std::max({most, std::abs(d.x), std::abs(d.y)});
    }
    EXPECT_LE(most, 3.0f + 1e-4f);
    loop.run_for(200, 10);
    EXPECT_EQ(w->camera()->offset(), w->_camera_offset);
}

TEST_F(CombatEventsTest, BlindnessFadesInHoldsAndFadesOutOnlyOverTheOwnPlayer) {
    enter_with_wolf();
    auto veil = [this] { return w->combat_events().veil(); };
    // -1 stands for no veil, so a veil that is missing fails the lower bounds instead of being
    // dereferenced.
    auto alpha = [&] { return veil() ? veil()->modulate().a : -1.0f; };

    // Someone else's blindness is not shown here.
    hit(on_wolf(Json{{"dmg", 1}, {"blind_ms", 5000}}));
    EXPECT_EQ(veil(), nullptr);

    struct Case {
        Json blind_ms;
        double hold_s;
    };
    // The hold is what remains of the pushed length after the fades, and never less than 0.1 s.
    // For 1000 ms the checks fall at 70 ms (fading in), 160 and 690 (full), 860 (fading out) and
    // 1060 (gone).
    for (const Case& c : {Case{1000, 0.55}, Case{200, 0.1}, Case{-50, 0.1}}) {
        SCOPED_TRACE(c.blind_ms.dump());
        hit(Json{{"t", my_i}, {"dmg", 1}, {"blind_ms", c.blind_ms}});
        ASSERT_NE(veil(), nullptr);
        EXPECT_EQ(veil()->parent(), w->_me);
        EXPECT_EQ(veil()->name(), "Blind");
        EXPECT_EQ(veil()->z_index(), BlindVeil::Z);
        EXPECT_EQ(w->_me->children().back().get(), veil());
        loop.run_for(70, 10);
        EXPECT_GT(alpha(), 0.2f);
        EXPECT_LT(alpha(), 0.8f);
        loop.run_for(90, 10);
        EXPECT_FLOAT_EQ(alpha(), 1.0f);
        loop.run_for(static_cast<int64_t>(c.hold_s * 1000) - 20, 10);
        EXPECT_FLOAT_EQ(alpha(), 1.0f);
        loop.run_for(170, 10);
        EXPECT_GT(alpha(), 0.2f);
        EXPECT_LT(alpha(), 0.8f);
        loop.run_for(200, 10);
        EXPECT_EQ(veil(), nullptr);
        // veil() is already null when the fade ends, but the node may stay in the tree until the
        // next frame.
        loop.frame(10);
        EXPECT_EQ(w->_me->find_child("Blind", false), nullptr);
    }

    // A new blindness replaces the one shown; a pushed length is held to a minute.
    hit(Json{{"t", my_i}, {"dmg", 1}, {"blind_ms", 5000}});
    BlindVeil* first = veil();
    hit(Json{{"t", my_i}, {"dmg", 1}, {"blind_ms", std::numeric_limits<int64_t>::max()}});
    EXPECT_NE(veil(), first);
    // Gives the replaced veil a frame to leave the tree before the children are counted.
    loop.frame(10);
    int veils = 0;
    for (const auto& ch : w->_me->children())
        veils += dynamic_cast<BlindVeil*>(ch.get()) != nullptr;
    EXPECT_EQ(veils, 1);
    // With the cap at 60 s the veil is still up after about 59 s and gone after about 60.5; the
    // unbounded length would never end.
    loop.run_for(59000, 500);
    EXPECT_NE(veil(), nullptr);
    loop.run_for(1500, 500);
    EXPECT_EQ(veil(), nullptr);
}

TEST(BlindVeilShape, EverythingButTheHoleIsCoveredAndTheRimDarkensInFourSteps) {
    BlindVeil veil;
    veil.queue_redraw();
    const std::vector<DrawCommand> cmds = veil.commands();
    std::vector<const DrawCommand*> polys, rings;
    for (const DrawCommand& c : cmds) {
        // These pointers reach into `cmds`, which stays unchanged for the rest of the test.
        if (c.kind == DrawKind::POLYGON) polys.push_back(&c);
        if (c.kind == DrawKind::ARC) rings.push_back(&c);
    }
    ASSERT_EQ(polys.size(), 2u);
    const Vec2 c = BlindVeil::CENTRE;
    // The upper half first; the two meet on the middle line without overlapping, so that the
    // veil shows no darker seam.
    for (const auto& [p, side] : {std::pair{polys[0], -1.0f}, std::pair{polys[1], 1.0f}}) {
        EXPECT_EQ(p->color, Color(0, 0, 0, 0.97f));
        // Four outer corners come first, then 25 points along the hole's half circle, which is why
        // the arc starts at index 4.
        ASSERT_EQ(p->points.size(), 4u + 25u);
        for (size_t k = 4; k < p->points.size(); ++k) {
            const Vec2 d = p->points[k] - c;
            EXPECT_NEAR(std::hypot(d.x, d.y), 51.2f, 1e-3f) << k;
            // y grows downwards, so the upper half has d.y at or below zero, and multiplying by -1
            // turns both halves into the same check.
            EXPECT_GE(side * d.y, 0.0f) << k;
        }
        EXPECT_EQ(p->points[4].y, c.y);
        EXPECT_EQ(p->points.back().y, c.y);
    }
    // Both arcs start and end at the very same points, so no gap opens between the halves either.
    EXPECT_EQ(polys[0]->points[4], polys[1]->points[4]);
    EXPECT_EQ(polys[0]->points.back(), polys[1]->points.back());
    auto covered = [&](Vec2 p) {
        return inside(polys[0]->points, p) || inside(polys[1]->points, p);
    };
    EXPECT_FALSE(covered(c));
    for (int k = 0; k < 36; ++k) {
        // 0.1745 rad is about 10 degrees, so 36 directions go once round. The added 0.01 keeps
        // them off the middle line, where a point lies on the edge of both halves.
        const Vec2 dir = Vec2::from_angle(static_cast<float>(k) * 0.1745f + 0.01f);
        EXPECT_FALSE(covered(c + dir * 50.0f)) << k;
        EXPECT_TRUE(covered(c + dir * 52.0f)) << k;
        EXPECT_TRUE(covered(c + dir * 1500.0f)) << k;
    }
    // The outer square reaches 2400 px from the centre: 2399 is covered on two opposite corners
    // and 2401 is not.
    EXPECT_TRUE(covered(c + Vec2(2399, 2399)));
    EXPECT_TRUE(covered(c + Vec2(-2399, -2399)));
    EXPECT_FALSE(covered(c + Vec2(2401, 0)));

    ASSERT_EQ(rings.size(), 4u);
    // Each radius is 3 px less than the one before, the same as the line width, so the rings touch
    // without overlapping. The outermost spans 48.2 to 51.2 and so meets the edge of the hole.
    const float radii[] = {49.7f, 46.7f, 43.7f, 40.7f};
    const float alphas[] = {0.5f, 0.39f, 0.28f, 0.17f};
    for (size_t k = 0; k < 4; ++k) {
        // An arc command carries its centre in `a` and its radius in `b.x`.
        EXPECT_EQ(rings[k]->a, c);
        EXPECT_NEAR(rings[k]->b.x, radii[k], 1e-4f);
        EXPECT_NEAR(rings[k]->color.a, alphas[k], 1e-4f);
        EXPECT_FLOAT_EQ(rings[k]->width, 3.0f);
        EXPECT_EQ(rings[k]->segments, 48);
    }
}
