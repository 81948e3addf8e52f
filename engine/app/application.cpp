#include "engine/app/application.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/host/host.h"

std::string Application::usage() {
    return "usage: veldrun [options] [-- user args]\n"
           "  --screenshot FILE   render headless and save the last frame as PNG\n"
           "  --frames N          frames to render before the screenshot (default 1)\n"
           "  --help              this text\n"
           "environment: QX_HOST, QX_PORT (game server address), VELDRUN_USER_DIR\n";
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
        } else if (a == "--screenshot" && i + 1 < argc) {
            out.screenshot = argv[++i];
        } else if (a == "--frames" && i + 1 < argc) {
            out.frames = std::max(1, std::atoi(argv[++i]));
        } else {
            // Other arguments (e.g. "celular") are user arguments too.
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
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_Window* window =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         options.width, options.height,
                         SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                             (headless ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN));
    if (!window) {
        std::fprintf(stderr, "veldrun: cannot open a window (%s).\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_GLContext gl = SDL_GL_CreateContext(window);
    if (!gl) {
        std::fprintf(stderr, "veldrun: no OpenGL 3.3 context (%s).\n", SDL_GetError());
        SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }
    SDL_GL_SetSwapInterval(1);

    if (build_first_screen) build_first_screen();

    Host& host = Host::instance();
    int64_t last_us = Clock::ticks_us();
    int frame = 0;
    while (!host.quit_requested()) {
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
            if (ev.type == SDL_QUIT) Application::quit(0);
            if (ev.type == SDL_KEYDOWN && ev.key.keysym.sym == SDLK_ESCAPE) Application::quit(0);
        }
        const int64_t now_us = Clock::ticks_us();
        const double delta = std::min(0.25, (now_us - last_us) / 1e6);
        last_us = now_us;
        SceneTree::instance().step(delta);

        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window, &w, &h);
        glViewport(0, 0, w, h);
        glClearColor(0x1f / 255.0f, 0x1e / 255.0f, 0x24 / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        SDL_GL_SwapWindow(window);
        if (headless && ++frame >= options.frames) break;
    }

    SceneTree::instance().reset();
    SDL_GL_DeleteContext(gl);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return host.exit_code();
}
