#pragma once
#include <optional>

#include "engine/ui/input_event.h"

union SDL_Event;

// Turns window events into interface input events in logical screen pixels. Touches arrive as
// primary-button mouse events marked as touch, and a two-finger pinch as a magnify event.
class SdlInput {
  public:
    // `to_logical` is the factor from window coordinates to logical pixels.
    static std::optional<InputEvent> translate(const SDL_Event& ev, float to_logical);
    static Key key_of(int sdl_keycode);
    // The key a US layout has at that place (by scan code); OTHER for places it does not name.
    static Key physical_of(int sdl_scancode);
};
