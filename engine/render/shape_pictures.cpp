/*
 * Turns a short list of plain filled shapes into one texture and caches it by look and scale. get
 * writes the scale and the deciding fields of the commands into a byte key, finds the entry by the
 * key's hash, or calls rasterise and stores the result. A null answer tells the caller to draw the
 * shapes one by one. next_frame moves the clock that an entry's last use is measured against, and
 * a returned pointer holds until next_frame or clear drops its entry.
 */
#include "engine/render/shape_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "engine/render/tessellator.h"

namespace {
// The outline of a suitable command in item units.
void outline_of(const DrawCommand& cmd, std::vector<Vec2>& pts) {
    if (cmd.kind == DrawKind::ELLIPSE) {
        pts = Tessellator::ellipse_points(cmd.a, cmd.b, cmd.segments);
        return;
    }
    const Rect2& r = cmd.rect;
    pts = {r.position, {r.end().x, r.position.y}, r.end(), {r.position.x, r.end().y}};
}

template <typename T>
void put(std::string& key, const T& v) {
    key.append(reinterpret_cast<const char*>(&v), sizeof v);
}
}  // namespace

ShapePictures& ShapePictures::shared() {
    static ShapePictures p;
    return p;
}

bool ShapePictures::suitable(const std::vector<DrawCommand>& commands) {
    if (commands.empty() || commands.size() > MAX_COMMANDS) return false;
    for (const DrawCommand& c : commands) {
        if (c.kind != DrawKind::ELLIPSE && c.kind != DrawKind::RECT) return false;
        if (!c.filled || c.material || c.texture || !c.colors.empty()) return false;
    }
    return true;
}

Image ShapePictures::rasterise(const std::vector<DrawCommand>& commands, Vec2 scale,
                               Vec2i& origin) {
    origin = {0, 0};
    // Written as negated comparisons so that a NaN scale is refused as well.
    if (!suitable(commands) || !(scale.x > 0.0f) || !(scale.y > 0.0f)) return {};
    std::vector<std::vector<Vec2>> shapes(commands.size());
    float lo_x = INFINITY, lo_y = INFINITY, hi_x = -INFINITY, hi_y = -INFINITY;
    for (size_t i = 0; i < commands.size(); ++i) {
        outline_of(commands[i], shapes[i]);
        for (Vec2& p : shapes[i]) {
            p = {p.x * scale.x, p.y * scale.y};
            // Must come before the casts to int below, which have no defined result for such
            // values.
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) return {};
            lo_x = std::min(lo_x, p.x);
            lo_y = std::min(lo_y, p.y);
            hi_x = std::max(hi_x, p.x);
            hi_y = std::max(hi_y, p.y);
        }
    }
    if (!(hi_x - lo_x < MAX_SIDE) || !(hi_y - lo_y < MAX_SIDE)) return {};
    const int x0 = static_cast<int>(std::floor(lo_x)), y0 = static_cast<int>(std::floor(lo_y));
    // One column more than the rounded span: x from 2.3 to 7.6 gives x0 = 2 and w = 8 - 2 + 1 = 7.
    const int w = static_cast<int>(std::ceil(hi_x)) - x0 + 1;
    const int h = static_cast<int>(std::ceil(hi_y)) - y0 + 1;
    origin = {x0, y0};
    // Premultiplied colour and coverage, blended as the renderer blends one shape over the
    // other.
    std::vector<float> acc(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0.0f);
    for (size_t i = 0; i < commands.size(); ++i) {
        const std::vector<Vec2>& poly = shapes[i];
        const size_t n = poly.size();
        if (n < 3) continue;
        float area = 0.0f;
        for (size_t k = 0; k < n; ++k)
            area += poly[k].cross(poly[(k + 1) % n]);
        if (std::fabs(area) < 1e-9f) continue;
        // Makes the edge test below work for both windings; area holds twice the signed area, and
        // its sign is all that counts here.
        const float turn = area > 0 ? 1.0f : -1.0f;
        const Color& c = commands[i].color;
        const float sa = std::clamp(c.a, 0.0f, 1.0f);
        if (sa <= 0.0f) continue;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // Covered when the pixel's centre lies inside the (convex) outline.
                const Vec2 p(static_cast<float>(x0 + x) + 0.5f, static_cast<float>(y0 + y) + 0.5f);
                bool inside = true;
                for (size_t k = 0; k < n && inside; ++k) {
                    const Vec2 a = poly[k], b = poly[(k + 1) % n];
                    // The centre must lie on the inner side of each edge in turn; one exactly on
                    // an edge counts as inside.
                    inside = (b - a).cross(p - a) * turn >= 0.0f;
                }
                if (!inside) continue;
                float* d = &acc[(static_cast<size_t>(y) * static_cast<size_t>(w) +
                                 static_cast<size_t>(x)) *
                                4];
                const float keep = 1.0f - sa;
                // Half-transparent red over opaque blue: red 1 * 0.5 + 0 * 0.5 = 0.5, blue 0 * 0.5
                // + 1 * 0.5 = 0.5, alpha 0.5 + 1 * 0.5 = 1.
                d[0] = c.r * sa + d[0] * keep;
                d[1] = c.g * sa + d[1] * keep;
                d[2] = c.b * sa + d[2] * keep;
                d[3] = sa + d[3] * keep;
            }
        }
    }
    return Image::from_blended(w, h, acc);
}

const ShapePictures::Picture* ShapePictures::get(const std::vector<DrawCommand>& commands,
                                                 Vec2 scale) {
    if (!suitable(commands)) return nullptr;
    _key.clear();
    put(_key, scale.x);
    put(_key, scale.y);
    for (const DrawCommand& c : commands) {
        // The kind goes in before the fields that depend on it, so an ellipse and a rectangle
        // cannot run into the same bytes.
        put(_key, static_cast<int>(c.kind));
        put(_key, c.color);
        if (c.kind == DrawKind::ELLIPSE) {
            put(_key, c.a);
            put(_key, c.b);
            put(_key, c.segments);
        } else {
            put(_key, c.rect.position);
            put(_key, c.rect.size);
        }
    }
    const uint64_t h = std::hash<std::string_view>{}(_key);
    auto it = _pictures.find(h);
    if (it != _pictures.end()) {
        // Another look of the same hash keeps its place; this one is drawn shape by shape.
        if (it->second->key != _key) return nullptr;
        it->second->used = _frame;
        // An entry without a texture is a remembered failure; its use is noted too, so it stays as
        // long as it is asked for.
        return it->second->picture.texture ? &it->second->picture : nullptr;
    }
    Vec2i origin;
    Image img = rasterise(commands, scale, origin);
    // Too big for a picture: remembered, so that it is not rasterised again every frame.
    auto texture = img.empty() ? nullptr : Texture::create(img);
    auto e = std::make_unique<Entry>();
    e->key = _key;
    e->picture.texture = std::move(texture);
    e->picture.origin = origin;
    e->used = _frame;
    // The entry lives on the heap behind a unique_ptr, so growth of the map does not move the
    // picture.
    const Picture* made = &_pictures.emplace(h, std::move(e)).first->second->picture;
    return made->texture ? made : nullptr;
}

void ShapePictures::next_frame() {
    // Nothing is dropped while the cache is within its bound. Past it, long idle pictures go
    // first, and if that is not enough, those not used in the frame just ended: when _frame
    // becomes 10, a last use at 9 stays and one at 8 goes. A single frame that needs more pictures
    // than the bound keeps them all.
    ++_frame;
    if (_pictures.size() <= MAX_PICTURES) return;
    std::erase_if(_pictures, [&](const auto& p) { return _frame - p.second->used > IDLE_FRAMES; });
    if (_pictures.size() > MAX_PICTURES)
        std::erase_if(_pictures, [&](const auto& p) { return p.second->used + 1 < _frame; });
}
