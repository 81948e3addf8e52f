// The world screen's own steps: the prediction and its pacing, the server's confirmations, and
// the walks along a path or after a target that give one direction per frame.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "client/core/net.h"
#include "client/core/server_tile.h"
#include "client/scenes/world/creature_view.h"
#include "client/scenes/world/player_view.h"
#include "client/scenes/world/world.h"
#include "client/scripts/map_loader.h"
#include "client/scripts/sound.h"
#include "client/scripts/zone_map.h"
#include "engine/core/clock.h"

namespace {

// The larger of the two coordinate differences.
int reach_of(Vec2i a, Vec2i b) {
    // A diagonal step counts as one: 2,3 and 5,4 are 3 apart.
    return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y));
}

Vec2 centre_of(Vec2i t) {
    return {static_cast<float>(t.x * World::TILE + World::TILE / 2),
            static_cast<float>(t.y * World::TILE + World::TILE / 2)};
}

}  // namespace

void World::_predict_step(const std::string& dir) {
    const int64_t now = Clock::ticks_ms();
    Net& net = Net::instance();
    if (dir.empty() || !_me || net.status != "conectado") {
        // Idle time earns no credit: the next step may start now, but not earlier, so no burst of
        // steps makes up for the pause.
        _next_step_ms = std::max(_next_step_ms, now);
        return;
    }
    // MAX_PENDING_STEPS bounds how far the prediction may run ahead of the server's answers.
    if (now < _next_step_ms || _pending_steps.size() >= MAX_PENDING_STEPS) return;
    const auto d = std::find_if(DIRECTION_VECTORS.begin(), DIRECTION_VECTORS.end(),
                                [&](const Direction& v) { return v.name == dir; });
    if (d == DIRECTION_VECTORS.end() || !_map) return;
    const Vec2i target = _me->tile + d->v;
    if (MapLoader::is_blocked(*_map, target) || _creature_at(target)) return;

    const int64_t step = std::max<int64_t>(1, net.my_step_ms);
    ++_step_seq;
    _pending_steps.push_back({_step_seq, target});
    _me->walk_to(target, static_cast<double>(step) / 1000.0, dir);
    net.send_step(dir, _step_seq);
    if (_step_seq % 2 == 0) {
        Sound::play(_is_paved() ? "step" : "step_grass", std::nullopt, STEP_SOUND_DB);
    }
    _last_step_ms = now;
    // A steady cadence that never lags more than one step behind the clock.
    _next_step_ms = std::max(_next_step_ms, now - step) + step;
}

// Matches the server's answer with the predicted steps. With 5, 6 and 7 pending, an answer for 6
// on the expected tile drops 5 and 6 and leaves 7 to be confirmed. A number that is not in the
// list, or another tile, empties the list and puts the view on the server's tile.
void World::_confirm_own_step(const Json& move, Vec2i tile) {
    auto snap = [&] {
        _pending_steps.clear();
        if (_me) _me->snap_to(tile);
    };
    if (jhas(move, "r") || jhas(move, "tp") || !jhas(move, "seq")) {
        snap();
        return;
    }
    const int64_t seq = jint(move, "seq", -1);
    const auto it = std::find_if(_pending_steps.begin(), _pending_steps.end(),
                                 [&](const PendingStep& p) { return p.seq == seq; });
    if (it == _pending_steps.end() || it->tile != tile) {
        snap();
        return;
    }
    _pending_steps.erase(_pending_steps.begin(), it + 1);
}

bool World::_go_to(Vec2i goal) {
    _following = false;
    _set_action_following(false);
    if (!_me || !_map) return false;
    const bool safe = _auto_safe();
    std::vector<Vec2i> path = MapLoader::find_path(*_map, _me->tile, goal, safe, _creature_tiles());
    // Creatures may have moved by the time the walk gets there, so a goal that is cut off only by
    // them is still accepted.
    if (path.empty()) path = MapLoader::find_path(*_map, _me->tile, goal, safe);
    if (path.empty()) return false;
    _path = std::move(path);
    _path_goal = goal;
    if (_dest_marker) {
        _dest_marker->set_position(centre_of(goal));
        _dest_marker->show();
    }
    return true;
}

void World::_cancel_auto_move() {
    _path.clear();
    _following = false;
    _set_action_following(false);
    if (_dest_marker) _dest_marker->hide();
    _mini_map_goal({-1, -1});
}

std::string World::_auto_direction() {
    if (!_me || !_map) return "";
    const int64_t now = Clock::ticks_ms();
    Net& net = Net::instance();
    Node2D* tgt = target();
    if (_following && tgt && now >= _follow_next_ms) {
        // The chase is planned again at most once per step time; the frames between go on along
        // the stored path.
        _follow_next_ms = now + net.my_step_ms;
        Vec2i target_tile;
        if (PlayerView* p = _player_view(tgt)) {
            target_tile = p->tile;
        } else {
            target_tile = _creature_view(tgt)->tile;
        }
        const int reach = ServerTile::reach(jint(net.my_stats, "range", 1));
        if (reach_of(target_tile, _me->tile) <= reach) {
            _path.clear();
            return "";
        }
        const bool safe = _auto_safe();
        std::vector<Vec2i> path =
            MapLoader::find_path(*_map, _me->tile, target_tile, safe, _creature_tiles(tgt));
        if (path.empty()) path = MapLoader::find_path(*_map, _me->tile, target_tile, safe);
        if (path.empty()) {
            _clear_target();
            return "";
        }
        // The last tile is the target's own, so the chase ends beside it.
        path.pop_back();
        _path = std::move(path);
    }
    if (_path.empty()) {
        if (!_following && _dest_marker) _dest_marker->hide();
        return "";
    }
    // The front tile stays in the path until the own view stands on it; only then is it dropped.
    if (_path.front() == _me->tile) {
        _path.erase(_path.begin());
        if (_path.empty()) return "";
    }
    const Vec2i next = _path.front();
    if (_auto_safe() && MapLoader::is_portal(*_map, next)) {
        _path.clear();
        return "";
    }
    auto replan_or_clear = [&] {
        // Only a walk to a fixed goal is planned again. When the goal is itself the next tile, the
        // walk is given up, since a detour could not free it.
        if (_path_goal != Vec2i{-1, -1} && !_following && _path_goal != next) {
            if (!_go_to(_path_goal)) _path.clear();
        } else {
            _path.clear();
        }
    };
    if (_creature_at(next)) {
        replan_or_clear();
        return "";
    }
    const Vec2i delta = next - _me->tile;
    for (const Direction& d : DIRECTION_VECTORS) {
        if (d.v == delta) return std::string(d.name);
    }
    // Not a neighbour: the view was snapped elsewhere.
    replan_or_clear();
    return "";
}

// Starts from the present distance and takes only a larger one, so a tie keeps the first direction
// listed and a cornered player gets an empty string. Away from 5,5, a player at 6,5 can go to 7,5
// for a distance of 2, but not to 6,4, which is still 1 away.
std::string World::_step_away(Vec2i from) const {
    if (!_me || !_map) return "";
    int best = reach_of(_me->tile, from);
    std::string out;
    for (const Direction& d : DIRECTION_VECTORS) {
        const Vec2i n = _me->tile + d.v;
        if (MapLoader::is_blocked(*_map, n)) continue;
        const int far = reach_of(n, from);
        if (far > best) {
            best = far;
            out = d.name;
        }
    }
    return out;
}

bool World::_near_tile(Vec2i tile) const {
    return _me && reach_of(_me->tile, tile) <= 1;
}
