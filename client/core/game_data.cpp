/*
 * Fills the shared tables from their JSON files, answers look-ups by id and swaps the language in
 * place. load resets the object, reads file by file, indexes the story steps, then announces the
 * data; a bad file costs its own tables and the rest still load. Look-ups by id scan the arrays
 * and hand back references into them, or one shared empty record. apply_language writes
 * translations into the same records and keeps the Portuguese beside each changed field, so
 * switching needs no reload; it must follow load, since loading drops whatever was laid over.
 */
#include "client/core/game_data.h"

#include <string>

#include "client/core/event_bus.h"
#include "client/core/lang.h"
#include "client/core/text_format.h"
#include "engine/core/log.h"
#include "engine/io/vfs.h"

namespace {

constexpr std::string_view PT_PREFIX = "_pt_";
constexpr std::string_view SURVIVOR_DEFAULT = "sobrevivente";

const Json& empty_record() {
    static const Json empty = Json::object();
    return empty;
}

// Scans in file order, so the first of two entries sharing an id wins; non-objects and entries
// whose id is not text are passed over.
const Json& first_with_id(const Json& list, std::string_view id) {
    if (!list.is_array()) return empty_record();
    for (const Json& e : list) {
        if (!e.is_object()) continue;
        auto it = e.find("id");
        if (it != e.end() && it->is_string() && it->get_ref<const std::string&>() == id) return e;
    }
    return empty_record();
}

// The value that a translation section gives an entry key, or null.
const Json& section_value(const Json& section, std::string_view key) {
    // Static, because the caller gets a reference that must outlive this call.
    static const Json none;
    if (!section.is_object()) return none;
    auto it = section.find(key);
    return it == section.end() ? none : *it;
}

bool blank(const Json& x) {
    return x.is_null() || (x.is_string() && x.get_ref<const std::string&>().empty());
}

// Sets field f to x, keeping the Portuguese value under the backup key the first time; an
// empty translation gives the Portuguese value back.
void set_field(Json& entry, const std::string& f, const Json& x) {
    const std::string backup = std::string(PT_PREFIX) + f;
    // Taken once, since the field may already hold another language's text, as guide texts do on a
    // second switch. With name "Espada", laying "Sword" stores _pt_name "Espada"; a later
    // "Schwert" leaves that backup alone, and a blank value brings "Espada" back. A field the
    // entry lacked is backed up as "", so it stays behind as empty text.
    if (entry.find(backup) == entry.end()) {
        auto it = entry.find(f);
        entry[backup] = it == entry.end() ? Json("") : *it;
    }
    entry[f] = blank(x) ? Json(entry[backup]) : x;
}

// Back to Portuguese: every backed-up field takes its backup again.
void restore(Json& entry) {
    // Gathered first and written after the walk, since entry[f] may insert a key and upset the
    // iterator. The backups themselves remain for the next switch.
    std::vector<std::pair<std::string, Json>> back;
    for (auto it = entry.begin(); it != entry.end(); ++it) {
        const std::string& key = it.key();
        if (key.size() > PT_PREFIX.size() && key.compare(0, PT_PREFIX.size(), PT_PREFIX) == 0) {
            back.emplace_back(key.substr(PT_PREFIX.size()), it.value());
        }
    }
    for (auto& [f, v] : back)
        entry[f] = std::move(v);
}

// Restores the entry, then lays v over it: a text renames "name", an object sets its fields.
// `locked` names a field that must keep its value (a structural key the step list relies on).
void overlay(Json& entry, const Json& v, std::string_view locked = {}) {
    // Clears the previous language first: if that one translated name and desc and the new one has
    // just name, desc must return to Portuguese. A null v therefore amounts to a plain restore.
    restore(entry);
    if (v.is_string()) {
        set_field(entry, "name", v);
    } else if (v.is_object()) {
        for (auto it = v.begin(); it != v.end(); ++it) {
            const std::string& f = it.key();
            // A translated backup key would overwrite the Portuguese value it keeps.
            if (f.compare(0, PT_PREFIX.size(), PT_PREFIX) == 0) continue;
            if (!locked.empty() && f == locked) continue;
            set_field(entry, f, it.value());
        }
    }
}

std::string entry_id(const Json& entry) {
    return jstr(entry, "id");
}

void overlay_list(Json& list, const Json& section, std::string_view locked = {}) {
    if (!list.is_array()) return;
    for (Json& entry : list) {
        if (!entry.is_object()) continue;
        restore(entry);  // the id itself may have been translated
        overlay(entry, section_value(section, entry_id(entry)), locked);
    }
}

// Entries here are found by their map key, which translation leaves alone, so no restore is needed
// before the look-up.
void overlay_map(Json& map, const Json& section) {
    if (!map.is_object()) return;
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (it.value().is_object()) overlay(it.value(), section_value(section, it.key()));
    }
}

// Gives a writable reference into the table, or a null scratch value that the callers' type tests
// reject. Misses share the one scratch, reset each time, so test a result before calling again;
// anything written there is lost.
Json& child(Json& table, std::string_view key) {
    static Json scratch;
    if (!table.is_object()) {
        scratch = Json();
        return scratch;
    }
    auto it = table.find(key);
    if (it == table.end()) {
        scratch = Json();
        return scratch;
    }
    return *it;
}

}  // namespace

GameData& GameData::instance() {
    static GameData data;
    return data;
}

// Failure yields an empty object instead of stopping, so load carries on with the next file and
// look-ups in the absent table simply miss.
Json GameData::_read_table(std::string_view file) const {
    const std::string path = std::string(DATA_DIR) + std::string(file);
    auto text = Vfs::instance().read_data(path);
    if (!text || text->empty()) {
        Log::error(TextFormat::fill("GameData: não foi possível ler %s", path));
        return Json::object();
    }
    auto doc = JsonIo::parse_object(*text);
    if (!doc) {
        Log::error(TextFormat::fill("GameData: JSON inválido em %s", path));
        return Json::object();
    }
    return std::move(*doc);
}

// Assigns a fresh object over the singleton, so its address holds while tables, picture caches,
// step index and Portuguese copies go together.
void GameData::reset() {
    *this = GameData();
}

void GameData::load() {
    // Must come first: it also clears _pt_saved, so the next apply_language saves the wiki and
    // item texts of the new load.
    reset();
    light = _read_table("light.json");
    atmosphere = _read_table("atmosphere.json");
    item_rules = _read_table("item_rules.json");
    quality = _read_table("quality.json");
    combat = _read_table("combat.json");
    housing = _read_table("housing.json");
    missions = _read_table("missions.json");
    dropship = _read_table("dropship.json");
    wiki = _read_table("wiki.json");
    abilities = _read_table("abilities.json");
    gathering = _read_table("gathering.json");
    protocol = _read_table("protocol.json");
    appearance = _read_table("appearance.json");
    costumes = _read_table("costumes.json");
    autoplay = _read_table("autoplay.json");
    character_rules = _read_table("character.json");
    cities = jarr(_read_table("cities.json"), "cities");
    vocations = jarr(_read_table("vocations.json"), "vocations");
    world = _read_table("world.json");
    items = jarr(_read_table("items.json"), "items");
    npcs = _read_table("npcs.json");
    {
        // Read once into a local, as three tables come out of this file.
        Json file = _read_table("creatures.json");
        creatures = jarr(file, "creatures");
        bestiary_stages = jobj(file, "bestiary_stages");
        area_levels = jobj(file, "area_levels");
    }
    skills = jarr(_read_table("skills.json"), "skills");
    recipes = jarr(_read_table("recipes.json"), "recipes");
    stations = jarr(_read_table("stations.json"), "stations");
    tutorial_steps = jarr(_read_table("tutorial.json"), "steps");
    story = _read_table("story.json");
    // Needs the story in place, and precedes the signal so that listeners can already walk the
    // steps.
    _index_story();
    EventBus::instance().data_loaded.emit();
}

// Numbers the steps across acts as (act, step) positions, which hold even when records move in
// memory. Acts with 2 and 3 steps give (0,0), (0,1), (1,0), (1,1), (1,2), so index 3 is the second
// step of the second act. An act without a step array adds nothing.
void GameData::_index_story() {
    _step_refs.clear();
    Json& acts = child(story, "acts");
    if (!acts.is_array()) return;
    for (size_t a = 0; a < acts.size(); ++a) {
        Json& steps = child(acts[a], "steps");
        if (!steps.is_array()) continue;
        for (size_t s = 0; s < steps.size(); ++s) {
            // A malformed step still takes its place, so indexes agree with the server's.
            if (steps[s].is_object()) steps[s]["act"] = int64_t(a);
            _step_refs.emplace_back(a, s);
        }
    }
}

// Turns a running index into the live record, checking bounds again because story is public and
// may have changed since it was indexed. The record found may still be a non-object.
Json* GameData::_step(size_t i) {
    if (i >= _step_refs.size()) return nullptr;
    auto [a, s] = _step_refs[i];
    Json& acts = child(story, "acts");
    if (!acts.is_array() || a >= acts.size()) return nullptr;
    Json& steps = child(acts[a], "steps");
    if (!steps.is_array() || s >= steps.size()) return nullptr;
    return &steps[s];
}

std::vector<Json*> GameData::story_steps() {
    std::vector<Json*> out;
    out.reserve(_step_refs.size());
    for (size_t i = 0; i < _step_refs.size(); ++i) {
        // Positions that no longer resolve are left out, so the list can be shorter than
        // story_step_count.
        if (Json* step = _step(i)) out.push_back(step);
    }
    return out;
}

int64_t GameData::opcode(std::string_view name) const {
    const Json& codes = jget(protocol, "opcodes");
    if (!jhas(codes, name)) return -1;
    return as_int(jget(codes, name), -1);
}

const Json& GameData::item(std::string_view id) const {
    return first_with_id(items, id);
}

const Json& GameData::creature(std::string_view id) const {
    return first_with_id(creatures, id);
}

const Json& GameData::city(std::string_view id) const {
    return first_with_id(cities, id);
}

const Json& GameData::tutorial_step(std::string_view id) const {
    return first_with_id(tutorial_steps, id);
}

const Json& GameData::vocation(std::string_view id) {
    const Json& found = first_with_id(vocations, id);
    // A table entry wins over the built-in survivor, and an empty id never reaches it.
    if (!found.empty() || id.empty()) return found;
    const std::string survivor =
        jstr(jobj(character_rules, "profession"), "survivor", SURVIVOR_DEFAULT);
    if (id != survivor) return found;
    // Rebuilt on each call so the name follows the current language; a reference kept from an
    // earlier survivor look-up sees the change.
    _survivor = Json::object();
    _survivor["id"] = std::string(id);
    _survivor["name"] = Lang::instance().t("Sobrevivente");
    return _survivor;
}

const Json& GameData::npc_kind(std::string_view kind) const {
    const Json& entry = jget(jobj(npcs, "kinds"), kind);
    return entry.is_object() ? entry : empty_record();
}

std::string GameData::skill_name(std::string_view id) const {
    const Json& skill = first_with_id(skills, id);
    if (skill.empty()) return std::string(id);
    return jstr(skill, "name", id);
}

std::vector<const Json*> GameData::skills_in_group(std::string_view group) const {
    std::vector<const Json*> out;
    for (const Json& s : skills) {
        // The pointers lead into skills itself, so they end with the next load or reset.
        if (s.is_object() && jstr(s, "group") == group) out.push_back(&s);
    }
    return out;
}

const Json& GameData::story_step(int64_t index) const {
    if (index < 0) return empty_record();
    // The cast is there to share the bounds checks of _step; nothing is modified on this path.
    const Json* step = const_cast<GameData*>(this)->_step(size_t(index));
    return step ? *step : empty_record();
}

const Json& GameData::story_act(int64_t index) const {
    const Json& acts = jarr(story, "acts");
    if (index < 0 || size_t(index) >= acts.size()) return empty_record();
    return acts[size_t(index)];
}

// Speakers are translated here at call time, while an NPC title already carries the language that
// apply_language laid over it.
std::string GameData::story_speaker(std::string_view who) const {
    const Json& speakers = jobj(story, "speakers");
    if (jhas(speakers, who)) return Lang::instance().t(as_str(jget(speakers, who)));
    const Json& kind = jget(jobj(npcs, "kinds"), who);
    std::string title = jstr(kind, "title");
    return title.empty() ? std::string(who) : title;
}

// Returns by value, since the parsed document ends with the call.
Json GameData::guide(std::string_view id) const {
    auto text = Vfs::instance().read_data(std::string(DATA_DIR) + "guides.json");
    if (!text) return Json::array();
    auto doc = JsonIo::parse_object(*text);
    if (!doc) return Json::array();
    return jarr(jget(*doc, id), "pages");
}

void GameData::apply_language(std::string_view code, const Json& data) {
    (void)code;  // the data part alone decides; Portuguese comes with an empty one
    // Anything but an object counts as empty: its sections are then missing, which puts each
    // overlaid entry back to Portuguese.
    const Json& d = data.is_object() ? data : empty_record();
    auto section = [&](std::string_view name) -> const Json& { return jget(d, name); };

    overlay_list(items, section("items"));
    overlay_list(creatures, section("creatures"));
    overlay_list(vocations, section("vocations"));
    overlay_list(skills, section("skills"));
    overlay_list(stations, section("stations"));
    overlay_list(cities, section("cities"));
    overlay_list(child(world, "zones"), section("zones"));
    overlay_list(child(world, "regions"), section("regions"));
    overlay_list(child(npcs, "blessings"), section("blessings"));
    overlay_list(tutorial_steps, section("tutorial"));
    // Steps are reached through the index because they sit inside their acts; the restore comes
    // before entry_id, as the id may be translated.
    for (Json* step : story_steps()) {
        if (!step->is_object()) continue;
        restore(*step);
        // "act" is ours: the index that the step list was built with.
        overlay(*step, section_value(section("story"), entry_id(*step)), "act");
    }
    // An act's "steps" holds the step records themselves; a translation never replaces it.
    overlay_list(child(story, "acts"), section("story_acts"), "steps");
    overlay_map(child(world, "bands"), section("bands"));
    overlay_map(child(npcs, "kinds"), section("npc_kinds"));
    Json& guide_texts = child(npcs, "guide");
    if (guide_texts.is_array()) {
        for (Json& entry : guide_texts) {
            if (!entry.is_object()) continue;
            // Matched by service and limited to text, so no restore is needed: a missing
            // translation is null, and set_field answers with the backup.
            set_field(entry, "text", section_value(section("guide"), jstr(entry, "service")));
        }
    }

    // Runs on the first call after a load, while wiki and item_texts are still Portuguese; saving
    // later would keep a translation as the original.
    if (!_pt_saved) {
        _pt_saved = true;
        _pt_wiki = wiki;
        _pt_item_texts = jget(story, "item_texts");
    }
    const Json& en_wiki = section("wiki");
    // Replaced whole, not field by field, so a partial wiki translation shows no Portuguese for
    // the parts it lacks.
    wiki = en_wiki.is_object() && !en_wiki.empty() ? en_wiki : _pt_wiki;
    if (story.is_object()) {
        const Json& texts = section("item_texts");
        if (texts.is_object() && !texts.empty()) {
            story["item_texts"] = texts;
        } else if (!_pt_item_texts.is_null()) {
            story["item_texts"] = _pt_item_texts;
        } else {
            // The story had none in Portuguese, so texts left by an earlier language must go.
            story.erase("item_texts");
        }
    }
}
