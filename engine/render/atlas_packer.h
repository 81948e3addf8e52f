#pragma once
#include <optional>
#include <vector>

#include "engine/core/rect2i.h"

// Places rectangles in a fixed area without overlap (skyline, lowest fit first). It never
// frees single rectangles: an owner resets the whole area when nothing on it is used.
class AtlasPacker {
  public:
    AtlasPacker(int width, int height);

    // A free spot for a rectangle of that size, or nothing when the area is full.
    std::optional<Rect2i> insert(int w, int h);
    // Forgets every placed rectangle.
    void reset();
    // Fraction of the area covered by placed rectangles.
    float occupancy() const;
    int width() const { return _width; }
    int height() const { return _height; }

  private:
    struct Span {
        int x, y, w;
    };
    int _fit(size_t index, int w, int h) const;

    int _width = 0;
    int _height = 0;
    long long _used = 0;
    std::vector<Span> _sky;
};
