/*
 * Lays children out in row-major order, with the column count fixed and the row count following
 * from the number of children. Both the minimum size and the sort start from the same measuring
 * pass, which gathers the largest minimum and an expand flag per column and row. The sort then
 * widens the expanding ones, turns sizes into offsets and places each child in its cell.
 */
#include "engine/ui/grid_container.h"

#include <algorithm>
#include <cmath>
#include <numeric>

// The column count is a divisor and modulus in the layout, so it is kept at 1 or more here and in
// the setter.
GridContainer::GridContainer(int columns) : _columns(std::max(1, columns)) {}

void GridContainer::set_columns(int columns) {
    columns = std::max(1, columns);
    if (columns == _columns) return;
    _columns = columns;
    update_minimum_size();
    queue_layout();
}

void GridContainer::set_separation(float h, float v) {
    add_theme_constant_override("h_separation", h);
    add_theme_constant_override("v_separation", v);
}

GridContainer::Lines GridContainer::_measure(const std::vector<Control*>& kids) const {
    Lines l;
    const size_t cols = static_cast<size_t>(_columns);
    // Rounds up so that a partly filled last row counts: 7 children in 3 columns give (7 + 2) / 3
    // = 3 rows.
    const size_t rows = (kids.size() + cols - 1) / cols;
    // Columns that no child reaches are left out and so add no gaps: 2 children in a grid of 4
    // columns measure 2.
    l.cols.assign(std::min(cols, kids.size()), 0.0f);
    l.col_expand.assign(l.cols.size(), false);
    l.rows.assign(rows, 0.0f);
    l.row_expand.assign(rows, false);
    for (size_t i = 0; i < kids.size(); ++i) {
        const size_t c = i % cols, r = i / cols;
        const Vec2 m = kids[i]->combined_minimum_size();
        l.cols[c] = std::max(l.cols[c], m.x);
        l.rows[r] = std::max(l.rows[r], m.y);
        if (kids[i]->h_size_flags() & SIZE_EXPAND) l.col_expand[c] = true;
        if (kids[i]->v_size_flags() & SIZE_EXPAND) l.row_expand[r] = true;
    }
    return l;
}

Vec2 GridContainer::_minimum_size() const {
    const auto kids = _sortable_children();
    // Without children the unsigned size() - 1 below would wrap around to a huge gap count.
    if (kids.empty()) return {};
    const Lines l = _measure(kids);
    const float hs = theme_constant("h_separation"), vs = theme_constant("v_separation");
    const float w = std::accumulate(l.cols.begin(), l.cols.end(), 0.0f) +
                    hs * static_cast<float>(l.cols.size() - 1);
    const float h = std::accumulate(l.rows.begin(), l.rows.end(), 0.0f) +
                    vs * static_cast<float>(l.rows.size() - 1);
    return {w, h};
}

namespace {
// Spreads the free space equally over the expanding lines.
void spread(std::vector<float>& sizes, const std::vector<bool>& expand, float total, float sep) {
    if (sizes.empty()) return;
    float used = std::accumulate(sizes.begin(), sizes.end(), 0.0f) +
                 sep * static_cast<float>(sizes.size() - 1);
    const int n = static_cast<int>(std::count(expand.begin(), expand.end(), true));
    // Sizes never shrink below their minimums; when space is short the grid overflows. With sizes
    // 30 and 50, gap 4 and total 100, a single expander gains 100 - 84 = 16.
    if (n == 0 || total <= used) return;
    const float extra = (total - used) / static_cast<float>(n);
    for (size_t i = 0; i < sizes.size(); ++i) {
        if (expand[i]) sizes[i] += extra;
    }
}
}  // namespace

void GridContainer::_sort() {
    const auto kids = _sortable_children();
    if (kids.empty()) return;
    Lines l = _measure(kids);
    const float hs = theme_constant("h_separation"), vs = theme_constant("v_separation");
    spread(l.cols, l.col_expand, size().x, hs);
    spread(l.rows, l.row_expand, size().y, vs);
    std::vector<float> xs(l.cols.size()), ys(l.rows.size());
    float x = 0, y = 0;
    for (size_t c = 0; c < l.cols.size(); ++c) {
        xs[c] = x;
        x += l.cols[c] + hs;
    }
    for (size_t r = 0; r < l.rows.size(); ++r) {
        ys[r] = y;
        y += l.rows[r] + vs;
    }
    const size_t cols = static_cast<size_t>(_columns);
    // The index arithmetic must match _measure, and the children must be in the same order, for
    // each to land in the cell measured for it.
    for (size_t i = 0; i < kids.size(); ++i) {
        const size_t c = i % cols, r = i / cols;
        // Rounds the edges and derives the size from them, so rounding errors don't add up. Three
        // columns of 33.33 without gaps get edges 0, 33, 67 and 100, hence widths 33, 34 and 33.
        const float x0 = std::round(xs[c]), y0 = std::round(ys[r]);
        const float x1 = std::round(xs[c] + l.cols[c]), y1 = std::round(ys[r] + l.rows[r]);
        fit_child_in_rect(kids[i], Rect2(x0, y0, x1 - x0, y1 - y0));
    }
}
