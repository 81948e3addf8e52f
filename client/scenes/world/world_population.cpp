// The world screen's zone population: one view per player and creature, kept in step with the
// player lists, moves, appearances, vanishings, deaths and acts that the server pushes; the
// target; and the taps on the world.
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

#include "client/core/account.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/server_tile.h"
#include "client/scenes/world/ability_events.h"
#include "client/scenes/world/creature_view.h"
#include "client/scenes/world/engagement.h"
#include "client/scenes/world/player_view.h"
#include "client/scenes/world/profession_panel.h"
#include "client/scenes/world/worker_panel.h"
#include "client/scenes/world/world.h"
#include "client/scenes/world/guide_welcome.h"
#include "client/scenes/world/house_drawing.h"
#include "client/scenes/world/house_taps.h"
#include "client/scenes/world/house_room_panel.h"
#include "client/scenes/world/world_guidance.h"
#include "client/scenes/world/world_social.h"
#include "client/scenes/world/world_events.h"
#include "client/scenes/world/world_hud.h"
#include "client/scenes/world/world_taps.h"
#include "client/scripts/ground_items.h"
#include "client/scripts/map_loader.h"
#include "client/scripts/sound.h"
#include "client/scripts/zone_map.h"
#include "engine/core/scene_tree.h"
#include "engine/scene/camera_2d.h"

namespace {

// A player view whose name is this prefix followed by a session id can be matched back to its
// record in the player list, which is how _set_target finds the name to show.
constexpr std::string_view PLAYER_PREFIX = "Player_";

Vec2i tile_of(const Json& rec) {
    return ServerTile::of(rec);
}

}  // namespace

// _target is a raw pointer to a node that the scene tree owns, so it is handed out only while the
// lifetime watch taken in _set_target has not expired. A target that was freed elsewhere then
// reads as nullptr, which is why other code asks here instead of reading _target.
Node2D* World::target() const {
    return _target && !_target_life.expired() ? _target : nullptr;
}

// A null view gives null, as does one of another type, so the result of _view_of_i can be passed
// in unchecked.
PlayerView* World::_player_view(Node2D* view) const {
    return dynamic_cast<PlayerView*>(view);
}

CreatureView* World::_creature_view(Node2D* view) const {
    return dynamic_cast<CreatureView*>(view);
}

// Creatures are searched first, so a number present in both maps means the creature. A player
// takes two lookups, number to session id and session id to view, and a miss in either gives
// nullptr.
Node2D* World::_view_of_i(int64_t i) const {
    if (auto c = _creature_views.find(i); c != _creature_views.end()) return c->second;
    if (auto s = _sid_by_i.find(i); s != _sid_by_i.end()) {
        if (auto v = _views.find(s->second); v != _views.end()) return v->second;
    }
    return nullptr;
}

// A creature that died stays in _creature_views until it vanishes, so its tile can still match
// here. When several share the tile, the first in the container's order is returned.
CreatureView* World::_creature_at(Vec2i tile) const {
    for (const auto& [i, view] : _creature_views) {
        if (view->tile == tile) return view;
    }
    return nullptr;
}

// The exception is compared by pointer, so nullptr leaves nobody out. Two creatures on one tile
// give that tile twice.
std::vector<Vec2i> World::_creature_tiles(const Node2D* except) const {
    std::vector<Vec2i> out;
    for (const auto& [i, view] : _creature_views) {
        if (view != except) out.push_back(view->tile);
    }
    return out;
}

void World::_set_camera_parent(Node* parent) {
    if (!_camera || !parent || _camera->parent() == parent) return;
    // Read while the camera is still attached, because a global position depends on the parent it
    // hangs from.
    const Vec2 at = _camera->global_position();
    // remove_child gives up ownership, and the pointer must go straight to the new parent or the
    // camera would be destroyed at the end of this scope.
    std::unique_ptr<Node> cam = _camera->parent()->remove_child(_camera);
    parent->add_child(std::move(cam));
    // Back on the world the camera keeps its place, so the picture does not jump. On a view it
    // gets a zero offset, which centres it on that view and lets it move along.
    if (parent == this) {
        _camera->set_global_position(at);
    } else {
        _camera->set_position({0, 0});
    }
}

// Brings the views in line with the complete player list: the number index is rebuilt, new players
// get a view, known ones are put on their listed tile, and views whose session id is no longer
// listed are removed. Without a players root only the network state is updated.
void World::_on_players_changed() {
    if (!_players_root) {
        _update_net();
        return;
    }
    Net& net = Net::instance();
    const std::string my_sid = net.my_session_id();
    // Rebuilt from nothing on each list, so a number handed to another player cannot lead to the
    // old session id.
    _sid_by_i.clear();
    std::set<std::string> present;
    for (const Net::Record& rec : net.players) {
        if (!rec || !rec->is_object()) continue;
        const Json& entry = *rec;
        const std::string sid = jstr(entry, "session_id");
        present.insert(sid);
        _sid_by_i[jint(entry, "i", -1)] = sid;
        auto found = _views.find(sid);
        if (found == _views.end()) {
            // An empty own session id never matches, so a record without an id is not taken for
            // the own player.
            const bool is_me = !my_sid.empty() && sid == my_sid;
            std::unique_ptr<PlayerView> made = PlayerView::create(entry, is_me);
            // The raw pointer is taken before the move: the tree owns the view from then on and
            // _views merely refers to it.
            PlayerView* view = made.get();
            _players_root->add_child(std::move(made));
            _views[sid] = view;
            if (is_me) {
                _me = view;
                call_deferred([this] { _city_guide_welcome(); });
                _show_portrait();
                _last_tile = {-99999, -99999};
                _set_camera_parent(view);
                if (_camera) _camera->make_current();
            }
        } else if (found->second != _me || _pending_steps.empty()) {
            found->second->snap_to(tile_of(entry));
        }
    }
    for (auto it = _views.begin(); it != _views.end();) {
        if (present.count(it->first)) {
            ++it;
            continue;
        }
        PlayerView* gone = it->second;
        // The camera and the target marker can both be children of the leaving view, so they are
        // moved out before queue_free; left inside, they would be freed along with it.
        if (_camera && _camera->parent() == gone) _set_camera_parent(this);
        if (target() == gone) _clear_target();
        if (gone == _me) _me = nullptr;
        gone->queue_free();
        // erase returns the next entry, so the iterator is advanced by hand only in the branch
        // that keeps the view.
        it = _views.erase(it);
    }
    _update_net();
}

// A number is looked up among the creatures first and then among the players, and moves of unknown
// numbers are skipped. Other players walk at the zone's pace, so a step_ms of 250 gives steps of
// 0.25 seconds, while a creature uses its own step_sec.
void World::_on_moved(const Json& moves) {
    if (!moves.is_array()) return;
    const Net& net = Net::instance();
    const double zone_step = static_cast<double>(net.step_ms) / 1000.0;
    for (const Json& move : moves) {
        if (!move.is_object()) continue;
        const Vec2i tile = tile_of(move);
        const int64_t i = jint(move, "i", 0);
        if (auto c = _creature_views.find(i); c != _creature_views.end()) {
            CreatureView* view = c->second;
            if (jhas(move, "dash")) {
                view->dash_to(tile);
            } else if (jhas(move, "tp")) {
                view->snap_to(tile);
            } else {
                view->walk_to(tile, jstr(move, "d"), view->step_sec());
            }
            continue;
        }
        auto s = _sid_by_i.find(i);
        if (s == _sid_by_i.end()) continue;
        auto v = _views.find(s->second);
        if (v == _views.end()) continue;
        PlayerView* view = v->second;
        // The own view is not walked from here; the server's answer goes to _confirm_own_step
        // instead, even when the move carries "tp".
        if (view == _me) {
            _confirm_own_step(move, tile);
        } else if (jhas(move, "tp")) {
            view->snap_to(tile);
        } else {
            view->walk_to(tile, zone_step, jstr(move, "d"));
        }
    }
}

void World::_on_creature_appeared(const std::shared_ptr<Json>& entry) {
    if (!_players_root || !entry || !entry->is_object()) return;
    const int64_t i = jint(*entry, "i", 0);
    // A repeated appearance moves the existing view, which keeps one view per number; overwriting
    // the entry would leave the old node in the tree with nothing referring to it.
    if (auto c = _creature_views.find(i); c != _creature_views.end()) {
        c->second->snap_to(tile_of(*entry));
        return;
    }
    std::unique_ptr<CreatureView> made = CreatureView::create(entry);
    CreatureView* view = made.get();
    _players_root->add_child(std::move(made));
    _creature_views[i] = view;
}

void World::_on_creature_vanished(int64_t i) {
    auto c = _creature_views.find(i);
    if (c == _creature_views.end()) return;
    CreatureView* view = c->second;
    // The target is cleared while the view still exists, since _clear_target checks its type to
    // tell the server and takes the marker off it.
    if (target() == view) _clear_target();
    _abilities->drop_boss_marks(i);
    _creature_views.erase(c);
    view->queue_free();
}

// Handles players and creatures alike. When no view is known for the number both casts give null
// and no corpse is left, but the own-death part below still runs.
void World::_on_died(int64_t i) {
    const bool own = i == Net::instance().my_i();
    if (own) _stop_autoplay("Você morreu: caça e exploração automáticas desligadas.");
    Node2D* dead = _view_of_i(i);
    if (PlayerView* p = _player_view(dead)) {
        _death_burst(p, "red");
        p->leave_corpse(_lot_layer);
    } else if (CreatureView* c = _creature_view(dead)) {
        _abilities->drop_boss_marks(i);
        Sound::play(Sound::creature_voice(c->_def), c->position(), -2.0, 0.0);
        _death_burst(c, c->blood_kind());
        c->leave_corpse(_lot_layer);
        // Only hidden: the view stays in _creature_views until _on_creature_vanished erases and
        // frees it.
        c->hide();
    }
    if (own) {
        _following = false;
        _set_action_following(false);
        // Emptied first, so that clearing tells the server nothing.
        _target = nullptr;
        _target_life.reset();
        _clear_target();
        _on_system(false,
                   Lang::instance().t("Você morreu. Voltando para a cidade com a vida cheia…"));
        return;
    }
    // The null check matters: with an unknown number and no target both sides would be nullptr,
    // and the comparison would hold.
    if (dead && target() == dead) {
        _following = false;
        _clear_target();
    }
}

void World::_on_player_act(const Json& act) {
    PlayerView* view = _player_view(_view_of_i(jint(act, "i", 0)));
    if (!view || _creature_views.count(jint(act, "i", 0))) return;
    const std::string a = jstr(act, "a");
    if (a == "hold") {
        view->set_held(jstr(act, "w"));
    } else if (a == "gather") {
        const Vec2i t = tile_of(act);
        // The centre of the tile. With a TILE of 32, for example, column 3 gives 3 * 32 + 16 =
        // 112.
        const Vec2 at{static_cast<float>(t.x * TILE + TILE / 2),
                      static_cast<float>(t.y * TILE + TILE / 2)};
        view->gather_at(at);
        // This sound is played for other players only, at the volume set for them in
        // _gather_sound.
        if (view != _me) _gather_sound(t, at);
    } else if (a == "craft") {
        view->set_crafting(jint(act, "on", 0) == 1);
    } else if (a == "skull") {
        view->set_skull(jint(act, "on", 0) == 1);
    } else if (a == "voc") {
        const std::string voc = jstr(act, "v");
        view->set_vocation(voc);
        // For the own player the vocation is also written to the account's character, before the
        // guide arrow is refreshed and the profession panels closed.
        if (view == _me) {
            Account::instance().character["vocation"] = voc;
            _refresh_guide_arrow();
            _close_profession_panels();
            if (_welcome) _welcome->leave();
        }
    }
}

// ---- Targets ---------------------------------------------------------------------------------

void World::_select_tile(Vec2i tile) {
    if (!_select_marker) return;
    _select_marker->set_position({static_cast<float>(tile.x * TILE + TILE / 2),
                                  static_cast<float>(tile.y * TILE + TILE / 2)});
    _select_marker->show();
}

// Makes a creature or a player the target. Only a creature is reported to the server as attacked.
// Following is switched off here, so a caller that wants it must switch it on afterwards, as
// _engage does.
void World::_set_target(Node2D* view) {
    if (!view) return;
    _target = view;
    _target_life = view->lifetime().watch();
    _following = false;
    std::string name;
    if (CreatureView* c = _creature_view(view)) {
        // A creature without info or number sends -1, the same value _clear_target sends to end an
        // attack.
        Net::instance().send_attack(c->info ? jint(*c->info, "i", -1) : -1);
        name = c->display_name();
    } else {
        // The fallback name is the node's name without the prefix, so "Player_ab12" gives "ab12".
        // The min keeps substr from throwing on a name shorter than the prefix. A matching record
        // in the player list then replaces it with the real name.
        name = view->name().substr(std::min(view->name().size(), PLAYER_PREFIX.size()));
        for (const Net::Record& rec : Net::instance().players) {
            if (rec && std::string(PLAYER_PREFIX) + jstr(*rec, "session_id") == view->name()) {
                name = jstr(*rec, "name");
                break;
            }
        }
    }
    if (_select_marker) _select_marker->hide();
    if (_target_marker) {
        _target_marker->set_color(_creature_view(view) ? SELECT_RED : SELECT_GREEN);
        // The marker becomes a child of the target and so moves with it. This is why _clear_target
        // has to run before a targeted view is freed.
        std::unique_ptr<Node> marker = _target_marker->parent()->remove_child(_target_marker);
        view->add_child(std::move(marker));
        _target_marker->set_position({0, 0});
        _target_marker->show();
    }
    _set_action_target(name, _player_view(view) != nullptr);
    _set_action_following(false);
}

void World::_clear_target() {
    // Asked before _target is emptied, so the server hears of it only when a live creature was the
    // target. _on_died empties the target first to avoid this message.
    if (_creature_view(target())) Net::instance().send_attack(-1);
    _target = nullptr;
    _target_life.reset();
    _following = false;
    if (_target_marker && _players_root) {
        // The marker returns to the players root so that it outlives the view it was attached to.
        if (_target_marker->parent() != _players_root) {
            std::unique_ptr<Node> marker = _target_marker->parent()->remove_child(_target_marker);
            _players_root->add_child(std::move(marker));
        }
        _target_marker->hide();
    }
    _set_action_target("", false);
}

// Targets a view and, for a creature, may also start following it. A creature that is out of reach
// and has no path to it is not targeted at all, and is dropped if it was the target already.
void World::_engage(Node2D* view, bool follow) {
    CreatureView* creature = _creature_view(view);
    if (follow && creature && _me && _map) {
        const int reach = ServerTile::reach(jint(Net::instance().my_stats, "range", 1));
        const Vec2i d = creature->tile - _me->tile;
        // Distance is the larger of the two axes, so diagonals count as one: an offset of (3, -1)
        // is 3 away, which is far for a reach of 1. The path search runs only when this holds.
        const bool far = std::max(std::abs(d.x), std::abs(d.y)) > reach;
        if (far && MapLoader::find_path(*_map, _me->tile, creature->tile, _auto_safe()).empty()) {
            if (target() == view) _clear_target();
            return;
        }
    }
    _set_target(view);
    // Following starts after _set_target, which has just reset it. A creature whose "p" is 1 is
    // targeted but not followed. The old path is dropped so that the earlier walk does not go on
    // beside the new one.
    if (follow && creature && !(creature->info && jint(*creature->info, "p", 0) == 1)) {
        _path.clear();
        _following = true;
        _follow_next_ms = 0;
        _set_action_following(true);
    }
}

// ---- Taps ------------------------------------------------------------------------------------

Vec2i World::_tile_of(Vec2 screen_point) const {
    const Vec2 world =
        _camera && _camera->is_current() ? _camera->screen_to_world(screen_point) : screen_point;
    // Rounded down rather than cut off, because a cast goes towards zero: with a TILE of 32, x =
    // -5 belongs to column -1, while a plain cast would give 0.
    return {static_cast<int>(std::floor(world.x / TILE)),
            static_cast<int>(std::floor(world.y / TILE))};
}

// The first match on the tile wins: a live creature, another player, a house piece, a ground item,
// a corpse, an NPC, a gathering node, and finally a walk to plain ground. Reordering the checks
// changes what a tap means where things overlap.
void World::_on_tap(Vec2 screen_point) {
    if (!_map) return;
    const Vec2i tile = _tile_of(screen_point);
    if (CreatureView* c = _engagement->live_creature_at(tile)) {
        _engage(c);
        return;
    }
    for (const auto& [sid, view] : _views) {
        // The own view is passed over, so tapping the tile one stands on reaches whatever else
        // lies there.
        if (view != _me && view->tile == tile) {
            _set_target(view);
            _open_player_menu(view);
            return;
        }
    }
    if (_house_tap(tile) || _ground_tap(tile)) return;
    for (const Json& corpse : Net::instance().corpses) {
        if (tile_of(corpse) == tile) {
            _open_corpse(corpse);
            return;
        }
    }
    for (const ZoneNpc& npc : _map->npcs) {
        if (npc.tile == tile) {
            _select_tile(tile);
            _talk_to(npc);
            return;
        }
    }
    if (_map->nodes.count(tile)) {
        _select_tile(tile);
        _gather_at(tile);
        return;
    }
    // Plain ground: a walk there. Only a gathering (and a house piece) waiting for the walk
    // is given up; an NPC, ground item or corpse still waits for the walk to end.
    if (_select_marker) _select_marker->hide();
    _pending_gather = {-1, -1};
    _house_taps->clear_pending();
    if (target()) _clear_target();
    _stop_autoplay();
    _go_to(tile);
}

// Returns true when the tap was used up, whether the item was asked for at once or a walk to it
// began; false lets _on_tap go on to the next check.
bool World::_ground_tap(Vec2i tile) {
    if (!_ground_layer) return false;
    const Json top = _ground_layer->top_at(tile);
    if (!top.is_object() || top.empty()) return false;
    _select_tile(tile);
    if (_near_tile(tile)) {
        Net::instance().send_ground_take(jint(top, "id", 0));
    } else {
        _go_to(tile);
        // The item is not requested yet. The tile is remembered so that it can be taken once the
        // walk ends.
        _pending_ground = tile;
    }
    return true;
}

void World::_gather_at(Vec2i node) {
    if (!_me || !_map) return;
    const Vec2i d = node - _me->tile;
    // Only the four sides count as adjacent: a diagonal offset of (1, 1) sums to 2 and leads to
    // the search below, as does standing on the node itself with 0.
    if (std::abs(d.x) + std::abs(d.y) == 1) {
        Net::instance().send_gather(node);
        return;
    }
    // The closest free side of the node, up, down, right, left on a tie.
    std::vector<Vec2i> best;
    Vec2i side;
    for (Vec2i n : {Vec2i{0, -1}, Vec2i{0, 1}, Vec2i{1, 0}, Vec2i{-1, 0}}) {
        const Vec2i t = node + n;
        if (MapLoader::is_blocked(*_map, t)) continue;
        std::vector<Vec2i> path = MapLoader::find_path(*_map, _me->tile, t, _auto_safe());
        // The player cannot already be standing on this side, since that case returned above, so
        // an empty path here means the side cannot be reached.
        if (path.empty()) continue;
        // Strictly shorter, so the earlier side wins a tie: with paths of 6 up, 4 down and 4
        // right, the side below is taken.
        if (best.empty() || path.size() < best.size()) {
            best = std::move(path);
            side = t;
        }
    }
    if (best.empty()) {
        _on_system(false, Lang::instance().t("Não dá para chegar perto desse ponto."));
        return;
    }
    _go_to(side);
    _pending_gather = node;
}

// ---- Steps of later work ---------------------------------------------------------------------

void World::_city_guide_welcome() {
    if (_welcome) _welcome->start_welcome();
}
// Will show the own portrait in the status display on narrow layouts.
void World::_show_portrait() {
    if (_hud_view) _hud_view->_show_portrait();
}
void World::_gather_sound(Vec2i tile, Vec2 at) {
    _events->play_gather_sound(tile, at, WorldEvents::OTHER_GATHER_DB);
}
void World::_refresh_guide_arrow() {
    if (_guidance) _guidance->refresh_guide_arrow();
}
void World::_close_profession_panels() {
    // The panels are found through the scene tree, so nothing is done while the world is outside
    // it.
    if (!is_inside_tree()) return;
    for (Node* n : tree()->nodes_in_group(ProfessionPanel::GROUP))
        if (auto* panel = dynamic_cast<ProfessionPanel*>(n)) panel->_on_close();
}
void World::_open_player_menu(Node2D* view) {
    _social->open_player_menu(view);
}
bool World::_house_tap(Vec2i tile) {
    return _house_taps->tap(tile);
}
void World::_open_house_room(const std::string& mode, int room) {
    HouseRoomPanel* panel = HouseRoomPanel::open(_hud, mode, room);
    // Opening may yield no panel, and then the current screen is left as it is. A worker opened
    // from within the room goes through _show_npc_screen just like the room itself.
    if (!panel) return;
    panel->worker_opened.connect(this, [this](Node* worker) { _show_npc_screen(worker); });
    _show_npc_screen(panel);
}
void World::_open_worker(int room) {
    if (WorkerPanel* panel = WorkerPanel::open(_hud, room)) _show_npc_screen(panel);
}

// This and the three methods below pass the call on to _taps and do nothing while it is unset.
void World::_open_corpse(const Json& corpse) {
    if (_taps) _taps->open_corpse(corpse);
}
void World::_talk_to(const ZoneNpc& npc) {
    if (_taps) _taps->talk_to(npc);
}
void World::_open_shop(const std::string& npc_id) {
    if (_taps) _taps->open_shop(npc_id);
}
void World::_show_corpse(int64_t corpse_id) {
    if (_taps) _taps->show_corpse(corpse_id);
}
