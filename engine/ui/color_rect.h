/*
 * Fills its whole rectangle with one stored colour, white until another is set.
 */
#pragma once
#include "engine/core/color.h"
#include "engine/ui/control.h"

// A rectangle of one colour.
class ColorRect : public Control {
  public:
    ColorRect() = default;
    explicit ColorRect(Color c) : _color(c) {}

    void set_color(Color c) {
        _color = c;
        // The colour has no part in the layout, so a redraw is enough.
        queue_redraw();
    }
    Color color() const { return _color; }

    ThemeKinds theme_kinds() const override { return {{"ColorRect"}, 1}; }

  protected:
    void draw() override { draw_rect(Rect2(Vec2{}, size()), _color); }

  private:
    Color _color{1, 1, 1, 1};
};
