#pragma once
#include <array>
#include <map>
#include <memory>
#include <vector>

#include "engine/render/mesh.h"
#include "engine/scene/node_2d.h"
#include "engine/scene/tile_set.h"

// A grid of cells showing tiles of a shared tile set. Cells live in chunks of 16 x 16 made when
// a cell in them is first set; each chunk keeps its prepared triangles between frames and
// rebuilds them only when one of its cells (or the tile set) changes. A cell whose tile does
// not exist in the set is kept but not drawn.
class TileLayer : public Node2D {
  public:
    static constexpr int CHUNK = 16;

    TileLayer() = default;
    explicit TileLayer(std::shared_ptr<TileSet> tile_set) : _tile_set(std::move(tile_set)) {}

    void set_tile_set(std::shared_ptr<TileSet> tile_set);
    const std::shared_ptr<TileSet>& tile_set() const { return _tile_set; }

    // Sets a cell to a tile (source, atlas cell, alternative 0 plain or 1 mirrored); a negative
    // source erases it.
    void set_cell(Vec2i cell, int source, Vec2i atlas, int alternative = 0);
    void erase_cell(Vec2i cell);
    // Source of a cell; -1 when the cell is empty.
    int cell_source(Vec2i cell) const;
    Vec2i cell_atlas_coords(Vec2i cell) const;
    int cell_alternative(Vec2i cell) const;
    std::vector<Vec2i> used_cells() const;
    void clear();

    // Cell under a point of the layer's own coordinates, and a cell's top-left corner.
    Vec2i local_to_cell(Vec2 p) const;
    Vec2 cell_to_local(Vec2i cell) const;

    // Chunks rebuilt since the layer was made (for checks that only changed chunks rebuild).
    int rebuild_count() const { return _rebuilds; }
    int chunk_count() const { return static_cast<int>(_chunks.size()); }

    void process(double delta) override;

  protected:
    void draw() override;

  private:
    struct Cell {
        int source = -1;
        Vec2i atlas;
        int alternative = 0;
    };
    struct Chunk {
        std::array<Cell, CHUNK * CHUNK> cells;
        int used = 0;
        bool dirty = true;
        // One mesh per (page, material) group.
        std::vector<std::pair<std::shared_ptr<const Mesh>, std::shared_ptr<Material>>> meshes;
    };
    static Vec2i _chunk_of(Vec2i cell);
    const Cell* _cell(Vec2i cell) const;
    void _rebuild(Vec2i key, Chunk& chunk);

    std::shared_ptr<TileSet> _tile_set;
    std::map<Vec2i, Chunk> _chunks;
    uint64_t _seen_version = 0;
    int _rebuilds = 0;
};
