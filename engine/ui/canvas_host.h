#pragma once
#include "engine/ui/control.h"

class Node2D;

// A control that shows 2D nodes (a sprite, an animated character) inside its rectangle: the
// nodes go under content(), whose origin is placed at a point of the control (its centre by
// default) and scaled, either by a fixed factor or so that a box of the given natural size
// fits the control in proportion. Clips what falls outside.
class CanvasHost : public Control {
  public:
    CanvasHost();

    // The node to put 2D nodes under.
    Node2D* content() const { return _content; }
    // Where the content's origin sits, as a fraction of the control's size, plus pixels.
    void set_origin(Vec2 fraction, Vec2 offset = {});
    // A fixed scale (cancels fitting).
    void set_content_scale(Vec2 scale);
    // Scales so that a box of this size (in the content's units) fits the control.
    void set_fit_size(Vec2 natural);

    ThemeKinds theme_kinds() const override { return {{"CanvasHost"}, 1}; }

  protected:
    void _layout_children() override;

  private:
    void _place_content();

    Node2D* _content = nullptr;
    Vec2 _origin_fraction{0.5f, 0.5f};
    Vec2 _origin_offset;
    Vec2 _scale{1, 1};
    Vec2 _fit;
};
