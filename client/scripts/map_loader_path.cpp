// Routes and movement questions on a loaded zone map.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>

#include "client/scripts/map_loader.h"
#include "client/scripts/path_grid.h"
#include "engine/io/vfs.h"

namespace {
struct OpenEntry {
    int32_t f;
    int32_t g;
    int32_t index;
    // The heap's top is the lowest estimate; among equal ones the farthest along, which keeps
    // the search going straight on open ground (where every cell between the ends ties).
    bool operator<(const OpenEntry& o) const {
        if (f != o.f) return f > o.f;
        return g < o.g;
    }
};
}  // namespace

// Per-cell bookkeeping of the search: a cell's entries count only when its stamp is the
// current search's, so nothing is cleared between searches.
struct PathGrid::Scratch {
    std::vector<OpenEntry> open;  // the search's heap, kept for its capacity
    std::vector<uint32_t> stamp;
    std::vector<int32_t> cost;
    std::vector<int32_t> parent;
    std::vector<uint8_t> closed;
    uint32_t current = 0;

    void begin(size_t cells) {
        if (stamp.size() != cells) {
            stamp.assign(cells, 0);
            cost.assign(cells, 0);
            parent.assign(cells, -1);
            closed.assign(cells, 0);
            current = 0;
        }
        if (++current == 0) {  // the stamps wrapped: start over
            std::fill(stamp.begin(), stamp.end(), 0);
            current = 1;
        }
    }
    bool seen(size_t i) const { return stamp[i] == current; }
    void touch(size_t i) {
        if (stamp[i] != current) {
            stamp[i] = current;
            cost[i] = std::numeric_limits<int32_t>::max();
            parent[i] = -1;
            closed[i] = 0;
        }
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
        s.touch(index(c));
        s.closed[index(c)] = 1;
    }
    std::vector<OpenEntry>& open = s.open;
    open.clear();
    const size_t start = index(from), goal = index(to);
    s.touch(start);
    s.cost[start] = 0;
    open.push_back({estimate(from), 0, int32_t(start)});
    static constexpr std::array<Vec2i, 4> STEPS{{{0, -1}, {1, 0}, {0, 1}, {-1, 0}}};
    bool found = false;
    while (!open.empty()) {
        std::pop_heap(open.begin(), open.end());
        const OpenEntry top = open.back();
        open.pop_back();
        const size_t i = size_t(top.index);
        if (s.closed[i]) continue;
        s.closed[i] = 1;
        if (i == goal) {
            found = true;
            break;
        }
        const Vec2i c{int(i % size_t(w)), int(i / size_t(w))};
        for (const Vec2i d : STEPS) {
            const Vec2i n = c + d;
            if (grid.solid(n)) continue;
            const size_t ni = index(n);
            s.touch(ni);
            if (s.closed[ni]) continue;
            const int32_t g = top.g + 1;
            if (g >= s.cost[ni]) continue;
            s.cost[ni] = g;
            s.parent[ni] = int32_t(i);
            open.push_back({g + estimate(n), g, int32_t(ni)});
            std::push_heap(open.begin(), open.end());
        }
    }
    std::vector<Vec2i> route;
    if (found) {
        for (size_t i = goal; i != start; i = size_t(s.parent[i]))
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
