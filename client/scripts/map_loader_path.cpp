// Routes and movement questions on a loaded zone map.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>

#include "client/scripts/map_loader.h"
#include "client/scripts/path_grid.h"
#include "engine/io/vfs.h"

// Per-cell bookkeeping of the search, one record per cell so that a step touches one place: a
// cell's entries count only when its stamp is the current search's, so nothing is cleared
// between searches.
struct PathGrid::Scratch {
    struct Cell {
        uint32_t stamp = 0;
        int32_t cost = 0;
        int32_t parent = -1;
        uint32_t closed = 0;
    };
    std::vector<Cell> cells;
    // The open cells by estimate, less the first estimate: every estimate of a search is at
    // least the first and grows in steps of two, and each bucket is a stack, so that among
    // equal estimates the cell found last (the farthest along) goes first.
    std::vector<std::vector<int32_t>> buckets;
    uint32_t current = 0;

    void begin(size_t count) {
        if (cells.size() != count) {
            cells.assign(count, Cell{});
            current = 0;
        }
        if (++current == 0) {  // the stamps wrapped: start over
            for (Cell& c : cells)
                c.stamp = 0;
            current = 1;
        }
        for (auto& b : buckets)
            b.clear();
    }
    Cell& touch(size_t i) {
        Cell& c = cells[i];
        if (c.stamp != current) c = Cell{current, std::numeric_limits<int32_t>::max(), -1, 0};
        return c;
    }
    void push(size_t bucket, int32_t index) {
        if (buckets.size() <= bucket) buckets.resize(bucket + 1);
        buckets[bucket].push_back(index);
    }
};

namespace {

std::shared_ptr<PathGrid> build_grid(const ZoneMap& map, bool safe) {
    auto grid = std::make_shared<PathGrid>(map.width, map.height);
    const size_t cells = size_t(map.width) * size_t(map.height);
    for (size_t i = 0; i < cells && i < map.blocked.size(); ++i) {
        if (map.blocked[i] == 1)
            grid->set_solid({int(i % size_t(map.width)), int(i / size_t(map.width))}, true);
    }
    if (safe) {
        for (const auto& p : map.portals) {
            // Only the part of the rect inside the map is marked (a rect may be any size).
            const int x0 = std::max(0, p.rect.x), y0 = std::max(0, p.rect.y);
            const int64_t x1 = std::min<int64_t>(map.width, int64_t(p.rect.x) + p.rect.w);
            const int64_t y1 = std::min<int64_t>(map.height, int64_t(p.rect.y) + p.rect.h);
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    grid->set_solid({x, y}, true);
        }
    }
    return grid;
}

// A* over four-neighbour steps of cost one. The estimate is the Manhattan distance: on such a
// grid it never overestimates and never drops by more than a step, so every route found has
// the fewest steps, and it ties whole areas that a straight-line estimate would flood.
std::vector<Vec2i> search(PathGrid& grid, Vec2i from, Vec2i to, const std::vector<Vec2i>& avoid) {
    if (!grid.inside(from) || !grid.inside(to)) return {};
    // A target in another open region would be searched for over all of this one.
    if (!grid.may_reach(from, to)) return {};
    const int w = grid.width();
    const size_t cells = size_t(w) * size_t(grid.height());
    if (!grid.scratch) grid.scratch = std::make_shared<PathGrid::Scratch>();
    auto& s = *grid.scratch;
    s.begin(cells);
    auto index = [w](Vec2i c) { return size_t(c.y) * size_t(w) + size_t(c.x); };
    auto estimate = [to](Vec2i c) { return int32_t(std::abs(c.x - to.x) + std::abs(c.y - to.y)); };
    // Cells to keep off count as already settled: the search never enters them.
    for (const Vec2i c : avoid) {
        if (c == from || c == to || !grid.inside(c)) continue;
        s.touch(index(c)).closed = 1;
    }
    const size_t start = index(from), goal = index(to);
    const int32_t first = estimate(from);
    s.touch(start).cost = 0;
    s.push(0, int32_t(start));
    static constexpr std::array<Vec2i, 4> STEPS{{{0, -1}, {1, 0}, {0, 1}, {-1, 0}}};
    bool found = false;
    for (size_t bucket = 0; bucket < s.buckets.size() && !found; ++bucket) {
        // Pushes during the loop may grow the bucket list: index it afresh each time.
        while (!s.buckets[bucket].empty()) {
            const size_t i = size_t(s.buckets[bucket].back());
            s.buckets[bucket].pop_back();
            PathGrid::Scratch::Cell& cell = s.cells[i];
            if (cell.closed) continue;
            cell.closed = 1;
            if (i == goal) {
                found = true;
                break;
            }
            const int32_t g = cell.cost + 1;
            const Vec2i c{int(i % size_t(w)), int(i / size_t(w))};
            for (const Vec2i d : STEPS) {
                const Vec2i n = c + d;
                if (grid.solid(n)) continue;
                const size_t ni = index(n);
                PathGrid::Scratch::Cell& next = s.touch(ni);
                if (next.closed || g >= next.cost) continue;
                next.cost = g;
                next.parent = int32_t(i);
                s.push(size_t(g + estimate(n) - first), int32_t(ni));
            }
        }
    }
    std::vector<Vec2i> route;
    if (found) {
        for (size_t i = goal; i != start; i = size_t(s.cells[i].parent))
            route.push_back({int(i % size_t(w)), int(i / size_t(w))});
        std::reverse(route.begin(), route.end());
    }
    return route;
}

}  // namespace

bool MapLoader::is_blocked(const ZoneMap& map, Vec2i cell) {
    if (!map.in_bounds(cell)) return true;
    const size_t i = size_t(cell.y) * size_t(map.width) + size_t(cell.x);
    return i < map.blocked.size() && map.blocked[i] == 1;
}

bool MapLoader::is_portal(const ZoneMap& map, Vec2i cell) {
    return std::any_of(map.portals.begin(), map.portals.end(), [&](const ZoneMap::Portal& p) {
        return cell.x >= p.rect.x && cell.y >= p.rect.y &&
               int64_t(cell.x) < int64_t(p.rect.x) + p.rect.w &&
               int64_t(cell.y) < int64_t(p.rect.y) + p.rect.h;
    });
}

std::vector<Vec2i> MapLoader::find_path(ZoneMap& map, Vec2i from, Vec2i to, bool safe,
                                        const std::vector<Vec2i>& avoid) {
    if (is_blocked(map, to) || from == to) return {};
    if (safe && is_portal(map, to)) return {};
    auto& slot = safe ? map.astar_safe : map.astar;
    if (!slot || slot->width() != map.width || slot->height() != map.height)
        slot = build_grid(map, safe);
    return search(*slot, from, to, avoid);
}

bool MapLoader::map_exists(const std::string& zone_id) {
    if (!is_plain_id(zone_id)) return false;
    const std::string path = std::string(MAPS_DIR) + zone_id + ".tmj";
    return Vfs::instance().data_exists(path) || Vfs::instance().data_exists(_gz_path(path));
}
