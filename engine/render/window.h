#pragma once
#include <memory>
#include <string>

#include "engine/core/vec2i.h"

struct SDL_Window;

// The program's window with an OpenGL 3.3 core context, current on the thread that opened it.
// With SDL_VIDEODRIVER=offscreen the same context is made headless on the software renderer.
class Window {
  public:
    struct Options {
        std::string title = "Veldrun";
        int width = 1280;
        int height = 720;
        bool resizable = true;
        bool hidden = false;
        bool vsync = true;
    };

    // Opens the window and its context; nullptr with the reason in error when there is no
    // display or no OpenGL 3.3.
    static std::unique_ptr<Window> open(const Options& options, std::string* error = nullptr);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Size in window coordinates (what the desktop reports).
    Vec2i size() const;
    // Size of the drawable in physical pixels.
    Vec2i drawable_size() const;
    // Shows the frame drawn into the window's framebuffer.
    void swap();
    // Makes this window's context current on the calling thread.
    void make_current();
    // The SDL window, for the host layer's events and modes.
    SDL_Window* sdl_window() const { return _window; }

  private:
    Window() = default;
    SDL_Window* _window = nullptr;
    void* _context = nullptr;
};
