/*
 * Keeps a frame as plain data instead of pixels: draw_item turns an item's commands into records
 * and also runs the item through the tessellator, whose batches give the draw-call and vertex
 * counts. A frame grows in _building and the _next lists, and end_frame swaps them into place, so
 * the accessors go on showing the last finished frame meanwhile. One builder serves all layers, so
 * end_layer must take its figures before the next begin_layer clears it.
 */
#include "engine/render/null_renderer.h"

#include "engine/render/font.h"
#include "engine/render/tessellator.h"

void NullRenderer::begin_frame(const FrameInfo& frame) {
    _frame = frame;
    Font::set_raster_scale(frame.scale);
    _building = {};
    _next.clear();
    _next_layers.clear();
    _next_batches.clear();
}

void NullRenderer::begin_layer(const LayerInfo& layer) {
    _layer = layer;
    _builder.clear();
    _next_layers.push_back(layer);
    ++_building.layers;
}

void NullRenderer::draw_item(const RenderItem& item) {
    if (!item.commands) return;
    ++_building.items;
    // The tessellator leaves out shapes that miss the view, while the loop below still records
    // them; records and vertex counts need not match.
    Tessellator::emit_item(item, _frame.scale, Rect2({0, 0}, logical_size()), _builder);
    Tessellator::Context ctx;
    ctx.base = ctx.transform = item.transform;
    ctx.modulate = item.modulate;
    ctx.pixel_scale = _frame.scale;
    ctx.view = Rect2({0, 0}, logical_size());
    for (const DrawCommand& cmd : *item.commands) {
        if (cmd.kind == DrawKind::TRANSFORM) {
            // Starts from the item's base again, as Tessellator::emit does: a second TRANSFORM
            // replaces the first instead of adding to it.
            ctx.transform = ctx.base * cmd.transform;
            continue;
        }
        Record r;
        r.layer = _layer.layer;
        r.z = item.z;
        r.source = item.source;
        r.kind = cmd.kind;
        r.color = cmd.color * item.modulate;
        r.transform = ctx.transform;
        r.rect = ctx.transform.xform_rect(cmd.rect);
        if (cmd.kind == DrawKind::LINE)
            r.points = {ctx.transform.xform(cmd.a), ctx.transform.xform(cmd.b)};
        if (cmd.kind == DrawKind::ELLIPSE || cmd.kind == DrawKind::ARC ||
            cmd.kind == DrawKind::STRING) {
            r.points = {ctx.transform.xform(cmd.a)};
        }
        for (Vec2 p : cmd.points)
            r.points.push_back(ctx.transform.xform(p));
        r.src = cmd.src;
        // Borrowed pointer: a record does not keep its texture alive, and the same goes for the
        // material below.
        r.texture = cmd.texture.get();
        r.material = cmd.material ? cmd.material.get() : item.material;
        r.filter = item.filter;
        r.text = cmd.text;
        r.size = cmd.size;
        r.outline = cmd.outline;
        r.flip_h = cmd.flip_h;
        r.flip_v = cmd.flip_v;
        r.canvas_modulate = _layer.canvas_modulate;
        r.lights = static_cast<int>(_layer.lights.size());
        _next.push_back(std::move(r));
    }
}

void NullRenderer::end_layer() {
    _building.draw_calls += static_cast<int>(_builder.batches.size());
    _building.vertices += _builder.vertices.size();
    // A copy, since the builder is emptied for the next layer.
    _next_batches.push_back(_builder.batches);
}

void NullRenderer::end_frame() {
    _stats = _building;
    // The old lists land in _next and are emptied by begin_frame.
    _records.swap(_next);
    _layers.swap(_next_layers);
    _batches.swap(_next_batches);
}

std::vector<NullRenderer::Record> NullRenderer::records_of(DrawKind kind) const {
    std::vector<Record> out;
    for (const Record& r : _records) {
        if (r.kind == kind) out.push_back(r);
    }
    return out;
}
