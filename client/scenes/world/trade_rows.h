#pragma once
#include <memory>
#include <string>

#include "engine/core/color.h"
#include "engine/io/json.h"

class HBoxContainer;
class InventoryEntry;
class Label;
class LineEdit;
class VBoxContainer;

// The pieces that the market and the auction house build their item lists from: a row that
// opens with the item icon, the item's coloured label, texts that are not translated (players'
// names, composed amounts), amount fields and the clearing of a list between loads.
class TradeRows {
  public:
    static constexpr float ICON_SIZE = 22.0f;

    // A text shown as it stands, on the middle line of a row of buttons and fields.
    static std::unique_ptr<Label> plain(std::string text, float size, Color color);
    // A new row at the end of list, opened by the item's icon; card_row (an inventory row, when
    // it is an object) gives the icon's card that row's grade and upgrade.
    static HBoxContainer* item_row(VBoxContainer* list, const std::string& item_id,
                                   const Json& card_row);
    // The item's label in the colour of its grade, taking the row's free width.
    static Label* item_text(HBoxContainer* row, const std::string& label, int64_t rarity);
    // An amount field of that name and width, prefilled with text.
    static LineEdit* amount_field(HBoxContainer* row, const std::string& placeholder,
                                  const std::string& name, const std::string& text, float width);
    // Whether an inventory row can be put up for sale: loose in the bag or the storage, never
    // worn (it would have to come off first).
    static bool offerable(const InventoryEntry& e);
    // A new row of an offerable inventory row: icon, label, "mochila" or "armazém" and the
    // quantity field "Qty_<id>" prefilled with the row's quantity, which it returns in qty.
    static HBoxContainer* offer_row(VBoxContainer* list, const Json& row, LineEdit*& qty);
    // Hides the rows now and frees them at the end of the frame, so that the next rows draw
    // alone.
    static void clear(VBoxContainer* list);
};
