#pragma once
#include <string>

#include "engine/core/lifetime.h"
#include "engine/io/json.h"

class ActionHud;
class World;

// The world screen's side of the action bar: the bar's presses become the screen's attack,
// follow and context actions, ability messages and quick-slot uses; the profile, the "ABILITY"
// answers and the quick slots feed the bar; the number keys press its slots by their place on
// the keyboard. Made by the HUD build once the bar exists; its connections end with it.
class ActionWiring {
  public:
    ActionWiring(World& world, ActionHud& bar);

    // Keys 1 to 5 (slot index 0-4): an ability slot, or with Shift a quick slot.
    void press_slot(int index, bool quick);
    // An ability button was pressed: with no valid target the nearest creature is engaged
    // first (without following), then the ability goes to the server.
    void on_ability_pressed(const std::string& id);
    // The server's answer to an ability: its sound and the bar's cooldown.
    void on_ability_used(const Json& data);
    // A profile: the known abilities and the ability-points mark.
    void on_profile(const Json& profile);
    void on_gather_pressed();
    // Once a frame: the context action hides while a full-screen panel is open.
    void frame();
    // The own tile's context changed.
    void context_changed();

    // Whether some general ability can be raised with the profile's points.
    static bool can_raise_ability(const Json& profile);

  private:
    World& _world;
    ActionHud& _bar;
    Lifetime _life;
};
