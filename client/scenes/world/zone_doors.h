#pragma once
#include <map>
#include <memory>
#include <vector>

#include "engine/core/vec2i.h"

class Node2D;
class ZoneMap;

// The doors of the map swap to their open look while anybody stands next to one (diagonals
// count) and back once nobody does. Only a door whose state changes is rewritten.
class ZoneDoors {
  public:
    static constexpr int TILE = 32;

    explicit ZoneDoors(std::shared_ptr<ZoneMap> map);

    // Brings every door in step with the people: the own view, the other players' views and the
    // creature views; null, freed or hidden views are left out.
    void _update_doors(const std::vector<Node2D*>& people);
    // The same with the people's tiles.
    void update_for_tiles(const std::vector<Vec2i>& tiles);
    // Whether the door cell is shown open (a cell never seen counts as closed).
    bool is_open(Vec2i cell) const;
    void clear() { _doors_open.clear(); }

  private:
    std::shared_ptr<ZoneMap> _map;
    std::map<Vec2i, bool> _doors_open;
};
