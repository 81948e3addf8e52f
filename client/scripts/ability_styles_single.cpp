// The drawing routines of ability styles that each serve one style: gun volleys, shields,
// cuts, the water jet, roots, the trap's jaws and flames. t runs 0..1 over a node's life.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>

#include "client/scripts/ability_style_kit.h"
#include "client/scripts/ability_styles.h"
#include "client/scripts/combat_fx.h"
#include "client/scripts/fx_sparks.h"
#include "client/scripts/projectile_fx.h"
#include "engine/core/random.h"

namespace {

using S = AbilityStyles;
using namespace ability_style_kit;
// Builds each effect from painter nodes, callbacks queued with _later, and calls to FxSparks,
// CombatFx and ProjectileFx. A painter draws relative to its node's position, so a path to a
// target is captured as a difference and not as a second absolute point. Random values are rolled
// before the node or callback is made and copied into it; the drops of the water jet are the
// exception. Delays are matched by hand to the motion in the painters, so a changed life or speed
// often needs its delay changed too. Some routines finish with the shared soft ring or dome.
constexpr float PI = std::numbers::pi_v<float>;
constexpr Vec2 BODY = AbilityStyles::BODY;
constexpr std::string_view MUZZLE = "muzzle_flash.png";
const Color WHITE(1, 1, 1, 1);

// A vector of almost no length cannot be normalised without dividing by about zero, so it counts
// as pointing right. This happens when caster and target stand on the same spot.
Vec2 unit(Vec2 d) {
    const float l = d.length();
    return l > 1e-6f ? d / l : Vec2(1, 0);
}
// An arc drawn through a number of points (one segment fewer).
void arc(FxNode& c, Vec2 at, float r, float a0, float a1, int points, Color color, float width) {
    // Ten points become nine segments. The lower bound of 1 keeps a count of 0 or 1 from asking
    // for no segments at all.
    c.draw_arc(at, r, a0, a1, std::max(1, points - 1), color, width);
}

}  // namespace

void AbilityStyles::_bullets(Node* parent, Vec2 from, const std::vector<Vec2>& targets,
                             int64_t shots, std::string_view kind, double gap) {
    _ran("_bullets");
    // An empty list must leave here, because the choice of target below takes a remainder by its
    // size.
    if (targets.empty()) return;
    // The shots fire after this call has returned, so each callback carries its own copy of the
    // name.
    const std::string k(kind);
    // The count can come from a record: a negative one fires nothing, and one above 24 fires 24.
    shots = std::clamp<int64_t>(shots, 0, MAX_SHOTS);
    // Counting from 1 makes the first shot wait one gap. It also starts the round at the second
    // target: with three targets the order is 1, 2, 0, 1 and so on, while a single target takes
    // every shot.
    for (int64_t j = 1; j <= shots; ++j) {
        // The scatter is rolled when the volley is scheduled, and the position is copied, so a
        // shot goes to where the target stood at the call.
        const Vec2 to =
            targets[static_cast<size_t>(j) % targets.size()] + BODY + Vec2(rnd(-4, 4), rnd(-4, 3));
        _later(parent, static_cast<double>(j) * gap, [parent, from, to, k] {
            const Vec2 d = to - from;
            // The muzzle lies 8 px from the body towards the target; flash, casing and projectile
            // all start there.
            const Vec2 muzzle = from + BODY + unit(d) * 8.0f;
            CombatFx::play(parent, MUZZLE, muzzle, 6, d);
            FxSparks::casing(parent, muzzle, d);
            ProjectileFx::fire(parent, muzzle, to, k);
        });
    }
}

void AbilityStyles::_cover_fire(Node* parent, Vec2 from, float radius, Color color) {
    _ran("_cover_fire");
    for (int k = 0; k < 14; ++k) {
        // Points fall all around the caster, but none closer than 0.4 of the radius.
        const Vec2 point = from + Vec2::from_angle(rnd(0, 2.0f * PI)) * (rnd(0.4f, 1.0f) * radius);
        // The 14 shots are 0.06 s apart, so the last one leaves after 0.78 s.
        _later(parent, 0.06 * k, [parent, from, point, k] {
            ProjectileFx::fire(parent, from + BODY, point, "rifle", false);
            // Shots 0, 3, 6, 9 and 12 throw a casing, five in all.
            if (k % 3 == 0) FxSparks::casing(parent, from + BODY, point - from);
        });
    }
    CombatFx::play(parent, MUZZLE, from + BODY, 6);
    _ring_soft(parent, from, radius, color);
}

void AbilityStyles::_execution(Node* parent, Vec2 from, Vec2 to, Color color) {
    _ran("_execution");
    const Vec2 src = from + BODY;
    const Vec2 dst = to + BODY;
    const Vec2 d = dst - src;
    // The aiming line lives 0.35 s, the same as the delay of the shot below, so that it vanishes
    // as the shot is fired. The two numbers should change together.
    _node(
        parent, src, 0.35,
        [d, color](FxNode& c, float t) {
            // Splits the life into ten steps that alternate between bright and dim, starting
            // bright, so the line flickers every 35 ms.
            const bool bright = static_cast<int>(10.0f * t) % 2 == 0;
            c.draw_line({0, 0}, d, color.with_alpha(bright ? 0.85f : 0.35f), 1.0f);
            c.draw_circle(d, 2.0f + 2.0f * t, color.with_alpha(0.7f));
        },
        9);
    _later(parent, 0.35, [parent, src, dst] {
        CombatFx::play(parent, MUZZLE, src, 6, dst - src);
        ProjectileFx::fire(parent, src, dst, "sniper");
        // Counted from the shot and not from the start, so the hit shows 0.4 s after the call.
        _later(parent, 0.05, [parent, dst] {
            FxSparks::burst(parent, dst, hex("ff5040"), 12, 130, 0.3f);
            FxSparks::ring(parent, dst, Color(1, 0.4f, 0.3f), 18, 0.3f);
        });
    });
}

void AbilityStyles::_reload(Node* parent, Vec2 at, Color color) {
    _ran("_reload");
    _node(
        parent, at + Vec2(0, -10), 0.8,
        [color](FxNode& c, float t) {
            const Color col = color.with_alpha(1.0f - t);
            // The arrow makes two full turns over the life. Its arc spans 4.4 rad, about 252
            // degrees, which leaves a gap in front of the head.
            const float g = 4.0f * PI * t;
            arc(c, {0, 0}, 12.0f, g, g + 4.4f, 20, col, 2.0f);
            const Vec2 tip = Vec2::from_angle(g + 4.4f) * 12.0f;
            // A quarter turn ahead of the tip's angle is the tangent, so the arrowhead points the
            // way it turns.
            const Vec2 u = Vec2::from_angle(g + 4.4f + PI / 2.0f);
            const Vec2 across = u.orthogonal() * 3.0f;
            c.draw_polygon({tip + u * 4.0f, tip + across, tip - across}, col);
        },
        8);
    for (int k = 0; k < 3; ++k) {
        // Casings leave to the right, the left and the right again, 0.1 s apart.
        const Vec2 dir = k % 2 == 0 ? Vec2(1, 0) : Vec2(-1, 0);
        _later(parent, 0.1 * k, [parent, at, dir] { FxSparks::casing(parent, at + BODY, dir); });
    }
}

void AbilityStyles::_riot_shield(Node* parent, Vec2 at, Color color) {
    _ran("_riot_shield");
    _node(
        parent, at, 1.3,
        [color](FxNode& c, float t) {
            const float a = fade3(t);
            const float up = std::min(1.0f, 6.0f * t);
            // The plate opens both ways from y = -12. Halfway up, the top is at -17 and the height
            // 12, so the bottom is at -5; fully open, it runs from -22 to 2.
            const Vec2 corner{-9.0f, -22.0f + 10.0f * (1.0f - up)};
            const Rect2 body(corner, {18.0f, 24.0f * up});
            c.draw_rect(body, color.with_alpha(0.25f * a));
            c.draw_rect(body, color.with_alpha(0.9f * a), false, 1.5f);
            c.draw_rect(Rect2(corner + Vec2(3, 5), {12, 2}), WHITE.with_alpha(0.6f * a));
            c.draw_line(corner + Vec2(2, 2), {corner.x + 2.0f, corner.y + 24.0f * up - 2.0f},
                        WHITE.with_alpha(0.4f * a), 1.0f);
        },
        8);
}

void AbilityStyles::_water_jet(Node* parent, Vec2 from, Vec2 to, Color color) {
    _ran("_water_jet");
    const Vec2 src = from + BODY;
    const Vec2 d = to + BODY - src;
    const Vec2 side = unit(d).orthogonal();
    _node(
        parent, src, 0.5,
        [d, side, color](FxNode& c, float t) {
            // The jet arrives at a third of its life, about 0.17 s, and the splash below is timed
            // at 0.15 s to meet it.
            const float reach = std::min(1.0f, 3.0f * t);
            const float a = fade3(t);
            std::vector<Vec2> pts;
            for (int k = 0; k <= 12; ++k) {
                // The 13 points always share the stretch reached so far, so the line grows out of
                // the source.
                const float f = (static_cast<float>(k) / 12.0f) * reach;
                // The wave depends on the place along the whole path, not on the point's number,
                // so it does not stretch while the jet grows. Subtracting the time makes it travel
                // towards the target.
                pts.push_back(d * f + side * (2.0f * std::sin(18.0f * f - 30.0f * t)));
            }
            c.draw_polyline(pts, color.with_alpha(0.85f * a), 4.0f);
            c.draw_polyline(pts, Color(0.85f, 0.95f, 1.0f, 0.8f * a), 1.5f);
            for (int k = 0; k < 5; ++k) {
                // Multiplying by the reach keeps the drops behind the front of the jet.
                const float f = frac(2.0f * t + 0.2f * static_cast<float>(k)) * reach;
                // The side offset is rolled anew at every paint on purpose of a restless spray;
                // the drops' places along the jet still move steadily.
                c.draw_circle(d * f + side * rnd(-4, 4), 1.2f, WHITE.with_alpha(0.8f * a));
            }
        },
        8);
    _later(parent, 0.15,
           [parent, to] { FxSparks::burst(parent, to + BODY, hex("bfe6ff"), 12, 80, 0.35f); });
}

void AbilityStyles::_shout(Node* parent, Vec2 at, float radius, Color color) {
    _ran("_shout");
    _node(
        parent, at + Vec2(0, -12), 0.8,
        [radius, color](FxNode& c, float t) {
            const float out = 1.0f - t;
            for (int k = 0; k < 3; ++k) {
                // The three waves stay a third of a cycle apart: at t = 0 they stand at 0, 1/3 and
                // 2/3.
                const float cyc = frac(t + static_cast<float>(k) / 3.0f);
                // The arcs grow by at most 60 px, however large the area is; the soft ring below
                // is given the full radius.
                const float r = 8.0f + cyc * std::min(radius, 60.0f);
                const Color col = color.with_alpha(out * (1.0f - cyc));
                arc(c, {0, 0}, r, -0.6f, 0.6f, 10, col, 2.0f);
                // The same arc turned by half a circle, so that the shout goes out to both sides.
                arc(c, {0, 0}, r, PI - 0.6f, PI + 0.6f, 10, col, 2.0f);
            }
            // A bar above a dot forms an exclamation mark, which climbs 6 px as it fades.
            const Vec2 b{0.0f, -16.0f - 6.0f * t};
            c.draw_rect(Rect2(b + Vec2(-1, -6), {2, 5}), color.with_alpha(out));
            c.draw_rect(Rect2(b + Vec2(-1, 1), {2, 2}), color.with_alpha(out));
        },
        9);
    _ring_soft(parent, at, radius, color);
}

void AbilityStyles::_magnet(Node* parent, Vec2 at, float radius, Color color) {
    _ran("_magnet");
    struct Scrap {
        float angle;
        float factor;
        Color tint;
    };
    const Color tints[3] = {hex("8a9096"), hex("b07040"), hex("c8ccd2")};
    std::vector<Scrap> scraps;
    // The 3 given to index() has to match the length of tints, or a colour is never used or read
    // past the end.
    for (int k = 0; k < 10; ++k)
        scraps.push_back({rnd(0, 2.0f * PI), rnd(0.6f, 1.0f), tints[Random::shared().index(3)]});
    _node(
        parent, at + Vec2(0, -6), 0.9,
        [scraps, radius, color](FxNode& c, float t) {
            const float a = fade4(t);
            for (const Scrap& s : scraps) {
                // The distance shrinks to zero at the end of the life while the angle gains 4 rad,
                // so the scraps spiral into the middle.
                const float r = radius * s.factor * (1.0f - t);
                const float g = s.angle + 4.0f * t;
                c.draw_rect(
                    Rect2(Vec2(r * std::cos(g), 0.5f * r * std::sin(g)) - Vec2(1.5f, 1.5f), {3, 3}),
                    s.tint.with_alpha(a));
            }
            // The upper half circle with a white tip at each lower end makes the horseshoe. It is
            // drawn after the scraps and so lies over them.
            arc(c, {0, 0}, 7.0f, PI, 2.0f * PI, 10, color.with_alpha(a), 3.0f);
            c.draw_rect(Rect2({-8, -1}, {3, 2}), WHITE.with_alpha(a));
            c.draw_rect(Rect2({5, -1}, {3, 2}), WHITE.with_alpha(a));
        },
        8);
}

void AbilityStyles::_steel(Node* parent, Vec2 at, Color color) {
    _ran("_steel");
    _node(
        parent, at + Vec2(0, -8), 1.4,
        [color](FxNode& c, float t) {
            const float close = std::min(1.0f, 3.0f * t);
            const float a = fade3(t);
            const Color plate = hex("8a9096").with_alpha(a);
            for (int k = 0; k < 6; ++k) {
                const Vec2 p =
                    Vec2::from_angle(static_cast<float>(k) * PI / 3.0f) * (22.0f - 13.0f * close);
                const Rect2 sq(p - Vec2(3, 3), {6, 6});
                c.draw_rect(sq, plate);
                c.draw_rect(sq, color.with_alpha(a), false, 1.0f);
            }
            c.draw_circle({0, 0}, 14.0f, color.with_alpha(0.18f * a));
        },
        8);
    _later(parent, 0.35,
           [parent, at, color] { FxSparks::burst(parent, at + BODY, color, 10, 90, 0.3f); });
}

void AbilityStyles::_multi_slash(Node* parent, Vec2 at, Color color, int cuts) {
    _ran("_multi_slash");
    // The cuts start 0.07 s apart: with 5 of them the last starts at 0.28 s and ends at 0.44 s. A
    // negative number draws none, and 16 is the most.
    for (int k = 0; k < std::clamp(cuts, 0, 16); ++k) {
        // Half a turn is enough for every slant, as the line runs from -d to d. It also means that
        // no stroke runs upwards.
        const Vec2 d = Vec2::from_angle(rnd(0, PI)) * 10.0f;
        _node(
            parent, at + BODY, 0.16,
            [d, color](FxNode& c, float t) {
                const float out = 1.0f - t;
                const float l = std::min(1.0f, 3.0f * t);
                // The far end moves from -d to d during the first third of the life; the rest is
                // fading.
                c.draw_line(-d, -d + d * (2.0f * l), color.with_alpha(out), 1.0f);
                c.draw_line(-d + Vec2(0, 1), -d + d * (2.0f * l) + Vec2(0, 1),
                            Color(0.9f, 0.2f, 0.2f, 0.6f * out), 1.0f);
            },
            8, 0.07 * k);
    }
}

void AbilityStyles::_zzz(Node* parent, Vec2 at, Color color) {
    _ran("_zzz");
    for (int k = 0; k < 3; ++k) {
        // The letters grow from 2 to 4 px, each starting 3 px further right and 0.25 s later than
        // the one before.
        const float r = 2.0f + static_cast<float>(k);
        _node(
            parent, at + Vec2(4.0f + 3.0f * static_cast<float>(k), -18.0f), 1.2,
            [r, color](FxNode& c, float t) {
                const Vec2 q{2.0f * std::sin(6.0f * t), -14.0f * t};
                // Top left, top right, bottom left, bottom right: this order makes one stroke draw
                // the letter Z.
                c.draw_polyline(
                    {q + Vec2(-r, -r), q + Vec2(r, -r), q + Vec2(-r, r), q + Vec2(r, r)},
                    color.with_alpha(1.0f - t), 1.0f);
            },
            9, 0.25 * k);
    }
}

void AbilityStyles::_light_pillar(Node* parent, Vec2 at, Color color) {
    _ran("_light_pillar");
    _node(
        parent, at, 1.6,
        [color](FxNode& c, float t) {
            const float bell = std::sin(PI * t);
            // The width swings between 6 and 14 px, and halving it below keeps the beam centred on
            // the node.
            const float w = 10.0f + 4.0f * std::sin(20.0f * t);
            c.draw_rect(Rect2({-w / 2, -140}, {w, 142}), color.with_alpha(0.35f * bell));
            c.draw_rect(Rect2({-w / 4, -140}, {w / 2, 142}), Color(1, 1, 0.95f, 0.5f * bell));
            for (int k = 0; k < 6; ++k) {
                const float kf = static_cast<float>(k);
                // The motes sink and wrap from y = 10 back to -120. For k = 5 at t = 0.5 the sum
                // is 185, the remainder 55 and y is -65.
                const float y = -120.0f + std::fmod(140.0f * t + 23.0f * kf, 130.0f);
                const float x = std::sin(8.0f * t + kf) * (8.0f + kf);
                c.draw_line({x - 2, y}, {x + 2, y + 1}, WHITE.with_alpha(0.9f * bell), 1.0f);
            }
        },
        9);
}

void AbilityStyles::_spin_slash(Node* parent, Vec2 at, float radius, Color color) {
    _ran("_spin_slash");
    _node(
        parent, at + Vec2(0, -2), 0.35,
        [radius, color](FxNode& c, float t) {
            // The leading edge makes 1.1 turns over the life, and both arcs trail behind it by a
            // fixed angle.
            const float h = 2.2f * PI * t;
            squash(c, 0.55f);
            arc(c, {0, 0}, radius, h - 2.2f, h, 20, color.with_alpha(0.9f * (1.0f - 0.5f * t)),
                4.0f);
            // The inner streak runs 3 px inside the blade; the bound keeps its radius from going
            // negative when the area is smaller than that.
            arc(c, {0, 0}, std::max(0.0f, radius - 3.0f), h - 1.6f, h, 16,
                WHITE.with_alpha(0.8f * (1.0f - t)), 1.5f);
            unsquash(c);
        },
        8);
    FxSparks::burst(parent, at + Vec2(0, 4), hex("7ab040"), 10, 100, 0.45f, true);
}

void AbilityStyles::_roots(Node* parent, Vec2 at, float radius, Color color) {
    _ran("_roots");
    struct Root {
        Vec2 base;
        float phase;
    };
    std::vector<Root> roots;
    for (int k = 0; k < 9; ++k) {
        const Vec2 b = Vec2::from_angle(rnd(0, 2.0f * PI)) * (rnd(0.3f, 1.0f) * radius);
        // Halving only y sets the roots on a flattened floor area, none of them nearer the middle
        // than 0.3 of the radius before flattening.
        roots.push_back({{b.x, 0.5f * b.y}, rnd(0, 2.0f * PI)});
    }
    _node(
        parent, at + Vec2(0, 6), 2.0,
        [roots, color](FxNode& c, float t) {
            const float grow = std::min(1.0f, 3.0f * t);
            const float a = fade3(t);
            for (const Root& r : roots) {
                std::vector<Vec2> pts{r.base};
                for (int j = 1; j <= 5; ++j) {
                    // Growth stretches all five points together. At t = 1/6 the root is half grown
                    // and its tip 6 px up; from t = 1/3 it stands at 12 px.
                    const float f = (static_cast<float>(j) / 5.0f) * grow;
                    pts.push_back(r.base + Vec2(3.0f * std::sin(6.0f * f + r.phase), -12.0f * f));
                }
                // The wide dark line goes first, so that the thin bright one on top leaves a dark
                // rim.
                c.draw_polyline(pts, color.darkened(0.3f).with_alpha(a), 2.0f);
                c.draw_polyline(pts, color.with_alpha(a), 1.0f);
            }
        },
        6);
    FxSparks::burst(parent, at + Vec2(0, 6), hex("6a5030"), 8, 40, 0.4f, true);
}

void AbilityStyles::_trap(Node* parent, Vec2 at, Color color) {
    _ran("_trap");
    _node(
        parent, at + Vec2(0, 8), 0.9,
        [color](FxNode& c, float t) {
            // The jaws wait open until t = 0.3 and are shut by about 0.47, that is from 0.27 s to
            // 0.42 s.
            const float shut = std::clamp(6.0f * (t - 0.3f), 0.0f, 1.0f);
            const float a = fade3(t);
            // Half the distance between the centres of the two arcs: 6 px when open, 1 px when
            // shut. The teeth use it too, so they move with their jaw.
            const float g = 6.0f - 5.0f * shut;
            squash(c, 0.6f);
            arc(c, {0, -g}, 8.0f, 0.1f * PI, 0.9f * PI, 10, color.with_alpha(a), 2.0f);
            arc(c, {0, g}, 8.0f, 1.1f * PI, 1.9f * PI, 10, color.with_alpha(a), 2.0f);
            for (int k = 0; k < 4; ++k) {
                const float x = -6.0f + 4.0f * static_cast<float>(k);
                c.draw_line({x, -g + 3}, {x, -g + 5}, Color(0.9f, 0.9f, 0.9f, a), 1.0f);
            }
            unsquash(c);
        },
        2);
}

void AbilityStyles::_dash(Node* parent, Vec2 from, Vec2 to, Color color) {
    _ran("_dash");
    const Vec2 d = to - from;
    const Vec2 across = unit(d).orthogonal();
    _node(
        parent, from, 0.45,
        [d, across, color](FxNode& c, float t) {
            const float out = 1.0f - t;
            for (int k = 0; k < 5; ++k) {
                const float kf = static_cast<float>(k);
                // The five figures stand at 0 to 0.8 of the way, the last leaving the end free.
                // Their alpha rises from 0.05 to 0.25 at the start, so the trail is strongest near
                // the destination.
                c.draw_ellipse(d * (kf / 5.0f) + Vec2(0, -8), {7.0f * 0.7f, 7.0f},
                               color.with_alpha(0.25f * out * (kf + 1.0f) / 5.0f));
            }
            for (int k = 0; k < 3; ++k) {
                // Three speed lines lie 5 px apart, the middle one on the path itself.
                const Vec2 o = across * (static_cast<float>(k - 1) * 5.0f);
                c.draw_line(o + Vec2(0, -8), d * 0.9f + o + Vec2(0, -8),
                            WHITE.with_alpha(0.5f * out), 1.0f);
            }
        },
        6);
    FxSparks::burst(parent, from + Vec2(0, 8), hex("b8ae98"), 8, 50, 0.4f, true);
    _later(parent, 0.12,
           [parent, to, color] { FxSparks::burst(parent, to + BODY, color, 8, 90, 0.25f); });
}

void AbilityStyles::_low_slash(Node* parent, Vec2 at, Color color) {
    _ran("_low_slash");
    _node(
        parent, at + Vec2(0, 6), 0.22,
        [color](FxNode& c, float t) {
            const float out = 1.0f - t;
            const float l = std::min(1.0f, 3.0f * t);
            // Only the x of the far end moves, from -12 to 12, so the stroke starts upright and
            // flattens as it grows.
            c.draw_line({-12, -2}, {-12 + 24 * l, 2}, color.with_alpha(out), 2.0f);
            c.draw_line({-12, -1}, {-12 + 24 * l, 3}, WHITE.with_alpha(0.7f * out), 1.0f);
        },
        8);
}

void AbilityStyles::_parry(Node* parent, Vec2 at) {
    _ran("_parry");
    _node(
        parent, at + Vec2(6, -10), 0.4,
        [](FxNode& c, float t) {
            const float r = 6.0f + 3.0f * t;
            const Color col = WHITE.with_alpha(1.0f - t);
            c.draw_line({-r, -r}, {r, r}, col, 2.0f);
            c.draw_line({r, -r}, {-r, r}, col, 2.0f);
        },
        8);
    FxSparks::burst(parent, at + Vec2(6, -10), hex("fff0b0"), 8, 100, 0.2f);
    // The dome reports itself, so one parry leaves both _parry and _dome in the trace.
    _dome(parent, at, WHITE, false);
}

void AbilityStyles::_rage(Node* parent, Vec2 at, Color color) {
    _ran("_rage");
    _node(
        parent, at, 1.6,
        [color](FxNode& c, float t) {
            // Fades in over the first sixth of the life and out over the last third.
            const float a = std::min({1.0f, 6.0f * t, 3.0f * (1.0f - t)});
            for (int k = 0; k < 9; ++k) {
                const float x = -12.0f + 3.0f * static_cast<float>(k);
                // Flame heights swing between 4 and 16 px, each flame out of step with its
                // neighbours.
                const float h = 10.0f + 6.0f * std::sin(24.0f * t + 1.7f * static_cast<float>(k));
                // The outer tips are lowered by up to 2.4 px, which rounds the fire off. As the
                // height is at least 4 px, a flame still stands 1.6 px high or more and its
                // triangle never collapses.
                c.draw_polygon({{x - 2, 4}, {x + 2, 4}, {x, 4 - h + 0.2f * std::abs(x)}},
                               color.with_alpha(0.55f * a));
            }
            c.draw_circle({0, -8}, 15.0f, color.with_alpha(0.12f * a));
            // The two red bars come last, so that the flames and the glow do not cover them.
            c.draw_rect(Rect2({-3, -17}, {2, 1}), Color(1, 0.3f, 0.2f, a));
            c.draw_rect(Rect2({1, -17}, {2, 1}), Color(1, 0.3f, 0.2f, a));
        },
        8);
    FxSparks::burst(parent, at + BODY, color, 10, 80, 0.4f);
}
