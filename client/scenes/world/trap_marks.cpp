/*
 * Keeps the ground rings in step with the server's trap pushes. `_on_trap` turns the tile into an
 * "x,y" key, and whether `_traps` holds that key decides if a push adds, removes or changes
 * nothing. The actors layer owns the rings, so its lifetime is checked before it is touched.
 */
#include "client/scenes/world/trap_marks.h"

#include <utility>

#include "client/scenes/world/world.h"
#include "client/scripts/zone_map.h"

TrapMarks::TrapMarks(std::shared_ptr<ZoneMap> map, Node2D* actors_layer)
    : _map(std::move(map)),
      _root(actors_layer),
      _root_life(actors_layer ? actors_layer->lifetime().watch() : std::weak_ptr<void>()) {}

void TrapMarks::_on_trap(const Json& data) {
    if (!_root || _root_life.expired()) return;
    const Json& jx = jget(data, "x");
    const Json& jy = jget(data, "y");
    if (!jx.is_number() || !jy.is_number()) return;
    const int64_t x = jint(data, "x", 0), y = jint(data, "y", 0);
    const std::string key = std::to_string(x) + "," + std::to_string(y);
    if (jint(data, "on", 0) == 1) {
        if (_traps.count(key) || _traps.size() >= MAX_TRAPS) return;
        const Vec2i tile{static_cast<int>(x), static_cast<int>(y)};
        // A coordinate too large for int does not read back equal after the cast, and is refused
        // before the map is asked.
        if (_map && (x != tile.x || y != tile.y || !_map->in_bounds(tile))) return;
        auto ring = std::make_unique<World::Marker>(RING);
        ring->set_name("TrapRing");
        // The tile's centre: x = 3 gives 3 * 32 + 16 = 112.
        ring->set_position(
            {static_cast<float>(x * TILE + TILE / 2), static_cast<float>(y * TILE + TILE / 2)});
        _traps[key] = static_cast<Node2D*>(_root->add_child(std::move(ring)));
        return;
    }
    const auto it = _traps.find(key);
    if (it == _traps.end()) return;
    _root->remove_child(it->second);
    _traps.erase(it);
}
