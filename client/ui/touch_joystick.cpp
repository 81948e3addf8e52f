/*
 * Turns the touch events of one finger into a knob position and a direction. The press stores the
 * finger's index in _touch, motion of that finger goes through _follow, and its release or a
 * withdrawn press goes through _release. Both end in _set_direction, the one place that emits.
 */
#include "client/ui/touch_joystick.h"

#include <cmath>

TouchJoystick::TouchJoystick() {
    set_mouse_filter(MouseFilter::STOP);
    set_custom_minimum_size({SIZE, SIZE});
}

std::string TouchJoystick::quantise(Vec2 offset) {
    // An offset of (8, 0) is inside the dead zone. For (12, -12) the axes tie, so the vertical one
    // wins and gives "n".
    if (offset.length() < DEAD_ZONE) return "";
    if (std::fabs(offset.x) > std::fabs(offset.y)) return offset.x > 0 ? "e" : "w";
    return offset.y > 0 ? "s" : "n";
}

void TouchJoystick::_gui_input(InputEvent& event) {
    if (!event.from_touch) return;
    if (event.kind == InputEvent::Kind::MOUSE_BUTTON && event.button == MouseButton::LEFT) {
        if (event.pressed && _touch < 0) {
            _touch = event.touch_index;
            // Measured from the middle, not from the touched point, so a press off-centre gives a
            // direction at once.
            _origin = center();
            _follow(event.position);
            accept_event();
        } else if (!event.pressed && event.touch_index == _touch) {
            _release();
            accept_event();
        }
    } else if (event.kind == InputEvent::Kind::MOUSE_MOTION && _touch >= 0 &&
               event.touch_index == _touch) {
        _follow(event.position);
        accept_event();
    }
    queue_redraw();
}

void TouchJoystick::_press_cancelled() {
    // The press was withdrawn (a second finger made a pinch): nothing holds the stick now.
    if (_touch >= 0) _release();
}

void TouchJoystick::_follow(Vec2 point) {
    Vec2 offset = point - _origin;
    const float len = offset.length();
    // The knob stops at the rim: (60, 80) is 100 long and is drawn at (20.4, 27.2) from the
    // middle.
    _knob = len > RADIUS ? _origin + offset * (RADIUS / len) : _origin + offset;
    _set_direction(quantise(offset));
}

void TouchJoystick::_release() {
    // Cleared before the signal, so a listener already sees the stick as untouched.
    _touch = -1;
    _set_direction("");
    queue_redraw();
}

void TouchJoystick::_set_direction(std::string dir) {
    if (dir == _direction) return;
    _direction = std::move(dir);
    direction_changed.emit(_direction);
}

void TouchJoystick::draw() {
    const bool on = touched();
    const Vec2 mid = center();
    draw_circle(mid, RADIUS, Color(0, 0, 0, on ? 0.35f : 0.25f));
    draw_arc(mid, RADIUS, 0.0f, float(2.0 * M_PI), 32, Color(1, 1, 1, on ? 0.6f : 0.45f), 1.5f);
    draw_circle(knob(), KNOB_RADIUS, KNOB.with_alpha(on ? 0.9f : 0.7f));
}
