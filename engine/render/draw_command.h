#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/render/font.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/core/rect2.h"
#include "engine/render/texture.h"
#include "engine/core/transform2d.h"
#include "engine/core/vec2.h"

enum class DrawKind {
    LINE,           // a to b, width
    POLYLINE,       // points, width or widths, color or colors
    RECT,           // rect, filled or outline of width
    ELLIPSE,        // centre a, radii b, filled or outline, segments
    ARC,            // centre a, radius b.x, angles, outline of width, or a filled pie slice
    POLYGON,        // points (convex or concave), color or colors, optional texture with uvs
    TEXTURE_RECT,   // texture region src drawn into rect
    TILED_TEXTURE,  // texture repeated over rect, each texel tile_scale pixels, scrolled by b
    STRING,         // text at a (top-left of the line), size, outline, shadow
    MESH,           // prepared triangles
    TRANSFORM,      // draw transform for the commands that follow
};

// One drawing of an item, in the item's own coordinates. Items keep their list between frames
// and rebuild it when they redraw.
struct DrawCommand {
    DrawKind kind = DrawKind::RECT;
    Color color;
    Vec2 a;
    Vec2 b;
    Rect2 rect;
    // Line width in the item's units; 0 or less = one physical pixel.
    float width = 0.0f;
    bool filled = true;
    // POLYLINE: joins the last point back to the first.
    bool closed = false;
    int segments = 32;
    float start_angle = 0.0f;
    float end_angle = 0.0f;
    std::vector<Vec2> points;
    std::vector<float> widths;
    std::vector<Color> colors;
    // Texture coordinates of POLYGON points, in texture pixels.
    std::vector<Vec2> uvs;

    std::shared_ptr<Texture> texture;
    // Region in texture pixels; an empty size means the whole texture.
    Rect2 src;
    bool flip_h = false;
    bool flip_v = false;
    float tile_scale = 1.0f;

    std::shared_ptr<Font> font;
    std::string text;
    float size = 10.0f;
    int outline = 0;
    Color outline_color{0, 0, 0, 1};
    Color shadow_color{0, 0, 0, 0};
    Vec2 shadow_offset{1, 1};
    // STRING: drawn from one picture of the whole line, made once (TextPictures).
    bool as_picture = false;

    std::shared_ptr<const Mesh> mesh;
    Transform2D transform;
    // Drawn with this material instead of the item's (tiles of one layer with their own).
    std::shared_ptr<Material> material;
};
