#pragma once
#include "engine/core/vec2i.h"

class CreatureView;
class World;

// The attack and follow presses of the world screen: the attack press without a target picks
// the nearest standing creature, with a player target it asks for a fight against that player,
// and with a creature target it repeats the attack; the follow press switches following the
// target. Choosing and clearing the target stay with the screen, which this drives.
class Engagement {
  public:
    // How far, in tiles by the larger coordinate difference, the attack press looks for a
    // creature when there is no target.
    static constexpr int ATTACK_SEARCH_TILES = 12;

    explicit Engagement(World& world) : _world(world) {}

    // The attack press; `follow` walks after a creature it picks.
    void on_attack_pressed(bool follow = true);
    // The follow press: following the valid target on or off.
    void on_follow_pressed();
    // The nearest shown creature view to the own tile (the first found on a tie), or null.
    CreatureView* nearest_creature() const;
    // The first shown creature view on the tile, or null: a creature that just died stays
    // hidden on its tile until it vanishes and must not be chosen again.
    CreatureView* live_creature_at(Vec2i tile) const;

  private:
    World& _world;
};
