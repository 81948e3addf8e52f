#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/signal.h"
#include "engine/io/json.h"

class Texture;

// The five quick item slots: item ids kept on the device, shown on the action bar with the
// quantity in the bag, and used with one tap. The server never hears of them; they are a local
// convenience shared by every character played on the device.
class QuickSlots {
  public:
    static constexpr int COUNT = 5;
    static constexpr const char* QUICK_PATH = "quick_slots.cfg";
    static constexpr size_t LABEL_CHARS = 6;
    // The most a slot counts of one item: the server's quantities are added up, and a hostile
    // list must not overflow the sum.
    static constexpr int64_t MAX_QTY = 999'999'999;
    // The list itself: the bag screen edits the same five ids, never a copy.
    using Items = std::array<std::string, COUNT>;

    // What one slot shows: a short label ("" for an empty slot), the item's icon, the quantity
    // in the bag and the item id.
    struct Shown {
        std::string label;
        std::shared_ptr<Texture> icon;
        int64_t qty = 0;
        std::string item_id;
    };

    QuickSlots();

    std::shared_ptr<Items> items() const { return _items; }
    const std::string& at(int slot) const;

    // Reads the file into the list (empty slots when it cannot be read), then shows.
    void load();
    // Writes the five slots over the old file; a failed write is not reported.
    void save() const;
    // Empties slots whose item ran out (once the inventory is known), shows every slot and
    // asks an open bag to redraw its own.
    void show();
    // The first inventory on this screen: from now on an item missing from the bag empties
    // its slot.
    void set_inventory_loaded();
    bool inventory_loaded() const { return _inventory_loaded; }

    // Puts the item into the slot already holding it, else the first empty one, else the last,
    // and says which.
    void assign(const std::string& item_id);
    // A drop onto slot s: {"from": "quick", "slot", "item_id"} swaps with that slot, a bag
    // cell {"item_id", ...} takes the slot.
    void dropped(int slot, const Json& data);
    // The slot's item is used from the bag, or "Acabou: %s." when the bag holds none.
    void pressed(int slot);
    // The bag set a slot (also "" to clear it); numbers outside 0..4 are ignored.
    void set(int slot, const std::string& item_id);
    void clear(int slot) { set(slot, ""); }

    // The action bar's slot n takes what it shows.
    Signal<int, const Shown&> slot_shown;
    // The open bag redraws its quick slots.
    Signal<> refresh_quick;
    // A system line to post: (ok, text).
    Signal<bool, const std::string&> system_line;
    // Uses an inventory row ("USE_ITEM"); the world screen sends it through Net.
    std::function<void(int64_t)> use_item;
    // The character's rows; Net's inventory unless a test hands its own.
    std::function<const Json&()> inventory;

  private:
    static bool _valid(int slot) { return slot >= 0 && slot < COUNT; }
    static std::string _name_of(const std::string& item_id);
    void _changed();

    std::shared_ptr<Items> _items = std::make_shared<Items>();
    bool _inventory_loaded = false;
};
