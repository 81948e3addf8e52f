#pragma once
#include "engine/core/node.h"
#include "engine/core/color.h"

// The global tint of its canvas layer: every lit item of the layer is multiplied by this colour
// (plus the layer's lights). The first visible one found on a layer counts.
class CanvasModulate : public Node {
  public:
    CanvasModulate() { _draw_role = DrawRole::MODULATE; }
    explicit CanvasModulate(Color color) : _color(color) { _draw_role = DrawRole::MODULATE; }

    void set_color(Color c) { _color = c; }
    Color color() const { return _color; }
    void set_visible(bool on) { _visible = on; }
    bool is_visible() const { return _visible; }

  private:
    Color _color{1, 1, 1, 1};
    bool _visible = true;
};
