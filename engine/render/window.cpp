/*
 * Opens an SDL window with an OpenGL context and ties the lifetime of both to one Window object.
 * open works in stages, and a failing stage undoes the earlier ones before it reports the reason.
 * The remaining methods pass straight through to SDL and rely on the handles that open stored.
 */
#include <epoxy/gl.h>

#include "engine/render/window.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "engine/core/log.h"

std::unique_ptr<Window> Window::open(const Options& options, std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<Window> {
        // The error pointer is optional; the reason is logged either way.
        if (error) *error = why;
        Log::error("Window: " + why);
        return nullptr;
    };
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return fail(std::string("no display (") + SDL_GetError() +
                    "); SDL_VIDEODRIVER=offscreen runs headless");
    }
    // SDL reads these attributes when it creates the window and context, so they have to be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Alpha kept in the window lets frames be drawn straight into it.
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
    SDL_Window* w =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         std::max(1, options.width), std::max(1, options.height), flags);
    if (!w) {
        // The message is built before the cleanup, because later SDL calls may replace the text
        // behind SDL_GetError.
        std::string why = std::string("cannot open a window (") + SDL_GetError() + ")";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return fail(why);
    }
    SDL_GLContext ctx = SDL_GL_CreateContext(w);
    if (!ctx) {
        std::string why = std::string("no OpenGL 3.3 core context (") + SDL_GetError() + ")";
        SDL_DestroyWindow(w);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return fail(why);
    }
    // Both epoxy_gl_version and the swap interval act on the current context, so it is made
    // current first. The version is reported as major * 10 + minor, which makes 3.3 come out as
    // 33.
    SDL_GL_MakeCurrent(w, ctx);
    if (epoxy_gl_version() < 33) {
        SDL_GL_DeleteContext(ctx);
        SDL_DestroyWindow(w);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return fail("the OpenGL context is older than 3.3");
    }
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    // The constructor is private, so std::make_unique cannot reach it.
    std::unique_ptr<Window> win(new Window());
    win->_window = w;
    win->_context = ctx;
    return win;
}

Window::~Window() {
    // The context goes before the window it was created for, and the video subsystem last, to
    // match the SDL_InitSubSystem in open.
    if (_context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
    if (_window) SDL_DestroyWindow(_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Vec2i Window::size() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(_window, &w, &h);
    return {w, h};
}

Vec2i Window::drawable_size() const {
    int w = 0, h = 0;
    // Differs from size() on a scaled desktop: at a scale of 2, a 1280x720 window can have a
    // 2560x1440 drawable.
    SDL_GL_GetDrawableSize(_window, &w, &h);
    return {w, h};
}

void Window::swap() {
    SDL_GL_SwapWindow(_window);
}

void Window::make_current() {
    SDL_GL_MakeCurrent(_window, static_cast<SDL_GLContext>(_context));
}
