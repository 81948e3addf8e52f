/*
 * Shows a creature's attack by its style, as a strip of art where there is one and otherwise as
 * shapes drawn by code. attack looks up the style's row, plays its strip through CombatFx and
 * stops there, except for the zap, which goes on to _draw. _draw spawns painters through _node and
 * adds particles from FxSparks. The painters run after _draw has returned, so they capture their
 * values by copy, and they shape and fade each figure from t, the part of its life that has
 * passed.
 */
#include "client/scripts/creature_fx.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "client/core/game_data.h"
#include "client/scripts/actor_fx.h"
#include "client/scripts/combat_fx.h"
#include "client/scripts/fx_sparks.h"
#include "engine/core/random.h"

namespace {

constexpr float PI = std::numbers::pi_v<float>;

constexpr Color hex(uint32_t v) {
    return Color::from_rgba8((v >> 16) & 0xff, (v >> 8) & 0xff, v & 0xff);
}

Vec2 unit(Vec2 v) {
    // A zero vector cannot be normalized, so an attacker standing on its target aims to the right.
    return v.length_squared() > 0.0f ? v.normalized() : Vec2(1.0f, 0.0f);
}

}  // namespace

const CreatureFx::Strip& CreatureFx::strip_of(std::string_view style) {
    for (const Strip& s : STRIPS)
        if (s.style == style) return s;
    // An unknown style takes the first row, and attack then draws by that row's style rather than
    // by the name it was given.
    return STRIPS[0];
}

void CreatureFx::_node(Node* parent, Vec2 pos, double seconds, FxNode::Painter painter,
                       double delay) {
    FxNode::spawn(parent, pos, seconds, std::move(painter), Z, delay);
}

void CreatureFx::attack(Node* parent, Node* /*ground*/, std::string_view style, Vec2 from, Vec2 to,
                        bool big) {
    if (!parent) return;
    const float k = big ? BIG : 1.0f;
    const Vec2 at = to + BODY;
    // Both ends are shifted by the same BODY when drawn, so the direction can be taken from the
    // unshifted points.
    const Vec2 dir = unit(to - from);
    const Strip& strip = strip_of(style);
    if (GameData::instance().art("fx", strip.file)) {
        switch (strip.placement) {
            case Placement::TARGET:
                // Of the strips, only a big slam is enlarged; `big` otherwise shows in the shapes
                // that _draw scales by k.
                CombatFx::play(parent, strip.file, at, Z, {},
                               big && strip.style == "slam" ? 2.0f : 1.0f);
                break;
            case Placement::AIM:
                // The strip starts at the attacker, 6 px along the aim, while the other placements
                // put it on the target.
                CombatFx::play(parent, strip.file, from + BODY + dir * 6.0f, Z, dir);
                break;
            case Placement::TARGET_AIM:
                CombatFx::play(parent, strip.file, at, Z, dir);
                break;
        }
        // The zap's bolt belongs to it even over its strip.
        if (strip.style != "zap") return;
    }
    _draw(parent, strip.style, from, to, k);
}

void CreatureFx::_draw(Node* parent, std::string_view style, Vec2 from, Vec2 to, float k) {
    const Vec2 at = to + BODY;
    const Vec2 dir = unit(to - from);
    const float angle = dir.angle();
    const Vec2 src = from + BODY;
    if (style == "claw") {
        // Three scratches lie side by side, at -4, 0 and 4 px times k, and start 0.05 s apart, so
        // they appear one after another.
        for (int n = 0; n < 3; ++n) {
            const Vec2 shift(static_cast<float>(n - 1) * 4.0f * k, 0.0f);
            const float width = k > 1.0f ? 1.5f : 1.0f;
            _node(
                parent, at + shift, 0.3,
                [k, width](FxNode& c, float t) {
                    const Vec2 a = Vec2(-5, -7) * k;
                    // The scratch reaches full length at t = 0.25 and spends the rest of its life
                    // fading.
                    const Vec2 b = a + (Vec2(5, 7) * k - a) * std::min(1.0f, t / 0.25f);
                    c.draw_line(a, b, Color(1, 1, 1, 1 - t), width);
                    c.draw_line(a + Vec2(1, 0), b + Vec2(1, 0),
                                Color(0.85f, 0.15f, 0.15f, 0.7f * (1 - t)), 1.0f);
                },
                n * 0.05);
        }
    } else if (style == "peck" || style == "sting") {
        const bool peck = style == "peck";
        const float back = peck ? 10.0f : 12.0f;
        _node(parent, at, peck ? 0.18 : 0.25, [dir, back, k, peck](FxNode& c, float t) {
            // The tip starts `back` pixels short of the target, arrives at t = 1/3 and stays there
            // while it fades.
            const Vec2 tip = dir * (-back * (1.0f - std::min(1.0f, t * 3.0f)));
            if (peck) {
                const Vec2 side = dir.orthogonal() * (2.0f * k);
                c.draw_polygon({tip + dir * (4.0f * k), tip + side, tip - side},
                               Color(0.95f, 0.8f, 0.25f, 1 - t));
            } else {
                c.draw_line(tip - dir * (6.0f * k), tip, Color(0.2f, 0.18f, 0.15f, 1 - t), 1.5f);
                c.draw_circle(tip, 1.5f * k, Color(0.6f, 0.95f, 0.3f, 1 - t));
            }
        });
        if (peck) {
            FxSparks::burst(parent, at, hex(0xe8e4dc), 3, 50.0f, 0.3f, true);
        } else {
            FxSparks::burst(parent, at, hex(0x8ee04a), 4, 40.0f, 0.35f);
        }
    } else if (style == "pinch") {
        _node(parent, at, 0.3, [k](FxNode& c, float t) {
            const float shut = std::min(1.0f, 4.0f * t);
            // The claws close from 8 to 1, times k, by t = 0.25 and then stay shut.
            const float gap = (8.0f + (1.0f - 8.0f) * shut) * k;
            const Color col(0.9f, 0.4f, 0.25f, 1 - t);
            c.draw_arc({-gap, 0}, 6.0f * k, -0.9f, 0.9f, 8, col, 2.0f);
            c.draw_arc({gap, 0}, 6.0f * k, PI - 0.9f, PI + 0.9f, 8, col, 2.0f);
        });
    } else if (style == "gore") {
        _node(parent, at, 0.3, [k, angle](FxNode& c, float t) {
            c.draw_arc({}, 9.0f * k, angle - 1.2f, angle + 1.2f, 12, Color(1, 0.95f, 0.85f, 1 - t),
                       2.0f);
            for (int n = 0; n < 5; ++n) {
                // Five rays fan out around the aim at -0.7, -0.35, 0, 0.35 and 0.7 radians, and
                // their outer ends move outward with t.
                const Vec2 d = Vec2::from_angle(angle + static_cast<float>(n - 2) * 0.35f);
                c.draw_line(d * (5.0f * k), d * ((8.0f + 8.0f * t) * k),
                            Color(1, 0.9f, 0.7f, 1 - t), 1.0f);
            }
        });
        FxSparks::burst(parent, to + Vec2(0, 8), hex(0xb8ae98), 6, 50.0f, 0.4f, true);
    } else if (style == "slam") {
        FxSparks::ring(parent, to + Vec2(0, 6), Color(0.9f, 0.85f, 0.75f), 18.0f * k, 0.35f);
        // Size raises both the number of grains and their speed; an ordinary slam, with k = 1,
        // throws 8 at speed 70.
        FxSparks::burst(parent, to + Vec2(0, 8), hex(0x8a8070), static_cast<int>(8.0f * k),
                        70.0f * k, 0.45f, true);
        _node(parent, at, 0.2, [k](FxNode& c, float t) {
            c.draw_circle({}, (4.0f + 8.0f * t) * k, Color(1, 1, 0.9f, 0.6f * (1 - t)));
        });
    } else if (style == "tongue") {
        const Vec2 reach_to = at - src;
        _node(parent, src, 0.3, [reach_to](FxNode& c, float t) {
            // The reach is 0 at the start, full at t = 0.5 and 0 again at the end. The tongue is
            // drawn back by then, so its colours need no fade.
            const float reach = 1.0f - std::abs(2.0f * t - 1.0f);
            const Vec2 tip = reach_to * reach;
            c.draw_line({}, tip, Color(0.85f, 0.35f, 0.45f), 2.0f);
            c.draw_circle(tip, 2.5f, Color(0.95f, 0.45f, 0.55f));
        });
    } else if (style == "ghost") {
        _node(parent, at, 0.45, [k](FxNode& c, float t) {
            const float r = 14.0f * (1 - t) * k;
            for (int n = 0; n < 5; ++n) {
                // Five dots a fifth of a turn apart circle by 6 radians over the life while r
                // shrinks to 0, so they spiral into the target. The 0.6 below flattens the circle.
                const float a = static_cast<float>(n) * 2.0f * PI / 5.0f + 6.0f * t;
                c.draw_circle(Vec2(std::cos(a) * r, std::sin(a) * r * 0.6f), 2.5f * k,
                              Color(0.35f, 0.15f, 0.55f, 0.7f * (1 - t)));
            }
            c.draw_circle({}, 5.0f * t * k, Color(0.6f, 0.35f, 0.9f, 0.5f * (1 - t)));
        });
        FxSparks::burst(parent, at, hex(0xa070e0), 5, 50.0f, 0.4f);
    } else if (style == "reap") {
        _node(parent, at, 0.32, [k, angle](FxNode& c, float t) {
            // The sweep is complete at t = 0.4, having run from 2.2 radians before the aim to 0.4
            // past it.
            const float sweep = std::min(1.0f, 2.5f * t);
            const float start = angle - 2.2f;
            c.draw_arc({}, 14.0f * k, start, start + 2.6f * sweep, 18,
                       Color(0.25f, 0.1f, 0.35f, 0.9f * (1 - t)), 4.0f);
            c.draw_arc({}, 12.0f * k, start, start + 2.6f * sweep, 18,
                       Color(0.75f, 0.55f, 1.0f, 0.8f * (1 - t)), 1.0f);
        });
    } else if (style == "zap") {
        const Vec2 span = at - src;
        _node(parent, src, 0.25, [span](FxNode& c, float t) {
            // The same jags for every zap, re-drawn 30 times over its life.
            Random rng(static_cast<uint64_t>(30.0f * t));
            const Vec2 across = unit(span).orthogonal();
            std::vector<Vec2> points{{0, 0}};
            for (int n = 0; n < 6; ++n) {
                // The jags sit at 1/7 to 6/7 of the way. The two ends are added without a shift,
                // so the bolt meets both bodies exactly.
                const float f = static_cast<float>(n + 1) / 7.0f;
                points.push_back(span * f + across * static_cast<float>(rng.range(-4.0, 4.0)));
            }
            points.push_back(span);
            c.draw_polyline(points, Color(0.55f, 0.85f, 1.0f, 1 - t), 2.0f);
            c.draw_polyline(points, Color(1, 1, 1, 1 - t), 1.0f);
        });
        FxSparks::burst(parent, at, hex(0xa8e4ff), 8, 90.0f, 0.25f);
    } else if (style == "crystal") {
        // The scatter is drawn here and not in the painter, which would pick a new aim at every
        // redraw and make the shard jump.
        Random& rng = Random::shared();
        for (int n = 0; n < 3; ++n) {
            const Vec2 aim = at + Vec2(static_cast<float>(rng.range(-4.0, 4.0)),
                                       static_cast<float>(rng.range(-4.0, 4.0)));
            const Vec2 span = aim - src;
            _node(
                parent, src, 0.25,
                [span, k](FxNode& c, float t) {
                    // The shard moves evenly and arrives just as its node's life ends, so it is
                    // drawn at full strength throughout.
                    const Vec2 p = span * t;
                    const float s = 3.0f * k;
                    c.draw_polygon({p + Vec2(0, -s), p + Vec2(0.6f * s, 0), p + Vec2(0, s),
                                    p + Vec2(-0.6f * s, 0)},
                                   Color(0.55f, 0.95f, 0.9f));
                    c.draw_line(p + Vec2(0, -s), p + Vec2(0, 0.3f * s), Color(1, 1, 1, 0.8f), 1.0f);
                },
                n * 0.06);
        }
        // The shards arrive at 0.25, 0.31 and 0.37 s, so one burst at 0.3 s serves for all three.
        FxNode::later(parent, 0.3,
                      [parent, at] { FxSparks::burst(parent, at, hex(0x9ff0e8), 8, 80.0f, 0.3f); });
    } else if (style == "bat") {
        // A club swings the same size whoever holds it.
        _node(parent, at, 0.25, [angle](FxNode& c, float t) {
            // The swing is complete at t = 1/3, from 2 radians before the aim to 0.4 past it.
            const float sweep = std::min(1.0f, 3.0f * t);
            const float start = angle - 2.0f;
            c.draw_arc({}, 11.0f, start, start + 2.4f * sweep, 14, Color(0.55f, 0.35f, 0.2f, 1 - t),
                       3.0f);
            c.draw_arc({}, 9.0f, start, start + 2.4f * sweep, 14, Color(1, 1, 1, 0.6f * (1 - t)),
                       1.0f);
        });
    } else {
        // Any style without a branch above is drawn as two jaws that close from 9 to 1.5, times k,
        // by t = 0.25.
        _node(parent, at, 0.28, [k](FxNode& c, float t) {
            const float shut = std::min(1.0f, 4.0f * t);
            const float gap = (9.0f + (1.5f - 9.0f) * shut) * k;
            // The jaws stay opaque until t = 0.4 and then fade evenly: 0.5 at t = 0.7, 0 at the
            // end.
            const float a = 1.0f - std::max(0.0f, t - 0.4f) / 0.6f;
            const float w = 8.0f * k;
            const Color col(1, 1, 1, a);
            c.draw_arc({0, -gap}, w, 0.2f, PI - 0.2f, 10, col, 1.5f);
            c.draw_arc({0, gap}, w, PI + 0.2f, 2.0f * PI - 0.2f, 10, col, 1.5f);
            for (int n = 0; n < 4; ++n) {
                // Teeth stand at -0.6, -0.2, 0.2 and 0.6 of the jaw's radius; the lower ones are
                // moved 1 px right so that the rows do not line up.
                const float x = (-0.6f + 0.4f * static_cast<float>(n)) * w;
                c.draw_line({x, -gap + 1}, {x, -gap + 3.5f * k}, col, 1.0f);
                c.draw_line({x + 1, gap - 1}, {x + 1, gap - 3.5f * k}, col, 1.0f);
            }
        });
    }
}

void CreatureFx::install_hooks() {
    // This fills only the creature slot; CombatFx::install_hooks fills the others and leaves this
    // one alone, so both must be called.
    ActorFx::creature_attack = [](Node* parent, Node* ground, const std::string& style, Vec2 from,
                                  Vec2 to,
                                  bool big) { attack(parent, ground, style, from, to, big); };
}
