/*
 * Shows a storage and the bag as two grids and turns taps, drops and buttons into server calls.
 * Storage calls go through _send and _call, and their replies through _show, which rebuilds the
 * titles, the grids and the _entries map; nothing is moved locally. Presses carry only an
 * inventory id, which is looked up in _entries and ignored when it is not there. _busy lets one
 * move out at a time, _reload_pending holds back the reload after a discard, and _closing makes
 * late presses, signals and replies do nothing.
 */
#include "client/scenes/world/storage_panel.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/text_format.h"
#include "client/ui/fit_panel.h"
#include "client/ui/item_info.h"
#include "client/ui/qty_popup.h"
#include "engine/ui/button.h"
#include "engine/ui/input_event.h"
#include "engine/ui/center_container.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/label.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/style_box_flat.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/vbox_container.h"

namespace {

std::string t(std::string_view text) {
    return Lang::instance().t(text);
}

// The rows of a reply list, each an object, at most as many as one grid shows.
Json rows_of(const Json& reply, std::string_view key) {
    Json out = Json::array();
    for (const Json& r : jarr(reply, key)) {
        // The cap is tested before each push and rows that are not objects use up no place, so the
        // result never exceeds MAX_CELLS.
        if (static_cast<int64_t>(out.size()) >= ItemGrid::MAX_CELLS) break;
        if (r.is_object()) out.push_back(r);
    }
    return out;
}

int64_t slots_of(const Json& reply, std::string_view key) {
    // A missing or negative count becomes 0 and a huge one MAX_CELLS, which bounds the number of
    // cells a reply can ask for.
    return std::clamp<int64_t>(jint(reply, key, 0), 0, ItemGrid::MAX_CELLS);
}

// Whether a screen opened after this one stands beside it in the parent (it takes the Escape).
bool covered_by_later_screen(const Node* self) {
    const Node* p = self->parent();
    if (!p) return false;
    // Children are walked from the last one back: meeting this panel first means no screen was
    // added after it. A screen already queued for deletion does not count, so it cannot swallow an
    // Escape.
    for (auto it = p->children().rbegin(); it != p->children().rend(); ++it) {
        if (it->get() == self) return false;
        if (!(*it)->is_queued_for_deletion() && dynamic_cast<const ScreenPanel*>(it->get()))
            return true;
    }
    return false;
}

}  // namespace

StoragePanel::Kind StoragePanel::kind_of(std::string_view id) {
    if (!id.starts_with(HOUSE_PREFIX)) return Kind::WAREHOUSE;
    // "house:w3" leaves "w3" and is a worker; "house:main" and "house:r2" leave "main" and "r2"
    // and are chests. An id without the prefix has already returned as a warehouse.
    return id.substr(HOUSE_PREFIX.size()).starts_with("w") ? Kind::WORKER : Kind::HOUSE_CHEST;
}

StoragePanel* StoragePanel::open(Node* parent, const std::string& storage_id) {
    if (!parent) return nullptr;
    auto* panel = parent->add<StoragePanel>();
    panel->set_name("StoragePanel");
    // The id and the kind must be set before _build and _body run: the title is chosen by the
    // kind, and the id goes into the request.
    panel->_id = storage_id;
    panel->_kind = kind_of(storage_id);
    panel->_build();
    // This load set no busy flag, so it passes false and leaves the flag of a move made meanwhile
    // alone.
    panel->_send("storage_get", panel->_body(), false);
    return panel;
}

Json StoragePanel::_body() const {
    Json body = Json::object();
    body["npc_id"] = _id;
    return body;
}

void StoragePanel::_build() {
    set_anchors_and_offsets_preset(Preset::FULL_RECT);
    set_theme(UiKit::theme());
    set_mouse_filter(MouseFilter::STOP);
    const Vec2 window = UiRoot::instance().screen_size();
    // A share of the screen up to a fixed limit: 800 x 600 gives 720 x 492, while 1920 x 1080
    // would give 1728 x 885.6 and is cut to 820 x 540.
    VBoxContainer* body = UiKit::window_card(this, {std::min(window.x * WIDTH_SHARE, MAX_BOX.x),
                                                    std::min(window.y * HEIGHT_SHARE, MAX_BOX.y)});

    const char* title = _kind == Kind::WAREHOUSE     ? "Armazém pessoal"
                        : _kind == Kind::HOUSE_CHEST ? "Baú da casa"
                                                     : "Inventário do funcionário";
    _header = ItemGrid::header(body, t(title), [this] { _close(); });
    _header.close->set_name("Close");

    auto* row = static_cast<HBoxContainer*>(body->add_child(UiKit::hbox(6)));
    _take_all = static_cast<Button*>(row->add_child(UiKit::button("Pegar tudo")));
    _take_all->set_name("TakeAll");
    _take_all->pressed.connect(this, [this] { take_all(); });
    _deposit_all = static_cast<Button*>(row->add_child(UiKit::button("Guardar tudo")));
    _deposit_all->set_name("DepositAll");
    _deposit_all->pressed.connect(this, [this] { deposit_all(); });
    _bank_line = static_cast<Label*>(row->add_child(UiKit::label("", 9, UiKit::MUTED)));
    _bank_line->set_name("BankLine");
    // The text set later is already translated and filled with numbers, so the label must not look
    // it up again. The grid titles and the report's lines follow the same rule.
    _bank_line->set_auto_translate(false);

    auto* columns = static_cast<HBoxContainer*>(body->add_child(UiKit::hbox(10)));
    columns->set_v_size_flags(SIZE_EXPAND_FILL);
    _store = ItemGrid::column(columns, COLUMNS);
    _store.title->set_name("StoreTitle");
    _store.title->set_auto_translate(false);
    _store.grid->set_name("StoreGrid");
    _bag = ItemGrid::column(columns, COLUMNS);
    _bag.title->set_name("BagTitle");
    _bag.title->set_auto_translate(false);
    _bag.grid->set_name("BagGrid");

    // A discard is answered by the bag's pushes; the contents are asked for once that answer
    // is in, since a reload sent with the discard would describe the bag before it.
    Net& net = Net::instance();
    net.inventory_changed.connect(this, [this] { _reload_after_discard(); });
    net.system_message.connect(
        this, [this](bool, const std::string&, const std::string&) { _reload_after_discard(); });
    UiRoot::instance().unhandled_input.connect(this, [this](const InputEvent& e) { _on_key(e); });
}

// Does nothing while a later screen stands over this one, as that screen takes the key. Otherwise
// it closes the topmost overlay, and the panel itself only when no overlay is left.
void StoragePanel::_on_key(const InputEvent& e) {
    if (_closing || !e.is_key_press(Key::ESCAPE) || covered_by_later_screen(this)) return;
    // One Escape closes one thing: a chooser, an action sheet or the report over the grids
    // goes before the panel.
    for (auto it = children().rbegin(); it != children().rend(); ++it) {
        Node* over = it->get();
        // A freed overlay stays in the child list until its deletion is carried out. Without this
        // test, and the one for closed choosers, a quick second Escape would be spent on something
        // already gone.
        if (over->is_queued_for_deletion()) continue;
        if (auto* chooser = dynamic_cast<QtyPopup*>(over)) {
            if (chooser->closed()) continue;
            chooser->cancel();
            return;
        }
        // These overlays are found by node name alone; _open_report sets "Report", so a rename
        // there must be repeated here and in report().
        if (over->name() == "ActionSheet" || over->name() == "Report") {
            over->queue_free();
            return;
        }
    }
    _close();
}

// ---- Presses ---------------------------------------------------------------------------------

void StoragePanel::tap_store(int64_t inventory_id) {
    // Storage entries have no action sheet: a tap goes straight to the move, since only bag stacks
    // can be thrown away from here.
    _offer_move(inventory_id, "bag");
}

// A single unit moves at once, and an entry without a quantity counts as one. A stack first offers
// a choice between transferring and throwing away, and each choice then asks for the amount.
void StoragePanel::tap_bag(int64_t inventory_id) {
    auto it = _entries.find(inventory_id);
    if (it == _entries.end() || _closing) return;
    const Json& entry = it->second;
    const int64_t qty = jint(entry, "qty", 1);
    if (qty <= 1) {
        _move(inventory_id, "storage", 0);
        return;
    }
    // The actions run later, when a reply may have cleared _entries, so they capture copies and
    // the id, never a reference to the entry. _offer_move looks the id up afresh and drops it if
    // the entry has gone.
    const std::string item_id = jstr(entry, "item_id");
    std::vector<QtyPopup::Action> actions;
    actions.push_back({"Transferir", [this, inventory_id] { _offer_move(inventory_id, "storage"); },
                       "btn_guardar_tudo"});
    actions.push_back({"Jogar fora",
                       [this, inventory_id, item_id, qty] {
                           QtyPopup::ask(
                               this, item_id, qty, t("Jogar fora quantos?"),
                               [this, inventory_id](int64_t n) { _discard(inventory_id, n); });
                       },
                       "btn_lixeira"});
    QtyPopup::actions(this, item_id, qty, std::move(actions));
}

void StoragePanel::drop_on(std::string_view to, const Json& payload) {
    if (!payload.is_object()) return;
    // A drop on the grid it came from is refused by the grid itself.
    _offer_move(jint(payload, "inventory_id", 0), to);
}

void StoragePanel::_offer_move(int64_t inventory_id, std::string_view to) {
    auto it = _entries.find(inventory_id);
    if (it == _entries.end() || _closing) return;
    const int64_t qty = jint(it->second, "qty", 1);
    if (qty <= 1) {
        _move(inventory_id, std::string(to), 0);
        return;
    }
    // The prompt outlives this call, so the target is copied into a string; the view could point
    // at text that no longer exists when the player answers.
    QtyPopup::ask(
        this, jstr(it->second, "item_id"), qty, t("Transferir quantos?"),
        [this, inventory_id, to = std::string(to)](int64_t n) { _move(inventory_id, to, n); });
}

void StoragePanel::_move(int64_t inventory_id, std::string to, int64_t qty) {
    // Set before the call goes out and cleared by its reply in _call, the flag drops a second
    // press made in between. The two bulk buttons share it, so they cannot overlap a single move
    // either.
    if (_busy || _closing) return;
    _busy = true;
    Json body = _body();
    body["inventory_id"] = inventory_id;
    body["to"] = std::move(to);
    // Zero means no amount was asked, as for a single unit, and the field is left out. Answering 5
    // for a stack of 12 sends qty 5.
    if (qty > 0) body["qty"] = qty;
    _send("storage_move", std::move(body), true);
}

void StoragePanel::take_all() {
    if (_busy || _closing) return;
    _busy = true;
    _send("storage_take_all", _body(), true);
}

void StoragePanel::deposit_all() {
    if (_busy || _closing) return;
    _busy = true;
    _send("storage_deposit_all", _body(), true);
}

// Does not go through _send, so no reply of its own reaches _show. The pending flag is what later
// brings the grids up to date.
void StoragePanel::_discard(int64_t inventory_id, int64_t qty) {
    if (_closing) return;
    Net::instance().send_discard(inventory_id, qty);
    _reload_pending = true;
}

void StoragePanel::_reload_after_discard() {
    if (!_reload_pending || _closing) return;
    // Cleared before the request, so when one discard brings both an inventory push and a system
    // message, only the first of them asks for the contents.
    _reload_pending = false;
    _send("storage_get", _body(), false);
}

// ---- Replies ---------------------------------------------------------------------------------

void StoragePanel::_send(std::string id, Json body, bool clears_busy) {
    start(_call(std::move(id), std::move(body), clears_busy));
}

// The id and the body are taken by value because the coroutine must still own them after it
// suspends.
Task<void> StoragePanel::_call(std::string id, Json body, bool clears_busy) {
    const Json reply = co_await Net::instance().call_rpc(std::move(id), std::move(body));
    // The panel may have been closed or taken out of the tree during the wait; the reply is then
    // dropped before any widget is touched.
    if (_closing || !is_inside_tree()) co_return;
    // Only the press that set the flag ends it: a load that crosses a pending move must not
    // let a second move out before the first is answered.
    if (clears_busy) _busy = false;
    _show(reply);
}

// A failed reply only shows its error: the grids, the titles and _entries keep the last good
// state, and changed is not emitted.
void StoragePanel::_show(const Json& reply) {
    if (!jbool(reply, "ok")) {
        std::string error = jstr(reply, "error");
        if (error.empty()) error = t("O armazém não abriu.");
        UiKit::tell(error, false);
        return;
    }
    const Json store = rows_of(reply, "storage");
    const Json bag = rows_of(reply, "bag");
    const int64_t store_slots = slots_of(reply, "storage_slots");
    const int64_t bag_slots = slots_of(reply, "bag_slots");
    const char* store_title = _kind == Kind::WAREHOUSE     ? "Armazém %d/%d"
                              : _kind == Kind::HOUSE_CHEST ? "Baú %d/%d"
                                                           : "Funcionário %d/%d";
    // The first number counts the rows kept by rows_of: 3 rows in 5 slots read "Armazém 3/5" for a
    // warehouse.
    _store.title->set_text(
        TextFormat::fill(t(store_title), static_cast<int64_t>(store.size()), store_slots));
    // For chests and workers the bank line keeps the empty text it was built with.
    if (_kind == Kind::WAREHOUSE) {
        const std::string realm = jstr(reply, "realm") == "sandbox" ? t(" (sandbox)") : "";
        _bank_line->set_text(TextFormat::fill(t("  Banco%s: %s"), realm,
                                              GameData::format_price(jint(reply, "bank_coins"))));
    }
    _bag.title->set_text(
        TextFormat::fill(t("Mochila %d/%d"), static_cast<int64_t>(bag.size()), bag_slots));

    // Refilled before the grids, so a tap on a new cell finds its entry. Since emplace keeps the
    // first value for a key, an id present in both lists stays with its storage row.
    _entries.clear();
    for (const Json* list : {&store, &bag})
        for (const Json& r : *list)
            _entries.emplace(jint(r, "id", 0), r);

    ItemGrid::fill(
        _store.grid, store, store_slots, CELL, [this](int64_t id) { tap_store(id); },
        std::string(ItemGrid::STORE), [this](const Json& p) { drop_on("storage", p); });
    ItemGrid::fill(
        _bag.grid, bag, bag_slots, CELL, [this](int64_t id) { tap_bag(id); },
        std::string(ItemGrid::BAG), [this](const Json& p) { drop_on("bag", p); });

    ItemGrid::name_move_cells(_store.grid, "StoreCell%d");
    ItemGrid::name_move_cells(_bag.grid, "BagCell%d");

    if (const std::string text = jstr(reply, "text"); !text.empty()) UiKit::tell(text, true);
    if (const Json& report = jget(reply, "report"); report.is_object()) _open_report(report);
    // Emitted last, so a listener already finds the new titles, entries and report in place.
    changed.emit();
}

// ---- Production report -----------------------------------------------------------------------

void StoragePanel::_open_report(const Json& report) {
    // The old report is only queued for deletion and may stand beside the new one for a while;
    // report() skips queued nodes and so returns the new one.
    if (Control* old = this->report()) old->queue_free();
    auto* veil = add<Control>();
    veil->set_name("Report");
    veil->set_anchors_and_offsets_preset(Preset::FULL_RECT);
    // The veil takes the presses that miss the box, so the grids beneath cannot be used while the
    // report is up. The centring container ignores the mouse to let those presses through to the
    // veil.
    veil->set_mouse_filter(MouseFilter::STOP);
    UiKit::dim(veil);
    auto* centre = veil->add<CenterContainer>();
    centre->set_anchors_and_offsets_preset(Preset::FULL_RECT);
    centre->set_mouse_filter(MouseFilter::IGNORE);
    auto* box = static_cast<FitPanel*>(centre->add_child(UiKit::panel()));
    box->set_custom_minimum_size({REPORT_MIN_WIDTH, 0});
    auto* body = static_cast<VBoxContainer*>(box->add_child(UiKit::vbox(6)));
    ItemGrid::Header head =
        ItemGrid::header(body, t("Produção do funcionário"), [veil] { veil->queue_free(); });
    head.close->set_name("Close");
    auto* items = static_cast<Label*>(body->add_child(UiKit::label(
        TextFormat::fill(t("Itens criados: %d"), jint(report, "items", 0)), 10, UiKit::TEXT)));
    items->set_name("Items");
    items->set_auto_translate(false);
    auto* xp = static_cast<Label*>(body->add_child(UiKit::label(
        TextFormat::fill(t("EXP adquirida: %d"), jint(report, "xp", 0)), 10, UiKit::GREEN)));
    xp->set_name("Xp");
    xp->set_auto_translate(false);
    auto* see = static_cast<Button*>(body->add_child(UiKit::primary_button("Ver o baú")));
    see->set_name("SeeChest");
    // Like the report's close button, this only removes the veil: the grids beneath already show
    // the reply that brought the report.
    see->pressed.connect(veil, [veil] { veil->queue_free(); });
}

Control* StoragePanel::report() const {
    for (const auto& c : children()) {
        if (c->name() == "Report" && !c->is_queued_for_deletion())
            return dynamic_cast<Control*>(c.get());
    }
    return nullptr;
}

bool StoragePanel::_close() {
    if (_closing) return true;
    // Set before the signal, so a listener that calls _close again returns at once and closed is
    // emitted a single time.
    _closing = true;
    closed.emit();
    queue_free();
    return true;
}

// Also covers a panel that leaves the tree without _close, for example together with its parent.
// Waiting replies then do nothing, and closed is not emitted on this path.
void StoragePanel::exit_tree() {
    _closing = true;
    Control::exit_tree();
}
