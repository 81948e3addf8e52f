/*
 * Shows the inventory screen (worn equipment on a doll, quick slots, the bag as a grid of cells)
 * and turns taps and drops into requests to Net. Equipping, using and taking only send: the screen
 * changes when Net's inventory or profile signal queues a refresh, which copies the inventory into
 * _inventory and redraws from it. Quick slots differ, since they live in the shared _quick, are
 * written here at once and are announced through quick_changed. With the side "game" a second
 * deferred step, the fit, measures the panel and picks cell sizes, so refreshes and fits must cope
 * with running after the panel has closed.
 */
#include "client/scenes/world/bag_panel.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "client/core/account.h"
#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/text_case.h"
#include "client/core/net.h"
#include "client/core/records/inventory_entry.h"
#include "client/core/records/profile_record.h"
#include "client/core/screen_fit.h"
#include "client/core/text_format.h"
#include "client/scenes/world/bag_slot.h"
#include "client/scenes/world/doll.h"
#include "client/scenes/world/item_cell.h"
#include "client/ui/drag_payload.h"
#include "client/ui/item_info.h"
#include "engine/ui/button.h"
#include "engine/ui/flow_container.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/margin_container.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/scroll_area.h"
#include "engine/ui/style_box_flat.h"
#include "engine/ui/vbox_container.h"

namespace {

std::string t(std::string_view text) {
    return Lang::instance().t(text);
}

// The inventory also lists rows that are not in the bag, such as those holding an equip_slot, so
// counts, quick slot totals and grid cells all go through this test.
bool in_bag(const Json& row) {
    return row.is_object() && jstr(row, "location") == "bag";
}

// The slots that show what the inventory says is in them, not what the profile wears.
bool inventory_slot(std::string_view id) {
    return id == "municao" || id == "mochila" || id == "ferramenta";
}

constexpr Color DOLL_BG = Color(0.06f, 0.06f, 0.07f, 1.0f);
// The height of a column title ("Equipamento", "Atalhos").
constexpr float TITLE_H = 14.0f;

}  // namespace

// ---- Rules -------------------------------------------------------------------------------------

std::string BagPanel::title_text(int64_t rows, int64_t capacity) {
    // A capacity of 0 or less means it is not known: the title then carries no numbers, full() is
    // false, the grid gets no blank cells and the fits assume FIT_CAPACITY. With 7 rows and 20
    // places the text is "Mochila 7/20" before translation.
    if (capacity <= 0) return t("Mochila");
    return TextFormat::fill(t("Mochila %d/%d"), rows, capacity);
}

bool BagPanel::full(int64_t rows, int64_t capacity) {
    // Holding more rows than the capacity counts as full too, so 21 of 20 still turns the title
    // red.
    return capacity > 0 && rows >= capacity;
}

bool BagPanel::filter_shows(size_t filter, std::string_view category) {
    // Filter 0 shows everything, and so does an index past the table, so a bad index never hides
    // items.
    if (filter == 0 || filter >= FILTERS.size()) return true;
    // Empty entries in a filter's category list are skipped; otherwise an item with no category
    // would match them and appear under that filter.
    for (std::string_view c : FILTERS[filter].categories)
        if (!c.empty() && c == category) return true;
    return false;
}

// Takes the gaps between columns off the width and shares out the rest, rounding down so the row
// never exceeds the width. With width 200, 4 columns and a gap of 3: (200 - 9) / 4 = 47.75, so 47.
// A width smaller than the gaps gives a negative result, which the caller has to clamp.
int BagPanel::_cell_for(float width, int cols, int gap) {
    if (cols <= 0) return 0;
    return static_cast<int>(std::floor((width - static_cast<float>(gap * (cols - 1))) / cols));
}

// Sizes everything for a left part w wide, a right part wr wide and a height h. For 300, 300, 260
// and 20 places: quick is 288 / 5 = 57; step is the smaller of 292 / 4 = 73 and (260 - 57 - 12) /
// 3 = 63.67, so 63. Quick comes first because the doll gets the height it leaves.
BagPanel::WideFit BagPanel::wide_fit(float w, float wr, float h, int capacity) {
    WideFit f;
    const int cap = std::max(1, capacity);
    f.quick = std::clamp(static_cast<int>(std::floor((w - 12) / 5)), 30, 64);
    f.step = std::clamp(static_cast<int>(std::floor(std::min((w - 8) / 4, (h - f.quick - 12) / 3))),
                        30, 64);
    int best = -1, best_cols = 3;
    // Tries each column count and keeps the one with the largest cell that fits both ways.
    // Continuing the same numbers, 4 columns need 5 rows and give 44, 5 columns need 4 rows and
    // give 49, 6 columns give 40; so 5 wins and the clamp below brings 49 down to 44.
    for (int cols = 3; cols <= 13; ++cols) {
        // Division rounded up: 20 places in 3 columns need 7 rows. Capacity was raised to at least
        // 1, so rows is never 0 as a divisor.
        const int rows = (cap + cols - 1) / cols;
        const int size =
            static_cast<int>(std::floor(std::min((wr - 6) / cols - 9, (h + 6) / rows - 9)));
        // The strict comparison keeps the smaller column count on a tie.
        if (size > best) {
            best = size;
            best_cols = cols;
        }
    }
    f.cell = std::clamp(best, 22, 44);
    f.cols = best_cols;
    return f;
}

// Same search as wide_fit, but with the real grid gaps and with a way out when the bag can't fit
// the height at a usable size.
BagPanel::PhoneGridFit BagPanel::phone_grid_fit(float width, float height, int capacity) {
    PhoneGridFit f;
    const int cap = std::max(1, capacity);
    int best = -1, best_cols = 3;
    for (int cols = 3; cols <= 13; ++cols) {
        const int rows = (cap + cols - 1) / cols;
        const int size =
            std::min(_cell_for(width, cols, GRID_GAP),
                     static_cast<int>(std::floor((height - GRID_GAP * (rows - 1)) / rows)));
        if (size > best) {
            best = size;
            best_cols = cols;
        }
    }
    // Not even the best layout reaches PHONE_MIN_CELL, so the height is given up and the grid
    // scrolls. Columns now come from the width alone: n cells and n - 1 gaps fit when n * (cell +
    // gap) <= width + gap, hence the gap added to the width. At least 3 columns are kept, even if
    // that makes the cells smaller than the minimum.
    if (best < PHONE_MIN_CELL) {
        best_cols = std::max(
            3, static_cast<int>(std::floor((width + GRID_GAP) / (PHONE_MIN_CELL + GRID_GAP))));
        best = _cell_for(width, best_cols, GRID_GAP);
        f.scrolls = true;
    }
    f.cell = std::clamp(best, 16, 72);
    f.cols = best_cols;
    return f;
}

// ---- Opening and building ----------------------------------------------------------------------

BagPanel* BagPanel::open(Control* parent, QuickItems quick_items, const std::string& side) {
    if (!parent) return nullptr;
    auto* panel = parent->add<BagPanel>();
    panel->set_name("BagPanel");
    // The quick slots are shared with the caller, so a change made here is seen by whoever else
    // holds them. Without any, the panel makes its own empty set, so _quick can be dereferenced
    // from here on.
    panel->_quick = quick_items ? std::move(quick_items) : std::make_shared<QuickSlots::Items>();
    panel->_side = side;
    // _side and _phone must be set before _build, which chooses the title bar, search field,
    // scroll mode and resize handling from them.
    panel->_phone = side == "game" && ScreenFit::instance().is_phone();
    panel->_build();
    return panel;
}

void BagPanel::_build() {
    set_anchors_and_offsets_preset(Preset::FULL_RECT);
    set_theme(UiKit::theme());
    MarginContainer* content = UiKit::screen(this);
    auto* col = static_cast<VBoxContainer*>(content->add_child(UiKit::vbox(6)));
    col->set_v_size_flags(SIZE_EXPAND_FILL);
    if (_side.empty()) col->add_child(UiKit::title_bar("Inventário"));

    auto* head = static_cast<HBoxContainer*>(col->add_child(UiKit::hbox(6)));
    _title = static_cast<Label*>(head->add_child(UiKit::label("Mochila", 12, UiKit::GOLD)));
    _title->set_name("BagTitle");
    _title->set_auto_translate(false);
    _title->set_h_size_flags(SIZE_EXPAND_FILL);
    const int64_t cash = jint(Account::instance().character, "cash_carried_coins", 0);
    _cash = static_cast<Label*>(head->add_child(UiKit::label(
        TextFormat::fill(t("Cash: %s"), GameData::format_price(cash)), 9, UiKit::GOLD)));
    _cash->set_name("Cash");
    _cash->set_auto_translate(false);
    _cash->set_horizontal_alignment(HAlign::RIGHT);

    auto* body = static_cast<HBoxContainer*>(col->add_child(UiKit::hbox(8)));
    body->set_name("Body");
    body->set_v_size_flags(SIZE_EXPAND_FILL);
    _body = body;
    _left = static_cast<VBoxContainer*>(body->add_child(UiKit::vbox(4)));
    _left->set_name("Left");
    _build_doll(_left);
    _build_quick(_left);

    auto* right = static_cast<VBoxContainer*>(body->add_child(UiKit::vbox(4)));
    right->set_name("Right");
    right->set_h_size_flags(SIZE_EXPAND_FILL);
    auto* filters = right->add<FlowContainer>();
    filters->set_name("Filters");
    filters->set_separation(3, 3);
    for (size_t i = 0; i < FILTERS.size(); ++i) {
        auto* b = static_cast<Button*>(
            filters->add_child(UiKit::button(std::string(FILTERS[i].caption))));
        b->set_name(std::string("Filter") + std::to_string(i));
        b->set_font_size(7);
        b->pressed.connect(this, [this, i] { set_filter(i); });
        _filter_buttons.push_back(b);
    }
    if (_side.empty()) {
        _search = static_cast<LineEdit*>(right->add_child(UiKit::line_edit("Buscar item…")));
        _search->set_name("Search");
        _search->text_changed.connect(this, [this](const std::string&) { _render_grid(); });
    }
    _scroll = right->add<ScrollArea>();
    _scroll->set_name("BagGrid");
    _scroll->set_h_size_flags(SIZE_EXPAND_FILL);
    _scroll->set_v_size_flags(SIZE_EXPAND_FILL);
    _scroll->set_horizontal_mode(ScrollArea::Mode::DISABLED);
    if (_side == "game" && !_phone) _scroll->set_vertical_mode(ScrollArea::Mode::DISABLED);
    // The area around the cells takes drops as well, through the same handler as the cells, so a
    // drop doesn't have to hit a cell exactly.
    _scroll->set_drag_forwarding(
        nullptr, [](Vec2, const Json& p) { return is_slot_drag(p); },
        [this](Vec2, const Json& p) { _drop_on_grid(p); });
    _grid = _scroll->add<GridContainer>();
    _grid->set_name("Cells");
    _grid->set_columns(_cols);
    _grid->add_theme_constant_override("h_separation", GRID_GAP);
    _grid->add_theme_constant_override("v_separation", GRID_GAP);

    Net& net = Net::instance();
    start(net.fetch_inventory());
    net.inventory_changed.connect(this, [this] { _queue_refresh(); });
    net.profile_changed.connect(this, [this](const Json&) { _queue_refresh(); });
    // A stats change touches only the weapon's caption, so it skips the full refresh and the
    // rebuilding of the grid.
    net.stats_changed.connect(this, [this](const Json&) { _weapon_caption(); });
    net.system_message.connect(
        this, [](bool ok, std::string text, std::string) { UiKit::tell(text, ok); });

    // Needs the filter buttons and the grid to exist already: it marks the first button as the
    // active one and renders once. The refresh after it fills in the doll, the title and the rows
    // Net already holds.
    set_filter(0);
    refresh();
    if (_side == "game") {
        // In the game the size of the whole panel decides the cell size as well as the columns, so
        // a resize goes through the queued fit.
        resized.connect(this, [this] { _queue_fit(); });
    } else {
        // Elsewhere the cell size stays put and only the column count follows the width: 480 wide
        // gives (480 - 10) / 47 = 10 columns, never fewer than 3. The existing cells are simply
        // laid out again, with no new rendering.
        _scroll->resized.connect(this, [this] {
            const int cols =
                std::max(3, static_cast<int>(std::floor((_scroll->size().x - 10) / 47)));
            if (cols != _cols) {
                _cols = cols;
                _grid->set_columns(cols);
            }
        });
    }
}

void BagPanel::_build_doll(VBoxContainer* col) {
    col->add_child(UiKit::label("Equipamento", 9, UiKit::MUTED));
    auto* frame = col->add<PanelContainer>();
    frame->set_name("DollFrame");
    frame->add_theme_stylebox_override(
        "panel", UiKit::style("inset", UiKit::_box(DOLL_BG, UiKit::EDGE, 1, 0)));
    _doll_frame = frame;
    _doll = frame->add<Doll>();
    _doll->add_theme_stylebox_override("panel", UiKit::_box(DOLL_BG, DOLL_BG, 0, 0));
    _doll->set_custom_minimum_size({DOLL_COLS * DOLL_STEP.x + 4, DOLL_ROWS * DOLL_STEP.y + 4});
    for (const EquipSlot& e : EQUIP_SLOTS) {
        auto* slot = _doll->add<BagSlot>();
        slot->setup(std::string(e.id), t(e.caption));
        // The lambdas below outlive this loop, so each holds its own copy of the id.
        const std::string id(e.id);
        slot->accepts = [id](const Json& p) { return DragPayload::is_bag_cell(p) && fits(id, p); };
        // Only the request goes out; the doll isn't touched here. A payload without inv_id sends
        // -1.
        slot->on_drop = [](const Json& p) { Net::instance().send_equip(jint(p, "inv_id", -1)); };
        slot->on_tap = [this, slot] { _tap_doll(slot); };
        slot->on_direct = [this, id] {
            // Asks _worn_in at the moment of the action, not when the slot was built, so nothing
            // is sent for a slot that has since become empty.
            if (!_worn_in(id).empty()) Net::instance().send_unequip(id);
        };
        slot->drag_data = [this, id]() -> Json {
            const std::string worn = _worn_in(id);
            return worn.empty() ? Json() : DragPayload::equip(id, worn);
        };
        _doll_slots[id] = slot;
    }
    _place_doll(DOLL_STEP, DOLL_COLS);
}

void BagPanel::_build_quick(VBoxContainer* col) {
    if (_phone) {
        // This expanding filler takes the spare height and pushes the quick slots to the bottom of
        // the column. It is one of the five children whose four gaps _fit_phone counts, so adding
        // or removing a child here means changing that sum.
        _quick_gap = col->add<Control>("QuickGap");
        _quick_gap->set_v_size_flags(SIZE_EXPAND_FILL);
        _quick_gap->set_mouse_filter(MouseFilter::IGNORE);
    }
    col->add_child(UiKit::label("Atalhos", 9, UiKit::MUTED));
    auto* row = static_cast<HBoxContainer*>(col->add_child(UiKit::hbox(3)));
    row->set_name("QuickRow");
    for (int n = 0; n < QuickSlots::COUNT; ++n) {
        auto* slot = row->add<BagSlot>();
        slot->setup("atalho_" + std::to_string(n), TextFormat::fill(t("Slot %d"), n + 1));
        slot->accepts = [](const Json& p) { return quick_accepts(p); };
        slot->on_drop = [this, n](const Json& p) { _drop_quick(n, p); };
        slot->on_tap = [this, n] { _tap_quick(n); };
        slot->on_direct = [this, n] { _use_quick(n); };
        slot->drag_data = [this, n]() -> Json {
            const std::string& id = (*_quick)[static_cast<size_t>(n)];
            return id.empty() ? Json() : DragPayload::quick(n, id);
        };
        _quick_slots[static_cast<size_t>(n)] = slot;
    }
}

BagSlot* BagPanel::doll_slot(std::string_view id) const {
    auto it = _doll_slots.find(id);
    return it == _doll_slots.end() ? nullptr : it->second;
}

// Returns null outside 0 to COUNT - 1, so callers may pass an unchecked number if they test the
// result.
BagSlot* BagPanel::quick_slot(int n) const {
    if (n < 0 || n >= QuickSlots::COUNT) return nullptr;
    return _quick_slots[static_cast<size_t>(n)];
}

bool BagPanel::_on_close() {
    // The flag is set before the signal, so a handler that closes the panel again returns here and
    // closed is emitted only once. The panel itself goes later, through queue_free, and _on_screen
    // reports false from now on.
    if (_closing) return true;
    _closing = true;
    closed.emit();
    queue_free();
    return true;
}

bool BagPanel::_on_screen() const {
    return !_closing && is_inside_tree() && !is_queued_for_deletion() && is_visible_in_tree();
}

// ---- Refresh -----------------------------------------------------------------------------------

void BagPanel::_queue_refresh() {
    // Several pushes before the deferred call runs end in a single refresh. The flag is cleared
    // before refresh(), so a push that arrives while it runs can queue the next one.
    if (_refresh_queued) return;
    _refresh_queued = true;
    call_deferred([this] {
        _refresh_queued = false;
        refresh();
    });
}

int64_t BagPanel::_capacity() const {
    return ProfileRecord(Net::instance().my_profile).bag_slots(0);
}

void BagPanel::refresh() {
    // A deferred refresh can run after closing or while the panel is hidden; it then does nothing,
    // and that push isn't remembered here.
    if (!_on_screen()) return;
    const Json& profile_json = Net::instance().my_profile;
    const ProfileRecord profile(profile_json);

    const WornItem weapon = profile.weapon();
    if (BagSlot* mao = doll_slot("mao"))
        mao->show_item(weapon.present() ? weapon.item_id() : "",
                       weapon.present() && weapon.broken());
    // Must follow show_item above, because the caption depends on whether the slot now holds an
    // item.
    _weapon_caption();

    const Json& armor = profile.armor();
    for (const EquipSlot& e : EQUIP_SLOTS) {
        // These slots have other sources. Without the skip, the weapon drawn above would be
        // blanked, since this loop shows an empty item when no armor piece matches.
        if (e.id == "mao" || inventory_slot(e.id)) continue;
        // Not null: _build_doll made a slot for every entry of EQUIP_SLOTS.
        BagSlot* slot = doll_slot(e.id);
        std::string shown;
        bool broken = false;
        for (const Json& piece : armor) {
            const WornItem w(piece);
            if (w.present() && w.slot() == e.id) {
                shown = w.item_id();
                broken = w.broken();
                break;
            }
        }
        // The light is used only if no armor piece claimed "luz". It has no broken flag of its own
        // here: an empty charge counts as broken.
        if (shown.empty() && e.id == "luz") {
            const WornItem light = profile.light();
            if (light.present()) {
                shown = light.item_id();
                broken = light.charge_s() <= 0;
            }
        }
        slot->show_item(shown, broken);
    }

    refresh_quick();
    const Json& inv = Net::instance().inventory;
    // From here on _inventory is the snapshot that the grid, _worn_in and _row_for read. Anything
    // but an array becomes an empty one, so the loops need no further check.
    _inventory = inv.is_array() ? inv : Json::array();

    for (std::string_view id : {"mochila", "municao", "ferramenta"}) {
        BagSlot* slot = doll_slot(id);
        const Json* held = nullptr;
        for (const Json& r : _inventory)
            if (r.is_object() && jstr(r, "equip_slot") == id) {
                held = &r;
                break;
            }
        // Ammunition shows its quantity in the caption: a row with qty 30 reads "Munição 30"
        // before translation, and a row without qty counts as 1.
        if (id == "municao")
            slot->caption =
                held ? TextFormat::fill(t("Munição %d"), jint(*held, "qty", 1)) : t("Munição");
        const bool broken =
            id == "ferramenta" && profile.tool().present() && profile.tool().broken();
        slot->show_item(held ? jstr(*held, "item_id") : "", broken);
    }

    int64_t rows = 0;
    // Reset on each refresh, so a kit that has left the bag isn't offered to the item actions any
    // more. With several kits the last row wins.
    _kit_id = -1;
    for (const Json& r : _inventory) {
        if (!in_bag(r)) continue;
        // Counts rows, not units: a stack of 10 takes one place.
        ++rows;
        if (jstr(r, "item_id").starts_with(KIT_PREFIX)) _kit_id = jint(r, "id", -1);
    }
    const int64_t cap = _capacity();
    _title->set_text(title_text(rows, cap));
    _title->set_color(full(rows, cap) ? UiKit::RED : UiKit::GOLD);

    // The capacity may have changed, and with it the best layout. The grid is drawn now at the
    // current size; the fit renders again only if the cell size or the columns come out different.
    if (_side == "game") _queue_fit();
    _render_grid();
}

void BagPanel::_weapon_caption() {
    BagSlot* mao = doll_slot("mao");
    if (!mao) return;
    const std::string mag = ItemInfo::mag_text(Net::instance().my_stats);
    // The magazine text appears only when the stats give one and a weapon is shown; in every other
    // case the slot keeps its plain name.
    mao->set_caption(!mag.empty() && !mao->item_id.empty() ? TextFormat::fill(t("Pente %s"), mag)
                                                           : t("Mão dir."));
}

void BagPanel::refresh_quick() {
    if (!_on_screen() || !_quick) return;
    // Adds up all bag rows of the same item, so stacks of 3 and 5 show 8. An item no longer
    // carried shows 0 but stays assigned to its slot.
    std::map<std::string, int64_t, std::less<>> carried;
    for (const Json& r : Net::instance().inventory)
        if (in_bag(r)) carried[jstr(r, "item_id")] += jint(r, "qty", 1);
    for (int n = 0; n < QuickSlots::COUNT; ++n) {
        BagSlot* slot = _quick_slots[static_cast<size_t>(n)];
        const std::string& id = (*_quick)[static_cast<size_t>(n)];
        if (id.empty()) {
            slot->caption = TextFormat::fill(t("Slot %d"), n + 1);
            slot->show_item("");
        } else {
            auto it = carried.find(id);
            slot->caption = std::to_string(it == carried.end() ? 0 : it->second);
            slot->show_item(id);
        }
    }
}

// ---- The grid ----------------------------------------------------------------------------------

void BagPanel::set_filter(size_t index) {
    // An index that is too large selects the last filter. The active filter's button is disabled,
    // which both marks it and stops a second press.
    _filter = std::min(index, FILTERS.size() - 1);
    for (size_t i = 0; i < _filter_buttons.size(); ++i)
        _filter_buttons[i]->set_disabled(i == _filter);
    _render_grid();
}

void BagPanel::set_search(const std::string& text) {
    // Renders explicitly, so the result doesn't depend on set_text raising text_changed.
    if (_search) _search->set_text(text);
    _render_grid();
}

void BagPanel::_render_grid() {
    if (!_grid) return;
    // Rebuilds the whole grid. _cells holds plain pointers to the cells removed here, so it has to
    // be cleared with them before any new cell is added.
    while (!_grid->children().empty())
        _grid->remove_child(_grid->children().back().get());
    _cells.clear();
    const std::string query = _search ? TextCase::lower(UiKit::trimmed(_search->text())) : "";
    GameData& data = GameData::instance();
    for (const Json& r : _inventory) {
        if (!in_bag(r)) continue;
        const Json& it = data.item(jstr(r, "item_id"));
        if (!filter_shows(_filter, jstr(it, "category"))) continue;
        // The search looks inside the item's name with both sides lowercased; the query is
        // trimmed, so one made of spaces hides nothing.
        if (!query.empty() && TextCase::lower(jstr(it, "name")).find(query) == std::string::npos)
            continue;
        auto cell = make_cell(r, it, _cell);
        ItemCell* c = cell.get();
        c->on_drop = [this](const Json& p) { _drop_on_grid(p); };
        c->on_tap = [this, c] {
            const Json row = c->row;
            const std::string item_id = jstr(row, "item_id");
            const Json& item = GameData::instance().item(item_id);
            // The card may outlive the bag: its shortcut then goes nowhere.
            auto life = lifetime().watch();
            ItemInfo::popup(c, item_id, row, c->screen_rect(),
                            item_actions(row, item, _kit_id,
                                         [this, life](std::string id) {
                                             if (!life.expired()) shortcut_requested.emit(id);
                                         }),
                            trash_button(this, row, item));
        };
        _grid->add_child(std::move(cell));
        _cells.push_back(c);
    }
    if (_filter == 0 && query.empty()) {
        // Blank cells stand for free places, which is true only while every row is shown, so a
        // filter or search leaves them out. With 20 places and 7 rows there are 13; with more rows
        // than places the number is negative and the loop doesn't run.
        const int64_t blanks = _capacity() - static_cast<int64_t>(_cells.size());
        for (int64_t i = 0; i < blanks; ++i) {
            auto cell = make_cell(Json::object(), Json::object(), _cell);
            ItemCell* c = cell.get();
            c->on_drop = [this](const Json& p) { _drop_on_grid(p); };
            _grid->add_child(std::move(cell));
            _cells.push_back(c);
        }
    }
}

void BagPanel::_drop_on_grid(const Json& payload) {
    // The origin of the drag decides the action: equipment is taken off, a quick slot is emptied,
    // a ground item is picked up. Any other origin, a bag cell included, does nothing, so dropping
    // a cell on the grid never moves it.
    const std::string from = DragPayload::from(payload);
    if (from == "equip") {
        const std::string slot = jstr(payload, "slot");
        if (!_worn_in(slot).empty()) Net::instance().send_unequip(slot);
    } else if (from == "quick") {
        const int64_t n = jint(payload, "slot", -1);
        if (n >= 0 && n < QuickSlots::COUNT) _set_quick(static_cast<int>(n), "");
    } else if (from == "ground") {
        Net::instance().send_ground_take(jint(payload, "id", -1));
    }
}

// ---- Doll and quick slots ----------------------------------------------------------------------

std::string BagPanel::_worn_in(std::string_view slot) const {
    const ProfileRecord profile(Net::instance().my_profile);
    // Ammunition, backpack and tool are looked up in the _inventory snapshot, the rest in the
    // current profile. An empty string means nothing is worn, and callers test for that before
    // sending an unequip.
    if (inventory_slot(slot)) {
        for (const Json& r : _inventory)
            if (r.is_object() && jstr(r, "equip_slot") == slot) return jstr(r, "item_id");
        return "";
    }
    if (slot == "mao") return profile.weapon().present() ? profile.weapon().item_id() : "";
    if (slot == "luz") return profile.light().present() ? profile.light().item_id() : "";
    for (const Json& piece : profile.armor()) {
        const WornItem w(piece);
        if (w.present() && w.slot() == slot) return w.item_id();
    }
    return "";
}

Json BagPanel::_row_for(std::string_view slot) const {
    const ProfileRecord profile(Net::instance().my_profile);
    // -1 stands for no known inventory id; the weapon, an armor piece or, failing those, the light
    // can replace it.
    int64_t inv_id =
        profile.weapon().present() && slot == "mao" ? profile.weapon().inventory_id() : -1;
    for (const Json& piece : profile.armor()) {
        const WornItem w(piece);
        if (w.present() && w.slot() == slot) inv_id = w.inventory_id();
    }
    if (slot == "luz" && inv_id < 0 && profile.light().present())
        inv_id = profile.light().inventory_id();
    for (const Json& r : _inventory) {
        if (!r.is_object()) continue;
        // Either the id or the row's own equip_slot may match, and the first such row wins. The
        // inv_id >= 0 test matters because a row without an id also reads as -1 and would
        // otherwise match an unknown one.
        if ((inv_id >= 0 && jint(r, "id", -1) == inv_id) || jstr(r, "equip_slot") == slot) return r;
    }
    return Json::object();
}

Rect2 BagPanel::_near(Control* c) const {
    return c ? c->screen_rect() : Rect2{};
}

void BagPanel::_tap_doll(BagSlot* slot) {
    if (!slot) return;
    const std::string worn = _worn_in(slot->slot_id);
    if (worn.empty()) {
        UiKit::tell(t("Arraste um item da mochila para cá ou toque no item para equipar."), true);
        return;
    }
    const std::string id = slot->slot_id;
    auto row = UiKit::hbox(4);
    row->set_name("SlotActions");
    const WornItem light = ProfileRecord(Net::instance().my_profile).light();
    // The toggle is offered only if the item shown on the card is the profile's light itself.
    if (id == "luz" && light.present() && light.item_id() == worn) {
        auto* toggle =
            static_cast<Button*>(row->add_child(UiKit::button(light.on() ? "Desligar" : "Ligar")));
        toggle->set_name("LightToggle");
        toggle->pressed.connect(toggle, [] { Net::instance().send_light_toggle(); });
    }
    auto* off = static_cast<Button*>(row->add_child(UiKit::button("Desequipar")));
    off->set_name("Desequipar");
    // The button is its own receiver and the lambda carries only a copy of the id, so this action
    // needs nothing from the panel.
    off->pressed.connect(off, [id] { Net::instance().send_unequip(id); });
    ItemInfo::popup(slot, worn, _row_for(id), _near(slot), std::move(row));
}

void BagPanel::_tap_quick(int n) {
    const std::string id = (*_quick)[static_cast<size_t>(n)];
    if (id.empty()) {
        UiKit::tell(t("Arraste uma comida ou consumível da mochila para o atalho."), true);
        return;
    }
    auto row = UiKit::hbox(4);
    auto* b = static_cast<Button*>(row->add_child(UiKit::button("Tirar do atalho")));
    b->set_name("Tirar do atalho");
    // The button sits on the card and its handler uses this panel, so it first checks that the
    // panel still exists.
    auto life = lifetime().watch();
    b->pressed.connect(b, [this, life, n] {
        if (!life.expired()) _set_quick(n, "");
    });
    BagSlot* slot = quick_slot(n);
    ItemInfo::popup(slot, id, Json::object(), _near(slot), std::move(row));
}

// Uses the first bag row holding the assigned item. With none in the bag nothing is sent and the
// assignment stays.
void BagPanel::_use_quick(int n) {
    const std::string& id = (*_quick)[static_cast<size_t>(n)];
    if (id.empty()) return;
    for (const Json& r : Net::instance().inventory) {
        if (in_bag(r) && jstr(r, "item_id") == id) {
            Net::instance().send_use(jint(r, "id", -1));
            return;
        }
    }
}

void BagPanel::_drop_quick(int n, const Json& payload) {
    if (DragPayload::from(payload) == "quick") {
        const int64_t m = jint(payload, "slot", -1);
        if (m == n || m < 0 || m >= QuickSlots::COUNT) return;
        // Both ids are copied before either slot is written, since the first write would overwrite
        // one of them. Dragging slot 0 onto slot 2 puts the old 0 into 2 and the old 2 into 0; if
        // slot 2 was empty, slot 0 ends up empty and the drop is a move.
        const std::string mine = (*_quick)[static_cast<size_t>(n)];
        const std::string theirs = (*_quick)[static_cast<size_t>(m)];
        _set_quick(n, theirs);
        _set_quick(static_cast<int>(m), mine);
        return;
    }
    if (DragPayload::is_bag_cell(payload)) _set_quick(n, jstr(payload, "item_id"));
}

void BagPanel::_set_quick(int n, const std::string& item_id) {
    if (n < 0 || n >= QuickSlots::COUNT) return;
    (*_quick)[static_cast<size_t>(n)] = item_id;
    // The new id is stored before the signal, so listeners already read it from the shared slots.
    // A listener may destroy the panel, hence the check before it is redrawn.
    auto life = lifetime().watch();
    quick_changed.emit(n, item_id);
    if (!life.expired()) refresh_quick();
}

// ---- Fitting -----------------------------------------------------------------------------------

void BagPanel::_queue_fit() {
    if (_fit_queued) return;
    _fit_queued = true;
    call_deferred([this] {
        // Must be cleared before _fit(): _fit_phone may ask for another pass, and with the flag
        // still set that request would be dropped.
        _fit_queued = false;
        _fit();
    });
}

void BagPanel::_fit() {
    if (!_on_screen() || _side != "game") return;
    if (_phone) {
        _fit_phone();
    } else {
        _fit_wide();
    }
}

void BagPanel::_place_doll(Vec2 step, int cols) {
    if (!_doll) return;
    // The layout may not have applied a new minimum size yet, so the larger of the two widths is
    // used to centre the slots. A doll 200 wide with 4 columns of 45 starts at (200 - 180) / 2 =
    // 10, and never nearer the edge than 4.
    const float doll_w = std::max(_doll->size().x, _doll->combined_minimum_size().x);
    const float left = std::max(4.0f, (doll_w - cols * step.x) / 2);
    for (size_t i = 0; i < EQUIP_SLOTS.size(); ++i) {
        const EquipSlot& e = EQUIP_SLOTS[i];
        int c = e.col, r = e.row;
        if (cols != DOLL_COLS) {
            // For another column count the places are numbered row by row on a grid of four and
            // dealt out again. In 3 columns, row 1, column 2 is number 6 and lands in column 0,
            // row 2.
            const int index = 4 * e.row + e.col;
            c = index % cols;
            r = index / cols;
        }
        if (BagSlot* slot = doll_slot(e.id))
            slot->set_position({left + c * step.x, 4 + r * step.y});
    }
}

void BagPanel::_fit_wide() {
    const float inner = size().x - 2 * FRAME_MARGIN;
    const float w = inner / 2 - 8;
    const float above = _body ? _body->global_rect().position.y - global_rect().position.y : 0;
    const float h = size().y - 2 * FRAME_MARGIN - above - 40;
    const int64_t cap = _capacity();
    const WideFit f = wide_fit(w, w, h, cap > 0 ? static_cast<int>(cap) : FIT_CAPACITY);
    for (auto& [id, slot] : _doll_slots)
        slot->fit(static_cast<float>(f.step - 5));
    for (BagSlot* q : _quick_slots)
        q->fit(static_cast<float>(f.quick - 5));
    _left->set_custom_minimum_size({w, 0});
    _doll->set_custom_minimum_size({4.0f * f.step + 8, 3.0f * f.step + 8});
    // The size is set before placing, because _place_doll centres on it.
    _doll->set_size(_doll->combined_minimum_size());
    _place_doll({static_cast<float>(f.step), static_cast<float>(f.step)}, DOLL_COLS);
    // Rebuilding the grid is the costly part, so it happens only when the result differs from what
    // is on screen.
    if (f.cell != _cell || f.cols != _cols) {
        _cell = f.cell;
        _cols = f.cols;
        _grid->set_columns(_cols);
        _render_grid();
    }
}

void BagPanel::_fit_phone() {
    Control* host = dynamic_cast<Control*>(parent());
    // The parent's width is preferred; the panel's own is used when the parent is no Control or
    // has no width yet.
    const float width = host && host->size().x > 0 ? host->size().x : size().x;
    const float inner = width - 2 * FRAME_MARGIN;
    const float left_w = std::floor((inner - 8) * static_cast<float>(PHONE_LEFT_RATIO) /
                                    static_cast<float>(PHONE_LEFT_RATIO + 1.0));
    const float body_top = _body ? _body->global_rect().position.y : 0;
    const float body_h = global_rect().position.y + size().y - 16 - body_top;
    // The positions measured here can still move once the new sizes are laid out. A body height
    // more than 1 off the last pass therefore asks for another: going from 400 to 412 repeats, and
    // a second 412 ends it.
    const bool again = std::abs(body_h - _last_body_h) > 1;
    _last_body_h = body_h;

    // Five slots share the width after four gaps of 3: 262 gives 50, and a height of 57 before the
    // limits.
    const float qw = std::floor((left_w - 12) / 5);
    const float qh = std::clamp(std::floor(1.15f * qw), static_cast<float>(PHONE_QUICK_MIN_H),
                                static_cast<float>(QUICK_MAX_H));
    for (BagSlot* q : _quick_slots)
        q->fit_size({std::max(8.0f, qw), qh}, {22, 24});
    const float frame_w = 2;
    // What the two column titles, the quick row, four gaps and the frame leave to the doll.
    const float titles_h = 2 * TITLE_H;
    const float doll_h = std::max(40.0f, body_h - titles_h - qh - 4 * 4 - frame_w);
    const float cw = std::floor((left_w - frame_w - 4) / PHONE_DOLL_COLS);
    const float ch = std::floor((doll_h - 4) / PHONE_DOLL_ROWS);
    for (auto& [id, slot] : _doll_slots)
        slot->fit_size({std::max(8.0f, cw - 4), std::max(8.0f, ch - 4)}, {26, 28});
    _left->set_custom_minimum_size({left_w, 0});
    _doll->set_custom_minimum_size({left_w - frame_w, doll_h});
    _doll->set_size(_doll->combined_minimum_size());
    _place_doll({cw, ch}, PHONE_DOLL_COLS);

    // Room for the scroll bar is taken off whether or not the grid will scroll, so the cell size
    // doesn't depend on the bar.
    const float grid_w = inner - 8 - left_w - UiKit::SCROLL_W - 2;
    const float grid_top = _scroll ? _scroll->global_rect().position.y : body_top;
    const float grid_h = body_top + body_h - grid_top;
    // No room to measure by: the grid keeps its previous cell size and columns.
    if (grid_w <= 0 || grid_h <= 0) return;
    const int64_t cap = _capacity();
    const PhoneGridFit f =
        phone_grid_fit(grid_w, grid_h, cap > 0 ? static_cast<int>(cap) : FIT_CAPACITY);
    _scroll->set_vertical_mode(f.scrolls ? ScrollArea::Mode::AUTO : ScrollArea::Mode::DISABLED);
    if (f.cell != _cell || f.cols != _cols) {
        _cell = f.cell;
        _cols = f.cols;
        _grid->set_columns(_cols);
        _render_grid();
    }
    if (again) _queue_fit();
}
