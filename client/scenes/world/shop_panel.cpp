/*
 * Draws a merchant's shop from the last good server reply and sends the player's trades back. open
 * builds the controls, then load fetches the shop into _data. _render rebuilds the rows from _data
 * alone, so changing the tab, the tier or the search asks nothing of the server. A trade button
 * starts _run_trade, which reports the answer and calls load again. Both tasks test _closing after
 * their wait, because the panel may have been closed in between.
 */
#include "client/scenes/world/shop_panel.h"

#include <algorithm>
#include <utility>

#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/text_case.h"
#include "client/core/text_format.h"
#include "client/ui/item_info.h"
#include "engine/ui/button.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/input_event.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/margin_container.h"
#include "engine/ui/scroll_area.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/vbox_container.h"

namespace {

std::string t(std::string_view text) {
    return Lang::instance().t(text);
}

const Json& item_of(const Json& row) {
    return GameData::instance().item(jstr(row, "item_id"));
}

// Falls back to the id, so an item without a catalogue name still has a text to show and to search
// by.
std::string item_name(const std::string& id) {
    return jstr(GameData::instance().item(id), "name", id);
}

// An item without a tier counts as tier 1, both in its row's text and under the tier filter.
int64_t item_tier(const std::string& id) {
    return jint(GameData::instance().item(id), "tier", 1);
}

// For texts that are composed or already translated, which automatic translation must leave alone.
std::unique_ptr<Label> plain(std::string text, float size, Color color) {
    auto l = UiKit::label(std::move(text), size, color);
    l->set_auto_translate(false);
    // Beside buttons and fields, a row's texts sit on its middle line.
    l->set_vertical_alignment(VAlign::CENTER);
    return l;
}

}  // namespace

ShopPanel* ShopPanel::open(Control* parent, const std::string& npc_id) {
    if (!parent) return nullptr;
    auto* panel = parent->add<ShopPanel>();
    panel->set_name("ShopPanel");
    panel->_npc_id = npc_id;
    // The controls must exist before load, whose reply writes to the title, the money line and the
    // list. _npc_id must be set by then too, since _run_load sends it.
    panel->_build();
    panel->load();
    return panel;
}

// For a sandbox reply of tier 2 the untranslated line reads "Banco (sandbox): … · loja tier 2"; in
// any other realm the mark is empty and the colon follows "Banco" directly. Missing fields count
// as 0 coins and tier 1.
std::string ShopPanel::money_text(const Json& reply) {
    const std::string realm = jstr(reply, "realm") == "sandbox" ? t(" (sandbox)") : "";
    return TextFormat::fill(t("  Banco%s: %s · loja tier %d"), realm,
                            GameData::format_price(jint(reply, "bank_coins", 0)),
                            jint(reply, "tier", 1));
}

// An offer shows its quantity and the price of one unit, as in "… ×3 · … cada", and a missing
// quantity counts as 1. A stock row shows the item's tier instead of a quantity.
std::string ShopPanel::row_text(const Json& row, bool buy) {
    const std::string id = jstr(row, "item_id");
    const std::string price = GameData::format_price(jint(row, "price_coins", 0));
    if (!buy)
        return TextFormat::fill(t("%s ×%d · %s cada"), item_name(id), jint(row, "qty", 1), price);
    std::string text = TextFormat::fill(t("%s · T%d · %s"), item_name(id), item_tier(id), price);
    const std::string category = jstr(item_of(row), "category");
    // Merchant food and remedies work at half strength; what the player sells keeps no such mark.
    if (category == "food" || category == "consumable") text += t(" · ½ efeito");
    return text;
}

// Returns true on a repeated call as well, but emits and queues the deletion only the first time.
// The flag goes up before the signal, so a listener that calls this again does not start a second
// round.
bool ShopPanel::_on_close() {
    if (_closing) return true;
    _closing = true;
    closed.emit();
    queue_free();
    return true;
}

void ShopPanel::_on_key(const InputEvent& e) {
    if (_closing || !e.is_key_press(Key::ESCAPE)) return;
    _on_close();
}

// ---- Building --------------------------------------------------------------------------------

void ShopPanel::_build() {
    set_anchors_and_offsets_preset(Preset::FULL_RECT);
    set_theme(UiKit::theme());
    MarginContainer* content = UiKit::screen(this);
    auto* col = static_cast<VBoxContainer*>(content->add_child(UiKit::vbox(5)));
    col->set_v_size_flags(SIZE_EXPAND_FILL);

    auto* head = static_cast<HBoxContainer*>(col->add_child(UiKit::hbox(8)));
    head->set_name("Header");
    _title = static_cast<Label*>(head->add_child(UiKit::label("Mercador", 12, UiKit::GOLD)));
    _title->set_name("ShopTitle");
    _money = static_cast<Label*>(head->add_child(plain("", 9, UiKit::MUTED)));
    _money->set_name("ShopMoney");
    auto* gap = head->add<Control>("HeaderGap");
    gap->set_h_size_flags(SIZE_EXPAND_FILL);
    head->add_child(UiKit::close_gap());

    auto* controls = static_cast<HBoxContainer*>(col->add_child(UiKit::hbox(4)));
    controls->set_name("ShopControls");
    _buy_tab = static_cast<Button*>(controls->add_child(UiKit::button("Comprar")));
    _buy_tab->set_name("TabBuy");
    _buy_tab->pressed.connect(this, [this] { set_tab("buy"); });
    _sell_tab = static_cast<Button*>(controls->add_child(UiKit::button("Vender")));
    _sell_tab->set_name("TabSell");
    _sell_tab->pressed.connect(this, [this] { set_tab("sell"); });
    auto* down = static_cast<Button*>(controls->add_child(UiKit::button("<")));
    down->set_name("TierDown");
    down->pressed.connect(this, [this] { step_tier(-1); });
    _tier_label = static_cast<Label*>(controls->add_child(UiKit::label("Todos", 9, UiKit::TEXT)));
    _tier_label->set_name("TierLabel");
    _tier_label->set_custom_minimum_size({36, 0});
    _tier_label->set_horizontal_alignment(HAlign::CENTER);
    _tier_label->set_vertical_alignment(VAlign::CENTER);
    auto* up = static_cast<Button*>(controls->add_child(UiKit::button(">")));
    up->set_name("TierUp");
    up->pressed.connect(this, [this] { step_tier(1); });
    _search = static_cast<LineEdit*>(controls->add_child(UiKit::line_edit("Buscar item…")));
    _search->set_name("ShopSearch");
    _search->set_h_size_flags(SIZE_EXPAND_FILL);
    _search->text_changed.connect(this, [this](const std::string&) { _render(); });

    auto* scroll = col->add<ScrollArea>();
    scroll->set_name("ShopList");
    scroll->set_h_size_flags(SIZE_EXPAND_FILL);
    scroll->set_v_size_flags(SIZE_EXPAND_FILL);
    scroll->set_horizontal_mode(ScrollArea::Mode::DISABLED);
    _list = scroll->add<VBoxContainer>();
    _list->set_name("ShopRows");
    _list->set_h_size_flags(SIZE_EXPAND_FILL);
    _list->add_theme_constant_override("separation", 3);

    UiRoot::instance().unhandled_input.connect(this, [this](const InputEvent& e) { _on_key(e); });
    // Comes last because set_tab changes both tab buttons and then renders, which needs _list.
    // With _data still empty the list stays blank until the first reply.
    set_tab("buy");
}

// ---- Controls --------------------------------------------------------------------------------

void ShopPanel::set_tab(std::string_view tab) {
    // Any value other than "sell" becomes "buy", so _tab holds one of these two and _render can
    // choose the list with a single test.
    _tab = tab == "sell" ? "sell" : "buy";
    _buy_tab->set_disabled(_tab == "buy");
    _sell_tab->set_disabled(_tab == "sell");
    _render();
}

void ShopPanel::step_tier(int delta) {
    const int n = static_cast<int>(TIERS.size());
    // The remainder of a negative number is negative in C++, hence the added n. With six entries,
    // a step of -1 from 0 gives -1, then 5, the last entry; a step of 1 from 5 gives 6, then 0.
    _tier = ((_tier + delta) % n + n) % n;
    _tier_label->set_text(std::string(TIERS[size_t(_tier)]));
    _render();
}

// ---- Loading and trading ---------------------------------------------------------------------

void ShopPanel::load() {
    start(_run_load());
}

Task<void> ShopPanel::_run_load() {
    Json body = Json::object();
    body["npc_id"] = _npc_id;
    Json reply = co_await Net::instance().call_rpc("npc_shop", std::move(body));
    if (_closing) co_return;
    // A failed load reports the error and leaves _data and the rows as they were, so an earlier
    // list stays usable.
    if (!jbool(reply, "ok")) {
        UiKit::tell(jstr(reply, "error", t("O mercador não responde.")), false);
        co_return;
    }
    // Replaces the whole reply, which ends the life of the old rows' Json; the row buttons hold
    // copies for that reason.
    _data = std::move(reply);
    // Without a label the title keeps what it shows, at first the catalogue text "Mercador".
    const std::string label = jstr(jobj(_data, "npc"), "label");
    if (!label.empty()) {
        // The merchant's name is the server's, not a catalogue text.
        _title->set_auto_translate(false);
        _title->set_text(UiKit::printable(label, 120));
    }
    _money->set_text(money_text(_data));
    _render();
}

// call and body are taken by value so that they live in the coroutine's own frame; references
// could point at the button handler's locals, which are gone while the task waits.
Task<void> ShopPanel::_run_trade(std::string call, Json body) {
    Json reply = co_await Net::instance().call_rpc(std::move(call), std::move(body));
    if (_closing) co_return;
    const bool ok = jbool(reply, "ok");
    const std::string text = jstr(reply, "text");
    UiKit::tell(text.empty() ? jstr(reply, "error") : text, ok);
    // Reloads after a refusal too, since the refusal may come from stock or prices that have
    // changed since the list was drawn.
    load();
}

// ---- The list --------------------------------------------------------------------------------

bool ShopPanel::_passes(const std::string& item_id) const {
    if (_tier > 0 && item_tier(item_id) != _tier) return false;
    // The search text is trimmed and both sides are lowercased, so " ESP" finds "Espada" anywhere
    // in the name. A field of blanks only filters nothing.
    const std::string needle = TextCase::lower(TextCase::trim(_search->text()));
    return needle.empty() || TextCase::lower(item_name(item_id)).find(needle) != std::string::npos;
}

void ShopPanel::_render() {
    // Freed at the end of the frame; hidden now so that a second render in the frame draws alone.
    for (Control* row : _list->child_controls()) {
        row->queue_free();
        row->hide();
    }
    // Without this return the panel would say that there is nothing to show while the first reply
    // is still on its way.
    if (_data.empty()) return;
    const bool buy = _tab == "buy";
    size_t shown = 0;
    bool more = false;
    for (const Json& row : jarr(_data, buy ? "stock" : "offers")) {
        if (!row.is_object() || !_passes(jstr(row, "item_id"))) continue;
        // Tested before a row is added, so the hint needs an 81st match; exactly 80 matches show
        // no hint. Rows that the filter turned down do not count toward the limit.
        if (shown == MAX_ROWS) {
            more = true;
            break;
        }
        _add_row(row, buy);
        ++shown;
    }
    if (more) {
        _list->add_child(
            UiKit::label("… use a busca ou o filtro de tier para ver mais.", 8, UiKit::MUTED));
    } else if (shown == 0) {
        _list->add_child(
            UiKit::label(buy ? "Nada para mostrar." : "Nada na mochila que este mercador compre.",
                         9, UiKit::MUTED));
    }
}

// row refers into _data, which a reload replaces, so the handlers copy the ids and the quantity
// they need and do not keep the row itself.
void ShopPanel::_add_row(const Json& row, bool buy) {
    const std::string item_id = jstr(row, "item_id");
    auto* line = static_cast<HBoxContainer*>(_list->add_child(UiKit::hbox(6)));
    line->set_name("ShopRow");
    line->add_child(GameData::instance().icon_rect(item_id, ICON_SIZE));
    auto* text = static_cast<Label*>(line->add_child(plain(row_text(row, buy), 9, UiKit::TEXT)));
    text->set_name("RowText");
    text->set_h_size_flags(SIZE_EXPAND_FILL);
    text->set_ellipsis(true);
    if (buy) {
        auto* b = static_cast<Button*>(line->add_child(UiKit::button("Comprar")));
        b->set_name("Buy_" + item_id);
        b->pressed.connect(this, [this, item_id] {
            Json body = Json::object();
            body["npc_id"] = _npc_id;
            body["item_id"] = item_id;
            body["qty"] = 1;
            start(_run_trade("npc_buy", std::move(body)));
        });
        return;
    }
    // A sale names a bag row by its inventory_id, while a purchase names the kind of item by its
    // item_id.
    const int64_t inv = jint(row, "inventory_id", -1);
    const int64_t qty = jint(row, "qty", 1);
    // Both handlers capture this lambda by value, because the local is gone by the time a button
    // is pressed.
    auto sell = [this, inv](int64_t amount) {
        Json body = Json::object();
        body["npc_id"] = _npc_id;
        body["inventory_id"] = inv;
        body["qty"] = amount;
        start(_run_trade("npc_sell", std::move(body)));
    };
    auto* one = static_cast<Button*>(line->add_child(UiKit::button("Vender 1")));
    one->set_name("SellOne_" + std::to_string(inv));
    one->pressed.connect(this, [sell] { sell(1); });
    // For a single unit "Vender 1" already sells the lot. The amount sent is the quantity in the
    // reply this row was drawn from, not one read at the press.
    if (qty > 1) {
        auto* all = static_cast<Button*>(line->add_child(UiKit::button("Todos")));
        all->set_name("SellAll_" + std::to_string(inv));
        all->pressed.connect(this, [sell, qty] { sell(qty); });
    }
}
