/*
 * Draws one cell of loot and turns the pointer's gestures into a take. The constructor copies the
 * row number and item id it needs, so the cell does not keep the message. A press sets _pressed,
 * and a release or the start of a drag clears it, so one gesture ends as a tap or as a drag, not
 * both. A tap calls on_take with the row; a drag carries the corpse id and the row to wherever it
 * is dropped.
 */
#include "client/scenes/world/corpse_slot.h"

#include <algorithm>

#include "client/core/game_data.h"
#include "client/core/text_format.h"
#include "client/core/touch_scroll.h"
#include "client/ui/drag_payload.h"
#include "client/ui/item_grid.h"
#include "client/ui/item_info.h"
#include "client/ui/ui_kit.h"
#include "engine/ui/input_event.h"
#include "engine/ui/label.h"
#include "engine/ui/style_box_flat.h"

CorpseSlot::CorpseSlot(int64_t corpse_id, const Json& loot_row)
    : _corpse_id(corpse_id),
      _row(jint(loot_row, "row", 0)),
      _item_id(UiKit::printable(jstr(loot_row, "item_id"), 64)) {
    set_name("CorpseSlot_" + _item_id);
    add_theme_stylebox_override(
        "panel",
        UiKit::style("slot", UiKit::_box(Color::from_rgba8(0x16, 0x15, 0x1a), UiKit::EDGE, 1, 2)));
    set_custom_minimum_size({SIZE, SIZE});
    set_mouse_filter(MouseFilter::STOP);
    add_to_group(TouchScroll::DRAG_OK);
    const GameData& data = GameData::instance();
    auto icon = data.icon_rect(_item_id, ICON);
    // The cell answers every press: no item card opens from the loot.
    icon->tap_popup = false;
    icon->set_mouse_filter(MouseFilter::IGNORE);
    add_child(std::move(icon));
    // A missing quantity reads as 1, and only 2 or more gets a badge.
    const int64_t qty = jint(loot_row, "qty", 1);
    if (qty > 1) {
        auto badge = UiKit::label(TextFormat::fill("%d", qty), 7, ItemGrid::QTY_COLOR);
        badge->set_name("Qty");
        badge->set_auto_translate(false);
        badge->set_outline(3, ItemGrid::QTY_OUTLINE);
        badge->set_horizontal_alignment(HAlign::RIGHT);
        badge->set_vertical_alignment(VAlign::BOTTOM);
        badge->set_mouse_filter(MouseFilter::IGNORE);
        add_child(std::move(badge));
    }
    // An item without a name in the game data shows its id instead.
    const std::string name = UiKit::printable(jstr(data.item(_item_id), "name", _item_id), 120);
    set_tooltip_text(name);
    if (!data.item_icon(_item_id)) {
        // Without the item's picture its name stands in the cell.
        auto* label = static_cast<Label*>(add_child(UiKit::wrapped(name, 6, UiKit::TEXT)));
        label->set_name("NameInCell");
        label->set_auto_translate(false);
        label->set_horizontal_alignment(HAlign::CENTER);
        label->set_vertical_alignment(VAlign::CENTER);
        label->set_mouse_filter(MouseFilter::IGNORE);
        label->set_clip_contents(true);
        // Moved to the front of the child list so that it is drawn before the quantity badge,
        // which stays readable on top of it.
        move_child(label, 0);
    }
}

Json CorpseSlot::get_drag_data(Vec2) {
    // Once a drag is under way its release is no tap.
    _pressed = false;
    // A second picture is made because the preview takes ownership of it; the cell keeps its own.
    auto picture = GameData::instance().icon_rect(_item_id, ICON);
    picture->set_modulate(Color(1, 1, 1, DRAG_ALPHA));
    set_drag_preview(std::move(picture));
    return DragPayload::corpse_row(_corpse_id, _row);
}

void CorpseSlot::_gui_input(InputEvent& event) {
    if (event.is_button(MouseButton::LEFT, true)) {
        _pressed = true;
        _press_at = event.position;
        accept_event();
        return;
    }
    // A release counts only after a press on this cell: one that began elsewhere, or became a
    // drag, is left unhandled.
    if (!event.is_button(MouseButton::LEFT, false) || !_pressed) return;
    _pressed = false;
    accept_event();
    const bool inside = has_point(event.position);
    // A pointer that slid is no tap, even inside the cell: from (4, 4) to (7, 8) it moved 5 px,
    // which must be less than TAP_SLOP. A cell with no on_take set swallows the tap.
    if (inside && (event.position - _press_at).length() < TAP_SLOP && on_take) on_take(_row);
}
