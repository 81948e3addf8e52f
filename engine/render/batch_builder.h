#pragma once
#include <cstdint>
#include <vector>

#include "engine/render/material.h"
#include "engine/core/rect2.h"
#include "engine/render/texture_filter.h"
#include "engine/render/texture_page.h"
#include "engine/render/vertex.h"

// What must be equal for two drawings to go out in one draw call.
struct BatchState {
    const TexturePage* page = nullptr;
    const Material* material = nullptr;
    TextureFilter filter = TextureFilter::LINEAR;
    bool clip = false;
    // Clip rectangle in logical screen pixels.
    Rect2 clip_rect;

    bool operator==(const BatchState& o) const {
        return page == o.page && material == o.material && filter == o.filter && clip == o.clip &&
               (!clip || clip_rect == o.clip_rect);
    }
};

// One draw call: a run of indices drawn with one state.
struct Batch {
    BatchState state;
    uint32_t first_index = 0;
    uint32_t index_count = 0;
};

// Collects the vertices of a canvas layer and cuts them into batches: consecutive drawings that
// share page, material, filter and clip join the running batch.
class BatchBuilder {
  public:
    // Per-frame vertex limit; drawings beyond it are dropped (a runaway item cannot exhaust
    // memory).
    static constexpr size_t MAX_VERTICES = 4u << 20;

    void clear();
    // State of the item being emitted (page chosen per drawing).
    void set_item_state(const Material* material, TextureFilter filter, bool clip, Rect2 clip_rect);
    // Makes room for a drawing on the page; returns the first new vertex index, or -1 when the
    // frame is full. Vertices and indices are appended by the caller.
    int64_t begin(const TexturePage* page, size_t vertex_count, size_t index_count);
    // The page whose white spot untextured drawings use: the running batch's when it is shared.
    const TexturePage* white_page() const;
    // Normalised white spot of that page.
    Vec2 white_uv(const TexturePage* page) const;

    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<Batch> batches;

  private:
    BatchState _item;
};
