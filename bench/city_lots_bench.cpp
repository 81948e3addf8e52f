// A reload of the city's plots as the world screen makes it when the server answers
// "city_lots": 40 plots on the sample city, every view made again, the blocked cells rebuilt,
// and then the path search that has to build its grid anew.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/sample_data.h"
#include "client/scenes/world/city_lots.h"
#include "client/scripts/map_loader.h"
#include "client/scripts/zone_map.h"
#include "engine/scene/node_2d.h"

namespace {

constexpr int LOTS = 40;
constexpr const char* STATUSES[] = {"materiais", "obra", "pronta"};

static void BM_CityLotsReloadThenPath(benchmark::State& state) {
    load_sample_data();
    std::shared_ptr<ZoneMap> map = MapLoader::load_zone("cidade");
    if (!map || map->width < 40 || map->height < 40) {
        state.SkipWithError("the sample city did not load");
        return;
    }
    // The sample city's own plots, then more of 4 x 4 tiles in rows until there are 40.
    while (static_cast<int>(map->lots.size()) < LOTS) {
        const int k = static_cast<int>(map->lots.size());
        map->lots.push_back({{2 + (k % 10) * 6, 28 + (k / 10) * 5, 4, 4}, "", k + 1});
    }
    Json reply = Json::object();
    reply["tier"] = 2;
    reply["lots"] = Json::array();
    for (int k = 0; k < LOTS; ++k) {
        Json lot = Json::object();
        lot["lot"] = map->lots[size_t(k)].number;
        lot["status"] = STATUSES[k % 3];
        lot["name"] = "Armazém";
        lot["id"] = "armazem_ampliado";
        lot["solid_rows"] = 2;
        reply["lots"].push_back(lot);
    }
    auto layer = std::make_unique<Node2D>("Lots");
    CityLots lots(map, layer.get(), [] { return std::optional<Vec2i>(); });
    size_t views = 0;
    for (auto _ : state) {
        lots.apply(reply);
        auto route = MapLoader::find_path(*map, {1, 11}, {62, 24});
        benchmark::DoNotOptimize(route);
        views = layer->child_count();
        if (route.empty()) break;
    }
    if (views != static_cast<size_t>(LOTS)) {
        state.SkipWithError("the reload did not make a view per plot");
        return;
    }
    if (MapLoader::find_path(*map, {1, 11}, {62, 24}).empty())
        state.SkipWithError("no path across the city after the reload");
    state.counters["plots"] = static_cast<double>(views);
}
BENCHMARK(BM_CityLotsReloadThenPath)->Unit(benchmark::kMillisecond);

}  // namespace
