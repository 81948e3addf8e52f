/*
 * Paints the placeholder pictures in memory and saves them as PNG files. Framed pieces are built
 * from one-pixel rings, fills and gradients, while icons, guide scenes and story objects are
 * layers of signed distance functions that paint() turns into antialiased pixels. Both routes end
 * in put(), which blends over what is already there, so the order of calls decides what stays
 * visible. Each group function returns a list of pictures with relative paths; paint_all() joins
 * the lists and write_all() saves them, stopping at the first failure. The only shared state is
 * the constant palette.
 */
#include "tools/gen_ui_art/ui_art_painter.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <system_error>

namespace {

// Takes the colour as 0xRRGGBB and the alpha separately, so 0xe0a93a gives red 0xe0, green 0xa9,
// blue 0x3a. The casts keep the low eight bits, which means an alpha outside 0 to 255 wraps
// instead of being clamped.
Color rgb(uint32_t hex, int alpha = 255) {
    return Color::from_rgba8(uint8_t(hex >> 16), uint8_t(hex >> 8), uint8_t(hex), uint8_t(alpha));
}

// The kit's palette and the few shades the pieces add to it.
const Color TEXT = rgb(0xe8e4dc);
const Color GOLD = rgb(0xe0a93a);
const Color GREEN = rgb(0x5fbf4a);
const Color RED = rgb(0xe06050);
const Color EDGE = rgb(0x5c5a55);
// Used for the outer outline of boxes and for the dark rim that paint() puts around shapes.
const Color INK = rgb(0x0e0d10);

// Blends a colour over a pixel with the given coverage.
void put(Image& img, int x, int y, Color c, float cover = 1.0f) {
    // Pixels outside the picture are dropped here, so callers may draw across an edge without
    // clipping first.
    if (x < 0 || y < 0 || x >= img.width() || y >= img.height() || cover <= 0) return;
    const float a = std::clamp(c.a * cover, 0.0f, 1.0f);
    const Color d = img.get_pixel(x, y);
    // Source-over blending with colours that are not premultiplied. Opaque gold at cover 0.5 over
    // an empty pixel gives alpha 0.5 and still the full gold colour, because mix() divides by the
    // resulting alpha.
    const float out_a = a + d.a * (1 - a);
    // Both pixels are fully transparent here; leaving early keeps mix() from dividing by zero.
    if (out_a <= 0) return;
    auto mix = [&](float s, float t) { return (s * a + t * d.a * (1 - a)) / out_a; };
    img.set_pixel(x, y, Color(mix(c.r, d.r), mix(c.g, d.g), mix(c.b, d.b), out_a));
}

// Goes through put(), so a translucent colour blends with what is there and filling the same area
// twice makes it denser. A width or height of zero or less draws nothing.
void fill(Image& img, int x, int y, int w, int h, Color c) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            put(img, i, j, c);
}

// A one-pixel ring `inset` pixels in from the picture's edge.
void ring(Image& img, int inset, Color c) {
    const int w = img.width(), h = img.height();
    for (int i = inset; i < w - inset; ++i) {
        put(img, i, inset, c);
        put(img, i, h - 1 - inset, c);
    }
    // The columns leave out the corner rows, which the loop above has painted already; a
    // translucent colour would otherwise be blended twice at the corners.
    for (int j = inset + 1; j < h - 1 - inset; ++j) {
        put(img, inset, j, c);
        put(img, w - 1 - inset, j, c);
    }
}

// Fills the inside of ring `inset` with a vertical gradient.
void gradient(Image& img, int inset, Color top, Color bottom) {
    const int w = img.width(), h = img.height();
    // Number of steps between the first and last row, so the last row gets exactly the bottom
    // colour. For a height of 16 and inset 2 the rows run from 2 to 13, rows is 11 and t goes from
    // 0 to 1. The lower bound of 1 avoids dividing by zero when a single row is left.
    const int rows = std::max(1, h - 2 * inset - 1);
    for (int j = inset; j < h - inset; ++j) {
        const float t = float(j - inset) / float(rows);
        // The fill begins at column and row `inset` themselves, so a caller that has drawn rings
        // passes the first inset still free.
        fill(img, inset, j, w - 2 * inset, 1, top.lerp(bottom, std::clamp(t, 0.0f, 1.0f)));
    }
}

// Clears the outermost corner pixels and softens the next ones: rounded corners.
void round_corners(Image& img) {
    const int w = img.width(), h = img.height();
    // Writes with set_pixel because put() cannot erase: blending a transparent colour leaves the
    // old pixel as it was.
    for (auto [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}})
        img.set_pixel(x, y, Color(0, 0, 0, 0));
}

// A framed box: an optional dark outline, a border, a gradient fill and a highlight line under
// the top border. Flat fills are used for pieces whose middle is repeated.
struct BoxLook {
    // Callers name just the fields they change, in the order declared here, as designated
    // initializers require; the rest keep these defaults. Changing a default therefore alters each
    // piece that leaves that field out.
    bool outline = true;
    Color border = EDGE;
    Color top = rgb(0x46464c);
    Color bottom = rgb(0x34343a);
    // Fully transparent means no highlight line is drawn.
    Color highlight = Color(0, 0, 0, 0);
    bool rounded = true;
};

// `inset` counts the rings drawn so far, so each part starts where the last one ended. With an
// outline the border sits at 1 and the gradient starts at 2; without one they move out to 0 and 1.
// A 6 x 6 bar without outline thus keeps a 4 x 4 middle.
Image box(int w, int h, const BoxLook& look) {
    Image img(w, h);
    int inset = 0;
    if (look.outline) ring(img, inset++, INK);
    ring(img, inset++, look.border);
    gradient(img, inset, look.top, look.bottom);
    // Drawn after the gradient because it covers the gradient's first row.
    if (look.highlight.a > 0) fill(img, inset, inset, w - 2 * inset, 1, look.highlight);
    // Has to come last, since it erases corner pixels that the outermost ring has painted.
    if (look.rounded) round_corners(img);
    return img;
}

// ---- Icons: shapes by signed distance, painted with 4 x 4 samples per pixel ----------------

using Shape = std::function<float(float, float)>;

// Distance to the nearest point of the line, less the radius r, which gives a stroke 2r wide with
// round ends. Like the other shapes it is negative inside and measured in pixels. For (4,4) to
// (12,12) with r 1.3, the point (8,8) gives t = 64/128 = 0.5 and a distance of -1.3.
Shape segment(float ax, float ay, float bx, float by, float r) {
    return [=](float x, float y) {
        const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
        const float len2 = dx * dx + dy * dy;
        // Clamping t keeps the nearest point between the two ends. A segment of zero length uses t
        // = 0 and becomes a circle of radius r.
        const float t = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.0f, 1.0f) : 0.0f;
        return std::hypot(px - dx * t, py - dy * t) - r;
    };
}

// A chain of strokes, not a filled polygon: the last point is not joined back to the first.
// Neighbouring segments share an end point, so their round caps make round joints. With fewer than
// two points the distance stays at 1e9 and nothing is painted.
Shape polyline(std::vector<std::pair<float, float>> pts, float r) {
    std::vector<Shape> parts;
    for (size_t i = 0; i + 1 < pts.size(); ++i)
        parts.push_back(
            segment(pts[i].first, pts[i].second, pts[i + 1].first, pts[i + 1].second, r));
    return [parts](float x, float y) {
        float d = 1e9f;
        for (auto& p : parts)
            d = std::min(d, p(x, y));
        return d;
    };
}

Shape circle(float cx, float cy, float r) {
    return [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; };
}

// r is the radius of the band's middle line, with half the width on either side. The emblem's ring
// of radius 11 and width 3 covers 9.5 to 12.5 and so ends flush with the disc of radius 12.5 below
// it.
Shape ring_shape(float cx, float cy, float r, float width) {
    return [=](float x, float y) { return std::fabs(std::hypot(x - cx, y - cy) - r) - width / 2; };
}

// Expects x0 < x1 and y0 < y1; swapped corners give negative half sizes and an empty shape.
Shape rect(float x0, float y0, float x1, float y1) {
    return [=](float x, float y) {
        const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
        const float qx = std::fabs(x - cx) - (x1 - x0) / 2, qy = std::fabs(y - cy) - (y1 - y0) / 2;
        // The first term is the distance for points outside, the second the negative depth for
        // points inside. For rect(7, 6, 9, 9), the point (12, 13) has qx 3 and qy 4, so distance
        // 5, while the centre has -1 and -1.5, so depth -1.
        return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) +
               std::min(std::max(qx, qy), 0.0f);
    };
}

// Merges the parts into one shape, so paint() draws a single outline around the whole. The same
// parts given as separate layers would each get their own outline, with dark lines where they
// meet. An empty list paints nothing.
Shape unite(std::vector<Shape> parts) {
    return [parts](float x, float y) {
        float d = 1e9f;
        for (auto& p : parts)
            d = std::min(d, p(x, y));
        return d;
    };
}

// Keeps what is inside a and outside b. The inside test is exact, but outside the shape the value
// can be smaller than the true distance near cut corners, so an outline may reach a little further
// there. b may also be a plain half-plane or quadrant test, as some icons use.
Shape cut(Shape a, Shape b) {
    return [a, b](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}

// Paints a shape in `color` with a dark outline `outline` pixels wide around it.
void paint(Image& img, const Shape& shape, Color color, float outline = 1.0f) {
    // Sixteen samples per pixel, each calling the shape once, at offsets 0.125, 0.375, 0.625 and
    // 0.875 in both directions.
    constexpr int S = 4;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            int in = 0, near = 0;
            for (int sy = 0; sy < S; ++sy) {
                for (int sx = 0; sx < S; ++sx) {
                    const float d = shape(x + (sx + 0.5f) / S, y + (sy + 0.5f) / S);
                    in += d < 0;
                    // Counts the inside as well as the rim, so the ink lies under the whole shape
                    // and no gap shows between the fill and its outline.
                    near += d < outline;
                }
            }
            // Ink goes first and the colour over it. An edge pixel with all 16 samples near and 8
            // inside becomes solid ink, then an even mix of ink and colour. A translucent colour
            // would let the ink show through the middle of the shape.
            if (outline > 0) put(img, x, y, INK, float(near) / (S * S));
            put(img, x, y, color, float(in) / (S * S));
        }
    }
}

// Layers are painted in the order given, so a later one covers earlier ones with both its fill and
// its outline.
Image icon(int w, int h, std::initializer_list<std::pair<Shape, Color>> layers) {
    Image img(w, h);
    for (auto& [shape, color] : layers)
        paint(img, shape, color);
    return img;
}

// Sizes and border widths here are a contract with whatever stretches these pictures; variants of
// one control share a size so that swapping them does not shift the edges.
std::vector<UiArtPainter::Picture> pieces() {
    std::vector<UiArtPainter::Picture> out;
    auto add = [&](const char* name, Image img) {
        out.push_back({std::string("ui/") + name + ".png", std::move(img)});
    };

    // The window backdrop: a dark page inside a double edge with gold corner marks.
    {
        Image img(24, 24);
        ring(img, 0, INK);
        ring(img, 1, EDGE);
        ring(img, 2, rgb(0x1b1a1f));
        ring(img, 3, rgb(0x3a3a40));
        fill(img, 4, 4, 16, 16, rgb(0x121217, 248));
        // Each mark starts on a corner of the ring at inset 2 and runs four pixels along both
        // sides toward the middle. From (21, 2), sx is -1 and sy is 1, so it covers x 21 down to
        // 18 and y 2 up to 5.
        for (auto [cx, cy] : {std::pair{2, 2}, {21, 2}, {2, 21}, {21, 21}}) {
            const int sx = cx < 12 ? 1 : -1, sy = cy < 12 ? 1 : -1;
            for (int k = 0; k < 4; ++k) {
                put(img, cx + sx * k, cy, GOLD);
                put(img, cx, cy + sy * k, GOLD);
            }
        }
        add("frame", std::move(img));
    }
    add("panel", box(20, 20,
                     {.top = rgb(0x26262b),
                      .bottom = rgb(0x26262b),
                      .highlight = rgb(0x34343a),
                      .rounded = false}));
    add("inset",
        box(16, 16,
            {.outline = false, .top = rgb(0x121116), .bottom = rgb(0x1b1a1f), .rounded = false}));
    add("inset_focus", box(16, 16,
                           {.outline = false,
                            .border = GOLD,
                            .top = rgb(0x121116),
                            .bottom = rgb(0x1b1a1f),
                            .rounded = false}));
    {
        // The rings fill insets 0 to 5 and the 20 x 20 middle is not painted at all.
        Image img(32, 32);
        ring(img, 0, INK);
        // Lightens inward: k / 3 gives one third, two thirds and 1, so the innermost of the three
        // rings has exactly the second colour.
        for (int k = 1; k <= 3; ++k)
            ring(img, k, rgb(0x3a3a40).lerp(rgb(0x4d4e55), k / 3.0f));
        ring(img, 4, EDGE);
        ring(img, 5, INK);
        for (auto [x, y] : {std::pair{2, 2}, {29, 2}, {2, 29}, {29, 29}})
            fill(img, x - 1, y - 1, 2, 2, GOLD);
        add("minimap_frame", std::move(img));
    }
    // Shared by the normal and the small button, so a change here alters both. The other variants
    // spell out their own looks and do not follow it.
    const BoxLook button{.highlight = rgb(0x5c5c63)};
    add("button", box(20, 16, button));
    add("button_hover", box(20, 16,
                            {.border = GOLD,
                             .top = rgb(0x55565d),
                             .bottom = rgb(0x44454b),
                             .highlight = rgb(0x6a6a72)}));
    // The gradient runs dark to light, the reverse of the raised buttons, and there is no
    // highlight, which makes the face look sunken.
    add("button_pressed",
        box(20, 16, {.border = GOLD, .top = rgb(0x141318), .bottom = rgb(0x24232a)}));
    add("button_disabled",
        box(20, 16, {.border = rgb(0x3a3a40), .top = rgb(0x2c2b30), .bottom = rgb(0x2c2b30)}));
    add("button_primary", box(20, 16,
                              {.border = GOLD,
                               .top = rgb(0xb8842c),
                               .bottom = rgb(0x8a6220),
                               .highlight = rgb(0xe8bc68)}));
    add("button_focus", box(20, 16, {.border = GOLD, .highlight = rgb(0x5c5c63)}));
    add("button_ok", box(20, 16,
                         {.border = GREEN,
                          .top = rgb(0x3f7a34),
                          .bottom = rgb(0x2c5a25),
                          .highlight = rgb(0x6fbf5a)}));
    add("button_danger", box(20, 16,
                             {.border = RED,
                              .top = rgb(0x8a3a30),
                              .bottom = rgb(0x662a22),
                              .highlight = rgb(0xc06050)}));
    add("button_secondary",
        box(20, 16, {.border = rgb(0x4a4a50), .top = rgb(0x34343a), .bottom = rgb(0x2c2c31)}));
    add("button_small", box(18, 14, button));
    // The highlight here is darker than the fill, so it reads as a shadow under the top edge.
    add("slot", box(16, 16,
                    {.outline = false,
                     .top = rgb(0x16151a),
                     .bottom = rgb(0x16151a),
                     .highlight = rgb(0x0e0d10),
                     .rounded = false}));
    add("titlebar", box(40, 16,
                        {.border = GOLD,
                         .top = rgb(0x3a3740),
                         .bottom = rgb(0x29272e),
                         .highlight = rgb(0x7a5e2a)}));
    add("tooltip", box(14, 14,
                       {.outline = false,
                        .border = GOLD,
                        .top = rgb(0x141318),
                        .bottom = rgb(0x141318),
                        .rounded = false}));
    add("toast", box(20, 20,
                     {.border = GOLD,
                      .top = rgb(0x1b1a20, 245),
                      .bottom = rgb(0x141318, 245),
                      .highlight = rgb(0x7a5e2a)}));
    add("dropdown",
        box(20, 16, {.top = rgb(0x2c2b30), .bottom = rgb(0x232228), .highlight = rgb(0x4a4a50)}));
    {
        Image tab = box(20, 16, {.top = rgb(0x2c2b30), .bottom = rgb(0x26262b)});
        // Drawn after box(), so the line spans the full width and covers the two bottom corners
        // that box() had cleared.
        fill(tab, 0, 15, 20, 1, EDGE);
        add("tab", std::move(tab));
        Image active = box(20, 16,
                           {.border = GOLD,
                            .top = rgb(0x3a3a40),
                            .bottom = rgb(0x2e2e34),
                            .highlight = rgb(0x6a6a72)});
        // Stops one pixel short at each side, unlike the line of the plain tab, so the rounded
        // bottom corners stay clear.
        fill(active, 1, 15, 18, 1, rgb(0x2e2e34));
        add("tab_active", std::move(active));
    }
    {
        Image row(20, 16);
        fill(row, 0, 0, 20, 16, rgb(0x1f1e24));
        // The row has a line at the bottom only, so stacked rows are parted by one line, not two.
        fill(row, 0, 15, 20, 1, rgb(0x2c2b30));
        add("list_row", std::move(row));
    }
    add("list_row_selected", box(20, 16,
                                 {.outline = false,
                                  .border = GOLD,
                                  .top = rgb(0x3a3020),
                                  .bottom = rgb(0x2e2618),
                                  .rounded = false}));
    add("bar_bg", box(10, 8,
                      {.outline = false,
                       .border = INK,
                       .top = rgb(0x141318),
                       .bottom = rgb(0x1b1a1f),
                       .rounded = false}));
    // The three coloured bars share this size and layout and differ only in colour.
    add("bar_hp", box(6, 6,
                      {.outline = false,
                       .border = rgb(0xa83a30),
                       .top = rgb(0xf07a68),
                       .bottom = rgb(0xc04a3c),
                       .rounded = false}));
    add("bar_xp", box(6, 6,
                      {.outline = false,
                       .border = rgb(0xa87a28),
                       .top = rgb(0xf0c060),
                       .bottom = rgb(0xc08a2c),
                       .rounded = false}));
    add("bar_blue", box(6, 6,
                        {.outline = false,
                         .border = rgb(0x2a5aa8),
                         .top = rgb(0x6aa0f0),
                         .bottom = rgb(0x3a6ac0),
                         .rounded = false}));
    add("scroll_bg", box(8, 18,
                         {.outline = false,
                          .border = INK,
                          .top = rgb(0x141318),
                          .bottom = rgb(0x141318),
                          .rounded = false}));
    add("scroll_grabber", box(8, 18,
                              {.outline = false,
                               .border = rgb(0x9a6e24),
                               .top = rgb(0xf0c060),
                               .bottom = rgb(0xc8902e)}));
    {
        // The zone banner fades out toward both ends.
        Image img(40, 14);
        for (int x = 0; x < 40; ++x) {
            // Distance to the nearer end over 18 columns: x = 0 gives alpha 0, x = 9 gives 115,
            // and x = 18 to 21 reach the full 230. The clamp matters for the middle two columns,
            // where 19 / 18 exceeds 1.
            const float edge = std::min(x, 39 - x) / 18.0f;
            const int a = int(std::clamp(edge, 0.0f, 1.0f) * 230);
            fill(img, x, 1, 1, 12, rgb(0x141318, a));
            // The same gold as GOLD, written out because the constant is opaque and each column
            // needs its own alpha.
            put(img, x, 0, rgb(0xe0a93a, a));
            put(img, x, 13, rgb(0xe0a93a, a));
        }
        add("zone_banner", std::move(img));
    }
    add("hotbar_slot",
        box(16, 16, {.top = rgb(0x1b1a1f), .bottom = rgb(0x141318), .highlight = rgb(0x0e0d10)}));

    // The emblem that overhangs the title bar's left end.
    add("emblem",
        icon(30, 30,
             {
                 {circle(15, 15, 12.5f), rgb(0x2e2c33)},
                 {ring_shape(15, 15, 11, 3), GOLD},
                 {[](float x, float y) { return std::fabs(x - 15) + std::fabs(y - 15) - 5.5f; },
                  GOLD},
             }));
    return out;
}

// Shapes use pixel coordinates of the canvas, so (8, 8) is the centre of a 16 x 16 icon. Strokes
// should stay at least their radius plus the one-pixel outline away from the edge, or the rim is
// clipped.
std::vector<UiArtPainter::Picture> icons() {
    std::vector<UiArtPainter::Picture> out;
    auto add = [&](const char* name, Image img) {
        out.push_back({std::string("ui/icons/") + name + ".png", std::move(img)});
    };
    const float R = 1.3f;
    add("btn_fechar",
        icon(16, 16, {{unite({segment(4, 4, 12, 12, R), segment(12, 4, 4, 12, R)}), RED}}));
    // The lambda is negative where x < 8 and y > 6, so the cut removes the ring's lower left
    // quarter. The hook that remains ends at (8, 9), exactly where the stem starts, and the dot
    // follows below.
    add("btn_ajuda", icon(16, 16,
                          {{unite({cut(ring_shape(8, 6, 3, 2.2f),
                                       [](float x, float y) { return std::max(x - 8, 6 - y); }),
                                   segment(8, 9, 8, 10.5f, 1.1f), circle(8, 13.3f, 1.2f)}),
                            GOLD}}));
    add("btn_mais",
        icon(16, 16,
             {{unite({segment(3.5f, 8, 12.5f, 8, R), segment(8, 3.5f, 8, 12.5f, R)}), TEXT}}));
    add("btn_menos", icon(16, 16, {{segment(3.5f, 8, 12.5f, 8, R), TEXT}}));
    add("btn_voltar", icon(16, 16, {{polyline({{10, 3.5f}, {5.5f, 8}, {10, 12.5f}}, 1.4f), TEXT}}));
    add("btn_avancar", icon(16, 16, {{polyline({{6, 3.5f}, {10.5f, 8}, {6, 12.5f}}, 1.4f), TEXT}}));
    add("btn_pegar_tudo",
        icon(16, 16,
             {{unite({segment(8, 10, 8, 2.8f, 1.1f),
                      polyline({{5, 5.5f}, {8, 2.5f}, {11, 5.5f}}, 1.1f),
                      polyline({{3, 9.5f}, {3, 13}, {13, 13}, {13, 9.5f}}, 1.0f)}),
               TEXT}}));
    // Uses the same tray as the icon before it with the arrow turned down; keep the two trays
    // alike when moving either.
    add("btn_guardar_tudo",
        icon(16, 16,
             {{unite({segment(8, 2.5f, 8, 9.5f, 1.1f),
                      polyline({{5, 6.8f}, {8, 9.8f}, {11, 6.8f}}, 1.1f),
                      polyline({{3, 9.5f}, {3, 13}, {13, 13}, {13, 9.5f}}, 1.0f)}),
               TEXT}}));
    // The shoulders are the upper half of a circle, cut off at y = 14. The plus is a layer of its
    // own because a layer has just one colour.
    add("btn_contratar",
        icon(16, 16,
             {{unite({circle(6.5f, 5, 2.4f), cut(circle(6.5f, 14, 5), rect(0, 14, 16, 16))}), TEXT},
              {unite({segment(10.5f, 6, 14.5f, 6, 0.9f), segment(12.5f, 4, 12.5f, 8, 0.9f)}),
               GREEN}}));
    // A handset: an arc with a pad across each end.
    add("btn_telefone",
        icon(16, 16,
             {{unite({cut(ring_shape(12.5f, 12.5f, 8, 2.2f),
                          [](float x, float y) { return std::min(12.5f - x, 12.5f - y); }),
                      segment(2.4f, 10.6f, 6.2f, 14.2f, 1.9f),
                      segment(10.6f, 2.4f, 14.2f, 6.2f, 1.9f)}),
               TEXT}}));
    // The smaller circle bites the jaw out of the head on the side away from the handle, whose end
    // lies inside the head so that the two join.
    add("btn_consertar", icon(16, 16,
                              {{unite({segment(3.5f, 12.5f, 9, 7, 1.5f),
                                       cut(circle(10.5f, 5.5f, 3.4f), circle(12.6f, 3.4f, 2.0f))}),
                                TEXT}}));
    add("btn_melhorar", icon(16, 16,
                             {{unite({segment(8, 13, 8, 4.5f, 1.4f),
                                      polyline({{4, 7.5f}, {8, 3.5f}, {12, 7.5f}}, 1.4f)}),
                               GOLD}}));
    // The bar's ends lie about 4.8 from the centre, within the ring's band of 4 to 6, so bar and
    // ring merge without a gap.
    add("btn_cancelar",
        icon(16, 16,
             {{unite({ring_shape(8, 8, 5, 2), segment(4.6f, 11.4f, 11.4f, 4.6f, 1)}), RED}}));
    add("btn_confirmar",
        icon(16, 16, {{polyline({{3.5f, 8.5f}, {6.5f, 11.5f}, {12.5f, 4.5f}}, 1.4f), GREEN}}));
    // The lid overlaps the body by half a pixel and is painted later, which hides the seam; the
    // lock comes last because it lies across both.
    add("btn_bau", icon(16, 16,
                        {{rect(2.5f, 6.5f, 13.5f, 13.5f), rgb(0x8a5a30)},
                         {rect(2.5f, 3.5f, 13.5f, 7), rgb(0x6a4424)},
                         {rect(7, 6, 9, 9), GOLD}}));
    // The panels are separate layers so that each one's outline draws a fold line, and the middle
    // panel sits 1.5 pixels higher than its neighbours.
    add("btn_mapa", icon(16, 16,
                         {{rect(1.5f, 4, 5.5f, 13.5f), rgb(0xd8c898)},
                          {rect(5.5f, 2.5f, 10.5f, 12), rgb(0xc8b888)},
                          {rect(10.5f, 4, 14.5f, 13.5f), rgb(0xd8c898)},
                          {circle(8, 6.5f, 1.4f), RED}}));
    // The "check" mark is drawn 14 wide for 12 high, the shape its control keeps.
    add("check",
        icon(14, 12, {{polyline({{2.5f, 6.5f}, {5.5f, 9.5f}, {11.5f, 2.5f}}, 1.3f), GREEN}}));
    return out;
}

// The guide pictures: small framed scenes, a dusk gradient with a ground line and a sign of
// what each one shows, standing in until drawn art replaces them.
std::vector<UiArtPainter::Picture> guide_pictures() {
    std::vector<UiArtPainter::Picture> out;
    constexpr int W = 160, H = 100;
    // Captures nothing: W and H are compile-time constants, so the lambda can use them directly.
    auto scene = [](std::initializer_list<std::pair<Shape, Color>> layers) {
        Image img(W, H);
        // Inset 0 covers the whole picture, so the ground painted next hides the gradient from row
        // 72 down and the darkest shades are never seen.
        gradient(img, 0, rgb(0x3a4660), rgb(0x1f1e24));
        fill(img, 0, 72, W, H - 72, rgb(0x3b3428));
        for (auto& [shape, color] : layers)
            paint(img, shape, color);
        // Drawn last so that a layer reaching the edge cannot break the frame.
        ring(img, 0, EDGE);
        return img;
    };
    auto add = [&](const char* name, Image img) {
        out.push_back({std::string("guide/") + name + ".png", std::move(img)});
    };
    // A workbench with a wrench on it.
    add("local_oficina",
        scene({{rect(30, 52, 130, 60), rgb(0x8a5a30)},
               {rect(36, 60, 42, 78), rgb(0x6a4424)},
               {rect(118, 60, 124, 78), rgb(0x6a4424)},
               {unite({segment(60, 46, 96, 40, 2.5f), circle(100, 39, 5)}), rgb(0xb8b8c0)}}));
    // A stove with a pot and its steam.
    add("local_cozinha",
        scene({{rect(50, 44, 110, 78), rgb(0x5c5a55)},
               {rect(62, 30, 98, 44), rgb(0x8a8a90)},
               {unite({segment(72, 26, 70, 12, 1.5f), segment(88, 26, 90, 12, 1.5f)}), TEXT},
               {circle(66, 60, 4), RED},
               {circle(94, 60, 4), RED}}));
    // A lab bench with a flask.
    add("local_laboratorio",
        scene(
            {{rect(30, 56, 130, 62), rgb(0xd8d8d0)},
             {unite({rect(74, 20, 86, 36), polyline({{74, 36}, {62, 54}, {98, 54}, {86, 36}}, 2)}),
              GREEN}}));
    // Two crossed blades for the combat skills, a hammer for the production ones.
    add("skills_pericias",
        scene({{unite({segment(50, 66, 110, 18, 2.5f), segment(110, 66, 50, 18, 2.5f)}),
                rgb(0xc8c8d0)}}));
    // The handle stops at the lower edge of the head, and its round cap reaches 2.5 pixels into
    // it, so the union has no gap.
    add("skills_producao",
        scene({{unite({segment(80, 70, 80, 30, 2.5f), rect(64, 18, 96, 30)}), rgb(0xa0a0a8)}}));
    // A recipe list and a production tool.
    add("producao_tela",
        scene(
            {{rect(50, 14, 110, 70), TEXT},
             {unite({rect(58, 24, 102, 27), rect(58, 36, 102, 39), rect(58, 48, 90, 51)}), EDGE}}));
    add("producao_ferramenta",
        scene({{unite({segment(56, 66, 100, 24, 3), circle(104, 20, 8)}), GOLD}}));
    // The mayor before the town hall.
    add("prefeito", scene({{rect(30, 24, 130, 72), rgb(0x8a7a68)},
                           {polyline({{26, 26}, {80, 6}, {134, 26}}, 3), rgb(0x6a4424)},
                           {unite({circle(80, 44, 7), rect(72, 52, 88, 72)}), GOLD}}));
    return out;
}

// The story locator's pictures: the walkie-talkie of the HUD and the objects to find, each with
// its light mask (white where the picture lights up, transparent elsewhere).
std::vector<UiArtPainter::Picture> story_pictures() {
    std::vector<UiArtPainter::Picture> out;
    // Adds two files per object, the picture and its mask under the same name with "_luz"
    // appended. Both must have the same size for the light to line up, and since each call states
    // the size twice, change both together.
    auto add = [&](const char* name, Image picture, Image light) {
        out.push_back({std::string("story/") + name + ".png", std::move(picture)});
        out.push_back({std::string("story/") + name + "_luz.png", std::move(light)});
    };
    // cx and cy repeat the centre of the lamp drawn in the picture, and r is slightly larger than
    // that lamp, for example 2.6 against 2.2, so the light covers its rim.
    auto lamp = [](int w, int h, float cx, float cy, float r) {
        Image img(w, h);
        // Outline 0 skips the ink pass, leaving pure white whose alpha is the coverage; a dark rim
        // would spoil the mask.
        paint(img, circle(cx, cy, r), rgb(0xffffff), 0.0f);
        return img;
    };
    // A handset with its antenna, a speaker grille and the signal lamp.
    add("walkie_hud",
        icon(22, 40,
             {{unite({rect(4, 11, 18, 38), segment(14.5f, 11, 14.5f, 2, 1.4f)}), rgb(0x3a3a40)},
              {unite({rect(7, 22, 15, 23), rect(7, 25, 15, 26), rect(7, 28, 15, 29)}), EDGE},
              {circle(8.5f, 15.5f, 2.2f), rgb(0x2f6a38)}}),
        lamp(22, 40, 8.5f, 15.5f, 2.6f));
    // An old radio: a wooden case, a dial and a lamp on top.
    add("radio_velho",
        icon(
            26, 20,
            {{rect(2, 6, 24, 19), rgb(0x7a5230)},
             {circle(17, 12.5f, 3.5f), rgb(0xd8c898)},
             {unite({rect(5, 9, 11, 10), rect(5, 12, 11, 13), rect(5, 15, 11, 16)}), rgb(0x4a3420)},
             {circle(13, 3.5f, 2), rgb(0x8a2a24)}}),
        lamp(26, 20, 13, 3.5f, 2.4f));
    // A supply crate with a lamp on its lid.
    add("caixa",
        icon(24, 20,
             {{rect(2, 5, 22, 19), rgb(0x8a5a30)},
              {unite({segment(3, 6, 21, 18, 1.2f), segment(21, 6, 3, 18, 1.2f)}), rgb(0x6a4424)},
              {circle(12, 3, 2), rgb(0x8a2a24)}}),
        lamp(24, 20, 12, 3, 2.4f));
    return out;
}

}  // namespace

// Paths have to be unique across the groups, because a second picture with the same path would
// overwrite the first on disk and still be counted. The images are moved out of the temporary
// lists, which the loops keep alive until they end.
std::vector<UiArtPainter::Picture> UiArtPainter::paint_all() {
    std::vector<Picture> all = pieces();
    for (Picture& p : icons())
        all.push_back(std::move(p));
    for (Picture& p : guide_pictures())
        all.push_back(std::move(p));
    for (Picture& p : story_pictures())
        all.push_back(std::move(p));
    return all;
}

int UiArtPainter::write_all(const std::filesystem::path& generated_dir) {
    int written = 0;
    // All pictures are painted before the first one is written. Their paths start with "ui/",
    // "guide/" or "story/", so generated_dir is the folder that holds those three.
    for (const Picture& p : paint_all()) {
        const auto file = generated_dir / p.path;
        std::error_code ec;
        // The error_code overload does not throw for file system errors, and a folder that already
        // exists is no error. The code is not read: a folder that could not be made shows up as a
        // failed save on the next line.
        std::filesystem::create_directories(file.parent_path(), ec);
        // Stops at the first failure; files saved before it stay on disk, and the count so far is
        // not reported.
        if (!p.image.save_png(file.string())) return -1;
        ++written;
    }
    return written;
}
