#pragma once
#include <array>

#include "engine/core/rect2.h"
#include "engine/core/vec2.h"
#include "engine/ui/side.h"

class CanvasItem;

// How a control's background is drawn into a rectangle, and how far its content stays from
// the edges (the content margins). A content margin left unset takes the style's own default
// (a flat box's border, a nine-slice's image margin). Styles are shared between controls and
// themes: they are read-only while drawing.
class StyleBox {
  public:
    virtual ~StyleBox() = default;

    // Sets one content margin; a negative value returns it to the style's default.
    void set_content_margin(Side side, float value) { _content[side_index(side)] = value; }
    void set_content_margin_all(float value) { _content.fill(value); }
    // The content margin in use on that side.
    float content_margin(Side side) const;
    // Left + right and top + bottom content margins: the smallest size that shows the content.
    Vec2 minimum_size() const;
    // The part of rect left for content.
    Rect2 content_rect(Rect2 rect) const;
    // Draws the style into rect of the item (in the item's coordinates).
    virtual void draw(CanvasItem& item, Rect2 rect) const = 0;

  protected:
    virtual float _default_margin(Side) const { return 0.0f; }

  private:
    std::array<float, 4> _content{-1, -1, -1, -1};
};
