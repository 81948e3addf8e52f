#include "engine/app/application.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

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
           "  --help              this text\n"
           "user arguments: celular (phone layout)\n"
           "environment: QX_HOST, QX_PORT (game server address), VELDRUN_USER_DIR,\n"
           "             VELDRUN_DATA_DIR\n";
}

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
            out.frames = std::clamp(std::atoi(argv[++i]), 1, 1000000);
        } else {
            out.user_args.push_back(a);
        }
    }
    return true;
}

void Application::quit(int code) {
    Host::instance().quit(code);
}

int Application::run(const Options& options, const std::function<void()>& build_first_screen) {
    const bool headless = !options.screenshot.empty();
    if (headless && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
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

    if (build_first_screen) build_first_screen();

    Host& host = Host::instance();
    int64_t last_us = Clock::ticks_us();
    int frame = 0;
    CanvasFrame canvas;
    while (!host.quit_requested()) {
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
            raw_event.emit(&ev);
            // Window coordinates to logical pixels: drawable/window, then the fit's scale.
            const Vec2i wsize = window->size();
            const Vec2i dsize = window->drawable_size();
            const float to_logical =
                wsize.x > 0 ? static_cast<float>(dsize.x) / wsize.x / _scale : 1.0f / _scale;
            if (auto input = SdlInput::translate(ev, to_logical)) UiRoot::instance().feed(*input);
            if (ev.type == SDL_QUIT) Application::quit(0);
            if (options.escape_quits && ev.type == SDL_KEYDOWN &&
                ev.key.keysym.sym == SDLK_ESCAPE) {
                Application::quit(0);
            }
        }
        const int64_t now_us = Clock::ticks_us();
        const double delta = std::min(0.25, (now_us - last_us) / 1e6);
        last_us = now_us;
        SceneTree::instance().step(delta);

        const Vec2i physical = window->drawable_size();
        fit(physical);
        FrameInfo info;
        info.physical_size = physical;
        info.scale = _scale;
        info.clear_color = _clear;
        info.time = static_cast<float>(now_us / 1e6);
        ++frame;
        if (headless && frame >= options.frames) {
            const bool ok = CanvasFrame::save_screenshot(SceneTree::instance().root(), *renderer,
                                                         info, options.screenshot);
            if (!ok) host.quit(1);
            break;
        }
        canvas.render(SceneTree::instance().root(), *renderer, info);
        renderer->present();
        window->swap();
        frame_drawn.emit();
    }

    SceneTree::instance().reset();
    _renderer = nullptr;
    _window = nullptr;
    _current = nullptr;
    renderer.reset();
    window.reset();
    SDL_Quit();
    return host.exit_code();
}
