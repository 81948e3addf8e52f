/*
 * Keeps the list of quick item slots in step with the settings file, the bag and the action bar.
 * Edits through assign, dropped and set end in _changed, which saves and then shows; show adds up
 * the bag, clears slots that ran out and emits every slot. The list is shared with the bag screen
 * through a shared pointer, so a change made there is seen here without a copy. Results leave as
 * signals, and using an item goes through the replaceable use_item function.
 */
#include "client/scenes/world/quick_slots.h"

#include <algorithm>
#include <map>

#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/records/inventory_entry.h"
#include "client/core/text_format.h"
#include "engine/io/settings.h"

namespace {

constexpr const char* SECTION = "slots";

// The first n characters of UTF-8 text: a label never ends inside a character.
std::string first_chars(const std::string& text, size_t n) {
    // Bytes of the form 10xxxxxx continue a character, so they are taken along with its first
    // byte. With n = 6, "Poção de Vida" gives "Poção ", six characters in eight bytes.
    size_t at = 0;
    for (size_t taken = 0; at < text.size() && taken < n; ++taken) {
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
            ++at;
    }
    return text.substr(0, at);
}

}  // namespace

QuickSlots::QuickSlots() {
    inventory = []() -> const Json& { return Net::instance().inventory; };
    use_item = [](int64_t id) { Net::instance().send_use(id); };
}

const std::string& QuickSlots::at(int slot) const {
    // A reference is returned, so the answer for a slot out of range must outlive the call.
    static const std::string none;
    return _valid(slot) ? (*_items)[static_cast<size_t>(slot)] : none;
}

std::string QuickSlots::_name_of(const std::string& item_id) {
    const std::string name = jstr(GameData::instance().item(item_id), "name");
    return name.empty() ? item_id : name;
}

void QuickSlots::load() {
    Settings file;
    // Cleared before reading, so ids from an earlier load do not stay when the file cannot be
    // read.
    _items->fill("");
    if (file.load(QUICK_PATH)) {
        for (int n = 0; n < COUNT; ++n)
            (*_items)[static_cast<size_t>(n)] = file.get_text(SECTION, std::to_string(n));
    }
    show();
}

void QuickSlots::save() const {
    Settings file;
    for (int n = 0; n < COUNT; ++n)
        file.set(SECTION, std::to_string(n), (*_items)[static_cast<size_t>(n)]);
    file.save(QUICK_PATH);
}

void QuickSlots::set_inventory_loaded() {
    // Only sets the flag; slots that ran out are emptied at the next show.
    _inventory_loaded = true;
}

void QuickSlots::show() {
    std::map<std::string, int64_t> in_bag;
    const Json& rows = inventory();
    if (rows.is_array()) {
        for (const Json& row : rows) {
            const InventoryEntry e(row);
            if (e.location() != "bag") continue;
            int64_t& sum = in_bag[e.item_id()];
            // One item may lie in several rows, so they are summed. Each row is clamped before the
            // addition, which keeps the sum below twice MAX_QTY and far from overflow: 999,999,990
            // plus 20 gives 999,999,999, and a negative quantity counts as 0.
            sum = std::min(MAX_QTY, sum + std::clamp<int64_t>(e.qty(), 0, MAX_QTY));
        }
    }
    bool emptied = false;
    for (int n = 0; n < COUNT; ++n) {
        std::string& id = (*_items)[static_cast<size_t>(n)];
        const auto found = in_bag.find(id);
        const int64_t qty = found == in_bag.end() ? 0 : found->second;
        // Until the inventory is known, a missing item says nothing, so the slot keeps its id and
        // shows quantity 0. Clearing it here would also wipe the saved file.
        if (!id.empty() && _inventory_loaded && qty <= 0) {
            id.clear();
            emptied = true;
        }
        Shown shown;
        if (!id.empty()) {
            shown.label = first_chars(_name_of(id), LABEL_CHARS);
            shown.icon = GameData::instance().item_icon(id);
            shown.qty = qty;
            shown.item_id = id;
        }
        slot_shown.emit(n, shown);
    }
    // Saved once after the loop, and only when a slot was cleared, as show also runs when nothing
    // changed.
    if (emptied) save();
    refresh_quick.emit();
}

void QuickSlots::_changed() {
    // The edit is saved first; show may save a second time when the new item is not in the bag.
    save();
    show();
}

void QuickSlots::assign(const std::string& item_id) {
    if (item_id.empty()) return;
    int target = -1;
    for (int n = 0; n < COUNT && target < 0; ++n)
        if ((*_items)[static_cast<size_t>(n)] == item_id) target = n;
    for (int n = 0; n < COUNT && target < 0; ++n)
        if ((*_items)[static_cast<size_t>(n)].empty()) target = n;
    // With neither a match nor an empty slot, the last slot is overwritten: index 4, which the
    // message calls 5.
    if (target < 0) target = COUNT - 1;
    (*_items)[static_cast<size_t>(target)] = item_id;
    _changed();
    system_line.emit(true, TextFormat::fill(Lang::instance().t("%s no atalho %d."),
                                            _name_of(item_id), target + 1));
}

void QuickSlots::dropped(int slot, const Json& data) {
    if (!_valid(slot) || !data.is_object()) return;
    const std::string item_id = jstr(data, "item_id");
    if (jstr(data, "from") == "quick") {
        const Json& from = jget(data, "slot");
        if (!from.is_number_integer()) return;
        const int64_t other = from.get<int64_t>();
        if (other < 0 || other >= COUNT || other == slot) return;
        // This slot's old id moves to the other slot before it is overwritten. The id that lands
        // here comes from the drag data, and an empty one clears this slot.
        std::string& mine = (*_items)[static_cast<size_t>(slot)];
        (*_items)[static_cast<size_t>(other)] = mine;
        mine = item_id;
    } else {
        if (item_id.empty()) return;
        (*_items)[static_cast<size_t>(slot)] = item_id;
    }
    _changed();
}

void QuickSlots::pressed(int slot) {
    const std::string& id = at(slot);
    if (id.empty()) return;
    const Json& rows = inventory();
    if (rows.is_array()) {
        for (const Json& row : rows) {
            const InventoryEntry e(row);
            if (e.location() == "bag" && e.item_id() == id) {
                // The first matching bag row is used, and what is sent is the row's id, not the
                // item id kept in the slot.
                if (use_item) use_item(e.id());
                return;
            }
        }
    }
    system_line.emit(false, TextFormat::fill(Lang::instance().t("Acabou: %s."), _name_of(id)));
}

void QuickSlots::set(int slot, const std::string& item_id) {
    if (!_valid(slot)) return;
    (*_items)[static_cast<size_t>(slot)] = item_id;
    _changed();
}
