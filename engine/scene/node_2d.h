#pragma once
#include "engine/scene/canvas_item.h"

// A canvas item placed by position, rotation (radians) and scale, without skew.
class Node2D : public CanvasItem {
  public:
    Node2D() = default;
    explicit Node2D(std::string name) : CanvasItem(std::move(name)) {}

    void set_position(Vec2 p) { _position = p; }
    Vec2 position() const { return _position; }
    void set_rotation(float radians) { _rotation = radians; }
    float rotation() const { return _rotation; }
    void set_scale(Vec2 s) { _scale = s; }
    Vec2 scale() const { return _scale; }
    // Moves by an offset.
    void translate(Vec2 offset) { _position += offset; }
    void rotate(float radians) { _rotation += radians; }

    // Position on the canvas layer.
    Vec2 global_position() const { return global_transform().origin; }
    // Moves the node so that its origin lands on the layer point.
    void set_global_position(Vec2 p);
    float global_rotation() const { return global_transform().get_rotation(); }

    Transform2D local_transform() const override {
        return Transform2D::make(_position, _rotation, _scale);
    }

  private:
    Vec2 _position;
    float _rotation = 0.0f;
    Vec2 _scale{1, 1};
};
