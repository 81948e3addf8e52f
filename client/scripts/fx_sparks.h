#pragma once
#include <vector>

#include "engine/core/color.h"
#include "engine/core/random.h"
#include "engine/core/vec2.h"
#include "engine/scene/node_2d.h"

// The small particle node of the combat effects: a handful of points under one vertical pull
// (sparks, dust, smoke puffs, a spent casing) and an optional ring that grows while it fades.
// Made only by its factories, which add one node at the effect's point to the layer given;
// the node frees itself in the first frame in which nothing of it is alive.
class FxSparks : public Node2D {
  public:
    static constexpr int Z = 8;
    // The most particles one node holds and the longest a particle or ring lives: counts and
    // lives that come from data are cut to these.
    static constexpr int MAX_PARTS = 64;
    static constexpr float MAX_LIFE = 5.0f;
    static constexpr float MAX_SPEED = 2000.0f;
    static constexpr Color SMOKE = Color(0.78f, 0.76f, 0.72f, 0.5f);
    static constexpr Color CASING = Color::from_rgba8(0xd8, 0xb0, 0x48);

    // One live particle; positions are relative to the node.
    struct Part {
        Vec2 p;
        Vec2 v;
        float life = 0.0f;
        // The nominal life, against which the particle fades.
        float max = 1.0f;
        float size = 1.0f;
        Color color;
        bool grow = false;
        bool has_floor = false;
        // The height below the node's origin on which it bounces.
        float floor = 0.0f;
        bool long_bar = false;
    };

    FxSparks() = default;

    // n sparks of a colour flying out from pos at up to `speed`, living up to `life`; with
    // dust, a fan of grains thrown upward.
    static void burst(Node* parent, Vec2 pos, Color color, int n, float speed, float life,
                      bool dust = false);
    // Three grey puffs drifting toward a direction and rising while they swell.
    static void smoke(Node* parent, Vec2 pos, Vec2 toward);
    // One spent casing thrown sideways and up from a shot along `toward`, bouncing once below.
    static void casing(Node* parent, Vec2 pos, Vec2 toward);
    // A thin circle growing from 0 to `radius` while it fades over `life`.
    static void ring(Node* parent, Vec2 pos, Color color, float radius, float life);

    const std::vector<Part>& parts() const { return _parts; }
    float gravity() const { return _gravity; }
    float ring_radius() const { return _ring; }
    // Whether the ring still runs.
    bool ring_running() const { return _ring_life > 0.0f; }
    // The ring's opacity now (life left over whole life).
    float ring_alpha() const { return _ring_total > 0.0f ? _ring_life / _ring_total : 0.0f; }

    void process(double delta) override;

  protected:
    void draw() override;

  private:
    static FxSparks* _make(Node* parent, Vec2 pos, float gravity);
    float _rand(float a, float b) { return static_cast<float>(_rng.range(a, b)); }

    std::vector<Part> _parts;
    float _gravity = 0.0f;
    float _ring = 0.0f;
    float _ring_max = 0.0f;
    float _ring_life = 0.0f;
    float _ring_total = 0.0f;
    Color _ring_color;
    Random _rng{Random::shared().next_u64()};
};
