/*
 * Builds a modal card with a balance line, an offer list and a status line, then fills it from
 * replies to the remote call "house". Opening asks with "get" and the buttons send "buy" or
 * "expand"; each request runs through send() and _call() to end in show_reply(). A successful
 * reply goes on to _fill(), which empties the list and picks the filler for the mode. Prices and
 * ownership come from the reply, while layout names, sizes and texts come from the local housing
 * table.
 */
#include "client/scenes/world/house_panel.h"

#include <utility>

#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/text_format.h"
#include "client/scenes/world/house_geo.h"
#include "client/ui/item_grid.h"
#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/vbox_container.h"

namespace {

std::string t(std::string_view text) {
    return Lang::instance().t(text);
}

// Auto-translation is switched off because callers pass text that is already translated or holds
// filled-in values.
Label* add_label(VBoxContainer* to, std::string text, float size, Color color) {
    auto* l = static_cast<Label*>(to->add_child(UiKit::label(std::move(text), size, color)));
    l->set_auto_translate(false);
    return l;
}

Label* add_wrapped(VBoxContainer* to, std::string text, float size, Color color) {
    auto* l = static_cast<Label*>(to->add_child(UiKit::wrapped(std::move(text), size, color)));
    l->set_auto_translate(false);
    return l;
}

// A title with a check mark in front when it is done.
Label* add_title(VBoxContainer* to, std::string text, bool done) {
    // The plain title is a direct child of the list; a done title sits in a row with its check
    // mark, and the returned label is then the one inside that row.
    if (!done) return add_label(to, std::move(text), 9, UiKit::GOLD);
    auto row = UiKit::hbox(4);
    row->add_child(UiKit::check(10));
    auto* l = static_cast<Label*>(row->add_child(UiKit::label(std::move(text), 9, UiKit::GREEN)));
    l->set_auto_translate(false);
    to->add_child(std::move(row));
    return l;
}

// A list that is missing or too short gives 0 instead of an access past its end: with two prices,
// index 2 yields 0.
int64_t price_at(const Json& list, size_t i) {
    return list.is_array() && i < list.size() ? as_int(list[i], 0) : 0;
}

}  // namespace

// The labels and the list must exist before a reply can be shown, so _build() runs ahead of the
// first request.
HousePanel* HousePanel::open(Node* parent, const std::string& npc_id, const std::string& mode) {
    if (!parent) return nullptr;
    auto* panel = parent->add<HousePanel>();
    panel->set_name("HousePanel");
    panel->_npc_id = npc_id;
    // Modes other than "expand" become "buy", so later code needs to test for one of the two only.
    panel->_mode = mode == "expand" ? "expand" : "buy";
    panel->_build();
    panel->send(Json{{"action", "get"}});
    return panel;
}

void HousePanel::_build() {
    set_anchors_and_offsets_preset(Preset::FULL_RECT);
    set_theme(UiKit::theme());
    set_mouse_filter(MouseFilter::STOP);
    auto* body = UiKit::modal_card(this, MIN_WIDTH);
    ItemGrid::Header head = ItemGrid::header(
        body, _mode == "buy" ? "Comprar casa" : "Aumentar casa", [this] { _close(); });
    head.close->set_name("Close");
    _balance = add_label(body, "", 8, UiKit::MUTED);
    _balance->set_name("Balance");
    _list = static_cast<VBoxContainer*>(body->add_child(UiKit::vbox(4)));
    _list->set_name("List");
    _status = add_wrapped(body, "", 8, UiKit::MUTED);
    _status->set_name("Status");
    _status->set_custom_minimum_size({STATUS_WIDTH, 0});
}

void HousePanel::send(Json body) {
    body["npc_id"] = _npc_id;
    start(_call(std::move(body)));
}

// Takes the body by value, since the coroutine may be suspended long after the caller's own object
// is gone.
Task<void> HousePanel::_call(Json body) {
    const Json reply = co_await Net::instance().call_rpc("house", std::move(body));
    // The panel may have been closed while the call was waiting; its widgets are then queued for
    // deletion and must not be refilled.
    if (_closing) co_return;
    show_reply(reply);
}

// A refusal returns before _fill(), so the balance and the offers of the last good reply stay on
// screen under the error.
void HousePanel::show_reply(const Json& reply) {
    if (!jbool(reply, "ok")) {
        _status->set_text(Lang::instance().server(jstr(reply, "error")));
        _status->add_theme_color_override("font_color", UiKit::RED);
        return;
    }
    const std::string text = jstr(reply, "text");
    _status->set_text(Lang::instance().server(text));
    _status->add_theme_color_override("font_color", UiKit::GREEN);
    _fill(reply);
    // Emitted last, when balance and list already match the reply. A reply without text still
    // refreshes the panel but does not count as a change.
    if (!text.empty()) changed.emit(reply);
}

// Balance shown is carried plus bank: 300 carried and 1200 in the bank are formatted as 1500. A
// missing field counts as 0.
void HousePanel::_fill(const Json& reply) {
    _balance->set_text(TextFormat::fill(
        t("Mochila + banco: %s"),
        GameData::format_price(jint(reply, "carried", 0) + jint(reply, "bank", 0))));
    for (auto& child : _list->children())
        child->queue_free();
    // Freed at the frame's end: hidden now so the new rows stand alone.
    for (auto& child : _list->children())
        if (auto* c = dynamic_cast<Control*>(child.get())) c->hide();
    if (_mode == "buy")
        _fill_buy(reply);
    else
        _fill_expand(reply);
}

// Lists the layouts of the table in their order. Without a house each gets its own buy button;
// with one the buttons are left out and the owned layout is ticked.
void HousePanel::_fill_buy(const Json& reply) {
    if (auto picture = Texture::load(std::string(PICTURE))) {
        auto* rect = _list->add<TextureRect>(picture);
        rect->set_ignore_texture_size(true);
        rect->set_stretch(TextureRect::Stretch::KEEP_ASPECT_CENTERED);
        rect->set_custom_minimum_size({400, 105});
    }
    const Json& house = jget(reply, "house");
    const bool owned = house.is_object();
    const std::string own_layout = owned ? jstr(house, "layout") : "";
    // One price is read from the reply and used for all layouts.
    const int64_t price = jint(jobj(reply, "prices"), "house", 0);
    for (const Json& layout : jarr(GameData::instance().housing, "layouts")) {
        if (!layout.is_object()) continue;
        const std::string id = jstr(layout, "id");
        // Testing `owned` as well keeps a layout without an id from matching the empty own_layout
        // of a player who has no house.
        const bool mine = owned && id == own_layout;
        std::string title =
            TextFormat::fill("%s (%s)", t(jstr(layout, "name")), jstr(layout, "size"));
        if (mine) title += "  " + t("sua casa");
        add_title(_list, title, mine);
        add_wrapped(_list, t(jstr(layout, "text")), 8, UiKit::MUTED);
        if (!owned) {
            auto* b = static_cast<Button*>(
                _list->add_child(UiKit::button(GameData::format_price(price), BUY_WIDTH)));
            b->set_name("Buy_" + id);
            b->set_auto_translate(false);
            // The id is captured by copy, because the loop variable is gone by the time the button
            // is pressed.
            b->pressed.connect(this, [this, id] {
                send(Json{{"action", "buy"}, {"layout", id}, {"pay", "cash"}});
            });
        }
    }
    if (owned)
        add_wrapped(_list, t("Você já tem uma casa. Para crescer, use Aumentar casa."), 8,
                    UiKit::MUTED);
}

// Counts n from 1 to ROOMS, while HouseGeo and the price list count from 0, hence n - 1. With
// ROOMS at 4, n = 4 is the extra room, priced and owned through "jeweler" and not through the room
// count.
void HousePanel::_fill_expand(const Json& reply) {
    const Json& house = jget(reply, "house");
    if (!house.is_object()) {
        add_label(_list, t("Compre a casa primeiro."), 9, UiKit::GOLD);
        return;
    }
    const Json& prices = jobj(reply, "prices");
    const int64_t rooms = jint(house, "rooms", 0);
    const bool jeweler = jbool(house, "jeweler");
    for (int n = 1; n <= HouseGeo::ROOMS; ++n) {
        const bool extra = n == HouseGeo::ROOMS;
        const int64_t price = extra ? jint(prices, "jeweler", 0)
                                    : price_at(jget(prices, "rooms"), static_cast<size_t>(n - 1));
        const bool owned = extra ? jeweler : n <= rooms;
        std::string title =
            extra ? TextFormat::fill(t("Cômodo extra: %s"), HouseGeo::room_name(n - 1))
                  : TextFormat::fill(t("Cômodo %d: %s"), n, HouseGeo::room_name(n - 1));
        if (!owned) title += "  (" + GameData::format_price(price) + ")";
        add_title(_list, title, owned);
        if (owned) continue;
        // With rooms = 1, room 2 gets a button and room 3 gets the hint to buy room 2 first. The
        // extra room skips this test.
        if (!extra && n != rooms + 1) {
            add_label(_list, TextFormat::fill(t("Compre o cômodo %d antes."), n - 1), 8,
                      UiKit::MUTED);
            continue;
        }
        auto* b = static_cast<Button*>(
            _list->add_child(UiKit::button(GameData::format_price(price), BUY_WIDTH)));
        b->set_name("Room_" + std::to_string(n));
        b->set_auto_translate(false);
        b->pressed.connect(this, [this, n] {
            send(Json{{"action", "expand"}, {"room", n}, {"pay", "cash"}});
        });
    }
}

// A second call finds the flag set and does nothing. The flag goes up before the deferred free so
// that a reply arriving in between is dropped.
bool HousePanel::_close() {
    if (_closing) return true;
    _closing = true;
    queue_free();
    return true;
}
