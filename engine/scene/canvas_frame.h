#pragma once
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/render/renderer.h"
#include "engine/scene/canvas_item.h"

class CanvasLayer;
class Light2D;

// One frame's draw lists: the tree's visible items gathered per canvas layer (layers in
// ascending number, the base canvas being 0), each list sorted by z with equal z kept in tree
// order, handed to a renderer that batches them by page, material, filter and clip.
class CanvasFrame {
  public:
    struct Entry {
        CanvasItem* item = nullptr;
        int z = 0;
        // Item to layer coordinates.
        Transform2D transform;
        Color modulate;
        TextureFilter filter = TextureFilter::LINEAR;
        bool clip = false;
        // Clip rectangle in layer coordinates (bounding box of the clipping items).
        Rect2 clip_rect;
    };
    struct Layer {
        int number = 0;
        CanvasLayer* node = nullptr;
        // Layer to logical screen (the camera included on followed layers).
        Transform2D to_screen;
        Color canvas_modulate{1, 1, 1, 1};
        bool has_modulate = false;
        std::vector<Light2D*> lights;
        std::vector<Transform2D> light_transforms;
        std::vector<Entry> entries;
    };

    // Gathers the visible items below root for a logical screen of that size (items whose
    // redraw is pending draw now).
    void build(Node* root, Vec2 logical_size);
    // Draws the gathered layers as one frame.
    void submit(Renderer& renderer, const FrameInfo& frame) const;
    // build, then submit.
    void render(Node* root, Renderer& renderer, const FrameInfo& frame);

    const std::vector<Layer>& layers() const { return _layers; }

    // Draws the tree as one frame and writes it as a PNG; false (logged) when the renderer has
    // no pixels or the file cannot be written.
    static bool save_screenshot(Node* root, Renderer& renderer, const FrameInfo& frame,
                                const std::string& path);

  private:
    struct State {
        int layer_index = 0;
        Transform2D transform;
        Color modulate{1, 1, 1, 1};
        int z = 0;
        TextureFilter filter = TextureFilter::LINEAR;
        bool clip = false;
        Rect2 clip_rect;
    };
    void _visit(Node* node, const State& state);
    int _layer_index(CanvasLayer* node);

    std::vector<Layer> _layers;
    std::vector<Layer> _spare;
};
