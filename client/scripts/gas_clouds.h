#pragma once
#include <memory>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/vec2.h"
#include "engine/scene/node_2d.h"

class Sprite;
class Texture;

// Soft round clouds drifting slowly over a whole map and wrapping around its edges: poison gas,
// a map's own fog or the grey fog of the weather. The layout is seeded from the map's size, so a
// map looks the same at every visit and on every client. Main thread only.
class GasClouds : public Node2D {
  public:
    static constexpr int TILE = 32;
    // Over the actors and the roofs.
    static constexpr int Z = 50;
    static constexpr Color DEFAULT_COLOR{0.62f, 0.32f, 0.85f, 0.42f};
    // A huge map asks for more clouds than anyone can see; the rest are left out.
    static constexpr int MAX_CLOUDS = 1500;

    GasClouds();

    // Lays `count` clouds over a map of width x height tiles. Once, before the node is added.
    void setup(int width, int height, int count, Color color = DEFAULT_COLOR);

    int count() const { return int(_clouds.size()); }
    Color color() const { return _color; }
    const std::vector<Sprite*>& clouds() const { return _clouds; }
    const std::vector<Vec2>& drifts() const { return _drift; }
    const std::shared_ptr<Texture>& image() const { return _image; }

    void process(double delta) override;

  private:
    Vec2 _size;
    Color _color = DEFAULT_COLOR;
    std::shared_ptr<Texture> _image;
    std::vector<Sprite*> _clouds;
    std::vector<Vec2> _drift;
};
