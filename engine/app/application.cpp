/*
 * Runs the program from the command line to the exit code: the arguments become Options, and the
 * loop in run turns each frame into events, a tree step and a drawing. run owns the window and the
 * renderer; the members only borrow them, so the drawing methods work while run is active. The
 * scale set from the drawable's size is shared by event translation and drawing, which keeps
 * pointer positions and pixels in agreement. Ending goes through Host: quit, the close button and
 * a failed screenshot leave a request or code there, which the loop and the return value read.
 */
#include "engine/app/application.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/drive_script.h"
#include "engine/app/driver.h"
#include "engine/app/sdl_input.h"
#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/host/host.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/window.h"
#include "engine/scene/canvas_frame.h"
#include "engine/ui/ui_root.h"

std::string Application::usage() {
    return "usage: veldrun [options] [user args]\n"
           "  --screenshot FILE   render headless and save the last frame as PNG\n"
           "  --frames N          frames to render before the screenshot (default 1)\n"
           "  --drive FILE        play the drive script FILE headless; exit code 0 when every\n"
           "                      step passed, 1 at the first failing step, 2 for a bad script\n"
           "  --drive-failure-shot FILE\n"
           "                      where a failing step saves the screen\n"
           "                      (default: SCRIPT-NAME-failed.png in the working directory)\n"
           "  --manual-clock      each frame moves the clock by 16 ms, however long it took\n"
           "  --window WxH        the window's size in pixels (default 1280x720)\n"
           "  --help              this text\n"
           "user arguments: celular (phone layout)\n"
           "environment: QX_HOST, QX_PORT (game server address), VELDRUN_USER_DIR,\n"
           "             VELDRUN_DATA_DIR, VELDRUN_SKY (FRACTION[,WEATHER]: a day and weather\n"
           "             held still, for test roads)\n";
}

// Fills `out` as it walks the arguments, so after a false return it may be half filled;
// `exit_code` is written only on that path. An option's value is taken with ++i, which keeps the
// loop from reading it again as an argument of its own.
bool Application::parse_args(int argc, char** argv, Options& out, int& exit_code) {
    bool user = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (user) {
            out.user_args.push_back(a);
        } else if (a == "--") {
            user = true;
        } else if (a == "--help" || a == "-h") {
            std::fputs(usage().c_str(), stdout);
            exit_code = 0;
            return false;
        } else if (a == "--screenshot") {
            if (i + 1 >= argc) {
                std::fputs("veldrun: --screenshot needs a file\n", stderr);
                exit_code = 2;
                return false;
            }
            out.screenshot = argv[++i];
        } else if (a == "--frames") {
            if (i + 1 >= argc) {
                std::fputs("veldrun: --frames needs a number\n", stderr);
                exit_code = 2;
                return false;
            }
            // atoi gives 0 for a word that is not a number, and the clamp lifts that to 1, so
            // `--frames abc` renders one frame instead of ending with an error.
            out.frames = std::clamp(std::atoi(argv[++i]), 1, 1000000);
        } else if (a == "--drive" || a == "--drive-failure-shot") {
            // An empty name is turned down too, because "" in Options means that no script, or no
            // shot file, was given.
            if (i + 1 >= argc || !*argv[i + 1]) {
                std::fprintf(stderr, "veldrun: %s needs a file\n", a.c_str());
                exit_code = 2;
                return false;
            }
            (a == "--drive" ? out.drive : out.drive_failure_shot) = argv[++i];
        } else if (a == "--window") {
            int w = 0, h = 0;
            char tail = 0;
            // %c catches whatever follows the height: 2000x1240 fills two fields and passes,
            // 2000x1240px fills three and is refused. The limits of 16 and 8192 apply to both
            // sides.
            if (i + 1 >= argc || std::sscanf(argv[i + 1], "%dx%d%c", &w, &h, &tail) != 2 ||
                w < 16 || h < 16 || w > 8192 || h > 8192) {
                std::fputs("veldrun: --window needs a size like 2000x1240\n", stderr);
                exit_code = 2;
                return false;
            }
            ++i;
            out.width = w;
            out.height = h;
        } else if (a == "--manual-clock") {
            out.manual_clock = true;
        } else {
            // An unknown word is no error: it goes to the game as a user argument, misspelled
            // options included.
            out.user_args.push_back(a);
        }
    }
    if (!out.screenshot.empty() && !out.drive.empty()) {
        std::fputs(
            "veldrun: --screenshot and --drive do not go together (a drive script takes "
            "its own screenshots)\n",
            stderr);
        exit_code = 2;
        return false;
    }
    return true;
}

// The drawable may have more pixels than the window has units, on high-density displays: 1280
// units over 2560 pixels at scale 2 gives 2560 / 1280 / 2 = 1. The width alone decides, and a
// width of 0 falls back to 1 / scale instead of dividing by zero.
float Application::window_to_logical() const {
    if (!_window) return 1.0f / _scale;
    const Vec2i wsize = _window->size();
    const Vec2i dsize = _window->drawable_size();
    return wsize.x > 0 ? static_cast<float>(dsize.x) / wsize.x / _scale : 1.0f / _scale;
}

// Needs a live window, so callers check for one or run inside the loop. A clear color set in Host
// wins over the one given to set_clear_color, and microseconds become seconds: 2500000 gives 2.5.
FrameInfo Application::_frame_info(int64_t now_us) const {
    FrameInfo info;
    info.physical_size = _window->drawable_size();
    info.scale = _scale;
    info.clear_color = Host::instance().clear_color().value_or(_clear);
    info.time = static_cast<float>(now_us / 1e6);
    return info;
}

bool Application::save_screenshot(const std::string& path) {
    if (!_window || !_renderer) return false;
    return CanvasFrame::save_screenshot(SceneTree::instance().root(), *_renderer,
                                        _frame_info(Clock::ticks_us()), path);
}

namespace {
// Sanitizer builds only: the software GL driver keeps allocations that only its own globals
// point at; once SDL closes the video subsystem the driver is unloaded and the leak checker
// reports them at exit. Kept loaded, they stay reachable.
void keep_gl_driver_loaded() {
#if defined(__SANITIZE_ADDRESS__)
    for (const char* lib : {"libEGL_mesa.so.0", "libGLX_mesa.so.0", "libgbm.so.1",
                            "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                            "/usr/lib/x86_64-linux-gnu/dri/kms_swrast_dri.so"}) {
        dlopen(lib, RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
    }
#endif
}

// Reads and checks a drive script; nullopt (with the reason on stderr) when it cannot be used.
std::optional<std::vector<DriveScript::Step>> load_drive_script(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "veldrun: cannot read the drive script %s\n", path.c_str());
        return std::nullopt;
    }
    // One byte more than the limit is asked for, so a file that is too long still exceeds
    // MAX_BYTES and parse can refuse it, without reading the rest into memory.
    std::string text(DriveScript::MAX_BYTES + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    DriveScript::Result r = DriveScript::parse(text);
    if (!r.ok()) {
        std::fprintf(stderr, "veldrun: %s %s\n", path.c_str(), r.error.c_str());
        return std::nullopt;
    }
    return std::move(r.steps);
}
}  // namespace

// Only leaves the request with Host; run looks at it at the top of its loop, so the frame in
// progress is still finished.
void Application::quit(int code) {
    Host::instance().quit(code);
}

void Application::_host_notice(const SDL_Event& ev) {
    Host& host = Host::instance();
    switch (ev.type) {
        // The window's close button (and the system's own "quit") asks; the game gets its
        // moment to save before the loop ends.
        case SDL_QUIT:
            host.request_close(0);
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            host.notify_paused();
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            host.notify_resumed();
            break;
        case SDL_WINDOWEVENT:
            // Only the loss of focus is passed on; other window events, resizing among them, end
            // here, since run compares the drawable size itself in each frame.
            if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) host.notify_focus_out();
            break;
        default:
            break;
    }
}

int Application::run(const Options& options, const std::function<void()>& build_first_screen) {
    std::optional<std::vector<DriveScript::Step>> drive_steps;
    if (!options.drive.empty()) {
        // Read before SDL starts, so a bad script ends with code 2 before a window appears.
        drive_steps = load_drive_script(options.drive);
        if (!drive_steps) return 2;
    }
    keep_gl_driver_loaded();
    const bool headless = !options.screenshot.empty() || drive_steps.has_value();
    // The manual clock starts from the real time, so that the server's tokens and dates agree.
    if (options.manual_clock) Clock::set_manual(Clock::ticks_ms(), Clock::wall_ms());
    if (headless && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // The screen may sleep unless the game asks it to stay awake (automatic play does).
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr,
                     "veldrun: no display available (%s).\n"
                     "Run it on a desktop session, or headless with --screenshot FILE.\n",
                     SDL_GetError());
        return 1;
    }
    // Without a display SDL falls back to its offscreen driver: a windowed run would then show
    // nothing, so say so unless that driver was asked for.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (!headless && driver && (!asked || !*asked) &&
        (std::string(driver) == "offscreen" || std::string(driver) == "dummy")) {
        std::fprintf(stderr,
                     "veldrun: no display available (set DISPLAY or WAYLAND_DISPLAY).\n"
                     "Run it on a desktop session, or headless with --screenshot FILE.\n");
        SDL_Quit();
        return 1;
    }
    Window::Options wopt;
    wopt.title = options.title;
    wopt.width = options.width;
    wopt.height = options.height;
    wopt.hidden = headless;
    wopt.vsync = !headless;
    std::string error;
    std::unique_ptr<Window> window = Window::open(wopt, &error);
    if (!window) {
        std::fprintf(stderr, "veldrun: cannot open a window: %s\n", error.c_str());
        SDL_Quit();
        return 1;
    }
    auto renderer = std::make_unique<GlRenderer>();
    if (!renderer->ok()) {
        std::fprintf(stderr, "veldrun: the OpenGL renderer could not start.\n");
        SDL_Quit();
        return 1;
    }
    _current = this;
    _window = window.get();
    _renderer = renderer.get();

    // Recomputes the scale and the logical size; a 2560x1440 drawable at scale 2 gives 1280x720.
    // The floor of 0.1 keeps a rule that returns 0 from causing a division by zero. The UI has its
    // new size before `resized` fires, so listeners can lay out against it.
    auto fit = [this](Vec2i physical) {
        _scale = _fit ? std::max(0.1f, _fit(physical)) : 1.0f;
        const Vec2i logical{static_cast<int>(std::lround(physical.x / _scale)),
                            static_cast<int>(std::lround(physical.y / _scale))};
        if (logical != _logical) {
            _logical = logical;
            UiRoot::instance().set_screen_size(
                Vec2{static_cast<float>(logical.x), static_cast<float>(logical.y)});
            resized.emit(_logical);
        }
    };
    fit(window->drawable_size());
    // `_logical` starts at 1280x720, so a first fit with that very result sees no change and tells
    // the UI nothing; this call hands over the size in any case.
    UiRoot::instance().set_screen_size(
        Vec2{static_cast<float>(_logical.x), static_cast<float>(_logical.y)});
    UiRoot::instance().set_clipboard_functions(
        [] {
            char* text = SDL_GetClipboardText();
            std::string out = text ? text : "";
            SDL_free(text);
            return out;
        },
        [](const std::string& text) { SDL_SetClipboardText(text.c_str()); });
    // The keyboard's text events flow only while a text field holds the keyboard.
    SDL_StopTextInput();
    UiRoot::instance().text_input_started.connect(
        [](VirtualKeyboard, Rect2) { SDL_StartTextInput(); });
    UiRoot::instance().text_input_stopped.connect([] { SDL_StopTextInput(); });

    auto apply_keep_on = [](bool on) {
        if (on) {
            SDL_DisableScreenSaver();
        } else {
            SDL_EnableScreenSaver();
        }
    };
    apply_keep_on(Host::instance().keep_screen_on());
    ScopedConnection keep_on(Host::instance().keep_screen_on_changed.connect(apply_keep_on));

    if (build_first_screen) build_first_screen();

    std::unique_ptr<Driver> drive;
    if (drive_steps) {
        std::string shot = options.drive_failure_shot;
        if (shot.empty())
            shot = std::filesystem::path(options.drive).stem().string() + "-failed.png";
        drive = std::make_unique<Driver>(*this, std::move(*drive_steps), shot);
    }

    Host& host = Host::instance();
    int64_t last_us = Clock::ticks_us();
    int frame = 0;
    CanvasFrame canvas;
    while (!host.quit_requested()) {
        const int64_t frame_start_ms = SDL_GetTicks64();
        if (options.manual_clock) Clock::advance(FRAME_MS);
        // The driver acts before the events are read, so what it pushes is handled this frame.
        if (drive) drive->frame();
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
            raw_event.emit(&ev);
            if (auto input = SdlInput::translate(ev, window_to_logical()))
                UiRoot::instance().feed(*input);
            _host_notice(ev);
        }
        host.poll_close();
        const int64_t now_us = Clock::ticks_us();
        // A long stall is cut to a quarter of a second: after a 3 s pause the tree steps by 0.25,
        // not 3. A normal 16 ms frame gives 0.016.
        const double delta = std::min(0.25, (now_us - last_us) / 1e6);
        last_us = now_us;
        host.note_frame(delta);
        SceneTree::instance().step(delta);

        // Fitted after the step and before the drawing, so a window resized in this frame is drawn
        // at its new size.
        fit(window->drawable_size());
        const FrameInfo info = _frame_info(now_us);
        ++frame;
        // With --frames 3, two frames are drawn and presented as usual and the third goes straight
        // into the file; it is not swapped and frame_drawn does not fire for it.
        if (!options.screenshot.empty() && frame >= options.frames) {
            const bool ok = CanvasFrame::save_screenshot(SceneTree::instance().root(), *renderer,
                                                         info, options.screenshot);
            if (!ok) host.quit(1);
            break;
        }
        canvas.render(SceneTree::instance().root(), *renderer, info);
        renderer->present();
        window->swap();
        frame_drawn.emit();
        // Without vsync a headless drive on the real clock would spin; keep to a steady rate.
        if (drive && !options.manual_clock) {
            const int64_t spent = static_cast<int64_t>(SDL_GetTicks64()) - frame_start_ms;
            if (spent < FRAME_MS) SDL_Delay(static_cast<Uint32>(FRAME_MS - spent));
        }
    }
    if (drive) drive->program_ended();
    // program_ended comes first so that what it settles still counts here. A failed step beats the
    // exit code the game asked for.
    const int code = drive && drive->failed() ? 1 : host.exit_code();
    drive.reset();

    // The tree goes while the window, the renderer and current() still exist, so nodes can use
    // them as they are torn down.
    SceneTree::instance().reset();
    keep_on.disconnect();
    _renderer = nullptr;
    _window = nullptr;
    _current = nullptr;
    // The renderer is freed before the window, since GL objects need a context to be deleted, and
    // both before SDL shuts down.
    renderer.reset();
    window.reset();
    SDL_Quit();
    return code;
}
