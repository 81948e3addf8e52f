#pragma once
#include <memory>
#include <optional>

#include "engine/core/color.h"
#include "engine/ui/control.h"

class Node2D;

// An overlay arrow that points at the figure the player should go to next: straight down over
// its head while that point is on screen, otherwise at the screen's edge in its direction. It
// covers its parent, lets the pointer through and starts hidden; it hides itself when the
// figure it points at goes away. Drawn with plain shapes every frame.
class GuideArrow : public Control {
  public:
    static constexpr Color COLOR = Color::from_rgba8(0xf2, 0xc2, 0x30);
    static constexpr Color OUTLINE = Color::from_rgba8(0x1b, 0x1a, 0x1f);
    // The arrow aims this many world pixels above the target's origin.
    static constexpr float HEAD = 70.0f;
    // Margin kept between the arrow's tip and the edge of the control.
    static constexpr float EDGE = 22.0f;

    // Where the arrow goes: its tip and the unit direction it points along.
    struct Placement {
        Vec2 tip;
        Vec2 dir;
    };

    GuideArrow();

    // Points at the target and shows the arrow; nullptr hides it.
    void point_at(Node2D* target);
    // The target while it lives, else nullptr.
    Node2D* target() const;
    // Seconds of animation shown so far.
    double anim_time() const { return _t; }

    // The arrow for an aim point in an area's coordinates, with the bob in pixels: over the
    // point when it lies inside the area shrunk by EDGE, else on that inner border toward it
    // from the area's centre; nothing when it has no direction.
    static std::optional<Placement> place(Rect2 area, Vec2 aim, float bob);
    // The outline of an arrow with that tip and direction, tip first.
    static std::vector<Vec2> shape(Vec2 tip, Vec2 dir);

    void process(double delta) override;

  protected:
    void draw() override;

  private:
    Node2D* _target = nullptr;
    std::weak_ptr<void> _target_life;
    double _t = 0.0;
};
