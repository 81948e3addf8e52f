#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/color.h"
#include "engine/render/draw_command.h"
#include "engine/render/image.h"
#include "engine/render/material.h"
#include "engine/core/rect2.h"
#include "engine/render/texture.h"
#include "engine/render/texture_filter.h"
#include "engine/core/transform2d.h"
#include "engine/core/vec2i.h"

// What a frame is drawn into.
struct FrameInfo {
    // Size of the drawable in physical pixels.
    Vec2i physical_size{640, 360};
    // Physical pixels per logical pixel (a real). The visible logical area is
    // physical_size / scale: it grows where the window's shape differs from the layout.
    float scale = 1.0f;
    Color clear_color{0, 0, 0, 1};
    // Seconds since start (the "u_time" of shaders).
    float time = 0.0f;
};

// A textured point light of a canvas layer, already in logical screen coordinates.
struct LightInfo {
    std::shared_ptr<Texture> texture;
    Vec2 position;
    // Logical screen pixels per texture pixel (the light's scale times the canvas scale).
    float scale = 1.0f;
    Color color{1, 1, 1, 1};
    float energy = 1.0f;
};

// One canvas layer: its number, its global tint and its lights.
struct LayerInfo {
    int layer = 0;
    // The tint that every lit item of the layer is multiplied by (lights add to it).
    Color canvas_modulate{1, 1, 1, 1};
    std::vector<LightInfo> lights;
    // Maps logical screen coordinates back to the layer's own (for shaders that need them).
    Transform2D screen_to_layer;
};

// One item handed to the renderer, in draw order.
struct RenderItem {
    const std::vector<DrawCommand>* commands = nullptr;
    // Item to logical screen.
    Transform2D transform;
    // Inherited modulate times the item's own.
    Color modulate{1, 1, 1, 1};
    const Material* material = nullptr;
    TextureFilter filter = TextureFilter::LINEAR;
    bool clip = false;
    // Clip rectangle in logical screen pixels.
    Rect2 clip_rect;
    int z = 0;
    // What the commands cover in item coordinates (Tessellator::bounds), or nullptr when not
    // known; an item whose extent lies off the screen may be skipped.
    const Rect2* bounds = nullptr;
    // Filled shapes drawn from one picture (CanvasItem::set_shapes_as_picture).
    bool as_picture = false;
    // The item (for records); never dereferenced by the renderer.
    const void* source = nullptr;
};

struct RenderStats {
    int draw_calls = 0;
    int items = 0;
    size_t vertices = 0;
    int layers = 0;
    // Items left out because they lay wholly off the screen.
    int culled = 0;
};

// Draws canvas layers of items. GlRenderer draws with OpenGL; NullRenderer records the items
// and counts the batches without any GL, for tests. A frame is begin_frame, then for each
// layer in ascending order begin_layer, draw_item in draw order and end_layer, then end_frame.
class Renderer {
  public:
    virtual ~Renderer() = default;

    virtual void begin_frame(const FrameInfo& frame) = 0;
    virtual void begin_layer(const LayerInfo& layer) = 0;
    virtual void draw_item(const RenderItem& item) = 0;
    virtual void end_layer() = 0;
    virtual void end_frame() = 0;
    // The picture of the last frame, rows top to bottom; false when the renderer has no pixels.
    virtual bool read_pixels(Image& out) = 0;
    // Figures of the last frame.
    virtual const RenderStats& stats() const = 0;
    // True for a renderer that draws no pixels.
    virtual bool is_null() const { return false; }

    // The frame in progress (or the last one).
    const FrameInfo& frame() const { return _frame; }
    // Visible logical area.
    Vec2 logical_size() const {
        return {_frame.physical_size.x / _frame.scale, _frame.physical_size.y / _frame.scale};
    }

  protected:
    FrameInfo _frame;
};
