// The world screen's map set-up: the zone's layers in drawing order, the markers, the sea
// around island zones and the labels of the exits.
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "client/core/account.h"
#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/text_format.h"
#include "engine/core/clock.h"
#include "client/scenes/world/player_view.h"
#include "client/scenes/world/world.h"
#include "client/scenes/world/house_drawing.h"
#include "client/scenes/world/house_taps.h"
#include "client/scenes/world/world_interaction.h"
#include "client/scenes/world/world_light.h"
#include "client/core/records/profile_record.h"
#include "client/scenes/world/creature_view.h"
#include "client/core/net.h"
#include "client/core/records/rift_record.h"
#include "client/core/records/story_record.h"
#include "client/scenes/world/world_guidance.h"
#include "client/scenes/world/npc_view.h"
#include "client/scenes/world/passerby_view.h"
#include "client/scenes/world/world_map_panel.h"
#include "client/scenes/world/zone_doors.h"
#include "client/scenes/world/zone_map_panel.h"
#include "client/scripts/building_skins.h"
#include "client/scripts/exploration.h"
#include "client/scripts/fauna.h"
#include "client/scripts/ground_fx.h"
#include "client/scripts/ground_items.h"
#include "client/scripts/rift_portals.h"
#include "client/scripts/tower_door.h"
#include "client/scripts/map_loader.h"
#include "client/scripts/sound.h"
#include "client/scripts/zone_map.h"
#include "client/ui/ui_kit.h"
#include "engine/core/log.h"
#include "engine/scene/camera_2d.h"
#include "engine/scene/canvas_layer.h"
#include "engine/scene/sprite.h"
#include "engine/scene/tile_layer.h"
#include "engine/ui/label.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/style_box_flat.h"

namespace {

// Shared by the outline of the exit names and plaque texts and by the fill of the fallback plaque
// box.
constexpr Color WORLD_OUTLINE = Color::from_rgba8(0x1b, 0x1a, 0x1f);
constexpr int WORLD_OUTLINE_SIZE = 3;
constexpr float EXIT_LABEL_W = 140.0f;

// The world table's entry of a zone, or an empty record.
const Json& zone_entry(const std::string& id) {
    for (const Json& z : jarr(GameData::instance().world, "zones")) {
        if (jstr(z, "id") == id) return z;
    }
    return jempty();
}

}  // namespace

World::Marker::Marker(Color color) : Node2D("Marker"), _color(color) {}

// The colour is read only inside draw, so a change needs a redraw request to show.
void World::Marker::set_color(Color color) {
    _color = color;
    queue_redraw();
}

void World::Marker::draw() {
    // A ring lying flat on the ground: squashed, a little below the tile's centre.
    draw_set_transform({0, 8}, 0.0f, {1.0f, 0.55f});
    // The same hue serves both parts, a faint disc at 12% opacity and a ring in the full colour.
    // With the 0.55 squash the 14 px radius covers 28 by about 15 px.
    Color fill = _color;
    fill.a = 0.12f;
    draw_circle({0, 0}, 14.0f, fill);
    draw_arc({0, 0}, 14.0f, 0.0f, 6.2831853f, 28, _color, 2.5f);
    // Puts the transform back, so anything drawn after this is not shifted or squashed.
    draw_set_transform({0, 0});
}

// Builds the whole zone scene from the map file. The order of calls is the order of the children,
// and several steps need an earlier one: the markers and rift portals go under _players_root, the
// exit labels under _portal_layer, and _apply_light needs the camera. Without a map it stops
// early, with only the doors, the PvP display and the title refreshed.
void World::_load_map(const std::string& zone_id) {
    _map = MapLoader::load_zone(zone_id);
    // Every door starts closed on a new map.
    _zone_doors = std::make_unique<ZoneDoors>(_map);
    if (_map) Sound::music(Sound::music_for_map(_map_music_record()));
    _show_pvp();
    if (!_map) {
        // The zone title reads "Zona sem mapa: %s"; nothing is built.
        _refresh_zone_title();
        return;
    }
    // Runs while _explored still holds the record from before this load; the next statement
    // replaces it.
    _save_explored();
    const Json& id = jget(Account::instance().character, "id");
    // The record is kept per character, and the id may come as text or as a number: 42 becomes
    // "42", and any other kind gives an empty key.
    _explored = std::make_shared<Exploration>(
        _map->id, _map->width, _map->height,
        id.is_string() ? id.get<std::string>() : (id.is_number() ? id.dump() : std::string()));
    // The mini map is given the map and the record here once it exists.
    _sync_explored();

    _add_ocean();
    _add_tile_layer("ground");
    _add_ground_fx();
    _add_tile_layer("walls");
    _add_interiors();
    auto* npcs = add<Node2D>("Npcs");
    _add_npcs(npcs);
    _node_layer = add<Node2D>("NodeShades");
    _add_facades();
    _lot_layer = add<Node2D>("Lots");
    _load_lots();
    _house_layer = add<Node2D>("House");
    // Taken before _draw_house runs for the first time on this map, so the base is read from the
    // map as it was loaded.
    _house_drawing->take_blocked_base(*_map);
    _draw_house();
    _corpse_layer = add<Node2D>("Corpses");
    _draw_corpses();
    _add_ground_items();
    _players_root = add<Node2D>("Players");
    _add_rift_portals();
    _add_fauna();
    _add_tile_layer("above");
    _node_names = add<Node2D>("NodeNames");
    _show_node_names();
    start(Net::instance().fetch_known_nodes());
    _portal_layer = add<Node2D>("Exits");

    // The markers are children of _players_root, so that layer has to exist by now. They start
    // hidden and are kept as members to be shown later.
    _dest_marker = _players_root->add<Marker>(UiKit::GOLD);
    _dest_marker->set_name("DestMarker");
    _target_marker = _players_root->add<Marker>(SELECT_RED);
    _target_marker->set_name("TargetMarker");
    _select_marker = _players_root->add<Marker>(SELECT_GREEN);
    _select_marker->set_name("SelectMarker");
    for (Marker* m : {_dest_marker, _target_marker, _select_marker})
        m->hide();
    _add_exit_labels();
    _refresh_zone_title();
    _refresh_dropship();
    _refresh_field();

    // The camera waits under the screen until the own view appears.
    _camera = add<Camera2D>();
    _camera->set_name("Camera");
    _camera->set_position_smoothing(true);
    _camera->set_offset(_camera_offset);
    // Comes last because WorldLight::apply attaches the dark map's light to _camera; with a null
    // camera no light would follow the player.
    _apply_light();
}

// take_layer hands the layer's ownership over, and add_child passes it on to the scene. A zone
// without that layer is simply skipped. _update_roof later reaches the "above" layer through the
// map again.
void World::_add_tile_layer(const std::string& layer_name) {
    std::unique_ptr<TileLayer> layer = _map->take_layer(layer_name);
    if (!layer) return;
    layer->set_name(layer_name);
    add_child(std::move(layer));
}

void World::_add_ocean() {
    if (std::find(OCEAN_ZONES.begin(), OCEAN_ZONES.end(), _map->id) == OCEAN_ZONES.end()) return;
    auto texture = GameData::instance().art("tiles/real/ruins", "agua.png");
    if (!texture) return;
    auto* sea = add<Node2D>("Oceano");
    sea->set_texture_filter(TextureFilter::NEAREST);
    // The sea starts one margin up and left of the map, and its size grows by two margins, so the
    // same strip of water shows on all four sides.
    const float m = static_cast<float>(OCEAN_MARGIN * TILE);
    const Rect2 rect{-m, -m, static_cast<float>(_map->width * TILE) + 2 * m,
                     static_cast<float>(_map->height * TILE) + 2 * m};
    // The callback holds its own copies of the texture pointer and the rectangle, so both outlive
    // this function for as long as the node may draw.
    sea->set_draw_callback(
        [texture, rect](CanvasItem& item) { item.draw_tiled_texture(texture, rect); });
}

// Centres the label on the exit and then keeps it inside the map. On a 640 px map a centre of 30
// gives -40, clamped to 0, and a centre of 620 gives 550, clamped to 500. The inner max keeps the
// upper bound from falling below the lower one, which std::clamp does not allow.
float World::_exit_label_x(float centre_px, float map_w_px) {
    // On a map narrower than the label, the label starts at the map's left edge.
    return std::clamp(centre_px - EXIT_LABEL_W / 2, 0.0f, std::max(0.0f, map_w_px - EXIT_LABEL_W));
}

void World::_add_exit_labels() {
    const float map_w = static_cast<float>(_map->width * TILE);
    // Plaques hang on a small sign board; without its art, a flat dark box edged in gold.
    const auto board = UiKit::style("tooltip", UiKit::_box(WORLD_OUTLINE, UiKit::GOLD, 1, 2));
    for (const ZoneMap::Plaque& plaque : _map->plaques) {
        auto panel = std::make_unique<PanelContainer>();
        panel->set_name("Plaque");
        panel->add_theme_stylebox_override("panel", board);
        panel->set_mouse_filter(Control::MouseFilter::IGNORE);
        auto label = UiKit::label(plaque.text, 7, UiKit::GOLD);
        label->set_outline(WORLD_OUTLINE_SIZE, WORLD_OUTLINE);
        label->set_mouse_filter(Control::MouseFilter::IGNORE);
        label->set_horizontal_alignment(HAlign::CENTER);
        panel->add_child(std::move(label));
        auto* p = static_cast<PanelContainer*>(_portal_layer->add_child(std::move(panel)));
        // The plaque is sized to its text only after it is in the tree, and that size is needed to
        // centre it under the middle of its tile.
        const Vec2 size = p->combined_minimum_size();
        p->set_size(size);
        p->set_position({static_cast<float>(plaque.tile.x * TILE + TILE / 2) - size.x / 2,
                         static_cast<float>(plaque.tile.y * TILE + 4)});
    }
    for (const ZoneMap::Portal& portal : _map->portals) {
        // Exits of a single tile get no label; a 1 by 3 strip has an area of 3 and does.
        if (portal.rect.w * portal.rect.h <= 1) continue;
        const Json& zone = zone_entry(portal.target_zone);
        // Caves and hidden zones are not announced at their entrance. A target that the world
        // table does not list gets the empty record, so its id stands in for the name.
        if (jbool(zone, "cave") || jbool(zone, "hidden")) continue;
        auto label = UiKit::label(jstr(zone, "name", portal.target_zone), 8, UiKit::GOLD);
        label->set_outline(WORLD_OUTLINE_SIZE, WORLD_OUTLINE);
        label->set_mouse_filter(Control::MouseFilter::IGNORE);
        label->set_horizontal_alignment(HAlign::CENTER);
        label->set_custom_minimum_size({EXIT_LABEL_W, 0});
        label->set_size({EXIT_LABEL_W, 0});
        Label* l = static_cast<Label*>(_portal_layer->add_child(std::move(label)));
        const float centre = (static_cast<float>(portal.rect.x) + portal.rect.w / 2.0f) * TILE;
        l->set_position(
            {_exit_label_x(centre, map_w), static_cast<float>(portal.rect.y * TILE) - 14.0f});
    }
}

bool World::_is_paved() const {
    const std::string biome = _map ? _map->biome : "";
    return std::find(PAVED_BIOMES.begin(), PAVED_BIOMES.end(), biome) != PAVED_BIOMES.end();
}

// Keeps each sprite by its building's rectangle, which is how _update_roof finds the one to show.
// The pointers are borrowed: the sprites live under skins.node, which is moved into the scene.
void World::_add_interiors() {
    BuildingSkins::Skins skins = BuildingSkins::build_interiors(*_map);
    for (const auto& [rect, sprite] : skins.by_rect)
        _interiors[rect] = sprite;
    if (!skins.node) return;
    skins.node->set_name("Interiors");
    add_child(std::move(skins.node));
}

// The counterpart of _add_interiors for the outside of buildings: _update_roof hides the entry of
// the building the player stands in and shows the rest.
void World::_add_facades() {
    BuildingSkins::Skins skins = BuildingSkins::build(*_map);
    for (const auto& [rect, sprite] : skins.by_rect)
        _skins[rect] = sprite;
    if (!skins.node) return;
    skins.node->set_name("Facades");
    add_child(std::move(skins.node));
}

void World::_add_npcs(Node2D* layer) {
    for (const ZoneNpc& npc : _map->npcs) {
        std::unique_ptr<NpcView> made = NpcView::create(npc);
        // The pointer is noted before the view moves into the layer, which then owns it. If two
        // NPCs had the same id, the later view would take the entry.
        _npc_views[npc.id] = made.get();
        layer->add_child(std::move(made));
    }
    // The door is created after the loop because it is given the finished table of NPC views.
    if (std::unique_ptr<TowerDoor> door = TowerDoor::create(_map, _npc_views)) {
        _tower_door = door.get();
        layer->add_child(std::move(door));
        // Moved to the front of the children so the door is drawn beneath the NPCs, although it
        // was added after them.
        layer->move_child(_tower_door, 0);
        _tower_door->update(StoryRecord(Net::instance().story));
    }
    // The passers-by share one record of the tiles they hold.
    auto taken = std::make_shared<PasserbyView::Taken>();
    for (const ZoneMap::Passerby& p : _map->passersby)
        layer->add_child(PasserbyView::create(p, _map, taken));
}

void World::_add_ground_items() {
    _ground_layer = add<GroundItems>();
    _ground_layer->set_name("GroundItems");
}

void World::_add_rift_portals() {
    std::unique_ptr<RiftPortals> rifts = RiftPortals::create(_map);
    if (!rifts) return;
    _rift_portals = rifts.get();
    _players_root->add_child(std::move(rifts));
    const Json& rift = Net::instance().rift;
    // The last known rift may belong to another zone, so it is applied only when its zone is this
    // map.
    if (RiftRecord(rift).zone() == _map->id) _rift_portals->apply(RiftRecord(rift));
}

void World::_add_fauna() {
    // The animals shy away from every player they could see: a view hidden by an interior or
    // a stealth effect scares nothing.
    auto scarers = [this] { return _scarers(); };
    std::unique_ptr<Fauna> fauna = Fauna::create(_map, scarers);
    if (!fauna) return;
    fauna->set_texture_filter(TextureFilter::NEAREST);
    add_child(std::move(fauna));
}

// Collects positions afresh on each call, in pixels. It asks for visibility in the tree, so a view
// under a hidden parent is left out even if its own flag is on.
std::vector<Vec2> World::_scarers() const {
    std::vector<Vec2> out;
    for (const auto& [sid, view] : _views) {
        if (view && view->is_visible_in_tree()) out.push_back(view->position());
    }
    return out;
}

// ---- Steps of later work ---------------------------------------------------------------------

void World::_add_ground_fx() {
    std::unique_ptr<GroundFx> ground = GroundFx::create(_map, [this] { return _walkers(); });
    if (ground) add_child(std::move(ground));
}

void World::_draw_house() {
    _house_drawing->draw_house(_house_layer, _map.get(), Net::instance().house);
}

// The WorldLight is made once and reused, since apply resets its own pointers. The profile record
// is a temporary, which is enough because apply reads it during the call and does not store it.
void World::_apply_light() {
    if (!_light) _light = std::make_unique<WorldLight>();
    _light->apply(*this, _map, _camera, ProfileRecord(Net::instance().my_profile));
}

void World::_update_light(const ProfileRecord& profile) {
    if (_light) _light->update(profile);
}

// Gives the ground effects the visible players and creatures with an id for each, so one walker
// can be told from another between calls. A creature with number 7 appears as "#7".
std::vector<std::pair<std::string, Vec2>> World::_walkers() const {
    std::vector<std::pair<std::string, Vec2>> out;
    for (const auto& [sid, view] : _views) {
        if (view && view->is_visible()) out.emplace_back(sid, view->position());
    }
    // Match numbers are kept apart from session ids by their mark.
    for (const auto& [i, view] : _creature_views) {
        if (view && view->is_visible()) out.emplace_back("#" + std::to_string(i), view->position());
    }
    return out;
}
void World::_sync_explored() {
    start(_sync_explored_task());
}

Task<void> World::_sync_explored_task() {
    if (!_explored) co_return;
    const bool added = co_await _explored->load_remote();
    // The world may have left the tree while the remote record was loading, so this is checked
    // after the wait and not before it.
    if (!is_inside_tree() || !added) co_return;
    // The mini map is drawn again here once it exists.
}

// ---- World events ----------------------------------------------------------------------------

void World::_show_event(const std::string& title, const std::string& line, Color color,
                        int64_t hide_after_ms) {
    if (!_event_title || !_event_line) return;
    _event_title->set_text(title);
    _event_title->set_color(color);
    _event_title->set_visible(!title.empty());
    _event_line->set_text(line);
    _event_line->set_visible(!line.empty());
    // Holds the clock time at which the banner is due to go. A delay of 0 or less stores 0, which
    // stands for no set time.
    _event_hide_at = hide_after_ms > 0 ? Clock::ticks_ms() + hide_after_ms : 0;
}

// Turns a server event into the banner and, for some phases, a system message. Warnings and
// endings get a ten second limit, while a running raid or attack passes 0 so that its text stays
// until another event replaces it. Phases not named here reach only the system messages, and only
// when they carry text.
void World::_on_world_event(const Json& event) {
    const Lang& lang = Lang::instance();
    const std::string phase = jstr(event, "phase");
    const std::string text = jstr(event, "text");
    const std::string kind = jstr(event, "kind");
    const int64_t needed = jint(event, "needed", 0);
    const int64_t kills = jint(event, "kills", 0);
    const int64_t left = std::max<int64_t>(0, jint(event, "ends_in_s", 0));
    // A remaining time of 125 s gives 2 and 5, shown as 2:05 by the %02d. A negative time has
    // already been raised to 0.
    const int64_t minutes = left / 60, seconds = left % 60;
    if (phase == "warning" || phase == "elsewhere") {
        _show_event(text, "", UiKit::GOLD, 10000);
        _on_system(false, text);
    } else if (phase == "start") {
        if (kind == "mosquitos") {
            _show_event(text, "", UiKit::RED, 5000);
        } else if (kind == "raid") {
            _show_event(text, "", UiKit::RED, 0);
        } else {
            // The target is used twice at the start: 30 gives "Mate 30 criaturas (0/30)".
            _show_event(text, TextFormat::fill(lang.t("Mate %d criaturas (0/%d)"), needed, needed),
                        UiKit::RED, 0);
        }
    } else if (phase == "progress") {
        if (kind == "raid") {
            _show_event(lang.t("Raid de invasão!"),
                        TextFormat::fill(lang.t("%d monstros extras · %d:%02d"),
                                         jint(event, "alive", 0), minutes, seconds),
                        UiKit::RED, 0);
        } else {
            const std::string goal =
                kills >= needed
                    ? lang.t("Missão cumprida!")
                    : TextFormat::fill(lang.t("Mate %d criaturas (%d/%d)"), needed, kills, needed);
            _show_event(lang.t("A cidade está sendo atacada!"),
                        TextFormat::fill("%s · %d:%02d · dano %d", goal, minutes, seconds,
                                         jint(event, "damage", 0)),
                        UiKit::RED, 0);
        }
    } else if (phase == "end") {
        // An absent loss reads as 0 and counts as a city that held, which picks green over red.
        const bool held = jint(event, "loss", 0) == 0;
        _show_event(text, "", held ? UiKit::GREEN : UiKit::RED, 10000);
        _on_system(held, text);
    } else if (!text.empty()) {
        _on_system(phase == "mission", text);
    }
}

// ---- Maps and the NPC screen -----------------------------------------------------------------

Node* World::shop_panel() const {
    // The panel can be freed without telling the world. The watched lifetime then makes this
    // return null and not a stale pointer, so callers should use it in place of _shop_panel.
    return _shop_panel && !_shop_life.expired() ? _shop_panel : nullptr;
}

Node* World::world_map() const {
    return _world_map && !_world_map_life.expired() ? _world_map : nullptr;
}

// Records the one screen that may be open in this slot; null clears it. The zone map uses the same
// slot, so it and the NPC screens exclude each other in _open_zone_map.
void World::_show_npc_screen(Node* panel) {
    _shop_panel = panel;
    _shop_life = panel ? panel->lifetime().watch() : std::weak_ptr<void>();
    // Screens of many classes come here; each announces its end through the frame's signal.
    auto* screen = dynamic_cast<ScreenPanel*>(panel);
    if (Signal<>* closed = screen ? screen->closed_signal() : nullptr) {
        closed->connect(this, [this, panel] {
            // The comparison matters when a newer screen has taken the slot: the late closing of
            // the older one must not clear it. The marks are refreshed in either case.
            if (_shop_panel == panel) {
                _shop_panel = nullptr;
                _shop_life.reset();
            }
            _refresh_npc_marks();
        });
    }
}

void World::_refresh_npc_marks() {
    if (_guidance) _guidance->refresh_npc_marks();
}

void World::_open_zone_map() {
    // Refuses to open over another screen and does so before _cancel_auto_move, so a refused
    // request does not stop the player.
    if (shop_panel() || world_map() || !_map) return;
    _cancel_auto_move();
    ZoneMapPanel* panel =
        ZoneMapPanel::open(_hud_layer, _map, _explored, _me ? _me->tile : Vec2i{0, 0});
    if (!panel) return;
    panel->world_map_requested.connect(this, [this] { _open_world_map(); });
    panel->tile_pressed.connect(this, [this](Vec2i t) { _on_minimap_tile(t); });
    panel->closed.connect(this, [this, panel] {
        if (_shop_panel == panel) _show_npc_screen(nullptr);
    });
    _show_npc_screen(panel);
}

void World::_open_world_map() {
    if (world_map()) return;
    // Sides are at least 1 because the panel divides the player's tile by them. Without an own
    // view the tile is -1, and the panel then leaves out the position mark.
    const Vec2i size =
        _map ? Vec2i{std::max(1, _map->width), std::max(1, _map->height)} : Vec2i{1, 1};
    WorldMapPanel* panel =
        WorldMapPanel::open(_hud_layer, is_game_master(), _me ? _me->tile : Vec2i{-1, -1}, size);
    if (!panel) return;
    _world_map = panel;
    _world_map_life = panel->lifetime().watch();
    panel->closed.connect(this, [this, panel] {
        if (_world_map == panel) {
            _world_map = nullptr;
            _world_map_life.reset();
        }
    });
}

// Walks to the tapped tile or, if it is blocked, to a free one nearby. Automatic movement and
// autoplay are stopped first, so they stay stopped even when no path is found.
void World::_on_minimap_tile(Vec2i tile) {
    if (!_me || !_map) return;
    _cancel_auto_move();
    _stop_autoplay();
    std::optional<Vec2i> goal;
    if (!MapLoader::is_blocked(*_map, tile)) goal = tile;
    for (int r = 1; r <= 3 && !goal; ++r) {
        for (int y = tile.y - r; y <= tile.y + r && !goal; ++y) {
            for (int x = tile.x - r; x <= tile.x + r; ++x) {
                // Visits only the ring at distance r, since the inner tiles were tried in earlier
                // rounds. Around (10, 10) the first round tries (9, 9), (10, 9), (11, 9), then (9,
                // 10), and the third ring is the last.
                if (std::max(std::abs(x - tile.x), std::abs(y - tile.y)) != r) continue;
                if (MapLoader::is_blocked(*_map, {x, y})) continue;
                // A substitute tile must already be explored, so the walk isn't led to a spot the
                // player has not seen.
                if (_explored && !_explored->is_seen(x, y)) continue;
                goal = Vec2i{x, y};
                break;
            }
        }
    }
    // The goal is marked on the mini map only after _go_to accepts it; a refused path and an empty
    // search give the same message.
    if (!goal || !_go_to(*goal)) {
        _on_system(false, Lang::instance().t("Não há caminho até lá."));
        return;
    }
    _mini_map_goal(*goal);
}

// ---- Roofs -----------------------------------------------------------------------------------

Vec2i World::_door_of(const Rect2i& r) const {
    return _map ? WorldInteraction::door_of(*_map, r) : Vec2i{-1, -1};
}

Rect2i World::_building_at(Vec2i t) const {
    const ZoneMap::Building* b = _map ? WorldInteraction::building_at(*_map, t) : nullptr;
    return b ? b->rect : Rect2i{};
}

// Opens the roof over the building the player stands in and closes the one just left. It is cheap
// to call often, because it returns at once while the building stays the same.
void World::_update_roof() {
    TileLayer* above = _map ? _map->layer("above") : nullptr;
    if (!above || !_me) return;
    const Rect2i inside = _building_at(_me->tile);
    if (inside == _roof_rect) return;
    // The old roof goes back before the new one is read. If the rectangles touched the same cell,
    // reading first would find it erased and lose its tile for good.
    for (const RoofCell& c : _roof_saved)
        above->set_cell(c.cell, c.source, c.atlas, c.alternative);
    _roof_saved.clear();
    _roof_rect = inside;
    // Outside any building the rectangle is empty, so the facades are all shown again and the
    // interiors hidden.
    for (const auto& [rect, sprite] : _skins)
        sprite->set_visible(rect != inside);
    for (const auto& [rect, sprite] : _interiors)
        sprite->set_visible(rect == inside);
    // Leaving for open ground ends here, with nothing saved. Otherwise a rectangle at (4, 6) of
    // size 3 by 2 clears x 4 to 6 and y 6 to 7.
    if (!inside.has_area()) return;
    for (int y = inside.y; y < inside.y + inside.h; ++y) {
        for (int x = inside.x; x < inside.x + inside.w; ++x) {
            const Vec2i cell{x, y};
            const int source = above->cell_source(cell);
            if (source < 0) continue;
            // Source, atlas position and alternative are all needed to set the same tile again;
            // empty cells are skipped so they aren't restored as tiles.
            _roof_saved.push_back(
                {cell, source, above->cell_atlas_coords(cell), above->cell_alternative(cell)});
            above->erase_cell(cell);
        }
    }
}
