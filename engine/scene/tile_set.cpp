/*
 * Keeps atlas pictures by source id together with the tiles created in them, and tells layers
 * which texture and texel position to draw a tile from. add_source makes the bordered copy once
 * through _pad; draw_texture and draw_origin both test for that copy, so the picture and the
 * position inside it agree. Texture and material lookups that find nothing return a shared null
 * pointer. Changes raise _version, which layers compare to know when to rebuild.
 */
#include "engine/scene/tile_set.h"

#include <algorithm>

namespace {
// The getters return references, so a missing entry needs a null pointer that outlives the call.
const std::shared_ptr<Texture> NO_TEXTURE;
const std::shared_ptr<Material> NO_MATERIAL;
}  // namespace

// At least 1 in each direction, because grid_size and _pad divide by it.
TileSet::TileSet(Vec2i tile_size)
    : _tile_size{std::max(1, tile_size.x), std::max(1, tile_size.y)} {}

int TileSet::add_source(std::shared_ptr<Texture> atlas) {
    int id = _next_id++;
    // Padded before the move below empties atlas. A null atlas still gets an id, but its grid is 0
    // x 0, so no tile can be created in it.
    if (atlas) _sources[id].padded = _pad(*atlas);
    _sources[id].texture = std::move(atlas);
    ++_version;
    return id;
}

void TileSet::remove_source(int source) {
    if (_sources.erase(source)) ++_version;
}

const std::shared_ptr<Texture>& TileSet::source_texture(int source) const {
    auto it = _sources.find(source);
    return it == _sources.end() ? NO_TEXTURE : it->second.texture;
}

// Gives each tile a cell one pixel larger on every side: with 32 x 32 tiles, tile (1, 0) has its
// cell at x = 34 and its own pixels from x = 35. Leftover pixels that fill no whole tile are
// dropped.
std::shared_ptr<Texture> TileSet::_pad(const Texture& atlas) const {
    const int tw = _tile_size.x, th = _tile_size.y;
    const int gx = atlas.width() / tw, gy = atlas.height() / th;
    if (gx <= 0 || gy <= 0) return nullptr;
    // 64-bit, so that the bordered size cannot overflow before it is checked against the limit.
    const int64_t w = int64_t{gx} * (tw + 2), h = int64_t{gy} * (th + 2);
    if (w > Image::MAX_SIDE || h > Image::MAX_SIDE) return nullptr;
    const Image src = atlas.page()->read(atlas.page_rect());
    if (src.empty()) return nullptr;
    Image out(static_cast<int>(w), static_cast<int>(h));
    for (int cy = 0; cy < gy; ++cy) {
        for (int cx = 0; cx < gx; ++cx) {
            const int sx = cx * tw, sy = cy * th;
            const int dx = cx * (tw + 2), dy = cy * (th + 2);
            out.blit(src, {sx, sy, tw, th}, {dx + 1, dy + 1});
            out.blit(src, {sx, sy, tw, 1}, {dx + 1, dy});
            out.blit(src, {sx, sy + th - 1, tw, 1}, {dx + 1, dy + th + 1});
            // The side columns come from out, after the top and bottom rows are in place, so the
            // corners are filled too.
            out.blit(out, {dx + 1, dy, 1, th + 2}, {dx, dy});
            out.blit(out, {dx + tw, dy, 1, th + 2}, {dx + tw + 1, dy});
        }
    }
    return Texture::create(out);
}

const std::shared_ptr<Texture>& TileSet::draw_texture(int source) const {
    auto it = _sources.find(source);
    if (it == _sources.end()) return NO_TEXTURE;
    return it->second.padded ? it->second.padded : it->second.texture;
}

// Must follow the cell layout of _pad; the + 1 skips the border.
Vec2 TileSet::draw_origin(int source, Vec2i atlas) const {
    auto it = _sources.find(source);
    if (it != _sources.end() && it->second.padded) {
        return {static_cast<float>(atlas.x * (_tile_size.x + 2) + 1),
                static_cast<float>(atlas.y * (_tile_size.y + 2) + 1)};
    }
    return {static_cast<float>(atlas.x * _tile_size.x), static_cast<float>(atlas.y * _tile_size.y)};
}

Vec2i TileSet::grid_size(int source) const {
    const auto& tex = source_texture(source);
    if (!tex) return {0, 0};
    return {tex->width() / _tile_size.x, tex->height() / _tile_size.y};
}

bool TileSet::has_tile(int source, Vec2i atlas) const {
    auto it = _sources.find(source);
    return it != _sources.end() && it->second.tiles.count(atlas) != 0;
}

bool TileSet::create_tile(int source, Vec2i atlas) {
    auto it = _sources.find(source);
    if (it == _sources.end()) return false;
    Vec2i grid = grid_size(source);
    if (atlas.x < 0 || atlas.y < 0 || atlas.x >= grid.x || atlas.y >= grid.y) return false;
    // emplace leaves an existing tile's material and mirrored form alone, and the version then
    // stays as it was.
    if (it->second.tiles.emplace(atlas, Tile{}).second) ++_version;
    return true;
}

bool TileSet::has_alternative(int source, Vec2i atlas, int alternative) const {
    auto it = _sources.find(source);
    if (it == _sources.end()) return false;
    auto t = it->second.tiles.find(atlas);
    if (t == it->second.tiles.end()) return false;
    if (alternative == 0) return true;
    return alternative == ALT_FLIP_H && t->second.flipped;
}

bool TileSet::create_alternative(int source, Vec2i atlas, int alternative) {
    if (alternative != ALT_FLIP_H) return false;
    auto it = _sources.find(source);
    if (it == _sources.end()) return false;
    auto t = it->second.tiles.find(atlas);
    if (t == it->second.tiles.end()) return false;
    if (!t->second.flipped) {
        t->second.flipped = true;
        ++_version;
    }
    return true;
}

void TileSet::ensure_tile(int source, Vec2i atlas, int alternative) {
    if (!has_tile(source, atlas) && !create_tile(source, atlas)) return;
    if (alternative == ALT_FLIP_H) create_alternative(source, atlas, alternative);
}

void TileSet::set_tile_material(int source, Vec2i atlas, std::shared_ptr<Material> material) {
    auto it = _sources.find(source);
    if (it == _sources.end()) return;
    auto t = it->second.tiles.find(atlas);
    if (t == it->second.tiles.end()) return;
    t->second.material = std::move(material);
    ++_version;
}

const std::shared_ptr<Material>& TileSet::tile_material(int source, Vec2i atlas) const {
    auto it = _sources.find(source);
    if (it == _sources.end()) return NO_MATERIAL;
    auto t = it->second.tiles.find(atlas);
    return t == it->second.tiles.end() ? NO_MATERIAL : t->second.material;
}
