#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "engine/io/json.h"
#include "engine/ui/panel_container.h"

// One loot cell of the corpse window: the row's item icon in a slot square. The cell takes
// every press itself (the icon never opens its card here): a release close to its press and
// inside the cell takes the row, and a drag carries the row as {"corpse", "row"} for the HUD's
// mini bag. Main thread only.
class CorpseSlot : public PanelContainer {
  public:
    static constexpr float SIZE = 44.0f;
    static constexpr float ICON = 38.0f;
    // A release this far or farther from its press is a movement, not a tap.
    static constexpr float TAP_SLOP = 8.0f;
    static constexpr float DRAG_ALPHA = 0.85f;

    // A cell for one loot row ({"row", "item_id", "qty"}) of that corpse.
    CorpseSlot(int64_t corpse_id, const Json& loot_row);

    int64_t corpse_id() const { return _corpse_id; }
    int64_t row() const { return _row; }
    const std::string& item_id() const { return _item_id; }

    // Runs with the row's number when a tap takes it.
    std::function<void(int64_t row)> on_take;

    Json get_drag_data(Vec2 at) override;

  protected:
    void _gui_input(InputEvent& event) override;

  private:
    int64_t _corpse_id = 0;
    int64_t _row = 0;
    std::string _item_id;
    bool _pressed = false;
    Vec2 _press_at;
};
