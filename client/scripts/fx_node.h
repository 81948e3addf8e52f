#pragma once
#include <functional>

#include "engine/core/vec2.h"
#include "engine/scene/node_2d.h"

// The painter node of the drawn effects: a 2D node whose whole look is one function of its
// progress. The effect libraries make these through spawn(), which runs the progress from 0 to
// 1 over the effect's time and frees the node at the end; later() is their guarded delay.
// Main thread only.
class FxNode : public Node2D {
  public:
    // Draws the effect in the node's own coordinates, given the node and its progress 0 to 1.
    using Painter = std::function<void(FxNode& canvas, float t)>;

    // The longest an effect's time or delay may be; longer values from data are cut to it.
    static constexpr double MAX_SECONDS = 30.0;

    FxNode() = default;

    // Sets the function that draws the node (none draws nothing).
    void set_painter(Painter painter);
    // Progress from 0 to 1; every change asks for a repaint.
    void set_t(float t);
    float t() const { return _t; }

    // Adds a painter node at `pos` to `parent` with drawing order z, hidden for `delay`
    // seconds, then runs its progress linearly from 0 to 1 over `seconds` and frees it; the
    // animation belongs to the node. Returns the node, or nullptr without a parent.
    static FxNode* spawn(Node* parent, Vec2 pos, double seconds, Painter painter, int z = 7,
                         double delay = 0.0);
    // Calls fn after `seconds` (at once when 0 or less), but only while `parent` still exists
    // and is not being freed; the wait belongs to no node. Without a parent and a positive
    // delay nothing happens.
    static void later(Node* parent, double seconds, std::function<void()> fn);

    // The part of the node's own plane that the viewport shows, grown by `margin` on every
    // side; an empty rectangle when that cannot be told (no viewport yet, a flattened or
    // broken transform), which painters take as "draw everything". Painters that lay
    // thousands of pieces across a zone skip the ones outside it.
    Rect2 visible_area(float margin) const;

    // A time from outside made safe: not a number counts as 0, and it is held to 0..MAX_SECONDS.
    static double safe_seconds(double seconds);

  protected:
    void draw() override;

  private:
    Painter _painter;
    float _t = 0.0f;
};
