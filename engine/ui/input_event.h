#pragma once
#include <cstdint>
#include <string>

#include "engine/core/vec2.h"

// Mouse buttons, as numbered by the platform layer.
enum class MouseButton : int { NONE = 0, LEFT = 1, MIDDLE = 2, RIGHT = 3 };

// Keys the interface and the game tell apart. Printable keys carry their lower-case ASCII code
// (letters, digits, space, punctuation); the others have codes above the printable range.
enum class Key : int32_t {
    NONE = 0,
    BACKSPACE = 8,
    TAB = 9,
    ENTER = 13,
    ESCAPE = 27,
    SPACE = 32,
    NUM_0 = '0',
    NUM_9 = '9',
    A = 'a',
    C = 'c',
    V = 'v',
    X = 'x',
    Z = 'z',
    DEL = 127,
    LEFT = 0x10000,
    RIGHT,
    UP,
    DOWN,
    HOME,
    END,
    PAGE_UP,
    PAGE_DOWN,
    KP_ENTER,
    SHIFT,
    CTRL,
    ALT,
    META,
    OTHER,
};

// One input event as the interface sees it: the platform layer translates window events into
// these and feeds them to UiRoot. Positions are logical screen pixels; while a control handles
// an event, `position` is given in that control's own coordinates and `screen_position` keeps
// the screen point. Touches arrive as primary-button mouse events marked `from_touch`.
struct InputEvent {
    enum class Kind {
        NONE,
        // A mouse button went down or up (pressed says which).
        MOUSE_BUTTON,
        // The pointer moved; button_mask says which buttons are held.
        MOUSE_MOTION,
        // The wheel turned: wheel.y > 0 scrolls up (away from the user), wheel.x > 0 right.
        MOUSE_WHEEL,
        // The pointer left the window.
        MOUSE_EXIT,
        // A key went down (pressed, with echo on auto-repeat) or up.
        KEY,
        // Text typed (UTF-8), after the keyboard layout and input method.
        TEXT,
        // A pinch: factor above 1 spreads the fingers (zoom in), below 1 pinches.
        MAGNIFY,
    };

    // Modifier bits of `mods`.
    static constexpr int MOD_SHIFT = 1;
    static constexpr int MOD_CTRL = 2;
    static constexpr int MOD_ALT = 4;
    static constexpr int MOD_META = 8;

    Kind kind = Kind::NONE;
    Vec2 position;
    Vec2 screen_position;
    // Motion since the previous motion event.
    Vec2 relative;
    MouseButton button = MouseButton::NONE;
    bool pressed = false;
    bool double_click = false;
    // Bit (1 << (button - 1)) per held button.
    int button_mask = 0;
    Vec2 wheel;
    Key key = Key::NONE;
    // The key at the same place on a US layout, whatever the layout types there: shortcuts
    // bound to a place on the keyboard (the number row) read this, so that AZERTY and other
    // layouts press the same ones.
    Key physical = Key::NONE;
    bool echo = false;
    int mods = 0;
    std::string text;
    float factor = 1.0f;
    bool from_touch = false;
    // Which finger a touch event belongs to (0 for the first), so that a control can follow
    // one finger and ignore the others.
    int touch_index = 0;
    // Nonzero on events that a hook injected: the hook's id, so it can recognise its own.
    int injected_by = 0;

    // Events built the way the platform layer builds them.
    static InputEvent mouse_button(Vec2 pos, MouseButton button, bool pressed, int mask = -1);
    static InputEvent mouse_motion(Vec2 pos, Vec2 relative = {}, int mask = 0);
    static InputEvent mouse_wheel(Vec2 pos, Vec2 delta);
    static InputEvent mouse_exit();
    // `physical` defaults to the key itself (a US layout).
    static InputEvent key_event(Key key, bool pressed, int mods = 0, bool echo = false,
                                Key physical = Key::NONE);
    static InputEvent text_input(std::string text);
    static InputEvent magnify(Vec2 pos, float factor);

    // True for every event that has a pointer position.
    bool is_pointer() const {
        return kind == Kind::MOUSE_BUTTON || kind == Kind::MOUSE_MOTION ||
               kind == Kind::MOUSE_WHEEL || kind == Kind::MAGNIFY;
    }
    // A press (or release, with pressed = false) of that button.
    bool is_button(MouseButton b, bool down) const {
        return kind == Kind::MOUSE_BUTTON && button == b && pressed == down;
    }
    // A key press (auto-repeat included) of that key.
    bool is_key_press(Key k) const { return kind == Kind::KEY && pressed && key == k; }
    // Whether the button's bit is set in button_mask.
    bool holds(MouseButton b) const {
        return b != MouseButton::NONE && (button_mask & (1 << (static_cast<int>(b) - 1))) != 0;
    }
    static int mask_of(MouseButton b) {
        return b == MouseButton::NONE ? 0 : 1 << (static_cast<int>(b) - 1);
    }
};
