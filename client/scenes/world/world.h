#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/rect2i.h"
#include "engine/core/task.h"
#include "engine/core/vec2.h"
#include "engine/core/vec2i.h"
#include "engine/io/json.h"
#include "engine/scene/node_2d.h"
#include "client/scenes/world/panel_gate.h"
#include "client/scenes/world/auto_play_host.h"
#include "client/scenes/world/tile_context.h"

class AbilityEvents;
class BossEvents;
class WeatherEvents;
class AutoPlay;
class Camera2D;
class CanvasLayer;
class CombatEvents;
class CraftRing;
class Engagement;
class HouseDrawing;
class HouseTaps;
class TileContextRules;
class Control;
class CreatureView;
class GroundItems;
class NpcView;
class WorldGuidance;
class GuideWelcome;
class RiftPortals;
class Sprite;
class TowerDoor;
class StoryRadio;
class Gadget;
class Exploration;
class WorldLight;
class WorldTaps;
class ProfileRecord;
struct InputEvent;
struct ZoneNpc;
class Label;
class NotifyFeed;
class PlayerView;
class ScreenResource;
class TileLayer;
class ZoneMap;
class CityLots;
class CorpseMarks;
class NodeMarks;
class TrapMarks;
class ZoneDoors;
class ZoneTitle;
class WorldHud;
class QuickSlots;
class WorldSocial;
class WorldTrade;
class TradePanel;
class WorldEvents;
class WorldBag;
class WorldCraft;
class SidePanels;
class WorldQuests;

// The world screen: everything shown while the character stands in a zone. It fetches the
// character, shows the notices that came before it, loads the zone's map and stacks its layers,
// joins the zone's match through Net and keeps the link up (retrying with a growing wait when it
// drops), keeps one view per player and creature in step with what the server pushes, predicts
// the own steps, turns keys and taps into walks, and hides the loading cover of Account once the
// own player stands on the map. Built by Account for every zone entry and freed on the next zone
// change; what must outlive a zone lives in Net and Account.
class World : public Node2D, public AutoPlayHost {
  public:
    // Pixels per side of a tile; tile (x, y) has its centre at (32x + 16, 32y + 16).
    static constexpr int TILE = 32;
    struct Direction {
        std::string_view name;
        Vec2i v;
    };
    // The four step directions, in the order in which they are tried.
    static constexpr std::array<Direction, 4> DIRECTION_VECTORS{
        {{"n", {0, -1}}, {"s", {0, 1}}, {"e", {1, 0}}, {"w", {-1, 0}}}};
    // Own steps sent and not yet answered.
    static constexpr size_t MAX_PENDING_STEPS = 2;
    // A release at most this far from its press is a tap.
    static constexpr float TAP_SLOP = 14.0f;
    // How long the cover stays after the own player is there, so that the first frames of the
    // zone are not seen half built.
    static constexpr int64_t LOADING_SETTLE_MS = 600;
    static constexpr Color SELECT_GREEN = Color::from_rgba8(0x4c, 0xd0, 0x60);
    static constexpr Color SELECT_RED = Color::from_rgba8(0xe0, 0x40, 0x40);
    // The throttles of the frame loop's two scans.
    static constexpr int64_t MUSIC_CHECK_MS = 500;
    static constexpr int64_t DOORS_CHECK_MS = 100;
    // A boss closer than this to the own player brings its music.
    static constexpr float BOSS_MUSIC_PX = 12.0f * TILE;
    // The first wait before a reconnection attempt, and the longest.
    static constexpr double RECONNECT_FIRST_S = 2.0;
    static constexpr double RECONNECT_MAX_S = 10.0;
    static constexpr int HUD_LAYER = 10;
    // The "ui" art that only the world's HUD draws, read ahead while the player signs in.
    static constexpr std::array<std::string_view, 8> PRELOAD_ART{
        "inset",  "hotbar_slot", "bar_bg",        "bar_hp",
        "bar_xp", "bar_blue",    "minimap_frame", "zone_banner"};
    // Zones drawn with sea around them, and how many tiles of sea.
    static constexpr std::array<std::string_view, 1> OCEAN_ZONES{"ilha_tutorial"};
    static constexpr int OCEAN_MARGIN = 80;
    // Music of a boss nearby.
    static constexpr std::string_view BOSS_MUSIC = "boss";
    // The step sound of paved and indoor grounds, by biome ("" = no biome).
    static constexpr std::array<std::string_view, 4> PAVED_BIOMES{"cidade", "industrial", "esgoto",
                                                                  ""};
    static constexpr double STEP_SOUND_DB = -14.0;
    // Building services that are open areas, never entered through a door.
    static constexpr std::array<std::string_view, 3> OPEN_AIR{"fazenda", "treinamento", "barracas"};

    // A flat ring on the ground: the walk goal, the target and the selected tile.
    class Marker : public Node2D {
      public:
        explicit Marker(Color color);
        // Sets the ring's colour and draws it again.
        void set_color(Color color);
        Color color() const { return _color; }

      protected:
        void draw() override;

      private:
        Color _color{1, 1, 1, 1};
    };

    // Building rectangles in reading order.
    struct RectLess {
        bool operator()(const Rect2i& a, const Rect2i& b) const {
            return std::tie(a.y, a.x, a.w, a.h) < std::tie(b.y, b.x, b.w, b.h);
        }
    };

    // An own step sent and not yet answered: its number and the tile it leads to.
    struct PendingStep {
        int64_t seq = 0;
        Vec2i tile;
    };

    // Reads and decodes what the screen draws; worker-safe (file reads and decoding only).
    static std::shared_ptr<ScreenResource> load_resource();

    // A screen built from its resource (nullptr: its art loads when first drawn).
    explicit World(std::shared_ptr<ScreenResource> resource = nullptr);
    ~World() override;

    NotifyFeed* notify_feed() const { return _notify_feed; }
    // The heads-up display; null before the screen is ready.
    WorldHud* hud() const { return _hud_view; }
    void _apply_layout(bool wide);
    void _open_settings();
    // The library at that article (the first one for none); nothing while it is open.
    void _open_wiki(const std::string& article = "");
    // The connection line of the header.
    Label* net_line() const { return _net; }
    bool reconnecting() const { return _reconnecting; }
    double reconnect_delay() const { return _reconnect_delay; }

    // The actors layer (players, creatures, markers); null before the map is built.
    Node2D* players_root() const { return _players_root; }
    // The floor layer under the actors (corpses, stains); null before the map is built.
    Node2D* lot_layer() const { return _lot_layer; }
    // The player views by session id, the own one included.
    const std::map<std::string, PlayerView*>& views() const { return _views; }
    // The match number -> session id of the latest player list.
    const std::map<int64_t, std::string>& sid_by_i() const { return _sid_by_i; }
    Camera2D* camera() const { return _camera; }
    // The zone's light placement; null before the map is built.
    WorldLight* light() const { return _light.get(); }
    // Every visible player and then creature view: [session id or match number, position].
    std::vector<std::pair<std::string, Vec2>> _walkers() const;
    // The NPC views by NPC id.
    const std::map<std::string, NpcView*>& npc_views() const { return _npc_views; }
    // The zone's tower door, or null.
    TowerDoor* tower_door() const { return _tower_door; }
    GroundItems* ground_layer() const { return _ground_layer; }
    Marker* dest_marker() const { return _dest_marker; }
    Marker* target_marker() const { return _target_marker; }
    const std::vector<PendingStep>& pending_steps() const { return _pending_steps; }
    int64_t step_seq() const { return _step_seq; }
    int64_t next_step_ms() const { return _next_step_ms; }
    int64_t loading_ready_at() const { return _loading_ready_at; }
    int64_t music_check_ms() const { return _music_check_ms; }
    int64_t doors_check_ms() const { return _doors_check_ms; }
    // The valid target (a creature or player view), or null.
    Node2D* target() const;

    void ready() override;
    void process(double delta) override;
    void exit_tree() override;

    // ---- Members that automatic play drives -------------------------------------------------

    std::shared_ptr<ZoneMap> _map;  // null until loaded, and for a zone without a map
    PlayerView* _me = nullptr;      // the own view, once a player list holds it
    std::map<int64_t, CreatureView*> _creature_views;
    std::vector<Vec2i> _path;  // the tiles still to walk, without the own tile
    Vec2i _path_goal{-1, -1};
    bool _following = false;
    int64_t _follow_next_ms = 0;
    int64_t _last_step_ms = 0;  // when the latest own step was sent
    Marker* _select_marker = nullptr;
    std::shared_ptr<Exploration> _explored;  // the exploration record of this zone

    // Plans a walk to the goal and shows the goal's marker; false (the walk as it was) when no
    // path leads there.
    bool _go_to(Vec2i goal);
    // Makes the view the target (a creature is attacked); following stops.
    void _set_target(Node2D* view);
    // Drops the target (a creature target is told to the server); following stops.
    void _clear_target();
    // Shows the selection marker on the tile.
    void _select_tile(Vec2i tile);
    // Shows a notice line in green (ok) or red.
    void _on_system(bool ok, const std::string& text);
    // Gathers at a resource node now when it is a step neighbour, else walks to its nearest
    // free side first.
    void _gather_at(Vec2i tile);

    // Automatic play (null until the HUD is built) and what it sees of this screen.
    AutoPlay* auto_play() const;
    ZoneMap* auto_map() const override;
    std::optional<Vec2i> auto_my_tile() const override;
    const Exploration* auto_explored() const override;
    std::vector<Creature> auto_creatures() const override;
    int64_t auto_last_step_ms() const override { return _last_step_ms; }
    bool auto_walking() const override { return !_path.empty(); }
    void auto_clear_path() override { _path.clear(); }
    void auto_set_path(std::vector<Vec2i> path, Vec2i goal) override;
    bool auto_go_to(Vec2i tile) override { return _go_to(tile); }
    bool auto_following() const override { return _following; }
    void auto_follow(bool on) override;
    std::optional<int64_t> auto_target_creature() const override;
    void auto_set_target(int64_t i) override;
    void auto_clear_target() override { _clear_target(); }
    void auto_gather_at(Vec2i node) override { _gather_at(node); }
    void auto_send_gather(Vec2i node) override;
    void auto_send_gather_stop() override;
    void auto_select_tile(Vec2i tile) override { _select_tile(tile); }
    void auto_hide_selection() override;
    void auto_notice(bool ok, const std::string& text) override { _on_system(ok, text); }

    // ---- Combat ----------------------------------------------------------------------------

    // The latest explosion of a thrown item or boss skill: when (monotonic ms, 0 = none) and
    // where; an area hit waits for it and comes from there.
    int64_t _blast_at_ms = 0;
    Vec2 _blast_pos;
    // The camera's rest offset in the current layout; a shake moves around it.
    Vec2 _camera_offset;
    // The attack press (`follow` walks after a creature it picks) and the follow press.
    void _on_attack_pressed(bool follow = true);
    void _on_follow_pressed();
    // A pushed hit, and the hit itself on a view coming from a point of the actors layer.
    void _on_hit(const Json& data);
    void _show_hit(Node2D* view, const Json& data, Vec2 from);
    // The blind veil over the own player, a camera shake, a rising label over the actors.
    void _blind(int64_t ms);
    void _shake(float amount);
    void _float_text(Vec2 pos, const std::string& text, Color color, bool big = false);
    CombatEvents& combat_events() const { return *_combat; }
    // Thrown items, reloads, called-off telegraphs and profession abilities.
    AbilityEvents& ability_events() const { return *_abilities; }
    BossEvents& boss_events() const { return *_boss; }
    WeatherEvents& weather_events() const { return *_weather; }
    void _on_ability_fx(const Json& data);
    Engagement& engagement() const { return *_engagement; }

    // The tile's context beyond the map rules, its press, and the mission marks behind it.
    void _on_context_pressed();
    void _refresh_dropship();
    Vec2i _rescue_tile() const;
    void _refresh_field();
    TileContextRules& context_rules() const { return *_context_rules; }
    // The five quick item slots, shared with the bag screen and shown on the action bar.
    QuickSlots& quick_slots() const { return *_quick; }
    // Opens the bag (at most one); the menu's "Mochila" and the HUD's item views call it.
    void _open_bag();
    // The bag's opener; null until the screen is ready.
    WorldBag* bag() const { return _bag; }
    // Whether the bag is open (the tile then offers no context action).
    bool bag_open() const;
    // What the open panels let through this frame.
    PanelGate _panel_gate() const;
    // The sheet and the abilities panel (menu "Status" and "Habilidades"); each closes the bag
    // and the other first.
    void _open_character();
    void _open_abilities();
    // Their opener; null until the screen is ready.
    SidePanels* side_panels() const { return _side_panels; }
    // The crafting panel's opener and the HUD's context button; null until the screen is ready.
    WorldCraft* craft() const { return _craft; }
    // The quest journal (menu "Quests"), the GPS walk to a quest and the objectives tracker;
    // null until the screen is ready.
    WorldQuests* quests() const { return _quests; }
    WorldGuidance* guidance() const { return _guidance; }
    GuideWelcome* guide_welcome() const { return _welcome; }
    Gadget* story_gadget() const { return _story_gadget; }
    void _open_quests();
    void _gps(const Json& quest);
    void _refresh_tracker(bool force = false);

    // ---- Own steps --------------------------------------------------------------------------

    // One frame's step in the direction ("" for none): may move the own view a tile and send it.
    void _predict_step(const std::string& dir);
    // The server's answer for the own player: confirms pending steps or snaps the view back.
    void _confirm_own_step(const Json& move, Vec2i tile);
    // The direction held on the keyboard ("" for none).
    std::string _keyboard_direction() const;
    // Stops walking a path and following.
    void _cancel_auto_move();
    // The next step of the path or of following, for a frame without a manual direction.
    std::string _auto_direction();
    // The free neighbouring direction that leads farthest from the tile ("" when none does).
    std::string _step_away(Vec2i from) const;
    // The own view stands on the tile or one of its eight neighbours.
    bool _near_tile(Vec2i tile) const;

    // ---- Zone population --------------------------------------------------------------------

    // The creature view of the match number, else the player view the latest list files under
    // it, else null.
    Node2D* _view_of_i(int64_t i) const;
    // The first creature view standing on the tile, or null.
    CreatureView* _creature_at(Vec2i tile) const;
    // The tiles of every creature view but `except`.
    std::vector<Vec2i> _creature_tiles(const Node2D* except = nullptr) const;
    void _on_players_changed();
    void _on_moved(const Json& moves);
    void _on_creature_appeared(const std::shared_ptr<Json>& entry);
    void _on_creature_vanished(int64_t i);
    void _on_died(int64_t i);
    void _on_player_act(const Json& act);
    // Where the fauna's scarers stand: every player view, the own one included, that is shown.
    std::vector<Vec2> _scarers() const;

    // ---- Taps -------------------------------------------------------------------------------

    // The tile under a screen point.
    Vec2i _tile_of(Vec2 screen_point) const;
    // A tap on the world at a screen point.
    void _on_tap(Vec2 screen_point);
    // Makes the view the target and, with follow, walks after a creature.
    void _engage(Node2D* view, bool follow = true);
    // Opens the corpse window now when near, else walks onto the corpse and opens it there.
    void _open_corpse(const Json& corpse);
    // Opens the NPC's screen when in reach, else walks to the nearest talk spot first.
    void _talk_to(const ZoneNpc& npc);
    // Handles input that no control took.
    void _unhandled_input(const InputEvent& event);

    // ---- Gathering, loot, stats, money and automation ----------------------------------------

    // The rising text and sound over a gathered node (after its feed lines).
    void _on_gathered(const Json& event);
    // The loot's summary notice, sound and carried money (after its feed lines).
    void _on_loot(const Json& event);
    void _on_stats(const Json& stats);
    // Writes the money line from the character record.
    void _update_money();
    // The automation switches changed: shown on the action bar, screen kept awake while any
    // runs.
    void _on_auto_changed();
    // A plain notice in the feed's default colour (nothing before the feed exists).
    void _notify(const std::string& text);
    // Digits grouped by "." in threes from the right.
    static std::string _format_cash(int64_t amount);
    // Whether the player stands in the own house's zone with a house record.
    bool _in_house() const;
    // Adds the working ring over a house worker's figure (null when it makes nothing).
    CraftRing* _worker_ring(Node2D* figure, const Json& worker);
    // The house's drawing and its taps (null before the screen is built).
    HouseDrawing* house_drawing() const { return _house_drawing.get(); }
    HouseTaps* house_taps() const { return _house_taps.get(); }
    // Will open the house room screen in a mode ("furniture", "workshop") for a room (-1: none).
    void _open_house_room(const std::string& mode, int room);
    // Will open the worker screen of a room.
    void _open_worker(int room);
    WorldEvents& events() const { return *_events; }
    // The money line; null before the HUD is built.
    Label* money_line() const { return _bank; }
    // Whether an inventory has come since this screen was built.
    bool inventory_loaded() const;

    // ---- Maps and the NPC screen -------------------------------------------------------------

    // Opens the zone map as the NPC screen (nothing while an NPC screen or the world map is
    // open, or without a map).
    void _open_zone_map();
    // Opens the world map (one at a time).
    void _open_world_map();
    // Walks to a tile chosen on a map, or to the nearest free seen tile around a blocked one.
    void _on_minimap_tile(Vec2i tile);
    // Makes the panel the one NPC screen; its closing clears it and refreshes the NPC marks.
    void _show_npc_screen(Node* panel);
    // Opens the NPC's screen as the one NPC screen (nothing while one is open).
    void _open_shop(const std::string& npc_id);
    // Opens the corpse window, closing one that is open.
    void _show_corpse(int64_t corpse_id);
    // The NPC, corpse and ground-item taps' own work; null until the screen is ready.
    WorldTaps* taps() const { return _taps; }
    // The own tile's context, worked out at every change of the own tile.
    const TileContext& tile_context() const { return _context; }
    // The open NPC screen, or null.
    Node* shop_panel() const;
    // The open world map, or null.
    Node* world_map() const;
    // Whether the GM status names a game master (the world map then opens whole).
    bool is_game_master() const;
    // The line under the game that says a sandbox character's deeds stay in the sandbox.
    Label* _show_sandbox_banner();
    // Opens the game-master tools over the HUD with the status asked anew (the kept one when
    // that fails); one at a time, also while the status is being asked.
    Task<void> _open_gm_panel();
    // The open game-master tools, or null.
    Node* gm_panel() const;
    Vec2i pending_gather() const { return _pending_gather; }

    // ---- Chat, the player menu, invitations and trade ---------------------------------------

    // Each forwards to WorldSocial.
    void _on_chat_sent(const std::string& channel, const std::string& text, const std::string& to);
    void _on_player_action(const std::string& action, const std::string& name, int64_t i);
    void _on_trade(const Json& data);
    void _on_chat(const std::string& name, const std::string& text);
    void _speech_bubble(const std::string& name, const std::string& text);
    WorldSocial& social() const { return *_social; }
    // The open trade window, or null.
    TradePanel* trade_panel() const;

    // ---- World events -----------------------------------------------------------------------

    // The banner and notice of a world event (an invasion, a raid, a swarm).
    void _on_world_event(const Json& event);
    // Shows the banner's title and line in the colour; it hides after hide_after_ms (0: stays).
    void _show_event(const std::string& title, const std::string& line, Color color,
                     int64_t hide_after_ms);
    Label* event_title() const { return _event_title; }
    // ---- Roofs ------------------------------------------------------------------------------

    // Hides the roof of the building the own player stands in and puts back the one it left.
    void _update_roof();
    // True while a roof is hidden.
    bool roof_hidden() const { return !_roof_saved.empty(); }
    // The enterable building the tile is inside (empty when none): not an open-air service,
    // the tile above its bottom row, and with a door.
    Rect2i _building_at(Vec2i tile) const;
    // The door of a building: on its bottom row, from the left, the first free tile with a free
    // tile above it and a blocked one to its left; (-1, -1) when none.
    Vec2i _door_of(const Rect2i& rect) const;
    Label* event_line() const { return _event_line; }
    int64_t event_hide_at() const { return _event_hide_at; }

    // ---- Zone set-up: plots, title, doors, node and trap marks, corpses, PvP ------------------

    // Each forwards to the class that owns the behaviour, made once the layer it draws on is
    // there.
    void _load_lots();
    void _on_city_bonus(const Json& profile);
    void _refresh_zone_title();
    void _update_doors();
    void _on_trap(const Json& data);
    void _on_node_changed(Vec2i tile, bool on);
    void _show_node_names();
    void _draw_corpses();
    void _show_pvp();
    void _toggle_pvp();
    Label* zone_label() const { return _zone_label; }
    Label* safety_label() const { return _safety_label; }
    CityLots* city_lots() const { return _city_lots; }
    ZoneTitle* zone_title() const { return _zone_title.get(); }
    ZoneDoors* zone_doors() const { return _zone_doors.get(); }
    NodeMarks* node_marks() const { return _node_marks.get(); }
    TrapMarks* trap_marks() const { return _trap_marks.get(); }
    // The left edge of an exit's label centred on the exit, kept inside the map.
    static float _exit_label_x(float centre_px, float map_w_px);
    Vec2i pending_ground() const { return _pending_ground; }

  private:
    friend class WorldTaps;
    friend class WorldHud;
    friend class WorldBag;
    friend class SidePanels;
    friend class WorldCraft;
    friend class WorldQuests;
    friend class WorldGuidance;
    friend class GuideWelcome;
    void _refresh_npc_marks();
    friend class CombatEvents;
    friend class AbilityEvents;
    friend class BossEvents;
    friend class WeatherEvents;
    friend class Engagement;
    friend class TileContextRules;
    friend class HouseTaps;
    friend class CommunityPanels;
    friend class WorldSocial;
    friend class WorldTrade;
    friend class WorldEvents;
    friend class ActionWiring;
    // Encases the view in ice for the milliseconds.
    void _freeze(Node2D* view, int64_t ms);

    void _build_hud();
    Task<void> _start();
    void _take_system_line(bool ok, const std::string& text);
    void _on_net_status(const std::string& word);
    void _on_ping(int64_t ms);
    void _update_net();
    Task<void> _reconnect();
    Task<void> _sync_explored_task();
    void _save_explored();
    // Asks "gm_status" once for this screen and keeps a successful reply; a role other than
    // "none" gets the "GM" button.
    Task<void> _load_gm_status();
    // The last save at a close request: the file at once, the server copy awaited.
    void _save_before_close();
    void _on_zone_transfer(const std::string& zone_id);
    void _connect_net();
    void _connect_zone_events();
    void _build_zone_header();
    void _track_key(const InputEvent& event);

    // Map set-up.
    void _load_map(const std::string& zone_id);
    void _add_tile_layer(const std::string& layer_name);
    void _add_ocean();
    void _add_exit_labels();
    void _music_check(int64_t now);
    Json _map_music_record() const;
    bool _is_paved() const;

    // Steps of later work, kept as named places in the flow (each does nothing yet).
    void _add_ground_fx();
    void _add_interiors();
    void _add_npcs(Node2D* layer);
    void _add_facades();
    void _draw_house();
    void _add_ground_items();
    void _add_rift_portals();
    void _add_fauna();
    void _apply_light();
    void _update_light(const ProfileRecord& profile);
    void _sync_explored();
    void _maybe_presentation();
    void _on_tile_changed();
    // The story object locator and its HUD gadget, and the hint while the walkie-talkie is
    // carried but not worn (to the notice feed, once per change, until a story box shows it).
    void _build_story_radio();
    void _post_story_hint();
    void _run_deferred_actions();
    void _stop_autoplay(const std::string& reason = "");
    void _tick_autoplay();
    bool _auto_safe() const;
    std::string _joystick_direction() const;
    bool _fullscreen_panel_open() const;
    bool _world_map_open() const;
    bool _chat_typing() const;
    void _set_action_following(bool on);
    void _set_action_target(const std::string& name, bool is_player);
    void _death_burst(Node2D* view, const std::string& kind);
    void _city_guide_welcome();
    void _show_portrait();
    void _gather_sound(Vec2i tile, Vec2 at);
    // The three automatic play modes and their display on the action bar.
    void _read_auto_modes(bool& hunting, bool& exploring, bool& gathering) const;
    void _show_auto_switches(bool hunting, bool exploring, bool gathering);
    void _refresh_guide_arrow();
    void _close_profession_panels();
    void _open_player_menu(Node2D* view);
    void _open_chat();
    bool _ground_drag(const InputEvent& event);
    void _press_slot(int index, bool quick);
    void _mini_map_goal(Vec2i tile);
    bool _house_tap(Vec2i tile);
    bool _ground_tap(Vec2i tile);

    PlayerView* _player_view(Node2D* view) const;
    CreatureView* _creature_view(Node2D* view) const;
    void _set_camera_parent(Node* parent);

    std::shared_ptr<ScreenResource> _resource;
    WorldTaps* _taps = nullptr;
    WorldBag* _bag = nullptr;
    SidePanels* _side_panels = nullptr;
    WorldCraft* _craft = nullptr;
    WorldQuests* _quests = nullptr;
    WorldGuidance* _guidance = nullptr;
    GuideWelcome* _welcome = nullptr;
    TileContext _context;
    std::unique_ptr<CombatEvents> _combat;
    std::unique_ptr<AbilityEvents> _abilities;
    std::unique_ptr<BossEvents> _boss;
    std::unique_ptr<WeatherEvents> _weather;
    std::unique_ptr<Engagement> _engagement;
    std::unique_ptr<TileContextRules> _context_rules;
    std::unique_ptr<HouseDrawing> _house_drawing;
    std::unique_ptr<HouseTaps> _house_taps;
    std::unique_ptr<QuickSlots> _quick;
    std::unique_ptr<WorldSocial> _social;
    std::unique_ptr<WorldTrade> _trade;
    std::unique_ptr<WorldEvents> _events;

    WorldHud* _hud_view = nullptr;
    CanvasLayer* _hud_layer = nullptr;
    Control* _hud = nullptr;
    NotifyFeed* _notify_feed = nullptr;
    Label* _bank = nullptr;
    Label* _net = nullptr;
    Label* _event_title = nullptr;
    Label* _event_line = nullptr;
    // The zone title and the safety line under it.
    Label* _zone_label = nullptr;
    Label* _safety_label = nullptr;
    CityLots* _city_lots = nullptr;
    std::unique_ptr<ZoneTitle> _zone_title;
    std::unique_ptr<WorldLight> _light;
    std::unique_ptr<ZoneDoors> _zone_doors;
    std::unique_ptr<NodeMarks> _node_marks;
    std::unique_ptr<TrapMarks> _trap_marks;
    std::unique_ptr<CorpseMarks> _corpse_marks;

    // Actors and layers.
    std::map<std::string, PlayerView*> _views;
    std::map<int64_t, std::string> _sid_by_i;
    Camera2D* _camera = nullptr;
    Node2D* _players_root = nullptr;
    Node2D* _lot_layer = nullptr;
    Node2D* _node_layer = nullptr;
    Node2D* _node_names = nullptr;
    Node2D* _house_layer = nullptr;
    Node2D* _corpse_layer = nullptr;
    Node2D* _portal_layer = nullptr;
    std::map<std::string, NpcView*> _npc_views;
    TowerDoor* _tower_door = nullptr;
    StoryRadio* _story_radio = nullptr;
    Gadget* _story_gadget = nullptr;
    std::string _story_hint;
    RiftPortals* _rift_portals = nullptr;
    GroundItems* _ground_layer = nullptr;
    // Building pictures by building rectangle: facades, and interiors shown only from inside.
    std::map<Rect2i, Sprite*, RectLess> _skins;
    std::map<Rect2i, Sprite*, RectLess> _interiors;
    Marker* _dest_marker = nullptr;
    Marker* _target_marker = nullptr;
    // The building whose roof is hidden (empty when none) and the roof cells taken away.
    struct RoofCell {
        Vec2i cell;
        int source = -1;
        Vec2i atlas;
        int alternative = 0;
    };
    Rect2i _roof_rect;
    std::vector<RoofCell> _roof_saved;
    std::string _realm = "world";
    // The latest successful "gm_status" reply (empty until one came).
    Json _gm_status = Json::object();
    // The open game-master tools with their life, and whether they are on their way.
    Node* _gm_panel = nullptr;
    std::weak_ptr<void> _gm_panel_life;
    bool _gm_opening = false;

    // Own movement.
    int64_t _step_seq = 0;
    std::vector<PendingStep> _pending_steps;
    int64_t _next_step_ms = 0;
    Vec2i _last_tile{-99999, -99999};

    // Deferred actions: an item on the ground to pick up once the walk there ends.
    Vec2i _pending_ground{-1, -1};
    Vec2i _pending_gather{-1, -1};

    // The open NPC screen (the zone map is one) and the open world map, each with its life.
    Node* _shop_panel = nullptr;
    std::weak_ptr<void> _shop_life;
    Node* _world_map = nullptr;
    std::weak_ptr<void> _world_map_life;

    // Targets.
    Node2D* _target = nullptr;
    std::weak_ptr<void> _target_life;

    // Input: where the latest primary press was, the direction keys held, and the ones pressed
    // since the last frame (a press and release between two frames still makes one step).
    Vec2 _press_pos{-99999, -99999};
    std::set<int> _keys_held;
    std::set<int> _keys_tapped;
    int _key_hook = 0;

    // Timers of the frame loop.
    int64_t _music_check_ms = 0;
    int64_t _doors_check_ms = 0;
    int64_t _loading_ready_at = 0;  // 0 = not armed
    int64_t _event_hide_at = 0;     // 0 = the banner stays

    int64_t _ping_ms = -1;
    double _reconnect_delay = RECONNECT_FIRST_S;
    bool _reconnecting = false;
};
