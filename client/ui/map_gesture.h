#pragma once
#include <functional>

#include "engine/core/vec2.h"

class Control;
struct InputEvent;

// The pointer on a map canvas: the wheel and pinches zoom about the pointer, a press that moves
// beyond a small slop drags the view, and a press released without dragging is a tap.
class MapGesture {
  public:
    static constexpr float DRAG_SLOP = 6.0f;

    struct Handlers {
        std::function<void(float factor, Vec2 at)> zoom;
        std::function<void(Vec2 delta)> pan;  // pointer motion in canvas pixels while dragging
        std::function<void(Vec2 at)> tap;
        std::function<void(Vec2 at)> hover;  // every pointer motion, dragging or not
        // Whether the screen is closing (a tap may close it): its canvas then accepts nothing.
        std::function<bool()> closing;
    };

    explicit MapGesture(float wheel_step) : _wheel_step(wheel_step) {}

    // Feeds one input event of the canvas.
    void handle(const InputEvent& e, Control& canvas, const Handlers& on);

  private:
    float _wheel_step;
    bool _pressed = false;
    bool _dragging = false;
    Vec2 _press_at;
};
