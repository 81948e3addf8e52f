#pragma once
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "engine/core/signal.h"
#include "engine/render/texture.h"
#include "engine/scene/node_2d.h"

// Particles simulated on the CPU: up to `amount` alive, each born over the emission rectangle
// (centre = the node, half-extents) with a speed from a range in a direction spread by an angle,
// pulled by gravity, turning and scaled by values from ranges, coloured along a ramp over its
// life. Drawn as one list of quads (the texture, or white quads of quad_size), so they go out in
// one batch. With local_coords off, particles keep their layer position when the node moves.
class Particles : public Node2D {
  public:
    struct RampPoint {
        float offset = 0.0f;
        Color color;
    };

    Particles() = default;

    // Most particles alive at once (clamped to 0..MAX_AMOUNT).
    static constexpr int MAX_AMOUNT = 20000;
    void set_amount(int amount);
    int amount() const { return _amount; }
    void set_lifetime(float seconds) { _lifetime = seconds > 0.001f ? seconds : 0.001f; }
    float lifetime() const { return _lifetime; }
    // Emits new particles while on (finished ones are replaced).
    void set_emitting(bool on);
    bool is_emitting() const { return _emitting; }
    // One batch of `amount` and then no more; `finished` once all are gone.
    void set_one_shot(bool on) { _one_shot = on; }
    // 0 spreads births over the lifetime; 1 gives birth to all at once.
    void set_explosiveness(float e) { _explosiveness = std::clamp(e, 0.0f, 1.0f); }
    // Seconds simulated ahead when emission starts, so the field is already full.
    void set_preprocess(float seconds) { _preprocess = std::clamp(seconds, 0.0f, 600.0f); }

    void set_emission_extents(Vec2 half_extents) { _extents = half_extents; }
    void set_direction(Vec2 d) {
        _direction = d.length_squared() > 0 ? d.normalized() : Vec2{1, 0};
    }
    // Spread around the direction in degrees (either side).
    void set_spread(float degrees) { _spread = degrees; }
    void set_speed(float min, float max) { _speed_min = min, _speed_max = std::max(min, max); }
    void set_gravity(Vec2 g) { _gravity = g; }
    // Turning speed range in degrees per second.
    void set_angular_speed(float min, float max) {
        _spin_min = min, _spin_max = std::max(min, max);
    }
    void set_scale_range(float min, float max) {
        _scale_min = min, _scale_max = std::max(min, max);
    }
    void set_quad_size(Vec2 size) { _quad = size; }
    void set_texture(std::shared_ptr<Texture> t) { _texture = std::move(t); }
    void set_color(Color c) { _color = c; }
    // Colour over the life (offsets 0 to 1); multiplies the colour. Empty = none.
    void set_color_ramp(std::vector<RampPoint> ramp);
    // Each particle's colour drawn at birth between these two (multiplies the rest).
    void set_initial_color_range(Color a, Color b) {
        _init_a = a;
        _init_b = b;
        _has_init = true;
    }
    void set_local_coords(bool on) { _local = on; }
    void set_seed(uint32_t seed) { _rng.seed(seed); }
    void set_speed_scale(float s) { _speed_scale = std::max(0.0f, s); }

    // Restarts emission from nothing (with the preprocess).
    void restart();
    // Simulates delta seconds.
    void advance(double delta);
    void process(double delta) override { advance(delta); }
    int alive_count() const { return static_cast<int>(_parts.size()); }

    Signal<> finished;

  protected:
    void draw() override;

  private:
    struct Part {
        Vec2 position;
        Vec2 velocity;
        float age = 0.0f;
        float angle = 0.0f;
        float spin = 0.0f;
        float scale = 1.0f;
        Color color;
    };
    float _rand(float a, float b);
    void _spawn(const Transform2D& to_layer);
    void _step(float dt, const Transform2D& to_layer);
    Color _ramp_at(float t) const;

    int _amount = 8;
    float _lifetime = 1.0f;
    bool _emitting = true;
    bool _one_shot = false;
    bool _started = false;
    bool _shot_done = false;
    int _shot_spawned = 0;
    float _explosiveness = 0.0f;
    float _preprocess = 0.0f;
    Vec2 _extents;
    Vec2 _direction{1, 0};
    float _spread = 45.0f;
    float _speed_min = 0.0f, _speed_max = 0.0f;
    Vec2 _gravity{0, 98};
    float _spin_min = 0.0f, _spin_max = 0.0f;
    float _scale_min = 1.0f, _scale_max = 1.0f;
    Vec2 _quad{1, 1};
    std::shared_ptr<Texture> _texture;
    Color _color{1, 1, 1, 1};
    std::vector<RampPoint> _ramp;
    Color _init_a, _init_b;
    bool _has_init = false;
    bool _local = true;
    float _speed_scale = 1.0f;
    double _spawn_acc = 0.0;
    std::mt19937 _rng{12345};
    std::vector<Part> _parts;
};
