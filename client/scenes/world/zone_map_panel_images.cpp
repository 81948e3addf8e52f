// The run-long pictures of whole zones, built from the zones' own tile layers.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <tuple>
#include <unordered_map>

#include "client/scenes/world/zone_map_panel.h"
#include "client/scripts/zone_map.h"
#include "engine/render/texture.h"
#include "engine/render/texture_page.h"
#include "engine/scene/tile_layer.h"
#include "engine/scene/tile_set.h"

namespace {

// Painted in this order, so a tile of a later layer lies over those of the earlier ones in the
// same cell.
constexpr std::array<const char*, 3> LAYERS = {"ground", "walls", "above"};

// A number for each live object: an address may be handed to a new object once the old one
// is gone, and that new object must not find the old one's cache entries.
class Identities {
  public:
    // Returns the same number as long as the object lives. The weak pointer tells a live object
    // from a dead one at a reused address: once it has expired, the entry is overwritten under a
    // new number, and keys built from the old number match nothing. A null pointer counts as
    // expired and would get a new number on each call, which is why callers check for null first.
    uint64_t of(const std::shared_ptr<const void>& p) {
        auto it = _ids.find(p.get());
        if (it != _ids.end() && !it->second.life.expired()) return it->second.id;
        _ids[p.get()] = {p, ++_next};
        return _next;
    }
    // The counter runs on after a clear, so a number once given out is not used again for another
    // object.
    void clear() { _ids.clear(); }

  private:
    struct Entry {
        std::weak_ptr<const void> life;
        uint64_t id = 0;
    };
    std::unordered_map<const void*, Entry> _ids;
    uint64_t _next = 0;
};

// Shared by every panel. Zone pictures are keyed by zone id, but tile results also carry the tile
// set's number, since two sets may use the same source and atlas position. A stored none means the
// attempt was made and gave nothing, so it is not repeated.
struct Caches {
    std::map<std::string, std::shared_ptr<const Image>> base;
    std::map<std::string, std::shared_ptr<Texture>> detail;
    // (source, column, row, tile set) -> colour and cover, or none.
    std::map<std::tuple<int, int, int, uint64_t>, std::optional<std::pair<Color, float>>> colors;
    // (source, column, row, alternative, tile set) -> 8 x 8 picture, or none.
    std::map<std::tuple<int, int, int, int, uint64_t>, std::optional<Image>> small;
    // texture -> its pixels, or none.
    std::map<uint64_t, std::optional<Image>> atlas;
    Identities sets;
    Identities textures;
};

Caches& caches() {
    static Caches c;
    return c;
}

// A zone with a zero or negative side still gets a picture one tile long on that side.
int side(int v) {
    return v > 0 ? v : 1;
}

// The texture's own pixels, read back from the page that holds them.
std::optional<Image> texture_pixels(const Texture& tex) {
    const TexturePage* page = tex.page();
    if (!page) return std::nullopt;
    const Rect2i r = tex.page_rect();
    for (const TexturePage::Piece& piece : page->pieces()) {
        const Image& img = piece.image;
        // The whole rectangle must lie inside one piece. Its page position is then shifted to the
        // piece's own origin: for a piece at (256, 0), a texture at (272, 16) is read from (16,
        // 16).
        if (r.x >= piece.at.x && r.y >= piece.at.y && r.x + r.w <= piece.at.x + img.width() &&
            r.y + r.h <= piece.at.y + img.height()) {
            Image out = img.region({r.x - piece.at.x, r.y - piece.at.y, r.w, r.h});
            if (out.empty()) return std::nullopt;
            return out;
        }
    }
    return std::nullopt;
}

uint8_t channel_toward(uint8_t old, float target, float w) {
    const float v = float(old) + (target - float(old)) * w;
    return uint8_t(std::clamp(std::lround(v), 0L, 255L));
}

// Lays a small tile over the picture by its alpha: opaque pixels are copied, clear ones
// skipped, and only the rest blended (most tile art is all one or the other).
void blend_block(Image& dst, const Image& src, Vec2i at) {
    const int w = src.width(), h = src.height();
    // A block that would cross an edge is left out whole, not clipped, since the loops below write
    // through raw pointers with no further checks.
    if (at.x < 0 || at.y < 0 || at.x + w > dst.width() || at.y + h > dst.height()) return;
    const uint8_t* s = src.data().data();
    for (int y = 0; y < h; ++y) {
        uint8_t* t =
            dst.data().data() + (size_t(at.y + y) * size_t(dst.width()) + size_t(at.x)) * 4;
        for (int x = 0; x < w; ++x, s += 4, t += 4) {
            const uint8_t a = s[3];
            if (a == 0) continue;
            if (a == 255) {
                t[0] = s[0];
                t[1] = s[1];
                t[2] = s[2];
                t[3] = 255;
                continue;
            }
            // Only alpha 1 to 254 gets here, so oa is above zero and can be divided by. With
            // source 200 at alpha 51 over an opaque 100, sa is 0.2 and the result is 200 * 0.2 +
            // 100 * 0.8 = 120.
            const float sa = a / 255.0f, da = t[3] / 255.0f;
            const float oa = sa + da * (1 - sa);
            for (int c = 0; c < 3; ++c) {
                const float v = (s[c] * sa + t[c] * da * (1 - sa)) / oa;
                t[c] = uint8_t(std::clamp(v, 0.0f, 255.0f) + 0.5f);
            }
            t[3] = uint8_t(std::clamp(oa * 255.0f + 0.5f, 0.0f, 255.0f));
        }
    }
}

}  // namespace

// Reads a texture back once and keeps the result, failure included, under the texture's number.
// The returned pointer leads into a map node, which later insertions do not move; it holds until
// _forget_caches.
const Image* ZoneMapPanel::_atlas_image(const std::shared_ptr<Texture>& texture) {
    if (!texture) return nullptr;
    Caches& c = caches();
    const uint64_t key = c.textures.of(texture);
    auto it = c.atlas.find(key);
    if (it == c.atlas.end()) it = c.atlas.emplace(key, texture_pixels(*texture)).first;
    return it->second ? &*it->second : nullptr;
}

uint64_t ZoneMapPanel::_tile_set_id(const std::shared_ptr<TileSet>& set) {
    return caches().sets.of(set);
}

std::optional<ZoneMapPanel::TileColor> ZoneMapPanel::_tile_color(const TileSet& set,
                                                                 uint64_t set_id, int source,
                                                                 Vec2i atlas) {
    Caches& c = caches();
    const auto key = std::make_tuple(source, atlas.x, atlas.y, set_id);
    auto it = c.colors.find(key);
    if (it == c.colors.end()) {
        std::optional<std::pair<Color, float>> value;
        const Vec2i size = set.tile_size();
        const Image* img = _atlas_image(set.source_texture(source));
        if (img && size.x > 0 && size.y > 0) {
            const int x0 = atlas.x * size.x, y0 = atlas.y * size.y;
            double r = 0, g = 0, b = 0;
            int counted = 0;
            // Every second pixel in both directions is sampled, so a 16 x 16 tile gives 64
            // samples. Clear pixels are left out of the mean colour but lower the cover: 48 solid
            // samples of 64 give 0.75.
            for (int y = 0; y < size.y; y += 2) {
                for (int x = 0; x < size.x; x += 2) {
                    const uint32_t p = img->get_rgba8(x0 + x, y0 + y);
                    // Alpha above one half.
                    if ((p >> 24) * 2 <= 255) continue;
                    r += p & 0xff;
                    g += (p >> 8) & 0xff;
                    b += (p >> 16) & 0xff;
                    ++counted;
                }
            }
            const int samples = (size.x / 2) * (size.y / 2);
            if (counted > 0 && samples > 0) {
                const Color mean(float(r / counted / 255.0), float(g / counted / 255.0),
                                 float(b / counted / 255.0), 1.0f);
                value = std::make_pair(mean, float(counted) / float(samples));
            }
        }
        it = c.colors.emplace(key, value).first;
    }
    if (!it->second) return std::nullopt;
    return TileColor{it->second->first, it->second->second};
}

const Image* ZoneMapPanel::_small_tile(const TileSet& set, uint64_t set_id, int source, Vec2i atlas,
                                       int alternative) {
    Caches& c = caches();
    const auto key = std::make_tuple(source, atlas.x, atlas.y, alternative, set_id);
    auto it = c.small.find(key);
    if (it == c.small.end()) {
        std::optional<Image> value;
        const Vec2i size = set.tile_size();
        const Image* img = _atlas_image(set.source_texture(source));
        if (img && size.x > 0 && size.y > 0) {
            Image tile = img->region({atlas.x * size.x, atlas.y * size.y, size.x, size.y});
            if (!tile.empty()) {
                Image small = tile.resized(DETAIL, DETAIL);
                // Any alternative other than 0 is drawn mirrored left to right. The alternative is
                // part of the key, so the mirrored and the plain picture are kept apart.
                if (alternative != 0) small.flip_x();
                if (!small.empty()) value = std::move(small);
            }
        }
        it = c.small.emplace(key, std::move(value)).first;
    }
    return it->second ? &*it->second : nullptr;
}

// Paints one pixel per tile, layer by layer, and keeps the picture under the zone id. Later tile
// changes do not show until forget drops it.
std::shared_ptr<const Image> ZoneMapPanel::base_image(const ZoneMap& map) {
    Caches& c = caches();
    if (auto it = c.base.find(map.id); it != c.base.end()) return it->second;
    const int w = side(map.width), h = side(map.height);
    auto img = std::make_shared<Image>(w, h);
    img->fill(EMPTY_TILE);
    for (const char* name : LAYERS) {
        TileLayer* layer = map.layer(name);
        if (!layer || !layer->tile_set()) continue;
        const TileSet& set = *layer->tile_set();
        const uint64_t set_id = _tile_set_id(layer->tile_set());
        for (Vec2i cell : layer->used_cells()) {
            if (cell.x < 0 || cell.y < 0 || cell.x >= w || cell.y >= h) continue;
            const auto tc =
                _tile_color(set, set_id, layer->cell_source(cell), layer->cell_atlas_coords(cell));
            if (!tc) continue;
            // The factor lets mostly solid tiles cover fully: a cover of 0.75 gives weight 0.9,
            // and from about 0.83 up the weight is held at 1 and replaces what lies below.
            const float wgt = std::min(1.0f, 1.2f * tc->cover);
            const uint32_t old = img->get_rgba8(cell.x, cell.y);
            const uint8_t r = channel_toward(uint8_t(old & 0xff), tc->color.r * 255.0f, wgt);
            const uint8_t g = channel_toward(uint8_t((old >> 8) & 0xff), tc->color.g * 255.0f, wgt);
            const uint8_t b =
                channel_toward(uint8_t((old >> 16) & 0xff), tc->color.b * 255.0f, wgt);
            img->set_rgba8(cell.x, cell.y,
                           uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16) | 0xff000000u);
        }
    }
    c.base[map.id] = img;
    return img;
}

std::shared_ptr<Texture> ZoneMapPanel::detail_texture(const ZoneMap& map) {
    Caches& c = caches();
    if (auto it = c.detail.find(map.id); it != c.detail.end()) return it->second;
    const int w = side(map.width), h = side(map.height);
    // The products are taken in 64 bits, so the size is checked before it can overflow an int. A
    // refused zone returns null and is not stored, and since the test comes before the eviction
    // below, it costs no other zone its picture.
    if (int64_t(w) * DETAIL * int64_t(h) * DETAIL > MAX_DETAIL_PIXELS ||
        int64_t(w) * DETAIL > Image::MAX_SIDE || int64_t(h) * DETAIL > Image::MAX_SIDE) {
        return nullptr;
    }
    // A full cache is emptied in one go, not by age. A texture still held elsewhere lives on
    // through its shared pointer.
    if (c.detail.size() >= DETAIL_CACHE_ZONES) c.detail.clear();
    Image img(w * DETAIL, h * DETAIL);
    img.fill(EMPTY_TILE);
    for (const char* name : LAYERS) {
        TileLayer* layer = map.layer(name);
        if (!layer || !layer->tile_set()) continue;
        const TileSet& set = *layer->tile_set();
        const uint64_t set_id = _tile_set_id(layer->tile_set());
        for (Vec2i cell : layer->used_cells()) {
            if (cell.x < 0 || cell.y < 0 || cell.x >= w || cell.y >= h) continue;
            const Image* small =
                _small_tile(set, set_id, layer->cell_source(cell), layer->cell_atlas_coords(cell),
                            layer->cell_alternative(cell));
            if (!small) continue;
            blend_block(img, *small, {cell.x * DETAIL, cell.y * DETAIL});
        }
    }
    auto tex = Texture::create(img);
    c.detail[map.id] = tex;
    return tex;
}

void ZoneMapPanel::forget(std::string_view zone_id) {
    caches().base.erase(std::string(zone_id));
}

// Also ends every pointer that _atlas_image and _small_tile returned, so none may be held across
// this call.
void ZoneMapPanel::_forget_caches() {
    Caches& c = caches();
    c.base.clear();
    c.detail.clear();
    c.colors.clear();
    c.small.clear();
    c.atlas.clear();
    c.sets.clear();
    c.textures.clear();
}

size_t ZoneMapPanel::_detail_count() {
    return caches().detail.size();
}
