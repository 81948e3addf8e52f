#pragma once
#include "engine/ui/style_box.h"

// A style that draws nothing; only its content margins count (a button's focus look when no
// focus ring is wanted).
class StyleBoxEmpty : public StyleBox {
  public:
    // Draws nothing.
    void draw(CanvasItem&, Rect2) const override {}
};
