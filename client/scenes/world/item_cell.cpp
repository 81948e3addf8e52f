#include "client/scenes/world/item_cell.h"

#include "client/core/game_data.h"
#include "client/scenes/world/bag_panel.h"
#include "engine/ui/input_event.h"
#include "engine/ui/ui_root.h"

ItemCell::ItemCell() {
    set_name("ItemCell");
}

Json ItemCell::get_drag_data(Vec2) {
    if (blank()) return Json();
    UiRoot::instance().set_drag_preview(
        BagPanel::drag_preview(GameData::instance().item_icon(jstr(data, "item_id"))));
    return data;
}

bool ItemCell::can_drop_data(Vec2, const Json& payload) {
    return accepts && on_drop && accepts(payload);
}

void ItemCell::drop_data(Vec2 at, const Json& payload) {
    if (can_drop_data(at, payload)) on_drop(payload);
}

void ItemCell::_gui_input(InputEvent& event) {
    BagPanel::handle_click(this, event, taps, on_tap, on_direct);
}
