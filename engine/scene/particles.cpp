/*
 * Simulates a particle field step by step and draws what is alive. advance() runs the preprocess
 * once after a start, then one _step(), which ages and moves particles, drops expired ones and
 * only then adds births through _spawn(). Positions are kept in node or layer space according to
 * _local, so advance() and draw() both choose their transform by that flag. _spawn_acc carries the
 * fraction of a birth from step to step.
 */
#include "engine/scene/particles.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float DEG = 3.14159265358979f / 180.0f;
}

// Lowering the amount removes no living particle; a continuous field shrinks as they age out.
void Particles::set_amount(int amount) {
    _amount = std::clamp(amount, 0, MAX_AMOUNT);
}

void Particles::set_emitting(bool on) {
    // Only the change from off to on re-arms a one-shot batch. _started is left alone, so unlike
    // restart() this does not ask for another preprocess.
    if (on && !_emitting) {
        _shot_done = false;
        _shot_spawned = 0;
    }
    _emitting = on;
}

void Particles::set_color_ramp(std::vector<RampPoint> ramp) {
    // _ramp_at() scans from the front and needs ascending offsets.
    std::sort(ramp.begin(), ramp.end(),
              [](const RampPoint& a, const RampPoint& b) { return a.offset < b.offset; });
    _ramp = std::move(ramp);
}

float Particles::_rand(float a, float b) {
    // An empty range gives its lower end and draws nothing from the generator.
    if (b <= a) return a;
    return std::uniform_real_distribution<float>(a, b)(_rng);
}

Color Particles::_ramp_at(float t) const {
    if (_ramp.empty()) return Color();
    if (t <= _ramp.front().offset) return _ramp.front().color;
    for (size_t i = 1; i < _ramp.size(); ++i) {
        // The first point at or past t closes the segment: with points at 0.2 and 0.6, t = 0.3
        // mixes 0.1 / 0.4 = 25% of the second colour.
        if (t <= _ramp[i].offset) {
            const RampPoint& a = _ramp[i - 1];
            const RampPoint& b = _ramp[i];
            float span = b.offset - a.offset;
            return span > 0 ? a.color.lerp(b.color, (t - a.offset) / span) : b.color;
        }
    }
    return _ramp.back().color;
}

void Particles::restart() {
    _parts.clear();
    _started = false;
    _shot_done = false;
    _shot_spawned = 0;
    _spawn_acc = 0.0;
    _emitting = true;
}

void Particles::_spawn(const Transform2D& to_layer) {
    Part p;
    Vec2 local{_rand(-_extents.x, _extents.x), _rand(-_extents.y, _extents.y)};
    float a = _direction.angle() + _rand(-_spread, _spread) * DEG;
    Vec2 v = Vec2::from_angle(a) * _rand(_speed_min, _speed_max);
    if (_local) {
        p.position = local;
        p.velocity = v;
    } else {
        p.position = to_layer.xform(local);
        // Velocity goes through the basis only, since the node's translation must not count as
        // speed.
        p.velocity = to_layer.basis_xform(v);
    }
    p.spin = _rand(_spin_min, _spin_max) * DEG;
    p.scale = _rand(_scale_min, _scale_max);
    p.color = _has_init ? _init_a.lerp(_init_b, _rand(0.0f, 1.0f)) : Color();
    _parts.push_back(p);
}

void Particles::_step(float dt, const Transform2D& to_layer) {
    for (Part& p : _parts) {
        p.age += dt;
        p.velocity += _gravity * dt;
        p.position += p.velocity * dt;
        p.angle += p.spin * dt;
    }
    // Expired particles go before births are counted, so their places can be refilled in the same
    // step.
    std::erase_if(_parts, [&](const Part& p) { return p.age >= _lifetime; });
    if (!_emitting || _amount <= 0) return;
    if (_one_shot) {
        if (_shot_done) return;
        // With amount 8, lifetime 1 and explosiveness 0.5 the rate is 16 per second, so the batch
        // is out in half a second. At 1 the divisor would be zero, hence the fixed huge rate.
        float rate =
            _explosiveness >= 1.0f ? 1e9f : _amount / (_lifetime * (1.0f - _explosiveness));
        _spawn_acc += rate * dt;
        while (_spawn_acc >= 1.0 && _shot_spawned < _amount) {
            _spawn_acc -= 1.0;
            _spawn(to_layer);
            ++_shot_spawned;
        }
        if (_shot_spawned >= _amount) _shot_done = true;
        return;
    }
    // Keep the field at `amount`: births at amount per lifetime, bursts when explosive.
    float rate = _amount / (_lifetime * std::max(0.001f, 1.0f - _explosiveness));
    _spawn_acc += rate * dt;
    while (_spawn_acc >= 1.0) {
        _spawn_acc -= 1.0;
        if (static_cast<int>(_parts.size()) >= _amount) {
            // A full field drops the births it owes; otherwise they would pile up and come out in
            // a burst once places free up.
            _spawn_acc = 0.0;
            break;
        }
        _spawn(to_layer);
    }
}

void Particles::advance(double delta) {
    // Written as a negated comparison so that NaN is turned away too.
    if (!(delta > 0.0)) return;
    Transform2D to_layer = _local ? Transform2D() : global_transform();
    float dt = static_cast<float>(std::min(delta, 1.0)) * _speed_scale;
    if (!_started && _emitting) {
        _started = true;
        // Steps of 1/30 s so a long preprocess stays bounded and stable.
        float left = _preprocess;
        while (left > 0.0f) {
            float step = std::min(left, 1.0f / 30.0f);
            _step(step, to_layer);
            left -= step;
        }
    }
    bool had = !_parts.empty();
    _step(dt, to_layer);
    if (_one_shot && _shot_done && had && _parts.empty()) {
        // Cleared before the signal, so a handler that calls restart() or set_emitting(true) is
        // not undone afterwards.
        _emitting = false;
        finished.emit();
    }
    queue_redraw();
}

void Particles::draw() {
    if (_parts.empty()) return;
    Transform2D from_layer = _local ? Transform2D() : global_transform().affine_inverse();
    Vec2 size = _texture ? _texture->size() : _quad;
    for (const Part& p : _parts) {
        // The lifetime may have been shortened since the last step, which would put the ratio
        // above 1.
        float t = std::clamp(p.age / _lifetime, 0.0f, 1.0f);
        Color c = _color * p.color * _ramp_at(t);
        if (c.a <= 0.0f) continue;
        Vec2 pos = from_layer.xform(p.position);
        Vec2 half = size * (0.5f * p.scale);
        if (p.angle == 0.0f && from_layer.is_axis_aligned()) {
            Rect2 r(pos - half, half * 2.0f);
            if (_texture)
                draw_texture_rect(_texture, r, c);
            else
                draw_rect(r, c);
            continue;
        }
        Vec2 ax = from_layer.basis_xform(Vec2::from_angle(p.angle)) * half.x;
        Vec2 ay = from_layer.basis_xform(Vec2::from_angle(p.angle).orthogonal()) * half.y;
        std::vector<Vec2> quad = {pos - ax - ay, pos + ax - ay, pos + ax + ay, pos - ax + ay};
        if (_texture) {
            draw_textured_polygon(quad, {{0, 0}, {size.x, 0}, size, {0, size.y}}, _texture, c);
        } else {
            draw_polygon(quad, c);
        }
    }
}
