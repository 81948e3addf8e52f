/*
 * Numbers the open regions of the grid by flood fill, so that may_reach can rule out a route by
 * comparing two numbers. The labels are made on demand: set_solid empties _regions, and the size
 * mismatch makes the next may_reach label anew.
 */
#include "client/scripts/path_grid.h"

#include <array>

void PathGrid::_label_regions() {
    const size_t cells = _solid.size();
    _regions.assign(cells, -1);
    std::vector<int32_t> queue;
    queue.reserve(cells);
    int32_t next = 0;
    for (size_t seed = 0; seed < cells; ++seed) {
        if (_solid[seed] || _regions[seed] >= 0) continue;
        queue.clear();
        queue.push_back(int32_t(seed));
        _regions[seed] = next;
        for (size_t head = 0; head < queue.size(); ++head) {
            const size_t i = size_t(queue[head]);
            const Vec2i c{int(i % size_t(_w)), int(i / size_t(_w))};
            for (const Vec2i n : std::array<Vec2i, 4>{
                     {{c.x, c.y - 1}, {c.x + 1, c.y}, {c.x, c.y + 1}, {c.x - 1, c.y}}}) {
                if (solid(n)) continue;
                const size_t ni = _index(n);
                if (_regions[ni] >= 0) continue;
                // A cell is numbered when queued, not when taken out, so it enters the queue only
                // once.
                _regions[ni] = next;
                queue.push_back(int32_t(ni));
            }
        }
        ++next;
    }
}

bool PathGrid::may_reach(Vec2i from, Vec2i to) {
    if (!inside(from) || solid(to)) return false;
    if (_regions.size() != _solid.size()) _label_regions();
    const int32_t goal = _regions[_index(to)];
    // A solid start has no region of its own, so its open neighbours stand in for it.
    if (!solid(from)) return _regions[_index(from)] == goal;
    for (const Vec2i n : std::array<Vec2i, 4>{{{from.x, from.y - 1},
                                               {from.x + 1, from.y},
                                               {from.x, from.y + 1},
                                               {from.x - 1, from.y}}}) {
        if (!solid(n) && _regions[_index(n)] == goal) return true;
    }
    return false;
}
