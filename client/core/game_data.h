#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/vec2.h"
#include "engine/core/vec2i.h"
#include "client/ui/item_info.h"
#include "engine/io/json.h"

class CanvasItem;
class Image;
class Texture;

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

    // ---- Rules and display helpers computed from the tables (game_data_rules.cpp) ----------

    // The amount with "." between groups of three digits, in the translated "%s cash"; a
    // negative amount is written with "-" before its grouped magnitude.
    static std::string format_price(int64_t cash);
    // The amount a player typed: blanks at the ends trimmed, every "." and blank dropped; a
    // positive whole number (optional sign) that fits, else 0.
    static int64_t parse_cash(std::string_view text);
    // The zone's name after its Portuguese preposition ("do", "da", "dos", "das" or its own).
    std::string zone_with_prep(const Json& zone) const;
    // The creature's display name, followed by its zone when the creature type asks for it
    // (the given zone, else the zone the player is in).
    std::string creature_name(std::string_view id, std::string_view zone_id = "") const;
    // [lowest, highest] level of a zone, or empty when the tables give none.
    std::vector<int64_t> zone_levels(std::string_view id) const;
    // The zone's "depth"; 0 when missing.
    int64_t zone_depth(std::string_view zone_id) const;
    // Percent of experience lost on death at that level, between the table's points.
    double death_xp_pct(int64_t level) const;
    // Percent chance that an upgrade to `level` (1 = first) succeeds at that workshop level.
    int64_t upgrade_chance(int64_t level, int64_t workshop_level) const;
    // The [item id, quantity] pairs that upgrading the item costs (a list, never null).
    Json upgrade_inputs(std::string_view item_id) const;
    // Whether the tile is a house exit of the housing zone, or next to one.
    bool house_exit_near(std::string_view zone_id, Vec2i tile) const;

    // Where a piece of art lies: the group's folder under client/assets/, else under
    // client/assets/generated/; nothing when neither has it or a name is not a plain one.
    std::optional<std::string> art_path(std::string_view group, std::string_view file) const;
    // The picture of a piece of art (see art_path), or nullptr; a picture that does not
    // decode counts as missing. Pictures found are loaded once and shared.
    std::shared_ptr<Texture> art(std::string_view group, std::string_view file) const;
    // Keeps a picture decoded ahead of time (a screen's background warm-up) as the art at that
    // data path, so that art() finds it without reading the file; a picture kept already stays.
    void keep_art(const std::string& path, const Image& picture) const;
    // The item's icon ("items" art named after the id), kept for the run, misses included.
    std::shared_ptr<Texture> item_icon(std::string_view id) const;
    // The sign picture of a building service, kept for the run, misses included.
    std::shared_ptr<Texture> service_sign(std::string_view service) const;
    // A new item icon control for the item: its picture scaled into size x size, its name as
    // the tooltip; a tap opens the item popup.
    std::unique_ptr<ItemInfo::Icon> icon_rect(std::string_view id, float size = 20) const;
    // Draws the marker of a zone exit of radius r centred at `centre` on the item.
    void draw_exit_marker(CanvasItem& surface, Vec2 centre, float r, std::string_view from_zone,
                          std::string_view to_zone) const;

    // Where a building service's sign picture lies; nothing for a service without a sign or a
    // missing picture. Signs never come from the generated art.
    std::optional<std::string> service_sign_path(std::string_view service) const;

    // One filled polygon of a zone-exit marker, relative to the marker's centre.
    struct MarkerShape {
        std::vector<Vec2> points;
        Color color;
        bool operator==(const MarkerShape&) const = default;
    };
    // The polygons of a zone-exit marker of radius r, in drawing order: an orange triangle
    // between zones of equal depth, else an outlined arrow, red pointing down into a deeper
    // zone, green pointing up.
    std::vector<MarkerShape> exit_marker_shapes(float r, std::string_view from_zone,
                                                std::string_view to_zone) const;

    static constexpr std::string_view ART_DIR = "client/assets/";
    static constexpr std::string_view GENERATED_ART_DIR = "client/assets/generated/";
    static constexpr std::string_view SIGN_DIR = "client/assets/house/";
    // A building's service id -> the id of its sign picture.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 10> SERVICE_SIGNS{{
        {"workshop", "workshop"},
        {"artesao", "atelie"},
        {"oficina", "oficina"},
        {"laboratorio", "laboratorio"},
        {"cozinha", "cozinha"},
        {"fazenda", "fazenda"},
        {"hospital", "enfermaria"},
        {"treinamento", "arsenal"},
        {"bombeiros", "bombeiros"},
        {"delegacia", "delegacia"},
    }};
    // The sign id of a service; "" when the service has no sign.
    static std::string_view service_sign_id(std::string_view service);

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

    // Pictures looked up by item id and by sign id; bounded, since item ids come from outside.
    static constexpr size_t MAX_CACHED_PICTURES = 4096;
    mutable std::unordered_map<std::string, std::shared_ptr<Texture>> _icon_cache;
    mutable std::unordered_map<std::string, std::shared_ptr<Texture>> _sign_cache;
    // Decoded art by path, so that many buttons with one icon share one picture.
    mutable std::unordered_map<std::string, std::shared_ptr<Texture>> _art_cache;

    std::vector<std::pair<size_t, size_t>> _step_refs;  // (act, step) of each story step
    Json _survivor = Json::object();
    bool _pt_saved = false;
    Json _pt_wiki = Json::object();
    Json _pt_item_texts;  // null when story had no "item_texts"
};
