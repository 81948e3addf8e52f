// Pictures drawn on the software GL renderer (SDL_VIDEODRIVER=offscreen), checked by probing
// pixels. Skipped when no GL 3.3 context can be made.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/gl_renderer.h"
#include "tests/support/gl_test_context.h"
#include "engine/render/shader_library.h"
#include "engine/render/window.h"
#include "engine/scene/canvas_frame.h"
#include "engine/scene/canvas_layer.h"
#include "engine/scene/canvas_modulate.h"
#include "engine/scene/light_2d.h"
#include "engine/scene/sprite.h"
#include "engine/scene/tile_layer.h"

namespace {
struct Box : Node2D {
    Box(Rect2 r, Color c) : rect(r), color(c) {}
    void draw() override { draw_rect(rect, color); }
    Rect2 rect;
    Color color;
};

// White glyphs ringed in black give two pure colours, which can be counted separately on a grey
// background.
struct Text : Node2D {
    void draw() override {
        TextStyle s;
        s.size = 24;
        s.color = Color(1, 1, 1, 1);
        s.outline = 3;
        s.outline_color = Color(0, 0, 0, 1);
        draw_string({10, 10}, "Veldrun ção", s);
    }
};

// The default tolerance of 0.06 is about 15 steps of an 8-bit channel. Tests that compare exact
// colours pass a tighter one.
bool near(Color a, Color b, float tol = 0.06f) {
    return GlTestContext::near(a, b, tol);
}

// Opens a GL context before each test and closes it afterwards. _renderer points to the renderer
// inside _gl, so it may only be used between the two; it stays null when no context could be
// opened.
class Screenshot : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string why;
        // A skip in SetUp leaves out the test body, but TearDown still runs, so close() is also
        // called after a failed open().
        if (!_gl.open(320, 180, &why)) GTEST_SKIP() << "no GL context: " << why;
        _renderer = &_gl.renderer();
    }
    void TearDown() override { _gl.close(); }
    // The picture is 320 x 180 physical pixels whatever the scale. A larger scale magnifies the
    // scene and shows less of it: at 2.5 only 128 x 72 logical pixels fit. Pixels that nothing
    // covers read as opaque black.
    Image shoot(Node* root, float scale = 1.0f) {
        FrameInfo f;
        f.physical_size = {320, 180};
        f.scale = scale;
        f.clear_color = Color(0, 0, 0, 1);
        return _gl.shoot(root, f);
    }

    GlTestContext _gl;
    GlRenderer* _renderer = nullptr;
};
}  // namespace

TEST_F(Screenshot, TileLayerWithMirroredTiles) {
    // Atlas of two tiles: red, and a tile half green (left) half yellow (right).
    Image img(64, 32);
    img.blit(
        [] {
            Image r(32, 32);
            r.fill(Color(1, 0, 0, 1));
            return r;
        }(),
        {0, 0, 32, 32}, {0, 0});
    Image half(32, 32);
    half.fill(Color(1, 1, 0, 1));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 16; ++x)
            half.set_pixel(x, y, Color(0, 1, 0, 1));
    img.blit(half, {0, 0, 32, 32}, {32, 0});
    auto ts = std::make_shared<TileSet>();
    int src = ts->add_source(Texture::create(img));
    ts->ensure_tile(src, {0, 0});
    // Registers the mirrored variant of the two-coloured tile, which the third cell asks for by
    // the same flag.
    ts->ensure_tile(src, {1, 0}, TileSet::ALT_FLIP_H);
    Node root;
    auto* layer = root.add<TileLayer>(ts);
    layer->set_texture_filter(TextureFilter::NEAREST);
    layer->set_cell({0, 0}, src, {0, 0});
    layer->set_cell({1, 0}, src, {1, 0});
    layer->set_cell({2, 0}, src, {1, 0}, TileSet::ALT_FLIP_H);
    Image shot = shoot(&root);
    // Cells are 32 pixels wide: the first covers x 0 to 31, the second 32 to 63, the third 64 to
    // 95. The probes at 40 and 56 fall in the two halves of the second cell, those at 72 and 88 in
    // the halves of the third.
    EXPECT_TRUE(near(shot.get_pixel(16, 16), Color(1, 0, 0)));
    EXPECT_TRUE(near(shot.get_pixel(40, 16), Color(0, 1, 0)));
    EXPECT_TRUE(near(shot.get_pixel(56, 16), Color(1, 1, 0)));
    EXPECT_TRUE(near(shot.get_pixel(72, 16), Color(1, 1, 0)));  // mirrored: yellow on the left
    EXPECT_TRUE(near(shot.get_pixel(88, 16), Color(0, 1, 0)));
    EXPECT_TRUE(near(shot.get_pixel(16, 48), Color(0, 0, 0)));  // no cell there
    // Scaled by a real factor the tiles still land where the layout puts them.
    Image big = shoot(&root, 2.5f);
    // Divided by the scale, the probes are the same kind of spots as before: 40 / 2.5 = 16 lies in
    // the red tile, 90 / 2.5 = 36 in the green half of the next.
    EXPECT_TRUE(near(big.get_pixel(40, 40), Color(1, 0, 0)));
    EXPECT_TRUE(near(big.get_pixel(90, 40), Color(0, 1, 0)));
}

TEST_F(Screenshot, PaletteSwapRecoloursExactColoursOnly) {
    Image img(8, 8);
    // The skin colour is not in from_colors, so it has to come through unchanged.
    img.fill(Color::from_rgba8(0xc8, 0x90, 0x60));  // a skin tone
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 8; ++y)
            img.set_pixel(x, y, Color::from_rgba8(0x30, 0x30, 0x90));  // shirt
    auto mat = Material::create("palette_swap");
    mat->set_param("color_count", 1);
    mat->set_param("from_colors", std::vector<Color>{Color::from_rgba8(0x30, 0x30, 0x90)});
    mat->set_param("to_colors", std::vector<Color>{Color::from_rgba8(0x10, 0xa0, 0x20)});
    Node root;
    auto* s = root.add<Sprite>(Texture::create(img));
    s->set_centered(false);
    // Each texel becomes 8 x 8 pixels with the top left corner at the origin: x = 10 falls in
    // texel 1, the shirt, and x = 50 in texel 6, the skin.
    s->set_scale({8, 8});
    // A linear filter would mix shirt and skin along their border into colours that match no
    // palette entry.
    s->set_texture_filter(TextureFilter::NEAREST);
    s->set_material(mat);
    Image shot = shoot(&root);
    EXPECT_TRUE(near(shot.get_pixel(10, 30), Color::from_rgba8(0x10, 0xa0, 0x20), 0.02f));
    EXPECT_TRUE(near(shot.get_pixel(50, 30), Color::from_rgba8(0xc8, 0x90, 0x60), 0.02f));
}

// A crowd's figures: pixel-art bodies recoloured by different palettes, magnified with the
// nearest filter, between smoothly filtered pictures. They go out in one call, every body keeps
// hard texel edges in its own colours, and past the renderer's palette table the figures are
// still recoloured.
TEST_F(Screenshot, RecolouredPixelArtFiguresShareOneCallAndKeepTheirLook) {
    const Color shirt = Color::from_rgba8(0x30, 0x30, 0x90),
                skin = Color::from_rgba8(0xc8, 0x90, 0x60);
    Image art(4, 4);
    art.fill(skin);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x)
            art.set_pixel(x, y, shirt);
    auto body = Texture::create(art);
    Image soft(8, 8);
    soft.fill(Color(1, 1, 1, 1));
    auto smooth = Texture::create(soft);
    // Gives every figure a target colour of its own. Red alone would repeat after 256 figures, so
    // green steps by 40 there: figure 299 gets (43, 40, 240).
    auto palette = [&](int k) {
        auto m = Material::create(std::string(Material::PALETTE_SWAP));
        m->set_param("color_count", 1);
        m->set_param("from_colors", std::vector<Color>{shirt});
        m->set_param("to_colors", std::vector<Color>{Color::from_rgba8(
                                      uint8_t(k % 256), uint8_t(k / 256 * 40), 0xf0)});
        return m;
    };
    // Must follow the same formula as palette().
    auto expected = [](int k) {
        return Color::from_rgba8(uint8_t(k % 256), uint8_t(k / 256 * 40), 0xf0);
    };
    // The small crowd checks the batching, the large one what happens beyond the palette table.
    for (int figures : {8, 300}) {
        SCOPED_TRACE(figures);
        Node root;
        std::vector<std::shared_ptr<Material>> kept;
        for (int k = 0; k < figures; ++k) {
            kept.push_back(palette(k));
            auto* s = root.add<Sprite>(body);
            s->set_centered(false);
            s->set_scale({8, 8});
            // There are 8 x 4 spots, 40 pixels apart, so figures repeat a spot after 32: figure 35
            // lands in column 3, row 0, on top of figure 3.
            s->set_position({float(k % 8) * 40.0f, float(k / 8 % 4) * 40.0f});
            s->set_texture_filter(TextureFilter::NEAREST);
            s->set_material(kept.back());
            auto* label = root.add<Sprite>(smooth);
            label->set_centered(false);
            // The body is 4 * 8 = 32 pixels high, so the smooth picture starts one pixel below it.
            // Adding it straight after each body makes the two filters alternate in draw order.
            label->set_position({float(k % 8) * 40.0f, float(k / 8 % 4) * 40.0f + 33.0f});
        }
        Image shot = shoot(&root);
        // Only the small crowd has to fit in one call; for 300 figures the colours alone are
        // checked.
        if (figures == 8) {
            EXPECT_EQ(_renderer->stats().draw_calls, 1);
        }
        // The last figure drawn at each spot: the texel edge at x = 16 stays hard.
        for (int spot = 0; spot < std::min(figures, 32); ++spot) {
            // Steps to the topmost figure of the spot. With 300 figures spot 0 ends at 288, but
            // spot 12 at 268, since 300 is already past the end.
            int last = spot;
            while (last + 32 < figures)
                last += 32;
            const int x = spot % 8 * 40, y = spot / 8 * 40 + 10;
            EXPECT_TRUE(near(shot.get_pixel(x + 1, y), expected(last), 0.01f)) << spot;
            EXPECT_TRUE(near(shot.get_pixel(x + 15, y), expected(last), 0.01f)) << spot;
            // Two shirt texels of 8 pixels end at x + 15, so this is the first skin pixel. A
            // smooth filter would blend the two here.
            EXPECT_TRUE(near(shot.get_pixel(x + 16, y), skin, 0.01f)) << spot;
            EXPECT_TRUE(near(shot.get_pixel(x + 31, y), skin, 0.01f)) << spot;
            // Row 35 of the spot lies in the smooth picture, which covers rows 33 to 40.
            EXPECT_TRUE(near(shot.get_pixel(x + 4, y + 25), Color(1, 1, 1), 0.01f)) << spot;
        }
    }
}

TEST_F(Screenshot, PointLightInADarkScene) {
    Node root;
    // Darkens the white floor to a tenth, so whatever is brighter must come from the light.
    root.add<CanvasModulate>(Color(0.1f, 0.1f, 0.1f, 1));
    root.add<Box>(Rect2(0, 0, 320, 180), Color(1, 1, 1, 1));
    auto* light = root.add<Light2D>();
    // The gradient fades to transparent at its rim, and the light ends long before the corner
    // probe, which is 155 pixels to its left.
    light->set_texture(
        Texture::create(Image::radial_gradient(64, Color(1, 1, 1, 1), Color(1, 1, 1, 0))));
    light->set_position({160, 90});
    light->set_energy(1.0f);
    light->set_color(Color(1, 0.8f, 0.6f, 1));
    // Under the tint this box would come out at a tenth of its blue; with the unshaded material it
    // must keep the full value.
    auto* unlit = root.add<Box>(Rect2(300, 0, 20, 20), Color(0, 0, 1, 1));
    unlit->set_material(Material::create_unshaded());
    Image shot = shoot(&root);
    Color centre = shot.get_pixel(160, 90);
    Color corner = shot.get_pixel(5, 170);
    EXPECT_GT(centre.r, 0.8f);
    EXPECT_LT(centre.b, centre.r);       // the light's colour
    EXPECT_NEAR(corner.r, 0.1f, 0.03f);  // only the canvas tint reaches the corner
    EXPECT_TRUE(near(shot.get_pixel(310, 10), Color(0, 0, 1)));  // unshaded ignores both
}

TEST_F(Screenshot, TextWithOutline) {
    Node root;
    root.add<Box>(Rect2(0, 0, 320, 180), Color(0.5f, 0.5f, 0.5f, 1));
    root.add<Text>();
    Image shot = shoot(&root, 1.0f);
    int white = 0, black = 0;
    // The window covers the text drawn from (10, 10) with room for the outline. Blended pixels at
    // the glyph edges match neither colour and are not counted.
    for (int y = 5; y < 45; ++y) {
        for (int x = 5; x < 200; ++x) {
            Color c = shot.get_pixel(x, y);
            if (near(c, Color(1, 1, 1), 0.1f)) ++white;
            if (near(c, Color(0, 0, 0), 0.1f)) ++black;
        }
    }
    EXPECT_GT(white, 100);
    EXPECT_GT(black, white / 2);  // the outline rings every glyph
    EXPECT_TRUE(near(shot.get_pixel(250, 150), Color(0.5f, 0.5f, 0.5f)));
}

TEST_F(Screenshot, ScreenGradeReadsThePictureBehindIt) {
    Node root;
    root.add<Box>(Rect2(0, 0, 160, 180), Color(1, 0, 0, 1));
    auto* grade = root.add<Box>(Rect2(0, 0, 320, 180), Color(1, 1, 1, 1));
    // The high z draws the grade after the red box. It reads what is already on screen, so it has
    // to come last.
    grade->set_z_index(4090);
    auto mat = Material::create("screen_grade");
    mat->set_param("tint", Color(1, 1, 1, 1));
    // Only the saturation is taken away; the other parameters are set so that they leave the
    // picture as it is.
    mat->set_param("sat", 0.0f);
    mat->set_param("contrast", 1.0f);
    mat->set_param("vignette", 0.0f);
    mat->set_param("haze", 0.0f);
    grade->set_material(mat);
    Image shot = shoot(&root);
    Color c = shot.get_pixel(80, 90);
    EXPECT_NEAR(c.r, 0.299f, 0.03f);  // red turned grey by its luminance
    // Equal channels make it grey: the red check alone would also accept a darker red.
    EXPECT_NEAR(c.g, c.r, 0.02f);
    // Nothing was drawn in the right half, and the black clear colour stays black through the
    // grade.
    EXPECT_TRUE(near(shot.get_pixel(240, 90), Color(0, 0, 0)));
}

TEST_F(Screenshot, MissingShaderDrawsUnshadedAndSavesPng) {
    Node root;
    // Tells shaded from unshaded drawing: a shaded fallback would show the green box at 0.2.
    root.add<CanvasModulate>(Color(0.2f, 0.2f, 0.2f, 1));
    auto* b = root.add<Box>(Rect2(0, 0, 50, 50), Color(0, 1, 0, 1));
    b->set_material(Material::create("no_such_program"));
    Image shot = shoot(&root);
    EXPECT_TRUE(near(shot.get_pixel(25, 25), Color(0, 1, 0)));
    std::string path = (std::filesystem::temp_directory_path() / "veldrun_shot_test.png").string();
    FrameInfo f;
    f.physical_size = {320, 180};
    // Renders the tree again for the file, apart from the shot above, with its own frame
    // description.
    ASSERT_TRUE(CanvasFrame::save_screenshot(&root, *_renderer, f, path));
    Image back = Image::load(path);
    ASSERT_EQ(back.size(), Vec2i(320, 180));
    // The box covers the top 50 rows only. In a picture saved upside down it would sit in rows 130
    // to 179, and this probe would read black.
    EXPECT_TRUE(near(back.get_pixel(25, 25), Color(0, 1, 0)));  // top rows stay on top
    EXPECT_TRUE(near(back.get_pixel(25, 100), Color(0, 0, 0)));
    std::filesystem::remove(path);
}

TEST_F(Screenshot, EveryGameProgramCompiles) {
    std::vector<std::string> errors;
    // Collects error lines while the programs are built and drawn. The sink refers to the local
    // list, so the previous one must be put back before this test returns.
    auto old = Log::set_sink([&](Log::Level level, std::string_view line) {
        if (level == Log::Level::ERROR) errors.emplace_back(line);
    });
    Image img(32, 32);
    img.fill(Color(1, 1, 1, 1));
    auto tex = Texture::create(img);
    Node root;
    for (const char* name : {"palette_swap", "anim_strip", "anim_strip_lit", "lava", "fire",
                             "water", "sway", "halo", "screen_grade"}) {
        auto* s = root.add<Sprite>(tex);
        s->set_position({40, 40});
        // One set of parameters serves all nine materials.
        auto mat = Material::create(name);
        mat->set_param("frames", 4.0f);
        mat->set_param("fps", 8.0f);
        mat->set_param("strength", 1.0f);
        mat->set_param("wind", 1.0f);
        mat->set_param("push0", Vec2(40, 40));
        mat->set_param("tint", Color(1, 0.45f, 0.12f, 0.38f));
        s->set_material(mat);
    }
    // The picture is dropped; the test looks at the log and the number of calls.
    shoot(&root);
    Log::set_sink(old);
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    // Nine different programs cannot share a batch, so each needs a call of its own at the least.
    EXPECT_GE(_renderer->stats().draw_calls, 9);
}

TEST_F(Screenshot, FlatTileAreaShowsNoSeamsAtAnyScale) {
    // A 3 x 3 atlas whose middle tile is flat green and whose neighbours are loud colours: a
    // sample that strays over a tile's edge shows as a coloured hairline in the green area.
    const Color green(0.2f, 0.6f, 0.3f, 1);
    const Color loud[] = {Color(1, 0, 1, 1), Color(0, 0, 1, 1),   Color(1, 1, 0, 1),
                          Color(1, 0, 0, 1), Color(0, 1, 1, 1),   Color(1, 1, 1, 1),
                          Color(0, 0, 0, 1), Color(1, 0.5f, 0, 1)};
    Image img(96, 96);
    int k = 0;
    for (int ty = 0; ty < 3; ++ty) {
        for (int tx = 0; tx < 3; ++tx) {
            Image tile(32, 32);
            // The middle tile takes green without advancing k, so the eight loud colours go
            // exactly to the eight neighbours.
            tile.fill(tx == 1 && ty == 1 ? green : loud[k++]);
            img.blit(tile, {0, 0, 32, 32}, {tx * 32, ty * 32});
        }
    }
    auto ts = std::make_shared<TileSet>();
    int src = ts->add_source(Texture::create(img));
    ts->ensure_tile(src, {1, 1}, TileSet::ALT_FLIP_H);

    struct Case {
        float scale;
        TextureFilter filter;
        Vec2 offset;
    };
    // The cases put tile borders between physical pixels: at 1.73 a tile is 32 * 1.73 = 55.36
    // pixels wide, and an offset of 0.37 at scale 2 shifts everything by 0.74.
    const Case cases[] = {
        {2.0f, TextureFilter::NEAREST, {0, 0}},
        {2.0f, TextureFilter::NEAREST, {0.37f, 0.61f}},
        {2.0f, TextureFilter::LINEAR, {0.25f, 0.75f}},
        {1.73f, TextureFilter::NEAREST, {0.13f, 0.41f}},
        {1.73f, TextureFilter::LINEAR, {0, 0}},
        {1.73f, TextureFilter::LINEAR, {0.5f, 0.29f}},
        {3.0f, TextureFilter::LINEAR, {-0.4f, 0.2f}},
    };
    for (const Case& c : cases) {
        Node root;
        auto* layer = root.add<TileLayer>(ts);
        layer->set_texture_filter(c.filter);
        layer->set_position(c.offset);
        // Plain and mirrored cells alternate like a chessboard, so both kinds of edge meet
        // everywhere. A flat tile looks the same mirrored, and the expected colour stays green.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x)
                layer->set_cell({x, y}, src, {1, 1}, (x + y) % 2 ? TileSet::ALT_FLIP_H : 0);
        FrameInfo f;
        f.physical_size = {320, 180};
        f.scale = c.scale;
        f.clear_color = Color(0, 0, 0, 1);
        Image shot = _gl.shoot(&root, f);
        // Every physical pixel well inside the area (its outer rim aside) must be the flat tile.
        int x1 = std::min(320, static_cast<int>((c.offset.x + 6 * 32) * c.scale)) - 2;
        // In all the cases the area reaches past the picture, for example 4 * 32 * 1.73 = 221 rows
        // against 180, so the limits come out at 318 and 178.
        int y1 = std::min(180, static_cast<int>((c.offset.y + 4 * 32) * c.scale)) - 2;
        int stray = 0;
        Vec2i first{-1, -1};
        // Starting at 2 clears the largest offset, which is 0.75 * 2 = 1.5 pixels.
        for (int y = 2; y < y1; ++y) {
            for (int x = 2; x < x1; ++x) {
                if (!near(shot.get_pixel(x, y), green, 0.02f)) {
                    // Remembers only the first stray pixel for the message and counts the rest.
                    if (stray++ == 0) first = {x, y};
                }
            }
        }
        EXPECT_EQ(stray, 0) << "scale " << c.scale << " filter "
                            << (c.filter == TextureFilter::NEAREST ? "nearest" : "linear")
                            << " offset " << c.offset.x << "," << c.offset.y << ": first at "
                            << first.x << "," << first.y;
        // The picture is kept only on failure.
        if (stray) GlTestContext::keep(shot, "tile_seams.png");
    }
}

TEST_F(Screenshot, ArtArrivingWhileFramesAreQueuedIsDrawnFromAFreshTexture) {
    // Frames go on while new pictures land on the atlas page the queued frames still read:
    // each new picture shows, and so does every older one after its page moved.
    auto square = [](Color c) {
        Image img(10, 10);
        img.fill(c);
        return Texture::create(img);
    };
    const Color colours[] = {Color(1, 0, 0, 1), Color(0, 1, 0, 1), Color(0, 0, 1, 1),
                             Color(1, 1, 0, 1), Color(0, 1, 1, 1)};
    Node root;
    std::vector<std::shared_ptr<Texture>> kept;
    // The counter is compared with its value before the loop, so uploads made earlier do not
    // count.
    const uint64_t fresh_before = _renderer->fresh_texture_uploads();
    // The tree grows by one picture per pass and is drawn each time, so every picture after the
    // first arrives when earlier frames have already used the atlas.
    for (int f = 0; f < 5; ++f) {
        kept.push_back(square(colours[f]));
        auto* s = root.add<Sprite>(kept.back());
        s->set_centered(false);
        s->set_position({20.0f * f, 0});
        Image shot = shoot(&root);
        // Square k covers x from 20k to 20k + 9, and the probe is taken near its middle. Going
        // back over all squares so far shows whether the older ones survived.
        for (int k = 0; k <= f; ++k) {
            EXPECT_TRUE(near(shot.get_pixel(20 * k + 5, 5), colours[k]))
                << "frame " << f << ", picture " << k;
        }
    }
    // Proves that the path under test was taken; right colours alone would not show how the
    // pictures got to the GPU.
    EXPECT_GE(_renderer->fresh_texture_uploads() - fresh_before, 1u);
}

TEST_F(Screenshot, TextDrawnAsOnePictureLooksLikeGlyphByGlyph) {
    // The same line drawn both ways over a busy background: scales 1 and 2 (a half logical
    // pixel at 2), with and without outline and shadow, opaque and translucent fills.
    struct Line : Node2D {
        TextStyle style;
        std::string text;
        void draw() override { draw_string({0, 0}, text, style); }
    };
    struct Case {
        float scale;
        Vec2 at;
        int outline;
        Color shadow;
        Color fill;
    };
    // The half pixel in the third case is whole on screen: 12.5 * 2 = 25 and 20.5 * 2 = 41.
    const Case cases[] = {
        {1.0f, {12, 20}, 3, Color(0, 0, 0, 0), Color(1, 1, 1, 1)},
        {2.0f, {12, 20}, 3, Color(0, 0, 0, 0), Color(0.91f, 0.89f, 0.86f, 1)},
        {2.0f, {12.5f, 20.5f}, 2, Color(0.2f, 0, 0.4f, 0.8f), Color(1, 0.82f, 0.29f, 1)},
        {1.0f, {7, 9}, 0, Color(0, 0, 0, 1), Color(0.37f, 0.75f, 0.29f, 0.9f)},
    };
    for (const Case& c : cases) {
        Image shots[2];
        size_t drawn[2] = {0, 0};
        // Way 0 draws glyph by glyph, way 1 as one picture. Each builds its own tree from the same
        // values, so only as_picture differs.
        for (int way = 0; way < 2; ++way) {
            Node root;
            // Eight stripes of changing colour make a blending error visible in translucent fills,
            // shadows and soft edges.
            for (int i = 0; i < 8; ++i) {
                root.add<Box>(Rect2(20.0f * i, 0, 20, 90),
                              Color(0.1f * i, 0.9f - 0.1f * i, 0.5f, 1));
            }
            auto* line = root.add<Line>();
            line->text = "Passante ção 12";
            line->style.size = 9;
            line->style.outline = c.outline;
            line->style.outline_color = Color(0.11f, 0.1f, 0.12f, 1);
            line->style.shadow_color = c.shadow;
            line->style.color = c.fill;
            line->style.as_picture = way == 1;
            line->set_position(c.at);
            shots[way] = shoot(&root, c.scale);
            // Has to be read before the next shot, since the stats belong to the last frame drawn.
            drawn[way] = _renderer->stats().vertices;
        }
        // Fewer vertices are the sign that the picture was used. Without this check, two equal
        // shots could simply have been drawn the same way.
        EXPECT_LT(drawn[1], drawn[0]) << "the picture was not used";
        // The largest difference in one colour channel over the whole shot; up to three 8-bit
        // steps are accepted.
        float worst = 0.0f;
        for (int y = 0; y < 180; ++y) {
            for (int x = 0; x < 320; ++x) {
                Color a = shots[0].get_pixel(x, y), b = shots[1].get_pixel(x, y);
                worst = std::max(
                    {worst, std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)});
            }
        }
        // Every case stands on whole physical pixels: the two differ by rounding alone.
        EXPECT_LE(worst, 3.0f / 255.0f) << "scale " << c.scale << " at " << c.at.x << "," << c.at.y;
        if (worst > 3.0f / 255.0f) GlTestContext::keep(shots[1], "text_as_picture.png");
    }
}

TEST_F(Screenshot, ShapesDrawnAsOnePictureLookLikeShapeByShape) {
    // A drawn body (translucent shadow, outline, body, eyes) over a busy background, both ways,
    // at rest on whole physical pixels: scales 1, 2 and 3, and a scaled item.
    struct Body : Node2D {
        void draw() override {
            // At 0.35 alpha the background shows through the shadow, so the picture has to blend
            // over it just as the single shape does.
            draw_ellipse({0, 3.6f}, {6, 2.7f}, Color(0, 0, 0, 0.35f), true, 0, 16);
            draw_ellipse({0, 0}, {7, 5.6f}, Color(0.11f, 0.1f, 0.12f, 1), true, 0, 16);
            draw_ellipse({0, 0}, {6, 4.8f}, Color(0.55f, 0.45f, 0.3f, 1), true, 0, 16);
            draw_circle({2.1f, 2.7f}, 1.3f, Color(0.8f, 0.25f, 0.25f, 1), true, 0, 6);
            draw_rect(Rect2(-3, -9, 6, 2), Color(0.37f, 0.75f, 0.29f, 1));
        }
    };
    struct Case {
        float scale;
        Vec2 at;
        float item_scale;
    };
    // The last case also ends at a whole factor: 2 * 1.5 = 3 physical pixels per unit.
    const Case cases[] = {
        {1, {40, 30}, 1}, {2, {40, 30}, 1}, {3, {21, 17}, 1}, {2, {40, 30}, 1.5f}};
    for (const Case& c : cases) {
        Image shots[2];
        size_t drawn[2] = {0, 0};
        for (int way = 0; way < 2; ++way) {
            Node root;
            for (int i = 0; i < 4; ++i)
                root.add<Box>(Rect2(20.0f * i, 0, 20, 60),
                              Color(0.2f * i, 0.8f - 0.2f * i, 0.5f, 1));
            auto* body = root.add<Body>();
            body->set_position(c.at);
            body->set_scale({c.item_scale, c.item_scale});
            // The only difference between the two shots.
            body->set_shapes_as_picture(way == 1);
            shots[way] = shoot(&root, c.scale);
            drawn[way] = _renderer->stats().vertices;
        }
        EXPECT_LT(drawn[1], drawn[0]) << "the picture was not used";
        // Pixels are counted here instead of taking the largest difference, because a single edge
        // pixel that falls to the other side differs by its full colour.
        int differ = 0;
        for (int y = 0; y < 180; ++y) {
            for (int x = 0; x < 320; ++x) {
                if (!near(shots[0].get_pixel(x, y), shots[1].get_pixel(x, y), 3.0f / 255.0f))
                    ++differ;
            }
        }
        // The driver's fixed-point edges may settle a pixel whose centre lies on an edge the
        // other way; nothing more.
        EXPECT_LE(differ, 2) << "scale " << c.scale << ", item scale " << c.item_scale;
        if (differ > 2) GlTestContext::keep(shots[1], "shapes_as_picture.png");
    }
}

TEST_F(Screenshot, AShapePictureStaysPutUnderATranslucentOrTurnedItem) {
    // Translucent or turned items draw shape by shape: the picture is used only where it is
    // the same picture.
    struct Body : Node2D {
        void draw() override {
            // The white disc lies on the black one. At half opacity, drawing them one by one lets
            // the black show through the white; a finished picture faded as a whole would not.
            draw_ellipse({0, 0}, {8, 8}, Color(0, 0, 0, 1), true, 0, 16);
            draw_ellipse({0, 0}, {6, 6}, Color(1, 1, 1, 1), true, 0, 16);
        }
    };
    for (int variant = 0; variant < 2; ++variant) {
        Image shots[2];
        for (int way = 0; way < 2; ++way) {
            Node root;
            root.add<Box>(Rect2(0, 0, 320, 180), Color(0.5f, 0.2f, 0.2f, 1));
            auto* body = root.add<Body>();
            // At scale 2 this is (100.6, 81.2), off the whole pixels on purpose: resampling a
            // picture here would change its edges.
            body->set_position({50.3f, 40.6f});
            if (variant == 0) body->set_modulate(Color(1, 1, 1, 0.5f));
            if (variant == 1) body->set_rotation(0.4f);
            body->set_shapes_as_picture(way == 1);
            shots[way] = shoot(&root, 2.0f);
        }
        for (int y = 0; y < 180; ++y) {
            for (int x = 0; x < 320; ++x) {
                // Both ways must take the same path here, so the bytes have to be equal with no
                // tolerance. The assertion ends the test at the first difference instead of
                // reporting up to 57600 pixels.
                ASSERT_EQ(shots[0].get_rgba8(x, y), shots[1].get_rgba8(x, y))
                    << "variant " << variant << " at " << x << "," << y;
            }
        }
    }
}
