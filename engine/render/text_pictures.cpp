/*
 * Caches whole text lines as ready-made textures, keyed by a hash of everything that decides their
 * look. find answers from the map, while make fills it by blending glyph placements on the CPU
 * through compose and uploading the result. Lookups and new entries are stamped with the current
 * frame number; next_frame advances that number and evicts by those stamps once the map is over
 * its bound. A returned pointer stays valid until an eviction or clear removes its entry.
 */
#include "engine/render/text_pictures.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>

namespace {
uint64_t mix(uint64_t h, uint64_t v) {
    // Boost-style combine, widened to 64 bits.
    return h ^ (v + 0x9e3779b97f4a7c15ull + (h << 12) + (h >> 4));
}

// Takes the float's raw bit pattern, so fractions count in the hash; a plain integer cast would
// turn both 0.25 and 0.5 into 0.
uint64_t bits(float f) {
    uint32_t u = 0;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

uint64_t mix_color(uint64_t h, const Color& c) {
    h = mix(h, bits(c.r));
    h = mix(h, bits(c.g));
    h = mix(h, bits(c.b));
    return mix(h, bits(c.a));
}

bool same_color(const Color& a, const Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
}  // namespace

TextPictures& TextPictures::shared() {
    static TextPictures p;
    return p;
}

uint64_t TextPictures::_hash(const Key& k) {
    uint64_t h = std::hash<std::string_view>{}(k.text);
    h = mix(h, k.font);
    h = mix(h, static_cast<uint64_t>(static_cast<uint32_t>(k.px)));
    h = mix(h, static_cast<uint64_t>(static_cast<uint32_t>(k.outline_px)));
    h = mix_color(h, k.color);
    h = mix_color(h, k.outline_color);
    h = mix_color(h, k.shadow_color);
    // Going through uint32_t first keeps a negative shift to 32 bits: -1 is mixed in as 4294967295
    // instead of being sign-extended to 64 bits.
    h = mix(h, static_cast<uint64_t>(static_cast<uint32_t>(k.shadow_px.x)));
    return mix(h, static_cast<uint64_t>(static_cast<uint32_t>(k.shadow_px.y)));
}

bool TextPictures::_same(const Key& a, const Key& b) {
    return a.font == b.font && a.px == b.px && a.outline_px == b.outline_px && a.text == b.text &&
           same_color(a.color, b.color) && same_color(a.outline_color, b.outline_color) &&
           same_color(a.shadow_color, b.shadow_color) && a.shadow_px == b.shadow_px;
}

const TextPictures::Picture* TextPictures::find(const Key& key) {
    auto it = _pictures.find(_hash(key));
    // The map knows only the hash, so a hit is still compared field by field; otherwise two lines
    // with colliding hashes would show each other's picture.
    if (it == _pictures.end() || !_same(it->second->key, key)) return nullptr;
    it->second->used = _frame;
    return &it->second->picture;
}

Image TextPictures::compose(const std::vector<Placement>& placements, Vec2i& origin) {
    int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
    for (const Placement& p : placements) {
        if (!p.coverage || p.coverage->empty()) continue;
        x0 = std::min(x0, p.at.x);
        y0 = std::min(y0, p.at.y);
        x1 = std::max(x1, p.at.x + p.coverage->width());
        y1 = std::max(y1, p.at.y + p.coverage->height());
    }
    origin = {0, 0};
    // With nothing to draw, x1 is still INT_MIN and x0 INT_MAX, so the order tests must come
    // first: they keep the subtractions from overflowing.
    if (x1 <= x0 || y1 <= y0 || x1 - x0 > Texture::PACK_LIMIT || y1 - y0 > Texture::PACK_LIMIT)
        return {};
    origin = {x0, y0};
    const int w = x1 - x0, h = y1 - y0;
    // Premultiplied colour and coverage, blended as the renderer blends one glyph over the
    // other (colour: source alpha over; alpha: one plus one minus source alpha).
    std::vector<float> acc(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0.0f);
    for (const Placement& p : placements) {
        if (!p.coverage || p.coverage->empty()) continue;
        const Image& g = *p.coverage;
        const uint8_t* src = g.data().data();
        for (int y = 0; y < g.height(); ++y) {
            float* row = &acc[(static_cast<size_t>(p.at.y - y0 + y) * static_cast<size_t>(w) +
                               static_cast<size_t>(p.at.x - x0)) *
                              4];
            for (int x = 0; x < g.width(); ++x) {
                const uint8_t* s = src + (static_cast<size_t>(y) * g.width() + x) * 4;
                const float sa = s[3] / 255.0f * p.color.a;
                if (sa <= 0.0f) continue;
                float* d = row + static_cast<size_t>(x) * 4;
                const float keep = 1.0f - sa;
                // Only the new glyph is scaled by sa, since d already holds premultiplied values.
                // Half-opaque over half-opaque gives alpha 0.5 + 0.5 * 0.5 = 0.75.
                d[0] = p.color.r * (s[0] / 255.0f) * sa + d[0] * keep;
                d[1] = p.color.g * (s[1] / 255.0f) * sa + d[1] * keep;
                d[2] = p.color.b * (s[2] / 255.0f) * sa + d[2] * keep;
                d[3] = sa + d[3] * keep;
            }
        }
    }
    return Image::from_blended(w, h, acc);
}

const TextPictures::Picture* TextPictures::make(const Key& key,
                                                const std::vector<Placement>& placements) {
    if (key.text.size() > MAX_TEXT) return nullptr;
    const uint64_t h = _hash(key);
    auto it = _pictures.find(h);
    // Another text of the same hash keeps its place; this one is drawn glyph by glyph.
    if (it != _pictures.end()) return _same(it->second->key, key) ? &it->second->picture : nullptr;
    Vec2i origin;
    Image img = compose(placements, origin);
    // A line too big for a picture is remembered as such, so that it is not composed again
    // every frame only to be refused.
    auto texture = img.empty() ? nullptr : Texture::create(img);
    auto e = std::make_unique<Entry>();
    e->text = std::string(key.text);
    e->key = key;
    // The caller's text may not outlive this call, so the stored key is pointed at the entry's own
    // string. The entry sits on the heap behind a unique_ptr, so a rehash of the map moves neither
    // that string nor the picture.
    e->key.text = e->text;
    e->picture.texture = std::move(texture);
    e->picture.origin = origin;
    e->used = _frame;
    const Picture* made = &_pictures.emplace(h, std::move(e)).first->second->picture;
    return made->texture ? made : nullptr;
}

void TextPictures::next_frame() {
    ++_frame;
    if (_pictures.size() <= MAX_PICTURES) return;
    // With _frame just raised to 500, a picture last used in frame 199 is 301 frames old and goes,
    // while one from 200 stays. The second pass would keep only those stamped 499 or later.
    std::erase_if(_pictures, [&](const auto& p) { return _frame - p.second->used > IDLE_FRAMES; });
    // Still over: everything not drawn in the frame just ended goes; the rest is made again.
    if (_pictures.size() > MAX_PICTURES)
        std::erase_if(_pictures, [&](const auto& p) { return p.second->used + 1 < _frame; });
}
