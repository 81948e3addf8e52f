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
    // How far the joystick rises beside the bag on a phone, and its margin from the edges.
    static constexpr float JOY_LIFT_BAG = 74.0f;
    static constexpr float JOY_MARGIN = 6.0f;

    explicit WorldBag(World& world);

    // Opens the bag (nothing while one is open) and returns it.
    BagPanel* open();
    // Closes the open bag through its own close.
    void close();
    // The open bag, or null.
    BagPanel* panel() const;
    bool is_open() const { return panel() != nullptr; }

    // Whether the open bag slides in over the left half (a phone in the narrow layout).
    bool sliding() const { return is_open() && !_holder_life.expired(); }
    // Whether the joystick stands beside the bag.
    bool joystick_beside() const { return _joy_beside; }

    // A holder over the left PHONE_SLIDE_W of the HUD that slides in from the left; the side
    // panels of a phone live in one.
    static Control* slide_holder(Control* hud);

  private:
    // Moves the joystick beside the sliding bag (or back to its corner).
    void _joystick_beside_bag(bool beside);

    World& _w;
    BagPanel* _bag = nullptr;
    std::weak_ptr<void> _bag_life;
    std::weak_ptr<void> _holder_life;
    bool _joy_beside = false;
};
