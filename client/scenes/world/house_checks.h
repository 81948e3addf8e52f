#pragma once
#include <cstdint>

#include "engine/io/json.h"

class CraftRing;
class Node2D;
class ZoneMap;

// What the house drawn in the world asks of the world screen: whether the player stands in
// the own house, and the working ring over a house worker that turns once per item made.
// Class-level functions without state.
class HouseChecks {
  public:
    // Height of the ring over a figure without a drawing offset.
    static constexpr float RING_LIFT = 34.0f;
    // Seconds per item of a recipe that names none.
    static constexpr double DEFAULT_TIME_S = 10.0;

    // A zone map is loaded, it is the housing zone and the house record is not empty.
    static bool in_house(const ZoneMap* map);
    // The length of one item of the worker's current order in milliseconds, and how much of
    // it is done at wall-clock time now_wall_ms; false when the worker makes nothing.
    static bool worker_cycle(const Json& worker, int64_t now_wall_ms, int64_t& cycle_ms,
                             int64_t& done_ms);
    // Adds the working ring to the figure when the worker makes something (null otherwise).
    static CraftRing* worker_ring(Node2D* figure, const Json& worker, int64_t now_wall_ms);
};
