// The world screen's side of automatic play: what it lets automatic play see and do, the
// frame loop's tick and stop, and the modes shown on the action bar.
#include <memory>
#include <string>
#include <vector>

#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/scenes/world/auto_play.h"
#include "client/scenes/world/creature_view.h"
#include "client/scenes/world/player_view.h"
#include "client/scenes/world/world.h"
#include "client/scenes/world/world_hud.h"
#include "client/ui/action_hud.h"
#include "engine/scene/camera_2d.h"
#include "engine/ui/control.h"

// Null while there is no HUD view, so each caller in this file checks the pointer first.
AutoPlay* World::auto_play() const {
    return _hud_view ? _hud_view->auto_play() : nullptr;
}

ZoneMap* World::auto_map() const {
    return _map.get();
}

// Empty while the player's own view does not exist, which callers must tell apart from a real
// tile.
std::optional<Vec2i> World::auto_my_tile() const {
    if (!_me) return std::nullopt;
    return _me->tile;
}

const Exploration* World::auto_explored() const {
    return _explored.get();
}

// Builds a fresh snapshot on each call. Views that are null are skipped, so the result can be
// shorter than the map.
std::vector<AutoPlayHost::Creature> World::auto_creatures() const {
    Control* area = _hud_view ? _hud_view->game_area() : nullptr;
    // Without a game area the whole viewport counts as the shown part.
    const Rect2 shown_rect = area ? area->screen_rect() : Rect2(Vec2{}, Camera2D::viewport_size());
    const bool camera = _camera && _camera->is_current();
    std::vector<Creature> out;
    out.reserve(_creature_views.size());
    for (const auto& [i, view] : _creature_views) {
        if (!view) continue;
        Creature c;
        c.i = i;
        c.tile = view->tile;
        // Visibility and place are reported apart: a visible creature beyond the shown rectangle
        // has shown true and on_screen false.
        c.shown = view->is_visible();
        const Vec2 at = view->global_position();
        // World positions must pass through the camera before the test against a screen rectangle;
        // with no current camera they are compared as they are.
        c.on_screen = shown_rect.has_point(camera ? _camera->world_to_screen(at) : at);
        if (view->info) {
            c.hp = jint(*view->info, "hp", 1);
            c.p = jint(*view->info, "p", 0);
        }
        out.push_back(c);
    }
    return out;
}

void World::auto_set_path(std::vector<Vec2i> path, Vec2i goal) {
    _path = std::move(path);
    _path_goal = goal;
}

void World::auto_follow(bool on) {
    _following = on;
    // A time left from an earlier follow must not delay the new one.
    if (on) _follow_next_ms = 0;
    _set_action_following(on);
}

// The target is held as a view, so its key is found by comparing pointers across the map. Empty
// when the target is no creature or its view is not in the map.
std::optional<int64_t> World::auto_target_creature() const {
    CreatureView* c = _creature_view(target());
    if (!c) return std::nullopt;
    for (const auto& [i, view] : _creature_views) {
        if (view == c) return i;
    }
    return std::nullopt;
}

// An unknown key or a null view leaves the present target as it was.
void World::auto_set_target(int64_t i) {
    auto it = _creature_views.find(i);
    if (it != _creature_views.end() && it->second) _set_target(it->second);
}

void World::auto_send_gather(Vec2i node) {
    Net::instance().send_gather(node);
}

void World::auto_send_gather_stop() {
    Net::instance().send_gather_stop();
}

void World::auto_hide_selection() {
    if (_select_marker) _select_marker->hide();
}

// The reason is a text key translated here; an empty one is passed on without a lookup.
void World::_stop_autoplay(const std::string& reason) {
    if (AutoPlay* a = auto_play())
        a->stop_all(reason.empty() ? reason : Lang::instance().t(reason));
}

// All three outputs are written on each call, as false when there is no AutoPlay.
void World::_read_auto_modes(bool& hunting, bool& exploring, bool& gathering) const {
    const AutoPlay* a = auto_play();
    hunting = a && a->hunting;
    exploring = a && a->exploring;
    gathering = a && a->gathering;
}

void World::_show_auto_switches(bool hunting, bool exploring, bool gathering) {
    if (ActionHud* bar = _hud_view ? _hud_view->action_hud() : nullptr) {
        bar->set_auto(hunting, exploring, gathering);
    }
}

void World::_tick_autoplay() {
    if (AutoPlay* a = auto_play()) a->tick();
}

// Asks only whether AutoPlay reports any mode; the player's surroundings play no part.
bool World::_auto_safe() const {
    const AutoPlay* a = auto_play();
    return a && a->any();
}
