/*
 * Draws the house as Net currently holds it, in one of three views: furniture, a room's workshop,
 * or hiring. Buttons send an action through Net and do not touch the shown state; the view is
 * rebuilt by redraw() when Net signals a changed house or inventory, and Net's system messages
 * fill the status line. _mode and _room together choose the view and must change as a pair, with
 * _room at -1 outside the workshop view. Once _closing is set, redraw() does nothing.
 */
#include "client/scenes/world/house_room_panel.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/text_format.h"
#include "client/scenes/world/house_geo.h"
#include "client/scenes/world/worker_panel.h"
#include "client/ui/item_grid.h"
#include "client/ui/item_info.h"
#include "engine/core/clock.h"
#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/flow_container.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_area.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/vbox_container.h"

namespace {

std::string t(std::string_view text) {
    return Lang::instance().t(text);
}

// Falls back to the raw id, untranslated, when the item has no name, so a row is never left
// without a label.
std::string item_name(const std::string& id) {
    const std::string name = jstr(GameData::instance().item(id), "name");
    return name.empty() ? id : t(name);
}

// The last room is owned through its own flag, the others by count: rooms = 2 covers rooms 0 and
// 1, whatever "jeweler" says. Negative rooms are not owned.
bool owns_room(const Json& house, int room) {
    if (room == HouseGeo::ROOMS - 1) return jbool(house, "jeweler");
    return room >= 0 && room < jint(house, "rooms", 0);
}

// The returned reference points into `house` or to the static empty object, so it is valid only as
// long as `house` is unchanged. The static exists because a local object would die on return.
const Json& room_state(const Json& house, int room) {
    const Json& rooms = jarr(jobj(house, "data"), "rooms");
    static const Json none = Json::object();
    if (room < 0 || static_cast<size_t>(room) >= rooms.size() || !rooms[size_t(room)].is_object())
        return none;
    return rooms[size_t(room)];
}

// Reads the room's overall tier from the house's "tiers" list, separate from the tiers of its
// single pieces; 0 when the list has no entry for the room.
int64_t tier_of(const Json& house, int room) {
    const Json& tiers = jarr(house, "tiers");
    return room >= 0 && static_cast<size_t>(room) < tiers.size() ? as_int(tiers[size_t(room)], 0)
                                                                 : 0;
}

}  // namespace

// Unknown modes become "furniture". The request goes out first, then redraw() shows at once what
// Net already holds, or the loading text when it holds nothing.
HouseRoomPanel* HouseRoomPanel::open(Node* parent, const std::string& mode, int room) {
    if (!parent) return nullptr;
    auto* panel = parent->add<HouseRoomPanel>();
    panel->set_name("HouseRoomPanel");
    panel->_mode = mode == "workshop" || mode == "hire" ? mode : "furniture";
    // The room is forced into range here: with four rooms, 7 becomes 3 and -2 becomes 0. Other
    // modes use -1, the value their tabs compare against.
    panel->_room = panel->_mode == "workshop" ? std::clamp(room, 0, HouseGeo::ROOMS - 1) : -1;
    panel->_build();
    panel->send(Json{{"a", "state"}});
    panel->redraw();
    return panel;
}

// Mixes two units: the wage end is in milliseconds, the clock in seconds. An end of 7200000 ms at
// now_s = 3000 leaves 4200 s, which is 1 full hour at 3600 s each.
int64_t HouseRoomPanel::hours_left(const Json& paid_until_ms, int64_t now_s) {
    const double ms = as_num(paid_until_ms, 0.0);
    // Converting NaN or infinity to an integer is undefined in C++, so these leave before the
    // cast, along with missing or non-positive times.
    if (!std::isfinite(ms) || ms <= 0) return 0;
    // Beyond any real wage: kept far from the integer's edge.
    const int64_t until_s = static_cast<int64_t>(std::min(ms / 1000.0, 1e15));
    // Started hours are cut off, so the last 59 minutes show as 0, and a time already past is
    // raised to 0 instead of showing as negative.
    return std::max<int64_t>(0, (until_s - now_s) / SECONDS_PER_HOUR);
}

// Sums over all stacks of the item in the bag and skips rows stored elsewhere. Negative quantities
// count as 0: stacks of 3, 5 and -2 give 8.
int64_t HouseRoomPanel::bag_count(const Json& inventory, std::string_view item_id) {
    int64_t n = 0;
    if (!inventory.is_array()) return 0;
    for (const Json& r : inventory)
        if (jstr(r, "location") == "bag" && jstr(r, "item_id") == item_id)
            n += std::max<int64_t>(0, jint(r, "qty", 0));
    return n;
}

// Creates the fixed frame once: title, tabs, scrolling list and status line. redraw() replaces
// only the contents of the tabs and the list, which keeps the status text through a refresh.
void HouseRoomPanel::_build() {
    set_anchors_and_offsets_preset(Preset::FULL_RECT);
    set_theme(UiKit::theme());
    set_mouse_filter(MouseFilter::STOP);
    auto* body = UiKit::modal_card(this, MIN_WIDTH);
    ItemGrid::Header head = ItemGrid::header(body, t("Casa"), [this] { _close(); });
    head.close->set_name("Close");
    _title = head.title;
    _title->set_name("Title");
    _title->set_auto_translate(false);
    _tabs = body->add<FlowContainer>();
    _tabs->set_name("Tabs");
    _tabs->set_separation(4, 4);
    auto* scroll = body->add<ScrollArea>();
    scroll->set_name("RoomList");
    scroll->set_custom_minimum_size(LIST_SIZE);
    scroll->set_horizontal_mode(ScrollArea::Mode::DISABLED);
    _list = scroll->add<VBoxContainer>();
    _list->set_name("List");
    _list->set_h_size_flags(SIZE_EXPAND_FILL);
    _list->add_theme_constant_override("separation", 4);
    _status = static_cast<Label*>(body->add_child(UiKit::wrapped("", 8, UiKit::MUTED)));
    _status->set_name("Status");
    _status->set_auto_translate(false);
    _status->set_custom_minimum_size({STATUS_WIDTH, 0});

    // Connected after the widgets are made, since each handler uses them without a null check.
    Net& net = Net::instance();
    net.house_changed.connect(this, [this] { redraw(); });
    net.inventory_changed.connect(this, [this] { redraw(); });
    // Shows each system message Net emits while the panel is open, whether or not one of its own
    // actions caused it. The text replaces the "..." that send() put there.
    net.system_message.connect(this, [this](bool ok, const std::string& text, const std::string&) {
        _status->set_text(Lang::instance().server(text));
        _status->add_theme_color_override("font_color", ok ? UiKit::GREEN : UiKit::RED);
    });
}

// Nothing is awaited here: the result comes back through the Net signals connected in _build(), so
// the list keeps its old rows until then.
void HouseRoomPanel::send(const Json& action) {
    _status->set_text("...");
    _status->add_theme_color_override("font_color", UiKit::MUTED);
    Net::instance().send_house_action(action);
}

// Clears the status so that a message about the previous view does not stay under the new one.
// Nothing is requested; the new view is drawn from the state Net already has.
void HouseRoomPanel::switch_to(const std::string& mode, int room) {
    _mode = mode;
    _room = mode == "workshop" ? room : -1;
    _status->set_text("");
    redraw();
}

// Wrapped text gets a minimum width a little below the list's, which gives it a line length to
// break at. Callers pass text that is already translated.
Label* HouseRoomPanel::_add(std::string text, Color color, bool wrapped, float size) {
    auto made = wrapped ? UiKit::wrapped(std::move(text), size, color)
                        : UiKit::label(std::move(text), size, color);
    if (wrapped) made->set_custom_minimum_size({LIST_SIZE.x - 12, 0});
    auto* l = static_cast<Label*>(_list->add_child(std::move(made)));
    l->set_auto_translate(false);
    return l;
}

// The action is copied into the handler, as callers pass temporaries that end with the statement.
// A null action leaves the button unconnected for the caller to wire up, as the talk button in
// _draw_hire() does.
Button* HouseRoomPanel::_add_button(std::string text, const Json& action, bool primary) {
    auto made = primary ? UiKit::primary_button(std::move(text)) : UiKit::button(std::move(text));
    auto* b = static_cast<Button*>(_list->add_child(std::move(made)));
    b->set_auto_translate(false);
    if (!action.is_null()) b->pressed.connect(this, [this, action] { send(action); });
    return b;
}

// Rebuilds the whole list on each change. Old rows are queued and not deleted at once, which
// matters because a click on a tab reaches this point while that tab's own handler is still
// running.
void HouseRoomPanel::redraw() {
    if (_closing) return;
    for (auto& child : _list->children())
        child->queue_free();
    // Freed at the frame's end: hidden now so the new rows stand alone.
    for (auto& child : _list->children())
        if (auto* c = dynamic_cast<Control*>(child.get())) c->hide();
    const Json& house = Net::instance().house;
    // Before the first state arrives the house is empty: only the loading text is added and the
    // tabs are left as they are.
    if (!house.is_object() || house.empty()) {
        _title->set_text(t("Casa"));
        _add(t("Carregando..."), UiKit::MUTED);
        return;
    }
    _draw_tabs(house);
    if (_mode == "workshop")
        _draw_workshop(house);
    else if (_mode == "hire")
        _draw_hire(house);
    else
        _draw_furniture(house);
}

// Offers furniture and hiring at all times, with one tab between them for each owned room. With
// rooms = 2 and the extra room bought, the room tabs are 0, 1 and 3.
void HouseRoomPanel::_draw_tabs(const Json& house) {
    for (auto& child : _tabs->children())
        child->queue_free();
    for (auto& child : _tabs->children())
        if (auto* c = dynamic_cast<Control*>(child.get())) c->hide();
    auto tab = [this](std::string label, const std::string& mode, int room) {
        auto* b = static_cast<Button*>(_tabs->add_child(UiKit::button(std::move(label))));
        b->set_auto_translate(false);
        b->set_font_size(8);
        // The current tab is disabled. Both values must match, since all room tabs share the mode
        // "workshop"; furniture and hire match on -1.
        b->set_disabled(mode == _mode && room == _room);
        b->pressed.connect(this, [this, mode, room] { switch_to(mode, room); });
    };
    tab(t("Móveis"), "furniture", -1);
    for (int i = 0; i < HouseGeo::ROOMS; ++i) {
        if (!owns_room(house, i)) continue;
        // A room without a known workshop is labelled with its room name, and with the workshop's
        // name once one is chosen.
        const Json& ws = HouseGeo::workshop(jstr(room_state(house, i), "ws"));
        tab(ws.empty() ? HouseGeo::room_name(i) : t(jstr(ws, "name")), "workshop", i);
    }
    tab(t("Contratar"), "hire", -1);
}

// Shows one row per slot of the housing table with the item placed there, followed by a button for
// each other item that fits the slot and is in the bag.
void HouseRoomPanel::_draw_furniture(const Json& house) {
    _title->set_text(t("Móveis da casa"));
    _add(t("Com as 8 peças (cama, estante, armário, mesa, cadeira, tapete, piso e parede) do "
           "mesmo material ou melhor, todos os atributos sobem: madeira +1, metal +2, luxo +3."),
         UiKit::MUTED, true);
    const int64_t bonus = jint(house, "bonus", 0);
    _add(TextFormat::fill(t("Bônus agora: +%d em todos os atributos"), bonus),
         bonus > 0 ? UiKit::GREEN : UiKit::MUTED);
    const Json& placed = jobj(jobj(house, "data"), "main");
    const Json& inventory = Net::instance().inventory;
    for (const Json& slot : jarr(GameData::instance().housing, "main_slots")) {
        if (!slot.is_object()) continue;
        const std::string slot_id = jstr(slot, "id");
        const std::string current = jstr(placed, slot_id);
        auto* row = static_cast<HBoxContainer*>(_list->add_child(UiKit::hbox(4)));
        if (!current.empty()) row->add_child(GameData::instance().icon_rect(current, 22));
        auto* label = static_cast<Label*>(row->add_child(
            UiKit::label(TextFormat::fill("%s: %s", t(jstr(slot, "name")),
                                          current.empty() ? t("vazio") : item_name(current)),
                         8, current.empty() ? UiKit::MUTED : UiKit::TEXT)));
        label->set_auto_translate(false);
        for (const Json& item : jarr(slot, "items")) {
            // An entry that is not a string becomes an empty id, which the next line skips.
            const std::string id = item.is_string() ? item.get<std::string>() : "";
            if (id.empty() || id == current || bag_count(inventory, id) <= 0) continue;
            Button* b =
                _add_button(TextFormat::fill(t(current.empty() ? "Colocar %s" : "Trocar por %s"),
                                             item_name(id)),
                            Json{{"a", "place"}, {"slot", slot_id}, {"item_id", id}});
            b->set_name("Place_" + slot_id + "_" + id);
        }
    }
    _add(t("Os móveis são feitos nas oficinas da cidade. Coloque daqui mesmo, de qualquer lugar "
           "da casa; trocar substitui o móvel antigo (ele não volta para a mochila)."),
         UiKit::MUTED, true);
}

// Has three outcomes: a fixed text for the extra room, the choice of workshop while none is set,
// and otherwise the pieces with their costs and buttons.
void HouseRoomPanel::_draw_workshop(const Json& house) {
    const int r = _room;
    _title->set_text(HouseGeo::room_name(r));
    if (r == HouseGeo::ROOMS - 1) {
        _add(t("O cômodo do Joalheiro já vem pronto e decorado. O Joalheiro chega em breve."),
             UiKit::TEXT, true);
        return;
    }
    const Json& state = room_state(house, r);
    const std::string ws_id = jstr(state, "ws");
    const Json& ws = HouseGeo::workshop(ws_id);
    // Also taken when the stored id is not in the table, so an unknown workshop leads back to the
    // choice.
    if (ws.empty()) {
        _add(t("Placa de obra: escolha o workshop deste cômodo. Depois aparecem as marcas dos 3 "
               "móveis."),
             UiKit::TEXT, true);
        for (const Json& w : jarr(GameData::instance().housing, "workshops")) {
            // The jeweler's workshop is left out here because it belongs to the extra room, which
            // returned above.
            if (!w.is_object() || jbool(w, "jeweler")) continue;
            Button* b = _add_button(t(jstr(w, "name")),
                                    Json{{"a", "workshop"}, {"room", r}, {"ws", jstr(w, "id")}});
            b->set_name("Workshop_" + jstr(w, "id"));
        }
        return;
    }
    const int64_t room_tier = tier_of(house, r);
    _add(TextFormat::fill(t("%s · tier do cômodo: %s"), t(jstr(ws, "name")),
                          HouseGeo::tier_name(room_tier)),
         UiKit::GOLD, false, 9);
    const Json& costs = jarr(jobj(GameData::instance().housing, "costs"), ws_id);
    const Json& ws_pieces = jarr(ws, "pieces");
    const Json& pieces = jarr(state, "pieces");
    const Json& inventory = Net::instance().inventory;
    // A record with more pieces than the workshop has names only pieces the table does not
    // know: those are left out.
    const size_t shown = std::min(pieces.size(), ws_pieces.size());
    for (size_t k = 0; k < shown; ++k) {
        const Json& piece = pieces[k];
        const Json& named = ws_pieces[k];
        const std::string piece_id = named.is_array() && !named.empty() && named[0].is_string()
                                         ? named[0].get<std::string>()
                                         : "";
        // A table entry holds id and name in that order; an entry without a name shows its id.
        const std::string piece_name = named.is_array() && named.size() > 1 && named[1].is_string()
                                           ? named[1].get<std::string>()
                                           : piece_id;
        // A negative tier would become a huge index into `costs` after the cast to size_t, so it
        // is raised to 0.
        const int64_t tier = std::max<int64_t>(0, jint(piece, "tier", 0));
        auto* head = static_cast<HBoxContainer*>(_list->add_child(UiKit::hbox(6)));
        const std::string picture =
            TextFormat::fill("%s_%s_%d", ws_id, piece_id, std::clamp<int64_t>(tier + 1, 1, 5));
        if (auto texture = HouseGeo::texture(picture)) {
            auto* rect = head->add<TextureRect>(texture);
            rect->set_ignore_texture_size(true);
            rect->set_stretch(TextureRect::Stretch::KEEP_ASPECT_CENTERED);
            rect->set_custom_minimum_size({36, 36});
            if (tier == 0) rect->set_modulate(Color(1, 1, 1, 0.5f));
        }
        auto* label = static_cast<Label*>(head->add_child(UiKit::label(
            TextFormat::fill("%s: %s", t(piece_name), HouseGeo::tier_name(tier)), 9, UiKit::TEXT)));
        label->set_auto_translate(false);
        // costs[tier] is the price of the step from that tier to the next. With 5 steps, tier 4
        // still has one to pay and tier 5 is the maximum; a workshop without costs counts as
        // finished straight away.
        if (tier >= static_cast<int64_t>(costs.size())) {
            _add(t("Tier máximo."), UiKit::GREEN);
            continue;
        }
        _add(TextFormat::fill(
                 t(tier == 0 ? "Guardado na obra para %s:" : "Para %s (tudo na mochila):"),
                 HouseGeo::tier_name(tier + 1)),
             UiKit::MUTED);
        const Json& dep = jobj(piece, "dep");
        const Json& step = costs[size_t(tier)];
        // A step that is not a list is replaced by an empty one: the piece then shows no cost
        // lines but still gets its button.
        for (const Json& cost : step.is_array() ? step : Json::array()) {
            if (!cost.is_array() || cost.size() < 2 || !cost[0].is_string()) continue;
            const std::string item = cost[0].get<std::string>();
            const int64_t need = std::max<int64_t>(0, as_int(cost[1], 0));
            const int64_t in_bag = bag_count(inventory, item);
            // Tier 0 is built from deposits that add up over time, later tiers from what is in the
            // bag right now. For a need of 5 with 3 deposited and 7 in the bag, tier 0 shows 3/5
            // and a higher tier shows 5/5.
            const int64_t got = tier == 0 ? jint(dep, item, 0) : in_bag;
            std::string text =
                TextFormat::fill(t("%s  %d/%d"), item_name(item), std::min(got, need), need);
            // Only unfinished deposits need the bag count beside them; for higher tiers the bag is
            // already the number shown.
            if (tier == 0 && got < need)
                text += "   " + TextFormat::fill(t("(na mochila: %d)"), in_bag);
            auto* line = static_cast<HBoxContainer*>(_list->add_child(UiKit::hbox(4)));
            line->add_child(GameData::instance().icon_rect(item, 16));
            auto* l = static_cast<Label*>(
                line->add_child(UiKit::label(text, 8, got >= need ? UiKit::GREEN : UiKit::TEXT)));
            l->set_auto_translate(false);
            if (got >= need) line->add_child(UiKit::check(8));
        }
        // The button is offered even when material is lacking, so the answer to the request
        // decides whether anything happens. The piece is named by its index k, which must stay in
        // step with the table's order.
        const Json action{{"a", tier == 0 ? "deposit" : "upgrade"},
                          {"room", r},
                          {"piece", static_cast<int64_t>(k)}};
        Button* b = _add_button(
            tier == 0 ? t("Depositar")
                      : TextFormat::fill(t("Atualizar para %s"), HouseGeo::tier_name(tier + 1)),
            action);
        b->set_name("Piece_" + std::to_string(k));
    }
    if (room_tier >= 1 && !jbool(ws, "jeweler"))
        _add(t("Os 3 móveis estão prontos: contrate um funcionário pelo telefone."), UiKit::GREEN,
             true);
}

// Gives each owned room with a known workshop a heading and one state: jeweler, furniture
// unfinished, free to hire, or worker busy. The tests run in that order and each of the first
// three ends the room's entry.
void HouseRoomPanel::_draw_hire(const Json& house) {
    _title->set_text(t("Contratar"));
    _add(t("A diária sai do banco. Sem dinheiro no banco, o funcionário vai embora e precisa ser "
           "contratado de novo."),
         UiKit::MUTED, true);
    const Json& settings = jobj(GameData::instance().housing, "worker");
    const Json& rooms = jarr(jobj(house, "data"), "rooms");
    bool any = false;
    for (int i = 0; i < HouseGeo::ROOMS; ++i) {
        // Skips rooms the house record does not list as well as rooms not owned.
        if (static_cast<size_t>(i) >= rooms.size() || !owns_room(house, i)) continue;
        const Json& state = room_state(house, i);
        const Json& ws = HouseGeo::workshop(jstr(state, "ws"));
        if (ws.empty()) continue;
        // Set before the later tests, so the closing hint appears only if no owned room has a
        // workshop, not when workshops are merely unfinished.
        any = true;
        const std::string ws_name = t(jstr(ws, "name"));
        const std::string title_key = jstr(ws, "worker_title");
        const std::string worker_title = title_key.empty() ? t("Funcionário") : t(title_key);
        _add(ws_name, UiKit::GOLD, false, 9);
        if (jbool(ws, "jeweler")) {
            _add(t("Joalheiro: já vem com o cômodo."), UiKit::GREEN);
            continue;
        }
        if (tier_of(house, i) < 1) {
            _add(TextFormat::fill(t("%s: termine os 3 móveis para contratar."), ws_name),
                 UiKit::MUTED);
            continue;
        }
        const Json& worker = jget(state, "worker");
        // No worker object means the post is vacant. The button shows the contract price and the
        // daily wage from the table, each 0 if missing.
        if (!worker.is_object()) {
            Button* b =
                _add_button(TextFormat::fill(t("Contratar %s (%s / %s por dia)"), worker_title,
                                             GameData::format_price(jint(settings, "contract", 0)),
                                             GameData::format_price(jint(settings, "daily", 0))),
                            Json{{"a", "hire"}, {"room", i}}, true);
            b->set_name("Hire_" + std::to_string(i));
            continue;
        }
        _add(TextFormat::fill(t("%s trabalhando · feitos: %d · diária paga por mais %d h"),
                              worker_title, jint(worker, "made", 0),
                              hours_left(jget(worker, "paid_until"), Clock::unix_s())),
             UiKit::TEXT, true);
        // Talking opens another screen and sends no action, hence the null action and the handler
        // connected by hand.
        Button* talk = _add_button(t("Falar com o funcionário"), Json(nullptr));
        talk->set_name("Talk_" + std::to_string(i));
        talk->pressed.connect(this, [this, i] { _open_worker(i); });
        Button* fire = _add_button(t("Dispensar"), Json{{"a", "fire"}, {"room", i}});
        fire->set_name("Fire_" + std::to_string(i));
    }
    if (!any)
        _add(t("Nenhum workshop na casa ainda: compre um cômodo e escolha o workshop na placa de "
               "obra."),
             UiKit::TEXT, true);
}

// The parent is fetched while this panel is still attached, as the new screen becomes its sibling.
// The order is fixed: open the new panel, announce it through worker_opened, then close this one,
// so listeners hear of the successor before `closed`.
void HouseRoomPanel::_open_worker(int room) {
    Node* into = parent();
    if (!into || _closing) return;
    // The worker's screen takes this one's place: the world keeps whichever opened last.
    WorkerPanel* next = WorkerPanel::open(into, room);
    worker_opened.emit(next);
    _close();
}

bool HouseRoomPanel::_close() {
    if (_closing) return true;
    // Raised before `closed` is emitted: a listener that calls _close() again returns at once and
    // the signal goes out a single time.
    _closing = true;
    closed.emit();
    queue_free();
    return true;
}

// Covers removal from the tree without _close(): later Net signals then find redraw() switched
// off. `closed` is not emitted on this path, and a _close() afterwards does nothing.
void HouseRoomPanel::exit_tree() {
    _closing = true;
    Control::exit_tree();
}
