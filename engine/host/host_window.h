#pragma once

// What Host needs of the program's window; the window layer implements it and reports back
// through Host::window_changed.
class HostWindow {
  public:
    virtual ~HostWindow() = default;
    // Switches between full screen and windowed.
    virtual void apply_fullscreen(bool on) = 0;
    // Resizes the windowed window, in physical pixels.
    virtual void apply_size(int width, int height) = 0;
};
