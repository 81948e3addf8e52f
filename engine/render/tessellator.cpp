/*
 * Turns draw commands into vertices and indices in a BatchBuilder, in logical screen coordinates
 * and with the item's modulate multiplied in. emit_item sets the item's state, tries the whole
 * item as one picture and otherwise passes its commands to emit in order, since a TRANSFORM
 * changes the Context for those after it. Filled shapes end in solid, lines and outlines go
 * through stroke into solid, and images and glyphs end as quads. An emitter first asks the
 * builder's begin for room, gives up on a negative answer, and adds the returned base to its
 * indices.
 */
#include "engine/render/tessellator.h"

#include <algorithm>
#include <cmath>

#include "engine/render/shape_pictures.h"
#include "engine/render/text_pictures.h"
#include "engine/render/utf8.h"

namespace {
constexpr float PI = 3.14159265358979f;

inline void put(Vertex& v, Vec2 p, Vec2 uv, const Color& c, const float* region) {
    v.x = p.x;
    v.y = p.y;
    v.u = uv.x;
    v.v = uv.y;
    v.r = c.r;
    v.g = c.g;
    v.b = c.b;
    v.a = c.a;
    v.region[0] = region[0];
    v.region[1] = region[1];
    v.region[2] = region[2];
    v.region[3] = region[3];
}

const float WHOLE_REGION[4] = {0, 0, 1, 1};

// Local width of a "thin" line: one physical pixel whatever the transform's scale.
float thin_width(const Tessellator::Context& ctx) {
    Vec2 s = ctx.transform.get_scale();
    // Takes the mean of the two axis scales. With an item scale of 2 and a pixel scale of 1.5, k
    // is 3 and the local width 1/3, which comes out as 1/3 * 2 * 1.5 = 1 physical pixel. The floor
    // keeps a collapsed item from dividing by zero.
    float k = std::max(1e-4f, (std::fabs(s.x) + std::fabs(s.y)) * 0.5f * ctx.pixel_scale);
    return 1.0f / k;
}

// Triangles of untextured points already in local coordinates. Indices count from the first
// point; without any, the points are a convex fan.
void solid(BatchBuilder& out, const Tessellator::Context& ctx, const Vec2* pts, size_t n,
           const Color* colors, size_t color_count, const Color& color, const uint32_t* idx,
           size_t idx_count) {
    if (n < 3 && !idx) return;
    if (n == 0) return;
    // A fan of n points has n - 2 triangles: 5 points give 9 indices.
    size_t fan_count = n >= 3 ? (n - 2) * 3 : 0;
    size_t count = idx ? idx_count : fan_count;
    if (count == 0) return;
    const TexturePage* page = out.white_page();
    // The counts announced here must equal what is appended below, in both branches.
    int64_t base = out.begin(page, n, count);
    if (base < 0) return;
    // All points share this one page coordinate, so a plain shape goes down the same textured path
    // as an image.
    Vec2 uv = page->white_uv();
    size_t first = out.vertices.size();
    out.vertices.resize(first + n);
    // Taken after the resize, which may move the storage; the index pointer below follows the same
    // order.
    Vertex* v = &out.vertices[first];
    const Color plain = color * ctx.modulate;
    for (size_t i = 0; i < n; ++i) {
        // Points beyond the end of the colour list fall back to the single colour.
        Color c = colors && i < color_count ? colors[i] * ctx.modulate : plain;
        put(v[i], ctx.transform.xform(pts[i]), uv, c, WHOLE_REGION);
    }
    uint32_t b = static_cast<uint32_t>(base);
    size_t at = out.indices.size();
    out.indices.resize(at + count);
    uint32_t* o = &out.indices[at];
    if (idx) {
        for (size_t i = 0; i < idx_count; ++i)
            o[i] = b + idx[i];
    } else {
        // For four points this writes 0 1 2 and 0 2 3, each shifted by the base.
        for (uint32_t i = 1; i + 1 < n; ++i) {
            *o++ = b;
            *o++ = b + i;
            *o++ = b + i + 1;
        }
    }
}

void solid(BatchBuilder& out, const Tessellator::Context& ctx, const std::vector<Vec2>& pts,
           const std::vector<Color>* colors, const Color& color, const std::vector<uint32_t>& idx) {
    // An empty list has to stop here: its data() may be null, which the overload above takes as a
    // request for a fan.
    if (idx.empty()) return;
    solid(out, ctx, pts.data(), pts.size(), colors ? colors->data() : nullptr,
          colors ? colors->size() : 0, color, idx.data(), idx.size());
}

// Reused between calls: shapes are tessellated every frame and must not allocate each time.
struct Scratch {
    // points belongs to emit, which fills it and hands it to stroke as input; stroke writes the
    // other lists. Sharing one list between the two would overwrite the outline while it is being
    // read.
    std::vector<Vec2> points, pts, normals, verts;
    std::vector<float> widths;
    std::vector<Color> colors, vcol;
    std::vector<uint32_t> idx;
};
Scratch& scratch() {
    // One set per thread. The contents last only until the next shape on that thread, so nothing
    // may hold on to them.
    thread_local Scratch s;
    return s;
}

// Unit circle points per segment count, worked out once.
const std::vector<Vec2>& unit_circle(int segments) {
    thread_local std::vector<std::vector<Vec2>> tables;
    size_t n = static_cast<size_t>(segments);
    // The table is indexed by the segment count itself. Growing it moves the inner vectors, so a
    // reference returned earlier does not outlast a call with a larger count.
    if (tables.size() <= n) tables.resize(n + 1);
    std::vector<Vec2>& t = tables[n];
    if (t.empty()) {
        t.resize(n);
        for (int i = 0; i < segments; ++i) {
            // The first point is not repeated at the end: 4 segments give the angles 0, 90, 180
            // and 270 degrees, and the user of the points closes the ring.
            float a = 2.0f * PI * i / segments;
            t[static_cast<size_t>(i)] = {std::cos(a), std::sin(a)};
        }
    }
    return t;
}

void ellipse_into(std::vector<Vec2>& pts, Vec2 centre, Vec2 radii, int segments) {
    // Three is the fewest points that enclose an area, and the upper limit also bounds the table
    // of unit circles.
    segments = std::clamp(segments, 3, 1024);
    const std::vector<Vec2>& unit = unit_circle(segments);
    pts.resize(unit.size());
    for (size_t i = 0; i < unit.size(); ++i)
        pts[i] = centre + Vec2{unit[i].x * radii.x, unit[i].y * radii.y};
}

void quad(BatchBuilder& out, const TexturePage* page, const Vec2 corners[4], const Vec2 uv0,
          const Vec2 uv1, const Color& c, const float* region) {
    int64_t base = out.begin(page, 4, 6);
    if (base < 0) return;
    size_t first = out.vertices.size();
    out.vertices.resize(first + 4);
    Vertex* v = &out.vertices[first];
    // Corners go round the rectangle: uv0 belongs to corner 0 and uv1 to the opposite corner 2,
    // and the other two mix them. Both triangles share the diagonal from 0 to 2.
    put(v[0], corners[0], uv0, c, region);
    put(v[1], corners[1], {uv1.x, uv0.y}, c, region);
    put(v[2], corners[2], uv1, c, region);
    put(v[3], corners[3], {uv0.x, uv1.y}, c, region);
    uint32_t b = static_cast<uint32_t>(base);
    out.indices.insert(out.indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
}

// A local rectangle drawn with a texture region.
void textured_rect(BatchBuilder& out, const Tessellator::Context& ctx, const Texture& tex,
                   Rect2 dst, Rect2 src, bool flip_h, bool flip_v, const Color& color) {
    const Transform2D& t = ctx.transform;
    Vec2 corners[4] = {t.xform(dst.position), t.xform({dst.end().x, dst.position.y}),
                       t.xform(dst.end()), t.xform({dst.position.x, dst.end().y})};
    Vec2 uv0 = tex.uv(src.position), uv1 = tex.uv(src.end());
    // Taken before the flips, so the region keeps its unflipped order while the corner coordinates
    // trade places.
    float region[4] = {uv0.x, uv0.y, uv1.x, uv1.y};
    if (flip_h) std::swap(uv0.x, uv1.x);
    if (flip_v) std::swap(uv0.y, uv1.y);
    quad(out, tex.page(), corners, uv0, uv1, color * ctx.modulate, region);
}

void dedup(const std::vector<Vec2>& pts, std::vector<Vec2>& out, std::vector<float>* widths,
           std::vector<Color>* colors, const std::vector<float>& in_w,
           const std::vector<Color>& in_c) {
    out.clear();
    if (widths) widths->clear();
    if (colors) colors->clear();
    for (size_t i = 0; i < pts.size(); ++i) {
        // Points closer than 1e-6 to the last kept one are dropped, because a segment without
        // length has no direction to take a normal from. Widths and colours are dropped along with
        // their point: A, A, B with widths 1, 2, 3 becomes A, B with 1, 3.
        if (!out.empty() && (pts[i] - out.back()).length_squared() < 1e-12f) continue;
        out.push_back(pts[i]);
        if (widths && i < in_w.size()) widths->push_back(in_w[i]);
        if (colors && i < in_c.size()) colors->push_back(in_c[i]);
    }
}

// A polyline of the given widths (one per point, or one for all) in local coordinates.
void stroke(BatchBuilder& out, const Tessellator::Context& ctx, const std::vector<Vec2>& raw,
            const std::vector<float>& raw_widths, float width, const std::vector<Color>& raw_colors,
            const Color& color, bool closed) {
    Scratch& sc = scratch();
    std::vector<float>& widths = sc.widths;
    std::vector<Color>& colors = sc.colors;
    std::vector<Vec2>& pts = sc.pts;
    dedup(raw, pts, &widths, &colors, raw_widths, raw_colors);
    // A closed line that repeats its start would have an empty closing segment. The spare width or
    // colour left behind is never read, as the loops stop at n.
    if (closed && pts.size() > 2 && (pts.front() - pts.back()).length_squared() < 1e-12f)
        pts.pop_back();
    size_t n = pts.size();
    if (n < 2) return;
    float thin = thin_width(ctx);
    // Judged on the raw lists, before points were dropped. A width list of any other length is
    // ignored in favour of the single width.
    bool per_point = raw_widths.size() == raw.size();
    auto w_at = [&](size_t i) {
        float w = per_point && i < widths.size() ? widths[i] : width;
        // A width of zero or less asks for the one-pixel line.
        return w > 0 ? w : thin;
    };
    // Four points make four segments when closed and three when open.
    size_t segs = closed ? n : n - 1;
    std::vector<Vec2>& normals = sc.normals;
    normals.resize(segs);
    for (size_t s = 0; s < segs; ++s) {
        Vec2 d = (pts[(s + 1) % n] - pts[s]).normalized();
        normals[s] = d.orthogonal();
    }
    std::vector<Vec2>& verts = sc.verts;
    std::vector<Color>& vcol = sc.vcol;
    verts.resize(n * 2);
    vcol.resize(n * 2);
    for (size_t i = 0; i < n; ++i) {
        Vec2 m;
        float k = 1.0f;
        bool has_prev = closed || i > 0;
        bool has_next = closed || i + 1 < n;
        if (has_prev && has_next) {
            // The segments before and after this point. For point 0 of a closed line the index
            // wraps round to the last segment.
            Vec2 n1 = normals[(i + segs - 1) % segs], n2 = normals[i % segs];
            m = (n1 + n2).normalized();
            // Where the line turns straight back on itself the two normals cancel out; the first
            // one then stands in and k becomes 1.
            if (m.length_squared() < 1e-6f) m = n1;
            // Lengthens the corner offset so that both edges keep their half width: at a right
            // angle m.dot(n1) is about 0.707 and k about 1.414. The floor of 0.25 limits k to 4,
            // so a sharp corner does not grow a long spike. Tessellator::bounds relies on that
            // limit.
            k = 1.0f / std::max(m.dot(n1), 0.25f);
        } else {
            // An open end has one neighbour only; its normal is used as it is, which cuts the line
            // off square at the point.
            m = has_next ? normals[i] : normals[segs - 1];
        }
        Vec2 off = m * (w_at(i) * 0.5f * k);
        // Point i owns vertices 2i and 2i + 1, one on each side of the line; the index loop below
        // counts on this.
        verts[2 * i] = pts[i] + off;
        verts[2 * i + 1] = pts[i] - off;
        Color c = raw_colors.size() == raw.size() && i < colors.size() ? colors[i] : color;
        vcol[2 * i] = vcol[2 * i + 1] = c;
    }
    std::vector<uint32_t>& idx = sc.idx;
    idx.clear();
    for (size_t s = 0; s < segs; ++s) {
        // One quad per segment: segment 1 of an open line gives a = 2 and b = 4, so triangles 2 4
        // 5 and 2 5 3. The remainder brings the last segment of a closed line back to vertex 0.
        uint32_t a = static_cast<uint32_t>(2 * s), b = static_cast<uint32_t>(2 * ((s + 1) % n));
        idx.insert(idx.end(), {a, b, b + 1, a, b + 1, a + 1});
    }
    solid(out, ctx, verts, &vcol, color, idx);
}

// The sign tells the winding: (0,0), (1,0), (1,1), (0,1) gives +1 and the same points in reverse
// -1.
float signed_area(const std::vector<Vec2>& p) {
    float a = 0;
    for (size_t i = 0, n = p.size(); i < n; ++i)
        a += p[i].cross(p[(i + 1) % n]);
    return a * 0.5f;
}

// A shadow shift that lands on whole physical pixels, which a composed picture needs.
bool whole_pixels(Vec2 v, Vec2i& out) {
    const float x = std::round(v.x), y = std::round(v.y);
    if (std::fabs(v.x - x) > 1e-3f || std::fabs(v.y - y) > 1e-3f) return false;
    // Keeps the casts below within the range of int; out is written only when the answer is true.
    if (std::fabs(x) > 1e6f || std::fabs(y) > 1e6f) return false;
    out = {static_cast<int>(x), static_cast<int>(y)};
    return true;
}

// Works in physical pixels and divides by k on the way out, so a bitmap pixel covers about one
// physical pixel. A composed picture is looked up first, then composed if the text allows it, and
// glyph quads are the fallback when neither gives a texture.
void draw_string(BatchBuilder& out, const Tessellator::Context& ctx, const DrawCommand& cmd) {
    if (!cmd.font || cmd.text.empty()) return;
    Vec2 s = ctx.transform.get_scale();
    // The floor keeps an item scaled down to nothing from bringing k, a divisor further down, to
    // zero.
    float item_scale = std::max(1e-3f, (std::fabs(s.x) + std::fabs(s.y)) * 0.5f);
    float k = ctx.pixel_scale * item_scale;
    int px = Font::physical_size(cmd.size, k);
    int outline = std::clamp(cmd.outline, 0, Font::MAX_OUTLINE);
    GlyphAtlas& plain = cmd.font->atlas(px, 0);
    if (!plain.valid()) return;
    // Outline widths scale with the physical size, so an outline stays in proportion.
    int outline_px = outline > 0 ? std::clamp(static_cast<int>(std::lround(outline * k)), 1,
                                              Font::MAX_OUTLINE * 4)
                                 : 0;
    GlyphAtlas* ring =
        outline_px > 0 ? &cmd.font->atlas(px, std::min(outline_px, Font::MAX_OUTLINE)) : nullptr;
    const bool shadow = cmd.shadow_color.a > 0.0f;
    const bool outlined = ring && cmd.outline_color.a > 0.0f;

    // A composed picture matches the glyph-by-glyph drawing when the item is opaque (a
    // translucent item would let the outline show through the fill where they overlap).
    TextPictures::Key key;
    // whole_pixels also stores the shift in key.shadow_px, which gather reads later; without a
    // shadow it is not called and the key keeps its initial shift.
    bool as_picture = cmd.as_picture && ctx.modulate.a >= 1.0f &&
                      cmd.text.size() <= TextPictures::MAX_TEXT &&
                      (!shadow || whole_pixels(cmd.shadow_offset * k, key.shadow_px));
    if (as_picture) {
        key.font = cmd.font->serial();
        key.px = px;
        key.outline_px = outlined ? ring->outline() : 0;
        key.text = cmd.text;
        key.color = cmd.color;
        // Parts that are not drawn get one fixed colour, so texts that differ just in an unused
        // colour share a picture.
        key.outline_color = outlined ? cmd.outline_color : Color(0, 0, 0, 0);
        key.shadow_color = shadow ? cmd.shadow_color : Color(0, 0, 0, 0);
    }
    auto draw_picture = [&](const TextPictures::Picture& pic) {
        const Texture& tex = *pic.texture;
        const Vec2 origin(static_cast<float>(pic.origin.x), static_cast<float>(pic.origin.y));
        // The colours are already in the picture, hence the white tint; textured_rect still
        // applies the item's modulate. Origin and size are physical pixels and become local units
        // through k.
        textured_rect(out, ctx, tex, Rect2(cmd.a + origin / k, tex.size() / k),
                      Rect2({0, 0}, tex.size()), false, false, Color(1, 1, 1, 1));
    };
    if (as_picture) {
        if (const TextPictures::Picture* pic = TextPictures::shared().find(key)) {
            // An entry without a texture means there is no picture for this key: clearing the flag
            // skips the composing as well and leads to the glyph quads.
            if (!pic->texture) {
                as_picture = false;
            } else {
                draw_picture(*pic);
                return;
            }
        }
    }

    // Decoded only here, so a text whose picture is found does not pay for it.
    std::u32string text = Utf8::decode(cmd.text);
    // Walks the glyphs of one pass: each glyph's bitmap and its top-left in physical pixels
    // from the pen start (whole numbers: advances, kerning and offsets all are).
    auto walk = [&](GlyphAtlas& atlas, auto&& visit) {
        float pen = 0.0f, line = 0.0f;
        char32_t prev = 0;
        for (char32_t c : text) {
            if (c == U'\n') {
                pen = 0.0f;
                line += plain.height();
                // No kerning is carried over from the last character of the line before.
                prev = 0;
                continue;
            }
            // Kerning, advance and line height come from the plain atlas in all passes, so shadow,
            // outline and fill keep the same pen positions even when the bitmaps come from the
            // ring.
            pen += plain.kerning(prev, c);
            const GlyphAtlas::Glyph& g = atlas.glyph(c, true);
            // A glyph without a bitmap still moves the pen.
            if (g.texture) visit(g, Vec2{pen, line} + g.offset);
            pen += plain.glyph(c, false).advance;
            prev = c;
        }
    };
    if (as_picture) {
        // The placements point at the coverage inside the glyphs, so those must stay where they
        // are until make has returned.
        std::vector<TextPictures::Placement> placements;
        auto gather = [&](GlyphAtlas& atlas, Vec2i shift, const Color& color) {
            walk(atlas, [&](const GlyphAtlas::Glyph& g, Vec2 at) {
                placements.push_back(
                    {&g.coverage,
                     Vec2i(static_cast<int>(at.x) + shift.x, static_cast<int>(at.y) + shift.y),
                     color});
            });
        };
        // Back to front, in the same order as the passes below: shadow, outline, fill. The shadow
        // takes the wider ring shape when there is one.
        if (shadow) gather(ring ? *ring : plain, key.shadow_px, cmd.shadow_color);
        if (outlined) gather(*ring, {0, 0}, cmd.outline_color);
        gather(plain, {0, 0}, cmd.color);
        if (const TextPictures::Picture* pic = TextPictures::shared().make(key, placements)) {
            draw_picture(*pic);
            return;
        }
    }
    auto pass = [&](GlyphAtlas& atlas, Vec2 shift, const Color& color) {
        walk(atlas, [&](const GlyphAtlas::Glyph& g, Vec2 at) {
            // The shift here is in local units, unlike in gather, where it is whole physical
            // pixels; only the glyph position is divided by k.
            Vec2 p = cmd.a + shift + at / k;
            Rect2 dst(p, g.texture->size() / k);
            textured_rect(out, ctx, *g.texture, dst, Rect2({0, 0}, g.texture->size()), false, false,
                          color);
        });
    };
    if (shadow) pass(ring ? *ring : plain, cmd.shadow_offset, cmd.shadow_color);
    if (outlined) pass(*ring, {}, cmd.outline_color);
    pass(plain, {}, cmd.color);
}

void tiled(BatchBuilder& out, const Tessellator::Context& ctx, const DrawCommand& cmd) {
    const Texture& tex = *cmd.texture;
    Rect2 src = cmd.src.has_area() ? cmd.src : Rect2({0, 0}, tex.size());
    float scale = cmd.tile_scale > 0 ? cmd.tile_scale : 1.0f;
    float tw = src.size.x * scale, th = src.size.y * scale;
    Rect2 r = cmd.rect;
    // A tile without width or height would leave the loops below standing still.
    if (!r.has_area() || tw <= 0 || th <= 0) return;
    float ox = r.position.x + std::fmod(cmd.b.x, tw);
    // fmod keeps the sign of the offset, so a positive one starts inside the rectangle and has to
    // step back a tile. With tiles 16 wide and the left edge at 100, an offset of 5 gives 105 and
    // then 89, while -5 gives 95 and stays.
    if (ox > r.position.x) ox -= tw;
    float oy = r.position.y + std::fmod(cmd.b.y, th);
    if (oy > r.position.y) oy -= th;
    int count = 0;
    for (float y = oy; y < r.end().y; y += th) {
        for (float x = ox; x < r.end().x; x += tw) {
            // Counts cells before they are clipped and ends the whole command at the limit, which
            // leaves the remaining rows undrawn.
            if (++count > Tessellator::MAX_TILES) return;
            Rect2 cell(x, y, tw, th);
            Rect2 part = cell.intersection(r);
            if (!part.has_area()) continue;
            // Cuts the source by as much as the cell was cut: a cell from 89 to 105 clipped at 100
            // starts 11 into the source and is 5 wide at scale 1.
            Rect2 s(src.position + (part.position - cell.position) / scale, part.size / scale);
            textured_rect(out, ctx, tex, part, s, false, false, cmd.color);
        }
    }
}

void mesh(BatchBuilder& out, const Tessellator::Context& ctx, const DrawCommand& cmd) {
    const Mesh& m = *cmd.mesh;
    if (!m.page || m.vertices.empty()) return;
    // A mesh is dropped or kept as a whole by its stored box, so bounds must enclose the vertices.
    // A view without area turns the test off.
    if (ctx.view.has_area() && !ctx.transform.xform_rect(m.bounds).intersects(ctx.view)) return;
    int64_t base = out.begin(m.page.get(), m.vertices.size(), m.indices.size());
    if (base < 0) return;
    Color c = cmd.color * ctx.modulate;
    size_t first = out.vertices.size();
    out.vertices.resize(first + m.vertices.size());
    Vertex* v = &out.vertices[first];
    const Transform2D& t = ctx.transform;
    // Only without turn or skew do tile edges run along the pixel grid, where rounding can line
    // them up.
    if (t.x.y == 0.0f && t.y.x == 0.0f && ctx.pixel_scale > 0.0f) {
        // Tile edges on whole physical pixels: neighbouring tiles then meet without a
        // half-covered pixel between them at any scale or camera position.
        const float k = ctx.pixel_scale, inv = 1.0f / ctx.pixel_scale;
        for (const Mesh::Vertex& mv : m.vertices) {
            Vec2 p = t.xform(mv.position);
            // At a pixel scale of 1.5, x = 10.2 becomes 15.3, is rounded to 15 and goes back to
            // 10. Equal corners of neighbouring tiles round to the same place.
            p = {std::round(p.x * k) * inv, std::round(p.y * k) * inv};
            put(*v++, p, mv.uv, c, mv.region);
        }
    } else {
        for (const Mesh::Vertex& mv : m.vertices) {
            put(*v++, t.xform(mv.position), mv.uv, c, mv.region);
        }
    }
    uint32_t b = static_cast<uint32_t>(base);
    size_t at = out.indices.size();
    out.indices.resize(at + m.indices.size());
    uint32_t* o = &out.indices[at];
    // The mesh's own indices count from its first vertex, so they fit any batch once the base is
    // added.
    for (uint32_t i : m.indices)
        *o++ = b + i;
}
}  // namespace

// Box of the commands in item coordinates, generous rather than tight. False means that the extent
// is not known, not that it is empty: the item then has to be drawn, and out is left as it was.
bool Tessellator::bounds(const std::vector<DrawCommand>& commands, Rect2& out) {
    bool any = false;
    Vec2 lo, hi;
    auto add = [&](Vec2 a, Vec2 b) {
        // One point that is not finite makes the whole box unknown, since min and max would give a
        // misleading one.
        if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) ||
            !std::isfinite(b.y))
            return false;
        Vec2 l{std::min(a.x, b.x), std::min(a.y, b.y)}, h{std::max(a.x, b.x), std::max(a.y, b.y)};
        // The first box is taken as it is; merging it with the initial lo and hi would pull the
        // item's origin in.
        lo = any ? Vec2{std::min(lo.x, l.x), std::min(lo.y, l.y)} : l;
        hi = any ? Vec2{std::max(hi.x, h.x), std::max(hi.y, h.y)} : h;
        any = true;
        return true;
    };
    auto around = [&](Vec2 c, Vec2 r) { return add(c - r, c + r); };
    // Thin lines are one physical pixel, which is at most a logical one at scales of 1 and up;
    // a margin of two covers them and rounding.
    constexpr float MARGIN = 2.0f;
    for (const DrawCommand& cmd : commands) {
        // A program of its own may move the vertices, and the box would no longer hold.
        if (cmd.material) return false;
        const float w = std::max(cmd.width, 0.0f) + MARGIN;
        bool ok = true;
        switch (cmd.kind) {
            case DrawKind::TRANSFORM:
                return false;
            case DrawKind::LINE:
                // Grows the ends by the full width, though the line reaches out by only half of
                // it.
                ok = add(cmd.a, cmd.b) && around(cmd.a, {w, w}) && around(cmd.b, {w, w});
                break;
            case DrawKind::POLYLINE: {
                // Mitres reach at most four half widths out from a corner.
                float widest = std::max(cmd.width, 0.0f);
                for (float x : cmd.widths)
                    widest = std::max(widest, std::isfinite(x) ? x : 0.0f);
                const float m = widest * 2.0f + MARGIN;
                for (Vec2 p : cmd.points)
                    ok = ok && around(p, {m, m});
                break;
            }
            case DrawKind::RECT:
                ok = add(cmd.rect.position - Vec2{w, w}, cmd.rect.end() + Vec2{w, w});
                break;
            case DrawKind::ELLIPSE:
                ok = around(cmd.a, Vec2{std::fabs(cmd.b.x), std::fabs(cmd.b.y)} + Vec2{w, w});
                break;
            case DrawKind::ARC:
                // Takes the full circle whatever the angles are; b.x alone is the radius of an
                // arc.
                ok = around(cmd.a, Vec2{std::fabs(cmd.b.x), std::fabs(cmd.b.x)} + Vec2{w, w});
                break;
            case DrawKind::POLYGON:
                for (Vec2 p : cmd.points)
                    ok = ok && around(p, {MARGIN, MARGIN});
                break;
            case DrawKind::TEXTURE_RECT:
            case DrawKind::TILED_TEXTURE:
                ok = add(cmd.rect.position - Vec2{MARGIN, MARGIN},
                         cmd.rect.end() + Vec2{MARGIN, MARGIN});
                break;
            case DrawKind::STRING: {
                if (cmd.text.find('\n') != std::string::npos) return false;
                // Glyphs may overhang their advance box by a good part of the size; outline
                // and shadow add their own reach.
                const float m = std::fabs(cmd.size) + static_cast<float>(cmd.outline) +
                                std::fabs(cmd.shadow_offset.x) + std::fabs(cmd.shadow_offset.y) +
                                MARGIN;
                ok = add(cmd.rect.position - Vec2{m, m}, cmd.rect.end() + Vec2{m, m});
                break;
            }
            case DrawKind::MESH:
                // A command without a mesh draws nothing, so it adds nothing to the box and does
                // not make it unknown.
                if (!cmd.mesh) break;
                ok = add(cmd.mesh->bounds.position - Vec2{MARGIN, MARGIN},
                         cmd.mesh->bounds.end() + Vec2{MARGIN, MARGIN});
                break;
        }
        if (!ok) return false;
    }
    if (!any) return false;
    out = Rect2(lo, hi - lo);
    return true;
}

std::vector<Vec2> Tessellator::ellipse_points(Vec2 centre, Vec2 radii, int segments) {
    std::vector<Vec2> pts;
    ellipse_into(pts, centre, radii, segments);
    return pts;
}

std::vector<Vec2> Tessellator::arc_points(Vec2 centre, float radius, float start, float end,
                                          int segments) {
    segments = std::clamp(segments, 1, 1024);
    // Both ends are included: 4 segments from 0 to 180 degrees give 5 points, at 0, 45, 90, 135
    // and 180.
    std::vector<Vec2> pts(static_cast<size_t>(segments) + 1);
    for (int i = 0; i <= segments; ++i) {
        float a = start + (end - start) * i / segments;
        pts[static_cast<size_t>(i)] = centre + Vec2::from_angle(a) * radius;
    }
    return pts;
}

bool Tessellator::is_convex(const std::vector<Vec2>& p) {
    size_t n = p.size();
    if (n < 3) return false;
    int sign = 0;
    for (size_t i = 0; i < n; ++i) {
        // Cross product of two edges in a row; its sign is the direction of the turn. Corners that
        // run straight on are passed over, and two opposite turns settle the answer as false.
        float c = (p[(i + 1) % n] - p[i]).cross(p[(i + 2) % n] - p[(i + 1) % n]);
        if (std::fabs(c) < 1e-9f) continue;
        int s = c > 0 ? 1 : -1;
        if (sign == 0)
            sign = s;
        else if (s != sign)
            return false;
    }
    // No turn at all means that the points lie on one line, which does not count as convex.
    return sign != 0;
}

// Returns indices into poly, three per triangle, or none for fewer than 3 points, more than 65536
// or hardly any area. A convex outline becomes a fan; any other is cut down ear by ear, an ear
// being a corner whose triangle holds no other point of the outline.
std::vector<uint32_t> Tessellator::triangulate(const std::vector<Vec2>& poly) {
    size_t n = poly.size();
    if (n < 3 || n > 65536) return {};
    float area = signed_area(poly);
    if (std::fabs(area) < 1e-9f) return {};
    if (is_convex(poly)) {
        std::vector<uint32_t> idx;
        idx.reserve((n - 2) * 3);
        for (uint32_t i = 1; i + 1 < n; ++i)
            idx.insert(idx.end(), {0, i, i + 1});
        return idx;
    }
    std::vector<uint32_t> idx;
    std::vector<uint32_t> left(n);
    for (size_t i = 0; i < n; ++i)
        left[i] = static_cast<uint32_t>(i);
    // Multiplied into the cross products below, it lets one set of tests serve both windings.
    float orient = area > 0 ? 1.0f : -1.0f;
    size_t guard = 0;
    // For (0,0), (4,0), (1,1), (0,4): corner 0 is refused because point 2 lies in its triangle,
    // corner 1 is cut as 0 1 2, and the remaining 0 2 3 is added after the loop.
    while (left.size() > 3 && guard < n * n) {
        bool cut = false;
        for (size_t i = 0; i < left.size(); ++i) {
            uint32_t a = left[(i + left.size() - 1) % left.size()], b = left[i],
                     c = left[(i + 1) % left.size()];
            Vec2 pa = poly[a], pb = poly[b], pc = poly[c];
            if ((pb - pa).cross(pc - pb) * orient <= 0) continue;  // reflex corner
            bool inside = false;
            for (uint32_t q : left) {
                if (q == a || q == b || q == c) continue;
                Vec2 p = poly[q];
                float d1 = (pb - pa).cross(p - pa) * orient, d2 = (pc - pb).cross(p - pb) * orient,
                      d3 = (pa - pc).cross(p - pc) * orient;
                // A point on the edge of the triangle counts as inside, so a corner that touches
                // another part of the outline is not cut yet.
                if (d1 >= 0 && d2 >= 0 && d3 >= 0) {
                    inside = true;
                    break;
                }
            }
            if (inside) continue;
            idx.insert(idx.end(), {a, b, c});
            // The corner is gone from the outline, so the search starts afresh on what is left.
            left.erase(left.begin() + static_cast<long>(i));
            cut = true;
            break;
        }
        ++guard;
        if (!cut) break;  // self-intersecting: keep what was cut
    }
    // After an early stop more than three points remain, and that rest gets no triangles.
    if (left.size() == 3) idx.insert(idx.end(), {left[0], left[1], left[2]});
    return idx;
}

void Tessellator::emit(const DrawCommand& cmd, Context& ctx, BatchBuilder& out) {
    switch (cmd.kind) {
        case DrawKind::TRANSFORM:
            // Written into the caller's context, so it holds for the commands that follow. It
            // starts from base, so transforms replace one another.
            ctx.transform = ctx.base * cmd.transform;
            return;
        case DrawKind::LINE: {
            std::vector<Vec2>& pts = scratch().points;
            pts.assign({cmd.a, cmd.b});
            // The empty lists make stroke use the single width and colour.
            stroke(out, ctx, pts, {}, cmd.width, {}, cmd.color, false);
            return;
        }
        case DrawKind::POLYLINE:
            stroke(out, ctx, cmd.points, cmd.widths, cmd.width, cmd.colors, cmd.color, cmd.closed);
            return;
        case DrawKind::RECT: {
            const Rect2& r = cmd.rect;
            std::vector<Vec2>& pts = scratch().points;
            pts.assign({r.position, {r.end().x, r.position.y}, r.end(), {r.position.x, r.end().y}});
            if (cmd.filled) {
                solid(out, ctx, pts.data(), 4, nullptr, 0, cmd.color, nullptr, 0);
            } else {
                stroke(out, ctx, pts, {}, cmd.width, {}, cmd.color, true);
            }
            return;
        }
        case DrawKind::ELLIPSE: {
            std::vector<Vec2>& pts = scratch().points;
            ellipse_into(pts, cmd.a, cmd.b, cmd.segments);
            if (cmd.filled) {
                solid(out, ctx, pts.data(), pts.size(), nullptr, 0, cmd.color, nullptr, 0);
            } else {
                stroke(out, ctx, pts, {}, cmd.width, {}, cmd.color, true);
            }
            return;
        }
        case DrawKind::ARC: {
            std::vector<Vec2>& pts = scratch().points;
            int segments = std::clamp(cmd.segments, 1, 1024);
            pts.clear();
            // With the centre in front, the fan becomes a pie slice: 8 segments give 1 + 9 points
            // and 8 triangles. An outlined arc leaves the centre out and stays open.
            if (cmd.filled) pts.push_back(cmd.a);
            for (int i = 0; i <= segments; ++i) {
                float a = cmd.start_angle + (cmd.end_angle - cmd.start_angle) * i / segments;
                pts.push_back(cmd.a + Vec2::from_angle(a) * cmd.b.x);
            }
            if (cmd.filled) {
                solid(out, ctx, pts.data(), pts.size(), nullptr, 0, cmd.color, nullptr, 0);
            } else {
                stroke(out, ctx, pts, {}, cmd.width, {}, cmd.color, false);
            }
            return;
        }
        case DrawKind::POLYGON: {
            std::vector<uint32_t> idx = triangulate(cmd.points);
            if (idx.empty()) return;
            // A texture needs one uv per point; otherwise the polygon is filled with its colours
            // alone.
            if (!cmd.texture || cmd.uvs.size() != cmd.points.size()) {
                solid(out, ctx, cmd.points,
                      cmd.colors.size() == cmd.points.size() ? &cmd.colors : nullptr, cmd.color,
                      idx);
                return;
            }
            const Texture& tex = *cmd.texture;
            int64_t base = out.begin(tex.page(), cmd.points.size(), idx.size());
            if (base < 0) return;
            Vec2 r0 = tex.uv({0, 0}), r1 = tex.uv(tex.size());
            float region[4] = {r0.x, r0.y, r1.x, r1.y};
            for (size_t i = 0; i < cmd.points.size(); ++i) {
                Color c = (cmd.colors.size() == cmd.points.size() ? cmd.colors[i] : cmd.color) *
                          ctx.modulate;
                out.vertices.emplace_back();
                // The uvs of the command are in texture pixels; tex.uv turns them into page
                // coordinates.
                put(out.vertices.back(), ctx.transform.xform(cmd.points[i]), tex.uv(cmd.uvs[i]), c,
                    region);
            }
            for (uint32_t i : idx)
                out.indices.push_back(static_cast<uint32_t>(base) + i);
            return;
        }
        case DrawKind::TEXTURE_RECT: {
            if (!cmd.texture) return;
            // A source without area stands for the whole texture.
            Rect2 src = cmd.src.has_area() ? cmd.src : Rect2({0, 0}, cmd.texture->size());
            textured_rect(out, ctx, *cmd.texture, cmd.rect, src, cmd.flip_h, cmd.flip_v, cmd.color);
            return;
        }
        case DrawKind::TILED_TEXTURE:
            if (cmd.texture) tiled(out, ctx, cmd);
            return;
        case DrawKind::STRING:
            draw_string(out, ctx, cmd);
            return;
        case DrawKind::MESH:
            if (cmd.mesh) mesh(out, ctx, cmd);
            return;
    }
}

namespace {
// An item of filled shapes as one quad of its picture; false when it does not qualify (turned
// or translucent: the shapes would show through each other).
bool emit_picture(const RenderItem& item, float pixel_scale, BatchBuilder& out) {
    const Transform2D& t = item.transform;
    // Mirrored items are refused too, as the picture is made for positive scales only; the negated
    // comparisons also turn away NaN.
    if (t.x.y != 0.0f || t.y.x != 0.0f || !(t.x.x > 0.0f) || !(t.y.y > 0.0f)) return false;
    if (!(item.modulate.a >= 1.0f) || !(pixel_scale > 0.0f)) return false;
    const ShapePictures::Picture* pic =
        ShapePictures::shared().get(*item.commands, {t.x.x * pixel_scale, t.y.y * pixel_scale});
    if (!pic) return false;
    const Texture& tex = *pic->texture;
    // On whole physical pixels, where a shape drawn at rest would be.
    const float inv = 1.0f / pixel_scale;
    // The item's origin is rounded first and the picture's whole-pixel origin added after. At a
    // pixel scale of 2, an origin of 10.3 and a picture origin of -5 give 21 - 5 = 16 physical
    // pixels, or 8 logical ones.
    const Vec2 at{(std::round(t.origin.x * pixel_scale) + static_cast<float>(pic->origin.x)) * inv,
                  (std::round(t.origin.y * pixel_scale) + static_cast<float>(pic->origin.y)) * inv};
    const Vec2 end = at + tex.size() * inv;
    const Vec2 corners[4] = {at, {end.x, at.y}, end, {at.x, end.y}};
    const Vec2 uv0 = tex.uv({0, 0}), uv1 = tex.uv(tex.size());
    const float region[4] = {uv0.x, uv0.y, uv1.x, uv1.y};
    // The shapes' colours are in the picture, so the vertices carry just the modulate.
    quad(out, tex.page(), corners, uv0, uv1, Color(1, 1, 1, 1) * item.modulate, region);
    return true;
}

// True when a plain line, rectangle or ellipse cannot reach the view: its box grown by its
// width (in item units) and then by two logical pixels (thin lines, mitres, pixel snapping)
// misses it. A boss's warnings and puddles run far past the screen in thousands of such shapes.
bool outside_view(const DrawCommand& cmd, const Tessellator::Context& ctx) {
    if (!ctx.view.has_area()) return false;
    Vec2 a, b;
    if (cmd.kind == DrawKind::RECT) {
        a = cmd.rect.position;
        b = cmd.rect.end();
    } else if (cmd.kind == DrawKind::LINE) {
        a = cmd.a;
        b = cmd.b;
    } else if (cmd.kind == DrawKind::ELLIPSE) {
        const Vec2 r{std::fabs(cmd.b.x), std::fabs(cmd.b.y)};
        a = cmd.a - r;
        b = cmd.a + r;
    } else {
        return false;
    }
    // The full width rather than half of it, because the mitred corners of an outline reach
    // further out than half a width.
    const float w = std::max(cmd.width, 0.0f);
    // Sorts the corners, so a line drawn right to left or a rectangle of negative size still gives
    // a proper box.
    const Rect2 box({std::fmin(a.x, b.x) - w, std::fmin(a.y, b.y) - w},
                    {std::fabs(b.x - a.x) + 2.0f * w, std::fabs(b.y - a.y) + 2.0f * w});
    const Rect2 seen = ctx.transform.xform_rect(box).grown(2.0f);
    // Anything not finite is left to the drawing, which knows what to make of it.
    if (!std::isfinite(seen.position.x) || !std::isfinite(seen.position.y) ||
        !std::isfinite(seen.size.x) || !std::isfinite(seen.size.y))
        return false;
    return !seen.intersects(ctx.view);
}
}  // namespace

// Appends one item to the builder; item.commands must not be null here. The view is in logical
// screen coordinates and serves only to leave out what cannot be seen.
void Tessellator::emit_item(const RenderItem& item, float pixel_scale, Rect2 view,
                            BatchBuilder& out) {
    // Set before the picture is tried, so that its quad gets the item's filter and clip as well.
    out.set_item_state(item.material, item.filter, item.clip, item.clip_rect);
    if (item.as_picture && !item.material && emit_picture(item, pixel_scale, out)) return;
    Context ctx;
    // base stays fixed for the whole item, while transform is what TRANSFORM commands rewrite.
    ctx.base = ctx.transform = item.transform;
    ctx.modulate = item.modulate;
    ctx.pixel_scale = pixel_scale;
    ctx.view = view;
    bool overridden = false;
    for (const DrawCommand& cmd : *item.commands) {
        if (cmd.material) {
            out.set_item_state(cmd.material.get(), item.filter, item.clip, item.clip_rect);
            // Remembers that the builder holds a command's material. The next command without one
            // puts the item's state back, and a run of ordinary commands makes no further state
            // calls.
            overridden = true;
        } else if (overridden) {
            out.set_item_state(item.material, item.filter, item.clip, item.clip_rect);
            overridden = false;
        }
        // Only the plain program is known to leave vertices where they are put.
        if (!cmd.material && !item.material && outside_view(cmd, ctx)) continue;
        // TRANSFORM commands get here even when nothing is in view: outside_view answers false for
        // kinds it does not measure, so the context stays right for the commands after them.
        emit(cmd, ctx, out);
    }
}
