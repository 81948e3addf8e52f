#pragma once
#include <cstddef>
#include <map>
#include <memory>
#include <string>

#include "engine/core/color.h"
#include "engine/io/json.h"

class Node2D;
class ZoneMap;

// Armed traps as rings on the ground, one per tile however often the server repeats it.
class TrapMarks {
  public:
    static constexpr int TILE = 32;
    static constexpr Color RING = Color::from_rgba8(0xf0, 0xa0, 0x40);
    // Rings shown at most.
    static constexpr size_t MAX_TRAPS = 512;

    // The map bounds the tiles; the rings go on the actors layer.
    TrapMarks(std::shared_ptr<ZoneMap> map, Node2D* actors_layer);

    // A "TRAP" push: "on" 1 shows the tile's ring, anything else takes it away.
    void _on_trap(const Json& data);
    bool has_trap(const std::string& key) const { return _traps.count(key) > 0; }
    size_t count() const { return _traps.size(); }

  private:
    std::shared_ptr<ZoneMap> _map;
    Node2D* _root = nullptr;
    std::weak_ptr<void> _root_life;
    std::map<std::string, Node2D*> _traps;  // by "x,y"
};
