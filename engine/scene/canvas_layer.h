#pragma once
#include "engine/core/node.h"
#include "engine/core/transform2d.h"

// A separate canvas drawn above (or below) the base canvas, by its layer number: the base
// canvas is layer 0; overlays use 60 to 128. Items below it are drawn on it with its own
// transform; with follow_viewport the current camera moves it as it moves the base canvas.
class CanvasLayer : public Node {
  public:
    CanvasLayer() { _draw_role = DrawRole::LAYER; }
    explicit CanvasLayer(int layer) : _layer(layer) { _draw_role = DrawRole::LAYER; }

    void set_layer(int layer) { _layer = layer; }
    int layer() const { return _layer; }
    void set_visible(bool on) { _visible = on; }
    bool is_visible() const { return _visible; }
    void set_offset(Vec2 offset) { _offset = offset; }
    Vec2 offset() const { return _offset; }
    void set_rotation(float radians) { _rotation = radians; }
    float rotation() const { return _rotation; }
    void set_scale(Vec2 scale) { _scale = scale; }
    Vec2 scale() const { return _scale; }
    void set_follow_viewport(bool on) { _follow_viewport = on; }
    bool follows_viewport() const { return _follow_viewport; }

    // Layer to logical screen (before the camera on followed layers).
    Transform2D transform() const { return Transform2D::make(_offset, _rotation, _scale); }

  private:
    int _layer = 1;
    bool _visible = true;
    bool _follow_viewport = false;
    Vec2 _offset;
    float _rotation = 0.0f;
    Vec2 _scale{1, 1};
};
