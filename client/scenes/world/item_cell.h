#pragma once
#include <functional>
#include <memory>

#include "client/ui/tap_detect.h"
#include "engine/io/json.h"
#include "engine/ui/control.h"

// One cell of a bag grid: an inventory row shown as its item's icon in a square, or a blank
// square that only holds a place. A filled cell is dragged with its bag-cell payload; every
// cell, blank ones too, is a drop target. Who owns the grid says what a tap and a drop do;
// `BagPanel::make_cell` builds them. Main thread only.
class ItemCell : public Control {
  public:
    ItemCell();

    // The bag-cell payload (empty for a blank cell) and the row it shows.
    Json data = Json::object();
    Json row = Json::object();

    std::function<void()> on_tap;
    std::function<void()> on_direct;
    std::function<bool(const Json&)> accepts;
    std::function<void(const Json&)> on_drop;
    TapDetect taps;

    bool blank() const { return data.empty(); }

    Json get_drag_data(Vec2 at) override;
    bool can_drop_data(Vec2 at, const Json& payload) override;
    void drop_data(Vec2 at, const Json& payload) override;

  protected:
    void _gui_input(InputEvent& event) override;
};
