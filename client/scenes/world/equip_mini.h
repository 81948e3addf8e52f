#pragma once
#include <array>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/signal.h"
#include "engine/io/json.h"
#include "engine/ui/control.h"

class BagSlot;
class Label;
struct InputEvent;

// The side bar's equipment grid: the twelve slots of what the character wears in four columns,
// with the weapon's magazine and the ammunition count in their corners. A bag cell dropped on a
// slot it fits is equipped, a right click takes a worn item off, and a worn item can be dragged
// away. The grid shows only what the server's "PROFILE" and "INVENTORY" say: a drop or a click
// changes nothing until they answer. Main thread only.
class EquipMini : public Control {
  public:
    static constexpr int COLS = 4;
    static constexpr int ROWS = 3;
    static constexpr float GAP = 3.0f;
    static constexpr float MIN_CELL = 24.0f;

    EquipMini();

    // A left release outside the backpack slot (the world opens the bag), and on it (the world
    // shows or hides the mini bag).
    Signal<> pressed;
    Signal<> backpack_pressed;

    // Asks the server for the inventory again.
    void refresh_inventory();
    // The slot side for the current width.
    int cell() const;

    // What is shown (tests read it).
    BagSlot* slot(std::string_view id) const;
    // The worn record of a slot (null when nothing is worn there).
    const Json& worn(std::string_view id) const;
    Label* magazine() const { return _mag; }
    Label* ammo_count() const { return _ammo; }

    // Rebuilds the worn map from the inventory and the profile and shows it.
    void read_inventory();
    void refresh();

    void enter_tree() override;

  protected:
    void _gui_input(InputEvent& event) override;

  private:
    void _layout();
    void _on_stats(const Json& stats);
    void _update_magazine();
    static Label* _corner(BagSlot* slot);

    std::map<std::string, BagSlot*, std::less<>> _slots;
    std::map<std::string, Json, std::less<>> _worn;
    // The rows of the slots only the inventory reports, and every row by its id.
    std::map<std::string, Json, std::less<>> _inventory_worn;
    std::map<int64_t, Json> _rows;
    bool _reloading = false;
    bool _started = false;
    Label* _mag = nullptr;
    Label* _ammo = nullptr;
};
