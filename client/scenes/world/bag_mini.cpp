/*
 * Shows the bag as a small grid of cells, rebuilt whole from Net's inventory rather than patched.
 * Inventory changes and size changes that alter the cell side only queue a rebuild, which runs
 * deferred and once for several requests. Drops on a cell or on the widget itself meet in one
 * method that sends a request or emits a signal and leaves the shown rows alone; the grid follows
 * when the inventory changes. Taps open an item card whose shortcut choice comes back as a signal.
 */
#include "client/scenes/world/bag_mini.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/records/profile_record.h"
#include "client/core/text_format.h"
#include "client/scenes/world/bag_panel.h"
#include "client/scenes/world/item_cell.h"
#include "client/scenes/world/quick_slots.h"
#include "client/ui/drag_payload.h"
#include "client/ui/item_info.h"
#include "client/ui/ui_kit.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/input_event.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_area.h"
#include "engine/ui/style_box.h"
#include "engine/ui/style_box_flat.h"
#include "engine/ui/vbox_container.h"

namespace {

constexpr Color BAG_BG = Color::from_rgba8(0x16, 0x15, 0x1a);
// What the frame leaves out of the width when the widget has no style of its own.
constexpr float BARE_FRAME_W = 8.0f;
// The scroll bar and the cells' breathing room.
constexpr float SIDE_ROOM = 16.0f;

}  // namespace

BagMini::BagMini() {
    set_name("BagMini");
    add_theme_stylebox_override("panel", UiKit::_box(BAG_BG, UiKit::EDGE, 1, 4));
    set_v_size_flags(SIZE_EXPAND_FILL);
    auto* col = add<VBoxContainer>();
    col->set_separation(GAP);
    col->set_mouse_filter(MouseFilter::PASS);
    _title = static_cast<Label*>(col->add_child(UiKit::label("", 8, UiKit::GOLD)));
    _title->set_name("BagMiniTitle");
    // render() sets text that is already translated and filled in.
    _title->set_auto_translate(false);
    _title->set_mouse_filter(MouseFilter::IGNORE);
    _scroll = col->add<ScrollArea>();
    _scroll->set_name("BagMiniScroll");
    _scroll->set_horizontal_mode(ScrollArea::Mode::DISABLED);
    _scroll->set_v_size_flags(SIZE_EXPAND_FILL);
    _grid = _scroll->add<GridContainer>();
    _grid->set_name("BagMiniGrid");
    _grid->set_columns(COLS);
    _grid->set_separation(GAP, GAP);
    _grid->set_mouse_filter(MouseFilter::PASS);
    resized.connect(this, [this] { _on_size_or_shown(); });
    visibility_changed.connect(this, [this] { _on_size_or_shown(); });
}

// Takes frame, side room and the gaps between columns off the width and shares the rest. Were COLS
// 5 and GAP 2, a width of 200 with a frame of 8 would leave 168, or 33 a cell after rounding down.
// A width too small, even a negative rest, gives MIN_CELL.
int BagMini::cell_for(float width, float frame_w) {
    const float free = width - frame_w - SIDE_ROOM - (COLS - 1) * GAP;
    const int side = static_cast<int>(std::floor(free / COLS));
    return std::clamp(side, MIN_CELL, MAX_CELL);
}

// Rows beyond the capacity still get cells, so 23 rows in a bag of 20 ask for 23, up to MAX_CELLS.
// A negative count becomes 0.
int64_t BagMini::cell_count(int64_t capacity, int64_t rows) {
    return std::clamp<int64_t>(std::max(capacity, rows), 0, MAX_CELLS);
}

bool BagMini::accepts(const Json& payload) {
    return DragPayload::is_corpse_row(payload) || DragPayload::is_slot_drag(payload);
}

void BagMini::drop(const Json& payload) {
    // Asked again here, because drop() can be called without the check that precedes a drag and
    // drop.
    if (!accepts(payload)) return;
    Net& net = Net::instance();
    if (DragPayload::is_corpse_row(payload)) {
        net.send_corpse_take(jint(payload, "corpse", -1), jint(payload, "row", -1), false);
        return;
    }
    // A slot drag from a source other than these three is accepted but changes nothing.
    const std::string from = DragPayload::from(payload);
    if (from == "equip") {
        const std::string slot = jstr(payload, "slot");
        if (!slot.empty()) net.send_unequip(slot);
    } else if (from == "quick") {
        // The default of -1 fails the range test, so a payload without a slot is ignored. Clearing
        // goes out as a signal, not as a server message.
        const int64_t n = jint(payload, "slot", -1);
        if (n >= 0 && n < QuickSlots::COUNT) quick_cleared.emit(static_cast<int>(n));
    } else if (from == "ground") {
        const int64_t id = jint(payload, "id", -1);
        if (id >= 0) net.send_ground_take(id);
    }
}

bool BagMini::can_drop_data(Vec2, const Json& payload) {
    return accepts(payload);
}

void BagMini::drop_data(Vec2, const Json& payload) {
    drop(payload);
}

void BagMini::enter_tree() {
    PanelContainer::enter_tree();
    // Entering the tree a second time must not connect the signals again, or each change would be
    // handled twice.
    if (_started) return;
    _started = true;
    // Hidden or not, the bag follows the inventory, so it is current the moment it shows.
    Net::instance().inventory_changed.connect(this, [this] { queue_render(); });
    // The cell side is computed from the parent's width, which can change without this widget's
    // own `resized`.
    if (auto* host = dynamic_cast<Control*>(parent()))
        host->resized.connect(this, [this] { _on_size_or_shown(); });
    queue_render();
}

// Several changes before the deferred call share one rebuild. The flag falls before render() runs,
// so a change raised during the rebuild can queue the next one.
void BagMini::queue_render() {
    if (_queued) return;
    _queued = true;
    call_deferred([this] {
        _queued = false;
        render();
    });
}

int BagMini::_wanted_cell() const {
    const auto* host = dynamic_cast<const Control*>(parent());
    const float width = host ? host->size().x : size().x;
    const float frame_w =
        has_theme_stylebox("panel") ? theme_stylebox("panel").minimum_size().x : BARE_FRAME_W;
    return cell_for(width, frame_w);
}

void BagMini::_on_size_or_shown() {
    // Size changes while hidden are passed over; visibility_changed brings the check back when the
    // widget is shown.
    if (!_started || !is_visible()) return;
    // Rebuilds only for a different whole-pixel side, so a resize caused by the rebuild itself
    // does not start an endless round.
    if (std::abs(_wanted_cell() - _cell) >= 1) queue_render();
}

void BagMini::render() {
    ++_renders;
    for (ItemCell* c : _cells)
        c->queue_free();
    // The old cells are freed later, so their pointers are forgotten now and a second render
    // cannot free them twice.
    _cells.clear();
    _cell = _wanted_cell();

    Net& net = Net::instance();
    const int64_t capacity = ProfileRecord(net.my_profile).bag_slots(DEFAULT_SLOTS);
    // Points into Net's inventory, so it must not be kept beyond this call.
    std::vector<const Json*> rows;
    // Found before the cells are made, so that cells ahead of the kit know it too. With several
    // kits the last one counts; -1 means none.
    _kit_id = -1;
    for (const Json& r : net.inventory) {
        if (!r.is_object() || jstr(r, "location") != "bag") continue;
        rows.push_back(&r);
        if (jstr(r, "item_id").starts_with(BagPanel::KIT_PREFIX)) _kit_id = jint(r, "id", -1);
    }
    const auto count = static_cast<int64_t>(rows.size());
    _title->set_text(TextFormat::fill(Lang::instance().t("Mochila %d/%d"), count, capacity));

    const int64_t cells = cell_count(capacity, count);
    // Lets the card's callback notice that this widget is gone before it touches `this`.
    auto life = lifetime().watch();
    for (int64_t i = 0; i < cells; ++i) {
        // Cells past the last row get empty objects, which make them blank places that still take
        // drops.
        const Json row = i < count ? *rows[static_cast<size_t>(i)] : Json::object();
        const Json& it =
            i < count ? GameData::instance().item(jstr(row, "item_id")) : Json::object();
        std::unique_ptr<ItemCell> made = BagPanel::make_cell(row, it, _cell);
        ItemCell* c = made.get();
        c->accepts = [](const Json& p) { return accepts(p); };
        c->on_drop = [this](const Json& p) { drop(p); };
        if (!c->blank()) {
            const int64_t kit = _kit_id;
            c->on_tap = [this, c, kit, life] {
                const Json r = c->row;
                const std::string item_id = jstr(r, "item_id");
                const Json& item = GameData::instance().item(item_id);
                // The card may outlive the widget: its shortcut then goes nowhere.
                ItemInfo::popup(c, item_id, r, c->screen_rect(),
                                BagPanel::item_actions(r, item, kit,
                                                       [this, life](std::string id) {
                                                           if (!life.expired())
                                                               shortcut_requested.emit(id);
                                                       }),
                                BagPanel::trash_button(this, r, item));
            };
        }
        // Ownership passes to the grid; the raw pointer taken earlier stays usable for _cells.
        _grid->add_child(std::move(made));
        _cells.push_back(c);
    }
}

void BagMini::_gui_input(InputEvent& event) {
    // Reacts to the release of the left button, so a press and its release give one signal, and
    // other events are left unaccepted.
    if (event.kind != InputEvent::Kind::MOUSE_BUTTON || event.button != MouseButton::LEFT ||
        event.pressed)
        return;
    accept_event();
    item_pressed.emit();
}
