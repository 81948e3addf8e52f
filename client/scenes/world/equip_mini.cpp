/*
 * Builds a grid of equipment slots and fills it from two server sources: inventory rows and the
 * player's profile. Net signals lead to read_inventory() or refresh(), which rebuild the worn map
 * and repaint the slots; drops, right clicks and drags merely send requests or hand out payloads.
 * Stats messages drive the magazine label and, when a reload starts or ends, a new inventory
 * request. The slots are made in the constructor, but signals are connected on first entering the
 * tree.
 */
#include "client/scenes/world/equip_mini.h"

#include <algorithm>
#include <cmath>

#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/records/profile_record.h"
#include "client/core/records/worn_item.h"
#include "client/core/text_format.h"
#include "client/scenes/world/bag_panel.h"
#include "client/scenes/world/bag_slot.h"
#include "client/ui/drag_payload.h"
#include "client/ui/item_info.h"
#include "client/ui/status_hud.h"
#include "client/ui/ui_kit.h"
#include "engine/ui/input_event.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_rect.h"

namespace {

// The slots whose worn item only the inventory reports.
bool inventory_slot(std::string_view id) {
    return id == "mochila" || id == "municao" || id == "ferramenta";
}

// As a modulate colour this keeps red whole and cuts green and blue to 45%, so the icon turns
// reddish.
constexpr Color BROKEN_TINT{1.0f, 0.45f, 0.45f, 1.0f};
// worn() returns a reference, so an empty slot needs a null value that outlives the call; callers
// test is_object().
const Json NOTHING;

}  // namespace

EquipMini::EquipMini() {
    set_name("EquipMini");
    set_mouse_filter(MouseFilter::STOP);
    for (const BagPanel::EquipSlot& e : BagPanel::EQUIP_SLOTS) {
        // The lambdas below capture this copy by value, so each slot keeps its own id after the
        // loop.
        const std::string id(e.id);
        auto* s = add<BagSlot>();
        s->setup(id, Lang::instance().t(e.caption));
        // Left releases reach the grid: a tap here opens the bag, not an item card.
        s->set_mouse_filter(MouseFilter::PASS);
        s->accepts = [id](const Json& p) {
            return DragPayload::is_bag_cell(p) && BagPanel::fits(id, p);
        };
        s->on_drop = [](const Json& p) { Net::instance().send_equip(jint(p, "inv_id", -1)); };
        // An empty slot sends no request.
        s->on_direct = [this, id] {
            if (worn(id).is_object()) Net::instance().send_unequip(id);
        };
        s->drag_data = [this, id]() -> Json {
            const Json& w = worn(id);
            return w.is_object() ? DragPayload::equip(id, jstr(w, "item_id")) : Json();
        };
        _slots[id] = s;
    }
    // Both ids must be in EQUIP_SLOTS: operator[] would otherwise insert a null slot, which
    // _corner() dereferences.
    _mag = _corner(_slots["mao"]);
    _ammo = _corner(_slots["municao"]);
    _ammo->set_color(UiKit::TEXT);
    resized.connect(this, [this] { _layout(); });
}

// The label is anchored to the slot's bottom right corner and grows left and up, so a longer
// number stays inside. It ignores the mouse, leaving clicks and drags to the slot.
Label* EquipMini::_corner(BagSlot* slot) {
    auto* l = static_cast<Label*>(slot->add_child(UiKit::label("", 7, UiKit::GOLD)));
    l->set_name("Corner");
    l->set_auto_translate(false);
    l->set_outline(3, StatusHud::OUTLINE);
    l->set_mouse_filter(MouseFilter::IGNORE);
    l->set_anchors_and_offsets_preset(Preset::BOTTOM_RIGHT);
    l->set_grow(Grow::BEGIN, Grow::BEGIN);
    l->set_horizontal_alignment(HAlign::RIGHT);
    return l;
}

void EquipMini::enter_tree() {
    Control::enter_tree();
    // Entering the tree a second time must not connect the signals again, or one message would be
    // handled twice.
    if (_started) return;
    _started = true;
    Net& net = Net::instance();
    net.inventory_changed.connect(this, [this] {
        if (is_inside_tree()) read_inventory();
    });
    net.profile_changed.connect(this, [this](const Json&) { refresh(); });
    net.stats_changed.connect(this, [this](const Json& s) { _on_stats(s); });
    _layout();
    // Shows what Net already holds before asking for fresh rows.
    read_inventory();
    refresh_inventory();
}

void EquipMini::refresh_inventory() {
    start(Net::instance().fetch_inventory());
}

// Whole pixels left per column after the gaps: a width of 205 gives (205 - 9) / 4 = 49. A width of
// 100 gives 22, which _layout() raises to MIN_CELL.
int EquipMini::cell() const {
    return static_cast<int>(std::floor((size().x - (COLS - 1) * GAP) / COLS));
}

BagSlot* EquipMini::slot(std::string_view id) const {
    auto it = _slots.find(id);
    return it == _slots.end() ? nullptr : it->second;
}

const Json& EquipMini::worn(std::string_view id) const {
    auto it = _worn.find(id);
    return it == _worn.end() ? NOTHING : it->second;
}

// Indexes the inventory twice, by row id and by equip slot. If two rows name the same slot, the
// later one wins.
void EquipMini::read_inventory() {
    _rows.clear();
    _inventory_worn.clear();
    for (const Json& r : Net::instance().inventory) {
        if (!r.is_object()) continue;
        const int64_t id = jint(r, "id", -1);
        // Negative or absent ids stay out, which lets refresh() use -1 as a key that is never
        // found.
        if (id >= 0) _rows[id] = r;
        const std::string where = jstr(r, "equip_slot");
        if (inventory_slot(where)) _inventory_worn[where] = r;
    }
    refresh();
}

// Layers the sources: the inventory's slots first, then the profile's weapon, armour and light
// over them. Starting from a fresh copy makes items that neither source reports any more
// disappear.
void EquipMini::refresh() {
    const ProfileRecord profile(Net::instance().my_profile);
    _worn = _inventory_worn;
    if (profile.weapon().present()) _worn["mao"] = profile.weapon().json();
    for (const Json& piece : profile.armor()) {
        const WornItem w(piece);
        if (w.present() && !w.slot().empty()) _worn[w.slot()] = piece;
    }
    if (profile.light().present()) _worn["luz"] = profile.light().json();
    // The profile names the tool, but only a row in the inventory's tool slot says it is worn.
    if (profile.tool().present() && _worn.count("ferramenta"))
        _worn["ferramenta"] = profile.tool().json();

    for (const BagPanel::EquipSlot& e : BagPanel::EQUIP_SLOTS) {
        BagSlot* s = _slots[std::string(e.id)];
        const Json& w = worn(e.id);
        if (!w.is_object()) {
            s->row = Json::object();
            s->show_item("");
            // The previous item may have been broken, so its tint is taken off.
            if (s->icon()) s->icon()->set_modulate(Color(1, 1, 1, 1));
            continue;
        }
        const std::string item_id = jstr(w, "item_id");
        const bool broken = jbool(w, "broken");
        // Profile records point to their row by "inventory_id", while inventory rows carry "id"
        // themselves. With neither, the lookup fails and the slot gets an empty row.
        auto row = _rows.find(jint(w, "inventory_id", jint(w, "id", -1)));
        s->row = row == _rows.end() ? Json::object() : row->second;
        s->show_item(item_id, broken);
        if (s->icon()) s->icon()->set_modulate(broken ? BROKEN_TINT : Color(1, 1, 1, 1));
        const std::string name = jstr(GameData::instance().item(item_id), "name", item_id);
        s->set_tooltip_text(TextFormat::fill("%s: %s", s->caption, name));
    }
    // Without a worn record or a "qty" the corner stays blank; a reported 0 is shown as "0".
    const Json& ammo = worn("municao");
    _ammo->set_text(ammo.is_object() && ammo.contains("qty") ? std::to_string(jint(ammo, "qty", 0))
                                                             : std::string());
    _update_magazine();
}

// Compares with the last known state, so the inventory is asked for when reloading flips and not
// on every stats message.
void EquipMini::_on_stats(const Json& stats) {
    const bool reloading = jbool(stats, "reloading");
    // A reload spends a magazine from the stack and its end fills the weapon: the ammunition
    // count follows both.
    if (reloading != _reloading) {
        _reloading = reloading;
        refresh_inventory();
    }
    _update_magazine();
}

// Reads the stats from Net because refresh() also calls this, with no stats message in hand.
void EquipMini::_update_magazine() {
    const Json& stats = Net::instance().my_stats;
    _mag->set_text(ItemInfo::mag_text(stats));
    _mag->set_color(ItemInfo::mag_color(stats));
}

// Width decides the cell, and the cell decides the height asked for. With 49 pixel cells the
// height is 3 * 49 + 2 * 3 = 153, and the slot in column 2, row 1 sits at (104, 52).
void EquipMini::_layout() {
    const float c = std::max(MIN_CELL, static_cast<float>(cell()));
    set_custom_minimum_size({0, ROWS * c + (ROWS - 1) * GAP});
    for (const BagPanel::EquipSlot& e : BagPanel::EQUIP_SLOTS) {
        BagSlot* s = _slots[std::string(e.id)];
        s->fit(c);
        s->set_position({e.col * (c + GAP), e.row * (c + GAP)});
    }
}

// Acts on the release, not the press. Slot positions are relative to the grid, so the event
// position is compared with the backpack's rectangle directly; gaps and other slots count as
// outside it.
void EquipMini::_gui_input(InputEvent& event) {
    if (event.kind != InputEvent::Kind::MOUSE_BUTTON || event.button != MouseButton::LEFT ||
        event.pressed)
        return;
    BagSlot* backpack = slot("mochila");
    const Rect2 r{backpack->position(), backpack->size()};
    accept_event();
    if (r.has_point(event.position)) {
        backpack_pressed.emit();
    } else {
        pressed.emit();
    }
}
