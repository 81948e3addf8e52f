/*
 * Appends item rows to a caller's list and hands back plain pointers to controls that their parent
 * already owns, so a pointer is good only as long as its row. The class keeps no state.
 * `offer_row` is the composed case: it lines up `item_row`, `item_text`, `plain` and
 * `amount_field`, and expects a row that `offerable` has accepted, since it does not ask again.
 */
#include "client/scenes/world/trade_rows.h"

#include <utility>

#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/records/inventory_entry.h"
#include "client/scenes/world/market_panel.h"
#include "client/ui/ui_kit.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/vbox_container.h"

std::unique_ptr<Label> TradeRows::plain(std::string text, float size, Color color) {
    auto l = UiKit::label(std::move(text), size, color);
    l->set_auto_translate(false);
    l->set_vertical_alignment(VAlign::CENTER);
    return l;
}

HBoxContainer* TradeRows::item_row(VBoxContainer* list, const std::string& item_id,
                                   const Json& card_row) {
    auto* line = static_cast<HBoxContainer*>(list->add_child(UiKit::hbox(6)));
    auto icon = GameData::instance().icon_rect(item_id, ICON_SIZE);
    // The card data has to be set before the move below, which leaves `icon` empty.
    if (card_row.is_object()) icon->row = card_row;
    line->add_child(std::move(icon));
    return line;
}

Label* TradeRows::item_text(HBoxContainer* row, const std::string& label, int64_t rarity) {
    auto* text =
        static_cast<Label*>(row->add_child(plain(label, 9, MarketPanel::rarity_color(rarity))));
    text->set_name("ItemLabel");
    // Taking the free width pushes whatever is added after the label to the right end, and the
    // ellipsis shortens a long name.
    text->set_h_size_flags(Control::SIZE_EXPAND_FILL);
    text->set_ellipsis(true);
    return text;
}

LineEdit* TradeRows::amount_field(HBoxContainer* row, const std::string& placeholder,
                                  const std::string& name, const std::string& text, float width) {
    auto* field = static_cast<LineEdit*>(row->add_child(UiKit::line_edit(placeholder)));
    field->set_name(name);
    field->set_text(text);
    field->set_custom_minimum_size({width, 0});
    return field;
}

bool TradeRows::offerable(const InventoryEntry& e) {
    const std::string where = e.location();
    return !e.worn() && !e.item_id().empty() && (where == "bag" || where == "storage");
}

HBoxContainer* TradeRows::offer_row(VBoxContainer* list, const Json& r, LineEdit*& qty) {
    const InventoryEntry e(r);
    const std::string item_id = e.item_id();
    HBoxContainer* row = item_row(list, item_id, r);
    item_text(row, MarketPanel::item_label(item_id, e.rarity(), e.upgrade(), e.qty()), e.rarity());
    // Any location but "bag" reads as the storage, which is right only for rows that passed
    // `offerable`.
    const std::string place = Lang::instance().t(e.location() == "bag" ? "mochila" : "armazém");
    row->add_child(plain(place, 8, UiKit::MUTED));
    qty = amount_field(row, "qtd", "Qty_" + std::to_string(e.id()), std::to_string(e.qty()), 40);
    return row;
}

void TradeRows::clear(VBoxContainer* list) {
    for (Control* row : list->child_controls()) {
        row->queue_free();
        row->hide();
    }
}
