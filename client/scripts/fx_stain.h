#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <utility>

#include "engine/core/color.h"
#include "engine/core/vec2.h"
#include "engine/scene/node_2d.h"

// A stain of blood or ichor on the floor layer: a few squashed blobs that stay LIFE seconds,
// fade out over FADE and free themselves. Its shape comes from a seed drawn when it enters the
// scene, so it never changes. At most MAX_STAINS are on the floor at once: a new one beyond
// that frees the oldest, so that a long fight cannot pile them up without end.
class FxStain : public Node2D {
  public:
    static constexpr int Z = 0;
    static constexpr double LIFE = 6.0;
    static constexpr double FADE = 1.5;
    static constexpr size_t MAX_STAINS = 200;
    static constexpr Color RED = Color::from_rgba8(0x5e, 0x0e, 0x0e);

    FxStain() = default;

    // Adds a stain to the floor layer `ground` at `point` (common coordinates); nothing
    // without a layer. Returns the stain.
    static FxStain* spawn(Node* ground, Vec2 point, float radius, Color color, bool glow);
    // The stains on the floor now (those not freed yet), oldest first.
    static size_t live_count();

    float radius = 2.0f;
    Color color = RED;
    bool glow = false;

    uint64_t seed() const { return _seed; }
    void ready() override;

  protected:
    void draw() override;

  private:
    // Every stain made and not yet freed, oldest first, with the token that tells it is gone.
    static std::deque<std::pair<std::weak_ptr<void>, FxStain*>>& _live();
    static void _prune();

    uint64_t _seed = 0;
};
