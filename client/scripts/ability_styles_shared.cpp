// The drawing routines that several ability styles, and the boss effects, share: the ground
// shock with its cracks, bubbles, the soft floor ring, rising icons and their icon set, stars,
// glows, steam, embers, insects, thrown-up icons, the dome, the wall of posts and the heavy
// chop. t runs 0..1 over a node's life; s = t x life.
#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <utility>

#include "client/scripts/ability_style_kit.h"
#include "client/scripts/ability_styles.h"
#include "client/scripts/fx_sparks.h"
#include "engine/core/random.h"

namespace {

using S = AbilityStyles;
using namespace ability_style_kit;
// Shows each effect as short-lived nodes whose painter is handed a canvas and t at every repaint.
// A typical routine reports its name through _ran, rolls its random values once and passes _node a
// lambda that holds them by value, so a repaint moves the same shapes instead of rolling new ones.
// The crack patterns work the other way: they are rebuilt at every paint from a fixed seed.
// Painters run after the routine has returned, so they must not refer to its locals or arguments.
// Spark bursts are started beside the nodes, at once or, in the heavy chop, after a delay.
constexpr float PI = std::numbers::pi_v<float>;
constexpr Vec2 BODY = AbilityStyles::BODY;
const Color WHITE(1, 1, 1, 1);
const Color DARK(0.1f, 0.1f, 0.12f, 1);

// The count goes to draw_arc unchanged as a number of segments, so 6 gives a hexagon and 8 an
// octagon.
void ring(FxNode& c, Vec2 at, float r, Color color, float width, int points) {
    c.draw_arc(at, r, 0.0f, 2.0f * PI, points, color, width);
}
// A square of a side centred on a point.
void square(FxNode& c, Vec2 centre, float side, Color color) {
    c.draw_rect(Rect2(centre - Vec2(side, side) * 0.5f, {side, side}), color);
}

// The floor cracks of a shock: 8 from the centre, 4 segments each, drawn flattened to half
// height. The generator is seeded anew at every paint, so the pattern never flickers.
std::vector<std::vector<Vec2>> quake_cracks(float radius) {
    // The number and order of draws from this generator fix the pattern: one for the heading and
    // four for the bends of each crack. The radius takes no part in the draws, so it only scales
    // the same picture.
    Random rng(11);
    std::vector<std::vector<Vec2>> cracks;
    for (int k = 0; k < 8; ++k) {
        // Headings lie 45 degrees apart and stray by at most 0.2 rad, so neighbouring cracks keep
        // at least 0.38 rad between their headings.
        const float heading =
            static_cast<float>(k) * PI / 4.0f + static_cast<float>(rng.range(-0.2, 0.2));
        Vec2 p;
        std::vector<Vec2> pts{{0, 0}};
        for (int seg = 0; seg < 4; ++seg) {
            // Each bend is taken from the crack's own heading and not from the previous segment,
            // so a crack zigzags but never curls back. At radius 32 a step is 7.04 px, and four
            // steps reach at most 28.2 px before flattening.
            p += Vec2::from_angle(heading + static_cast<float>(rng.range(-0.4, 0.4))) *
                 (0.22f * radius);
            // Only the stored copy is halved in height. Halving p itself would flatten the earlier
            // steps again at each new segment.
            pts.push_back({p.x, 0.5f * p.y});
        }
        cracks.push_back(std::move(pts));
    }
    return cracks;
}

// The fan of cracks under a heavy chop, seeded like the shock's.
std::vector<std::vector<Vec2>> chop_cracks() {
    Random rng(7);
    const float len = std::sqrt(20.0f);
    std::vector<std::vector<Vec2>> cracks;
    for (int k = 0; k < 4; ++k) {
        // The offsets are -1.35, -0.45, 0.45 and 1.35 rad around straight up, since y grows
        // downwards.
        const float heading = -PI / 2.0f + (static_cast<float>(k) - 1.5f) * 0.9f;
        Vec2 p;
        std::vector<Vec2> pts{{0, 0}};
        for (int seg = 0; seg < 4; ++seg) {
            p += Vec2::from_angle(heading + static_cast<float>(rng.range(-0.5, 0.5))) * len;
            // Later points are shifted down by 3 px while the first stays at the origin. For k = 1
            // without a bend, the heading is -2.02, p becomes (-1.9, -4.0) and the stored point is
            // (-1.9, 1.0).
            pts.push_back({p.x, 0.5f * p.y + 3.0f});
        }
        cracks.push_back(std::move(pts));
    }
    return cracks;
}

// A second layer may go while a follow-up waits: only one still standing is drawn on.
struct Guarded {
    Node* node = nullptr;
    std::weak_ptr<void> life;
    Node* get() const {
        // The watch is tested before the node is touched, because the pointer may dangle once the
        // watch has expired. A node that is queued for deletion counts as gone too.
        return node && !life.expired() && !node->is_queued_for_deletion() ? node : nullptr;
    }
};
// A null node gives an empty guard, whose get() returns null, so callers need no check of their
// own.
Guarded guard(Node* node) {
    return node ? Guarded{node, node->lifetime().watch()} : Guarded{};
}

}  // namespace

std::vector<std::vector<Vec2>> AbilityStyles::_quake_cracks(float radius) {
    return quake_cracks(radius);
}

std::vector<std::vector<Vec2>> AbilityStyles::_chop_cracks() {
    return chop_cracks();
}

// Sparks and ring go on the parent, the cracks on the separate ground layer. Without a ground
// layer the shock still shows, only without cracks.
void AbilityStyles::_quake(Node* parent, Node* ground, Vec2 at, float radius, Color color) {
    _ran("_quake");
    FxSparks::burst(parent, at + Vec2(0, 6), hex("8a8070"), 14, 90, 0.5f, true);
    FxSparks::ring(parent, at + Vec2(0, 4), color.lightened(0.3f), 1.2f * radius, 0.4f);
    if (!ground) return;
    // The painter holds just the radius and asks quake_cracks for the points at each paint, which
    // relies on that function giving the same result every time.
    _node(
        ground, at + Vec2(0, 8), 2.5,
        [radius](FxNode& c, float t) {
            const Color crack(0.12f, 0.1f, 0.08f, 0.75f * fade3(t));
            for (const auto& pts : quake_cracks(radius))
                c.draw_polyline(pts, crack, 1.0f);
        },
        1);
}

void AbilityStyles::_bubbles(Node* parent, Vec2 at, float radius, Color color, double life) {
    _ran("_bubbles");
    struct Bubble {
        Vec2 spot;
        float phase;
    };
    // Spots and phases are rolled here and copied into the painter. Rolled inside it, the bubbles
    // would jump at every repaint.
    std::vector<Bubble> bubbles;
    for (int k = 0; k < 10; ++k)
        bubbles.push_back({{rnd(-radius, radius), rnd(-0.4f * radius, 0.4f * radius)}, rnd(0, 1)});
    // The span turns t back into seconds, so the bubbling keeps its pace of 0.9 cycles a second
    // whatever the life is; a longer life shows more cycles, not slower ones.
    const float span = static_cast<float>(FxNode::safe_seconds(life));
    const Color light = color.lightened(0.3f);
    _node(
        parent, at, life,
        [bubbles, span, light](FxNode& c, float t) {
            const float s = t * span;
            for (const Bubble& b : bubbles) {
                // Each bubble restarts at its spot when its cycle wraps. With s = 1 and phase 0.5
                // the sum is 1.4 and cyc 0.4: the bubble is 5.6 px up, 1.6 px in radius and at 0.6
                // of its strength.
                const float cyc = frac(0.9f * s + b.phase);
                ring(c, b.spot + Vec2(0, -14.0f * cyc), 1.0f + 1.5f * cyc,
                     light.with_alpha((1.0f - cyc) * fade4(t)), 1.0f, 8);
            }
        },
        8);
}

void AbilityStyles::_ring_soft(Node* parent, Vec2 at, float radius, Color color) {
    _ran("_ring_soft");
    _node(
        parent, at + Vec2(0, 6), 0.7,
        [radius, color](FxNode& c, float t) {
            const float out = 1.0f - t;
            // The growth slows towards the end: at t = 0.5 the ring already has 75 % of its
            // radius, while its line has faded to 0.4 alpha.
            const float r = radius * (1.0f - out * out);
            // The squash holds for what is drawn until unsquash, so the two calls must stay paired
            // around the disc and the ring.
            squash(c, 0.5f);
            c.draw_circle({0, 0}, r, color.with_alpha(0.12f * out));
            ring(c, {0, 0}, r, color.with_alpha(0.8f * out), 2.0f, 40);
            unsquash(c);
        },
        1);
}

void AbilityStyles::_rising(Node* parent, const std::vector<Vec2>& points, std::string_view icon,
                            Color color, int count) {
    _ran("_rising");
    // The painter runs long after this call, when the characters behind the view may be gone, so
    // it gets a string of its own.
    const std::string name(icon);
    for (Vec2 p : points) {
        // One node is made for each icon at each point: 3 points with a count of 4 give 12 nodes.
        // A count of zero or less, or an empty list, draws nothing.
        for (int k = 0; k < count; ++k) {
            const Vec2 at = p + Vec2(rnd(-10, 10), rnd(-3, 3)) + Vec2(0, -6);
            const float kf = static_cast<float>(k);
            _node(
                parent, at, 1.0,
                [name, color, kf](FxNode& c, float t) {
                    // The icon stays at full strength until t = 0.6 and then fades evenly to
                    // nothing.
                    const Color a = color.with_alpha(std::min(1.0f, 2.5f * (1.0f - t)));
                    _icon(c, {2.0f * std::sin(5.0f * t + kf), -24.0f * t}, name, a);
                },
                9, 0.13 * k);
        }
    }
}

// Draws one icon around p on a canvas that is already being painted, so it belongs inside a
// painter and creates no node. A name that matches no branch draws nothing.
void AbilityStyles::_icon(FxNode& c, Vec2 p, std::string_view icon, Color color) {
    const float alpha = color.a;
    // Parts with a fixed colour take the alpha of the given colour, so that a cup's coffee or a
    // hammer's handle fades along with the rest.
    auto tint = [alpha](float r, float g, float b) { return Color(r, g, b, alpha); };
    const Color dark = DARK.with_alpha(alpha);
    auto rect = [&c, p](float x, float y, float w, float h, Color col) {
        c.draw_rect(Rect2(p + Vec2(x, y), {w, h}), col);
    };
    if (icon == "plus") {
        rect(-1.5f, -4.5f, 3, 9, color);
        rect(-4.5f, -1.5f, 9, 3, color);
    } else if (icon == "gear") {
        c.draw_circle(p, 3.5f, color);
        for (int k = 0; k < 6; ++k)
            square(c, p + Vec2::from_angle(static_cast<float>(k) * PI / 3.0f) * 4.0f, 2.0f, color);
        // The dark hole has to come after the disc, which would otherwise cover it.
        c.draw_circle(p, 1.3f, dark);
    } else if (icon == "cup") {
        rect(-3, -2, 6, 5, color);
        c.draw_arc(p + Vec2(3.5f, 0.5f), 1.8f, -PI / 2.0f, PI / 2.0f, 6, color, 1.0f);
        rect(-3, -2, 6, 1, tint(0.35f, 0.2f, 0.1f));
    } else if (icon == "chili") {
        c.draw_polyline({p + Vec2(-3, -2), p + Vec2(0, 1), p + Vec2(3, 4)}, color, 2.5f);
        rect(-4, -4, 2, 2, tint(0.3f, 0.7f, 0.2f));
    } else if (icon == "meat") {
        c.draw_circle(p + Vec2(-1, -1), 3.0f, color);
        c.draw_line(p + Vec2(1, 1), p + Vec2(4, 4), tint(0.95f, 0.92f, 0.85f), 1.5f);
    } else if (icon == "leaf") {
        c.draw_polygon({p + Vec2(0, -4), p + Vec2(3, 0), p + Vec2(0, 4), p + Vec2(-3, 0)}, color);
        c.draw_line(p + Vec2(0, -3), p + Vec2(0, 4), dark, 1.0f);
    } else if (icon == "syringe") {
        rect(-4, -1, 6, 2, tint(0.9f, 0.95f, 1.0f));
        rect(-3, -1, 3, 2, color);
        c.draw_line(p + Vec2(2, 0), p + Vec2(5, 0), tint(0.7f, 0.75f, 0.8f), 1.0f);
    } else if (icon == "dna") {
        for (int k = 0; k < 4; ++k) {
            const float y = -4.0f + 2.5f * static_cast<float>(k);
            // The half widths are 3.0, 1.6, -1.2 and -3.0. A negative one merely swaps the ends of
            // the rung, so the widths narrow and widen again like a twisted ladder.
            const float x = 3.0f * std::cos(static_cast<float>(k));
            c.draw_line(p + Vec2(-x, y), p + Vec2(x, y), color, 1.0f);
        }
    } else if (icon == "needle") {
        c.draw_line(p + Vec2(-4, 3), p + Vec2(4, -3), tint(0.85f, 0.88f, 0.92f), 1.0f);
        c.draw_arc(p + Vec2(-1, 2), 3.0f, 0.0f, PI, 6, color, 1.0f);
    } else if (icon == "hammer") {
        rect(-4, -4, 8, 3, color);
        rect(-0.5f, -1, 1.5f, 6, tint(0.55f, 0.35f, 0.2f));
    } else if (icon == "bolt") {
        c.draw_circle(p, 2.5f, color);
        rect(-1, -1, 2, 2, dark);
    } else if (icon == "star") {
        _star(c, p, 3.0f, color);
    }
}

void AbilityStyles::_star(FxNode& c, Vec2 p, float r, Color color) {
    c.draw_line(p + Vec2(-r, 0), p + Vec2(r, 0), color, 1.0f);
    c.draw_line(p + Vec2(0, -r), p + Vec2(0, r), color, 1.0f);
    square(c, p, 1.0f, WHITE);
}

void AbilityStyles::_stars(Node* parent, Vec2 at, Color color, double life) {
    _ran("_stars");
    _node(
        parent, at + Vec2(0, -24), life,
        [color](FxNode& c, float t) {
            for (int k = 0; k < 3; ++k) {
                // The angle covers three full turns over the life, so a longer life makes the
                // stars circle more slowly. The three keep 120 degrees apart on an ellipse of 9 by
                // 3 px.
                const float a = 6.0f * PI * t + static_cast<float>(k) * 2.0f * PI / 3.0f;
                _star(c, {9.0f * std::cos(a), 3.0f * std::sin(a)}, 2.5f,
                      color.with_alpha(fade4(t)));
            }
        },
        9);
}

void AbilityStyles::_glow(Node* parent, const std::vector<Vec2>& points, Color color, double life) {
    _ran("_glow");
    for (Vec2 p : points) {
        _node(
            parent, p + Vec2(0, -8), life,
            [color](FxNode& c, float t) {
                // The bell is 0 at both ends and 1 in the middle, so the glow swells and dies
                // without a separate fade.
                const float bell = std::sin(PI * t);
                c.draw_circle({0, 0}, 14.0f, color.with_alpha(0.18f * bell));
                c.draw_circle({0, 0}, 9.0f, color.with_alpha(0.12f * bell));
                for (int k = 0; k < 4; ++k) {
                    const float a = 5.0f * t + static_cast<float>(k) * PI / 2.0f;
                    // The dots circle on a flat ellipse whose centre climbs from 6 px below the
                    // node to 6 px above it.
                    c.draw_circle({11.0f * std::cos(a), 4.0f * std::sin(a) + 6.0f - 12.0f * t},
                                  1.0f, WHITE.with_alpha(0.8f * bell));
                }
            },
            6);
    }
}

void AbilityStyles::_steam(Node* parent, Vec2 at, double life) {
    _ran("_steam");
    const float span = static_cast<float>(FxNode::safe_seconds(life));
    _node(
        parent, at, life,
        [span](FxNode& c, float t) {
            const float s = t * span;
            for (int k = 0; k < 5; ++k) {
                const float kf = static_cast<float>(k);
                // The offsets of 0.2 spread the five puffs evenly over one cycle of 1.25 s, so
                // that the column looks unbroken when one of them starts again at the bottom.
                const float cyc = frac(0.8f * s + 0.2f * kf);
                c.draw_circle(
                    {(kf - 2.0f) * 5.0f + 3.0f * std::sin(6.0f * cyc + kf), -4.0f - 22.0f * cyc},
                    2.0f + 3.0f * cyc, Color(0.95f, 0.95f, 0.95f, 0.35f * (1.0f - cyc) * fade4(t)));
            }
        },
        8);
}

// Reports nothing itself: the trace shows one _steam for each point.
void AbilityStyles::_steam_on(Node* parent, const std::vector<Vec2>& points) {
    for (Vec2 p : points)
        _steam(parent, p + Vec2(0, -10), 1.2);
}

void AbilityStyles::_embers(Node* parent, Vec2 at, double life) {
    _ran("_embers");
    struct Ember {
        float x;
        float phase;
    };
    std::vector<Ember> embers;
    for (int k = 0; k < 16; ++k)
        embers.push_back({rnd(-16, 16), rnd(0, 1)});
    const float span = static_cast<float>(FxNode::safe_seconds(life));
    _node(
        parent, at, life,
        [embers, span](FxNode& c, float t) {
            const float s = t * span;
            for (const Ember& e : embers) {
                // An ember climbs 34 px per cycle while its green falls from 0.9 to 0.6, which
                // shifts it from yellow to orange as it dims.
                const float cyc = frac(0.7f * s + e.phase);
                c.draw_rect(Rect2({e.x + 2.0f * std::sin(8.0f * cyc), -34.0f * cyc}, {1, 1}),
                            Color(1.0f, 0.6f + 0.3f * (1.0f - cyc), 0.2f, (1.0f - cyc) * fade3(t)));
            }
        },
        8);
    // This burst fires once at the start and does not depend on the given life.
    FxSparks::burst(parent, at + BODY, hex("ffc040"), 12, 110, 0.3f);
}

void AbilityStyles::_swarm(Node* parent, Vec2 at, Color color, double life, int count,
                           float spread) {
    _ran("_swarm");
    struct Insect {
        float start;
        float speed;
        float f;
    };
    std::vector<Insect> insects;
    // A negative count becomes 0 and a large one 64. With 0 the node is still made and simply
    // draws no insects.
    for (int k = 0; k < std::clamp(count, 0, MAX_INSECTS); ++k)
        insects.push_back({rnd(0, 2.0f * PI), rnd(4, 9), rnd(0.5f, 1.0f)});
    const float span = static_cast<float>(FxNode::safe_seconds(life));
    // An infinite or undefined spread would spoil every position computed from it, so the default
    // replaces it.
    if (!std::isfinite(spread)) spread = 14.0f;
    _node(
        parent, at + Vec2(0, -10), life,
        [insects, span, color, spread](FxNode& c, float t) {
            const float s = t * span;
            // Fades in over the first eighth of the life and out over the last quarter.
            const float fade = std::min({1.0f, 8.0f * t, 4.0f * (1.0f - t)});
            for (const Insect& in : insects) {
                const float a = in.start + in.speed * s;
                // The height runs 1.7 times as fast as the width, so an insect weaves through
                // crossing loops instead of following one ellipse.
                const Vec2 p{spread * in.f * std::cos(a),
                             0.6f * spread * in.f * std::sin(1.7f * a)};
                c.draw_rect(Rect2(p, {1.5f, 1.5f}), color.with_alpha(fade));
                c.draw_rect(Rect2(p + Vec2(-0.5f, -1.0f), {1, 1}), WHITE.with_alpha(0.5f * fade));
            }
        },
        9);
}

void AbilityStyles::_impact_icons(Node* parent, Vec2 at, Color color, std::string_view icon) {
    _ran("_impact_icons");
    FxSparks::burst(parent, at + BODY, color.lightened(0.3f), 6, 90, 0.25f);
    const std::string name(icon);
    // Only the star keeps the caller's colour. Other icons are drawn in grey, and the colour then
    // shows in the burst alone.
    const Color tint = icon == "star" ? color : hex("c8ccd2");
    for (int k = 0; k < 3; ++k) {
        // With y pointing down, this range lies in the upper half and stays 18 degrees clear of
        // the horizontal, so that each icon is thrown upwards first.
        const Vec2 dir = Vec2::from_angle(rnd(-0.9f * PI, -0.1f * PI));
        _node(
            parent, at + BODY, 0.6,
            [dir, name, tint](FxNode& c, float t) {
                // The straight throw is linear in t and the fall quadratic. An icon thrown
                // straight up is 3.5 px above its start at t = 0.5 and 8 px below it at t = 1.
                _icon(c, dir * (22.0f * t) + Vec2(0, 30.0f * t * t), name,
                      tint.with_alpha(1.0f - t));
            },
            9);
    }
}

void AbilityStyles::_dome(Node* parent, Vec2 at, Color color, bool big) {
    _ran("_dome");
    const float r = big ? 20.0f : 16.0f;
    _node(
        parent, at + Vec2(0, 4), 1.4,
        [r, color](FxNode& c, float t) {
            const float grow = std::min(1.0f, 5.0f * t);
            const float a = fade3(t);
            // The dome rises during the first fifth of the life to 1.3 times its radius: 20.8 px
            // for the small one, 26 px for the big one.
            const float h = 1.3f * r * grow;
            squash(c, 0.4f);
            ring(c, {0, 0}, r, color.with_alpha(0.5f * a), 1.0f, 28);
            // Ends the flattening before the dome is drawn, as the dome has its own height in h.
            unsquash(c);
            std::vector<Vec2> dome;
            for (int k = 0; k <= 16; ++k) {
                // The angle runs from the left end over the top to the right end; the sine is
                // negative there, which means upwards.
                const float b = PI + static_cast<float>(k) * PI / 16.0f;
                dome.push_back({r * std::cos(b), h * std::sin(b)});
            }
            // At t = 0 all points lie on one line and enclose no area, so the fill is left out;
            // the outline can still be drawn.
            if (h > 0.0f) c.draw_polygon(dome, color.with_alpha(0.14f * a));
            c.draw_polyline(dome, color.with_alpha(0.85f * a), 1.5f);
            const float x = -r + 2.0f * r * frac(1.8f * t);
            // Finds the dome's edge above x, so that the moving line ends on the outline. The max
            // keeps rounding at x = -r from putting a negative number under the root.
            const float top = -h * std::sqrt(std::max(0.0f, 1.0f - (x / r) * (x / r)));
            c.draw_line({x, top}, {x, 0}, WHITE.with_alpha(0.5f * a), 1.0f);
            for (int k = 0; k < 6; ++k) {
                const float kf = static_cast<float>(k);
                ring(c,
                     {0.55f * r * std::cos(1.1f * kf),
                      -h * (0.3f + 0.1f * static_cast<float>(k % 3))},
                     3.0f, color.with_alpha(0.5f * a * (0.5f + 0.5f * std::sin(12.0f * t + kf))),
                     1.0f, 6);
            }
        },
        7);
}

void AbilityStyles::_wall(Node* parent, Vec2 at, float radius, Color color, bool water) {
    _ran("_wall");
    _node(
        parent, at, 1.6,
        [radius, color, water](FxNode& c, float t) {
            const float up = std::min(1.0f, 4.0f * t);
            const float a = fade3(t);
            for (int k = 0; k < 14; ++k) {
                const float kf = static_cast<float>(k);
                const float ang = kf * 2.0f * PI / 14.0f;
                // The 14 posts stand on an ellipse inside the given radius: 19.2 by 9.6 px for a
                // radius of 32.
                const Vec2 b{0.6f * radius * std::cos(ang), 0.3f * radius * std::sin(ang)};
                float h = 14.0f * up;
                if (water) {
                    // Each column sways by up to 15 % of its height, with its own phase, so the
                    // crest ripples around the ring.
                    h *= 1.0f + 0.15f * std::sin(18.0f * t + kf);
                    c.draw_line(b, b + Vec2(0, -h), color.with_alpha(0.7f * a), 5.0f);
                    c.draw_line(b + Vec2(-1, 0), b + Vec2(-1, -h), WHITE.with_alpha(0.45f * a),
                                1.0f);
                    c.draw_circle(b + Vec2(0, -h), 2.5f, Color(0.9f, 0.97f, 1.0f, 0.8f * a));
                } else {
                    const Rect2 post(b + Vec2(-4, -h), {8, h});
                    c.draw_rect(post, color.with_alpha(0.35f * a));
                    c.draw_rect(post, color.with_alpha(0.9f * a), false, 1.0f);
                    c.draw_line(b + Vec2(-3, -h / 2), b + Vec2(3, -h / 2),
                                WHITE.with_alpha(0.7f * a), 1.0f);
                }
            }
        },
        6);
    if (water) FxSparks::burst(parent, at, hex("bfe6ff"), 16, 110, 0.5f, true);
}

void AbilityStyles::_heavy_chop(Node* parent, Node* ground, Vec2 at, Color color, bool cracks) {
    _ran("_heavy_chop");
    _node(
        parent, at + BODY, 0.28,
        [color](FxNode& c, float t) {
            // The blade finishes its arc at t = 0.4, about 0.11 s in, which is close to the impact
            // scheduled below at 0.1 s.
            const float sweep = std::min(1.0f, 2.5f * t);
            const float out = 1.0f - t;
            c.draw_arc({0, 0}, 15.0f, -2.6f, -2.6f + 2.8f * sweep, 18, color.with_alpha(out), 4.0f);
            c.draw_arc({0, 0}, 12.0f, -2.6f, -2.6f + 2.8f * sweep, 18, WHITE.with_alpha(0.8f * out),
                       1.5f);
        },
        8);
    // The delay is tied to the parent and knows nothing of the ground layer, which may be freed in
    // the meantime. The guard is therefore taken now and asked again inside the callback.
    const Guarded floor = guard(ground);
    _later(parent, 0.1, [parent, floor, at, color, cracks] {
        FxSparks::burst(parent, at + Vec2(0, 8), hex("b8ae98"), 8, 50, 0.4f, true);
        FxSparks::burst(parent, at + BODY, color.lightened(0.4f), 5, 90, 0.2f);
        Node* g = floor.get();
        // Dust and sparks come before this test, so they show even if cracks are not wanted or the
        // ground layer has gone.
        if (!cracks || !g) return;
        _node(
            g, at + Vec2(0, 10), 2.5,
            [](FxNode& c, float t) {
                const Color crack(0.1f, 0.08f, 0.06f, 0.7f * fade3(t));
                for (const auto& pts : chop_cracks())
                    c.draw_polyline(pts, crack, 1.0f);
            },
            1);
    });
}
