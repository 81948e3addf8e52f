#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/signal.h"
#include "engine/core/vec2i.h"

struct FrameInfo;
union SDL_Event;
class Renderer;
class Window;

// The program's main loop: window, events, the scene tree's frames, drawing. The game hands it
// a function that builds the first screen and, optionally, the rule that fits the window to the
// logical screen; everything after that is driven by the tree.
class Application {
  public:
    struct Options {
        std::string title = "Veldrun";
        int width = 1280;
        int height = 720;
        // Render this many frames headless and save the last one as PNG ("" = windowed run).
        std::string screenshot;
        int frames = 1;
        // Play this drive script headless ("" = none): see DriveScript and Driver.
        std::string drive;
        // Where a failing drive step saves the screen ("" = "<script name>-failed.png" in
        // the working directory).
        std::string drive_failure_shot;
        // Frames advance a manual clock by FRAME_MS each instead of following the real clock.
        bool manual_clock = false;
        std::vector<std::string> user_args;
    };
    // The step of the manual clock per frame, and the frame time a headless drive keeps to.
    static constexpr int FRAME_MS = 16;
    // Physical pixels per logical pixel for a drawable of the given size.
    using FitRule = std::function<float(Vec2i physical_size)>;

    // Parses the command line; returns false and fills `exit_code` when the program should end
    // at once (--help, a bad argument).
    static bool parse_args(int argc, char** argv, Options& out, int& exit_code);
    static std::string usage();

    static Application* current() { return _current; }

    // Runs until the window closes or quit() is called; returns the process exit code.
    int run(const Options& options, const std::function<void()>& build_first_screen);
    // Ends the loop after the current frame.
    static void quit(int code = 0);

    void set_fit_rule(FitRule rule) { _fit = std::move(rule); }
    void set_clear_color(Color c) { _clear = c; }
    // The visible logical area of the last frame.
    Vec2i logical_size() const { return _logical; }
    float scale() const { return _scale; }
    // The factor from window coordinates to logical pixels.
    float window_to_logical() const;
    // Draws the tree as a frame now and writes it as PNG; false (logged) when that failed.
    bool save_screenshot(const std::string& path);
    Window* window() const { return _window; }
    Renderer* renderer() const { return _renderer; }

    // Every SDL event, before the default handling (the input layer connects here); the pointer
    // is an SDL_Event.
    Signal<const void*> raw_event;
    // After each frame has been drawn.
    Signal<> frame_drawn;
    // The visible logical area changed.
    Signal<Vec2i> resized;

  private:
    // Turns the window's and the system's notices into Host's (close, pause, focus).
    static void _host_notice(const SDL_Event& ev);
    FrameInfo _frame_info(int64_t now_us) const;

    static inline Application* _current = nullptr;
    FitRule _fit;
    Color _clear = Color::from_rgba8(0x1f, 0x1e, 0x24);
    Vec2i _logical{1280, 720};
    float _scale = 1.0f;
    Window* _window = nullptr;
    Renderer* _renderer = nullptr;
};
