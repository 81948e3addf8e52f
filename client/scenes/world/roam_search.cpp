/*
 * Finds where an automatic walk should go next. The search spreads breadth first over free tiles
 * to the nearest goal and returns the steps to it, while ring_plan lays out a tour of the whole
 * map from the outside inwards. The small helpers turn tiles into cells, find a free tile near a
 * planned point and tell whether an area has been seen. Tiles on or next to a portal are kept out
 * of both the search's steps and the spots. Nothing is stored between calls.
 */
#include "client/scenes/world/roam_search.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <unordered_map>

#include "client/scripts/map_loader.h"
#include "client/scripts/zone_map.h"

namespace {

// Maps up to this many tiles keep their search marks in one flat array; a larger (hostile) map
// keeps only the tiles it reaches.
constexpr size_t FLAT_LIMIT = size_t(1) << 22;

// Distance where a diagonal step counts as one: from (0, 0) to (3, -5) it is 5.
int chebyshev(Vec2i a, Vec2i b) {
    return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y));
}

bool inside_grown(const Rect2i& r, Vec2i t) {
    // A rectangle at x = 10 with w = 2 covers 10 and 11, so 9 to 12 are accepted: x + w is already
    // the column just outside.
    return t.x >= r.x - 1 && t.x <= r.x + r.w && t.y >= r.y - 1 && t.y <= r.y + r.h;
}

int floor_div(int a, int b) {
    // Rounds down for negative a too, with b above zero: -1 by 10 gives -1, where plain division
    // gives 0 and would merge the cells on both sides of zero.
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Where each reached tile came from: index of the previous tile, -1 for the start.
class Marks {
  public:
    explicit Marks(size_t cells) : _flat(cells <= FLAT_LIMIT) {
        if (_flat) _from.assign(cells, UNSEEN);
    }
    bool seen(size_t k) const { return _flat ? _from[k] != UNSEEN : _sparse.count(k) != 0; }
    void set(size_t k, int64_t from) {
        if (_flat) {
            _from[k] = from;
        } else {
            _sparse[k] = from;
        }
    }
    int64_t from(size_t k) const { return _flat ? _from[k] : _sparse.at(k); }

  private:
    // Must differ from -1, which marks the start as reached.
    static constexpr int64_t UNSEEN = -2;
    bool _flat;
    std::vector<int64_t> _from;
    std::unordered_map<size_t, int64_t> _sparse;
};

}  // namespace

std::vector<Vec2i> RoamSearch::search(const ZoneMap& map, Vec2i start, int max_search, Goal goal,
                                      const std::set<Vec2i>* visited, const Exploration* explored) {
    // An empty result has several meanings: bad input, no goal within max_search tiles, or a start
    // that is itself the goal.
    if (map.width <= 0 || map.height <= 0 || !map.in_bounds(start) || max_search <= 0) return {};
    std::vector<Rect2i> portals;
    portals.reserve(map.portals.size());
    for (const auto& p : map.portals)
        portals.push_back(p.rect);
    auto avoided = [&](Vec2i t) {
        for (const Rect2i& r : portals) {
            if (inside_grown(r, t)) return true;
        }
        return false;
    };
    auto is_goal = [&](Vec2i t) {
        // Without a visited set every tile is a goal, so the search ends at the start with an
        // empty path. Without exploration data the other goal is not met at all.
        if (goal == Goal::UNVISITED_CELL) return !visited || !visited->count(cell_of(t));
        return t != start && explored && !explored->is_seen(t.x, t.y);
    };

    const size_t w = size_t(map.width);
    auto index = [w](Vec2i t) { return size_t(t.y) * w + size_t(t.x); };
    Marks marks(w * size_t(map.height));
    std::deque<Vec2i> queue{start};
    marks.set(index(start), -1);
    int taken = 0;
    static constexpr Vec2i STEPS[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    while (!queue.empty() && taken < max_search) {
        const Vec2i t = queue.front();
        queue.pop_front();
        ++taken;
        if (is_goal(t)) {
            std::vector<Vec2i> path;
            // Follows the marks back from the goal and stops before the start, so the path holds
            // only tiles still to be stepped on. An index splits back into a tile by the width: 37
            // on a map 10 wide is (7, 3).
            for (int64_t k = int64_t(index(t)); k != int64_t(index(start));
                 k = marks.from(size_t(k))) {
                path.push_back({int(size_t(k) % w), int(size_t(k) / w)});
            }
            std::reverse(path.begin(), path.end());
            return path;
        }
        for (Vec2i step : STEPS) {
            const Vec2i n = t + step;
            // The bounds test must come first, since index is only valid for tiles inside the map.
            if (!map.in_bounds(n) || marks.seen(index(n))) continue;
            if (avoided(n) || MapLoader::is_blocked(map, n)) continue;
            // Marked when queued, not when taken out, so a tile with several reached neighbours
            // enters the queue once and keeps its shortest way back.
            marks.set(index(n), int64_t(index(t)));
            queue.push_back(n);
        }
    }
    return {};
}

Vec2i RoamSearch::cell_of(Vec2i tile) {
    return {floor_div(tile.x, CELL_W), floor_div(tile.y, CELL_H)};
}

Vec2i RoamSearch::cell_centre(Vec2i cell) {
    // The offset stays within the cell, so cell_of gives the same cell back.
    return {CELL_W * cell.x + CELL_W / 2, CELL_H * cell.y + CELL_H / 2};
}

std::vector<Vec2i> RoamSearch::ring_plan(int width, int height, Vec2i from) {
    std::vector<Vec2i> points;
    if (width <= 0 || height <= 0) return points;
    int mx = RING_MARGIN_X, my = RING_MARGIN_Y;
    // Goes on while the ring still has at least one column and one row. Its sides run along the
    // top, down the right, back along the bottom and up the left. Each side starts at its own
    // corner, so corners are included even when the step skips them, and may appear twice when it
    // does not.
    while (mx < width - mx && my < height - my) {
        const int x0 = mx, y0 = my, x1 = width - 1 - mx, y1 = height - 1 - my;
        for (int x = x0; x <= x1; x += RING_STEP_X)
            points.push_back({x, y0});
        for (int y = y0; y <= y1; y += RING_STEP_Y)
            points.push_back({x1, y});
        for (int x = x1; x >= x0; x -= RING_STEP_X)
            points.push_back({x, y1});
        for (int y = y1; y >= y0; y -= RING_STEP_Y)
            points.push_back({x0, y});
        mx += RING_STEP_X;
        my += RING_STEP_Y;
    }
    // Only the first points are compared, so the tour starts near the player but still early in
    // the plan. A tie keeps the earlier point.
    const size_t look = std::min(points.size(), RING_START_POINTS);
    size_t best = 0;
    for (size_t k = 1; k < look; ++k) {
        if (chebyshev(points[k], from) < chebyshev(points[best], from)) best = k;
    }
    // Rotating keeps the order of the tour: A B C D starting at C becomes C D A B, so the skipped
    // points come last.
    std::rotate(points.begin(), points.begin() + std::ptrdiff_t(best), points.end());
    return points;
}

bool RoamSearch::near_portal(const ZoneMap& map, Vec2i tile) {
    for (const auto& p : map.portals) {
        if (inside_grown(p.rect, tile)) return true;
    }
    return false;
}

std::optional<Vec2i> RoamSearch::walkable_spot(const ZoneMap& map, Vec2i p) {
    // The square grows by one tile each round, so the first hit is among the nearest. Tiles of
    // smaller squares are tested again, which changes nothing as they have already failed.
    for (int r = 0; r <= SPOT_RADIUS; ++r) {
        for (int dy = -r; dy <= r; ++dy) {
            for (int dx = -r; dx <= r; ++dx) {
                const Vec2i t = p + Vec2i{dx, dy};
                // Leaves out the outermost row and column as well: on a map 10 wide, x runs from 1
                // to 8. This also keeps is_blocked to tiles inside the map.
                if (t.x < 1 || t.y < 1 || t.x > map.width - 2 || t.y > map.height - 2) continue;
                if (MapLoader::is_blocked(map, t) || near_portal(map, t)) continue;
                return t;
            }
        }
    }
    return std::nullopt;
}

bool RoamSearch::area_seen(const Exploration& explored, Vec2i spot) {
    // Samples nine points, the centre, corners and side middles of the area, rather than each
    // tile; one unseen point is enough for false.
    for (int dy : {-(Exploration::HALF_H - 1), 0, Exploration::HALF_H - 1}) {
        for (int dx : {-(Exploration::HALF_W - 1), 0, Exploration::HALF_W - 1}) {
            if (!explored.is_seen(spot.x + dx, spot.y + dy)) return false;
        }
    }
    return true;
}
