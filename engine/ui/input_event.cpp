/*
 * Factories that fill in the fields belonging to one kind of event and leave the others at their
 * defaults. Pointer events start with the local and screen positions equal.
 */
#include "engine/ui/input_event.h"

InputEvent InputEvent::mouse_button(Vec2 pos, MouseButton button, bool pressed, int mask) {
    InputEvent e;
    e.kind = Kind::MOUSE_BUTTON;
    e.position = e.screen_position = pos;
    e.button = button;
    e.pressed = pressed;
    // A negative mask, the default, means derive it from this button alone: pressing RIGHT gives 1
    // << 2 = 4, a release gives 0. Pass a mask to describe other buttons held at the same time.
    e.button_mask = mask >= 0 ? mask : (pressed ? mask_of(button) : 0);
    return e;
}

InputEvent InputEvent::mouse_motion(Vec2 pos, Vec2 relative, int mask) {
    InputEvent e;
    e.kind = Kind::MOUSE_MOTION;
    e.position = e.screen_position = pos;
    e.relative = relative;
    e.button_mask = mask;
    return e;
}

InputEvent InputEvent::mouse_wheel(Vec2 pos, Vec2 delta) {
    InputEvent e;
    e.kind = Kind::MOUSE_WHEEL;
    e.position = e.screen_position = pos;
    e.wheel = delta;
    return e;
}

// Carries no position, and is_pointer() is false for it.
InputEvent InputEvent::mouse_exit() {
    InputEvent e;
    e.kind = Kind::MOUSE_EXIT;
    return e;
}

InputEvent InputEvent::key_event(Key key, bool pressed, int mods, bool echo, Key physical) {
    InputEvent e;
    e.kind = Kind::KEY;
    e.key = key;
    // Key::NONE stands for "not given", so physical is filled in for every event built with a real
    // key.
    e.physical = physical == Key::NONE ? key : physical;
    e.pressed = pressed;
    e.mods = mods;
    e.echo = echo;
    return e;
}

InputEvent InputEvent::text_input(std::string text) {
    InputEvent e;
    e.kind = Kind::TEXT;
    e.text = std::move(text);
    return e;
}

InputEvent InputEvent::magnify(Vec2 pos, float factor) {
    InputEvent e;
    e.kind = Kind::MAGNIFY;
    e.position = e.screen_position = pos;
    e.factor = factor;
    return e;
}
