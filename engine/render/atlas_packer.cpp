/*
 * Packs rectangles under a skyline: a list of spans, ordered by x and covering the full width,
 * each holding the height already taken below it. insert tries every span as a left edge through
 * _fit, takes the lowest result and raises the skyline there. Gaps buried under a raised span are
 * not used again until reset.
 */
#include "engine/render/atlas_packer.h"

#include <algorithm>
#include <climits>
#include <cstdint>

AtlasPacker::AtlasPacker(int width, int height) : _width(width), _height(height) {
    reset();
}

void AtlasPacker::reset() {
    _sky.clear();
    _sky.push_back({0, 0, _width});
    _used = 0;
}

float AtlasPacker::occupancy() const {
    return _width > 0 && _height > 0
               ? static_cast<float>(_used) / (static_cast<float>(_width) * _height)
               : 0.0f;
}

// Height at which a rectangle would sit when its left edge starts at span index; -1 = no fit.
int AtlasPacker::_fit(size_t index, int w, int h) const {
    int x = _sky[index].x;
    if (x + w > _width) return -1;
    int left = w;
    int y = 0;
    size_t i = index;
    // The rectangle rests on the highest span beneath it, so y is the maximum over all spans its
    // width crosses.
    while (left > 0) {
        if (i >= _sky.size()) return -1;
        y = std::max(y, _sky[i].y);
        if (y + h > _height) return -1;
        left -= _sky[i].w;
        ++i;
    }
    return y;
}

std::optional<Rect2i> AtlasPacker::insert(int w, int h) {
    if (w <= 0 || h <= 0 || w > _width || h > _height) return std::nullopt;
    int best_y = INT_MAX, best_w = INT_MAX;
    size_t best = SIZE_MAX;
    for (size_t i = 0; i < _sky.size(); ++i) {
        int y = _fit(i, w, h);
        if (y < 0) continue;
        // best_y is the resulting far edge, not the start. Ties go to the narrower span, which
        // leaves wide ones free.
        if (y + h < best_y || (y + h == best_y && _sky[i].w < best_w)) {
            best_y = y + h;
            best_w = _sky[i].w;
            best = i;
        }
    }
    if (best == SIZE_MAX) return std::nullopt;
    Rect2i r{_sky[best].x, best_y - h, w, h};
    // Raise the skyline over the placed rectangle.
    Span top{r.x, r.y + h, w};
    _sky.insert(_sky.begin() + static_cast<long>(best), top);
    size_t i = best + 1;
    // Cuts away what the new span covers. In an empty area 10 wide, a 4x3 insert gives {0,3,4},
    // and {0,0,10} shrinks to {4,0,6}.
    while (i < _sky.size()) {
        int prev_end = _sky[i - 1].x + _sky[i - 1].w;
        if (_sky[i].x >= prev_end) break;
        int shrink = prev_end - _sky[i].x;
        _sky[i].x += shrink;
        _sky[i].w -= shrink;
        if (_sky[i].w <= 0) {
            _sky.erase(_sky.begin() + static_cast<long>(i));
        } else {
            break;
        }
    }
    for (size_t j = 0; j + 1 < _sky.size();) {
        if (_sky[j].y == _sky[j + 1].y) {
            _sky[j].w += _sky[j + 1].w;
            _sky.erase(_sky.begin() + static_cast<long>(j) + 1);
        } else {
            ++j;
        }
    }
    _used += static_cast<long long>(w) * h;
    return r;
}
