#pragma once
#include <vector>

#include "engine/core/color.h"
#include "engine/core/vec2.h"
#include "engine/scene/node_2d.h"

// A still star field with faint nebulas behind a space map, reaching MARGIN tiles beyond the map
// on every side. Seeded from the map's size and painted once. Main thread only.
class SpaceBackdrop : public Node2D {
  public:
    static constexpr int TILE = 32;
    static constexpr int MARGIN = 40;
    // Behind everything.
    static constexpr int Z = -100;
    static constexpr int NEBULAS = 14;
    static constexpr Color SKY{0.02f, 0.02f, 0.05f, 1.0f};
    // Stars drawn at most, whatever the map's size asks.
    static constexpr size_t MAX_STARS = 40000;

    struct Star {
        Vec2 at;
        float size = 1.0f;
    };
    struct Nebula {
        Vec2 at;
        float radius = 0.0f;
    };

    SpaceBackdrop();

    // Lays the sky of a map of width x height tiles with nebulas in `tint`. Once.
    void setup(int width, int height, Color tint);

    Vec2 size() const { return _size; }
    Color tint() const { return _tint; }
    const std::vector<Star>& stars() const { return _stars; }
    const std::vector<Nebula>& nebulas() const { return _nebulas; }

  protected:
    void draw() override;

  private:
    Vec2 _size;
    Color _tint{1, 1, 1, 1};
    std::vector<Star> _stars;
    std::vector<Nebula> _nebulas;
};
