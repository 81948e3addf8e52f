/*
 * Remembers which quest each character follows and finds it again in a new quest list. Questions
 * and changes both start from _read, which turns the stored file into one object, and changes go
 * back through _write as that whole object. Nothing is cached between calls, and the entry used is
 * the one under the key of the character signed in at that moment.
 */
#include "client/scenes/world/quest_track.h"

#include <algorithm>

#include "client/core/account.h"
#include "engine/io/vfs.h"

// Ids may come as text or as whole numbers. Both become text here, so 7 and "7" compare equal.
std::string QuestTrack::text_of(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number_integer()) return std::to_string(as_int(value));
    return "";
}

std::string QuestTrack::character_key(const Json& character) {
    std::string key = text_of(jget(character, "id"));
    if (key.empty()) key = text_of(jget(character, "name"));
    return key;
}

std::string QuestTrack::family_of(std::string_view id) {
    const size_t colon = id.find(':');
    return colon == std::string_view::npos ? std::string() : std::string(id.substr(0, colon + 1));
}

Json QuestTrack::_read() {
    const auto text = Vfs::instance().read_user(FILE, MAX_BYTES);
    if (!text) return Json::object();
    auto parsed = JsonIo::parse_object(*text, MAX_BYTES);
    return parsed ? std::move(*parsed) : Json::object();
}

void QuestTrack::_write(const Json& all) {
    // A failed write keeps the file as it was: following is a convenience, never worth a
    // message.
    Vfs::instance().write_user(FILE, JsonIo::dump(all));
}

Json QuestTrack::get_tracked() {
    const Json all = _read();
    const Json& entry = jobj(all, character_key(Account::instance().character));
    if (!entry.is_object() || entry.empty()) return Json::object();
    Json out = Json::object();
    out["id"] = text_of(jget(entry, "id"));
    out["group"] = text_of(jget(entry, "group"));
    return out;
}

void QuestTrack::set_tracked(const Json& quest) {
    // The whole object is read first so that the entries of the other characters survive the
    // write.
    Json all = _read();
    const std::string key = character_key(Account::instance().character);
    if (!quest.is_object() || quest.empty()) {
        if (!all.contains(key)) return;
        all.erase(key);
    } else {
        Json entry = Json::object();
        entry["id"] = text_of(jget(quest, "id"));
        entry["group"] = text_of(jget(quest, "group"));
        all[key] = std::move(entry);
    }
    _write(all);
}

bool QuestTrack::is_tracked(const Json& quest) {
    const Json tracked = get_tracked();
    if (tracked.empty()) return false;
    return jstr(tracked, "id") == text_of(jget(quest, "id"));
}

Json QuestTrack::pick(const Json& quests) {
    const Json tracked = get_tracked();
    if (tracked.empty() || !quests.is_array()) return Json::object();
    const std::string id = jstr(tracked, "id");
    for (const Json& q : quests)
        if (q.is_object() && text_of(jget(q, "id")) == id) return q;
    const std::string group = jstr(tracked, "group");
    if (!group.empty()) {
        for (const Json& q : quests) {
            if (q.is_object() && text_of(jget(q, "group")) == group) {
                // Following the match stores its new id, so the next call finds it in the first
                // loop without a write.
                set_tracked(q);
                return q;
            }
        }
    }
    const std::string family = family_of(id);
    // An id without ":" has the family "", which is not in FAMILIES. Without this check
    // starts_with("") would accept the first quest of whatever kind. With it, a followed
    // "diaria:12" that is gone moves on to "diaria:13".
    if (std::find(FAMILIES.begin(), FAMILIES.end(), family) != FAMILIES.end()) {
        for (const Json& q : quests) {
            if (q.is_object() && text_of(jget(q, "id")).starts_with(family)) {
                set_tracked(q);
                return q;
            }
        }
    }
    return Json::object();
}
