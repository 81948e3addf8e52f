/*
 * Runs the trade window: two offers side by side, a money field, the player's bag and the confirm
 * and cancel buttons. Presses in the bag or on the player's own side edit a local offer list, and
 * the whole list goes to the server together with the typed money. The own and partner sides are
 * not redrawn by the press itself; the next state passed to update replaces the list and redraws
 * both sides and the bag. The bag is fetched once on opening, independently of those states, so
 * either may arrive first. Once finish has run, the finished flag turns later input, states and
 * replies into no-ops.
 */
#include "client/scenes/world/trade_panel.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/records/inventory_entry.h"
#include "client/core/records/trade_state.h"
#include "client/core/text_format.h"
#include "client/ui/fit_panel.h"
#include "client/ui/item_grid.h"
#include "client/ui/item_info.h"
#include "client/ui/ui_kit.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/backdrop.h"
#include "engine/ui/button.h"
#include "engine/ui/center_container.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/scroll_area.h"
#include "engine/ui/style_box_empty.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/vbox_container.h"

namespace {

// Out of the grid at once; freed at the end of the frame, since the press that led here may be
// one of the grid's own buttons.
void empty(Node* grid) {
    // The deferred lambda has an empty body: its capture owns the removed nodes, and they die with
    // it. Shared pointers keep that capture copyable.
    std::vector<std::shared_ptr<Node>> gone;
    while (grid->child_count() > 0)
        gone.push_back(std::shared_ptr<Node>(grid->remove_child(grid->child(0))));
    if (!gone.empty()) SceneTree::instance().defer([gone = std::move(gone)] {});
}

// The default passes through the clamp as well, so no setting leaves the range. With bounds 1 and
// 20, a configured 0 gives 1 and a configured 50 gives 20.
int64_t social_limit(std::string_view key, int64_t def, int64_t lo, int64_t hi) {
    const Json& social = jobj(GameData::instance().protocol, "social");
    return std::clamp<int64_t>(jint(social, key, def), lo, hi);
}

// An item with no name in the game data is shown by its id.
std::string item_name(const std::string& item_id) {
    return UiKit::printable(jstr(GameData::instance().item(item_id), "name", item_id), 120);
}

// Without the item's picture its name stands in the cell.
void add_name_stand_in(Control* cell, const std::string& item_id) {
    if (GameData::instance().item_icon(item_id)) return;
    auto* label =
        static_cast<Label*>(cell->add_child(UiKit::wrapped(item_name(item_id), 6, UiKit::TEXT)));
    label->set_name("NameInCell");
    // The name is data and not a text key, so it must not go through translation.
    label->set_auto_translate(false);
    label->set_horizontal_alignment(HAlign::CENTER);
    label->set_vertical_alignment(VAlign::CENTER);
    label->set_mouse_filter(Control::MouseFilter::IGNORE);
    label->set_clip_contents(true);
}

void add_qty_badge(Control* cell, int64_t qty) {
    // A single item carries no badge, and neither does a zero or negative quantity.
    if (qty <= 1) return;
    auto badge = UiKit::label(TextFormat::fill("%d", qty), 7, ItemGrid::QTY_COLOR);
    badge->set_name("Qty");
    badge->set_auto_translate(false);
    badge->set_outline(3, ItemGrid::QTY_OUTLINE);
    badge->set_horizontal_alignment(HAlign::RIGHT);
    badge->set_vertical_alignment(VAlign::BOTTOM);
    badge->set_mouse_filter(Control::MouseFilter::IGNORE);
    cell->add_child(std::move(badge));
}

// A button without a look of its own, over a cell.
void make_flat(Button* b) {
    // Every listed state needs its own empty box; a state left out would fall back to the theme's
    // look and cover the icon beneath.
    for (const char* state : {"normal", "hover", "pressed", "hover_pressed", "disabled", "focus"})
        b->add_theme_stylebox_override(state, std::make_shared<StyleBoxEmpty>());
}

}  // namespace

int64_t TradePanel::max_rows() {
    // The upper bound equals the number of rows a side draws, so a full offer can be shown whole.
    // The lower bound leaves room for at least one row.
    return social_limit("trade_max_rows", DEFAULT_MAX_ROWS, 1, int64_t(MAX_SHOWN));
}
int64_t TradePanel::cols() {
    return social_limit("trade_cols", DEFAULT_COLS, 1, 20);
}
int64_t TradePanel::slots() {
    // Zero is allowed here, unlike for the columns: the grid then has just the rows its items
    // need.
    return social_limit("trade_slots", DEFAULT_SLOTS, 0, int64_t(MAX_SHOWN));
}

// Returns a cell count that always leaves at least one free cell after the last item and never
// falls below slots. With 4 columns and 8 slots, 3 items need 1 row and get the 8 slots; 8 items
// need (8 + 1 + 3) / 4 = 3 rows and get 12 cells. Raising cols to 1 keeps the division valid.
int64_t TradePanel::cells_for(int64_t items, int64_t cols, int64_t slots) {
    cols = std::max<int64_t>(1, cols);
    items = std::max<int64_t>(0, items);
    const int64_t rows = (items + 1 + cols - 1) / cols;
    return std::max(slots, rows * cols);
}

TradePanel* TradePanel::open(Node* parent) {
    if (!parent) return nullptr;
    auto* panel = parent->add<TradePanel>();
    panel->set_name("TradePanel");
    panel->_build();
    // The fetch starts after the build because its reply is drawn into the bag grid and the status
    // line.
    panel->start(panel->_fetch_bag());
    return panel;
}

void TradePanel::_build() {
    set_theme(UiKit::theme());
    set_anchors_and_offsets_preset(Preset::FULL_RECT);
    // The veil takes every press: the world cannot be tapped while trading.
    UiKit::dim(this, 0.6f);
    auto* centre = add<CenterContainer>();
    centre->set_anchors_and_offsets_preset(Preset::FULL_RECT);
    // This container spans the whole window, so it lets presses beside the box through to the
    // veil.
    centre->set_mouse_filter(MouseFilter::IGNORE);
    auto* box = static_cast<Control*>(centre->add_child(UiKit::panel()));
    box->set_custom_minimum_size({MIN_W, 0});
    auto* col = static_cast<VBoxContainer*>(box->add_child(UiKit::vbox(6)));
    Lang& lang = Lang::instance();

    _title = static_cast<Label*>(col->add_child(UiKit::label("", 11, UiKit::GOLD)));
    _title->set_name("TradeTitle");
    // It holds a player's name.
    _title->set_auto_translate(false);

    auto* sides = static_cast<HBoxContainer*>(col->add_child(UiKit::hbox(10)));
    _mine = _side(sides, "Você oferece");
    _theirs = _side(sides, "Ele(a) oferece");

    auto* money_row = static_cast<HBoxContainer*>(col->add_child(UiKit::hbox()));
    money_row->add_child(UiKit::label("Dinheiro (cash):"));
    _money = static_cast<LineEdit*>(money_row->add_child(UiKit::line_edit("0")));
    _money->set_name("TradeMoney");
    _money->set_custom_minimum_size({MONEY_W, 0});
    _money->text_submitted.connect(this, [this](const std::string&) { send_offer(); });
    // Leaving the field sends as well, so an amount typed without Enter still reaches the offer.
    _money->focus_exited.connect(this, [this] {
        if (!_finished) send_offer();
    });

    col->add_child(UiKit::label("Mochila"));
    auto* scroll = col->add<ScrollArea>();
    scroll->set_name("TradeBag");
    scroll->set_horizontal_mode(ScrollArea::Mode::DISABLED);
    scroll->set_custom_minimum_size({0, BAG_MIN_H});
    _bag_grid = scroll->add<GridContainer>(BAG_COLS);
    _bag_grid->set_name("TradeBagCells");
    _bag_grid->set_separation(GAP, GAP);

    _status = static_cast<Label*>(col->add_child(UiKit::wrapped("")));
    _status->set_name("TradeStatus");
    _status->set_auto_translate(false);

    auto* buttons = static_cast<HBoxContainer*>(col->add_child(UiKit::hbox()));
    _confirm = static_cast<Button*>(buttons->add_child(UiKit::button("")));
    _confirm->set_name("TradeConfirm");
    // Its waiting text names the partner.
    _confirm->set_auto_translate(false);
    _confirm->set_text(lang.t("Confirmar troca"));
    _confirm->add_theme_color_override("font_color", UiKit::GREEN);
    // The press only sends the request. The button changes to its waiting text when a state
    // arrives with the player's own side confirmed.
    _confirm->pressed.connect(this, [] { Net::instance().send_trade_confirm(); });
    _cancel = static_cast<Button*>(buttons->add_child(UiKit::button("Cancelar")));
    _cancel->set_name("TradeCancel");
    // Cancelling does not close the panel here; that is left to finish.
    _cancel->pressed.connect(this, [] { Net::instance().send_trade_cancel(); });
    for (Button* b : {_confirm, _cancel})
        b->set_h_size_flags(SIZE_EXPAND_FILL);

    // Drawing both sides from empty objects gives the grids their free cells and hides the coins
    // and check marks before the first state arrives.
    _draw_side(_mine, Json::object(), true);
    _draw_side(_theirs, Json::object(), false);
    _show_carried();
    // A refused change may come as a red line alone: the confirmation it cleared is asked
    // for again rather than left waiting for a partner who will not see it.
    Net::instance().system_message.connect(this, [this](bool ok, std::string, std::string) {
        // Reacts only to a failure that follows a sent change with no state in between. Clearing
        // the flag makes one change answer to one failure at most.
        if (ok || !_change_sent || _finished) return;
        _change_sent = false;
        _ask_confirm();
    });
}

// Undoes the waiting look that update gives the button.
void TradePanel::_ask_confirm() {
    _confirm->set_disabled(false);
    _confirm->set_text(Lang::instance().t("Confirmar troca"));
}

TradePanel::SideBox TradePanel::_side(Control* parent, const std::string& heading) {
    SideBox box;
    auto* col = static_cast<VBoxContainer*>(parent->add_child(UiKit::vbox(4)));
    col->set_h_size_flags(SIZE_EXPAND_FILL);
    col->add_child(UiKit::label(heading, 10, UiKit::MUTED));
    // The column count is fixed here for the life of the grid, while _draw_side fills up rows with
    // a fresh cols(); the two must agree for the last row to come out full.
    box.grid = col->add<GridContainer>(int(cols()));
    box.grid->set_separation(GAP, GAP);
    box.coins = static_cast<Label*>(col->add_child(UiKit::label("", 10, UiKit::GOLD)));
    box.coins->set_auto_translate(false);
    box.ok = static_cast<Control*>(
        col->add_child(UiKit::checked(UiKit::label("Confirmou", 10, UiKit::GREEN), true)));
    box.ok->set_visible(false);
    return box;
}

// Rebuilds one side from scratch on each call. Only the player's own side gets covers that
// withdraw a row; the partner's cells just show their tooltip.
void TradePanel::_draw_side(SideBox& box, const Json& side_body, bool mine) {
    const TradeSide side(side_body);
    empty(box.grid);
    box.grid->set_name(mine ? "TradeMine" : "TradeTheirs");
    const Json& items = side.items();
    const size_t shown = std::min(items.size(), MAX_SHOWN);
    const int64_t cells = cells_for(int64_t(shown), cols(), slots());
    for (int64_t n = 0; n < cells; ++n) {
        auto* cell = static_cast<PanelContainer*>(box.grid->add_child(UiKit::slot("", CELL)));
        cell->set_name("TradeCell");
        // A malformed row leaves its cell empty, so the rows after it keep their positions.
        if (size_t(n) >= shown || !items[size_t(n)].is_object()) continue;
        const Json& row = items[size_t(n)];
        const std::string item_id = UiKit::printable(jstr(row, "item_id"), 64);
        const int64_t qty = jint(row, "qty", 1);
        const int64_t upgrade = jint(row, "upgrade", 0);
        // Quantity 3 with upgrade 2 ends in "×3 +2"; an upgrade of 0 adds nothing.
        const std::string tip =
            TextFormat::fill("%s ×%d%s", item_name(item_id), qty,
                             upgrade > 0 ? TextFormat::fill(" +%d", upgrade) : std::string());
        cell->set_name("TradeCell_" + item_id);
        auto icon = GameData::instance().icon_rect(item_id, ICON);
        icon->set_tooltip_text(tip);
        if (mine) icon->set_mouse_filter(MouseFilter::IGNORE);
        cell->add_child(std::move(icon));
        add_name_stand_in(cell, item_id);
        add_qty_badge(cell, qty);
        if (!mine) continue;
        // Added last so that it lies over icon, name and badge and takes the press for the whole
        // cell. It repeats the tooltip because the icon below ignores the mouse.
        auto* cover = static_cast<Button*>(cell->add_child(std::make_unique<Button>("")));
        cover->set_name("TradeWithdraw");
        make_flat(cover);
        cover->set_tooltip_text(tip);
        // The id is copied into the handler, since the row belongs to a body that may be gone by
        // the time of the press.
        const int64_t id = jint(row, "inventory_id", 0);
        cover->pressed.connect(this, [this, id] { withdraw(id); });
    }
    const int64_t coins = side.coins();
    box.coins->set_visible(coins > 0);
    box.coins->set_text(coins > 0 ? GameData::format_price(coins) : std::string());
    box.ok->set_visible(side.ok());
}

void TradePanel::_draw_bag() {
    empty(_bag_grid);
    size_t shown = 0;
    for (const Json& rec : _bag) {
        const InventoryEntry row(rec);
        const int64_t id = row.id();
        const bool offered = std::any_of(_offer.begin(), _offer.end(),
                                         [id](const Offer& o) { return o.inventory_id == id; });
        // An offered row disappears from the bag as a whole, whatever quantity the offer holds.
        // Matching goes by inventory id, so two stacks of the same item stay apart.
        if (offered) continue;
        if (++shown > MAX_SHOWN) break;
        const std::string item_id = UiKit::printable(row.item_id(), 64);
        auto* b = static_cast<Button*>(_bag_grid->add_child(std::make_unique<Button>("")));
        b->set_name("TradeBag_" + item_id);
        b->set_custom_minimum_size({BAG_CELL, BAG_CELL});
        b->set_icon(GameData::instance().item_icon(item_id));
        b->set_expand_icon(true);
        b->set_tooltip_text(TextFormat::fill("%s ×%d", item_name(item_id), row.qty()));
        b->pressed.connect(this, [this, id] { offer_bag_row(id); });
        if (!GameData::instance().item_icon(item_id)) {
            auto name = UiKit::wrapped(item_name(item_id), 6, UiKit::TEXT);
            name->set_name("NameInCell");
            name->set_auto_translate(false);
            name->set_horizontal_alignment(HAlign::CENTER);
            name->set_vertical_alignment(VAlign::CENTER);
            name->set_mouse_filter(MouseFilter::IGNORE);
            name->set_clip_contents(true);
            // Anchors stretch the name over the button, and ignoring the mouse leaves the press to
            // the button.
            name->set_anchors_and_offsets_preset(Preset::FULL_RECT);
            b->add_child(std::move(name));
        }
    }
    _show_carried();
}

// A bag error takes precedence over the carried amount. Both branches set the colour because the
// same label serves for errors and plain text.
void TradePanel::_show_carried() {
    if (!_status) return;
    if (!_bag_error.empty()) {
        _status->set_text(_bag_error);
        _status->add_theme_color_override("font_color", UiKit::RED);
        return;
    }
    _status->add_theme_color_override("font_color", UiKit::MUTED);
    _status->set_text(
        TextFormat::fill(Lang::instance().t("Na mochila: %s"), GameData::format_price(_carried)));
}

void TradePanel::update(const Json& data) {
    if (_finished) return;
    // Any state answers the pending change, so a later failure message no longer touches the
    // confirm button.
    _change_sent = false;
    const TradeState state(data);
    Lang& lang = Lang::instance();
    _partner = UiKit::printable(state.with(), 60);
    _title->set_text(TextFormat::fill(lang.t("Troca com %s"), _partner));
    // The received state replaces the local list, so a row added here but absent from the state
    // drops out again. The money field is left as typed.
    _offer.clear();
    const Json mine = data.is_object() ? jobj(data, "mine") : Json::object();
    for (const Json& row : TradeSide(mine).items()) {
        if (!row.is_object()) continue;
        if (_offer.size() >= MAX_SHOWN) break;
        _offer.push_back({jint(row, "inventory_id", 0), jstr(row, "item_id"), jint(row, "qty", 1)});
    }
    _draw_side(_mine, mine, true);
    _draw_side(_theirs, data.is_object() ? jobj(data, "theirs") : Json::object(), false);
    if (state.mine().ok()) {
        _confirm->set_disabled(true);
        _confirm->set_text(TextFormat::fill(lang.t("Aguardando %s…"), _partner));
    } else {
        _ask_confirm();
    }
    // Must follow the refill of the offer list, which decides the rows the bag leaves out.
    _draw_bag();
}

void TradePanel::offer_bag_row(int64_t inventory_id) {
    if (_finished) return;
    // Counts the local list, including rows the server has not answered yet. Returning here keeps
    // the limit message, which _show_carried would overwrite.
    if (int64_t(_offer.size()) >= max_rows()) {
        _status->add_theme_color_override("font_color", UiKit::MUTED);
        _status->set_text(
            TextFormat::fill(Lang::instance().t("No máximo %d itens por troca."), max_rows()));
        return;
    }
    const bool offered = std::any_of(_offer.begin(), _offer.end(), [inventory_id](const Offer& o) {
        return o.inventory_id == inventory_id;
    });
    // The bag button stays until the next redraw, so a second press on it can arrive; the row is
    // not added twice.
    if (!offered) {
        for (const Json& rec : _bag) {
            const InventoryEntry row(rec);
            if (row.id() != inventory_id) continue;
            // The whole stack is offered.
            _offer.push_back({inventory_id, row.item_id(), row.qty()});
            send_offer();
            break;
        }
    }
    _show_carried();
}

void TradePanel::withdraw(int64_t inventory_id) {
    if (_finished) return;
    const auto before = _offer.size();
    std::erase_if(_offer,
                  [inventory_id](const Offer& o) { return o.inventory_id == inventory_id; });
    // A repeated press before the redraw finds nothing to remove and sends nothing.
    if (_offer.size() != before) send_offer();
}

// Sends the complete offer each time, not the difference, with the money read from the field at
// that moment.
void TradePanel::send_offer() {
    if (_finished) return;
    std::vector<std::pair<int64_t, int64_t>> items;
    items.reserve(_offer.size());
    for (const Offer& o : _offer)
        items.emplace_back(o.inventory_id, o.qty);
    Net::instance().send_trade_offer(items, GameData::parse_cash(_money ? _money->text() : ""));
    _change_sent = true;
}

Task<void> TradePanel::_fetch_bag() {
    const Json reply = co_await Net::instance().call_rpc("inventory_get");
    // The task goes with the panel; a reply after the trade ended changes nothing.
    if (_finished) co_return;
    _bag = Json::array();
    _carried = 0;
    // A reply without "ok" counts as a success; the error branch needs both a false "ok" and an
    // "error" key.
    if (!jbool(reply, "ok", true) && jhas(reply, "error")) {
        _bag_error = jstr(reply, "error");
        if (_bag_error.empty())
            _bag_error = Lang::instance().t("Não foi possível abrir a mochila.");
        _bag_error = UiKit::printable(_bag_error, 200);
    } else {
        _bag_error.clear();
        for (const Json& rec : jarr(reply, "items")) {
            // Malformed records and items located outside the bag are left out, so they cannot be
            // offered.
            if (!rec.is_object() || InventoryEntry(rec).location() != "bag") continue;
            if (_bag.size() >= MAX_SHOWN) break;
            _bag.push_back(rec);
        }
        _carried = std::max<int64_t>(0, jint(reply, "carried_coins", 0));
    }
    // Runs after a failure too, to show the error. If a state came first, its offered rows are
    // already left out.
    _draw_bag();
}

void TradePanel::finish() {
    if (_finished) return;
    // Set before the signal, so a listener that calls finish again returns at once. The panel is
    // queued for freeing only after the listeners have run.
    _finished = true;
    closed.emit();
    queue_free();
}
