/*
 * Scatters tinted cloud sprites over a map and moves them at each step. setup() makes one gradient
 * texture for all the sprites, places them with a generator seeded from the map's size, and stores
 * each sprite and its drift at the same index of two lists. process() walks both lists together
 * and wraps the positions at the map's size in pixels.
 */
#include "client/scripts/gas_clouds.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/render/image.h"
#include "engine/render/texture.h"
#include "engine/scene/sprite.h"

namespace {

constexpr int IMAGE_SIDE = 256;
// Bounds a map's side so that the seed and the pixel sizes stay well inside their types.
constexpr int MAX_SIDE_TILES = 100000;

// Brings v into the range from 0 up to, but not including, size: with size 320, -5 becomes 315 and
// 325 becomes 5. A map without extent gives 0.
float wrap(float v, float size) {
    if (size <= 0.0f) return 0.0f;
    float r = std::fmod(v, size);
    if (r < 0.0f) r += size;
    // A tiny negative remainder can round up to the size itself.
    return r >= size ? 0.0f : r;
}

}  // namespace

GasClouds::GasClouds() : Node2D() {
    set_name("Nuvens");
    set_z_index(Z);
}

void GasClouds::setup(int width, int height, int count, Color color) {
    width = std::clamp(width, 0, MAX_SIDE_TILES);
    height = std::clamp(height, 0, MAX_SIDE_TILES);
    if (count > MAX_CLOUDS) {
        Log::warn("GasClouds: " + std::to_string(count) + " clouds asked, " +
                  std::to_string(MAX_CLOUDS) + " laid");
        count = MAX_CLOUDS;
    }
    count = std::max(0, count);
    _color = color;
    _size = {float(width * TILE), float(height * TILE)};
    // The outer colour keeps the same red, green and blue, so only the opacity falls off towards
    // the rim.
    Color clear = color;
    clear.a = 0.0f;
    _image = Texture::create(Image::radial_gradient(IMAGE_SIDE, color, clear));

    Random rng(uint64_t(int64_t(width) * 7919 + height));
    for (int i = 0; i < count; ++i) {
        const float x = float(rng.randf()) * _size.x;
        const float y = float(rng.randf()) * _size.y;
        const float k = float(rng.range(0.7, 1.6));
        const Vec2 drift{float(rng.range(-10.0, 10.0)), float(rng.range(-6.0, 6.0))};
        auto* s = add<Sprite>(_image);
        s->set_position({x, y});
        s->set_scale({k, k});
        _clouds.push_back(s);
        _drift.push_back(drift);
    }
}

void GasClouds::process(double delta) {
    const float d = float(delta);
    for (size_t i = 0; i < _clouds.size(); ++i) {
        const Vec2 p = _clouds[i]->position() + _drift[i] * d;
        _clouds[i]->set_position({wrap(p.x, _size.x), wrap(p.y, _size.y)});
    }
}
