#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/vec2i.h"

// The search grid of the path finding over one zone: which cells a route may not enter.
class PathGrid {
  public:
    PathGrid() = default;
    PathGrid(int width, int height) : _w(width), _h(height), _solid(size_t(width) * height, 0) {}

    int width() const { return _w; }
    int height() const { return _h; }
    bool inside(Vec2i c) const { return c.x >= 0 && c.y >= 0 && c.x < _w && c.y < _h; }
    // Cells outside the grid count as solid.
    bool solid(Vec2i c) const { return !inside(c) || _solid[_index(c)] != 0; }
    void set_solid(Vec2i c, bool on) {
        if (!inside(c)) return;
        _solid[_index(c)] = on ? 1 : 0;
        _regions.clear();
    }
    // False when no route can join the two cells: they lie in different open regions (a solid
    // `from` counts as part of each region next to it). Labels the regions on first use after
    // a change, in time linear in the grid.
    bool may_reach(Vec2i from, Vec2i to);

    // Working memory of the searches over this grid, made by the first search and kept with the
    // grid so that later searches touch only the cells they reach.
    struct Scratch;
    std::shared_ptr<Scratch> scratch;

  private:
    size_t _index(Vec2i c) const { return size_t(c.y) * size_t(_w) + size_t(c.x); }
    void _label_regions();
    int _w = 0;
    int _h = 0;
    std::vector<uint8_t> _solid;
    std::vector<int32_t> _regions;  // per cell: its open region's number, -1 when solid
};
