/*
 * Groups drawings into batches as they arrive: set_item_state fixes the item's state, begin adds
 * the page and opens a new batch when the state differs from the last one. Order is kept, so only
 * neighbouring drawings merge.
 */
#include "engine/render/batch_builder.h"

#include "engine/render/texture_atlas.h"

void BatchBuilder::clear() {
    vertices.clear();
    indices.clear();
    batches.clear();
}

void BatchBuilder::set_item_state(const Material* material, TextureFilter filter, bool clip,
                                  Rect2 clip_rect) {
    _item.material = material;
    _item.filter = filter == TextureFilter::INHERIT ? TextureFilter::LINEAR : filter;
    _item.clip = clip;
    _item.clip_rect = clip ? clip_rect : Rect2();
}

int64_t BatchBuilder::begin(const TexturePage* page, size_t vertex_count, size_t index_count) {
    if (vertices.size() + vertex_count > MAX_VERTICES) return -1;
    _item.page = page;
    if (batches.empty() || !(batches.back().state == _item)) {
        Batch b;
        b.state = _item;
        b.first_index = static_cast<uint32_t>(indices.size());
        batches.push_back(b);
    }
    // Counted in advance: the caller must append exactly this many indices, or the following
    // batches start at the wrong place.
    batches.back().index_count += static_cast<uint32_t>(index_count);
    int64_t base = static_cast<int64_t>(vertices.size());
    return base;
}

const TexturePage* BatchBuilder::white_page() const {
    if (!batches.empty()) {
        const BatchState& s = batches.back().state;
        // Staying on the running batch's page lets an untextured drawing join it instead of
        // forcing a new draw call.
        if (s.page && s.page->shared() && s.material == _item.material &&
            s.filter == _item.filter && s.clip == _item.clip &&
            (!s.clip || s.clip_rect == _item.clip_rect)) {
            return s.page;
        }
    }
    return TextureAtlas::shared().white_page().get();
}

Vec2 BatchBuilder::white_uv(const TexturePage* page) const {
    return page->white_uv();
}
