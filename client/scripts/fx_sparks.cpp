/*
 * Moves and draws short-lived particles and a growing ring. Each factory makes a node with its own
 * vertical pull, fills in parts or ring values and keeps no hold on it. After that process() ages
 * and moves everything and draw() turns the remaining life into opacity, until process() finds
 * nothing left and queues the node to be freed.
 */
#include "client/scripts/fx_sparks.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr float PI = std::numbers::pi_v<float>;

// A real from outside made safe: not a number counts as `fallback`, and it is held to lo..hi.
float held(float v, float lo, float hi, float fallback = 0.0f) {
    // Every comparison with NaN is false, so std::clamp would return it unchanged.
    if (std::isnan(v)) return fallback;
    return std::clamp(v, lo, hi);
}

}  // namespace

FxSparks* FxSparks::_make(Node* parent, Vec2 pos, float gravity) {
    auto* node = parent->add<FxSparks>();
    node->set_position(pos);
    node->set_z_index(Z);
    node->_gravity = gravity;
    return node;
}

void FxSparks::burst(Node* parent, Vec2 pos, Color color, int n, float speed, float life,
                     bool dust) {
    if (!parent) return;
    // A count of 0 still adds a node; with no parts and no ring, its first process() frees it.
    n = std::clamp(n, 0, MAX_PARTS);
    speed = held(speed, 0.0f, MAX_SPEED);
    life = held(life, 0.0f, MAX_LIFE);
    FxSparks* node = _make(parent, pos, dust ? 60.0f : 120.0f);
    node->_parts.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        Part part;
        // Screen y grows downward: 1.1 pi to 1.9 pi is an upward fan.
        const float angle = dust ? node->_rand(1.1f * PI, 1.9f * PI) : node->_rand(0.0f, 2.0f * PI);
        part.v = Vec2::from_angle(angle) * speed * node->_rand(0.5f, 1.0f);
        part.life = life * node->_rand(0.7f, 1.0f);
        // Fading is measured against the full life, not the shortened one drawn above, so sparks
        // start at different strengths: with life 0.3, one given 0.24 starts at 0.8 opacity.
        part.max = life;
        part.size = dust ? 2.0f : 1.0f;
        part.color = color;
        node->_parts.push_back(part);
    }
}

void FxSparks::smoke(Node* parent, Vec2 pos, Vec2 toward) {
    if (!parent) return;
    // A negative pull speeds the puffs upward, as screen y grows downward.
    FxSparks* node = _make(parent, pos, -14.0f);
    const Vec2 dir = toward.normalized();
    for (int i = 0; i < 3; ++i) {
        Part part;
        part.v = dir * node->_rand(6.0f, 14.0f) +
                 Vec2(node->_rand(-4.0f, 4.0f), node->_rand(-8.0f, -2.0f));
        part.life = node->_rand(0.35f, 0.55f);
        part.max = 0.55f;
        part.size = 3.0f;
        part.color = SMOKE;
        part.grow = true;
        node->_parts.push_back(part);
    }
}

void FxSparks::casing(Node* parent, Vec2 pos, Vec2 toward) {
    if (!parent) return;
    FxSparks* node = _make(parent, pos, 260.0f);
    const Vec2 dir = toward.normalized();
    // A perpendicular of the shot, flipped if it points down the screen. A shot along (-1, 0)
    // gives (0, 1), which becomes (0, -1).
    Vec2 side(dir.y, -dir.x);
    if (side.y > 0.0f) side = -side;
    Part part;
    part.v = side * node->_rand(28.0f, 40.0f) + Vec2(0.0f, -45.0f);
    part.life = 0.55f;
    part.max = 0.55f;
    part.size = 1.0f;
    part.color = CASING;
    part.has_floor = true;
    part.floor = 8.0f;
    part.long_bar = true;
    node->_parts.push_back(part);
}

void FxSparks::ring(Node* parent, Vec2 pos, Color color, float radius, float life) {
    if (!parent) return;
    FxSparks* node = _make(parent, pos, 0.0f);
    node->_ring_max = held(radius, 0.0f, 4096.0f);
    node->_ring_color = color;
    // Life and total start equal, so the ring begins at full opacity; a life of 0 leaves it not
    // running, and the node goes at its first process().
    node->_ring_life = held(life, 0.0f, MAX_LIFE);
    node->_ring_total = node->_ring_life;
}

void FxSparks::process(double delta) {
    const auto dt = static_cast<float>(delta);
    // Survivors are kept in place, in order.
    size_t kept = 0;
    for (size_t i = 0; i < _parts.size(); ++i) {
        Part part = _parts[i];
        part.life -= dt;
        if (part.life <= 0.0f) continue;
        part.v.y += _gravity * dt;
        part.p += part.v * dt;
        // Only a falling part bounces, so one already on its way up is left alone. Landing at 80
        // downward, it leaves at 28 upward with half its sideways speed.
        if (part.has_floor && part.p.y > part.floor && part.v.y > 0.0f) {
            part.p.y = part.floor;
            part.v = Vec2(0.5f * part.v.x, -0.35f * part.v.y);
        }
        _parts[kept++] = part;
    }
    _parts.resize(kept);

    bool ring_alive = false;
    // A running ring implies a total above 0, so the division holds. With radius 40 and a quarter
    // of its life left, the ring stands at 30.
    if (_ring_life > 0.0f) {
        _ring_life -= dt;
        _ring = _ring_max * (1.0f - std::max(0.0f, _ring_life) / _ring_total);
        // Set even when the life has just run out, so the node is freed one frame after the ring's
        // end.
        ring_alive = true;
    }
    if (_parts.empty() && !ring_alive) {
        queue_free();
        return;
    }
    queue_redraw();
}

void FxSparks::draw() {
    for (const Part& part : _parts) {
        // A burst given a life of 0 has a max of 0, which must not be divided by.
        const float a = part.max > 0.0f ? std::clamp(part.life / part.max, 0.0f, 1.0f) : 0.0f;
        const Color c = part.color.with_alpha(part.color.a * a);
        if (part.grow) {
            // A puff swells from its own size to 1.6 times it as it fades: from 3 to 4.8 for
            // smoke.
            draw_circle(part.p, part.size * (1.6f - 0.6f * a), c);
        } else if (part.long_bar) {
            draw_rect(Rect2(part.p.x, part.p.y, 2.0f, 1.0f), c);
        } else {
            const float h = part.size * 0.5f;
            draw_rect(Rect2(part.p.x - h, part.p.y - h, part.size, part.size), c);
        }
    }
    if (_ring_life > 0.0f) {
        draw_circle({}, _ring, _ring_color.with_alpha(ring_alpha()), false, 1.0f, 20);
    }
}
