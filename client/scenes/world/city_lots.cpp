/*
 * Asks the server for the city's plots and turns each reply into plot views, blocked walking
 * cells, plot ground and tower dressing. A load runs as a coroutine that hands its reply to
 * apply(), which clears what the last reply left and then matches each reported row to the map's
 * plots by number. A profile push whose bonus list changed starts the same load again.
 */
#include "client/scenes/world/city_lots.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "client/core/net.h"
#include "client/scripts/city_towers.h"
#include "client/scripts/zone_map.h"
#include "engine/core/log.h"
#include "engine/scene/node_2d.h"

namespace {

constexpr int64_t MAX_TIER = 9999;

}  // namespace

// The layer is kept as a raw pointer, so its lifetime is watched beside it. A null layer gets an
// empty watch, which reads as expired.
CityLots::CityLots(std::shared_ptr<ZoneMap> map, Node2D* lot_layer,
                   std::function<std::optional<Vec2i>()> own_tile)
    : Node("CityLots"),
      _map(std::move(map)),
      _lot_layer(lot_layer),
      _lot_layer_life(lot_layer ? lot_layer->lifetime().watch() : std::weak_ptr<void>()),
      _own_tile(std::move(own_tile)) {}

void CityLots::_load_lots() {
    if (!_map || _map->lots.empty() || !_lot_layer || _lot_layer_life.expired()) return;
    ++_loads_started;
    start(_load_task());
}

Task<void> CityLots::_load_task() {
    const Json reply = co_await Net::instance().call_rpc("city_lots");
    // The screen or the layer may have gone while the call was out, so both are checked again
    // before anything is touched.
    if (!is_inside_tree() || _lot_layer_life.expired()) co_return;
    apply(reply);
}

void CityLots::apply(const Json& reply) {
    if (!_map || !_lot_layer || _lot_layer_life.expired()) return;
    // A call that failed on the way says nothing about the plots: what is shown stays.
    if (const Json& ok = jget(reply, "ok");
        ok.is_boolean() && !ok.get<bool>() && jhas(reply, "error")) {
        Log::warn("CityLots: \"city_lots\" falhou: " + jstr(reply, "error"));
        return;
    }

    // Only the plot views go: other floor marks share this layer.
    std::vector<Node*> old;
    // Collected first and removed afterwards, since removing a child would change the list being
    // walked.
    for (const auto& child : _lot_layer->children()) {
        if (dynamic_cast<LotView*>(child.get())) old.push_back(child.get());
    }
    for (Node* n : old)
        _lot_layer->remove_child(n);

    // Limited before the narrowing to int: a tier of 0 becomes 1, and 20000 becomes 9999.
    _city_tier = static_cast<int>(std::clamp<int64_t>(jint(reply, "tier", 1), 1, MAX_TIER));
    CityTowers::apply(*_map, _city_tier);
    if (tier_changed) tier_changed();

    // Copied only while the base is empty, so a later reply cannot overwrite it with a grid that
    // already holds plot cells.
    if (_map->blocked_base.empty()) _map->blocked_base = _map->blocked;
    _map->blocked = _map->blocked_base;
    _map->invalidate_paths();

    size_t drawn = 0;
    for (const Json& row : jarr(reply, "lots")) {
        if (!row.is_object()) continue;
        // The limit counts views drawn, not rows: a row whose number matches no plot of the map
        // uses none of it.
        if (drawn >= MAX_LOTS) {
            Log::warn("CityLots: lotes demais na resposta; os demais ficam de fora");
            break;
        }
        const LotInfo info(row);
        for (const ZoneMap::Lot& lot : _map->lots) {
            if (lot.number != info.lot()) continue;
            _lot_layer->add_child(LotView::create(lot.rect, info));
            _block_lot(lot.rect, info);
            _lot_ground(lot.rect, info.status() == "pronta");
            ++drawn;
        }
    }
}

void CityLots::_block_lot(Rect2i rect, const LotInfo& info) {
    const std::string status = info.status();
    Rect2i solid;
    if (status == "obra") {
        solid = rect;
    } else if (status == "pronta" && info.solid_rows() > 0) {
        // The solid rows are the last ones of the plot: with y 10, height 6 and 2 solid rows, rows
        // 14 and 15 are blocked and 10 to 13 stay walkable. A count above the height blocks the
        // whole plot.
        const int rows = static_cast<int>(std::min<int64_t>(info.solid_rows(), rect.h));
        solid = {rect.x, rect.y + rect.h - rows, rect.w, rows};
    }
    if (!solid.has_area()) return;
    // Tested against the solid part only, so a player in the open rows does not stop the blocking.
    // When he is inside it, the whole part stays open, not just his tile.
    if (const std::optional<Vec2i> me = _own_tile ? _own_tile() : std::nullopt;
        me && me->x >= solid.x && me->x < solid.x + solid.w && me->y >= solid.y &&
        me->y < solid.y + solid.h) {
        return;
    }
    if (_map->blocked.empty()) return;
    const size_t cells = static_cast<size_t>(_map->width) * static_cast<size_t>(_map->height);
    if (_map->blocked.size() < cells) return;
    // Clipped to the map, because a plot reaching past its edge would otherwise index other rows
    // or leave the grid.
    const int x0 = std::max(solid.x, 0), x1 = std::min(solid.x + solid.w, _map->width);
    const int y0 = std::max(solid.y, 0), y1 = std::min(solid.y + solid.h, _map->height);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x)
            _map->blocked[static_cast<size_t>(y) * static_cast<size_t>(_map->width) +
                          static_cast<size_t>(x)] = 1;
    }
    _map->invalidate_paths();
}

void CityLots::_lot_ground(Rect2i rect, bool finished) {
    LotView::swap_ground(*_map, rect, finished, _lot_cells);
}

void CityLots::_on_city_bonus(const Json& profile) {
    const Json& list = jget(profile, "city_bonus");
    // A missing or malformed list counts as an empty one.
    const Json bonus = list.is_array() ? list : Json::array();
    if (bonus == _city_bonus) return;
    const bool first = _city_bonus.empty() && !_city_bonus_set;
    _city_bonus = bonus;
    _city_bonus_set = true;
    if (!first) _load_lots();
}
