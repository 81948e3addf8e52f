/*
 * Sorts one canvas's input events by kind and turns them into calls on the given handlers. Wheel
 * and magnify events zoom at once; press, motion and release share _pressed, _dragging and
 * _press_at to tell a tap from a drag.
 */
#include "client/ui/map_gesture.h"

#include "engine/ui/control.h"

void MapGesture::handle(const InputEvent& e, Control& canvas, const Handlers& on) {
    switch (e.kind) {
        case InputEvent::Kind::MOUSE_WHEEL:
            if (on.zoom && e.wheel.y > 0) on.zoom(_wheel_step, e.position);
            if (on.zoom && e.wheel.y < 0) on.zoom(1.0f / _wheel_step, e.position);
            canvas.accept_event();
            break;
        case InputEvent::Kind::MAGNIFY:
            if (on.zoom) on.zoom(e.factor, e.position);
            canvas.accept_event();
            break;
        case InputEvent::Kind::MOUSE_BUTTON:
            if (e.button == MouseButton::LEFT) {
                if (e.pressed) {
                    _pressed = true;
                    _dragging = false;
                    _press_at = e.position;
                } else {
                    // Read before _pressed is cleared: a release with no press seen here, or after
                    // a drag, is no tap.
                    const bool tap = _pressed && !_dragging;
                    _pressed = false;
                    if (tap && on.tap) on.tap(e.position);
                }
            }
            // Asked after on.tap has run, since that call may be what starts the closing.
            if (!on.closing || !on.closing()) canvas.accept_event();
            break;
        case InputEvent::Kind::MOUSE_MOTION:
            if (_pressed) {
                // Exactly 6 pixels from the press is still a tap. Once set, _dragging holds until
                // the next press, so moving back does not restore the tap.
                if (!_dragging && (e.position - _press_at).length() > DRAG_SLOP) _dragging = true;
                if (_dragging && on.pan) on.pan(e.relative);
            }
            if (on.hover) on.hover(e.position);
            break;
        default:
            break;
    }
}
