#include "engine/scene/tile_set.h"

#include <algorithm>

namespace {
const std::shared_ptr<Texture> NO_TEXTURE;
const std::shared_ptr<Material> NO_MATERIAL;
}  // namespace

TileSet::TileSet(Vec2i tile_size)
    : _tile_size{std::max(1, tile_size.x), std::max(1, tile_size.y)} {}

int TileSet::add_source(std::shared_ptr<Texture> atlas) {
    int id = _next_id++;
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
