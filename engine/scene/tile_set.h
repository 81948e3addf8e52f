#pragma once
#include <map>
#include <memory>
#include <vector>

#include "engine/render/material.h"
#include "engine/render/texture.h"
#include "engine/core/vec2i.h"

// Tiles of one size cut from atlas pictures (sources). Each source has a stable id handed out
// in the order sources are added and never reused. A tile exists only once created; its
// alternative 1 is the same picture mirrored left to right and always uses the plain tile's
// material. Shared by every tile layer drawn with it.
class TileSet {
  public:
    static constexpr int ALT_FLIP_H = 1;

    explicit TileSet(Vec2i tile_size = {32, 32});

    Vec2i tile_size() const { return _tile_size; }
    // Adds an atlas picture; returns its id.
    int add_source(std::shared_ptr<Texture> atlas);
    bool has_source(int source) const { return _sources.count(source) != 0; }
    void remove_source(int source);
    int source_count() const { return static_cast<int>(_sources.size()); }
    const std::shared_ptr<Texture>& source_texture(int source) const;
    // The picture tiles are drawn from: the source's tiles each with a border of its own
    // repeated edge pixels, so that filtering at a tile's edge, at any scale or sub-pixel
    // position, never reaches the neighbouring tile. The source itself when it cannot be made.
    const std::shared_ptr<Texture>& draw_texture(int source) const;
    // Top-left texel of a tile in draw_texture.
    Vec2 draw_origin(int source, Vec2i atlas) const;
    // Whole tiles that fit in the source's picture in each direction.
    Vec2i grid_size(int source) const;

    bool has_tile(int source, Vec2i atlas) const;
    // Creates a tile (with its plain form); false when the source is missing or the cell lies
    // outside its grid.
    bool create_tile(int source, Vec2i atlas);
    bool has_alternative(int source, Vec2i atlas, int alternative) const;
    // Creates the mirrored form of an existing tile; false when that cannot be.
    bool create_alternative(int source, Vec2i atlas, int alternative = ALT_FLIP_H);
    // Makes sure a tile (and the asked alternative) exists before a cell uses it; does nothing
    // for a missing source or a cell outside the grid.
    void ensure_tile(int source, Vec2i atlas, int alternative = 0);

    // Material of a tile's plain form (the mirrored form shares it); nullptr = none.
    void set_tile_material(int source, Vec2i atlas, std::shared_ptr<Material> material);
    const std::shared_ptr<Material>& tile_material(int source, Vec2i atlas) const;

    // Bumped whenever tiles, sources or materials change (layers then rebuild).
    uint64_t version() const { return _version; }

  private:
    struct Tile {
        std::shared_ptr<Material> material;
        bool flipped = false;
    };
    struct Source {
        std::shared_ptr<Texture> texture;
        // The padded copy; nullptr = draw from texture.
        std::shared_ptr<Texture> padded;
        std::map<Vec2i, Tile> tiles;
    };

    std::shared_ptr<Texture> _pad(const Texture& atlas) const;

    Vec2i _tile_size;
    int _next_id = 0;
    uint64_t _version = 1;
    std::map<int, Source> _sources;
};
