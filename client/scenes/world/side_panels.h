#pragma once
#include <memory>
#include <string>

#include "client/scenes/world/menu_badges.h"
#include "engine/core/node.h"

class AbilitiesPanel;
class CharacterPanel;
class Control;
class World;

// The world screen's character panels, the sheet and the abilities panel, and the marks of
// their menu buttons. Each opens at most once, after the bag and the other one are closed, in
// the host the layout asks for: docked over the game area on wide screens (side "game"),
// sliding in over the left half on phones, else over the whole HUD. The sheet's
// `abilities_requested` and the action bar's ability-points button open the abilities panel.
// Made by the world screen once its HUD stands; main thread only.
class SidePanels : public Node {
  public:
    explicit SidePanels(World& world);

    // Opens the sheet (nothing while one is open) and returns it.
    CharacterPanel* open_character();
    // Opens the abilities panel with the action bar (nothing while one is open) and returns it.
    AbilitiesPanel* open_abilities();
    // Closes the sheet and the abilities panel through their own close.
    void close();
    CharacterPanel* character() const;
    AbilitiesPanel* abilities() const;
    // Whether an open panel slides in over the left half (a phone in the narrow layout).
    bool sliding() const;
    const MenuBadges& badges() const { return _badges; }

  private:
    struct Host {
        Control* parent = nullptr;
        std::string side;
        Control* holder = nullptr;  // the phone's sliding holder, else null
    };
    // Ends the walk, closes the bag and both panels, and finds the host.
    Host _prepare();
    // Forgets the panel's holder with it and puts the camera back.
    void _on_gone(Control* holder, std::weak_ptr<void> holder_life);

    World& _w;
    MenuBadges _badges;
    CharacterPanel* _character = nullptr;
    std::weak_ptr<void> _character_life;
    AbilitiesPanel* _abilities = nullptr;
    std::weak_ptr<void> _abilities_life;
    std::weak_ptr<void> _holder_life;
};
