// The drawn pieces of the boss skills: breaths, bubbles, meteors, stomps, waves, missiles,
// globs, trails, webs, rocks, cracks, bullet sprays and grenade arcs. t runs 0..1 over a node's
// life; every random value is drawn once when a piece starts, never per frame.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "client/scripts/ability_style_kit.h"
#include "client/scripts/ability_styles.h"
#include "client/scripts/boss_fx.h"
#include "client/scripts/combat_fx.h"
#include "client/scripts/fx_node.h"
#include "client/scripts/fx_sparks.h"
#include "client/scripts/grenade_fx.h"
#include "client/core/game_data.h"
#include "engine/scene/node_2d.h"

namespace {

using namespace ability_style_kit;
constexpr float PI = std::numbers::pi_v<float>;
constexpr Vec2 BODY = BossFx::BODY;
const Color WHITE(1, 1, 1, 1);

// A vector too short to have a direction becomes (1, 0), so callers can scale and rotate the
// result without dividing by zero. A bullet spray whose source and target coincide therefore fires
// to the right.
Vec2 unit(Vec2 d) {
    const float l = d.length();
    return l > 1e-6f ? d / l : Vec2(1, 0);
}
void circle_line(FxNode& c, Vec2 at, float r, int segments, Color color, float width) {
    c.draw_arc(at, r, 0.0f, 2.0f * PI, segments, color, width);
}

}  // namespace

// The node sits at src, so the draw callback works in offsets from there: d * t is the way flown
// and n pushes the bubble sideways. The pop is a separate timed call, not something the node
// triggers when it ends.
void BossFx::_bubble(Node* parent, Vec2 src, Vec2 dst, double delay) {
    _ran("_bubble");
    const Vec2 d = dst - src;
    const Vec2 n = normal(d);
    AbilityStyles::_node(
        parent, src, 0.35,
        [d, n](FxNode& c, float t) {
            // The wobble swings up to 3 px to either side. At t = 1 it is 3 * sin(12), about 1.6
            // px, so the bubble ends almost on dst, where the pop appears.
            const Vec2 p = d * t + n * (3.0f * std::sin(12.0f * t));
            const float s = 5.0f + 0.7f * std::sin(20.0f * t);
            c.draw_circle(p, s, Color(0.55f, 0.85f, 1.0f, 0.35f));
            circle_line(c, p, s, 12, Color(0.8f, 0.95f, 1.0f, 0.9f), 1.0f);
            c.draw_rect({p + Vec2(-2.5f, -2.5f), {2, 2}}, WHITE);
        },
        8, delay);
    // The wait is the start delay plus the 0.35 s flight given to the node above. The two numbers
    // must change together, or the pop comes before or after the bubble arrives.
    AbilityStyles::_later(parent, delay + 0.35, [parent, dst] {
        FxSparks::burst(parent, dst, hex("bfe6ff"), 6, 60, 0.25f);
        FxSparks::ring(parent, dst, Color(0.8f, 0.95f, 1.0f), 7, 0.2f);
    });
}

// Art decides the look: when the jet picture is found it is played along dst - src and nothing
// else is drawn. Spread and seconds shape only the drawn breath used otherwise.
void BossFx::_breath(Node* parent, Vec2 src, Vec2 dst, float spread, double seconds) {
    _ran("_breath");
    if (GameData::instance().art("fx", "boss_fire_jet.png")) {
        CombatFx::play(parent, "boss_fire_jet.png", src, 8, dst - src);
        return;
    }
    _fire_breath(parent, src, dst, spread, seconds);
}

void BossFx::_fire_breath(Node* parent, Vec2 src, Vec2 dst, float spread, double seconds) {
    _ran("_fire_breath");
    const Vec2 d = dst - src;
    const Vec2 side = normal(d);
    // Each puff keeps a pair for its whole life: u is its starting place along the jet, v its
    // place across it from -1 to 1. The callback copies the array, so it outlives this call.
    std::array<std::pair<float, float>, 16> puffs;
    for (auto& [u, v] : puffs) {
        u = rnd(0, 1);
        v = rnd(-1, 1);
    }
    const Color hot = hex("fff0a0");
    const Color warm = hex("e8501c");
    const Color ash(0.3f, 0.25f, 0.22f);
    AbilityStyles::_node(
        parent, src, FxNode::safe_seconds(seconds),
        [=](FxNode& c, float t) {
            // The jet grows to full length in the first third of its life, and fade thins it out
            // over the last third.
            const float reach = std::min(1.0f, 3.0f * t);
            const float fade = std::min(1.0f, 3.0f * (1.0f - t));
            for (const auto& [u, v] : puffs) {
                // Each puff runs from mouth to tip and starts again, 2.2 times over the life. With
                // u = 0.5 and t = 0.5 the sum is 1.6, so f is 0.6; at v = 1 and a spread of 40 the
                // puff then sits 12 px off the axis.
                const float f = frac(u + 2.2f * t) * reach;
                const Vec2 p = d * f + side * (v * spread * 0.5f * f);
                // Colour follows distance, not time: hot at the mouth, warm toward the tip. Ash
                // mixes in only past f = 0.85 and reaches a share of 0.6 at the very end.
                const Color col = hot.lerp(warm, f).lerp(ash, std::max(0.0f, f - 0.85f) * 4.0f);
                c.draw_circle(p, 2.0f + 5.0f * f, col.with_alpha(0.75f * fade));
            }
        },
        8);
}

// The node stands on the landing spot and the meteor is drawn at an offset that shrinks to zero,
// from 30 px left and 90 px above. The impact bursts wait for the delay plus the same 0.3 s.
void BossFx::_meteor(Node* parent, Vec2 spot, double delay) {
    _ran("_meteor");
    AbilityStyles::_node(
        parent, spot, 0.3,
        [](FxNode& c, float t) {
            const Vec2 p = Vec2(-30, -90) * (1.0f - t);
            c.draw_line(p + Vec2(-8, -16), p, Color(1, 0.6f, 0.2f, 0.6f), 3.0f);
            c.draw_circle(p, 3.5f, hex("ff9030"));
            c.draw_circle(p, 2.0f, hex("fff0a0"));
        },
        9, delay);
    AbilityStyles::_later(parent, delay + 0.3, [parent, spot] {
        FxSparks::burst(parent, spot, hex("ffa030"), 8, 90, 0.35f);
        FxSparks::burst(parent, spot, hex("5a5048"), 4, 40, 0.5f, true);
    });
}

// Three rings start 0.12 s apart and live 0.5 s each, so the last one ends at 0.74 s. The three
// dust bursts in the same loop are not delayed and all go off at once.
void BossFx::_stomp(Node* parent, Node* ground, Vec2 at, float radius) {
    _ran("_stomp");
    for (int k = 0; k < 3; ++k) {
        FxSparks::burst(parent, at + Vec2(0, 10), hex("8a8070"), 10, 80.0f + 30.0f * k, 0.5f, true);
        AbilityStyles::_node(
            parent, at + Vec2(0, 10), 0.5,
            [radius](FxNode& c, float t) {
                squash(c, 0.5f);
                circle_line(c, {0, 0}, radius * t, 40, Color(0.9f, 0.85f, 0.7f, 0.8f * (1 - t)),
                            3.0f);
                unsquash(c);
            },
            2, 0.12 * k);
    }
    AbilityStyles::_quake(parent, ground, at, radius, hex("c8b080"));
    // Eight debris puffs follow from 0.1 s to 0.38 s. Their places are picked now and captured, on
    // an ellipse that matches the flattened floor: with a radius of 100, a puff straight below
    // lands at most 55 px away.
    for (int k = 0; k < 8; ++k) {
        Vec2 off = Vec2::from_angle(rnd(0, 2 * PI)) * (rnd(0.3f, 1.0f) * radius);
        off.y *= 0.55f;
        const Vec2 p = at + off;
        AbilityStyles::_later(parent, 0.1 + 0.04 * k, [parent, p] {
            FxSparks::burst(parent, p, hex("7a7064"), 3, 50, 0.45f, true);
        });
    }
}

void BossFx::_dark_ring(Node* parent, Vec2 at, float radius) {
    _ran("_dark_ring");
    AbilityStyles::_node(
        parent, at + BODY, 0.6,
        [radius](FxNode& c, float t) {
            // Eases out, so the ring bursts open and then slows: at t = 0.5, e is 0.75 and the
            // ring stands at 0.9 of radius. It ends at 1.2 times radius.
            const float e = 1.0f - (1.0f - t) * (1.0f - t);
            const float rad = 1.2f * radius * e;
            // Drawn before squash so that the shrinking core stays round. The rings and the motes
            // come after it and lie flat.
            c.draw_circle({0, 0}, 10.0f * (1 - t), Color(0.05f, 0, 0.1f, 0.8f));
            squash(c, 0.65f);
            circle_line(c, {0, 0}, rad, 48, Color(0.08f, 0.02f, 0.14f, 0.85f * (1 - t)), 10.0f);
            circle_line(c, {0, 0}, rad + 5, 48, Color(0.55f, 0.3f, 0.85f, 0.7f * (1 - t)), 1.5f);
            for (int k = 0; k < 12; ++k) {
                // Twelve motes sit 30 degrees apart on the ring's own radius and turn 2 rad over
                // the life, so they ride outward with it.
                const Vec2 p = Vec2::from_angle(2 * PI * k / 12 + 2 * t) * rad;
                c.draw_circle(p, 3.0f * (1 - t), Color(0.3f, 0.1f, 0.45f, 0.8f * (1 - t)));
            }
            unsquash(c);
        },
        9);
    FxSparks::burst(parent, at + BODY, hex("6a3aa0"), 14, 120, 0.5f);
}

// Builds one closed outline from two arcs of 15 points. The inner arc's centre lies 0.35 r behind
// and its radius is 0.95 r, so the blade is thickest in the middle: at r = 30 the front edge is at
// 30 and the back edge at 18.
void BossFx::_crescent(FxNode& c, Vec2 at, float a, float r, Color color, float span) {
    std::vector<Vec2> pts;
    pts.reserve(30);
    for (int k = 0; k < 15; ++k)
        pts.push_back(at + Vec2::from_angle(a - span + 2 * span * k / 14.0f) * r);
    const Vec2 inner = at - Vec2::from_angle(a) * (0.35f * r);
    // The inner arc runs the opposite way to the outer one. Walked in the same direction, the
    // outline would cross itself.
    for (int k = 0; k < 15; ++k)
        pts.push_back(inner + Vec2::from_angle(a + 0.95f * span - 2 * 0.95f * span * k / 14.0f) *
                                  (0.95f * r));
    c.draw_polygon(pts, color);
}

// Returns half of the flight time in seconds, not the node's full life. A target 325 px away gives
// a flight of 0.5 s and a result of 0.25.
double BossFx::_scythe_wave(Node* parent, Vec2 src, Vec2 dst, Color color) {
    _ran("_scythe_wave");
    const Vec2 d = dst - src;
    // A speed of 650 px per second, held between 0.3 and 0.75 s: 100 px still takes 0.3 s, and
    // 1000 px takes 0.75 s.
    const double dur = std::clamp(static_cast<double>(d.length()) / 650.0, 0.3, 0.75);
    const float a = d.length() > 1e-6f ? d.angle() : 0.0f;
    const float fdur = static_cast<float>(dur);
    AbilityStyles::_node(
        parent, src, dur + 0.2,
        [d, a, fdur, color](FxNode& c, float t) {
            // The node lives 0.2 s longer than the flight, so t is first turned back into a share
            // of the flight. With a flight of 0.3 s, run reaches 1 at t = 0.6 and the wave then
            // rests on the target while it fades.
            const float run = std::min(1.0f, t * (fdur + 0.2f) / fdur);
            const float fade = t < 0.8f ? 1.0f : 5.0f * (1.0f - t);
            // Counts down so that the faintest, rearmost ghost is painted first and the leading
            // blade ends up on top. Ghost 4 trails by 0.18 of the path at a fifth of the strength.
            for (int k = 4; k >= 0; --k) {
                const Vec2 p = d * std::max(0.0f, run - 0.045f * k);
                const float s = (1.0f - 0.2f * k) * fade;
                _crescent(c, p, a, 30.0f - 2 * k, color.darkened(0.55f).with_alpha(0.55f * s),
                          1.15f);
                _crescent(c, p, a, 27.0f - 2 * k, color.with_alpha(0.85f * s), 1.0f);
                if (k == 0) c.draw_arc(p, 27, a - 1.1f, a + 1.1f, 18, WHITE.with_alpha(s), 1.5f);
            }
        },
        8);
    // The spark at each fifth of the path waits for the same fifth of the flight time, so it goes
    // off as the leading blade passes.
    for (int k = 0; k < 5; ++k) {
        const Vec2 p = src + d * ((k + 1) / 5.0f);
        AbilityStyles::_later(parent, dur * (k + 1) / 5.0, [parent, p, color] {
            FxSparks::burst(parent, p, color, 4, 50, 0.35f);
        });
    }
    return dur / 2.0;
}

void BossFx::_missile(Node* parent, Node* ground, Vec2 src, Vec2 dst, int64_t tiles, double delay) {
    _ran("_missile");
    const Vec2 d = dst - src;
    // Height of the arc above the straight line: zero at both ends and 70 px at u = 0.5.
    const auto h = [](float u) { return 280.0f * u * (1.0f - u); };
    AbilityStyles::_node(
        parent, src, 0.5,
        [d, h](FxNode& c, float t) {
            const Vec2 p = d * t - Vec2(0, h(t));
            // The nose direction comes from a point slightly further along the arc. Only the
            // ground part is capped at 1; the height is not, and past the end it turns negative,
            // so at t = 1 the missile points straight down instead of having no direction.
            const Vec2 ahead = d * std::min(1.0f, t + 0.04f) - Vec2(0, h(t + 0.04f));
            const Vec2 dir = unit(ahead - p);
            // Smoke puffs are drawn where the missile was a few moments ago, wider and fainter
            // with age. The floor of 0 keeps them at the launch point during the first moments.
            for (int k = 0; k < 6; ++k) {
                const float u = std::max(0.0f, t - 0.035f * k);
                c.draw_circle(d * u - Vec2(0, h(u)), 2.0f + 0.8f * k,
                              Color(0.75f, 0.72f, 0.68f, 0.5f - 0.07f * k));
            }
            c.draw_line(p - dir * 7, p + dir * 3, hex("1b1a1f"), 4);
            c.draw_line(p - dir * 6, p + dir * 2, hex("9aa0a6"), 2);
            c.draw_circle(p - dir * 7, 2, hex("ffb040"));
        },
        8, delay);
    AbilityStyles::_later(parent, delay + 0.5, [parent, ground, dst, tiles] {
        // The blast is held to 2 tiles while the ring below takes the full count: for tiles = 5
        // the blast gets 2 and the ring spans 5 * TILE.
        GrenadeFx::blast(parent, ground, dst, "frag_big",
                         static_cast<double>(std::min<int64_t>(tiles, 2)), 0.8);
        FxSparks::ring(parent, dst, Color(1.0f, 0.75f, 0.4f), static_cast<float>(tiles) * TILE,
                       0.4f);
    });
}

// Returns how many blobs the puddle will have, or 0 when there is no ground. The count is known at
// once, although the puddle itself appears only after the flight.
int BossFx::_glob(Node* parent, Node* ground, Vec2 src, Vec2 dst, double seconds, double delay,
                  int64_t tiles) {
    _ran("_glob");
    // Must come before half and count, which both grow with tiles and set the work done in each
    // frame.
    tiles = std::clamp<int64_t>(tiles, 0, MAX_PIECE_TILES);
    const Vec2 d = dst - src;
    AbilityStyles::_node(
        parent, src, 0.45,
        [d](FxNode& c, float t) {
            const Vec2 p = d * t - Vec2(0, 240.0f * t * (1 - t));
            c.draw_circle(p, 4.5f, hex("1b1a1f"));
            c.draw_circle(p, 3.5f, hex("c8e84a"));
            c.draw_circle(p + Vec2(-1, -1), 1.2f, hex("f4ffc0"));
        },
        8, delay);
    // Half the width of a square 2 * tiles + 1 tiles wide. One tile gives 1.5 * TILE and 12 blobs.
    const float half = (static_cast<float>(tiles) + 0.5f) * TILE;
    const int count = 6 + 6 * static_cast<int>(tiles);
    struct Blob {
        Vec2 off;
        float size;
    };
    std::vector<Blob> blobs;
    // Blobs are rolled here and copied into the puddle's callback, so it keeps its shape from
    // frame to frame. Offsets stay within 0.55 of half and sizes within 0.35 to 0.55 of it, so the
    // edge overlaps the square by about a tenth at most.
    if (ground) {
        blobs.reserve(static_cast<size_t>(count));
        for (int k = 0; k < count; ++k)
            blobs.push_back(
                {Vec2(rnd(-half, half), rnd(-half, half)) * 0.55f, rnd(0.35f, 0.55f) * half});
    }
    // Done before the capture so that the puddle and its bubbles get the same life.
    seconds = FxNode::safe_seconds(seconds);
    AbilityStyles::_later(
        parent, delay + 0.45, [parent, ground, dst, seconds, half, blobs = std::move(blobs)] {
            FxSparks::burst(parent, dst, hex("c8e84a"), 8, 70, 0.35f);
            if (!ground) return;
            AbilityStyles::_node(
                ground, dst, seconds,
                [blobs](FxNode& c, float t) {
                    const float a = std::min(1.0f, 8 * t) * std::min(1.0f, 4 * (1 - t));
                    for (const Blob& b : blobs) {
                        // Each blob is flattened around its own centre, which is why the transform
                        // is set anew for each and the circles are drawn at the origin. It is
                        // reset once after the loop.
                        c.draw_set_transform(b.off, 0.0f, {1.0f, 0.85f});
                        c.draw_circle({0, 0}, b.size, Color(0.55f, 0.75f, 0.12f, 0.55f * a));
                        c.draw_circle({0, 0}, 0.6f * b.size, Color(0.8f, 0.95f, 0.3f, 0.45f * a));
                    }
                    unsquash(c);
                },
                1);
            AbilityStyles::_bubbles(ground, dst, std::max(12.0f, 0.8f * half), hex("c8e84a"),
                                    seconds);
        });
    return ground ? count : 0;
}

void BossFx::_charge_trail(Node* parent, Node* ground, Vec2 src, Vec2 dst, Color color) {
    _ran("_charge_trail");
    const Vec2 d = dst - src;
    // Dust and coloured sparks run along the path in eighths, 0.03 s apart. The last pair goes off
    // at dst after 0.21 s.
    for (int k = 0; k < 8; ++k) {
        const Vec2 p = src + d * ((k + 1) / 8.0f);
        AbilityStyles::_later(parent, 0.03 * k, [parent, p, color] {
            FxSparks::burst(parent, p + Vec2(0, 6), hex("8a8070"), 4, 50, 0.4f, true);
            FxSparks::burst(parent, p, color, 3, 40, 0.3f);
        });
    }
    if (!ground) return;
    AbilityStyles::_node(
        ground, src, 1.6,
        [d, color](FxNode& c, float t) {
            // The streak on the floor stays at full strength for the first half of its 1.6 s and
            // fades over the second.
            const float a = std::min(1.0f, 2 * (1 - t));
            c.draw_line({0, 8}, d + Vec2(0, 8), color.with_alpha(0.35f * a), 14);
            c.draw_line({0, 8}, d + Vec2(0, 8), color.lightened(0.3f).with_alpha(0.5f * a), 4);
        },
        1);
}

void BossFx::_web(Node* parent, Node* ground, Vec2 src, Vec2 center, float radius) {
    _ran("_web");
    const Vec2 d = center - src;
    AbilityStyles::_node(
        parent, src, 0.3,
        [d](FxNode& c, float t) {
            // The three strands leave from one point and fan out as they fly, ending 6 px above,
            // on and 6 px below the centre.
            for (int k = 0; k < 3; ++k)
                c.draw_line({0, 0}, d * t + Vec2(0, 6.0f * (k - 1)) * t,
                            Color(0.92f, 0.92f, 0.95f, 0.8f), 1);
        },
        8);
    if (!ground) return;
    // The net opens when the 0.3 s throw ends. Without a ground only the strands are shown.
    AbilityStyles::_later(ground, 0.3, [ground, center, radius] {
        AbilityStyles::_node(
            ground, center, 4.0,
            [radius](FxNode& c, float t) {
                const float a = std::min(1.0f, 10 * t) * std::min(1.0f, 5 * (1 - t));
                const Color col(0.9f, 0.9f, 0.95f, 0.55f * a);
                std::array<Vec2, 8> dirs;
                for (int k = 0; k < 8; ++k) {
                    dirs[static_cast<size_t>(k)] = Vec2::from_angle(2 * PI * k / 8);
                    c.draw_line({0, 0}, dirs[static_cast<size_t>(k)] * radius, col, 1);
                }
                // The threads across the spokes sit at thirds of the radius: 30, 60 and 90 px for
                // a radius of 90. Each repeats its first point at the end, as a polyline does not
                // close by itself.
                for (float share : {1.0f / 3.0f, 2.0f / 3.0f, 1.0f}) {
                    std::vector<Vec2> ring;
                    for (Vec2 v : dirs)
                        ring.push_back(v * (radius * share));
                    ring.push_back(ring.front());
                    c.draw_polyline(ring, col, 1);
                }
            },
            2);
    });
}

void BossFx::_shadow_puff(Node* parent, Vec2 at) {
    _ran("_shadow_puff");
    FxSparks::burst(parent, at + BODY, hex("2a1a3a"), 14, 90, 0.5f);
    FxSparks::burst(parent, at + BODY, hex("9a70e0"), 6, 60, 0.35f);
    AbilityStyles::_node(
        parent, at + BODY, 0.5,
        [](FxNode& c, float t) {
            const float a = 1 - t;
            squash(c, 0.7f);
            c.draw_circle({0, 0}, 8 + 18 * t, Color(0.08f, 0.03f, 0.14f, 0.75f * a));
            circle_line(c, {0, 0}, 10 + 20 * t, 24, Color(0.6f, 0.45f, 0.95f, 0.7f * a), 1.5f);
            unsquash(c);
        },
        9);
}

// The node hangs on the boss, so its position is an offset from the boss and not a place in the
// world.
void BossFx::_stone_shell(Node2D* boss, double seconds) {
    _ran("_stone_shell");
    const float s = static_cast<float>(FxNode::safe_seconds(seconds));
    AbilityStyles::_node(
        boss, BODY + Vec2(0, -4), s,
        [s](FxNode& c, float t) {
            // t * s is the time passed in seconds, so the fades do not stretch with the life: 0.25
            // s in and 0.5 s out. A 10 s shell is solid from t = 0.025 to t = 0.95.
            const float a = std::min(1.0f, 4 * t * s) * std::min(1.0f, 2 * (1 - t) * s);
            const float pulse = 0.85f + 0.15f * std::sin(6 * t * s);
            c.draw_set_transform({0, 0}, 0.0f, {1.0f, 1.15f});
            for (int k = 0; k < 10; ++k) {
                const Vec2 p = Vec2::from_angle(2 * PI * k / 10) * (24 * pulse);
                c.draw_rect({p - Vec2(3, 3), {6, 6}}, Color(0.55f, 0.52f, 0.48f, 0.85f * a));
                c.draw_rect({p - Vec2(3, 3), {6, 2}}, Color(0.75f, 0.72f, 0.66f, 0.85f * a));
            }
            circle_line(c, {0, 0}, 26 * pulse, 32, Color(0.8f, 0.75f, 0.6f, 0.35f * a), 2);
            unsquash(c);
        },
        6);
}

// Shadow and rock share the same delay and 0.4 s life, so the shadow is largest and darkest as the
// rock lands. The shadow is left out without a ground; the rock and its debris are not.
void BossFx::_falling_rock(Node* parent, Node* ground, Vec2 spot, int64_t tiles, double delay) {
    _ran("_falling_rock");
    tiles = std::clamp<int64_t>(tiles, 0, MAX_PIECE_TILES);
    const float size = 6.0f + 3.0f * static_cast<float>(tiles);
    if (ground) {
        AbilityStyles::_node(
            ground, spot, 0.4,
            [size](FxNode& c, float t) {
                squash(c, 0.5f);
                c.draw_circle({0, 0}, size * (0.4f + 0.6f * t), Color(0, 0, 0, 0.35f * t));
                unsquash(c);
            },
            1, delay);
    }
    std::vector<Vec2> corners;
    // Seven uneven corners. The jitter of 0.25 rad is less than half of the 0.9 rad between
    // neighbours, so the corners stay in order around the rock and its outline does not cross
    // itself.
    for (int k = 0; k < 7; ++k) {
        Vec2 v = Vec2::from_angle(2 * PI * k / 7 + rnd(-0.25f, 0.25f)) * (rnd(0.75f, 1.1f) * size);
        v.y *= 0.8f;
        corners.push_back(v);
    }
    AbilityStyles::_node(
        parent, spot, 0.4,
        [corners](FxNode& c, float t) {
            // The square of t makes the rock speed up: halfway through its time it is still 90 of
            // the 120 px up.
            const Vec2 p(0, -120.0f * (1 - t * t));
            std::vector<Vec2> outline, body, top;
            for (Vec2 v : corners) {
                // The enlarged shape is painted first and shows as a dark rim around the body. The
                // smaller, shifted top gives a lit face.
                outline.push_back(p + v * 1.15f);
                body.push_back(p + v);
                top.push_back(p + v * 0.55f + Vec2(-1, -2));
            }
            c.draw_polygon(outline, hex("1b1a1f"));
            c.draw_polygon(body, hex("6e685e"));
            c.draw_polygon(top, hex("8e887c"));
        },
        9, delay);
    AbilityStyles::_later(parent, delay + 0.4, [parent, spot, tiles] {
        FxSparks::burst(parent, spot, hex("7a7064"), 10, 90, 0.5f, true);
        FxSparks::burst(parent, spot + Vec2(0, -6), hex("b0a898"), 6, 60, 0.6f);
        FxSparks::ring(parent, spot, Color(0.85f, 0.8f, 0.7f), static_cast<float>(tiles) * TILE,
                       0.35f);
    });
}

int BossFx::_press_wave(Node* parent, Node* ground, Vec2 src, Vec2 dst) {
    _ran("_press_wave");
    const Vec2 d = dst - src;
    // A far destination from a push would scatter sparks over the whole map.
    const int n = std::clamp(static_cast<int>(d.length() / 16.0f), 4, 64);
    AbilityStyles::_quake(parent, ground, src, 48, hex("b0a080"));
    // n is one step per 16 px, held to 4 to 64: 400 px gives 25. It sets the spark count, the
    // number of zigzag pieces and the return value, and the lower limit also keeps the divisions
    // by n valid.
    for (int k = 0; k < n; ++k) {
        const Vec2 p = src + d * (static_cast<float>(k + 1) / n);
        AbilityStyles::_later(parent, 0.035 * k, [parent, p] {
            FxSparks::burst(parent, p + Vec2(0, 4), hex("ffc040"), 3, 55, 0.3f);
            FxSparks::burst(parent, p, Color(0.85f, 0.85f, 0.9f), 3, 30, 0.5f, true);
        });
    }
    if (ground) {
        const Vec2 side = normal(d);
        std::vector<Vec2> zig;
        for (int k = 0; k <= n; ++k)
            zig.push_back(d * (static_cast<float>(k) / n) + Vec2(0, 8) +
                          side * (3.0f * (k % 2 == 0 ? 1.0f : -1.0f)));
        AbilityStyles::_node(
            ground, src, 1.8,
            [zig](FxNode& c, float t) {
                const float a = std::min(1.0f, 12 * t) * std::min(1.0f, 2.5f * (1 - t));
                c.draw_polyline(zig, Color(0.1f, 0.09f, 0.1f, 0.7f * a), 3);
                c.draw_polyline(zig, Color(1.0f, 0.7f, 0.25f, 0.45f * a), 1);
            },
            1);
    }
    return n;
}

int BossFx::_bullet_spray(Node* parent, Vec2 src, Vec2 dst, float reach, double seconds) {
    _ran("_bullet_spray");
    const Vec2 aim = unit(dst - src);
    // One shot is started each 0.12 s, rounded up: 1 s gives 9. The tiny amount taken off keeps a
    // whole multiple such as 0.6 s at 5 shots when the division lands a hair above it.
    const int n = static_cast<int>(std::ceil(FxNode::safe_seconds(seconds) / 0.12 - 1e-9));
    for (int k = 0; k < n; ++k) {
        // The scatter is rolled when the shot goes off, within 0.45 rad of the aim and at half to
        // full reach. The target gives only the direction; its distance plays no part.
        AbilityStyles::_later(parent, 0.12 * k, [parent, src, aim, reach] {
            const Vec2 to = src + aim.rotated(rnd(-0.45f, 0.45f)) * (reach * rnd(0.5f, 1.0f));
            const Vec2 e = to - src;
            AbilityStyles::_node(
                parent, src, 0.1,
                [e](FxNode& c, float t) {
                    // The tail follows the head by 0.35 of the path, so the tracer first grows out
                    // of the muzzle and then travels as a streak of fixed length.
                    c.draw_line(e * std::max(0.0f, t - 0.35f), e * t,
                                Color(1.0f, 0.85f, 0.4f, 0.95f), 1.5f);
                },
                9);
            FxSparks::burst(parent, src + aim * 6, hex("ffd070"), 3, 40, 0.12f);
            FxSparks::burst(parent, to, hex("c8b8a0"), 2, 30, 0.25f, true);
        });
    }
    return n;
}

void BossFx::_grenade_arc(Node* parent, Node* ground, Vec2 src, Vec2 dst, int64_t tiles,
                          double delay) {
    _ran("_grenade_arc");
    const Vec2 d = dst - src;
    AbilityStyles::_node(
        parent, src, 0.45,
        [d](FxNode& c, float t) {
            // The arc peaks 60 px above the straight line at t = 0.5 and comes back to it at dst.
            const Vec2 p = d * t - Vec2(0, 240.0f * t * (1 - t));
            c.draw_circle(p, 3.5f, hex("1b1a1f"));
            c.draw_circle(p, 2.5f, hex("5a6a58"));
        },
        9, delay);
    // The smoke opens once the start delay and the 0.45 s flight are over, so this sum has to
    // follow the node's life above.
    AbilityStyles::_later(parent, delay + 0.45, [parent, ground, dst, tiles] {
        GrenadeFx::blast(parent, ground, dst, "smoke", static_cast<double>(tiles), 2.0,
                         Color(0.6f, 0.7f, 0.85f));
    });
}

void BossFx::_element_breath(Node* parent, Vec2 src, Vec2 dst, Color color, double delay) {
    _ran("_element_breath");
    const Vec2 d = dst - src;
    const Vec2 side = normal(d);
    AbilityStyles::_node(
        parent, src, 0.45,
        [d, side, color](FxNode& c, float t) {
            for (int k = 0; k < 10; ++k) {
                // Puff k starts 0.05 * k behind the first. The factor 1.6 lets even the last one
                // arrive: the first is at dst at t = 0.625 and the tenth at about t = 0.91. The
                // sideways offset depends only on k and distance, so no random values are needed.
                const float f = std::clamp(1.6f * t - 0.05f * k, 0.0f, 1.0f);
                c.draw_circle(d * f + side * (6.0f * std::sin(1.7f * k) * f), 2 + 5 * f,
                              color.with_alpha(0.75f * (1 - 0.6f * t)));
            }
        },
        8, delay);
}
