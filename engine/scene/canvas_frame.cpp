/*
 * Turns a node tree into per-layer draw lists and hands them to a renderer. build() walks the tree
 * parent first, passing inherited transform, modulate, z, filter and clip down by State, then
 * works out each layer's screen transform and sorts entries and layers. submit() reads those lists
 * and maps everything to logical screen coordinates. The lists hold raw node pointers, so the
 * nodes gathered must stay alive until submit() is done.
 */
#include "engine/scene/canvas_frame.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/scene/camera_2d.h"
#include "engine/scene/canvas_layer.h"
#include "engine/scene/canvas_modulate.h"
#include "engine/scene/light_2d.h"

// Finds the node's layer or appends one, with nullptr meaning the base canvas. Callers keep an
// index rather than a reference, because a later append may move the whole vector.
int CanvasFrame::_layer_index(CanvasLayer* node) {
    for (size_t i = 0; i < _layers.size(); ++i) {
        if (_layers[i].node == node) return static_cast<int>(i);
    }
    Layer l;
    if (!_spare.empty()) {
        l = std::move(_spare.back());
        _spare.pop_back();
    }
    l.node = node;
    l.number = node ? node->layer() : 0;
    _layers.push_back(std::move(l));
    return static_cast<int>(_layers.size() - 1);
}

void CanvasFrame::build(Node* root, Vec2 logical_size) {
    // Layers go back to a pool with their lists emptied, so a steady frame allocates nothing.
    for (Layer& l : _layers) {
        l.lights.clear();
        l.light_transforms.clear();
        l.entries.clear();
        l.canvas_modulate = Color(1, 1, 1, 1);
        l.has_modulate = false;
        _spare.push_back(std::move(l));
    }
    _layers.clear();
    Camera2D::set_viewport_size(logical_size);
    // The base canvas must be added first: a fresh State has layer_index 0 and relies on that
    // slot.
    _layer_index(nullptr);
    if (root) _visit(root, State{});

    // Resolved after the walk, because the walk runs the items' draw code, which may change the
    // current camera.
    Camera2D* cam = Camera2D::current();
    Transform2D camera;
    if (cam) camera = cam->view().world_to_screen();
    for (Layer& l : _layers) {
        if (!l.node) {
            l.to_screen = camera;
        } else {
            l.to_screen = l.node->transform();
            if (l.node->follows_viewport()) l.to_screen = camera * l.to_screen;
        }
        auto by_z = [](const Entry& a, const Entry& b) { return a.z < b.z; };
        // The check spares sorted lists the temporary buffer that stable_sort may allocate.
        if (!std::is_sorted(l.entries.begin(), l.entries.end(), by_z))
            std::stable_sort(l.entries.begin(), l.entries.end(), by_z);
    }
    // Layers draw in ascending number; layers of one number keep tree order.
    std::stable_sort(_layers.begin(), _layers.end(),
                     [](const Layer& a, const Layer& b) { return a.number < b.number; });
}

void CanvasFrame::_visit(Node* node, const State& parent_state) {
    State state = parent_state;
    switch (node->draw_role()) {
        case Node::DrawRole::LAYER: {
            auto* layer = static_cast<CanvasLayer*>(node);
            if (!layer->is_visible()) return;
            // A layer starts from a fresh State, so transform, modulate, z, filter and clip of the
            // nodes above it do not reach its children.
            state = State{};
            state.layer_index = _layer_index(layer);
            break;
        }
        case Node::DrawRole::ITEM:
        case Node::DrawRole::LIGHT: {
            auto* item = static_cast<CanvasItem*>(node);
            if (!item->is_visible()) return;
            state.transform = state.transform * item->local_transform();
            state.modulate = state.modulate * item->modulate();
            // Under a parent at z 10, a z index of 5 gives 15 when relative and 5 when absolute.
            state.z = item->is_z_relative() ? state.z + item->z_index() : item->z_index();
            state.z = std::clamp(state.z, CanvasItem::Z_MIN, CanvasItem::Z_MAX);
            if (item->texture_filter() != TextureFilter::INHERIT)
                state.filter = item->texture_filter();
            if (item->clips_children()) {
                Rect2 r = state.transform.xform_rect(item->clip_rect());
                // Nested clips only shrink: the new rectangle is cut against the inherited one.
                // This happens before the entry is made, so the item itself is clipped too.
                state.clip_rect = state.clip ? state.clip_rect.intersection(r) : r;
                state.clip = true;
            }
            if (node->draw_role() == Node::DrawRole::LIGHT) {
                auto* light = static_cast<Light2D*>(item);
                if (light->is_enabled() && light->texture()) {
                    Layer& l = _layers[static_cast<size_t>(state.layer_index)];
                    // lights and light_transforms run in parallel; submit() pairs them by index,
                    // so push to both or neither.
                    l.lights.push_back(light);
                    l.light_transforms.push_back(state.transform);
                }
            } else if (!item->commands().empty()) {
                Entry e;
                e.item = item;
                e.z = state.z;
                e.transform = state.transform;
                // Self-modulate goes into the entry and not into state, which keeps it from
                // reaching the children.
                e.modulate = state.modulate * item->self_modulate();
                e.filter = state.filter;
                e.clip = state.clip;
                e.clip_rect = state.clip_rect;
                _layers[static_cast<size_t>(state.layer_index)].entries.push_back(e);
            }
            break;
        }
        case Node::DrawRole::MODULATE: {
            auto* mod = static_cast<CanvasModulate*>(node);
            Layer& l = _layers[static_cast<size_t>(state.layer_index)];
            // The first visible modulate in tree order wins; later ones on the same layer are
            // ignored.
            if (mod->is_visible() && !l.has_modulate) {
                l.canvas_modulate = mod->color();
                l.has_modulate = true;
            }
            break;
        }
        // Plain nodes pass the state on untouched, so an item below one still inherits from the
        // items above it.
        case Node::DrawRole::NONE:
            break;
    }
    for (const auto& child : node->children())
        _visit(child.get(), state);
}

void CanvasFrame::submit(Renderer& renderer, const FrameInfo& frame) const {
    renderer.begin_frame(frame);
    for (const Layer& l : _layers) {
        LayerInfo info;
        info.layer = l.number;
        info.canvas_modulate = l.canvas_modulate;
        info.screen_to_layer = l.to_screen.affine_inverse();
        for (size_t i = 0; i < l.lights.size(); ++i) {
            const Light2D* light = l.lights[i];
            Transform2D t = l.to_screen * l.light_transforms[i];
            LightInfo li;
            li.texture = light->texture();
            li.position = t.origin;
            Vec2 s = t.get_scale();
            // Lights take a single scale, so the two axes are averaged: texture scale 2 under a
            // transform scaled (3, 1) gives 2 * (3 + 1) * 0.5 = 4.
            li.scale = light->texture_scale() * (std::fabs(s.x) + std::fabs(s.y)) * 0.5f;
            li.color = light->color();
            li.energy = light->energy();
            info.lights.push_back(std::move(li));
        }
        // Layers without entries are skipped along with their lights, except those numbered 0,
        // which are begun even when empty.
        if (l.entries.empty() && l.number != 0) continue;
        renderer.begin_layer(info);
        for (const Entry& e : l.entries) {
            RenderItem ri;
            ri.commands = &e.item->commands();
            ri.transform = l.to_screen * e.transform;
            ri.modulate = e.modulate;
            ri.material = e.item->material().get();
            ri.filter = e.filter;
            ri.clip = e.clip;
            if (e.clip) ri.clip_rect = l.to_screen.xform_rect(e.clip_rect);
            ri.z = e.z;
            // Must follow the commands() call above, since a rebuild there makes earlier bounds
            // stale.
            ri.bounds = e.item->command_bounds();
            ri.as_picture = e.item->shapes_as_picture();
            ri.source = e.item;
            renderer.draw_item(ri);
        }
        renderer.end_layer();
    }
    renderer.end_frame();
}

void CanvasFrame::render(Node* root, Renderer& renderer, const FrameInfo& frame) {
    // A physical size of 1920x1080 at scale 3 gives a logical screen of 640x360.
    Vec2 logical{frame.physical_size.x / frame.scale, frame.physical_size.y / frame.scale};
    build(root, logical);
    submit(renderer, frame);
}

bool CanvasFrame::save_screenshot(Node* root, Renderer& renderer, const FrameInfo& frame,
                                  const std::string& path) {
    // A separate frame object leaves the lists of any other CanvasFrame untouched, though build()
    // still sets the viewport size shared by the cameras.
    CanvasFrame f;
    f.render(root, renderer, frame);
    Image img;
    if (!renderer.read_pixels(img)) {
        Log::error("Screenshot: the renderer has no pixels to save");
        return false;
    }
    return img.save_png(path);
}
