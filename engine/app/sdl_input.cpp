/*
 * Maps one SDL event to at most one InputEvent and stores nothing between calls. translate picks
 * the case, scales pointer positions and motion to logical pixels, and leaves buttons, modifiers
 * and keys to small lookup helpers. A key event carries two keys: key_of says what the current
 * layout makes of the key, physical_of where it sits on the keyboard. Events without a counterpart
 * give nullopt, so a caller has to test the result before using it.
 */
#include "engine/app/sdl_input.h"

#include <SDL.h>

namespace {

// Side buttons and other extras become NONE, which makes translate drop the whole event.
MouseButton button_of(uint8_t b) {
    switch (b) {
        case SDL_BUTTON_LEFT:
            return MouseButton::LEFT;
        case SDL_BUTTON_MIDDLE:
            return MouseButton::MIDDLE;
        case SDL_BUTTON_RIGHT:
            return MouseButton::RIGHT;
        default:
            return MouseButton::NONE;
    }
}

// Rebuilds SDL's button bits as InputEvent's own, so neither layout depends on the other; held
// extra buttons leave no bit.
int mask_of(uint32_t sdl_state) {
    int mask = 0;
    if (sdl_state & SDL_BUTTON_LMASK) mask |= InputEvent::mask_of(MouseButton::LEFT);
    if (sdl_state & SDL_BUTTON_MMASK) mask |= InputEvent::mask_of(MouseButton::MIDDLE);
    if (sdl_state & SDL_BUTTON_RMASK) mask |= InputEvent::mask_of(MouseButton::RIGHT);
    return mask;
}

// Each KMOD constant tested here covers the left and the right key, so a non-zero overlap is
// enough. Caps Lock and Num Lock are left out.
int mods_of(uint16_t m) {
    int mods = 0;
    if (m & KMOD_SHIFT) mods |= InputEvent::MOD_SHIFT;
    if (m & KMOD_CTRL) mods |= InputEvent::MOD_CTRL;
    if (m & KMOD_ALT) mods |= InputEvent::MOD_ALT;
    if (m & KMOD_GUI) mods |= InputEvent::MOD_META;
    return mods;
}

}  // namespace

Key SdlInput::key_of(int k) {
    // SDL gives printable keys their ASCII code, so these pass straight through as Key values. 127
    // is SDLK_DELETE and stays out of the range to reach its own case below.
    if (k >= 32 && k < 127) {
        // Letters have one Key value whatever their case: 'A' (65) becomes 'a' (97).
        if (k >= 'A' && k <= 'Z') k = k - 'A' + 'a';
        return static_cast<Key>(k);
    }
    switch (k) {
        case SDLK_BACKSPACE:
            return Key::BACKSPACE;
        case SDLK_TAB:
            return Key::TAB;
        case SDLK_RETURN:
            return Key::ENTER;
        case SDLK_ESCAPE:
            return Key::ESCAPE;
        case SDLK_DELETE:
            return Key::DEL;
        case SDLK_LEFT:
            return Key::LEFT;
        case SDLK_RIGHT:
            return Key::RIGHT;
        case SDLK_UP:
            return Key::UP;
        case SDLK_DOWN:
            return Key::DOWN;
        case SDLK_HOME:
            return Key::HOME;
        case SDLK_END:
            return Key::END;
        case SDLK_PAGEUP:
            return Key::PAGE_UP;
        case SDLK_PAGEDOWN:
            return Key::PAGE_DOWN;
        case SDLK_KP_ENTER:
            return Key::KP_ENTER;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return Key::SHIFT;
        case SDLK_LCTRL:
        case SDLK_RCTRL:
            return Key::CTRL;
        case SDLK_LALT:
        case SDLK_RALT:
            return Key::ALT;
        case SDLK_LGUI:
        case SDLK_RGUI:
            return Key::META;
        default:
            return Key::OTHER;
    }
}

Key SdlInput::physical_of(int sc) {
    // Relies on SDL numbering the letter scan codes in alphabetical order: SDL_SCANCODE_C is A + 2
    // and gives 'c'.
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return static_cast<Key>('a' + (sc - SDL_SCANCODE_A));
    // SDL places the scan code of 0 after 9, so 0 can't join this run and has its own case.
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return static_cast<Key>('1' + (sc - SDL_SCANCODE_1));
    switch (sc) {
        case SDL_SCANCODE_0:
            return Key::NUM_0;
        case SDL_SCANCODE_SPACE:
            return Key::SPACE;
        case SDL_SCANCODE_MINUS:
            return static_cast<Key>('-');
        case SDL_SCANCODE_EQUALS:
            return static_cast<Key>('=');
        case SDL_SCANCODE_LEFTBRACKET:
            return static_cast<Key>('[');
        case SDL_SCANCODE_RIGHTBRACKET:
            return static_cast<Key>(']');
        case SDL_SCANCODE_BACKSLASH:
            return static_cast<Key>('\\');
        case SDL_SCANCODE_SEMICOLON:
            return static_cast<Key>(';');
        case SDL_SCANCODE_APOSTROPHE:
            return static_cast<Key>('\'');
        case SDL_SCANCODE_GRAVE:
            return static_cast<Key>('`');
        case SDL_SCANCODE_COMMA:
            return static_cast<Key>(',');
        case SDL_SCANCODE_PERIOD:
            return static_cast<Key>('.');
        case SDL_SCANCODE_SLASH:
            return static_cast<Key>('/');
        case SDL_SCANCODE_RETURN:
            return Key::ENTER;
        case SDL_SCANCODE_ESCAPE:
            return Key::ESCAPE;
        case SDL_SCANCODE_BACKSPACE:
            return Key::BACKSPACE;
        case SDL_SCANCODE_TAB:
            return Key::TAB;
        case SDL_SCANCODE_DELETE:
            return Key::DEL;
        default:
            break;
    }
    // The keys that type nothing (arrows, modifiers, paging) have codes made from their place.
    return key_of(SDL_SCANCODE_TO_KEYCODE(sc));
}

std::optional<InputEvent> SdlInput::translate(const SDL_Event& ev, float s) {
    switch (ev.type) {
        case SDL_MOUSEBUTTONDOWN:
        // SDL has already turned window coordinates into whole numbers; with s = 0.5 a press at x
        // = 301 lands on 150.5.
        case SDL_MOUSEBUTTONUP: {
            const MouseButton b = button_of(ev.button.button);
            if (b == MouseButton::NONE) return std::nullopt;
            // A button event doesn't carry the set of held buttons, so the mask is SDL's state at
            // the time of this call, unlike motion, which brings its own.
            InputEvent e = InputEvent::mouse_button(Vec2{ev.button.x * s, ev.button.y * s}, b,
                                                    ev.type == SDL_MOUSEBUTTONDOWN,
                                                    mask_of(SDL_GetMouseState(nullptr, nullptr)));
            // A third quick press counts as a double click too, since clicks goes on rising; a
            // release never does.
            e.double_click = ev.button.clicks >= 2 && ev.type == SDL_MOUSEBUTTONDOWN;
            e.from_touch = ev.button.which == SDL_TOUCH_MOUSEID;
            return e;
        }
        case SDL_MOUSEMOTION: {
            InputEvent e = InputEvent::mouse_motion(Vec2{ev.motion.x * s, ev.motion.y * s},
                                                    Vec2{ev.motion.xrel * s, ev.motion.yrel * s},
                                                    mask_of(ev.motion.state));
            e.from_touch = ev.motion.which == SDL_TOUCH_MOUSEID;
            return e;
        }
        // The position is read from SDL's current mouse state. The wheel delta counts scroll
        // steps, not pixels, so it isn't multiplied by s; the precise fields keep the fractions
        // that smooth-scrolling devices send.
        case SDL_MOUSEWHEEL: {
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            return InputEvent::mouse_wheel(Vec2{x * s, y * s},
                                           Vec2{ev.wheel.preciseX, ev.wheel.preciseY});
        }
        case SDL_WINDOWEVENT:
            if (ev.window.event == SDL_WINDOWEVENT_LEAVE) return InputEvent::mouse_exit();
            return std::nullopt;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // The symbol and the scan code are both kept because they differ between layouts: the
            // key in the US Q place gives 'a' from key_of on a French layout but 'q' from
            // physical_of.
            return InputEvent::key_event(key_of(ev.key.keysym.sym), ev.type == SDL_KEYDOWN,
                                         mods_of(ev.key.keysym.mod), ev.key.repeat != 0,
                                         physical_of(ev.key.keysym.scancode));
        case SDL_TEXTINPUT:
            return InputEvent::text_input(ev.text.text);
        case SDL_MULTIGESTURE: {
            // A gesture whose finger distance did not change would be a magnify by exactly 1, so
            // it is dropped.
            if (ev.mgesture.numFingers < 2 || ev.mgesture.dDist == 0.0f) return std::nullopt;
            int w = 0, h = 0;
            // The gesture centre comes as a 0 to 1 share of the window and needs its size. With no
            // window under the mouse, w and h stay 0 and the centre falls on the origin.
            if (SDL_Window* win = SDL_GetMouseFocus()) SDL_GetWindowSize(win, &w, &h);
            // The factor is relative to the previous gesture event: dDist = 0.05 gives 1.2, dDist
            // = -0.05 gives 0.8.
            return InputEvent::magnify(Vec2{ev.mgesture.x * w * s, ev.mgesture.y * h * s},
                                       1.0f + ev.mgesture.dDist * 4.0f);
        }
        default:
            return std::nullopt;
    }
}
