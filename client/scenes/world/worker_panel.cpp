/*
 * Builds and runs the window in which a player gives a room's worker production orders and trades
 * items with its storage. Two sources feed it: the house record held by Net, which gives the
 * room's workshop, queue and running state, and the storage replies, which give the rows of the
 * two item grids. House actions leave through send and show their effect when house_changed or
 * system_message fires; storage moves go through _call, whose reply reaches _show and ends in a
 * redraw. The recipe lines need both sources, since they compare a recipe's inputs with the stored
 * rows. _busy holds back a second move while one is pending, and _closing stops requests and
 * drawing once the window is on its way out.
 */
#include "client/scenes/world/worker_panel.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/text_format.h"
#include "client/scenes/world/house_geo.h"
#include "client/ui/item_info.h"
#include "client/ui/qty_popup.h"
#include "engine/ui/button.h"
#include "engine/ui/center_container.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/label.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/scroll_area.h"
#include "engine/ui/style_box_flat.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/vbox_container.h"

namespace {

std::string t(std::string_view text) {
    return Lang::instance().t(text);
}

// An item without a name in the data shows its raw id, untranslated, so a line is not left blank.
std::string item_name(const std::string& id) {
    const std::string name = jstr(GameData::instance().item(id), "name");
    return name.empty() ? id : t(name);
}

// Gives a reference into the game data, or a shared empty object for an empty or unknown id, so
// callers test the result with empty(). The search is linear and the first recipe with the id
// wins.
const Json& recipe_of(const std::string& id) {
    static const Json none = Json::object();
    if (id.empty()) return none;
    for (const Json& r : GameData::instance().recipes)
        if (r.is_object() && jstr(r, "id") == id) return r;
    return none;
}

// Reads the item id from the first element of "output"; any other shape gives "". With ["plank",
// 2] the result is "plank".
std::string output_of(const Json& recipe) {
    const Json& out = jget(recipe, "output");
    return out.is_array() && !out.empty() && out[0].is_string() ? out[0].get<std::string>() : "";
}

const Json& settings() {
    return jobj(GameData::instance().housing, "worker");
}

// Copies the object rows of a reply list and skips entries of other types. The copy stops at
// ItemGrid::MAX_CELLS, so an overlong reply cannot ask for more cells than a grid may have.
Json rows_of(const Json& reply, std::string_view key) {
    Json out = Json::array();
    for (const Json& r : jarr(reply, key)) {
        if (static_cast<int64_t>(out.size()) >= ItemGrid::MAX_CELLS) break;
        if (r.is_object()) out.push_back(r);
    }
    return out;
}

// The text arrives already translated or composed with numbers, so the label's own translation is
// switched off.
Label* add_label(Node* to, std::string text, Color color, float size = 8, bool wrapped = false) {
    auto made = wrapped ? UiKit::wrapped(std::move(text), size, color)
                        : UiKit::label(std::move(text), size, color);
    auto* l = static_cast<Label*>(to->add_child(std::move(made)));
    l->set_auto_translate(false);
    return l;
}

// Clears a box that is about to be refilled. Freeing is queued because the press that causes a
// redraw may come from a button inside this very box, which has to outlive its own handler. The
// children are therefore still there in the second loop, and hiding them keeps the old lines from
// showing beside the new ones.
void empty_out(Node* box) {
    for (auto& child : box->children())
        child->queue_free();
    for (auto& child : box->children())
        if (auto* c = dynamic_cast<Control*>(child.get())) c->hide();
}

}  // namespace

// Creates the panel under parent, which owns it, and returns null without a parent. The order
// matters: the storage id needs the room, _build makes the labels and grids that send and redraw
// write to, and the first redraw shows what the house record already holds while both requests are
// under way.
WorkerPanel* WorkerPanel::open(Node* parent, int room) {
    if (!parent) return nullptr;
    auto* panel = parent->add<WorkerPanel>();
    panel->set_name("WorkerPanel");
    // Later code casts _room to size_t for indexing, so it must not be negative; a room of -3
    // becomes 0, and the storage id then reads "house:w0".
    panel->_room = std::clamp(room, 0, HouseGeo::ROOMS - 1);
    panel->_storage_id = TextFormat::fill("house:w%d", static_cast<int64_t>(panel->_room));
    panel->_build();
    panel->send(Json{{"a", "state"}});
    panel->_load();
    panel->redraw();
    return panel;
}

// The part common to all storage requests: it names this room's worker storage. _move adds its own
// fields to it.
Json WorkerPanel::_body() const {
    Json body = Json::object();
    body["npc_id"] = _storage_id;
    return body;
}

// Builds the fixed frame once: recipes, detail and queue on the left, the two item grids on the
// right. The redraws replace the contents of the boxes kept in _recipes, _detail and _queue, not
// the boxes themselves.
void WorkerPanel::_build() {
    set_anchors_and_offsets_preset(Preset::FULL_RECT);
    set_theme(UiKit::theme());
    // The root covers the full rectangle and stops the mouse, so clicks beside the card do not
    // reach what lies behind it.
    set_mouse_filter(MouseFilter::STOP);
    const Vec2 window = UiRoot::instance().screen_size();
    const float height = std::min(window.y * HEIGHT_SHARE, MAX_BOX.y);
    VBoxContainer* body =
        UiKit::window_card(this, {std::min(window.x * WIDTH_SHARE, MAX_BOX.x), height});
    _header = ItemGrid::header(body, t("Funcionário"), [this] { _close(); });
    _header.close->set_name("Close");
    _header.title->set_name("Title");
    _header.title->set_auto_translate(false);

    auto* scroll = body->add<ScrollArea>();
    scroll->set_name("WorkerScroll");
    scroll->set_horizontal_mode(ScrollArea::Mode::DISABLED);
    // Leaves 110 of the card's height for what stands outside the scroll area, but asks for at
    // least 200: a height of 500 gives 390, one of 300 gives 200 rather than 190.
    scroll->set_custom_minimum_size({0, std::max(200.0f, height - 110.0f)});
    scroll->set_v_size_flags(SIZE_EXPAND_FILL);
    auto* columns = static_cast<HBoxContainer*>(scroll->add_child(UiKit::hbox(12)));
    columns->set_h_size_flags(SIZE_EXPAND_FILL);

    auto* left = static_cast<VBoxContainer*>(columns->add_child(UiKit::vbox(5)));
    left->set_h_size_flags(SIZE_EXPAND_FILL);
    add_label(left, t("O que ele pode produzir"), UiKit::GOLD, 9);
    auto* list_scroll = left->add<ScrollArea>();
    list_scroll->set_horizontal_mode(ScrollArea::Mode::DISABLED);
    list_scroll->set_custom_minimum_size({0, 96});
    _recipes = list_scroll->add<VBoxContainer>();
    _recipes->set_name("Recipes");
    _recipes->set_h_size_flags(SIZE_EXPAND_FILL);
    _detail = static_cast<VBoxContainer*>(left->add_child(UiKit::vbox(3)));
    _detail->set_name("Detail");
    add_label(left, t("Fila de produção"), UiKit::GOLD, 9);
    _queue = static_cast<VBoxContainer*>(left->add_child(UiKit::vbox(3)));
    _queue->set_name("Queue");
    auto* play_row = static_cast<HBoxContainer*>(left->add_child(UiKit::hbox(6)));
    _play = static_cast<Button*>(play_row->add_child(UiKit::primary_button(t("Produzir"), 130)));
    _play->set_name("Play");
    _play->set_auto_translate(false);
    _play->pressed.connect(this, [this] { toggle_play(); });
    // _state tells what the worker is doing, from the house record; _status, at the foot of the
    // card, tells how the latest request went.
    _state = add_label(play_row, "", UiKit::MUTED, 8, true);
    _state->set_name("State");
    _state->set_h_size_flags(SIZE_EXPAND_FILL);

    auto* right = static_cast<VBoxContainer*>(columns->add_child(UiKit::vbox(5)));
    _store = ItemGrid::column(right, COLUMNS);
    _store.title->set_name("StoreTitle");
    _store.title->set_auto_translate(false);
    _store.grid->set_name("StoreGrid");
    _take_all =
        static_cast<Button*>(right->add_child(UiKit::button(t("Pegar tudo do funcionário"))));
    _take_all->set_name("TakeAll");
    _take_all->set_auto_translate(false);
    _take_all->pressed.connect(this, [this] { take_all(); });
    _bag = ItemGrid::column(right, COLUMNS);
    _bag.title->set_name("BagTitle");
    _bag.title->set_auto_translate(false);
    _bag.grid->set_name("BagGrid");

    _status = add_label(body, "", UiKit::MUTED, 8, true);
    _status->set_name("Status");

    Net& net = Net::instance();
    net.house_changed.connect(this, [this] { redraw(); });
    // A server message may follow a change in the storage, so the rows are fetched again after
    // each one, whether it reports success or failure.
    net.system_message.connect(this, [this](bool ok, const std::string& text, const std::string&) {
        _set_status(Lang::instance().server(text), ok ? UiKit::GREEN : UiKit::RED);
        _load();
    });
}

void WorkerPanel::_set_status(const std::string& text, Color color) {
    _status->set_text(text);
    _status->add_theme_color_override("font_color", color);
}

// Sends a house action without waiting for a result. The dots stand in the status line until a
// message or a storage reply writes over them. _status must exist, so this may run only after
// _build.
void WorkerPanel::send(const Json& action) {
    _set_status("...", UiKit::MUTED);
    Net::instance().send_house_action(action);
}

// ---- The house record ------------------------------------------------------------------------

const Json& WorkerPanel::_workshop() const {
    // The room's "ws" string is looked up through HouseGeo; a room missing from the record, or one
    // without such a string, gives an empty object, which redraw reads as no workshop.
    const Json& rooms = jarr(jobj(Net::instance().house, "data"), "rooms");
    static const Json none = Json::object();
    if (static_cast<size_t>(_room) >= rooms.size()) return none;
    const Json& ws = jget(rooms[size_t(_room)], "ws");
    return ws.is_string() ? HouseGeo::workshop(ws.get<std::string>()) : none;
}

// Gives the worker's entry in the house record, or a JSON null when the room or its worker is
// missing; callers test is_object(). The reference points into Net's record, so fetch it anew for
// each use rather than keeping it.
const Json& WorkerPanel::_worker() const {
    const Json& rooms = jarr(jobj(Net::instance().house, "data"), "rooms");
    static const Json none = Json(nullptr);
    if (static_cast<size_t>(_room) >= rooms.size()) return none;
    const Json& w = jget(rooms[size_t(_room)], "worker");
    return w.is_object() ? w : none;
}

// Sums an item over all its stacks in the last storage reply. A row without "qty" counts as 1 and
// a negative one as 0: stacks of 5, none given and -3 make 6.
int64_t WorkerPanel::stored(std::string_view item_id) const {
    int64_t n = 0;
    for (const Json& r : _store_rows)
        if (jstr(r, "item_id") == item_id) n += std::max<int64_t>(0, jint(r, "qty", 1));
    return n;
}

// ---- Drawing ---------------------------------------------------------------------------------

void WorkerPanel::redraw() {
    // Both signals and replies can lead here, so a closing panel is left as it is.
    if (_closing) return;
    const Json& ws = _workshop();
    const Json& worker = _worker();
    // The two helpers mark absence differently: the workshop by an empty object, the worker by
    // null. Without either there is nothing to order, so Play is disabled and the text says how to
    // hire.
    if (ws.empty() || !worker.is_object()) {
        _header.title->set_text(t("Funcionário"));
        _state->set_text(t("Este workshop não tem funcionário. Contrate pelo telefone da sala."));
        _play->set_disabled(true);
        return;
    }
    _header.title->set_text(
        TextFormat::fill("%s · %s", t(jstr(ws, "worker_title")), t(jstr(ws, "name"))));
    // The room's tier limits which recipes are listed. A missing entry counts as 0, and since an
    // item without a tier counts as 1, such an item is then left out too.
    const Json& tiers = jarr(Net::instance().house, "tiers");
    const int64_t tier =
        static_cast<size_t>(_room) < tiers.size() ? as_int(tiers[size_t(_room)], 0) : 0;
    _draw_recipes(ws, tier);
    _draw_detail();
    _draw_queue(worker);
}

// Lists the recipes made at this workshop's station whose output item is within the room's tier:
// with tier 2, an item of tier 3 is skipped. The chosen recipe carries an arrow, which is why
// select redraws the list.
void WorkerPanel::_draw_recipes(const Json& ws, int64_t tier) {
    empty_out(_recipes);
    const std::string station = jstr(ws, "station");
    for (const Json& r : GameData::instance().recipes) {
        if (!r.is_object() || jstr(r, "station") != station) continue;
        const std::string out = output_of(r);
        if (jint(GameData::instance().item(out), "tier", 1) > tier) continue;
        const std::string id = jstr(r, "id");
        auto* row = static_cast<HBoxContainer*>(_recipes->add_child(UiKit::hbox(4)));
        row->add_child(GameData::instance().icon_rect(out, 22));
        auto* b = static_cast<Button*>(
            row->add_child(UiKit::button((id == _selected ? "▶ " : "") + item_name(out))));
        b->set_name("Recipe_" + id);
        b->set_auto_translate(false);
        b->set_alignment(HAlign::LEFT);
        b->set_h_size_flags(SIZE_EXPAND_FILL);
        // The id is captured by value, as the local string is gone by the time the button is
        // pressed.
        b->pressed.connect(this, [this, id] { select(id); });
    }
}

// Redrawn on its own by change_qty, as the chosen quantity shows nowhere else. It reads _selected,
// _qty and the stored rows, so those must be up to date before the call.
void WorkerPanel::_draw_detail() {
    empty_out(_detail);
    const Json& recipe = recipe_of(_selected);
    if (recipe.empty()) {
        add_label(_detail, t("Escolha um item na lista."), UiKit::MUTED);
        return;
    }
    const std::string out = output_of(recipe);
    // Time per unit is the recipe's own time multiplied by the worker's factor: 30 s with a factor
    // of 2 shows 60 s. The clamps bound the product at 2^30, so odd table values cannot overflow
    // it.
    const int64_t per_unit =
        std::clamp<int64_t>(jint(recipe, "time_s", DEFAULT_TIME_S), 0, 1 << 20) *
        std::clamp<int64_t>(jint(settings(), "time_mult", DEFAULT_TIME_MULT), 0, 1 << 10);
    add_label(_detail,
              TextFormat::fill(t("%s: %d s por unidade (o dobro do seu tempo)"), item_name(out),
                               per_unit),
              UiKit::TEXT);
    for (const Json& input : jarr(recipe, "inputs")) {
        // An input is a pair of item id and amount; entries of another shape are passed over.
        if (!input.is_array() || input.size() < 2 || !input[0].is_string()) continue;
        const std::string item = input[0].get<std::string>();
        // The need covers the whole chosen quantity: 3 per unit for 4 units is 12, and with 10
        // stored the line reads 10/12 in red.
        const int64_t need = std::clamp<int64_t>(as_int(input[1], 0), 0, 1 << 20) * _qty;
        const int64_t have = stored(item);
        auto* line = static_cast<HBoxContainer*>(_detail->add_child(UiKit::hbox(4)));
        line->add_child(GameData::instance().icon_rect(item, 16));
        add_label(line, TextFormat::fill(t("%s  %d/%d"), item_name(item), have, need),
                  have >= need ? UiKit::GREEN : UiKit::RED);
    }
    auto* qty_row = static_cast<HBoxContainer*>(_detail->add_child(UiKit::hbox(4)));
    // The quantity buttons differ just in their step, and change_qty does the limiting. The lambda
    // captures by reference but is used only within this call; the press handler inside it copies
    // the step.
    auto qty_button = [&](const char* text, float width, int64_t by, const char* name) {
        auto* b = static_cast<Button*>(qty_row->add_child(UiKit::button(text, width)));
        b->set_name(name);
        b->set_auto_translate(false);
        b->pressed.connect(this, [this, by] { change_qty(by); });
    };
    qty_button("−", 34, -1, "Less");
    auto* count = add_label(qty_row, TextFormat::fill("%d×", _qty), UiKit::GOLD, 11);
    count->set_name("Qty");
    count->set_custom_minimum_size({44, 0});
    count->set_horizontal_alignment(HAlign::CENTER);
    qty_button("+", 34, 1, "More");
    qty_button("+5", 40, 5, "MoreFive");

    const Json& worker = _worker();
    const int64_t orders = static_cast<int64_t>(jarr(worker, "queue").size());
    const int64_t queue_max = jint(settings(), "queue_max", DEFAULT_QUEUE_MAX);
    auto* add = static_cast<Button*>(_detail->add_child(
        UiKit::button(TextFormat::fill(t("Adicionar à fila (%d/%d)"), orders, queue_max))));
    add->set_name("AddOrder");
    add->set_auto_translate(false);
    // A full queue disables the button, with the same two numbers its text shows: at 5/5 no
    // further order can be pressed in.
    add->set_disabled(orders >= queue_max);
    add->pressed.connect(this, [this] { add_order(); });
}

// Draws one line per order, with the progress as amount made over amount ordered, then sets the
// Play button and the state text from the same worker entry.
void WorkerPanel::_draw_queue(const Json& worker) {
    empty_out(_queue);
    const Json& queue = jarr(worker, "queue");
    if (queue.empty())
        add_label(_queue, t("Fila vazia: escolha um item, a quantidade e adicione."), UiKit::MUTED,
                  8, true);
    for (size_t k = 0; k < queue.size(); ++k) {
        const Json& order = queue[k];
        const Json& recipe = recipe_of(jstr(order, "recipe"));
        // An order whose recipe is not in the game data gets no line, but k still counts it, so
        // the numbers shown and the indexes sent remain positions in the record's queue.
        if (recipe.empty()) continue;
        const std::string out = output_of(recipe);
        // Ready means the store holds the inputs for one unit, not for the rest of the order: with
        // 3 needed per unit and 4 stored, an order of 10 counts as ready. Each order is compared
        // with the whole store, with nothing set aside for the orders before it.
        bool ready = true;
        for (const Json& input : jarr(recipe, "inputs"))
            if (input.is_array() && input.size() >= 2 && input[0].is_string())
                ready = ready && stored(input[0].get<std::string>()) >= as_int(input[1], 0);
        const int64_t qty = jint(order, "qty", 0);
        auto* line = static_cast<HBoxContainer*>(_queue->add_child(UiKit::hbox(4)));
        line->set_name("Order" + std::to_string(k));
        line->add_child(GameData::instance().icon_rect(out, 18));
        // The amount made is the ordered quantity minus "left": 10 ordered with 7 left shows 3/10.
        add_label(line,
                  TextFormat::fill(t("%d. %s  %d/%d"), static_cast<int64_t>(k + 1), item_name(out),
                                   qty - jint(order, "left", 0), qty),
                  ready ? UiKit::TEXT : UiKit::MUTED);
        if (!ready) add_label(line, t("falta material"), UiKit::RED);
        auto* remove = static_cast<Button*>(line->add_child(UiKit::button("", 34)));
        remove->set_name("Remove");
        UiKit::with_icon(remove, "btn_lixeira", 22);
        remove->set_tooltip_text(t("Tirar da fila"));
        // The index goes out counted from 0, while the line shows k + 1.
        remove->pressed.connect(this, [this, k] {
            send(Json{{"a", "queue_remove"}, {"room", _room}, {"index", static_cast<int64_t>(k)}});
        });
    }
    const bool running = jbool(worker, "running");
    _play->set_disabled(queue.empty());
    _play->set_text(running ? t("Pausar") : t("Produzir"));
    UiKit::with_icon(_play, running ? "btn_pausa" : "btn_play", 22);
    const Json& report = jobj(worker, "report");
    _state->set_text(
        (running ? t("Produzindo. Os itens vão para o baú do cômodo.") : t("Parado.")) + "  " +
        TextFormat::fill(t("Feitos desde o último baú: %d · EXP: %d"), jint(report, "items", 0),
                         jint(report, "xp", 0)));
}

// ---- Presses ---------------------------------------------------------------------------------

void WorkerPanel::select(const std::string& recipe_id) {
    // A new choice starts again at one unit, so a quantity picked for one recipe does not carry
    // over to the next.
    _selected = recipe_id;
    _qty = 1;
    redraw();
}

// Moves the quantity by a step and holds it between 1 and the limit: with a limit of 20, 18 + 5
// gives 20, and 1 - 1 stays 1. The limit itself is raised to at least 1, because std::clamp needs
// its lower bound not to exceed the upper.
void WorkerPanel::change_qty(int64_t by) {
    const int64_t top = std::max<int64_t>(1, jint(settings(), "max_qty", DEFAULT_MAX_QTY));
    _qty = std::clamp<int64_t>(_qty + by, 1, top);
    _draw_detail();
}

void WorkerPanel::add_order() {
    if (recipe_of(_selected).empty()) return;
    send(Json{{"a", "queue_add"}, {"room", _room}, {"recipe", _selected}, {"qty", _qty}});
}

// Asks for the opposite of the recorded state, so a running worker gets "on": false. The button's
// text changes with the next redraw from the record, not with the press.
void WorkerPanel::toggle_play() {
    const Json& worker = _worker();
    if (!worker.is_object()) return;
    send(Json{{"a", "play"}, {"room", _room}, {"on", !jbool(worker, "running")}});
}

void WorkerPanel::tap_store(int64_t inventory_id) {
    _offer_move(inventory_id, "bag");
}

void WorkerPanel::tap_bag(int64_t inventory_id) {
    _offer_move(inventory_id, "storage");
}

// Takes a cell dropped on one of the grids; a payload without an id gives 0, which goes through
// the same lookup as a tapped cell.
void WorkerPanel::drop_on(std::string_view to, const Json& payload) {
    if (!payload.is_object()) return;
    _offer_move(jint(payload, "inventory_id", 0), to);
}

// The common way for taps and drops. The id must be among the rows of the last reply, which also
// tell how many there are; a single item moves at once, a stack first asks how many.
void WorkerPanel::_offer_move(int64_t inventory_id, std::string_view to) {
    auto it = _entries.find(inventory_id);
    if (it == _entries.end() || _closing || _busy) return;
    const int64_t qty = jint(it->second, "qty", 1);
    if (qty <= 1) {
        // A quantity of 0 means that none was chosen, and _move then leaves "qty" out of the
        // request.
        _move(inventory_id, std::string(to), 0);
        return;
    }
    QtyPopup::ask(
        this, jstr(it->second, "item_id"), qty,
        t(to == "storage" ? "Dar quantos ao funcionário?" : "Pegar quantos de volta?"),
        [this, inventory_id, to = std::string(to)](int64_t n) { _move(inventory_id, to, n); });
}

void WorkerPanel::_move(int64_t inventory_id, std::string to, int64_t qty) {
    // Checked again here because the quantity popup may be answered after another move has started
    // or the panel has begun to close.
    if (_busy || _closing) return;
    _busy = true;
    Json body = _body();
    body["inventory_id"] = inventory_id;
    body["to"] = std::move(to);
    if (qty > 0) body["qty"] = qty;
    start(_call("storage_move", std::move(body), true));
}

void WorkerPanel::take_all() {
    // Shares _busy with the single moves, so the two kinds of request cannot overlap.
    if (_busy || _closing) return;
    _busy = true;
    start(_call("storage_take_all", _body(), true));
}

// Leaves _busy alone in both directions: a refresh may run while a move is pending and does not
// end it.
void WorkerPanel::_load() {
    if (_closing) return;
    start(_call("storage_get", _body(), false));
}

// ---- Storage replies -------------------------------------------------------------------------

Task<void> WorkerPanel::_call(std::string id, Json body, bool clears_busy) {
    // The id and body are taken by value, so the coroutine holds its own copies while it is
    // suspended and the caller's are gone.
    const Json reply = co_await Net::instance().call_rpc(std::move(id), std::move(body));
    // The panel may have closed or left the tree during the wait; the reply is then dropped before
    // any label or grid is touched.
    if (_closing || !is_inside_tree()) co_return;
    // Only the move that set the flag ends it: a load crossing a pending move must not let a
    // second move out before the first is answered.
    if (clears_busy) _busy = false;
    _show(reply);
}

// Takes over a storage reply. A failed one shows its error, or a general text if it has none, and
// leaves the earlier rows and grids standing.
void WorkerPanel::_show(const Json& reply) {
    if (!jbool(reply, "ok")) {
        std::string error = jstr(reply, "error");
        if (error.empty()) error = t("O armazém não abriu.");
        _set_status(error, UiKit::RED);
        return;
    }
    _store_rows = rows_of(reply, "storage");
    _bag_rows = rows_of(reply, "bag");
    const int64_t store_slots =
        std::clamp<int64_t>(jint(reply, "storage_slots", 20), 0, ItemGrid::MAX_CELLS);
    const int64_t bag_slots =
        std::clamp<int64_t>(jint(reply, "bag_slots", 0), 0, ItemGrid::MAX_CELLS);
    _store.title->set_text(TextFormat::fill(t("Inventário do funcionário %d/%d"),
                                            static_cast<int64_t>(_store_rows.size()), store_slots));
    _bag.title->set_text(
        TextFormat::fill(t("Mochila %d/%d"), static_cast<int64_t>(_bag_rows.size()), bag_slots));
    // Taps and drops carry just an id, so this index is rebuilt with each successful reply.
    // emplace keeps the first entry for an id, and the store's rows go in before the bag's.
    _entries.clear();
    for (const Json* list : {&_store_rows, &_bag_rows})
        for (const Json& r : *list)
            _entries.emplace(jint(r, "id", 0), r);
    // A tap in a grid offers the move to the other side, while a drop names the grid it lands on
    // as the target.
    ItemGrid::fill(
        _store.grid, _store_rows, store_slots, SLOT, [this](int64_t id) { tap_store(id); },
        std::string(ItemGrid::STORE), [this](const Json& p) { drop_on("storage", p); });
    ItemGrid::fill(
        _bag.grid, _bag_rows, bag_slots, SLOT, [this](int64_t id) { tap_bag(id); },
        std::string(ItemGrid::BAG), [this](const Json& p) { drop_on("bag", p); });
    ItemGrid::name_move_cells(_store.grid, "StoreCell%d");
    ItemGrid::name_move_cells(_bag.grid, "BagCell%d");
    // A reply without a text leaves the status line alone, so the server message that caused a
    // refresh stays readable.
    if (const std::string text = jstr(reply, "text"); !text.empty())
        _set_status(text, UiKit::GREEN);
    // The new rows change the stored amounts, and with them the green or red inputs and the
    // readiness of the queued orders.
    redraw();
}

// The flag is set before closed is emitted, so a listener that calls back in here gets the early
// return and the signal does not fire twice.
bool WorkerPanel::_close() {
    if (_closing) return true;
    _closing = true;
    closed.emit();
    queue_free();
    return true;
}

void WorkerPanel::exit_tree() {
    // Covers a panel removed without _close, for instance along with its parent: the flag then
    // still stops later moves, loads and redraws.
    _closing = true;
    Control::exit_tree();
}
