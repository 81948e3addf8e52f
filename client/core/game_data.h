#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/io/json.h"

// The shared game-data tables (shared/data), loaded once at start and kept for the whole run.
// Every table is a public member that any screen reads directly; the look-ups below never
// fail: a found entry is the table's own record, a miss gives an empty record. After the load
// the tables change only through apply_language, which lays a language's names over them.
//
// References handed out stay valid until the next load or reset; a reference to a field inside
// an entry may move when a language is applied.
class GameData {
  public:
    static GameData& instance();

    // Reads every table from shared/data of the data root (a mounted update pack first),
    // replacing what was loaded before, then emits data_loaded of EventBus. A file that is
    // missing, empty or not a JSON object logs one line and leaves its member(s) empty.
    void load();
    // Forgets every table and the language state: back to the state before the first load.
    void reset();

    // Whole-file tables (objects).
    Json light = Json::object();
    Json atmosphere = Json::object();
    Json item_rules = Json::object();
    Json quality = Json::object();
    Json combat = Json::object();
    Json housing = Json::object();
    Json missions = Json::object();
    Json dropship = Json::object();
    Json wiki = Json::object();
    Json abilities = Json::object();
    Json gathering = Json::object();
    Json protocol = Json::object();
    Json appearance = Json::object();
    Json costumes = Json::object();
    Json autoplay = Json::object();
    Json character_rules = Json::object();
    Json world = Json::object();
    Json npcs = Json::object();
    Json story = Json::object();
    // Tables taken from one key of their file.
    Json cities = Json::array();
    Json vocations = Json::array();
    Json items = Json::array();
    Json creatures = Json::array();
    Json bestiary_stages = Json::object();
    Json area_levels = Json::object();
    Json skills = Json::array();
    Json recipes = Json::array();
    Json stations = Json::array();
    Json tutorial_steps = Json::array();

    // Every step of every story act, acts in order, steps in file order: the very records
    // inside story "acts" (each carrying "act", the index of its act). Valid until the story
    // table changes shape.
    std::vector<Json*> story_steps();
    // How many story steps there are.
    size_t story_step_count() const { return _step_refs.size(); }

    // The number of a realtime message name; -1 when the protocol table lacks it.
    int64_t opcode(std::string_view name) const;
    // The first entry with that "id", or an empty record.
    const Json& item(std::string_view id) const;
    const Json& creature(std::string_view id) const;
    const Json& city(std::string_view id) const;
    const Json& tutorial_step(std::string_view id) const;
    // The first vocation with that "id"; for the survivor id missing from the table a record
    // {"id", "name": the translated "Sobrevivente"}; otherwise an empty record.
    const Json& vocation(std::string_view id);
    // The NPC kind's entry of npcs "kinds", or an empty record.
    const Json& npc_kind(std::string_view kind) const;
    // The skill's "name"; the id itself when no skill has it or it has no name.
    std::string skill_name(std::string_view id) const;
    // Every skill whose "group" (default "") equals the group, in file order.
    std::vector<const Json*> skills_in_group(std::string_view group) const;
    // story_steps[index], or an empty record out of range.
    const Json& story_step(int64_t index) const;
    // story "acts"[index], or an empty record out of range.
    const Json& story_act(int64_t index) const;
    // The translated story speaker, else the title of the NPC kind of that key, else the key.
    std::string story_speaker(std::string_view who) const;
    // The "pages" of a guide, read anew from guides.json on every call; empty when missing.
    Json guide(std::string_view id) const;

    // Lays a language file's "data" part (or an empty object, for Portuguese) over the tables:
    // every overlaid field keeps its Portuguese value under "_pt_" + field name.
    void apply_language(std::string_view code, const Json& data);

    // Where the tables lie under the data root.
    static constexpr std::string_view DATA_DIR = "shared/data/";

  private:
    GameData() = default;
    Json _read_table(std::string_view file) const;
    void _index_story();
    Json* _step(size_t i);

    std::vector<std::pair<size_t, size_t>> _step_refs;  // (act, step) of each story step
    Json _survivor = Json::object();
    bool _pt_saved = false;
    Json _pt_wiki = Json::object();
    Json _pt_item_texts;  // null when story had no "item_texts"
};
