#pragma once

#include <string>

#include "engine/core/color.h"
#include "engine/core/signal.h"
#include "engine/ui/control.h"

// The on-screen stick of touch screens: one finger held on it gives one of the four step
// directions, which the world screen reads every frame. Only touches move it (a mouse does
// not), and while it follows one finger every other finger is ignored. It keeps its pointer
// events from the world.
class TouchJoystick : public Control {
  public:
    static constexpr float DEAD_ZONE = 10.0f;
    static constexpr float RADIUS = 34.0f;
    static constexpr float SIZE = 96.0f;
    static constexpr float KNOB_RADIUS = 12.0f;
    static constexpr Color KNOB = Color(0.88f, 0.66f, 0.23f, 1.0f);

    TouchJoystick();

    // The middle of the control, in its own coordinates.
    Vec2 center() const { return size() * 0.5f; }
    // "" or one of "n", "s", "e", "w"; read every frame by the world screen.
    const std::string& direction() const { return _direction; }
    // Whether a finger is on the stick.
    bool touched() const { return _touch >= 0; }
    // Where the knob sits while touched (the middle otherwise), in the control's coordinates.
    Vec2 knob() const { return touched() ? _knob : center(); }

    // The step direction of an offset from the middle: "" inside the dead zone, else the
    // larger axis ("e"/"w" only when the horizontal part is strictly larger).
    static std::string quantise(Vec2 offset);

    // Emitted with the new direction, only when it changes.
    Signal<std::string> direction_changed;

  protected:
    Vec2 _minimum_size() const override { return {SIZE, SIZE}; }
    void _gui_input(InputEvent& event) override;
    void _press_cancelled() override;
    void draw() override;

  private:
    void _follow(Vec2 point);
    void _release();
    void _set_direction(std::string dir);

    int _touch = -1;
    Vec2 _origin;
    Vec2 _knob;
    std::string _direction;
};
