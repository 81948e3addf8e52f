#pragma once
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "client/scripts/exploration.h"
#include "engine/core/vec2i.h"

class ZoneMap;

// The searches and waypoints with which automatic play walks a zone by itself: breadth-first
// walks to the nearest tile of a kind, the planned rings of exploring, the roam cells of
// hunting, and the walkable spots near a waypoint. Everything keeps a tile away from every
// portal, so that a walk planned here never leaves the zone. Class-level functions only.
class RoamSearch {
  public:
    // The roam cells and the reveal window share their size.
    static constexpr int CELL_W = Exploration::HALF_W;
    static constexpr int CELL_H = Exploration::HALF_H;
    // The distance between two ring points, and the first ring's margin from the map's edge.
    static constexpr int RING_STEP_X = 2 * Exploration::HALF_W - 2;
    static constexpr int RING_STEP_Y = 2 * Exploration::HALF_H - 2;
    static constexpr int RING_MARGIN_X = Exploration::HALF_W - 2;
    static constexpr int RING_MARGIN_Y = Exploration::HALF_H - 2;
    // The ring start is sought among this many points only.
    static constexpr size_t RING_START_POINTS = 200;
    // How far around a waypoint a walkable spot is sought.
    static constexpr int SPOT_RADIUS = 3;

    enum class Goal {
        UNVISITED_CELL,  // a tile whose roam cell is not in `visited`
        UNSEEN,          // a tile other than the start that the record has not seen
    };

    // The walk from the start to the nearest goal tile (east, west, south, north in that order
    // at each tile), without the start and ending on the goal; empty when none is found before
    // `max_search` tiles have been taken from the queue. Blocked tiles and tiles near a portal
    // are never entered.
    static std::vector<Vec2i> search(const ZoneMap& map, Vec2i start, int max_search, Goal goal,
                                     const std::set<Vec2i>* visited, const Exploration* explored);

    // The roam cell of a tile, and a cell's centre tile.
    static Vec2i cell_of(Vec2i tile);
    static Vec2i cell_centre(Vec2i cell);

    // The rings of waypoints from the outermost inward, each clockwise, rotated so that the
    // point nearest `from` (among the first points) comes first. Empty for an empty map.
    static std::vector<Vec2i> ring_plan(int width, int height, Vec2i from);

    // The first free tile within SPOT_RADIUS of p, at least a tile inside the map's edge and not
    // near a portal; scanned in growing squares, row by row.
    static std::optional<Vec2i> walkable_spot(const ZoneMap& map, Vec2i p);
    // Inside some portal's rectangle grown by one tile on each side.
    static bool near_portal(const ZoneMap& map, Vec2i tile);
    // Whether the window around the spot has been seen (its nine sample tiles).
    static bool area_seen(const Exploration& explored, Vec2i spot);
};
