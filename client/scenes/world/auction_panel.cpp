/*
 * Shows the auction house as three tabs over one scrolling list: open auctions, the bag's items to
 * put up, and the player's own auctions. Choosing a tab clears the list, numbers the load and
 * starts a coroutine that draws the reply if no newer load or drawing has come in between. Bids
 * and creations are coroutines too; they share one busy flag, and their replies go through the
 * same _show as the lists. After each wait the panel checks that it still stands before it touches
 * its widgets.
 */
#include "client/scenes/world/auction_panel.h"

#include <algorithm>
#include <array>
#include <utility>

#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/records/inventory_entry.h"
#include "client/core/text_format.h"
#include "client/scenes/world/market_panel.h"
#include "client/scenes/world/trade_rows.h"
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

std::string money(int64_t coins) {
    return GameData::format_price(coins);
}

// Players' names are shown as they typed them, within a row's reach.
std::string name_of(const Json& rec, std::string_view key) {
    return UiKit::printable(jstr(rec, key), 60);
}

// Tab ids with their captions. The ids are also what set_tab, load and _show compare against, so
// renaming one means changing those places too.
constexpr std::array<std::pair<std::string_view, std::string_view>, 3> TABS{{
    {"open", "Leilões"},
    {"create", "Leiloar"},
    {"mine", "Meus"},
}};

// Kept untranslated here; the places that show it pass it through t().
constexpr const char* NO_ANSWER = "O Leiloeiro não respondeu.";
// Longest auction length a reply may name; beyond it the figure is nonsense.
constexpr int64_t MAX_DAYS = 3650;

}  // namespace

// ---- Class-level rules -----------------------------------------------------------------------

std::string AuctionPanel::_time_left(int64_t s) {
    if (s <= 0) return t("encerrado");
    // Two units at most, each rounded down: 90000 s reads as 1d 1h and 5400 s as 1h 30min. The
    // larger unit is tested first, so the smaller one stays below 24 hours or 60 minutes.
    if (s >= 86400) return TextFormat::fill(t("%dd %dh"), s / 86400, s % 86400 / 3600);
    if (s >= 3600) return TextFormat::fill(t("%dh %dmin"), s / 3600, s % 3600 / 60);
    // An auction still open never reads as 0 minutes.
    return TextFormat::fill(t("%dmin"), std::max<int64_t>(1, s / 60));
}

// ---- Opening and closing ---------------------------------------------------------------------

AuctionPanel* AuctionPanel::open(Control* parent) {
    if (!parent) return nullptr;
    auto* panel = parent->add<AuctionPanel>();
    panel->set_name("AuctionPanel");
    // Building must come before the first tab is chosen: set_tab ignores an id without a button,
    // and loading clears the list that _build creates.
    panel->_build();
    panel->set_tab("open");
    return panel;
}

// True from the moment closing starts, not only once the node is freed, and also when the panel
// was taken out of the tree by someone else. Coroutines ask this after each wait.
bool AuctionPanel::_gone() const {
    return _closing || is_queued_for_deletion() || !is_inside_tree();
}

void AuctionPanel::_on_key(const InputEvent& e) {
    if (_gone() || !e.is_key_press(Key::ESCAPE)) return;
    // Escape does what the corner "X" does for a panel without a close of its own.
    _closing = true;
    // The closing mark is set before the signal, so a second Escape or a reply arriving during the
    // handlers finds the panel gone. Freeing is queued last, which keeps the panel alive while
    // they run.
    closed.emit();
    queue_free();
}

Button* AuctionPanel::tab_button(std::string_view tab) const {
    auto it = _tabs.find(tab);
    return it == _tabs.end() ? nullptr : it->second;
}

// ---- Building --------------------------------------------------------------------------------

void AuctionPanel::_build() {
    set_anchors_and_offsets_preset(Preset::FULL_RECT);
    set_theme(UiKit::theme());
    MarginContainer* content = UiKit::screen(this);
    auto* col = static_cast<VBoxContainer*>(content->add_child(UiKit::vbox(5)));
    col->set_v_size_flags(SIZE_EXPAND_FILL);

    auto* head = static_cast<HBoxContainer*>(col->add_child(UiKit::hbox(4)));
    head->set_name("Header");
    auto* title = static_cast<Label*>(head->add_child(UiKit::label("Leilão", 12, UiKit::GOLD)));
    title->set_name("AuctionTitle");
    head->add<Control>("TitleGap")->set_custom_minimum_size({8, 0});
    for (const auto& [id, caption] : TABS) {
        auto* b = static_cast<Button*>(head->add_child(UiKit::button(std::string(caption))));
        b->set_font_size(8);
        b->set_name(id == "open" ? "TabOpen" : id == "create" ? "TabCreate" : "TabMine");
        const std::string tab(id);
        // The handler keeps its own copy of the tab id, as the button is pressed long after this
        // loop has ended.
        b->pressed.connect(this, [this, tab] { set_tab(tab); });
        _tabs.emplace(tab, b);
    }
    // This gap takes the free width and so pushes the money line to the right end of the header.
    head->add<Control>("HeaderGap")->set_h_size_flags(SIZE_EXPAND_FILL);
    _money = static_cast<Label*>(head->add_child(TradeRows::plain("", 8, UiKit::GOLD)));
    _money->set_name("MoneyLine");
    head->add_child(UiKit::close_gap());

    auto* scroll = col->add<ScrollArea>();
    scroll->set_name("AuctionList");
    scroll->set_h_size_flags(SIZE_EXPAND_FILL);
    scroll->set_v_size_flags(SIZE_EXPAND_FILL);
    scroll->set_horizontal_mode(ScrollArea::Mode::DISABLED);
    _list = scroll->add<VBoxContainer>();
    _list->set_name("AuctionRows");
    _list->set_h_size_flags(SIZE_EXPAND_FILL);
    _list->add_theme_constant_override("separation", 4);

    // Connected with the panel as owner, so the key handler goes away with it.
    UiRoot::instance().unhandled_input.connect(this, [this](const InputEvent& e) { _on_key(e); });
}

// ---- Tabs and loading ------------------------------------------------------------------------

void AuctionPanel::_mark_tabs() {
    // The current tab's button is the disabled one, which marks it and keeps a second press from
    // loading the same tab again.
    for (const auto& [id, b] : _tabs)
        b->set_disabled(id == _tab);
}

void AuctionPanel::set_tab(std::string_view tab) {
    if (!tab_button(tab)) return;
    _tab = std::string(tab);
    _mark_tabs();
    load();
}

// The list is emptied at once, so rows of the previous tab can't be pressed while the reply is on
// its way. The number identifies this load: if load 3 is still waiting when the tab changes,
// _loads becomes 4 and reply 3 is dropped.
void AuctionPanel::load() {
    TradeRows::clear(_list);
    const int64_t load = ++_loads;
    if (_tab == "create") {
        start(_load_create(load));
    } else {
        start(_load_list(load));
    }
}

void AuctionPanel::_line(const std::string& text) {
    auto* line = static_cast<Label*>(_list->add_child(UiKit::label(text, 9, UiKit::MUTED)));
    line->set_name("EmptyLine");
}

Task<void> AuctionPanel::_load_list(int64_t load) {
    Json reply = co_await Net::instance().call_rpc("auction_list");
    // Only the newest load draws: an older reply would show rows of another moment or tab.
    if (_gone() || load != _loads) co_return;
    _show(reply, NO_ANSWER);
}

// Takes the replies of lists, bids and creations alike. A refused reply only shows its error and
// leaves the rows, the money and the rates as they were.
void AuctionPanel::_show(const Json& reply, const char* fallback) {
    if (!jbool(reply, "ok")) {
        UiKit::tell(jstr(reply, "error", t(fallback)), false);
        return;
    }
    // A figure the reply leaves out keeps its earlier value. The bounds apply to what is sent: a
    // tax of 150 becomes 100.
    if (jhas(reply, "days")) _days = std::clamp<int64_t>(jint(reply, "days", _days), 0, MAX_DAYS);
    if (jhas(reply, "tax_pct"))
        _tax_pct = std::clamp<int64_t>(jint(reply, "tax_pct", _tax_pct), 0, 100);
    // Any answer that tells the money keeps the line true, bids and creations included.
    if (jhas(reply, "carried_coins") || jhas(reply, "bank_coins")) {
        // Each amount falls back to the one already known, so a reply naming only the carried
        // coins does not wipe the bank's figure.
        _carried = std::max<int64_t>(0, jint(reply, "carried_coins", _carried));
        _bank = std::max<int64_t>(0, jint(reply, "bank_coins", _bank));
        _money->set_text(
            TextFormat::fill(t("Mochila: %s · Banco: %s"), money(_carried), money(_bank)));
    }
    const std::string text = jstr(reply, "text");
    if (!text.empty()) UiKit::tell(text, true);
    // A bid's reply may arrive after the player has moved to the create tab. Its money and message
    // are taken, but the offers and the amounts typed there stay.
    if (_tab == "create") return;
    TradeRows::clear(_list);
    // A newer drawing voids any list reply still on its way.
    ++_loads;
    // Only drawn rows count towards the limit, so skipped entries take no place from valid ones.
    // If nothing was drawn, the empty line appears even when the reply held entries.
    size_t shown = 0;
    for (const Json& a : jarr(reply, _tab == "open" ? "open" : "mine")) {
        if (shown >= MAX_ROWS) break;
        if (!a.is_object() || jstr(a, "item_id").empty()) continue;
        _auction_row(a);
        ++shown;
    }
    if (shown == 0)
        _line(_tab == "open" ? "Nenhum leilão aberto na cidade."
                             : "Você não leiloou nem deu lance recentemente.");
}

void AuctionPanel::_auction_row(const Json& a) {
    const int64_t id = jint(a, "id", -1);
    const std::string item_id = jstr(a, "item_id");
    const int64_t rarity = jint(a, "rarity", 0);
    // An auction without a status is treated as open and so gets its time left.
    const std::string status = jstr(a, "status", "open");
    const bool open = status == "open";
    const Json& bid = jget(a, "bid_coins");
    // Whether there is a bid depends on the type of the field, not its value: a missing or null
    // one means no bids, while a 0 would count as a bid.
    const bool has_bid = is_number(bid);
    const int64_t min_bid = jint(a, "min_bid", 0);

    auto* block = static_cast<VBoxContainer*>(_list->add_child(UiKit::vbox(1)));
    block->set_name("Auction_" + std::to_string(id));
    HBoxContainer* row = TradeRows::item_row(block, item_id, Json::object());
    TradeRows::item_text(
        row, MarketPanel::item_label(item_id, rarity, jint(a, "upgrade", 0), jint(a, "qty", 1)),
        rarity);
    if (status == "sold") {
        row->add_child(TradeRows::plain(
            TextFormat::fill(t("vendido por %s"), money(as_int(bid, 0))), 8, UiKit::GREEN));
    } else if (!open) {
        // Any status other than "sold" and "open" ends up here as unsold.
        row->add_child(TradeRows::plain(t("sem lances (voltou ao armazém)"), 8, UiKit::MUTED));
    } else {
        auto* left = static_cast<Label*>(
            row->add_child(TradeRows::plain(_time_left(jint(a, "ends_in_s", 0)), 8, UiKit::MUTED)));
        left->set_name("TimeLeft");
        // The bid field appears only when the player neither leads the auction nor owns it. If
        // both flags are set, the leading mark wins.
        if (jbool(a, "leading")) {
            auto* lead = static_cast<Label*>(
                row->add_child(TradeRows::plain(t("seu lance lidera"), 8, UiKit::GREEN)));
            lead->set_name("Leading");
        } else if (!jbool(a, "mine")) {
            LineEdit* field = TradeRows::amount_field(row, "cash", "Bid_" + std::to_string(id),
                                                      MarketPanel::_cash_text(min_bid), 70);
            auto* b = static_cast<Button*>(row->add_child(UiKit::button("Dar lance")));
            b->set_name("PlaceBid_" + std::to_string(id));
            // The field is read at the press, not now, so the amount typed by then counts. Field
            // and button sit in the same row and are cleared together.
            b->pressed.connect(this, [this, id, field] { _bid(id, field); });
        }
    }

    std::string about = TextFormat::fill(t("Vendedor: %s · "), name_of(a, "seller_name"));
    // The bidder and the number of bids are named only once there is a bid; until then the
    // starting price stands in their place. The minimum is added for open auctions alone, as
    // closed ones take no more bids.
    if (has_bid) {
        about += TextFormat::fill(t("maior lance %s (%s) · %d lance(s)"), money(as_int(bid, 0)),
                                  name_of(a, "bidder_name"), jint(a, "bids", 0));
    } else {
        about +=
            TextFormat::fill(t("lance inicial %s, sem lances"), money(jint(a, "start_coins", 0)));
    }
    if (open) about += TextFormat::fill(t(" · mínimo para cobrir %s"), money(min_bid));
    auto* second = static_cast<Label*>(block->add_child(TradeRows::plain(about, 7, UiKit::MUTED)));
    second->set_name("AuctionAbout");
}

Task<void> AuctionPanel::_load_create(int64_t load) {
    Json reply = co_await Net::instance().call_rpc("inventory_get");
    // The tab is checked besides the load number, because a successful creation switches to "mine"
    // without going through load().
    if (_gone() || load != _loads || _tab != "create") co_return;
    // A reply without "ok" still lists; a refusal or a lost call is no empty bag.
    if (!jbool(reply, "ok", true)) {
        UiKit::tell(jstr(reply, "error", t(NO_ANSWER)), false);
        co_return;
    }
    size_t shown = 0;
    for (const Json& r : jarr(reply, "items")) {
        if (shown >= MAX_ROWS) break;
        const InventoryEntry e(r);
        if (!r.is_object() || !TradeRows::offerable(e)) continue;
        const int64_t inv = e.id();
        // Filled in by offer_row through a reference, so the press handler must be connected after
        // that call to capture the real field.
        LineEdit* qty = nullptr;
        HBoxContainer* row = TradeRows::offer_row(_list, r, qty);
        row->set_name("Offer_" + std::to_string(inv));
        LineEdit* start_bid =
            TradeRows::amount_field(row, "lance inicial", "Start_" + std::to_string(inv), "", 80);
        auto* b = static_cast<Button*>(row->add_child(UiKit::button("Leiloar")));
        b->set_name("Put_" + std::to_string(inv));
        b->pressed.connect(this, [this, inv, qty, start_bid] { _create(inv, qty, start_bid); });
        ++shown;
    }
    if (shown == 0) _line("Nada para leiloar (itens vestidos não aparecem).");
    // Days and tax are the latest figures that an auction reply gave, as the inventory reply here
    // is not read for them.
    UiKit::tell(TextFormat::fill(t("Leilão de %d dias. Quem der o maior lance leva (no armazém); "
                                   "você recebe no banco, menos %d%% para a cidade. Sem lance, o "
                                   "item volta ao seu armazém."),
                                 _days, _tax_pct),
                true);
}

// ---- Requests --------------------------------------------------------------------------------

void AuctionPanel::_bid(int64_t auction_id, LineEdit* field) {
    // An amount that is not positive is answered here with a hint and costs no call to the server.
    const int64_t coins = GameData::parse_cash(field->text());
    if (coins <= 0) {
        UiKit::tell(t("Informe o lance em cash (ex.: 120)."), false);
        return;
    }
    start(_run_bid(auction_id, coins));
}

Task<void> AuctionPanel::_run_bid(int64_t auction_id, int64_t coins) {
    // While a bid or a creation is waiting, a further press of either kind is dropped silently, so
    // a double press can't send two requests.
    if (_busy) co_return;
    _busy = true;
    Json body = Json::object();
    body["auction_id"] = auction_id;
    body["coins"] = coins;
    Json reply = co_await Net::instance().call_rpc("auction_bid", std::move(body));
    // Cleared before the reply is judged, so a refusal or a lost call leaves the buttons usable
    // again.
    _busy = false;
    if (_gone()) co_return;
    // The rows drawn are those of the tab shown now, which may differ from the one the bid was
    // placed on.
    _show(reply, NO_ANSWER);
}

void AuctionPanel::_create(int64_t inventory_id, LineEdit* qty_field, LineEdit* start_field) {
    const int64_t qty = MarketPanel::_typed_qty(qty_field->text());
    const int64_t start_coins = GameData::parse_cash(start_field->text());
    // Both fields must hold a positive amount; one hint covers either mistake.
    if (qty <= 0 || start_coins <= 0) {
        UiKit::tell(t("Informe a quantidade e o lance inicial (em cash, ex.: 50)."), false);
        return;
    }
    start(_run_create(inventory_id, qty, start_coins));
}

Task<void> AuctionPanel::_run_create(int64_t inventory_id, int64_t qty, int64_t start_coins) {
    if (_busy) co_return;
    _busy = true;
    Json body = Json::object();
    body["inventory_id"] = inventory_id;
    body["qty"] = qty;
    body["start_coins"] = start_coins;
    Json reply = co_await Net::instance().call_rpc("auction_create", std::move(body));
    _busy = false;
    if (_gone()) co_return;
    // A refusal is handled before the tab changes, so the player stays among the offers with the
    // typed amounts and can correct them.
    if (!jbool(reply, "ok")) {
        UiKit::tell(jstr(reply, "error", t("Não deu para leiloar.")), false);
        co_return;
    }
    // The reply already lists the player's own auctions, the new one among them.
    _tab = "mine";
    // The tab is switched without set_tab, which would clear the list and ask the server again. It
    // has to be switched before _show, which draws no rows while the tab is "create".
    _mark_tabs();
    _show(reply, NO_ANSWER);
}
