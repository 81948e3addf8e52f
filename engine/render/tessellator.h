#pragma once
#include <cstdint>
#include <vector>

#include "engine/render/batch_builder.h"
#include "engine/render/draw_command.h"
#include "engine/render/renderer.h"

// Turns draw commands into triangles in logical screen coordinates. Circles and ellipses use
// the command's segment count (32 by default); polylines join their segments with mitres and
// may vary their width per point; concave polygons are cut into triangles by ear clipping.
class Tessellator {
  public:
    static constexpr int MAX_TILES = 16384;

    struct Context {
        // Item to logical screen; a TRANSFORM command changes it for what follows.
        Transform2D base;
        Transform2D transform;
        // Multiplies every colour of the item.
        Color modulate;
        // Physical pixels per logical pixel.
        float pixel_scale = 1.0f;
        // Visible part of the logical screen: meshes wholly outside it are skipped, and so are
        // emit_item's plain lines, rectangles and ellipses; no area means nothing is skipped.
        Rect2 view;
    };

    // Appends the command's triangles.
    static void emit(const DrawCommand& cmd, Context& ctx, BatchBuilder& out);
    // Appends every command of an item (honouring per-command materials).
    static void emit_item(const RenderItem& item, float pixel_scale, Rect2 view, BatchBuilder& out);

    // A rectangle, in item coordinates, that holds everything the commands draw (with room for
    // line joins, outlines and glyph overhang); false when that cannot be told beforehand (a
    // transform command, a command with its own material, text of several lines).
    static bool bounds(const std::vector<DrawCommand>& commands, Rect2& out);

    // Triangle indices of a simple polygon (either winding); empty when it has no area.
    static std::vector<uint32_t> triangulate(const std::vector<Vec2>& polygon);
    static bool is_convex(const std::vector<Vec2>& polygon);
    // Points of an ellipse outline (segments points, not repeated).
    static std::vector<Vec2> ellipse_points(Vec2 centre, Vec2 radii, int segments);
    // Points of an arc from start to end angle (segments + 1 points).
    static std::vector<Vec2> arc_points(Vec2 centre, float radius, float start, float end,
                                        int segments);
};
