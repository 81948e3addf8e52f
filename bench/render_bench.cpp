// A zone-like frame: 40 x 25 visible tiles on 4 layers, 300 animated sprites, 500 particles and
// 200 text labels, built and submitted by our renderer (CPU time, draw calls per frame); and the
// same 300 sprites drawn through SDL2's own 2D renderer (its OpenGL backend) for comparison.
// A third run draws the same quads through a bare program with one draw call and no scene at
// all: the software driver's own cost for those triangles, which no renderer on top of it can
// go below. Both sprite runs count their present (our copy to the window, if any, and the swap;
// SDL's present) and neither counts waiting for the GPU to finish. Runs headless on the software GL
// renderer.
#include <epoxy/gl.h>

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/render/gl_renderer.h"
#include "engine/render/null_renderer.h"
#include "engine/render/window.h"
#include "engine/scene/animated_sprite.h"
#include "engine/scene/canvas_frame.h"
#include "engine/scene/particles.h"
#include "engine/scene/sprite.h"
#include "engine/scene/tile_layer.h"

namespace {
// The window, the frame size handed to our renderer, the bare run's viewport and the random sprite
// positions share this size, so the sprite runs cover the same area.
constexpr int W = 1280, H = 800;  // 40 x 25 tiles of 32 px
// A label hangs under the sprite with the same index, so LABELS can't usefully exceed SPRITES.
constexpr int SPRITES = 300, LABELS = 200, PARTICLES = 500;

// Added as a child of a sprite, so the text offset in draw() is relative to the label's own origin
// and moves with its parent.
struct Label : Node2D {
    std::string text;
    void draw() override {
        TextStyle s;
        s.size = 9;
        s.outline = 1;
        s.color = Color(0.91f, 0.89f, 0.86f, 1);
        draw_string({-20, -30}, text, s);
    }
};

// Paints four 32 x 32 cells side by side, with a 16 x 24 block in each. Odd cells shift the block
// one pixel right: in cell 3 it covers x = 105 to 120, still inside the 128 px strip. The runs
// through our renderer, SDL and the bare program all use this picture.
Image strip_image() {
    Image img(128, 32);
    for (int f = 0; f < 4; ++f) {
        for (int y = 4; y < 28; ++y) {
            for (int x = 8; x < 24; ++x)
                img.set_pixel(f * 32 + x + (f % 2), y, Color(0.3f + 0.1f * f, 0.5f, 0.7f, 1));
        }
    }
    return img;
}

// Owns the window, the renderer and two node trees. Members are destroyed in reverse order of
// declaration, so the trees go before the renderer, and the renderer before the window whose
// context it uses. Keep that order when adding members.
struct Scene {
    std::unique_ptr<Window> window;
    std::unique_ptr<GlRenderer> renderer;
    Node root;
    // Plain pointers to nodes that the tree under root owns; they hold only as long as those nodes
    // stay in it.
    std::vector<AnimatedSprite*> sprites;
    Particles* particles = nullptr;
    std::vector<Node2D*> sprite_only;
    Node sprites_root;
    // Set at the very end of the constructor. An early return leaves it false, and the benchmarks
    // then skip instead of touching a missing renderer or an empty tree.
    bool ok = false;

    Scene() {
        // The last argument 0 keeps a value already in the environment, so a caller can pick
        // another video driver or thread count. Both must be set before the window is opened, when
        // SDL and the GL driver start up.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("LP_NUM_THREADS", "4", 0);
        Window::Options o;
        o.width = W;
        o.height = H;
        o.hidden = true;
        // With vsync on, the timed swaps could wait for the display's refresh and hide the drawing
        // cost.
        o.vsync = false;
        window = Window::open(o);
        if (!window) return;
        renderer = std::make_unique<GlRenderer>();
        if (!renderer->ok()) return;

        // One tileset atlas of 16 x 16 tiles, 4 layers of 60 x 40 cells (the view shows 40 x 25).
        Image atlas(512, 512);
        // Red follows the tile's column and green its row, so the 256 tiles differ. Blue flips in
        // 8 px squares: (8, 0) gives 0.6 and (8, 8) gives 0.4. Pixels where x + y divides by 7 are
        // transparent, so lower layers show through.
        for (int ty = 0; ty < 16; ++ty)
            for (int tx = 0; tx < 16; ++tx)
                for (int y = 0; y < 32; ++y)
                    for (int x = 0; x < 32; ++x)
                        atlas.set_pixel(tx * 32 + x, ty * 32 + y,
                                        Color(tx / 16.0f, ty / 16.0f, ((x ^ y) & 8) ? 0.6f : 0.4f,
                                              (x + y) % 7 ? 1.0f : 0.0f));
        auto ts = std::make_shared<TileSet>();
        int src = ts->add_source(Texture::create(atlas));
        // A fixed seed, with raw values reduced by % rather than a library distribution, gives the
        // same map and positions on each run. Adding or moving a draw from rng changes everything
        // that follows it.
        std::mt19937 rng(1);
        for (int l = 0; l < 4; ++l) {
            auto* layer = root.add<TileLayer>(ts);
            layer->set_texture_filter(TextureFilter::NEAREST);
            for (int y = 0; y < 40; ++y) {
                for (int x = 0; x < 60; ++x) {
                    // The bottom layer stops at the first test, draws no number here and fills its
                    // 2400 cells. The other three keep about a third, some 800 each.
                    if (l > 0 && rng() % 3 != 0) continue;  // upper layers are sparse
                    // Braces evaluate from left to right, so the column gets the first number and
                    // the row the second whatever the compiler.
                    Vec2i a{static_cast<int>(rng() % 16), static_cast<int>(rng() % 16)};
                    int alt = rng() % 4 == 0 ? 1 : 0;
                    // The tile is registered before a cell refers to it. With 256 atlas positions
                    // for thousands of cells, the same tile is asked for many times.
                    ts->ensure_tile(src, a, alt);
                    layer->set_cell({x, y}, src, a, alt);
                }
            }
        }
        auto frames = std::make_shared<SpriteFrames>();
        frames->add_strip("walk", Texture::create(strip_image()), 0, 8.0f, true);
        auto* actors = root.add<Node2D>("actors");
        actors->set_texture_filter(TextureFilter::NEAREST);
        for (int i = 0; i < SPRITES; ++i) {
            auto* s = actors->add<AnimatedSprite>();
            s->set_sprite_frames(frames);
            s->set_position({static_cast<float>(rng() % W), static_cast<float>(rng() % H)});
            s->set_flip_h(i % 2 == 0);
            s->play("walk");
            // Spreads the sprites over the animation, so they don't all change picture in the same
            // frame: sprite 10 starts 0.13 s in, sprite 100 at 1.3 s.
            s->advance(i * 0.013);
            sprites.push_back(s);
            if (i < LABELS) {
                auto* l = s->add<Label>();
                l->text = "Jogador " + std::to_string(i);
            }
        }
        particles = root.add<Particles>();
        particles->set_amount(PARTICLES);
        particles->set_lifetime(2.0f);
        // Half the view to each side of the emitter, which sits at the centre, spreads the
        // particles over the whole view.
        particles->set_emission_extents({W / 2.0f, H / 2.0f});
        particles->set_position({W / 2.0f, H / 2.0f});
        particles->set_speed(5, 20);
        particles->set_gravity({0, 10});
        particles->set_quad_size({2, 2});
        // As long as the lifetime, so the first measured frame already has particles of mixed ages
        // instead of a newly started emitter.
        particles->set_preprocess(2.0f);
        // Alpha rises from 0 to 1 over the first fifth of the ramp and falls back to 0 at its end,
        // so the quads are mostly half transparent and need blending.
        particles->set_color_ramp({{0, Color(1, 0.6f, 0.2f, 0)},
                                   {0.2f, Color(1, 0.6f, 0.2f, 1)},
                                   {1, Color(1, 0.6f, 0.2f, 0)}});
        particles->advance(0.016);

        // The sprites alone, for the comparison with SDL's renderer.
        auto* only = sprites_root.add<Node2D>();
        only->set_texture_filter(TextureFilter::NEAREST);
        for (int i = 0; i < SPRITES; ++i) {
            // Same pictures, positions and flips as the zone's sprites, but without labels or a
            // staggered start. They change picture together, as in the SDL run, where the elapsed
            // times all begin at 0.
            auto* s = only->add<AnimatedSprite>();
            s->set_sprite_frames(frames);
            s->set_position(sprites[static_cast<size_t>(i)]->position());
            s->set_flip_h(i % 2 == 0);
            s->play("walk");
        }
        ok = true;
    }

    FrameInfo frame() const {
        FrameInfo f;
        f.physical_size = {W, H};
        f.scale = 1.0f;
        return f;
    }
};

// Built at the first call and kept until exit, since the library may call a benchmark function
// several times while it settles on an iteration count. A failed setup is kept too. Animation time
// carries over between runs, and whatever a benchmark adds to the trees it must take out again.
Scene& scene() {
    static Scene s;
    return s;
}

void BM_ZoneFrame(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ok) {
        state.SkipWithError("no GL context");
        return;
    }
    // The SDL run makes a context of its own current, so the shared one is selected before any GL
    // call.
    s.window->make_current();
    CanvasFrame frame;
    double t = 0;
    for (auto _ : state) {
        t += 0.016;
        for (auto* sp : s.sprites)
            sp->advance(0.016);
        s.particles->advance(0.016);
        // Builds and submits the frame without a present or swap, unlike the sprite runs.
        frame.render(&s.root, *s.renderer, s.frame());
        state.PauseTiming();
        // Empties the driver's queue outside the timing; otherwise the work left from this frame
        // would slow the next one and be counted there.
        glFinish();
        state.ResumeTiming();
    }
    state.counters["draw_calls"] = s.renderer->stats().draw_calls;
    state.counters["vertices"] = static_cast<double>(s.renderer->stats().vertices);
    // A frame with no draw calls would look very fast, so it is reported as an error rather than a
    // figure.
    if (s.renderer->stats().draw_calls == 0) state.SkipWithError("the frame drew nothing");
}
BENCHMARK(BM_ZoneFrame)->Unit(benchmark::kMicrosecond);

// The same frame with the null renderer: the CPU work of building and batching alone.
void BM_ZoneFrame_BuildOnly(benchmark::State& state) {
    Scene& s = scene();
    // No GL call follows, but the tree is filled only after the window and renderer came up, so
    // the check is still needed.
    if (!s.ok) {
        state.SkipWithError("no GL context");
        return;
    }
    NullRenderer null;
    CanvasFrame frame;
    for (auto _ : state) {
        for (auto* sp : s.sprites)
            sp->advance(0.016);
        s.particles->advance(0.016);
        frame.build(&s.root, {W, H});
        benchmark::DoNotOptimize(frame.layers().data());
    }
    if (frame.layers().empty()) state.SkipWithError("the frame built nothing");
}
BENCHMARK(BM_ZoneFrame_BuildOnly)->Unit(benchmark::kMicrosecond);

// The zone frame while new art keeps arriving, as during a zone change: each frame packs eight
// new pictures into the shared atlas page that the frames still queued in the driver read, draws
// them with the rest and presents. The main thread's time includes whatever the driver makes it
// wait for; "fresh_pages" counts the frames whose new art went into a fresh GPU texture.
void BM_ZoneFrame_NewArt(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ok) {
        state.SkipWithError("no GL context");
        return;
    }
    s.window->make_current();
    CanvasFrame frame;
    // Goes into the shared root for this run alone and is removed after the loop, or the other
    // zone runs would draw it as well.
    auto* arrivals = s.root.add<Node2D>("arrivals");
    // The renderer outlives this run and its count goes on from earlier ones, so only the
    // difference belongs to these frames.
    uint64_t fresh_before = s.renderer->fresh_texture_uploads();
    int64_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Last frame's pictures are dropped and the new ones painted while the clock is stopped;
        // the first pass finds nothing to drop.
        while (arrivals->child_count() > 0)
            arrivals->remove_child(arrivals->child(0));
        std::vector<Image> art;
        for (int k = 0; k < 8; ++k) {
            Image img(48, 48);
            // Eight neighbouring steps of red per frame, so the pictures of one frame differ: n =
            // 3, k = 2 gives 26 / 255. The series starts over after 255 pictures.
            img.fill(Color((n * 8 + k) % 255 / 255.0f, 0.4f, 0.6f, 1));
            art.push_back(std::move(img));
        }
        state.ResumeTiming();
        for (int k = 0; k < 8; ++k) {
            // The textures are created with the clock running, because taking in new art is the
            // cost this run is after.
            auto* sp = arrivals->add<Sprite>(Texture::create(art[static_cast<size_t>(k)]));
            sp->set_position({40.0f + 60 * k, 300});
        }
        for (auto* sp : s.sprites)
            sp->advance(0.016);
        frame.render(&s.root, *s.renderer, s.frame());
        // No glFinish follows inside the loop, on purpose for this run: earlier frames must still
        // be queued when the next pictures arrive, or the driver would have nothing to wait for.
        s.renderer->present();
        s.window->swap();
        ++n;
    }
    if (s.renderer->stats().draw_calls == 0) state.SkipWithError("the frame drew nothing");
    // Averaged over the iterations: 0.25 means one fresh texture in four frames.
    state.counters["fresh_pages"] =
        benchmark::Counter(static_cast<double>(s.renderer->fresh_texture_uploads() - fresh_before),
                           benchmark::Counter::kAvgIterations);
    s.root.remove_child(arrivals);
    glFinish();
}
BENCHMARK(BM_ZoneFrame_NewArt)->Unit(benchmark::kMicrosecond);

void BM_Sprites_Ours(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ok) {
        state.SkipWithError("no GL context");
        return;
    }
    s.window->make_current();
    CanvasFrame frame;
    std::vector<AnimatedSprite*> sprites;
    // Child 0 is the one node the constructor put under sprites_root, and it holds nothing but
    // AnimatedSprite nodes. The unchecked cast depends on that.
    for (auto& c : s.sprites_root.child(0)->children())
        sprites.push_back(static_cast<AnimatedSprite*>(c.get()));
    for (auto _ : state) {
        for (auto* sp : sprites)
            sp->advance(0.016);
        frame.render(&s.sprites_root, *s.renderer, s.frame());
        s.renderer->present();
        s.window->swap();
        state.PauseTiming();
        glFinish();
        state.ResumeTiming();
    }
    state.counters["draw_calls"] = s.renderer->stats().draw_calls;
    if (s.renderer->stats().draw_calls == 0) state.SkipWithError("no sprite was drawn");
}
BENCHMARK(BM_Sprites_Ours)->Unit(benchmark::kMicrosecond);

void BM_Sprites_SdlRenderer(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ok) {
        state.SkipWithError("no GL context");
        return;
    }
    // SDL reads the driver hint when the renderer is created, so it has to come first. It is a
    // request, which is why the label below reports the driver SDL really chose.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_Window* win = SDL_CreateWindow("sdl", 0, 0, W, H, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    SDL_Renderer* r = win ? SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    // Covers a failed window and a failed renderer alike; the window is destroyed only if it was
    // made.
    if (!r) {
        state.SkipWithError("SDL renderer unavailable");
        if (win) SDL_DestroyWindow(win);
        return;
    }
    SDL_RendererInfo info;
    SDL_GetRendererInfo(r, &info);
    state.SetLabel(info.name);
    Image img = strip_image();
    // On a little-endian machine ABGR8888 lies in memory as R, G, B, A, the byte order the bare
    // run uploads as GL_RGBA. The pitch is 128 * 4 = 512 bytes.
    SDL_Texture* tex = SDL_CreateTexture(r, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC,
                                         img.width(), img.height());
    SDL_UpdateTexture(tex, nullptr, img.data().data(), img.width() * 4);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    std::vector<SDL_FRect> dst(SPRITES);
    std::vector<int> frame(SPRITES);
    std::vector<double> elapsed(SPRITES);
    for (int i = 0; i < SPRITES; ++i) {
        Vec2 p = s.sprites[static_cast<size_t>(i)]->position();
        // Centres the 32 px quad on the sprite's position: (100, 50) gives a corner at (84, 34).
        dst[static_cast<size_t>(i)] = {p.x - 16, p.y - 16, 32, 32};
    }
    for (auto _ : state) {
        SDL_RenderClear(r);
        for (int i = 0; i < SPRITES; ++i) {
            // The same per-sprite work as the animated sprites: advance, pick the frame, draw.
            auto u = static_cast<size_t>(i);
            elapsed[u] += 0.016;
            // Eight steps of 0.016 make 0.128, so the picture changes on the eighth and 0.003 s
            // carries over, which keeps the mean at 0.125 s. A step is shorter than a picture, so
            // one subtraction is enough.
            if (elapsed[u] >= 0.125) {
                elapsed[u] -= 0.125;
                frame[u] = (frame[u] + 1) % 4;
            }
            SDL_Rect src{frame[u] * 32, 0, 32, 32};
            SDL_RenderCopyExF(r, tex, &src, &dst[u], 0.0, nullptr,
                              i % 2 == 0 ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
        }
        SDL_RenderPresent(r);
        state.PauseTiming();
        glFinish();
        state.ResumeTiming();
    }
    SDL_DestroyTexture(tex);
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(win);
    // The context SDL used went away with its renderer, so the shared window's is made current
    // again for whatever runs next.
    s.window->make_current();
}
BENCHMARK(BM_Sprites_SdlRenderer)->Unit(benchmark::kMicrosecond);

// Leaves the compile status unread: a stage that failed to compile makes the link fail, and the
// caller checks that.
unsigned compile_stage(GLenum kind, const char* text) {
    unsigned s = glCreateShader(kind);
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    return s;
}

// Draws the 300 quads with one call on the shared window's context, reading positions from the
// zone's sprites. The GL objects are its own and are deleted at the end.
void BM_Sprites_DriverFloor(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ok) {
        state.SkipWithError("no GL context");
        return;
    }
    s.window->make_current();
    // Maps pixels with y down to clip space with y up: in a 1280 x 800 view (640, 200) becomes (0,
    // 0.5).
    const char* vs = R"(#version 330 core
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform vec2 u_size;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = vec4(a_pos.x / u_size.x * 2.0 - 1.0, 1.0 - a_pos.y / u_size.y * 2.0, 0.0, 1.0);
})";
    const char* fs = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_tex;
out vec4 frag_color;
void main() { frag_color = texture(u_tex, v_uv) * v_color; })";
    unsigned vsh = compile_stage(GL_VERTEX_SHADER, vs);
    unsigned fsh = compile_stage(GL_FRAGMENT_SHADER, fs);
    unsigned prog = glCreateProgram();
    glAttachShader(prog, vsh);
    glAttachShader(prog, fsh);
    glLinkProgram(prog);
    // Deleting an attached shader only marks it; it lives until the program is gone.
    glDeleteShader(vsh);
    glDeleteShader(fsh);
    GLint linked = 0;
    glGetProgramiv(prog, GL_LINK_STATUS, &linked);
    if (!linked) {
        glDeleteProgram(prog);
        state.SkipWithError("the bare program does not link");
        return;
    }
    unsigned vao = 0, buffers[2] = {0, 0}, tex = 0;
    glGenVertexArrays(1, &vao);
    // The vertex array records the index buffer binding and the attribute layout, so it must be
    // bound before both are set.
    glBindVertexArray(vao);
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    // Eight floats, 32 bytes a vertex: position at byte 0, texture coordinates at 8, colour at 16.
    const GLsizei stride = 8 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(4 * sizeof(float)));
    Image img = strip_image();
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width(), img.height(), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, img.data().data());
    // The default minifying filter expects mipmaps; with just level 0 uploaded, the texture would
    // be incomplete and not sample properly.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // The quads are made once: this run times the driver, not vertex generation.
    std::vector<float> vertices;
    std::vector<uint32_t> indices;
    for (int i = 0; i < SPRITES; ++i) {
        Vec2 p = s.sprites[static_cast<size_t>(i)]->position();
        float x0 = p.x - 16, y0 = p.y - 16, u0 = 0.0f, u1 = 0.25f;
        // Exchanging the left and right texture edges mirrors the quad, for the same even sprites
        // as in the other runs.
        if (i % 2 == 0) std::swap(u0, u1);
        const float corners[4][4] = {
            {x0, y0, u0, 0}, {x0 + 32, y0, u1, 0}, {x0 + 32, y0 + 32, u1, 1}, {x0, y0 + 32, u0, 1}};
        for (const auto& c : corners)
            vertices.insert(vertices.end(), {c[0], c[1], c[2], c[3], 1, 1, 1, 1});
        auto b = static_cast<uint32_t>(i * 4);
        // Two triangles share the corners b and b + 2: sprite 2 has b = 8 and gives 8, 9, 10 and
        // 8, 10, 11.
        indices.insert(indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    }
    glUseProgram(prog);
    glUniform2f(glGetUniformLocation(prog, "u_size"), W, H);
    glUniform1i(glGetUniformLocation(prog, "u_tex"), 0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The shared renderer may have left another framebuffer bound; the swap shows the window's
    // own.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, W, H);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        // Both buffers are sent again in each frame, 38400 bytes of vertices and 7200 of indices,
        // so the upload counts as part of the driver's cost.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)),
                     vertices.data(), GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                     GL_STREAM_DRAW);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT,
                       nullptr);
        s.window->swap();
        state.PauseTiming();
        glFinish();
        state.ResumeTiming();
    }
    glDisable(GL_BLEND);
    glDeleteTextures(1, &tex);
    glDeleteBuffers(2, buffers);
    glDeleteVertexArrays(1, &vao);
    glDeleteProgram(prog);
    // A program in use is only marked by the deletion above; releasing it here lets the driver
    // free it.
    glUseProgram(0);
}
BENCHMARK(BM_Sprites_DriverFloor)->Unit(benchmark::kMicrosecond);
}  // namespace
