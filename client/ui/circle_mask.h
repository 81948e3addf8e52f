#pragma once

#include "engine/ui/control.h"

// A control that keeps its children to a disc centred in it (the side bar's round mini map
// sits in one). It lets pointer events through to what lies beneath and shows nothing itself.
//
// The renderer clips to rectangles only, so the children are clipped to the disc's bounding
// square; a child that must look round draws within disc_centre() and disc_radius(), and one
// that takes taps asks contains() whether a point lies on the disc.
class CircleMask : public Control {
  public:
    CircleMask();

    // The radius as a fraction of half the control's smaller side (0.86 at start).
    void set_fill(float fill);
    float fill() const { return _fill; }

    // The disc's centre and radius, in the control's coordinates.
    Vec2 disc_centre() const { return size() * 0.5f; }
    float disc_radius() const;
    // Whether a point in the control's coordinates lies on the disc (its edge included).
    bool contains(Vec2 local) const;

    Rect2 clip_rect() const override;

  private:
    float _fill = 0.86f;
};
