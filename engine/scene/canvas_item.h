#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/signal.h"
#include "engine/core/color.h"
#include "engine/render/draw_command.h"
#include "engine/render/font.h"
#include "engine/render/material.h"
#include "engine/core/rect2.h"
#include "engine/render/texture.h"
#include "engine/render/texture_filter.h"
#include "engine/core/transform2d.h"

class CanvasLayer;

// Anything drawn on a canvas: the base of 2D nodes and of UI controls. It has visibility,
// modulate (inherited by children) and self-modulate (this item only; values above 1
// brighten), a z index (relative to the parent's or absolute, -4096 to 4096; equal z keeps tree
// order), a material, a texture filter (inherited unless set) and optional clipping of itself
// and its children to a rectangle. Its look is a list of drawing commands in its own
// coordinates, rebuilt by draw() after queue_redraw(); the list is kept between frames.
class CanvasItem : public Node {
  public:
    static constexpr int Z_MIN = -4096;
    static constexpr int Z_MAX = 4096;

    // Options of draw_string.
    struct TextStyle {
        float size = 10.0f;
        Color color{1, 1, 1, 1};
        // Outline width in logical pixels, 0 to 5.
        int outline = 0;
        Color outline_color{0, 0, 0, 1};
        // A shadow is drawn when its colour is not fully transparent.
        Color shadow_color{0, 0, 0, 0};
        Vec2 shadow_offset{1, 1};
        // Drawn from one picture of the whole line, made once: for texts that stay the same for
        // long and are drawn many at a time (names over figures). Looks the same.
        bool as_picture = false;
    };

    CanvasItem() { _draw_role = DrawRole::ITEM; }
    explicit CanvasItem(std::string name) : Node(std::move(name)) { _draw_role = DrawRole::ITEM; }

    // Visibility of this item; a hidden item hides its children too.
    void set_visible(bool visible);
    bool is_visible() const { return _visible; }
    void show() { set_visible(true); }
    void hide() { set_visible(false); }
    // True when this item and every canvas item above it are visible.
    bool is_visible_in_tree() const;

    // Colour multiplied into this item and its children.
    void set_modulate(Color c) { _modulate = c; }
    Color modulate() const { return _modulate; }
    // Colour multiplied into this item only.
    void set_self_modulate(Color c) { _self_modulate = c; }
    Color self_modulate() const { return _self_modulate; }

    // Draw order within the canvas layer (clamped to Z_MIN..Z_MAX).
    void set_z_index(int z);
    int z_index() const { return _z; }
    // Relative z adds the parent's effective z (the default); absolute z stands alone.
    void set_z_as_relative(bool relative) { _z_relative = relative; }
    bool is_z_relative() const { return _z_relative; }
    // The z the item is sorted by.
    int effective_z() const;

    // Material of this item (shared with whoever else holds it); nullptr = plain.
    void set_material(std::shared_ptr<Material> material) { _material = std::move(material); }
    const std::shared_ptr<Material>& material() const { return _material; }

    void set_texture_filter(TextureFilter filter) { _filter = filter; }
    TextureFilter texture_filter() const { return _filter; }
    // The filter drawn with: this item's, else the nearest ancestor's, else LINEAR.
    TextureFilter effective_filter() const;

    // Clips this item and its children to clip_rect() (the controls' clip-contents).
    void set_clip_children(bool on) { _clip_children = on; }
    bool clips_children() const { return _clip_children; }
    // The clipping rectangle in the item's own coordinates (controls give their rectangle).
    virtual Rect2 clip_rect() const { return {}; }

    // This item's transform relative to its parent item.
    virtual Transform2D local_transform() const { return {}; }
    // Item to canvas-layer coordinates (the product of the local transforms above it).
    Transform2D global_transform() const;
    // Item to logical screen coordinates (through the layer and, on followed layers, the camera).
    Transform2D screen_transform() const;
    // The canvas layer the item is drawn on, or nullptr for the base canvas.
    CanvasLayer* canvas_layer() const;
    // A point of the layer mapped to this item's coordinates, and back.
    Vec2 to_local(Vec2 global_point) const {
        return global_transform().affine_inverse().xform(global_point);
    }
    Vec2 to_global(Vec2 local_point) const { return global_transform().xform(local_point); }

    // Asks for draw() before the next frame is drawn.
    void queue_redraw() { _redraw = true; }
    // A function that draws instead of (after) draw(); the painter of simple effect nodes.
    void set_draw_callback(std::function<void(CanvasItem&)> fn);
    // Commands of the last draw (rebuilding them first when a redraw is pending).
    const std::vector<DrawCommand>& commands();
    // Empties the command list.
    void clear_commands() {
        _commands.clear();
        _bounds_state = BoundsState::STALE;
    }
    // Draws the item, when it is made of filled rectangles and ellipses alone, from one picture
    // made once per look and scale and placed on whole physical pixels (ShapePictures): for
    // many small items of a few looks, such as a crowd's drawn bodies. The same picture at rest;
    // while moving it steps by whole physical pixels.
    void set_shapes_as_picture(bool on) { _shapes_as_picture = on; }
    bool shapes_as_picture() const { return _shapes_as_picture; }
    // What the last commands cover in item coordinates (Tessellator::bounds), or nullptr when
    // that cannot be told; call after commands().
    const Rect2* command_bounds() const;

    // Immediate drawing, in the item's coordinates. Call from draw(); commands added elsewhere
    // stay until the next redraw. A width of 0 or less means one physical pixel.
    void draw_line(Vec2 from, Vec2 to, Color color, float width = 0.0f);
    void draw_polyline(const std::vector<Vec2>& points, Color color, float width = 0.0f,
                       bool closed = false);
    // A polyline whose width varies: one width per point.
    void draw_polyline_widths(const std::vector<Vec2>& points, const std::vector<float>& widths,
                              Color color);
    void draw_polyline_colors(const std::vector<Vec2>& points, const std::vector<Color>& colors,
                              float width = 0.0f);
    void draw_rect(Rect2 rect, Color color, bool filled = true, float width = 0.0f);
    void draw_circle(Vec2 centre, float radius, Color color, bool filled = true, float width = 0.0f,
                     int segments = 32);
    void draw_ellipse(Vec2 centre, Vec2 radii, Color color, bool filled = true, float width = 0.0f,
                      int segments = 32);
    // Outline of an arc between two angles (radians, clockwise on screen).
    void draw_arc(Vec2 centre, float radius, float start_angle, float end_angle, int segments,
                  Color color, float width = 0.0f);
    // A filled pie slice between two angles.
    void draw_pie(Vec2 centre, float radius, float start_angle, float end_angle, Color color,
                  int segments = 32);
    // A filled polygon, convex or concave.
    void draw_polygon(const std::vector<Vec2>& points, Color color);
    void draw_polygon_colors(const std::vector<Vec2>& points, const std::vector<Color>& colors);
    // A polygon filled with a texture; uvs in texture pixels, one per point.
    void draw_textured_polygon(const std::vector<Vec2>& points, const std::vector<Vec2>& uvs,
                               const std::shared_ptr<Texture>& texture, Color modulate = Color());
    // The whole texture with its top-left corner at position.
    void draw_texture(const std::shared_ptr<Texture>& texture, Vec2 position,
                      Color modulate = Color());
    void draw_texture_rect(const std::shared_ptr<Texture>& texture, Rect2 rect,
                           Color modulate = Color(), bool flip_h = false, bool flip_v = false);
    // A region of the texture (texture pixels) drawn into rect.
    void draw_texture_rect_region(const std::shared_ptr<Texture>& texture, Rect2 rect, Rect2 src,
                                  Color modulate = Color(), bool flip_h = false,
                                  bool flip_v = false);
    // The texture (or its region) repeated over rect, each texel tile_scale pixels, the
    // pattern shifted by offset.
    void draw_tiled_texture(const std::shared_ptr<Texture>& texture, Rect2 rect,
                            float tile_scale = 1.0f, Vec2 offset = {}, Color modulate = Color(),
                            Rect2 src = {});
    // Text with its line's top-left corner at position ("\n" starts a new line).
    void draw_string(const std::shared_ptr<Font>& font, Vec2 position, std::string_view text,
                     const TextStyle& style);
    // Text in the default face.
    void draw_string(Vec2 position, std::string_view text, const TextStyle& style);
    // Prepared triangles (tile chunks).
    void draw_mesh(std::shared_ptr<const Mesh> mesh, Color modulate = Color());
    // Transform applied to the drawings that follow (identity resets it).
    void draw_set_transform(Vec2 position, float rotation = 0.0f, Vec2 scale = {1, 1});
    void draw_set_transform_matrix(const Transform2D& t);

    // Width of a text in the default face at a size, logical pixels.
    static float string_width(std::string_view text, float size);

    Signal<> visibility_changed;

  protected:
    // Fills the command list; called when a redraw is pending, before the frame is drawn.
    virtual void draw() {}
    DrawCommand& _push(DrawKind kind);

  private:
    std::vector<DrawCommand> _commands;
    enum class BoundsState : uint8_t { STALE, UNKNOWN, KNOWN };
    mutable BoundsState _bounds_state = BoundsState::STALE;
    mutable Rect2 _bounds;
    std::function<void(CanvasItem&)> _draw_callback;
    std::shared_ptr<Material> _material;
    Color _modulate{1, 1, 1, 1};
    Color _self_modulate{1, 1, 1, 1};
    int _z = 0;
    bool _z_relative = true;
    bool _visible = true;
    bool _clip_children = false;
    bool _shapes_as_picture = false;
    bool _redraw = true;
    TextureFilter _filter = TextureFilter::INHERIT;
};
