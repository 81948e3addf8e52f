/*
 * Translates finger touches into mouse and magnify events for the sink. finger_down() decides
 * between a press and a pinch, and the other two handlers follow that choice through _pinching,
 * which stays set until the finger count is back at zero. _last_pointer keeps the last pointer
 * position sent, from which the next motion takes its step.
 */
#include "engine/ui/touch_gestures.h"

TouchGestures::TouchGestures(std::function<void(const InputEvent&)> sink)
    : _sink(std::move(sink)) {}

void TouchGestures::_send(InputEvent e) {
    e.from_touch = true;
    if (_sink) _sink(e);
}

void TouchGestures::finger_down(int64_t id, Vec2 p) {
    ++_count;
    if (_count == 1 && !_pinching) {
        _ids[0] = id;
        _pos[0] = p;
        _send(InputEvent::mouse_motion(p, p - _last_pointer, 0));
        _send(InputEvent::mouse_button(p, MouseButton::LEFT, true));
        _last_pointer = p;
        return;
    }
    if (_count == 2 && !_pinching && _ids[0] >= 0) {
        _ids[1] = id;
        _pos[1] = p;
        _pinching = true;
        _last_distance = (_pos[1] - _pos[0]).length();
        const Vec2 away{AWAY, AWAY};
        _send(InputEvent::mouse_motion(away, away - _last_pointer,
                                       InputEvent::mask_of(MouseButton::LEFT)));
        _send(InputEvent::mouse_button(away, MouseButton::LEFT, false, 0));
        _last_pointer = away;
    }
}

void TouchGestures::finger_motion(int64_t id, Vec2 p) {
    if (_pinching) {
        const int k = id == _ids[0] ? 0 : id == _ids[1] ? 1 : -1;
        if (k < 0) return;
        _pos[k] = p;
        const float d = (_pos[1] - _pos[0]).length();
        // Fingers 100 apart that spread to 150 send a factor of 150 / 100 = 1.5. A distance of 1
        // or less sends nothing and is not stored here, which keeps the divisor away from zero.
        if (_last_distance > 1.0f && d > 1.0f && d != _last_distance) {
            _send(InputEvent::magnify((_pos[0] + _pos[1]) * 0.5f, d / _last_distance));
        }
        if (d > 1.0f) _last_distance = d;
        return;
    }
    if (id != _ids[0]) return;
    _send(InputEvent::mouse_motion(p, p - _last_pointer, InputEvent::mask_of(MouseButton::LEFT)));
    _pos[0] = p;
    _last_pointer = p;
}

void TouchGestures::finger_up(int64_t id, Vec2 p) {
    // The count follows untracked fingers too, since a pinch ends only when the last finger is up.
    if (_count > 0) --_count;
    if (!_pinching && id == _ids[0]) {
        _send(
            InputEvent::mouse_motion(p, p - _last_pointer, InputEvent::mask_of(MouseButton::LEFT)));
        _send(InputEvent::mouse_button(p, MouseButton::LEFT, false, 0));
        _last_pointer = p;
        _ids[0] = -1;
    }
    if (_count == 0) {
        _pinching = false;
        _ids[0] = _ids[1] = -1;
    }
}
