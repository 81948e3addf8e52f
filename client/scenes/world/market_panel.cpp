#include "client/scenes/world/market_panel.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <utility>

#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/records/inventory_entry.h"
#include "client/core/text_case.h"
#include "client/core/text_format.h"
#include "client/scenes/world/trade_rows.h"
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

std::string item_name(const std::string& id) {
    return jstr(GameData::instance().item(id), "name", id);
}

std::unique_ptr<Label> plain(std::string text, float size, Color color) {
    return TradeRows::plain(std::move(text), size, color);
}

std::string money(int64_t coins) {
    return GameData::format_price(coins);
}

constexpr std::array<std::pair<std::string_view, std::string_view>, 4> TABS{{
    {"buy", "Comprar"},
    {"instant", "Vender já"},
    {"sell", "Colocar à venda"},
    {"mine", "Meus anúncios"},
}};

}  // namespace

// ---- Class-level rules -----------------------------------------------------------------------

std::string MarketPanel::_cash_text(int64_t coins) {
    return std::to_string(coins);
}

int64_t MarketPanel::_typed_qty(std::string_view text) {
    const std::string_view s = UiKit::trimmed(text);
    int64_t out = 0;
    const char* first = s.data();
    const char* last = s.data() + s.size();
    if (first != last && *first == '+') ++first;
    const auto [end, ec] = std::from_chars(first, last, out);
    // Anything but a whole number that fits, overflow included, reads as nothing typed.
    if (ec != std::errc() || end != last) return 0;
    return out;
}

std::string MarketPanel::item_label(const std::string& item_id, int64_t rarity, int64_t upgrade,
                                    int64_t qty) {
    const int64_t grade = std::clamp<int64_t>(rarity, 0, 4);
    std::string text = item_name(item_id);
    if (grade > 0) text += " (" + t(ItemInfo::RARITY_NAMES[size_t(grade)]) + ")";
    if (upgrade > 0) text += " +" + std::to_string(upgrade);
    if (qty > 1) text += "  ×" + std::to_string(qty);
    return text;
}

Color MarketPanel::rarity_color(int64_t rarity) {
    return ItemInfo::RARITY_COLORS[size_t(std::clamp<int64_t>(rarity, 0, 4))];
}

std::string MarketPanel::status_word(std::string_view status) {
    if (status == "open") return t("à venda");
    if (status == "sold") return t("vendido");
    if (status == "cancelled") return t("cancelado");
    if (status == "expired") return t("venceu");
    return UiKit::printable(status, 40);
}

// ---- Opening and closing ---------------------------------------------------------------------

MarketPanel* MarketPanel::open(Control* parent, const std::string& npc_id) {
    if (!parent) return nullptr;
    auto* panel = parent->add<MarketPanel>();
    panel->set_name("MarketPanel");
    panel->_npc_id = npc_id;
    panel->_build();
    panel->set_tab("buy");
    return panel;
}

bool MarketPanel::_gone() const {
    return _closing || is_queued_for_deletion() || !is_inside_tree();
}

void MarketPanel::_on_key(const InputEvent& e) {
    if (_gone() || !e.is_key_press(Key::ESCAPE)) return;
    // Escape does what the corner "X" does for a panel without a close of its own.
    _closing = true;
    closed.emit();
    queue_free();
}

Button* MarketPanel::tab_button(std::string_view tab) const {
    auto it = _tabs.find(tab);
    return it == _tabs.end() ? nullptr : it->second;
}

// ---- Building --------------------------------------------------------------------------------

void MarketPanel::_build() {
    set_anchors_and_offsets_preset(Preset::FULL_RECT);
    set_theme(UiKit::theme());
    MarginContainer* content = UiKit::screen(this);
    auto* col = static_cast<VBoxContainer*>(content->add_child(UiKit::vbox(5)));
    col->set_v_size_flags(SIZE_EXPAND_FILL);

    auto* head = static_cast<HBoxContainer*>(col->add_child(UiKit::hbox(4)));
    head->set_name("Header");
    auto* title = static_cast<Label*>(head->add_child(UiKit::label("Mercado", 12, UiKit::GOLD)));
    title->set_name("MarketTitle");
    head->add<Control>("TitleGap")->set_custom_minimum_size({8, 0});
    for (const auto& [id, caption] : TABS) {
        if (id == "instant" && _npc_id.empty()) continue;
        auto* b = static_cast<Button*>(head->add_child(UiKit::button(std::string(caption))));
        b->set_font_size(8);
        b->set_name(id == "buy"       ? "TabBuy"
                    : id == "instant" ? "TabInstant"
                    : id == "sell"    ? "TabSell"
                                      : "TabMine");
        const std::string tab(id);
        b->pressed.connect(this, [this, tab] { set_tab(tab); });
        _tabs.emplace(tab, b);
    }
    head->add<Control>("HeaderGap")->set_h_size_flags(SIZE_EXPAND_FILL);
    head->add_child(UiKit::close_gap());

    _filters = static_cast<HBoxContainer*>(col->add_child(UiKit::hbox(3)));
    _filters->set_name("FilterRow");
    for (size_t i = 0; i < GROUPS.size(); ++i) {
        auto* b =
            static_cast<Button*>(_filters->add_child(UiKit::button(std::string(GROUPS[i].label))));
        b->set_name("Group" + std::to_string(i));
        b->set_font_size(7);
        b->pressed.connect(this, [this, i] { set_group(i); });
    }
    _search =
        static_cast<LineEdit*>(_filters->add_child(UiKit::line_edit("Buscar pelo nome do item…")));
    _search->set_name("MarketSearch");
    _search->set_h_size_flags(SIZE_EXPAND_FILL);
    _search->text_submitted.connect(this, [this](const std::string&) { load(); });
    auto* find = static_cast<Button*>(_filters->add_child(UiKit::button("Buscar")));
    find->set_name("MarketFind");
    find->pressed.connect(this, [this] { load(); });

    auto* scroll = col->add<ScrollArea>();
    scroll->set_name("MarketList");
    scroll->set_h_size_flags(SIZE_EXPAND_FILL);
    scroll->set_v_size_flags(SIZE_EXPAND_FILL);
    scroll->set_horizontal_mode(ScrollArea::Mode::DISABLED);
    _list = scroll->add<VBoxContainer>();
    _list->set_name("MarketRows");
    _list->set_h_size_flags(SIZE_EXPAND_FILL);
    _list->add_theme_constant_override("separation", 3);

    UiRoot::instance().unhandled_input.connect(this, [this](const InputEvent& e) { _on_key(e); });
}

// ---- Controls and filters --------------------------------------------------------------------

void MarketPanel::set_tab(std::string_view tab) {
    if (!tab_button(tab)) return;
    _tab = std::string(tab);
    for (const auto& [id, b] : _tabs)
        b->set_disabled(id == _tab);
    _filters->set_visible(_tab == "buy" || _tab == "sell");
    load();
}

void MarketPanel::set_group(size_t index) {
    if (index >= GROUPS.size()) return;
    _group = index;
    load();
}

bool MarketPanel::_matches(const std::string& item_id) const {
    const Json& item = GameData::instance().item(item_id);
    if (_group > 0) {
        const std::string category = jstr(item, "category");
        const auto& cats = GROUPS[_group].categories;
        if (category.empty() || std::find(cats.begin(), cats.end(), category) == cats.end())
            return false;
    }
    const std::string needle = TextCase::lower(TextCase::trim(_search->text()));
    return needle.empty() ||
           TextCase::lower(jstr(item, "name", item_id)).find(needle) != std::string::npos;
}

std::string MarketPanel::_searched_item() const {
    const std::string needle = TextCase::lower(TextCase::trim(_search->text()));
    if (needle.empty()) return "";
    // In table order: an equal name wins at once, a second name that merely contains the text
    // makes the search name no item; so an equal name met after two partial ones is not sent.
    std::string remembered;
    for (const Json& item : GameData::instance().items) {
        const std::string id = jstr(item, "id");
        if (id.empty()) continue;
        const std::string name = TextCase::lower(jstr(item, "name"));
        if (name == needle) return id;
        if (name.find(needle) == std::string::npos) continue;
        if (!remembered.empty()) return "";
        remembered = id;
    }
    return remembered;
}

// ---- Loading ---------------------------------------------------------------------------------

void MarketPanel::_clear() {
    TradeRows::clear(_list);
}

void MarketPanel::load() {
    _clear();
    start(_run_tab(++_loads, _tab));
}

bool MarketPanel::_current(int64_t load, const std::string& tab) const {
    return !_gone() && load == _loads && tab == _tab;
}

Task<void> MarketPanel::_run_tab(int64_t load, std::string tab) {
    if (tab == "buy") {
        co_await _load_buy(load);
    } else if (tab == "sell") {
        co_await _load_sell(load);
    } else if (tab == "instant") {
        co_await _load_instant(load);
    } else if (tab == "mine") {
        co_await _load_mine(load);
    }
}

void MarketPanel::_line(const std::string& text) {
    _list->add_child(UiKit::label(text, 9, UiKit::MUTED));
}

HBoxContainer* MarketPanel::_row(const std::string& item_id, const Json& card_row) {
    HBoxContainer* line = TradeRows::item_row(_list, item_id, card_row);
    line->set_name("MarketRow");
    return line;
}

void MarketPanel::_icon_label(HBoxContainer* row, const std::string&, const std::string& label,
                              int64_t rarity) {
    TradeRows::item_text(row, label, rarity);
}

Task<void> MarketPanel::_load_buy(int64_t load) {
    const std::string searched = _searched_item();
    Json body = Json::object();
    if (!searched.empty()) body["item_id"] = searched;
    Json reply = co_await Net::instance().call_rpc("market_search", std::move(body));
    if (!_current(load, "buy")) co_return;
    if (!jbool(reply, "ok")) {
        UiKit::tell(jstr(reply, "error", t("O mercado não respondeu.")), false);
        co_return;
    }
    if (jhas(reply, "tax_pct")) _tax_pct = std::clamp<int64_t>(jint(reply, "tax_pct", 5), 0, 100);
    size_t shown = 0;
    for (const Json& l : jarr(reply, "listings")) {
        if (shown >= MAX_ROWS) break;
        const std::string item_id = jstr(l, "item_id");
        if (!l.is_object() || item_id.empty() || !_matches(item_id)) continue;
        const int64_t id = jint(l, "id", -1);
        const int64_t rarity = jint(l, "rarity", 0);
        const int64_t price = jint(l, "unit_price_coins", 0);
        HBoxContainer* row = _row(item_id, Json::object());
        _icon_label(row, item_id,
                    item_label(item_id, rarity, jint(l, "upgrade", 0), jint(l, "qty", 1)), rarity);
        // Players' names are shown as they typed them.
        auto* seller = static_cast<Label*>(
            row->add_child(plain(UiKit::printable(jstr(l, "seller_name"), 60), 8, UiKit::MUTED)));
        seller->set_name("Seller");
        row->add_child(plain(TextFormat::fill(t("%s cada"), money(price)), 9, UiKit::GOLD));
        auto* b = static_cast<Button*>(row->add_child(UiKit::button("Comprar")));
        b->set_name("Buy_" + std::to_string(id));
        b->pressed.connect(this, [this, id, price] { start(_buy(id, price)); });
        ++shown;
    }
    if (shown == 0) _line("Nenhum anúncio encontrado.");
    const Json& ref = jget(reply, "reference");
    if (ref.is_object()) {
        UiKit::tell(TextFormat::fill(t("Referência: %s · o Mercado Central vende por mais; os "
                                       "mercadores pagam %s."),
                                     money(jint(ref, "value_coins", 0)),
                                     money(jint(jobj(ref, "npc"), "buy_coins", 0))),
                    true);
    }
}

Task<void> MarketPanel::_load_sell(int64_t load) {
    Json reply = co_await Net::instance().call_rpc("inventory_get");
    if (!_current(load, "sell")) co_return;
    // A reply without "ok" still lists; a refusal or a lost call is no empty bag.
    if (!jbool(reply, "ok", true)) {
        UiKit::tell(jstr(reply, "error", t("O mercado não respondeu.")), false);
        co_return;
    }
    size_t shown = 0;
    for (const Json& r : jarr(reply, "items")) {
        if (shown >= MAX_ROWS) break;
        const InventoryEntry e(r);
        if (!r.is_object() || !TradeRows::offerable(e)) continue;
        const std::string item_id = e.item_id();
        if (!_matches(item_id)) continue;
        const int64_t inv = e.id();
        LineEdit* qty = nullptr;
        HBoxContainer* row = TradeRows::offer_row(_list, r, qty);
        row->set_name("MarketRow");
        LineEdit* price =
            TradeRows::amount_field(row, "cash cada", "Price_" + std::to_string(inv), "", 70);
        auto* ref = static_cast<Button*>(row->add_child(UiKit::button("Ref.")));
        ref->set_name("Ref_" + std::to_string(inv));
        const int64_t rarity = e.rarity();
        ref->pressed.connect(
            this, [this, item_id, rarity, price] { start(_reference(item_id, rarity, price)); });
        auto* list = static_cast<Button*>(row->add_child(UiKit::button("Anunciar")));
        list->set_name("List_" + std::to_string(inv));
        list->pressed.connect(this, [this, inv, qty, price] { _list_item(inv, qty, price); });
        ++shown;
    }
    if (shown == 0) _line("Nada para vender aqui (itens vestidos não aparecem).");
    UiKit::tell(TextFormat::fill(t("Preço livre, por unidade. A cidade fica com %d%% de cada "
                                   "venda; o resto cai no seu banco."),
                                 _tax_pct),
                true);
}

Task<void> MarketPanel::_load_instant(int64_t load) {
    Json body = Json::object();
    body["npc_id"] = _npc_id;
    Json reply = co_await Net::instance().call_rpc("npc_shop", std::move(body));
    if (!_current(load, "instant")) co_return;
    if (!jbool(reply, "ok")) {
        // A refusal is the server's to explain, never an empty bag.
        UiKit::tell(jstr(reply, "error", t("O NPC não respondeu.")), false);
        co_return;
    }
    size_t shown = 0;
    for (const Json& o : jarr(reply, "offers")) {
        if (shown >= MAX_ROWS) break;
        const std::string item_id = jstr(o, "item_id");
        if (!o.is_object() || item_id.empty()) continue;
        const int64_t inv = jint(o, "inventory_id", -1);
        const int64_t qty = jint(o, "qty", 1);
        const int64_t rarity = jint(o, "rarity", 0);
        HBoxContainer* row = _row(item_id, Json::object());
        _icon_label(row, item_id, item_label(item_id, rarity, 0, qty), rarity);
        row->add_child(plain(TextFormat::fill(t("%s cada"), money(jint(o, "price_coins", 0))), 9,
                             UiKit::GOLD));
        auto* one = static_cast<Button*>(row->add_child(UiKit::button("Vender 1")));
        one->set_name("SellOne_" + std::to_string(inv));
        one->pressed.connect(this, [this, inv] { start(_sell_now(inv, 1)); });
        if (qty > 1) {
            auto* all = static_cast<Button*>(row->add_child(UiKit::button("Todos")));
            all->set_name("SellAll_" + std::to_string(inv));
            all->pressed.connect(this, [this, inv, qty] { start(_sell_now(inv, qty)); });
        }
        ++shown;
    }
    if (shown == 0) _line("Nada na mochila que o NPC compre.");
    UiKit::tell(t("Venda na hora pela metade do custo (vai para o banco)."), true);
}

Task<void> MarketPanel::_load_mine(int64_t load) {
    Json reply = co_await Net::instance().call_rpc("market_my_listings");
    if (!_current(load, "mine")) co_return;
    if (!jbool(reply, "ok", true)) {
        UiKit::tell(jstr(reply, "error", t("O mercado não respondeu.")), false);
        co_return;
    }
    size_t shown = 0;
    for (const Json& l : jarr(reply, "listings")) {
        if (shown >= MAX_ROWS) break;
        const std::string item_id = jstr(l, "item_id");
        if (!l.is_object() || item_id.empty()) continue;
        const int64_t id = jint(l, "id", -1);
        const int64_t rarity = jint(l, "rarity", 0);
        const std::string status = jstr(l, "status");
        HBoxContainer* row = _row(item_id, Json::object());
        _icon_label(row, item_id,
                    item_label(item_id, rarity, jint(l, "upgrade", 0), jint(l, "qty", 1)), rarity);
        row->add_child(plain(TextFormat::fill(t("%s cada"), money(jint(l, "unit_price_coins", 0))),
                             9, UiKit::GOLD));
        auto* word = static_cast<Label*>(row->add_child(
            plain(status_word(status), 8, status == "sold" ? UiKit::GREEN : UiKit::MUTED)));
        word->set_name("Status");
        if (status == "open") {
            auto* b = static_cast<Button*>(row->add_child(UiKit::button("Cancelar")));
            b->set_name("Cancel_" + std::to_string(id));
            b->pressed.connect(this, [this, id] { start(_cancel(id)); });
        }
        ++shown;
    }
    if (shown == 0) _line("Você não tem anúncios.");
    const int64_t returned = jint(reply, "returned_to_storage", 0);
    UiKit::tell(returned > 0 ? TextFormat::fill(
                                   t("%d anúncio(s) vencido(s) voltaram para o armazém."), returned)
                             : t("Anúncios vendidos e vencidos dos últimos 7 dias."),
                true);
}

// ---- Requests --------------------------------------------------------------------------------

Task<void> MarketPanel::_buy(int64_t listing_id, int64_t unit_price) {
    if (_busy) co_return;
    _busy = true;
    Json body = Json::object();
    body["listing_id"] = listing_id;
    body["qty"] = 1;
    Json reply = co_await Net::instance().call_rpc("market_buy", std::move(body));
    _busy = false;
    if (_gone()) co_return;
    if (jbool(reply, "ok")) {
        UiKit::tell(TextFormat::fill(t("Comprou %d por %s. O item está na sua mochila."), 1,
                                     money(jint(reply, "paid_coins", unit_price))),
                    true);
    } else {
        UiKit::tell(jstr(reply, "error", t("Não deu para comprar.")), false);
    }
    load();
}

void MarketPanel::_list_item(int64_t inventory_id, LineEdit* qty_field, LineEdit* price_field) {
    const int64_t qty = _typed_qty(qty_field->text());
    const int64_t price = GameData::parse_cash(price_field->text());
    if (qty <= 0 || price <= 0) {
        UiKit::tell(t("Informe a quantidade e o preço por unidade (em cash, ex.: 25)."), false);
        return;
    }
    start(_run_list(inventory_id, qty, price));
}

Task<void> MarketPanel::_run_list(int64_t inventory_id, int64_t qty, int64_t price) {
    if (_busy) co_return;
    _busy = true;
    Json body = Json::object();
    body["inventory_id"] = inventory_id;
    body["qty"] = qty;
    body["unit_price_coins"] = price;
    Json reply = co_await Net::instance().call_rpc("market_sell", std::move(body));
    _busy = false;
    if (_gone()) co_return;
    if (jbool(reply, "ok")) {
        UiKit::tell(TextFormat::fill(t("Anunciado: %d por %s cada, por 7 dias. Quando vender, o "
                                       "dinheiro cai no banco."),
                                     qty, money(price)),
                    true);
    } else {
        UiKit::tell(jstr(reply, "error", t("Não deu para anunciar.")), false);
    }
    load();
}

Task<void> MarketPanel::_reference(std::string item_id, int64_t rarity, LineEdit* price) {
    // The row may be redrawn away while the history is on its way.
    const std::weak_ptr<void> field = price->lifetime().watch();
    Json body = Json::object();
    body["item_id"] = item_id;
    body["rarity"] = rarity;
    Json reply = co_await Net::instance().call_rpc("market_price_history", std::move(body));
    if (_gone() || !jbool(reply, "ok")) co_return;
    const int64_t reference = jint(reply, "reference_coins", 0);
    std::string text =
        TextFormat::fill(t("%s: referência %s"), item_name(item_id), money(reference));
    const Json& last = jarr(reply, "last");
    if (!last.empty()) {
        // Wide enough that no list of server figures can overflow the sum.
        __int128 sum = 0;
        for (const Json& s : last)
            sum += jint(s, "unit_price_coins", 0);
        const auto count = static_cast<int64_t>(last.size());
        text += TextFormat::fill(t(" · últimas %d vendas: média %s"), count,
                                 money(static_cast<int64_t>(sum / count)));
    }
    UiKit::tell(text, true);
    if (!field.expired() && UiKit::trimmed(price->text()).empty() && reference > 0)
        price->set_text(_cash_text(reference));
}

Task<void> MarketPanel::_sell_now(int64_t inventory_id, int64_t qty) {
    if (_busy) co_return;
    _busy = true;
    Json body = Json::object();
    body["npc_id"] = _npc_id;
    body["inventory_id"] = inventory_id;
    body["qty"] = qty;
    Json reply = co_await Net::instance().call_rpc("npc_sell", std::move(body));
    _busy = false;
    if (_gone()) co_return;
    _clear();
    const int64_t load = ++_loads;
    co_await _run_tab(load, _tab);
    if (_gone()) co_return;
    const std::string text = jstr(reply, "text");
    UiKit::tell(text.empty() ? jstr(reply, "error") : text, jbool(reply, "ok"));
}

Task<void> MarketPanel::_cancel(int64_t listing_id) {
    Json body = Json::object();
    body["listing_id"] = listing_id;
    Json reply = co_await Net::instance().call_rpc("market_cancel", std::move(body));
    if (_gone()) co_return;
    if (jbool(reply, "ok")) {
        UiKit::tell(t("Anúncio cancelado: o item voltou para o armazém."), true);
    } else {
        UiKit::tell(jstr(reply, "error"), false);
    }
    load();
}
