#include "engine/render/tessellator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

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
