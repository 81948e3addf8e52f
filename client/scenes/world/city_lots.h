#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

#include "client/core/records/lot_info.h"
#include "client/scripts/lot_view.h"
#include "engine/core/rect2i.h"
#include "engine/core/task.h"
#include "engine/core/vec2i.h"
#include "engine/io/json.h"
#include "engine/core/node.h"

class Node2D;
class ZoneMap;

// The city's building plots as the server reports them: one LotView per plot on the plot
// layer, the cells that a building site or a finished building occupies blocked for walking,
// the finished plots' ground swapped, and the city's towers dressed for its tier. Each reload
// starts again from the map's own blocked cells, so a plot that changes stage never leaves
// stale walls behind. Lives as a child of the world screen so that a reply arriving after the
// screen left is dropped.
class CityLots : public Node {
  public:
    // Plots of one reply drawn at most; a city has a few dozen.
    static constexpr size_t MAX_LOTS = 256;

    // The map, the plot layer the views go on, and the own player's tile (none without an own
    // view): a plot is never closed over the player standing in it.
    CityLots(std::shared_ptr<ZoneMap> map, Node2D* lot_layer,
             std::function<std::optional<Vec2i>()> own_tile);

    // Called after a reply has set the city's tier (the zone title shows it).
    std::function<void()> tier_changed;

    // Asks the server for the plots and applies the reply (nothing without plots on the map).
    void _load_lots();
    // Applies one "city_lots" reply; a failed call keeps what is shown.
    void apply(const Json& reply);
    // Blocks the part of the plot that its stage occupies.
    void _block_lot(Rect2i rect, const LotInfo& info);
    // Swaps the plot's ground for a finished building, or puts the map's own back.
    void _lot_ground(Rect2i rect, bool finished);
    // A profile push: a changed list of city bonuses reloads the plots (not the first list,
    // which comes right after the map load has loaded them).
    void _on_city_bonus(const Json& profile);

    int city_tier() const { return _city_tier; }
    const Json& city_bonus() const { return _city_bonus; }
    bool city_bonus_set() const { return _city_bonus_set; }
    // Reloads asked for since the screen began (tests).
    int loads_started() const { return _loads_started; }

  private:
    Task<void> _load_task();

    std::shared_ptr<ZoneMap> _map;
    Node2D* _lot_layer = nullptr;
    std::weak_ptr<void> _lot_layer_life;
    std::function<std::optional<Vec2i>()> _own_tile;
    int _city_tier = 0;
    LotView::SavedCells _lot_cells;
    Json _city_bonus = Json::array();
    bool _city_bonus_set = false;
    int _loads_started = 0;
};
