#pragma once
#include <memory>

#include "engine/render/texture.h"
#include "engine/scene/node_2d.h"

// A textured point light: its texture, centred on the node, scaled by texture_scale and the
// node's scale, adds colour times energy to the light of its canvas layer. Only lit items
// (not unshaded ones) are changed by it.
class Light2D : public Node2D {
  public:
    Light2D() { _draw_role = DrawRole::LIGHT; }
    void set_texture(std::shared_ptr<Texture> texture) { _texture = std::move(texture); }
    const std::shared_ptr<Texture>& texture() const { return _texture; }
    void set_color(Color c) { _color = c; }
    Color color() const { return _color; }
    void set_energy(float e) { _energy = e; }
    float energy() const { return _energy; }
    void set_texture_scale(float s) { _texture_scale = s; }
    float texture_scale() const { return _texture_scale; }
    void set_enabled(bool on) { _enabled = on; }
    bool is_enabled() const { return _enabled; }

  private:
    std::shared_ptr<Texture> _texture;
    Color _color{1, 1, 1, 1};
    float _energy = 1.0f;
    float _texture_scale = 1.0f;
    bool _enabled = true;
};
