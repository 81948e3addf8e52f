// The zone pictures of the zone map and the mini map: building the base image (one pixel per
// tile) and the detail texture (eight pixels per tile) of a 160 x 120 zone on three layers
// from a 16-tile atlas, first with every cache cold and then with the tile caches warm (the
// case of a zone rebuilt after the house drawing forgets it). CPU only.
#include <benchmark/benchmark.h>

#include <memory>

#include "client/scenes/world/zone_map_panel.h"
#include "client/scripts/zone_map.h"
#include "engine/render/image.h"
#include "engine/render/texture.h"
#include "engine/scene/tile_layer.h"
#include "engine/scene/tile_set.h"

namespace {

constexpr int W = 160, H = 120;

struct Zone {
    std::shared_ptr<TileSet> set;
    std::shared_ptr<ZoneMap> map;
};

Zone make_zone() {
    Image atlas(4 * 32, 4 * 32);
    for (int y = 0; y < atlas.height(); ++y)
        for (int x = 0; x < atlas.width(); ++x) {
            const int tile = (y / 32) * 4 + x / 32;
            // Walls and props cover part of their tile.
            const bool clear = tile >= 8 && ((x % 32) > 20 || (y % 32) > 24);
            atlas.set_pixel(x, y,
                            clear ? Color(0, 0, 0, 0)
                                  : Color(0.1f * float(tile % 5), 0.5f, 0.05f * float(tile)));
        }
    Zone z;
    z.set = std::make_shared<TileSet>(Vec2i{32, 32});
    const int src = z.set->add_source(Texture::create(atlas));
    z.map = std::make_shared<ZoneMap>();
    z.map->id = "bench";
    z.map->width = W;
    z.map->height = H;
    const char* names[] = {"ground", "walls", "above"};
    for (int l = 0; l < 3; ++l) {
        auto layer = std::make_unique<TileLayer>(z.set);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                // The ground everywhere, walls on a quarter of the cells, the upper layer on
                // one cell in eight.
                if (l == 1 && (x + y) % 4 != 0) continue;
                if (l == 2 && (x * 7 + y) % 8 != 0) continue;
                const int tile = l == 0 ? (x + y) % 8 : 8 + (x * 3 + y) % 8;
                z.set->ensure_tile(src, {tile % 4, tile / 4}, (x % 2) * (l == 0 ? 1 : 0));
                layer->set_cell({x, y}, src, {tile % 4, tile / 4}, (x % 2) * (l == 0 ? 1 : 0));
            }
        z.map->put_layer(names[l], std::move(layer));
    }
    return z;
}

void BM_BaseImageCold(benchmark::State& state) {
    Zone z = make_zone();
    for (auto _ : state) {
        ZoneMapPanel::_forget_caches();
        if (!ZoneMapPanel::base_image(*z.map)) state.SkipWithError("no picture was made");
    }
    ZoneMapPanel::_forget_caches();
}
BENCHMARK(BM_BaseImageCold)->Unit(benchmark::kMillisecond);

void BM_BaseImageAfterForget(benchmark::State& state) {
    Zone z = make_zone();
    ZoneMapPanel::_forget_caches();
    ZoneMapPanel::base_image(*z.map);
    for (auto _ : state) {
        ZoneMapPanel::forget("bench");
        if (!ZoneMapPanel::base_image(*z.map)) state.SkipWithError("no picture was made");
    }
    ZoneMapPanel::_forget_caches();
}
BENCHMARK(BM_BaseImageAfterForget)->Unit(benchmark::kMillisecond);

void BM_DetailTextureCold(benchmark::State& state) {
    Zone z = make_zone();
    for (auto _ : state) {
        ZoneMapPanel::_forget_caches();
        if (!ZoneMapPanel::detail_texture(*z.map)) state.SkipWithError("no texture was made");
    }
    ZoneMapPanel::_forget_caches();
}
BENCHMARK(BM_DetailTextureCold)->Unit(benchmark::kMillisecond);

}  // namespace
