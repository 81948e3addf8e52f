#pragma once
#include <memory>
#include <string>

#include "engine/core/node.h"

class CraftPanel;
class World;

// The world screen's crafting panel: opens at most one, for a building's production service,
// over the HUD, after stopping automatic movement; forgets it when it closes. Main thread only.
class WorldCraft : public Node {
  public:
    explicit WorldCraft(World& world);

    // Opens the panel of the service (nothing while one is open, or for a service without
    // stations) and returns it, else null.
    CraftPanel* open(const std::string& service);
    // The open panel, or null.
    CraftPanel* panel() const;

  private:
    World& _w;
    CraftPanel* _panel = nullptr;
    std::weak_ptr<void> _life;
};
