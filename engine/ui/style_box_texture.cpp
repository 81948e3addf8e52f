/*
 * Cuts a picture into nine parts and maps them onto a rectangle. margin() caps the image margins,
 * axis() divides each direction into three spans, and repeats() splits middle spans into tiles.
 * slices() crosses the horizontal spans with the vertical ones, and draw() paints the resulting
 * pieces in that order.
 */
#include "engine/ui/style_box_texture.h"

#include <algorithm>
#include <cmath>

#include "engine/render/texture.h"
#include "engine/scene/canvas_item.h"

StyleBoxTexture::StyleBoxTexture(std::shared_ptr<Texture> texture) : _texture(std::move(texture)) {}

Vec2 StyleBoxTexture::source_size() const {
    if (_region.has_area()) return _region.size;
    return _texture ? _texture->size() : Vec2{};
}

float StyleBoxTexture::margin(Side side) const {
    const int i = side_index(side);
    const bool horizontal = side == Side::LEFT || side == Side::RIGHT;
    const int extent = static_cast<int>(horizontal ? source_size().x : source_size().y);
    const float own = _margin[i];
    // Finds the opposite side: indices 0 and 2 pair up, as do 1 and 3.
    const float other = _margin[horizontal ? (i == 0 ? 2 : 0) : (i == 1 ? 3 : 1)];
    // Both margins of an axis together must leave one pixel of middle; when they do not,
    // each is held to half of what is left.
    if (own + other <= static_cast<float>(extent - 1)) return own;
    // Margins of 6 and 6 on 9 pixels exceed 8, so each is held to 4 and one pixel stays. A smaller
    // margin is kept as it is. Without a texture or region the extent is 0, and so is the cap.
    const float cap = static_cast<float>(std::max(0, (extent - 1) / 2));
    return std::min(own, cap);
}

namespace {
// One stretch of an axis: the picture range src0 to src1 is drawn over the target range dst0 to
// dst1.
struct Span {
    float src0, src1, dst0, dst1;
};

// The three parts of one axis: margin, middle, margin, in source and target units.
std::array<Span, 3> axis(float src_origin, float src_len, float m0, float m1, float dst_origin,
                         float dst_len) {
    float d0 = m0, d1 = m1;
    // Only the target sizes shrink; the source spans stay whole, so corners are scaled down, not
    // cut. Margins of 10 and 10 on a length of 15 become 7.5 each, and the middle gets nothing.
    if (d0 + d1 > dst_len && d0 + d1 > 0) {
        const float k = dst_len / (d0 + d1);
        d0 *= k;
        d1 *= k;
    }
    return {Span{src_origin, src_origin + m0, dst_origin, dst_origin + d0},
            Span{src_origin + m0, src_origin + src_len - m1, dst_origin + d0,
                 dst_origin + dst_len - d1},
            Span{src_origin + src_len - m1, src_origin + src_len, dst_origin + dst_len - d1,
                 dst_origin + dst_len}};
}

// Splits a middle part into repeats: pairs of (source span, target span).
std::vector<Span> repeats(const Span& s, StyleBoxTexture::AxisMode mode) {
    const float src = s.src1 - s.src0, dst = s.dst1 - s.dst0;
    if (mode == StyleBoxTexture::AxisMode::STRETCH || src <= 0 || dst <= 0) return {s};
    if (mode == StyleBoxTexture::AxisMode::TILE_FIT) {
        // Rounds to the nearest whole count, at least one: 70 over tiles of 20 is 3.5, so four
        // tiles of 17.5.
        int n = std::max(1, static_cast<int>(std::lround(dst / src)));
        if (n > StyleBoxTexture::MAX_TILES) return {s};
        std::vector<Span> out;
        const float step = dst / static_cast<float>(n);
        for (int i = 0; i < n; ++i)
            out.push_back({s.src0, s.src1, s.dst0 + step * i, s.dst0 + step * (i + 1)});
        return out;
    }
    const int n = static_cast<int>(std::ceil(dst / src));
    // Past the limit the part is stretched as one piece, which bounds the number of draws for a
    // tiny tile on a large target.
    if (n > StyleBoxTexture::MAX_TILES) return {s};
    std::vector<Span> out;
    for (int i = 0; i < n; ++i) {
        const float d0 = s.dst0 + src * i;
        const float d1 = std::min(s.dst1, d0 + src);
        // Tiles keep their scale, so the source is cut by as much as the target: 70 over tiles of
        // 20 ends with a tile from 60 to 70 that shows the first 10 source pixels.
        out.push_back({s.src0, s.src0 + (d1 - d0), d0, d1});
    }
    return out;
}
}  // namespace

std::vector<StyleBoxTexture::Slice> StyleBoxTexture::slices(Rect2 rect) const {
    std::vector<Slice> out;
    const Vec2 size = source_size();
    if (!_texture || size.x <= 0 || size.y <= 0 || !rect.has_area()) return out;
    const Vec2 origin = _region.has_area() ? _region.position : Vec2{};
    const auto xs = axis(origin.x, size.x, margin(Side::LEFT), margin(Side::RIGHT), rect.position.x,
                         rect.size.x);
    const auto ys = axis(origin.y, size.y, margin(Side::TOP), margin(Side::BOTTOM), rect.position.y,
                         rect.size.y);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            if (row == 1 && col == 1 && !_draw_center) continue;
            const Span& sx = xs[col];
            const Span& sy = ys[row];
            // Zero margins give empty spans, and so does a middle squeezed out by the corners;
            // with no margins at all only the middle part is left.
            if (sx.dst1 - sx.dst0 <= 0 || sy.dst1 - sy.dst0 <= 0) continue;
            if (sx.src1 - sx.src0 <= 0 || sy.src1 - sy.src0 <= 0) continue;
            // Edges repeat along their length only; corners never repeat.
            const auto px = col == 1 ? repeats(sx, _h_mode) : std::vector<Span>{sx};
            const auto py = row == 1 ? repeats(sy, _v_mode) : std::vector<Span>{sy};
            for (const Span& y : py) {
                for (const Span& x : px) {
                    out.push_back({Rect2(x.src0, y.src0, x.src1 - x.src0, y.src1 - y.src0),
                                   Rect2(x.dst0, y.dst0, x.dst1 - x.dst0, y.dst1 - y.dst0)});
                }
            }
        }
    }
    return out;
}

// Without a texture slices() is empty, so nothing is drawn.
void StyleBoxTexture::draw(CanvasItem& item, Rect2 rect) const {
    for (const Slice& s : slices(rect))
        item.draw_texture_rect_region(_texture, s.dst, s.src, _modulate);
}
