#pragma once
#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/render/atlas_packer.h"
#include "engine/render/image.h"
#include "engine/core/vec2.h"

// One texture on the GPU and the pictures placed on it. Pages are created on the main thread;
// the renderer uploads the pieces it has not sent yet (all of them again after a new context).
// A shared page packs many small pictures and keeps a white spot for untextured shapes.
class TexturePage {
  public:
    struct Piece {
        Vec2i at;
        Image image;
    };

    TexturePage(int width, int height, bool shared);
    ~TexturePage();
    TexturePage(const TexturePage&) = delete;
    TexturePage& operator=(const TexturePage&) = delete;

    int width() const { return _width; }
    int height() const { return _height; }
    bool shared() const { return _shared; }
    // Unique number of this page (stable for its life), used in batch keys and records.
    uint64_t serial() const { return _serial; }

    // Reserves a spot with a 1-pixel border of repeated edge pixels, writes the picture there and
    // returns its inner rectangle; nothing when the page is full.
    std::optional<Rect2i> pack(const Image& image);
    // Writes a picture that covers the page from (0, 0) (a page of its own).
    void set_whole(Image image);
    // The pixels of a rectangle of the page as written so far (transparent where nothing is).
    Image read(Rect2i rect) const;
    // Centre of the white spot in normalised coordinates (shared pages).
    Vec2 white_uv() const { return _white_uv; }

    // Live regions on the page; a shared page with none left is emptied for reuse.
    void retain() { ++_live; }
    void release();

    // Renderer side.
    const std::vector<Piece>& pieces() const { return _pieces; }
    // GPU handle and how many pieces it holds, valid while generation matches the context.
    uint32_t gpu_handle = 0;
    uint64_t gpu_generation = 0;
    size_t gpu_uploaded = 0;
    // Bumped when the page is emptied so that the renderer starts its upload over.
    uint64_t content_epoch() const { return _epoch; }
    uint64_t gpu_epoch = 0;
    // Number of the last frame that drew from the GPU texture (the renderer's count).
    uint64_t gpu_used_frame = 0;

    // Handles of pages destroyed since the last call (the renderer deletes them on its thread).
    static std::vector<std::pair<uint32_t, uint64_t>> take_released();

  private:
    void _reset();

    int _width = 0;
    int _height = 0;
    bool _shared = false;
    uint64_t _serial = 0;
    uint64_t _epoch = 0;
    int _live = 0;
    AtlasPacker _packer;
    std::vector<Piece> _pieces;
    Vec2 _white_uv;
};
