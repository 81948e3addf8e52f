/*
 * Turns an ability's effect record into short-lived painter nodes. play first cuts the record's
 * numbers and point lists to fixed limits, then tries an art strip, a named style and a generic
 * shape in that order. A known style shuts out the generic shape, while a strip does so only when
 * it is marked as the sole drawing. Each shape hands its node a lambda holding copies of what it
 * needs, so the painting does not depend on the caller's lists after play returns. Random values
 * are drawn while the nodes are being set up, not inside the painters, so a shape does not jitter
 * between frames.
 */
#include "client/scripts/ability_fx.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "client/core/game_data.h"
#include "client/scripts/ability_styles.h"
#include "client/scripts/combat_fx.h"
#include "engine/core/random.h"

namespace {

using S = AbilityStyles;
constexpr float PI = std::numbers::pi_v<float>;
const Color WHITE(1, 1, 1, 1);

float rnd(float lo, float hi) {
    return static_cast<float>(Random::shared().range(lo, hi));
}

// Keeps the first MAX_POINTS entries: 40 targets become 16. An empty list stays empty, because the
// fallback point differs from one use to the next.
std::vector<Vec2> bounded(const std::vector<Vec2>& list) {
    const size_t n = std::min(list.size(), AbilityFx::MAX_POINTS);
    return {list.begin(), list.begin() + static_cast<std::ptrdiff_t>(n)};
}

// The spots a strip plays at, by its "strip_at".
std::vector<Vec2> strip_spots(const std::string& at, Vec2 from, Vec2 center,
                              const std::vector<Vec2>& targets, const std::vector<Vec2>& allies) {
    if (at == "center") return {center};
    if (at == "target") return targets.empty() ? std::vector<Vec2>{center} : targets;
    if (at == "allies") return allies.empty() ? std::vector<Vec2>{from} : allies;
    // Any value not matched above, not just "caster", plays at the caster.
    return {from};
}

}  // namespace

void AbilityFx::play(Node* parent, const Json& fx, Vec2 from, Vec2 center,
                     const std::vector<Vec2>& targets_in, const std::vector<Vec2>& allies_in,
                     Node* ground) {
    if (!parent || !fx.is_object() || fx.empty()) return;
    const std::vector<Vec2> targets = bounded(targets_in);
    const std::vector<Vec2> allies = bounded(allies_in);
    const Color color = Color::from_hex(jstr(fx, "color", "#ffffff"), WHITE);
    const bool big = jint(fx, "big", 0) == 1;
    double tiles = jnum(fx, "radius", 1.0);
    // std::clamp hands a NaN straight back, so non-finite values are replaced before it. A radius
    // of 2.5 gives 80 px and one of 50 is cut to 8 tiles, 256 px.
    if (!std::isfinite(tiles)) tiles = 1.0;
    const float r = static_cast<float>(std::clamp(tiles, 0.0, MAX_TILES)) * TILE;

    const std::string strip = jstr(fx, "strip");
    // When the art is not there the whole block is skipped, "strip_only" included, so the style or
    // shape below still draws something.
    if (!strip.empty() && GameData::instance().art("fx", strip)) {
        S::_ran("strip");
        const Vec2 aim = jbool(fx, "strip_aim", false) ? center - from : Vec2();
        double lift = jnum(fx, "strip_y", -8.0);
        if (!std::isfinite(lift)) lift = -8.0;
        const float dy = static_cast<float>(std::clamp(lift, -MAX_STRIP_Y, MAX_STRIP_Y));
        // Clamped as a 64-bit value first, so a huge number in the record cannot wrap when
        // narrowed to int.
        const int z = static_cast<int>(std::clamp<int64_t>(jint(fx, "strip_z", 7), -100, 100));
        for (Vec2 spot : strip_spots(jstr(fx, "strip_at", "caster"), from, center, targets, allies))
            CombatFx::play(parent, strip, spot + Vec2(0, dy), z, aim);
        // Without this flag the strip is only a layer, and the style or generic shape is drawn as
        // well.
        if (jbool(fx, "strip_only", false)) {
            if (big) _flash(parent, from, color);
            return;
        }
    }

    // True means the style name was known, so "type" is read only for records whose style is not
    // in the catalogue. The flash is repeated here because this return skips the one further down.
    if (S::play(parent, ground, jstr(fx, "style"), fx, color, big, r, from, center, targets,
                allies)) {
        if (big) _flash(parent, from, color);
        return;
    }

    const std::string type = jstr(fx, "type");
    if (type == "shot") {
        // A count of zero or less leaves the loop unentered, so the division by n below never sees
        // zero.
        const int64_t n = std::clamp<int64_t>(jint(fx, "count", 1), 0, MAX_SHOTS);
        for (int64_t k = 0; k < n; ++k) {
            // Shots go round the targets in turn: five shots on two targets go to 0, 1, 0, 1, 0.
            const Vec2 aim =
                targets.empty() ? center : targets[static_cast<size_t>(k) % targets.size()];
            const Vec2 to = aim + Vec2(rnd(-5, 5), rnd(-8, 2));
            // The volley is spread over 0.6 s whatever its size: three shots start at 0, 0.2 and
            // 0.4 s, and 24 shots start 0.025 s apart. More shots make it denser, not longer.
            _shot(parent, from, to, color, 0.6 * static_cast<double>(k) / static_cast<double>(n),
                  big);
        }
    } else if (type == "beam") {
        _beam(parent, from, center, color);
    } else if (type == "slash") {
        for (Vec2 p : targets.empty() ? std::vector<Vec2>{center} : targets)
            _slash(parent, p, color, big);
    } else if (type == "burst") {
        // A burst is never smaller than 0.8 of a tile: a radius of 0.5 gives 16 px and is raised
        // to 25.6.
        _burst(parent, center, color, std::max(r, 25.6f), big);
    } else if (type == "ring") {
        _ring(parent, from, color, r, big);
        // Only the listed allies get crosses here; unlike the "heal" type there is no fallback to
        // the caster.
        if (jint(fx, "heal", 0) == 1) {
            for (Vec2 p : allies)
                _heal(parent, p, color);
        }
    } else if (type == "aura") {
        _aura(parent, from, color, big, 1.1);
    } else if (type == "heal") {
        for (Vec2 p : allies.empty() ? std::vector<Vec2>{from} : allies)
            _heal(parent, p, color);
    } else if (type == "cloud") {
        _cloud(parent, center, color, std::max(r, 32.0f), S::seconds_of(fx, 3.0));
    }

    // Also reached by an unknown type, which draws no shape but still flashes when the ability is
    // big.
    if (big) _flash(parent, from, color);
    if (type == "ring" || type == "aura") {
        for (Vec2 p : allies) {
            // An ally at exactly the caster's position is skipped; for "aura" that spot already
            // has the longer one.
            if (p != from) _aura(parent, p, color, false, 0.6);
        }
    }
}

// Two nodes make one shot: a 0.16 s tracer anchored at the shooter and a puff at the impact point.
// The puff starts 0.14 s after the tracer, just before it ends, so there is no gap between them.
// Changing the tracer's life means moving that offset too.
void AbilityFx::_shot(Node* parent, Vec2 from, Vec2 to, Color color, double delay, bool big) {
    S::_ran("_shot");
    const Vec2 d = to - from;
    const float w = big ? 3.0f : 2.0f;
    S::_node(
        parent, from, 0.16,
        [d, color, w](FxNode& c, float t) {
            // The tail trails the head by 35% of the path: at t = 0.5 the line runs from 0.15 to
            // 0.5 of it. The max keeps the tail from starting behind the shooter.
            c.draw_line(d * std::max(0.0f, t - 0.35f), d * t, color.with_alpha(0.9f), w);
            c.draw_circle(d * t, w, WHITE.with_alpha(0.95f));
        },
        Z, delay);
    S::_node(
        parent, to, 0.2,
        [color](FxNode& c, float t) {
            c.draw_circle({0, 0}, 3.0f + 6.0f * t, color.with_alpha(0.8f * (1.0f - t)));
        },
        Z, delay + 0.14);
}

void AbilityFx::_beam(Node* parent, Vec2 from, Vec2 to, Color color) {
    S::_ran("_beam");
    const Vec2 d = to - from;
    S::_node(parent, from, 0.35, [d, color](FxNode& c, float t) {
        const float out = 1.0f - t;
        // Swells and thins again: 1 px at the start, 8 px at half life, 1 px at the end.
        const float w = 7.0f * (1.0f - std::abs(2.0f * t - 1.0f)) + 1.0f;
        c.draw_line({0, 0}, d, color.with_alpha(0.85f * (1.0f - 0.6f * t)), w);
        c.draw_line({0, 0}, d, WHITE.with_alpha(0.6f * out), std::max(1.0f, 0.35f * w));
        for (int k = 0; k < 4; ++k) {
            // Four dots a quarter of the beam apart; dropping the whole part sends a dot that
            // passes the end back to the start. At t = 0.5 the second is at 1.05, drawn at 0.05.
            const float f = 1.6f * t + 0.25f * static_cast<float>(k);
            c.draw_circle(d * (f - std::floor(f)), 2.0f, WHITE.with_alpha(0.7f * out));
        }
    });
}

void AbilityFx::_slash(Node* parent, Vec2 at, Color color, bool big) {
    S::_ran("_slash");
    const float r = big ? 16.0f : 12.0f;
    const float w = big ? 4.0f : 3.0f;
    const float start = rnd(-2.4f, -1.6f);
    S::_node(parent, at + Vec2(0, -8), 0.25, [r, w, start, color](FxNode& c, float t) {
        const float out = 1.0f - t;
        // The 2.2 radian sweep is complete at t = 0.625; after that the arc stands still and only
        // fades.
        const float end = start + 2.2f * std::min(1.0f, 1.6f * t);
        c.draw_arc({0, 0}, r, start, end, 15, color.with_alpha(out), w);
        c.draw_arc({0, 0}, r - 3.0f, start, end, 15, WHITE.with_alpha(0.8f * out), 1.5f);
    });
}

void AbilityFx::_burst(Node* parent, Vec2 at, Color color, float radius, bool big) {
    S::_ran("_burst");
    S::_node(parent, at, 0.45, [radius, color, big](FxNode& c, float t) {
        const float out = 1.0f - t;
        const float r = radius * t;
        c.draw_circle({0, 0}, r, color.with_alpha(0.45f * out));
        c.draw_arc({0, 0}, r, 0.0f, 2.0f * PI, 32, WHITE.with_alpha(0.9f * out), big ? 3.0f : 2.0f);
        for (int k = 0; k < 8; ++k) {
            const Vec2 u = Vec2::from_angle(static_cast<float>(k) * PI / 4.0f);
            c.draw_line(u * (0.4f * r), u * r, color.with_alpha(out), 2.0f);
        }
    });
}

void AbilityFx::_ring(Node* parent, Vec2 at, Color color, float radius, bool big) {
    S::_ran("_ring");
    S::_node(parent, at, big ? 0.7 : 0.55, [radius, color, big](FxNode& c, float t) {
        const float out = 1.0f - t;
        // Fast at first, then slowing: at half life the ring already has 75% of its radius.
        const float e = 1.0f - out * out;
        const float r = radius * e;
        c.draw_circle({0, 0}, r, color.with_alpha(0.18f * out));
        c.draw_arc({0, 0}, r, 0.0f, 2.0f * PI, 48, color.with_alpha(0.95f * out),
                   big ? 4.0f : 2.5f);
        c.draw_arc({0, 0}, 0.85f * r, 0.0f, 2.0f * PI, 48, WHITE.with_alpha(0.5f * out), 1.0f);
    });
}

void AbilityFx::_aura(Node* parent, Vec2 at, Color color, bool big, double life) {
    S::_ran("_aura");
    S::_node(parent, at + Vec2(0, -6), life, [color, big](FxNode& c, float t) {
        const float out = 1.0f - t;
        // Three pulses over the life, 15% either way, so the small aura moves between 13.6 and
        // 18.4 px.
        const float r = (big ? 22.0f : 16.0f) * (1.0f + 0.15f * std::sin(6.0f * PI * t));
        c.draw_circle({0, 0}, r, color.with_alpha(0.22f * out));
        c.draw_arc({0, 0}, r, 0.0f, 2.0f * PI, 32, color.with_alpha(0.9f * out), 2.0f);
        const int motes = big ? 8 : 5;
        for (int k = 0; k < motes; ++k) {
            const float a =
                static_cast<float>(k) * 2.0f * PI / static_cast<float>(motes) + 3.0f * t;
            c.draw_circle(Vec2::from_angle(a) * r + Vec2(0, -10.0f * t), 1.6f,
                          WHITE.with_alpha(0.9f * out));
        }
    });
}

void AbilityFx::_heal(Node* parent, Vec2 at, Color color) {
    S::_ran("_heal");
    // The crosses start 0.12 s apart, so the last one ends about 1.26 s after the call.
    for (int k = 0; k < 4; ++k) {
        S::_node(
            parent, at + Vec2(rnd(-10, 10), rnd(-4, 4)), 0.9,
            [color](FxNode& c, float t) {
                const Vec2 m{0.0f, -6.0f - 22.0f * t};
                const Color col = color.with_alpha(1.0f - t);
                c.draw_rect(Rect2(m - Vec2(1.5f, 5.0f), {3, 10}), col);
                c.draw_rect(Rect2(m - Vec2(5.0f, 1.5f), {10, 3}), col);
            },
            Z, 0.12 * k);
    }
}

void AbilityFx::_cloud(Node* parent, Vec2 at, Color color, float radius, double life) {
    S::_ran("_cloud");
    struct Puff {
        Vec2 p;
        float size;
        float phase;
    };
    std::vector<Puff> puffs;
    for (int k = 0; k < 10; ++k) {
        // The square root spreads the puffs evenly over the disc; a plain random distance would
        // crowd them at the middle. At most 0.75 of the radius out and 0.24 in size, a puff stays
        // inside the cloud's disc but for the wobble.
        const Vec2 p = Vec2::from_angle(rnd(0, 2.0f * PI)) *
                       (0.75f * radius * std::sqrt(static_cast<float>(Random::shared().randf())));
        puffs.push_back({p, rnd(0.45f, 0.8f), rnd(0, 2.0f * PI)});
    }
    S::_node(parent, at, life, [puffs, radius, color](FxNode& c, float t) {
        // Fades in over the first sixth of the life and out over the last quarter: 0.6 at t = 0.1
        // and 0.4 at t = 0.9.
        const float fade = std::min({1.0f, 6.0f * t, 4.0f * (1.0f - t)});
        c.draw_circle({0, 0}, radius, color.with_alpha(0.14f * fade));
        for (const Puff& p : puffs) {
            const Vec2 wobble{3.0f * std::sin(6.0f * t + p.phase),
                              3.0f * std::cos(5.0f * t + p.phase)};
            c.draw_circle(p.p + wobble, 0.3f * radius * p.size, color.with_alpha(0.22f * fade));
        }
    });
}

void AbilityFx::_flash(Node* parent, Vec2 at, Color color) {
    S::_ran("_flash");
    S::_node(parent, at + Vec2(0, -8), 0.35, [color](FxNode& c, float t) {
        const float out = 1.0f - t;
        c.draw_circle({0, 0}, 8.0f + 40.0f * t, WHITE.with_alpha(0.55f * out));
        for (int k = 0; k < 12; ++k) {
            const Vec2 u = Vec2::from_angle(static_cast<float>(k) * PI / 6.0f);
            // The rays' inner ends stay at 10 px while the outer ones run from 20 to 66 px, ahead
            // of the disc, which ends at 48.
            c.draw_line(u * 10.0f, u * (20.0f + 46.0f * t), color.with_alpha(0.9f * out), 2.0f);
        }
    });
}
