#include "engine/render/tessellator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/font.h"
#include "engine/render/material.h"
#include "engine/render/texture_atlas.h"

namespace {
float triangles_area(const BatchBuilder& b) {
    float area = 0;
    for (size_t i = 0; i + 2 < b.indices.size(); i += 3) {
        const Vertex& p = b.vertices[b.indices[i]];
        const Vertex& q = b.vertices[b.indices[i + 1]];
        const Vertex& r = b.vertices[b.indices[i + 2]];
        area += std::fabs((q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x)) * 0.5f;
    }
    return area;
}

BatchBuilder emit(const DrawCommand& cmd, Transform2D t = {}) {
    BatchBuilder b;
    b.set_item_state(nullptr, TextureFilter::LINEAR, false, {});
    Tessellator::Context ctx;
    ctx.base = ctx.transform = t;
    Tessellator::emit(cmd, ctx, b);
    return b;
}
}  // namespace

TEST(Tessellator, ShapesCoverTheirArea) {
    struct Case {
        const char* what;
        DrawCommand cmd;
        float area;
        float tolerance;
    };
    DrawCommand rect;
    rect.kind = DrawKind::RECT;
    rect.rect = Rect2(10, 10, 20, 5);
    DrawCommand circle;
    circle.kind = DrawKind::ELLIPSE;
    circle.a = {0, 0};
    circle.b = {10, 10};
    DrawCommand ellipse = circle;
    ellipse.b = {10, 5};
    DrawCommand pie;
    pie.kind = DrawKind::ARC;
    pie.a = {0, 0};
    pie.b = {10, 10};
    pie.start_angle = 0;
    pie.end_angle = 3.14159265f / 2;
    pie.filled = true;
    DrawCommand concave;
    concave.kind = DrawKind::POLYGON;
    // An L shape: 3 unit squares (scaled by 10).
    concave.points = {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}};
    DrawCommand line;
    line.kind = DrawKind::LINE;
    line.a = {0, 0};
    line.b = {10, 0};
    line.width = 2;
    const float pi = 3.14159265f;
    // A 32-gon inscribed in the circle holds slightly less than pi r^2.
    float ngon = 0.5f * 32 * 100 * std::sin(2 * pi / 32);
    for (const Case& c :
         {Case{"rect", rect, 100, 0.01f}, Case{"circle", circle, ngon, 0.5f},
          Case{"ellipse", ellipse, ngon / 2, 0.5f}, Case{"pie", pie, pi * 100 / 4, 1.0f},
          Case{"concave", concave, 300, 0.01f}, Case{"line", line, 20, 0.01f}}) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(triangles_area(emit(c.cmd)), c.area, c.tolerance);
    }
    EXPECT_EQ(emit(circle).vertices.size(), 32u);
}

TEST(Tessellator, PolylineWidthVariesAlongIt) {
    DrawCommand pl;
    pl.kind = DrawKind::POLYLINE;
    pl.points = {{0, 0}, {10, 0}, {20, 0}};
    pl.widths = {0.4f, 2.0f, 0.4f};
    BatchBuilder b = emit(pl);
    ASSERT_EQ(b.vertices.size(), 6u);
    auto half_at = [&](size_t i) {
        return std::fabs(b.vertices[2 * i].y - b.vertices[2 * i + 1].y) / 2;
    };
    EXPECT_NEAR(half_at(0), 0.2f, 1e-4f);
    EXPECT_NEAR(half_at(1), 1.0f, 1e-4f);
    EXPECT_NEAR(half_at(2), 0.2f, 1e-4f);
    // A right-angle corner keeps its width through a mitre.
    pl.points = {{0, 0}, {10, 0}, {10, 10}};
    pl.widths.clear();
    pl.width = 2;
    EXPECT_NEAR(triangles_area(emit(pl)), 2 * 10 + 2 * 10, 0.1f);
}

TEST(Tessellator, ConcaveAndDegeneratePolygons) {
    // A star (concave, either winding) is cut into n - 2 triangles.
    std::vector<Vec2> star;
    for (int i = 0; i < 10; ++i) {
        float r = i % 2 ? 4.0f : 10.0f;
        float a = i * 3.14159265f / 5;
        star.push_back({r * std::cos(a), r * std::sin(a)});
    }
    EXPECT_FALSE(Tessellator::is_convex(star));
    EXPECT_EQ(Tessellator::triangulate(star).size(), 8u * 3);
    std::reverse(star.begin(), star.end());
    EXPECT_EQ(Tessellator::triangulate(star).size(), 8u * 3);
    EXPECT_TRUE(Tessellator::triangulate({{0, 0}, {1, 1}, {2, 2}}).empty());
    EXPECT_TRUE(Tessellator::triangulate({{0, 0}, {1, 1}}).empty());
}

TEST(Tessellator, TransformAndModulateApply) {
    DrawCommand rect;
    rect.kind = DrawKind::RECT;
    rect.rect = Rect2(0, 0, 1, 1);
    rect.color = Color(0.5f, 1, 1, 1);
    BatchBuilder b;
    Tessellator::Context ctx;
    ctx.base = ctx.transform = Transform2D::make({100, 50}, 0, {2, 3});
    ctx.modulate = Color(2, 0.5f, 1, 1);
    Tessellator::emit(rect, ctx, b);
    ASSERT_EQ(b.vertices.size(), 4u);
    EXPECT_FLOAT_EQ(b.vertices[2].x, 102);
    EXPECT_FLOAT_EQ(b.vertices[2].y, 53);
    // Modulate above 1 brightens: it is kept, not clamped.
    EXPECT_FLOAT_EQ(b.vertices[0].r, 1.0f);
    EXPECT_FLOAT_EQ(b.vertices[0].g, 0.5f);
}

TEST(Tessellator, TiledTextureCoversTheRectWithClippedTiles) {
    Image img(4, 4);
    img.fill(Color(1, 1, 1, 1));
    DrawCommand t;
    t.kind = DrawKind::TILED_TEXTURE;
    t.texture = Texture::create(img);
    t.rect = Rect2(0, 0, 10, 6);
    t.tile_scale = 2.0f;  // tiles of 8 x 8
    t.b = {3, 0};
    BatchBuilder b = emit(t);
    EXPECT_NEAR(triangles_area(b), 60, 0.01f);
    // The shifted pattern cuts the rect into a 3 px and a 7 px column, one row high.
    EXPECT_EQ(b.vertices.size(), 2u * 4);
}

TEST(Tessellator, ItemsDrawnAsPicturesAreOneQuadAndOthersAreNot) {
    // A crowd's bodies and names go to the driver as one quad each; an item with anything a
    // picture cannot hold keeps its shapes.
    Font::set_raster_scale(2.0f);
    std::vector<DrawCommand> body(2);
    body[0].kind = body[1].kind = DrawKind::ELLIPSE;
    body[0].a = body[1].a = {0, 0};
    body[0].b = {7, 5};
    body[1].b = {6, 4};
    body[0].color = Color(0.1f, 0.1f, 0.1f, 1);
    body[1].color = Color(0.6f, 0.5f, 0.3f, 1);
    auto emit_as = [](const std::vector<DrawCommand>& cmds, bool picture, Color modulate) {
        BatchBuilder b;
        RenderItem item;
        item.commands = &cmds;
        item.transform = Transform2D::make({100.25f, 50}, 0, {1, 1});
        item.modulate = modulate;
        item.as_picture = picture;
        Tessellator::emit_item(item, 2.0f, Rect2(0, 0, 640, 360), b);
        return b;
    };
    const Color opaque(1, 1, 1, 1);
    EXPECT_EQ(emit_as(body, false, opaque).vertices.size(), 64u);
    BatchBuilder pic = emit_as(body, true, opaque);
    ASSERT_EQ(pic.vertices.size(), 4u);
    // On whole physical pixels: 100.25 logical is 200.5 physical, drawn from 200 or 201.
    const float x_phys = pic.vertices[0].x * 2.0f;
    EXPECT_FLOAT_EQ(x_phys, std::round(x_phys));
    EXPECT_EQ(emit_as(body, true, Color(1, 1, 1, 0.5f)).vertices.size(), 64u);
    std::vector<DrawCommand> with_line = body;
    with_line.push_back({});
    with_line.back().kind = DrawKind::LINE;
    with_line.back().b = {5, 5};
    EXPECT_GT(emit_as(with_line, true, opaque).vertices.size(), 64u);

    auto font = Font::default_font();
    if (!font) GTEST_SKIP() << "default face missing";
    std::vector<DrawCommand> name(1);
    name[0].kind = DrawKind::STRING;
    name[0].font = font;
    name[0].text = "Aranha gigante";
    name[0].size = 7;
    name[0].outline = 3;
    name[0].outline_color = Color(0, 0, 0, 1);
    name[0].color = Color(1, 0.8f, 0.3f, 1);
    const size_t glyphs = emit_as(name, false, opaque).vertices.size();
    EXPECT_GE(glyphs, 13u * 2 * 4);  // thirteen glyphs with a blank, outline and fill
    name[0].as_picture = true;
    EXPECT_EQ(emit_as(name, false, opaque).vertices.size(), 4u);
    // Another colour is another picture; a translucent item draws glyph by glyph.
    name[0].color = Color(1, 1, 1, 1);
    EXPECT_EQ(emit_as(name, false, opaque).vertices.size(), 4u);
    EXPECT_EQ(emit_as(name, false, Color(1, 1, 1, 0.4f)).vertices.size(), glyphs);
    // A line too wide for one picture is drawn glyph by glyph, frame after frame.
    name[0].text = std::string(120, 'W');
    name[0].as_picture = false;
    const size_t long_glyphs = emit_as(name, false, opaque).vertices.size();
    name[0].as_picture = true;
    EXPECT_EQ(emit_as(name, false, opaque).vertices.size(), long_glyphs);
    EXPECT_EQ(emit_as(name, false, opaque).vertices.size(), long_glyphs);
}

TEST(Tessellator, BoundsHoldWhatTheCommandsDraw) {
    // Whatever is drawn lies inside the bounds, so an item judged off the screen by them never
    // had a pixel on it.
    auto font = Font::default_font();
    std::vector<DrawCommand> cmds(6);
    cmds[0].kind = DrawKind::ELLIPSE;
    cmds[0].a = {10, 10};
    cmds[0].b = {5, 3};
    cmds[1].kind = DrawKind::POLYLINE;
    cmds[1].points = {{0, 0}, {20, 1}, {0, 2}};  // a sharp mitre
    cmds[1].width = 3;
    cmds[2].kind = DrawKind::RECT;
    cmds[2].rect = Rect2(-4, -4, 2, 2);
    cmds[2].filled = false;
    cmds[2].width = 2;
    cmds[3].kind = DrawKind::ARC;
    cmds[3].a = {30, 0};
    cmds[3].b = {4, 0};
    cmds[3].end_angle = 3;
    cmds[4].kind = DrawKind::LINE;
    cmds[4].a = {0, 40};
    cmds[4].b = {0, 41};
    cmds[5].kind = DrawKind::STRING;
    cmds[5].font = font;
    cmds[5].text = "Wj";
    cmds[5].size = 12;
    cmds[5].outline = 2;
    cmds[5].a = {0, 20};
    cmds[5].rect = Rect2(
        {0, 20}, {font ? font->string_width("Wj", 12) : 0.0f, font ? font->line_height(12) : 0.0f});
    Rect2 r;
    ASSERT_TRUE(Tessellator::bounds(cmds, r));
    BatchBuilder b;
    b.set_item_state(nullptr, TextureFilter::LINEAR, false, {});
    Tessellator::Context ctx;
    for (const DrawCommand& c : cmds)
        Tessellator::emit(c, ctx, b);
    ASSERT_FALSE(b.vertices.empty());
    for (const Vertex& v : b.vertices) {
        EXPECT_GE(v.x, r.position.x);
        EXPECT_LE(v.x, r.end().x);
        EXPECT_GE(v.y, r.position.y);
        EXPECT_LE(v.y, r.end().y);
    }
    // What cannot be told beforehand has no bounds.
    std::vector<DrawCommand> turned(1);
    turned[0].kind = DrawKind::TRANSFORM;
    EXPECT_FALSE(Tessellator::bounds(turned, r));
    std::vector<DrawCommand> lines(1);
    lines[0].kind = DrawKind::STRING;
    lines[0].text = "two\nlines";
    EXPECT_FALSE(Tessellator::bounds(lines, r));
}

TEST(Tessellator, ItemsSkipPlainShapesWhollyOutsideTheView) {
    // The view is 640×360; the item is moved by (100, 50) and scaled by 2, so item point
    // (x, y) lands at (100 + 2x, 50 + 2y) on the screen. What is kept is drawn as without a view.
    struct Case {
        const char* what;
        DrawCommand cmd;
        bool drawn;
    };
    auto line = [](Vec2 a, Vec2 b, float width) {
        DrawCommand c;
        c.kind = DrawKind::LINE;
        c.a = a;
        c.b = b;
        c.width = width;
        return c;
    };
    auto rect = [](Rect2 r, bool filled, float width) {
        DrawCommand c;
        c.kind = DrawKind::RECT;
        c.rect = r;
        c.filled = filled;
        c.width = width;
        return c;
    };
    auto ellipse = [](Vec2 centre, Vec2 radii) {
        DrawCommand c;
        c.kind = DrawKind::ELLIPSE;
        c.a = centre;
        c.b = radii;
        return c;
    };
    DrawCommand polygon;
    polygon.kind = DrawKind::POLYGON;
    polygon.points = {{-500, -500}, {-400, -500}, {-400, -400}};
    const float NaN = std::nanf("");
    const Case cases[] = {
        {"rect inside", rect(Rect2(10, 10, 20, 20), true, 0), true},
        {"rect far right", rect(Rect2(400, 10, 20, 20), true, 0), false},
        {"rect with a negative size reaching in", rect(Rect2(-10, 10, -100, 20), true, 0), true},
        {"rect with a negative size wholly left", rect(Rect2(-60, 10, -20, 20), true, 0), false},
        // Ends 2 px left of the view: only its outline's width reaches in.
        {"outline just left of the view", rect(Rect2(-100, 0, 49, 10), false, 4), true},
        {"thin outline left of the view", rect(Rect2(-100, 0, 46, 10), false, 0), false},
        {"line across the view", line({-1000, 20}, {1000, 20}, 1), true},
        {"line above the view", line({-1000, -40}, {1000, -40}, 1), false},
        // Its width reaches the top edge.
        {"wide line just above the view", line({0, -26}, {10, -26}, 2), true},
        {"ellipse reaching in", ellipse({-70, 0}, {30, 10}), true},
        {"ellipse below the view", ellipse({0, 200}, {30, 10}), false},
        {"ellipse with negative radii reaching in", ellipse({-70, 0}, {-30, -10}), true},
        // Not the plain shapes: left to the drawing as before.
        {"polygon outside", polygon, true},
        {"line with a broken end", line({NaN, 20}, {10, 20}, 1), true},
    };
    for (const Case& c : cases) {
        const std::vector<DrawCommand> cmds{c.cmd};
        RenderItem item;
        item.commands = &cmds;
        item.transform = Transform2D::make({100, 50}, 0, {2, 2});
        BatchBuilder in_view, no_view;
        Tessellator::emit_item(item, 1.0f, Rect2(0, 0, 640, 360), in_view);
        Tessellator::emit_item(item, 1.0f, Rect2(), no_view);
        if (c.drawn) {
            EXPECT_EQ(in_view.vertices.size(), no_view.vertices.size()) << c.what;
        } else {
            EXPECT_TRUE(in_view.vertices.empty()) << c.what;
            EXPECT_FALSE(no_view.vertices.empty()) << c.what;
        }
    }
    // A material's program may move its vertices onto the screen: its shapes are all kept.
    const std::vector<DrawCommand> far{rect(Rect2(400, 10, 20, 20), true, 0)};
    const std::shared_ptr<Material> moving = Material::create();
    RenderItem item;
    item.commands = &far;
    item.transform = Transform2D::make({100, 50}, 0, {2, 2});
    item.material = moving.get();
    BatchBuilder b;
    Tessellator::emit_item(item, 1.0f, Rect2(0, 0, 640, 360), b);
    EXPECT_FALSE(b.vertices.empty());
}
