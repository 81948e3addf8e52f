/*
 * Scatters stars and nebula centres in setup() from a generator seeded with the map's size, then
 * paints the stored lists in draw(), so maps of equal size get the same sky.
 */
#include "client/scripts/space_backdrop.h"

#include <algorithm>

#include "engine/core/random.h"

namespace {

constexpr int MAX_SIDE_TILES = 100000;
constexpr float NEBULA_ALPHA = 0.035f;

}  // namespace

SpaceBackdrop::SpaceBackdrop() : Node2D() {
    set_name("FundoEspacial");
    set_z_index(Z);
}

void SpaceBackdrop::setup(int width, int height, Color tint) {
    width = std::clamp(width, 0, MAX_SIDE_TILES);
    height = std::clamp(height, 0, MAX_SIDE_TILES);
    _tint = tint;
    _size = {float((width + 2 * MARGIN) * TILE), float((height + 2 * MARGIN) * TILE)};
    set_position({float(-MARGIN * TILE), float(-MARGIN * TILE)});

    Random rng(uint64_t(int64_t(width) * 31 + height));
    const double area = double(_size.x) * double(_size.y);
    // One star per 9000 square pixels up to the cap: a 100 x 100 map covers 5760 x 5760 pixels and
    // gets 3686.
    const size_t n = std::min(MAX_STARS, size_t(area / 9000.0));
    _stars.clear();
    _stars.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const float x = float(rng.randf()) * _size.x;
        const float y = float(rng.randf()) * _size.y;
        _stars.push_back({{x, y}, rng.randf() < 0.85 ? 1.0f : 2.0f});
    }
    _nebulas.clear();
    for (int i = 0; i < NEBULAS; ++i) {
        const float x = float(rng.randf()) * _size.x;
        const float y = float(rng.randf()) * _size.y;
        _nebulas.push_back({{x, y}, float(rng.range(200.0, 520.0))});
    }
    queue_redraw();
}

void SpaceBackdrop::draw() {
    draw_rect({{0, 0}, _size}, SKY);
    Color haze = _tint;
    haze.a = NEBULA_ALPHA;
    for (const Nebula& nb : _nebulas) {
        // Six circles shrinking from the full radius to a quarter overlap, so the faint haze grows
        // denser towards the centre.
        for (int k = 0; k < 6; ++k)
            draw_circle(nb.at, nb.radius * (1.0f - 0.15f * float(k)), haze);
    }
    for (size_t i = 0; i < _stars.size(); ++i) {
        // Brightness comes from the star's index and needs no stored value: star 1 gets 19 of 100,
        // about 0.64.
        const float b = 0.55f + 0.45f * float((uint64_t(i) * 7919) % 100) / 100.0f;
        draw_rect({_stars[i].at, {_stars[i].size, _stars[i].size}}, Color(b, b, b * 1.05f, 1.0f));
    }
}
