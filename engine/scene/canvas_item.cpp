/*
 * Records an item's drawing as a list of DrawCommands and answers questions about what it inherits
 * from its ancestors. The draw_ methods append through _push(), and commands() replays draw() and
 * the callback only when a redraw is pending, so an unchanged item reuses its list. Bounds are
 * worked out lazily from that list and cached until it changes. The ancestor queries walk the
 * parent chain on each call and, apart from visibility, stop at the nearest CanvasLayer, where
 * inheritance ends.
 */
#include "engine/scene/canvas_item.h"

#include <algorithm>

#include "engine/render/tessellator.h"
#include "engine/scene/camera_2d.h"
#include "engine/scene/canvas_layer.h"

void CanvasItem::set_visible(bool visible) {
    // Setting the same value emits nothing. The signal goes out after the field is stored, so
    // listeners read the new state.
    if (_visible == visible) return;
    _visible = visible;
    visibility_changed.emit();
}

// Unlike the other ancestor walks this one continues past a CanvasLayer, since a hidden item above
// a layer hides the layer's content as well. Nodes that are neither items nor layers are passed
// over.
bool CanvasItem::is_visible_in_tree() const {
    for (const Node* n = this; n; n = n->parent()) {
        if (auto* item = dynamic_cast<const CanvasItem*>(n); item && !item->_visible) return false;
        if (auto* layer = dynamic_cast<const CanvasLayer*>(n); layer && !layer->is_visible())
            return false;
    }
    return true;
}

void CanvasItem::set_z_index(int z) {
    _z = std::clamp(z, Z_MIN, Z_MAX);
}

// Adds ancestor z values up to and including the first absolute one. An item at 3 under a relative
// parent at 5 under an absolute one at 10 gives 18; anything above that absolute item has no say.
int CanvasItem::effective_z() const {
    int z = _z;
    if (!_z_relative) return z;
    for (const Node* n = parent(); n; n = n->parent()) {
        if (dynamic_cast<const CanvasLayer*>(n)) break;
        auto* item = dynamic_cast<const CanvasItem*>(n);
        if (!item) continue;
        z += item->_z;
        if (!item->_z_relative) break;
    }
    return std::clamp(z, Z_MIN, Z_MAX);
}

TextureFilter CanvasItem::effective_filter() const {
    for (const Node* n = this; n; n = n->parent()) {
        if (dynamic_cast<const CanvasLayer*>(n)) break;
        auto* item = dynamic_cast<const CanvasItem*>(n);
        if (item && item->_filter != TextureFilter::INHERIT) return item->_filter;
    }
    // The same default that CanvasFrame's walk starts each layer with.
    return TextureFilter::LINEAR;
}

Transform2D CanvasItem::global_transform() const {
    Transform2D t = local_transform();
    for (const Node* n = parent(); n; n = n->parent()) {
        if (dynamic_cast<const CanvasLayer*>(n)) break;
        // Each ancestor multiplies on the left, so the item's own transform is applied first and
        // the outermost one last.
        if (auto* item = dynamic_cast<const CanvasItem*>(n)) t = item->local_transform() * t;
    }
    return t;
}

CanvasLayer* CanvasItem::canvas_layer() const {
    for (Node* n = parent(); n; n = n->parent()) {
        if (auto* layer = dynamic_cast<CanvasLayer*>(n)) return layer;
    }
    return nullptr;
}

Transform2D CanvasItem::screen_transform() const {
    Transform2D t = global_transform();
    CanvasLayer* layer = canvas_layer();
    if (layer) t = layer->transform() * t;
    // Follows the same rule as CanvasFrame::build(): the base canvas takes the camera, a layer
    // takes it only when it follows the viewport, and the layer's transform is applied before the
    // camera's. Without a current camera the result stays in those coordinates.
    if (!layer || layer->follows_viewport()) {
        if (Camera2D* cam = Camera2D::current()) t = cam->view().world_to_screen() * t;
    }
    return t;
}

void CanvasItem::set_draw_callback(std::function<void(CanvasItem&)> fn) {
    _draw_callback = std::move(fn);
    // The kept commands came from the previous callback, so they have to be rebuilt. An empty
    // function is accepted and simply not called.
    _redraw = true;
}

const std::vector<DrawCommand>& CanvasItem::commands() {
    if (_redraw) {
        // Cleared before drawing, so a queue_redraw() made inside draw() survives for the next
        // call, and a nested commands() returns the partial list instead of recursing.
        _redraw = false;
        _commands.clear();
        // Needed even though _push() does it too: a draw that adds nothing would otherwise keep
        // the bounds of the old list.
        _bounds_state = BoundsState::STALE;
        draw();
        if (_draw_callback) _draw_callback(*this);
    }
    return _commands;
}

const Rect2* CanvasItem::command_bounds() const {
    // UNKNOWN is cached like KNOWN, so a list whose extent cannot be told is not measured again
    // until it changes. The returned pointer refers to the item's own _bounds, which a later call
    // may overwrite.
    if (_bounds_state == BoundsState::STALE) {
        _bounds_state =
            Tessellator::bounds(_commands, _bounds) ? BoundsState::KNOWN : BoundsState::UNKNOWN;
    }
    return _bounds_state == BoundsState::KNOWN ? &_bounds : nullptr;
}

// The reference points into the vector and is valid only until the next push, which may
// reallocate; fill in the command before adding another. Fields a caller leaves alone keep
// DrawCommand's defaults.
DrawCommand& CanvasItem::_push(DrawKind kind) {
    // The command is filled in after this; its extent is worked out when next asked.
    _bounds_state = BoundsState::STALE;
    _commands.emplace_back();
    _commands.back().kind = kind;
    return _commands.back();
}

void CanvasItem::draw_line(Vec2 from, Vec2 to, Color color, float width) {
    DrawCommand& c = _push(DrawKind::LINE);
    c.a = from;
    c.b = to;
    c.color = color;
    c.width = width;
}

void CanvasItem::draw_polyline(const std::vector<Vec2>& points, Color color, float width,
                               bool closed) {
    DrawCommand& c = _push(DrawKind::POLYLINE);
    c.points = points;
    c.color = color;
    c.width = width;
    c.closed = closed;
}

void CanvasItem::draw_polyline_widths(const std::vector<Vec2>& points,
                                      const std::vector<float>& widths, Color color) {
    // Shares the kind with draw_polyline; the single width and closed are left at their defaults
    // here.
    DrawCommand& c = _push(DrawKind::POLYLINE);
    c.points = points;
    c.widths = widths;
    c.color = color;
}

void CanvasItem::draw_polyline_colors(const std::vector<Vec2>& points,
                                      const std::vector<Color>& colors, float width) {
    DrawCommand& c = _push(DrawKind::POLYLINE);
    c.points = points;
    c.colors = colors;
    c.width = width;
}

void CanvasItem::draw_rect(Rect2 rect, Color color, bool filled, float width) {
    DrawCommand& c = _push(DrawKind::RECT);
    c.rect = rect;
    c.color = color;
    c.filled = filled;
    c.width = width;
}

void CanvasItem::draw_circle(Vec2 centre, float radius, Color color, bool filled, float width,
                             int segments) {
    // Circles have no kind of their own and are stored as ellipses with equal radii.
    draw_ellipse(centre, {radius, radius}, color, filled, width, segments);
}

void CanvasItem::draw_ellipse(Vec2 centre, Vec2 radii, Color color, bool filled, float width,
                              int segments) {
    DrawCommand& c = _push(DrawKind::ELLIPSE);
    c.a = centre;
    c.b = radii;
    // The box around the ellipse: centre (10, 10) with radii (4, 2) gives corner (6, 8) and size
    // (8, 4).
    c.rect = Rect2(centre - radii, radii * 2.0f);
    c.color = color;
    c.filled = filled;
    c.width = width;
    c.segments = segments;
}

void CanvasItem::draw_arc(Vec2 centre, float radius, float start_angle, float end_angle,
                          int segments, Color color, float width) {
    DrawCommand& c = _push(DrawKind::ARC);
    c.a = centre;
    c.b = {radius, radius};
    // The box of the full circle, whatever the angles: radius 5 gives 10 by 10 even for a short
    // arc.
    c.rect = Rect2(centre - c.b, c.b * 2.0f);
    c.start_angle = start_angle;
    c.end_angle = end_angle;
    c.segments = segments;
    c.color = color;
    c.width = width;
    c.filled = false;
}

void CanvasItem::draw_pie(Vec2 centre, float radius, float start_angle, float end_angle,
                          Color color, int segments) {
    // Same kind as draw_arc; the filled flag is what tells a slice from an outline.
    DrawCommand& c = _push(DrawKind::ARC);
    c.a = centre;
    c.b = {radius, radius};
    c.rect = Rect2(centre - c.b, c.b * 2.0f);
    c.start_angle = start_angle;
    c.end_angle = end_angle;
    c.segments = segments;
    c.color = color;
    c.filled = true;
}

void CanvasItem::draw_polygon(const std::vector<Vec2>& points, Color color) {
    DrawCommand& c = _push(DrawKind::POLYGON);
    c.points = points;
    c.color = color;
}

void CanvasItem::draw_polygon_colors(const std::vector<Vec2>& points,
                                     const std::vector<Color>& colors) {
    DrawCommand& c = _push(DrawKind::POLYGON);
    c.points = points;
    c.colors = colors;
}

void CanvasItem::draw_textured_polygon(const std::vector<Vec2>& points,
                                       const std::vector<Vec2>& uvs,
                                       const std::shared_ptr<Texture>& texture, Color modulate) {
    DrawCommand& c = _push(DrawKind::POLYGON);
    c.points = points;
    c.uvs = uvs;
    c.texture = texture;
    c.color = modulate;
}

void CanvasItem::draw_texture(const std::shared_ptr<Texture>& texture, Vec2 position,
                              Color modulate) {
    if (!texture) return;
    // One texture pixel covers one unit of the item's coordinates, as the rectangle takes the
    // texture's own size.
    draw_texture_rect(texture, Rect2(position, texture->size()), modulate);
}

void CanvasItem::draw_texture_rect(const std::shared_ptr<Texture>& texture, Rect2 rect,
                                   Color modulate, bool flip_h, bool flip_v) {
    // The empty source rectangle stands for the whole texture.
    draw_texture_rect_region(texture, rect, Rect2(), modulate, flip_h, flip_v);
}

void CanvasItem::draw_texture_rect_region(const std::shared_ptr<Texture>& texture, Rect2 rect,
                                          Rect2 src, Color modulate, bool flip_h, bool flip_v) {
    // A null texture adds no command, so the list and its bounds stay as they were.
    if (!texture) return;
    DrawCommand& c = _push(DrawKind::TEXTURE_RECT);
    c.texture = texture;
    c.rect = rect;
    c.src = src;
    c.color = modulate;
    c.flip_h = flip_h;
    c.flip_v = flip_v;
}

void CanvasItem::draw_tiled_texture(const std::shared_ptr<Texture>& texture, Rect2 rect,
                                    float tile_scale, Vec2 offset, Color modulate, Rect2 src) {
    if (!texture) return;
    DrawCommand& c = _push(DrawKind::TILED_TEXTURE);
    c.texture = texture;
    c.rect = rect;
    c.tile_scale = tile_scale;
    // The general-purpose field b carries the pattern offset here, while lines keep their end
    // point in it and ellipses their radii.
    c.b = offset;
    c.color = modulate;
    c.src = src;
}

void CanvasItem::draw_string(const std::shared_ptr<Font>& font, Vec2 position,
                             std::string_view text, const TextStyle& style) {
    if (!font || text.empty()) return;
    DrawCommand& c = _push(DrawKind::STRING);
    c.font = font;
    c.a = position;
    // Copied because the view's characters may be gone by the time the kept command is drawn.
    c.text = std::string(text);
    c.size = style.size;
    c.color = style.color;
    c.outline = std::clamp(style.outline, 0, Font::MAX_OUTLINE);
    c.outline_color = style.outline_color;
    c.shadow_color = style.shadow_color;
    c.shadow_offset = style.shadow_offset;
    c.as_picture = style.as_picture;
    c.rect = Rect2(position, {font->string_width(text, style.size), font->line_height(style.size)});
}

void CanvasItem::draw_string(Vec2 position, std::string_view text, const TextStyle& style) {
    // A missing default font is caught by the null check in the other overload.
    draw_string(Font::default_font(), position, text, style);
}

void CanvasItem::draw_mesh(std::shared_ptr<const Mesh> mesh, Color modulate) {
    if (!mesh) return;
    DrawCommand& c = _push(DrawKind::MESH);
    // Read before the move below, which leaves the mesh pointer null.
    c.rect = mesh->bounds;
    c.mesh = std::move(mesh);
    c.color = modulate;
}

void CanvasItem::draw_set_transform(Vec2 position, float rotation, Vec2 scale) {
    draw_set_transform_matrix(Transform2D::make(position, rotation, scale));
}

void CanvasItem::draw_set_transform_matrix(const Transform2D& t) {
    // The transform is an entry in the list, so its place among the drawings matters. A rebuild
    // starts from an empty list, so it does not carry over from one draw() to the next.
    DrawCommand& c = _push(DrawKind::TRANSFORM);
    c.transform = t;
}

float CanvasItem::string_width(std::string_view text, float size) {
    auto font = Font::default_font();
    // Without a default font the width is 0, so layout code can call this without checking.
    return font ? font->string_width(text, size) : 0.0f;
}
