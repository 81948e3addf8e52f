/*
 * Marks the floor area a skill is about to hit, as ground nodes that redraw themselves from their
 * progress t. Each warning gives up with null when there is no ground, then limits the sizes and
 * the life it was handed and passes copies to its draw callback, so marks share no changing state.
 * The callback pulses through blink and shows the time left by filling up: the square from its
 * middle, the cone from its tip, the band tile by tile in the order line_tiles returns. Square and
 * band skip what lies outside the visible area.
 */
#include "client/scripts/boss_marks.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "client/scripts/fx_node.h"
#include "engine/core/color.h"

namespace {

constexpr float PI = std::numbers::pi_v<float>;
const Color BASE(0.9f, 0.1f, 0.08f);
const Color EDGE(1.0f, 0.25f, 0.2f);

// Halves away from zero, as the band's steps are defined.
int64_t round_half_away(double v) {
    return static_cast<int64_t>(std::round(v));
}

}  // namespace

// Stays between 0.55 and 1, so a mark dims but does not vanish between pulses. The first peak is
// at t = 0.125.
float BossMarks::blink(float t) {
    return 0.55f + 0.45f * std::fabs(std::sin(4.0f * PI * t));
}

double BossMarks::life_of(double ms) {
    // Checked first because clamp would let a NaN through. Infinite values also give 0, while a
    // finite 45000 is cut to 30 s.
    if (!std::isfinite(ms)) return 0.0;
    return std::clamp(ms, 0.0, MAX_MS) / 1000.0;
}

FxNode* BossMarks::warn(Node* ground, Vec2 center, int64_t radius_tiles, double ms) {
    if (!ground) return nullptr;
    const int64_t r = std::clamp<int64_t>(radius_tiles, 0, MAX_TILES);
    // The extra half tile is the middle tile's own half: r = 2 gives 80 px, a square 5 tiles wide.
    const float half = (static_cast<float>(r) + 0.5f) * TILE;
    return FxNode::spawn(
        ground, center, life_of(ms),
        [half, r](FxNode& c, float t) {
            const float b = blink(t);
            c.draw_rect({{-half, -half}, {2 * half, 2 * half}}, BASE.with_alpha(0.16f * b));
            const float g = half * t;
            c.draw_rect({{-g, -g}, {2 * g, 2 * g}}, Color(0.95f, 0.15f, 0.1f, 0.25f));
            c.draw_rect({{-half, -half}, {2 * half, 2 * half}}, EDGE.with_alpha(0.9f * b), false,
                        2.0f);
            const Color grid(1.0f, 0.3f, 0.25f, 0.18f);
            // The widest squares reach far past the screen; their unseen grid lines are
            // left out (the seen ones keep their order).
            const Rect2 seen = c.visible_area(TILE);
            // A visible area without size is taken as unknown, and then everything is drawn.
            const bool all = !seen.has_area();
            const bool across_x = all || (seen.position.x <= half && seen.end().x >= -half);
            const bool across_y = all || (seen.position.y <= half && seen.end().y >= -half);
            // Only the inner lines, as the border is drawn above: r = 1 gives -16 and 16, and r =
            // 0 gives none. The square is centred on the node, so one value serves both
            // directions.
            for (int64_t k = 1; k <= 2 * r; ++k) {
                const float at = -half + TILE * static_cast<float>(k);
                if (all || (across_y && at >= seen.position.x && at <= seen.end().x))
                    c.draw_line({at, -half}, {at, half}, grid, 1.0f);
                if (all || (across_x && at >= seen.position.y && at <= seen.end().y))
                    c.draw_line({-half, at}, {half, at}, grid, 1.0f);
            }
        },
        Z);
}

std::vector<Vec2i> BossMarks::line_tiles(Vec2i from, Vec2i end, int64_t w,
                                         const std::vector<Vec2i>& path) {
    std::vector<Vec2i> middle;
    if (!path.empty()) {
        // A given path replaces the straight line entirely, and only its first MAX_PATH tiles
        // count.
        middle.assign(path.begin(),
                      path.begin() + static_cast<long>(std::min(path.size(), MAX_PATH)));
    } else {
        // A far end tile from a push would make a band thousands of tiles long.
        const int64_t dx = std::clamp<int64_t>(int64_t{end.x} - from.x, -MAX_PATH, MAX_PATH);
        const int64_t dy = std::clamp<int64_t>(int64_t{end.y} - from.y, -MAX_PATH, MAX_PATH);
        // Steps along the longer axis, so neighbouring tiles touch and leave no gap. A move of (4,
        // 2) gives (1,1), (2,1), (3,2), (4,2). The start tile is not listed itself; the minimum of
        // 1 avoids dividing by zero when both ends are equal.
        const int64_t n = std::max<int64_t>({1, std::llabs(dx), std::llabs(dy)});
        for (int64_t s = 1; s <= n; ++s) {
            const double f = static_cast<double>(s) / static_cast<double>(n);
            middle.push_back(
                {static_cast<int>(from.x + round_half_away(static_cast<double>(dx) * f)),
                 static_cast<int>(from.y + round_half_away(static_cast<double>(dy) * f))});
        }
    }
    w = std::clamp<int64_t>(w, 0, MAX_TILES);
    std::vector<Vec2i> out;
    if (middle.empty()) return out;
    // Tiles already marked, on a grid over the band's bounding box: a wide band visits
    // (2w+1)² tiles per middle tile, too many for a tree of pairs on the frame it appears.
    int64_t lo_x = middle.front().x, hi_x = lo_x, lo_y = middle.front().y, hi_y = lo_y;
    for (const Vec2i m : middle) {
        lo_x = std::min<int64_t>(lo_x, m.x);
        hi_x = std::max<int64_t>(hi_x, m.x);
        lo_y = std::min<int64_t>(lo_y, m.y);
        hi_y = std::max<int64_t>(hi_y, m.y);
    }
    // The lower bounds move out by w before the sizes are taken, so both margins are counted: x
    // from 3 to 7 with w = 1 gives 7 columns.
    lo_x -= w;
    lo_y -= w;
    const int64_t cols = hi_x + w - lo_x + 1;
    const int64_t rows = hi_y + w - lo_y + 1;
    // A path from a push may spread its tiles far apart; past a bounded grid a sorted list
    // does the same job.
    constexpr int64_t MAX_GRID = int64_t{1} << 20;
    // Dividing instead of multiplying keeps the test itself from overflowing.
    const bool grid_fits = cols <= MAX_GRID && rows <= MAX_GRID / cols;
    std::vector<bool> marked(grid_fits ? static_cast<size_t>(cols * rows) : 0, false);
    std::vector<std::pair<int64_t, int64_t>> far_seen;
    // Tells whether a tile is new and records it in the same call, so it must be asked just once
    // for each visit.
    const auto first_visit = [&](int64_t x, int64_t y) {
        if (grid_fits) {
            const size_t at = static_cast<size_t>((y - lo_y) * cols + (x - lo_x));
            if (marked[at]) return false;
            marked[at] = true;
            return true;
        }
        const std::pair<int64_t, int64_t> key{x, y};
        // Inserting at the found place keeps the list sorted, which the next search relies on.
        const auto it = std::lower_bound(far_seen.begin(), far_seen.end(), key);
        if (it != far_seen.end() && *it == key) return false;
        far_seen.insert(it, key);
        return true;
    };
    out.reserve(
        std::min(MAX_BAND_TILES, middle.size() * static_cast<size_t>((2 * w + 1) * (2 * w + 1))));
    // Goes through the middle tiles in order, each with its whole block, so the band lights up
    // from its start to its end.
    for (const Vec2i m : middle) {
        for (int64_t ox = -w; ox <= w; ++ox) {
            for (int64_t oy = -w; oy <= w; ++oy) {
                const int64_t x = m.x + ox, y = m.y + oy;
                if (first_visit(x, y)) out.push_back({static_cast<int>(x), static_cast<int>(y)});
                // Checked after each tile, so a band that is too large loses its far end and keeps
                // its start.
                if (out.size() >= MAX_BAND_TILES) return out;
            }
        }
    }
    return out;
}

FxNode* BossMarks::warn_line(Node* ground, Vec2i from_tile, Vec2i end_tile, int64_t w, double ms,
                             const std::vector<Vec2i>& path) {
    if (!ground) return nullptr;
    std::vector<Vec2i> tiles = line_tiles(from_tile, end_tile, w, path);
    return FxNode::spawn(
        ground, {0, 0}, life_of(ms),
        [tiles = std::move(tiles)](FxNode& c, float t) {
            const float b = blink(t);
            // All tiles are lit at two thirds of the life, leaving the last third as a full
            // warning. With 30 tiles at t = 0.5, 22.5 rounds up to 23.
            const size_t lit = static_cast<size_t>(
                std::ceil(static_cast<float>(tiles.size()) * std::min(1.0f, 1.5f * t)));
            // A wide band runs far past the screen: only its seen tiles are drawn, so the
            // frame it appears on does not build thousands of commands for nothing.
            const Rect2 seen = c.visible_area(TILE);
            const bool all = !seen.has_area();
            for (size_t k = 0; k < tiles.size(); ++k) {
                const Rect2 cell{{tiles[k].x * TILE, tiles[k].y * TILE}, {TILE, TILE}};
                if (!all && !seen.intersects(cell)) continue;
                c.draw_rect(cell, BASE.with_alpha((k < lit ? 0.28f : 0.12f) * b));
                c.draw_rect(cell, EDGE.with_alpha(0.5f * b), false, 1.0f);
            }
        },
        Z);
}

FxNode* BossMarks::warn_cone(Node* ground, Vec2 from, Vec2 to, int64_t range_tiles, double ms) {
    if (!ground) return nullptr;
    const Vec2 d = to - from;
    const float a = d.length() > 1e-6f ? d.angle() : 0.0f;
    const float r =
        (static_cast<float>(std::clamp<int64_t>(range_tiles, 0, MAX_TILES)) + 0.5f) * TILE;
    // Returns the tip and 13 points on the arc, 12 slices in all. It holds the angle by value, as
    // the callback runs after this function has returned.
    const auto cone = [a](float radius) {
        std::vector<Vec2> pts{{0, 0}};
        for (int k = 0; k <= 12; ++k)
            pts.push_back(Vec2::from_angle(a - CONE_HALF + 2.0f * CONE_HALF * k / 12.0f) * radius);
        return pts;
    };
    return FxNode::spawn(
        ground, from, life_of(ms),
        [cone, r](FxNode& c, float t) {
            const float b = blink(t);
            std::vector<Vec2> whole = cone(r);
            c.draw_polygon(whole, Color(0.95f, 0.3f, 0.08f, 0.18f * b));
            // At t = 0 all points would fall together and leave no area to fill.
            if (t > 0.0f) c.draw_polygon(cone(r * t), Color(1.0f, 0.45f, 0.1f, 0.22f));
            // Repeats the tip to close the outline. It has to follow the fill above, which takes
            // the shape without the doubled point.
            whole.push_back({0, 0});
            c.draw_polyline(whole, Color(1.0f, 0.4f, 0.2f, 0.9f * b), 2.0f);
        },
        Z);
}
