#pragma once
#include <memory>

#include "engine/core/node.h"

class BagPanel;
class Control;
class World;

// The world screen's bag: opens at most one, in the host the layout asks for (docked over the
// game area on wide screens, sliding in over the left half on phones, else over the whole
// HUD), hands it the screen's own quick-slot list and answers its signals through the quick
// slots. While it is open the tile offers no context action; when it closes the tile's context
// is worked out again. Main thread only.
class WorldBag : public Node {
  public:
    // Share of the HUD's width the phone holder covers, and how long it takes to slide in.
    static constexpr float PHONE_SLIDE_W = 0.5f;
    static constexpr double PHONE_SLIDE_S = 0.22;

    explicit WorldBag(World& world);

    // Opens the bag (nothing while one is open) and returns it.
    BagPanel* open();
    // Closes the open bag through its own close.
    void close();
    // The open bag, or null.
    BagPanel* panel() const;
    bool is_open() const { return panel() != nullptr; }

  private:
    Control* _slide_holder(Control* hud);

    World& _w;
    BagPanel* _bag = nullptr;
    std::weak_ptr<void> _bag_life;
};
