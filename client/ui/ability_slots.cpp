/*
 * Turns the profile's ability list into a bounded table with absolute ready times, and derives
 * each button's text and state from that table and the five equipped ids. The first list that
 * yields an ability triggers _load; later changes of a slot go through _save. Equipped ids are not
 * tied to the table: look resolves them at each call, so an id can outlast a profile that lacks
 * it. Callers pass the time in and must use one clock for set_abilities, ability_used and look.
 */
#include "client/ui/ability_slots.h"

#include <algorithm>
#include <utility>

#include "client/core/lang.h"
#include "client/core/records/ability_entry.h"
#include "client/core/text_format.h"
#include "client/ui/ui_kit.h"
#include "engine/io/settings.h"

AbilitySlots::AbilitySlots(std::function<std::string()> character)
    : _character(std::move(character)) {}

const AbilitySlots::Known* AbilitySlots::known(const std::string& id) const {
    auto it = _known.find(id);
    return it == _known.end() ? nullptr : &it->second;
}

void AbilitySlots::set_abilities(const Json& list, int64_t now) {
    // The old table is set aside so that running countdowns can be carried over; an id missing
    // from the new list loses its countdown.
    std::map<std::string, Known> before = std::move(_known);
    _known.clear();
    _order.clear();
    if (list.is_array()) {
        for (const Json& row : list) {
            if (_order.size() >= MAX_ABILITIES) break;
            if (!row.is_object()) continue;
            const AbilityEntry e(row);
            const std::string id = e.id();
            // Of two rows with one id the first wins, and skipped rows do not count towards
            // MAX_ABILITIES.
            if (!fits(id) || _known.count(id)) continue;
            Known k;
            k.id = id;
            k.name = UiKit::printable(jstr(row, "name", id), MAX_NAME_BYTES);
            k.locked = e.locked();
            k.general = e.general();
            k.skill_min = std::clamp<int64_t>(e.skill_min(), 0, 9999);
            k.level = e.level();
            k.text = UiKit::printable(e.text(), MAX_TEXT_BYTES, true);
            if (e.has_ready_in()) {
                k.ready_at = now + std::clamp<int64_t>(e.ready_in_ms(), 0, MAX_READY_IN_MS);
            } else if (auto old = before.find(id); old != before.end()) {
                // A profile without cooldown data keeps the countdowns that run.
                k.ready_at = old->second.ready_at;
            }
            _order.push_back(id);
            _known.emplace(id, std::move(k));
        }
    }
    // A list without a usable row leaves _loaded false, since the default choice in _load needs
    // _order filled.
    if (!_loaded && !_order.empty()) _load();
}

std::string AbilitySlots::key_of(const std::string& name) {
    return name.empty() ? "?" : name;
}

void AbilitySlots::_load() {
    _loaded = true;
    _equipped.fill("");
    Settings file;
    const std::string key = key_of(_character ? _character() : "");
    // A saved array counts as a choice even when all its entries are empty, so cleared slots are
    // not filled with defaults again.
    if (file.load(PATH) && file.get(SECTION, key).is_array()) {
        const Json& saved = file.get(SECTION, key);
        for (size_t n = 0; n < COUNT && n < saved.size(); ++n) {
            const std::string id = as_str(saved[n], "");
            if (fits(id)) _equipped[n] = id;
        }
        return;
    }
    // No choice of this character yet: the first general abilities, written only once the
    // player changes a slot.
    size_t n = 0;
    for (const std::string& id : _order) {
        if (n >= COUNT) break;
        if (_known.at(id).general) _equipped[n++] = id;
    }
}

void AbilitySlots::_save() const {
    Settings file;
    file.load(PATH);
    // Empty slots are written as empty strings, so each id keeps its position when _load reads the
    // array back.
    Json five = Json::array();
    for (const std::string& id : _equipped)
        five.push_back(id);
    // Other characters' entries stay as they were read.
    file.set(SECTION, key_of(_character ? _character() : ""), std::move(five));
    file.save(PATH);
}

bool AbilitySlots::set_slot(int slot, const std::string& id) {
    // An empty id passes here, unlike in fits, and just empties the slot.
    if (!_valid(slot) || id.size() > MAX_ID_BYTES) return false;
    if (!id.empty()) {
        // An ability sits in one slot at most: putting X from slot 1 into slot 3 empties slot 1.
        // If the target itself holds it, it is cleared and written back below.
        auto held = std::find(_equipped.begin(), _equipped.end(), id);
        if (held != _equipped.end()) held->clear();
    }
    _equipped[static_cast<size_t>(slot)] = id;
    _save();
    return true;
}

bool AbilitySlots::clear_slot(int slot) {
    if (!_valid(slot)) return false;
    _equipped[static_cast<size_t>(slot)].clear();
    _save();
    return true;
}

bool AbilitySlots::accepts(const Json& payload) {
    if (!payload.is_object()) return false;
    const std::string from = jstr(payload, "from");
    return from == "ability" || from == "ability_slot";
}

bool AbilitySlots::drop(int slot, const Json& payload) {
    if (!_valid(slot) || !accepts(payload)) return false;
    const std::string id = jstr(payload, "id");
    if (!fits(id)) return false;
    if (jstr(payload, "from") == "ability") return set_slot(slot, id);
    const Json& from = jget(payload, "slot");
    if (!from.is_number_integer()) return false;
    const int64_t other = from.get<int64_t>();
    // With A in slot 0 and B in slot 3, dropping 0 on 3 writes B into 0, then A into 3 from the
    // payload's id.
    if (other < 0 || other >= COUNT || other == slot) return false;
    // The source takes what this slot held, so two slots swap (or one moves to an empty one).
    _equipped[static_cast<size_t>(other)] = _equipped[static_cast<size_t>(slot)];
    _equipped[static_cast<size_t>(slot)] = id;
    _save();
    return true;
}

void AbilitySlots::ability_used(const std::string& id, int64_t ready_in_ms, int64_t now) {
    auto it = _known.find(id);
    if (it == _known.end()) return;
    // A negative wait counts as zero and leaves the ability ready at once.
    it->second.ready_at = now + std::clamp<int64_t>(ready_in_ms, 0, MAX_READY_IN_MS);
}

std::string AbilitySlots::_short(const std::string& name) {
    std::vector<std::string> words;
    size_t at = 0;
    while (at < name.size()) {
        const size_t start = name.find_first_not_of(" \t", at);
        if (start == std::string::npos) break;
        // For the last word find_first_of gives npos, which min turns into the end of the name.
        const size_t end = std::min(name.find_first_of(" \t", start), name.size());
        words.push_back(name.substr(start, end - start));
        at = end;
    }
    if (words.size() <= 1) return name;
    // Three words split 2 and 1: "Golpe de Fogo" breaks before "Fogo".
    const size_t first = (words.size() + 1) / 2;
    std::string out;
    for (size_t i = 0; i < words.size(); ++i) {
        if (i == first) {
            out += '\n';
        } else if (i > 0) {
            out += ' ';
        }
        out += words[i];
    }
    return out;
}

AbilitySlots::Look AbilitySlots::look(
    int slot, int64_t now, const std::function<bool(const std::string&)>& has_icon) const {
    Look out;
    if (!_valid(slot)) return out;
    const Lang& lang = Lang::instance();
    const std::string& id = _equipped[static_cast<size_t>(slot)];
    if (id.empty()) {
        out.text = TextFormat::fill(lang.t("Hab. %d"), slot + 1);
        out.tooltip = lang.t("Habilidades → Pôr na barra");
        return out;
    }
    const Known* k = known(id);
    if (!k) {
        // Kept in the file: the ability may come back with a later profile.
        out.text = "—";
        return out;
    }
    // Icon and tooltip are set before the state is chosen, so locked and cooling abilities have
    // them too; with an icon the name is left out of the text.
    out.icon = has_icon && has_icon(id);
    out.tooltip = lang.t(k->name);
    if (!k->text.empty()) out.tooltip += "\n" + lang.server(k->text);
    const std::string shown = out.icon ? std::string() : _short(lang.t(k->name));
    // Tested before the cooldown, so a locked ability shows no countdown.
    if (k->locked) {
        out.dim = true;
        out.text = k->general ? shown : TextFormat::fill(lang.t("perícia\n%d"), k->skill_min);
        return out;
    }
    const int64_t left = k->ready_at - now;
    if (left > 0) {
        // Any part of a second counts as a whole one: 2500 ms reads 3 s.
        out.text = TextFormat::fill("%d s", (left + 999) / 1000);
        return out;
    }
    out.text = shown;
    out.enabled = true;
    return out;
}
