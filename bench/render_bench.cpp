// A zone-like frame: 40 x 25 visible tiles on 4 layers, 300 animated sprites, 500 particles and
// 200 text labels, built and submitted by our renderer (CPU time, draw calls per frame); and the
// same 300 sprites drawn through SDL2's own 2D renderer (its OpenGL backend) for comparison.
// Both sprite runs count their present (our copy to the window, if any, and the swap; SDL's
// present) and neither counts waiting for the GPU to finish. Runs headless on the software GL
// renderer.
#include <epoxy/gl.h>

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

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
#include "engine/scene/tile_layer.h"

namespace {
constexpr int W = 1280, H = 800;  // 40 x 25 tiles of 32 px
constexpr int SPRITES = 300, LABELS = 200, PARTICLES = 500;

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

struct Scene {
    std::unique_ptr<Window> window;
    std::unique_ptr<GlRenderer> renderer;
    Node root;
    std::vector<AnimatedSprite*> sprites;
    Particles* particles = nullptr;
    std::vector<Node2D*> sprite_only;
    Node sprites_root;
    bool ok = false;

    Scene() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("LP_NUM_THREADS", "4", 0);
        Window::Options o;
        o.width = W;
        o.height = H;
        o.hidden = true;
        o.vsync = false;
        window = Window::open(o);
        if (!window) return;
        renderer = std::make_unique<GlRenderer>();
        if (!renderer->ok()) return;

        // One tileset atlas of 16 x 16 tiles, 4 layers of 60 x 40 cells (the view shows 40 x 25).
        Image atlas(512, 512);
        for (int ty = 0; ty < 16; ++ty)
            for (int tx = 0; tx < 16; ++tx)
                for (int y = 0; y < 32; ++y)
                    for (int x = 0; x < 32; ++x)
                        atlas.set_pixel(tx * 32 + x, ty * 32 + y,
                                        Color(tx / 16.0f, ty / 16.0f, ((x ^ y) & 8) ? 0.6f : 0.4f,
                                              (x + y) % 7 ? 1.0f : 0.0f));
        auto ts = std::make_shared<TileSet>();
        int src = ts->add_source(Texture::create(atlas));
        std::mt19937 rng(1);
        for (int l = 0; l < 4; ++l) {
            auto* layer = root.add<TileLayer>(ts);
            layer->set_texture_filter(TextureFilter::NEAREST);
            for (int y = 0; y < 40; ++y) {
                for (int x = 0; x < 60; ++x) {
                    if (l > 0 && rng() % 3 != 0) continue;  // upper layers are sparse
                    Vec2i a{static_cast<int>(rng() % 16), static_cast<int>(rng() % 16)};
                    int alt = rng() % 4 == 0 ? 1 : 0;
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
        particles->set_emission_extents({W / 2.0f, H / 2.0f});
        particles->set_position({W / 2.0f, H / 2.0f});
        particles->set_speed(5, 20);
        particles->set_gravity({0, 10});
        particles->set_quad_size({2, 2});
        particles->set_preprocess(2.0f);
        particles->set_color_ramp({{0, Color(1, 0.6f, 0.2f, 0)},
                                   {0.2f, Color(1, 0.6f, 0.2f, 1)},
                                   {1, Color(1, 0.6f, 0.2f, 0)}});
        particles->advance(0.016);

        // The sprites alone, for the comparison with SDL's renderer.
        auto* only = sprites_root.add<Node2D>();
        only->set_texture_filter(TextureFilter::NEAREST);
        for (int i = 0; i < SPRITES; ++i) {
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
    s.window->make_current();
    CanvasFrame frame;
    double t = 0;
    for (auto _ : state) {
        t += 0.016;
        for (auto* sp : s.sprites)
            sp->advance(0.016);
        s.particles->advance(0.016);
        frame.render(&s.root, *s.renderer, s.frame());
        state.PauseTiming();
        glFinish();
        state.ResumeTiming();
    }
    state.counters["draw_calls"] = s.renderer->stats().draw_calls;
    state.counters["vertices"] = static_cast<double>(s.renderer->stats().vertices);
}
BENCHMARK(BM_ZoneFrame)->Unit(benchmark::kMicrosecond);

// The same frame with the null renderer: the CPU work of building and batching alone.
void BM_ZoneFrame_BuildOnly(benchmark::State& state) {
    Scene& s = scene();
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
}
BENCHMARK(BM_ZoneFrame_BuildOnly)->Unit(benchmark::kMicrosecond);

void BM_Sprites_Ours(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ok) {
        state.SkipWithError("no GL context");
        return;
    }
    s.window->make_current();
    CanvasFrame frame;
    std::vector<AnimatedSprite*> sprites;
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
}
BENCHMARK(BM_Sprites_Ours)->Unit(benchmark::kMicrosecond);

void BM_Sprites_SdlRenderer(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ok) {
        state.SkipWithError("no GL context");
        return;
    }
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_Window* win = SDL_CreateWindow("sdl", 0, 0, W, H, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    SDL_Renderer* r = win ? SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (!r) {
        state.SkipWithError("SDL renderer unavailable");
        if (win) SDL_DestroyWindow(win);
        return;
    }
    SDL_RendererInfo info;
    SDL_GetRendererInfo(r, &info);
    state.SetLabel(info.name);
    Image img = strip_image();
    SDL_Texture* tex = SDL_CreateTexture(r, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC,
                                         img.width(), img.height());
    SDL_UpdateTexture(tex, nullptr, img.data().data(), img.width() * 4);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    std::vector<SDL_FRect> dst(SPRITES);
    std::vector<int> frame(SPRITES);
    std::vector<double> elapsed(SPRITES);
    for (int i = 0; i < SPRITES; ++i) {
        Vec2 p = s.sprites[static_cast<size_t>(i)]->position();
        dst[static_cast<size_t>(i)] = {p.x - 16, p.y - 16, 32, 32};
    }
    for (auto _ : state) {
        SDL_RenderClear(r);
        for (int i = 0; i < SPRITES; ++i) {
            // The same per-sprite work as the animated sprites: advance, pick the frame, draw.
            auto u = static_cast<size_t>(i);
            elapsed[u] += 0.016;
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
    s.window->make_current();
}
BENCHMARK(BM_Sprites_SdlRenderer)->Unit(benchmark::kMicrosecond);
}  // namespace
