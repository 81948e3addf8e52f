#pragma once
#include <string>
#include <vector>

#include "engine/render/batch_builder.h"
#include "engine/render/renderer.h"

// A renderer without GL: it records every command of every item as drawn on screen (points
// mapped to logical screen coordinates, colours modulated) and cuts the same batches as the GL
// renderer, so draw-call counts can be checked headless.
class NullRenderer : public Renderer {
  public:
    struct Record {
        int layer = 0;
        int z = 0;
        const void* source = nullptr;
        DrawKind kind = DrawKind::RECT;
        // Command colour times the item's modulate.
        Color color;
        // Item to screen transform (after any draw transform of the item).
        Transform2D transform;
        // The command's rectangle, and its points, mapped to the screen (bounding box for rect).
        Rect2 rect;
        std::vector<Vec2> points;
        Rect2 src;
        const Texture* texture = nullptr;
        const Material* material = nullptr;
        TextureFilter filter = TextureFilter::LINEAR;
        std::string text;
        float size = 0.0f;
        int outline = 0;
        bool flip_h = false;
        bool flip_v = false;
        Color canvas_modulate;
        int lights = 0;
    };

    void begin_frame(const FrameInfo& frame) override;
    void begin_layer(const LayerInfo& layer) override;
    void draw_item(const RenderItem& item) override;
    void end_layer() override;
    void end_frame() override;
    bool read_pixels(Image&) override { return false; }
    const RenderStats& stats() const override { return _stats; }
    bool is_null() const override { return true; }

    // Records of the last frame, in draw order.
    const std::vector<Record>& records() const { return _records; }
    // Records of one kind.
    std::vector<Record> records_of(DrawKind kind) const;
    // Layers of the last frame with their lights and tints.
    const std::vector<LayerInfo>& layers() const { return _layers; }
    // Batches of each layer of the last frame.
    const std::vector<std::vector<Batch>>& batches() const { return _batches; }

  private:
    RenderStats _stats;
    RenderStats _building;
    std::vector<Record> _records;
    std::vector<Record> _next;
    std::vector<LayerInfo> _layers;
    std::vector<LayerInfo> _next_layers;
    std::vector<std::vector<Batch>> _batches;
    std::vector<std::vector<Batch>> _next_batches;
    BatchBuilder _builder;
    LayerInfo _layer;
};
