/*
 * Turns the automatic modes into orders to the host, one paced decision per tick. Gathering
 * excludes the other two modes; hunting and exploring may run together, and then a held creature
 * target comes first and exploring fills the gaps. Roaming is what hunting alone does when it
 * finds no target. Net's signals arrive between ticks and only adjust the gathering state, which
 * the next tick acts on. Creatures, nodes and map cells that led nowhere or were already covered
 * are remembered, so that later decisions pass over them.
 */
#include "client/scenes/world/auto_play.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/server_tile.h"
#include "client/core/text_format.h"
#include "client/scenes/world/roam_search.h"
#include "client/scenes/world/world_interaction.h"
#include "client/scripts/map_loader.h"
#include "client/scripts/zone_map.h"
#include "engine/core/clock.h"

namespace {

// Tuning values beyond these would be a broken file, not a choice.
constexpr int64_t MAX_MS = 24LL * 3600 * 1000;
// Also keeps a max_search read from the table small enough for its later casts to int.
constexpr int64_t MAX_TILES = 1'000'000;
// A far creature's "ignore until" marks are swept once the table grows past this.
constexpr size_t UNREACHABLE_SWEEP = 256;

// A diagonal step counts as one, so from (0,0) to (3,-5) is 5. Widening before the subtraction
// keeps far-apart coordinates from overflowing.
int64_t dist(Vec2i a, Vec2i b) {
    return std::max(std::abs(int64_t(a.x) - b.x), std::abs(int64_t(a.y) - b.y));
}

// A missing or non-numeric value gives def, but a number out of range is moved to the nearer
// bound: a stop_hp_pct of 150 becomes 100, and -5 becomes 0.
int64_t tuned(const Json& table, std::string_view key, int64_t def, int64_t lo, int64_t hi) {
    if (!jhas(table, key) || !is_number(jget(table, key))) return def;
    return std::clamp(jint(table, key, def), lo, hi);
}

bool beside(Vec2i me, Vec2i node) {
    for (Vec2i n : WorldInteraction::NEIGHBORS) {
        if (node + n == me) return true;
    }
    return false;
}

std::string tr(std::string_view text) {
    return Lang::instance().t(std::string(text));
}

}  // namespace

// Each field's initial value is passed as its own default, so one unfit entry leaves the others
// unaffected.
AutoPlay::Tuning AutoPlay::Tuning::read(const Json& table) {
    Tuning t;
    const Json& hunt = jobj(table, "hunt");
    const Json& explore = jobj(table, "explore");
    const Json& gather = jobj(table, "gather");
    t.tick_ms = tuned(table, "tick_ms", t.tick_ms, 0, MAX_MS);
    t.stop_hp_pct = tuned(table, "stop_hp_pct", t.stop_hp_pct, 0, 100);
    t.chase = tuned(hunt, "chase", t.chase, 0, MAX_TILES);
    t.stuck_ms = tuned(hunt, "stuck_ms", t.stuck_ms, 0, MAX_MS);
    t.skip_ms = tuned(hunt, "skip_ms", t.skip_ms, 0, MAX_MS);
    t.max_search = tuned(explore, "max_search", t.max_search, 0, MAX_TILES);
    t.give_up_ms = tuned(gather, "give_up_ms", t.give_up_ms, 0, MAX_MS);
    return t;
}

AutoPlay::AutoPlay(AutoPlayHost& host)
    : AutoPlay(host, Tuning::read(GameData::instance().autoplay)) {}

AutoPlay::AutoPlay(AutoPlayHost& host, const Tuning& tuning) : _host(host), _tuning(tuning) {
    _listen();
}

void AutoPlay::_listen() {
    Net& net = Net::instance();
    // A successful answer restarts the give-up clock of the node being worked, so a node that
    // keeps yielding is not abandoned.
    net.gathered.connect(_life, [this](const Json&) { _result_ms = Clock::ticks_ms(); });
    net.system_message.connect(_life,
                               [this](bool ok, const std::string& shown, const std::string& raw) {
                                   if (!ok) _on_refusal(shown, raw);
                               });
    // The node is dropped without a skip mark, so it can be chosen again once it has left the
    // depleted set.
    net.node_changed.connect(_life, [this](Vec2i tile, bool on) {
        if (!on && _node == tile) _drop_node();
    });
}

// ---- Switches ------------------------------------------------------------------------------

void AutoPlay::set_hunting(bool on) {
    // Exploring is left as it is, since the two modes can share a tick. Switching off ends
    // following only when the target is a creature, and the target itself stays set.
    hunting = on;
    if (on) {
        _stop_gathering();
    } else if (_host.auto_target_creature()) {
        _host.auto_follow(false);
    }
    changed.emit();
}

// Old waypoints go in both directions, so switching on again plans afresh from the tile the player
// stands on now.
void AutoPlay::set_exploring(bool on) {
    exploring = on;
    _rings.clear();
    if (on) {
        _stop_gathering();
        _plan_rings();
    } else {
        _host.auto_clear_path();
    }
    changed.emit();
}

// Without a chosen kind, a request to switch on ends as a switch off. Each call also forgets the
// skipped nodes, so switching on again gives them another chance.
void AutoPlay::set_gathering(bool on) {
    const bool was = gathering;
    gathering = on && !gather_kinds.empty();
    _drop_node();
    _skip.clear();
    if (gathering) {
        hunting = false;
        exploring = false;
        _rings.clear();
        _host.auto_clear_target();
    } else {
        if (was) _host.auto_hide_selection();
        _host.auto_clear_path();
        // Also when nothing ran: the server may still be working a node from a walk-up tap.
        _host.auto_send_gather_stop();
    }
    changed.emit();
}

// Does not emit `changed`; the callers do that after they have set their own flags. The chosen
// kinds are kept.
void AutoPlay::_stop_gathering() {
    if (!gathering) return;
    gathering = false;
    _host.auto_hide_selection();
    _drop_node();
    _host.auto_send_gather_stop();
}

// With nothing running there is neither signal nor notice, so a repeated call is harmless. The
// flags are already down when `changed` fires, and listeners read the final state.
void AutoPlay::stop_all(const std::string& reason) {
    if (!any()) return;
    hunting = false;
    exploring = false;
    _stop_gathering();
    changed.emit();
    if (!reason.empty()) _host.auto_notice(false, reason);
}

// ---- Decision ------------------------------------------------------------------------------

void AutoPlay::tick() {
    if (!any()) return;
    const std::optional<Vec2i> me = _host.auto_my_tile();
    if (!me) return;
    const int64_t now = Clock::ticks_ms();
    if (now < _next_ms) return;
    // The next decision is booked before the work, so the early returns below are paced too. With
    // tick_ms 250, a decision at 1000 puts the next one at 1250 or later.
    _next_ms = now + _tuning.tick_ms;

    const Json& stats = Net::instance().my_stats;
    const double hp = double(jint(stats, "hp", 1));
    // At least 1, so the division below cannot be by zero. Missing stats read as 1 of 1, which is
    // 100% and stops nothing.
    const double hp_max = double(std::max<int64_t>(1, jint(stats, "hp_max", 1)));
    const double share = 100.0 * hp / hp_max;
    // The limit itself already stops: with 25 set, 20 of 80 hp is 25.0 and ends all modes, while
    // 21 of 80 is 26.25 and goes on.
    if (share <= double(_tuning.stop_hp_pct)) {
        const int64_t shown = int64_t(std::clamp(std::trunc(share), -100.0, 100.0));
        stop_all(TextFormat::fill(tr(LOW_HP), shown));
        return;
    }
    if (gathering) {
        _gather_step(now, *me);
        return;
    }
    // True means a creature is being dealt with, and neither exploring nor roaming may write a
    // walk in this tick.
    if (hunting && _hunt_step(now, *me)) return;
    if (exploring) {
        _explore_step(*me);
    } else if (hunting && !_host.auto_walking() && !_host.auto_following()) {
        _roam_step(*me);
    }
}

std::map<std::string, int> AutoPlay::kinds_here() const {
    std::map<std::string, int> out;
    const ZoneMap* map = _host.auto_map();
    if (!map) return out;
    // A used-up node is no prospect: its kind is listed, but it is not counted.
    const std::set<Vec2i>& depleted = Net::instance().depleted;
    for (const auto& [tile, kind] : map->nodes)
        out[kind] += depleted.count(tile) ? 0 : 1;
    return out;
}

// ---- Hunting -------------------------------------------------------------------------------

bool AutoPlay::_hunt_step(int64_t now, Vec2i me) {
    // Keeps, swaps or drops the current target, then looks for a new one. Returns false when no
    // creature is left to pursue, which hands the tick to exploring or roaming.
    const Json& stats = Net::instance().my_stats;
    const int reach = ServerTile::reach(jint(stats, "range", 1));
    const std::vector<AutoPlayHost::Creature> creatures = _host.auto_creatures();

    if (const std::optional<int64_t> target = _host.auto_target_creature()) {
        auto it = std::find_if(creatures.begin(), creatures.end(),
                               [&](const AutoPlayHost::Creature& c) { return c.i == *target; });
        if (it != creatures.end() && it->shown) {
            const AutoPlayHost::Creature t = *it;
            const int64_t d = dist(me, t.tile);
            if (d > reach) {
                // A creature that walked into reach is worth more than one still chased.
                const AutoPlayHost::Creature* near =
                    _nearest_creature(creatures, me, reach, true, reach, now);
                if (near && near->i != t.i) {
                    _choose(*near, me, now);
                    return true;
                }
            }
            // A visible target is kept at whatever distance; one off screen only within chase
            // tiles. Beyond that it is cleared, and the search below runs in the same tick.
            if (t.on_screen || d <= _tuning.chase) {
                if (!_host.auto_following()) _host.auto_follow(true);
                // Only a new smallest distance counts as progress. After a closest of 4, wandering
                // between 5 and 4 lets the stuck clock run on, so circling an obstacle ends the
                // chase.
                if (d < _closest) {
                    _closest = d;
                    _progress_ms = now;
                } else if (now - _progress_ms > _tuning.stuck_ms && d > reach) {
                    // Marked before it is cleared, or the next tick could pick the same creature
                    // again and get stuck once more.
                    _unreachable[t.i] = now + _tuning.skip_ms;
                    _host.auto_clear_target();
                    return false;
                }
                return true;
            }
            _host.auto_clear_target();
        }
    }
    const AutoPlayHost::Creature* best =
        _nearest_creature(creatures, me, std::numeric_limits<int32_t>::max(), false, reach, now);
    if (!best) return false;
    _choose(*best, me, now);
    return true;
}

// The result points into the caller's vector and is valid only as long as that vector. On equal
// distance the creature earlier in the host's order wins.
const AutoPlayHost::Creature* AutoPlay::_nearest_creature(
    const std::vector<AutoPlayHost::Creature>& creatures, Vec2i me, int64_t limit,
    bool within_reach, int reach, int64_t now) {
    if (_unreachable.size() > UNREACHABLE_SWEEP) {
        std::erase_if(_unreachable, [now](const auto& e) { return e.second <= now; });
    }
    ZoneMap* map = _host.auto_map();
    const AutoPlayHost::Creature* best = nullptr;
    int64_t best_d = limit + 1;
    for (const AutoPlayHost::Creature& c : creatures) {
        if (!c.shown || c.p == 1 || c.hp <= 0) continue;
        const int64_t d = dist(me, c.tile);
        // Tested before the path search, which then runs only for creatures nearer than the best
        // so far.
        if (d >= best_d || (within_reach && d > reach)) continue;
        if (d > reach) {
            // Looked up only out of reach: a marked creature that comes within reach can be
            // attacked at once, whatever its mark says.
            auto mark = _unreachable.find(c.i);
            if (mark != _unreachable.end() && mark->second > now) continue;
            if (!c.on_screen) continue;
            if (!map || MapLoader::find_path(*map, me, c.tile, true).empty()) {
                // Remembers the failed search so that it is not repeated each tick: with skip_ms
                // 30000 and tick_ms 250 that spares about 120 decisions.
                _unreachable[c.i] = now + _tuning.skip_ms;
                continue;
            }
        }
        best = &c;
        best_d = d;
    }
    return best;
}

void AutoPlay::_choose(const AutoPlayHost::Creature& c, Vec2i me, int64_t now) {
    // The chase is measured from here; values left from an earlier target would make this one look
    // stuck or already closer.
    _closest = dist(me, c.tile);
    _progress_ms = now;
    _host.auto_set_target(c.i);
    // Must come after auto_set_target, which switches follow mode off.
    _host.auto_follow(true);
    _host.auto_clear_path();
}

// ---- Gathering -----------------------------------------------------------------------------

void AutoPlay::_drop_node() {
    _node.reset();
    _node_kind.clear();
    _arrived = false;
}

// The mark lasts until set_gathering is called again. It has to be set before _drop_node, which
// forgets the tile.
void AutoPlay::_skip_node() {
    if (_node) _skip.insert(*_node);
    _drop_node();
}

// With a node chosen, the stages are walking, standing still beside it, and waiting for results;
// without one, the nearest is chosen and the walk begun. Each call advances by at most one stage.
void AutoPlay::_gather_step(int64_t now, Vec2i me) {
    if (_node) {
        if (_host.auto_walking()) {
            // Moving again voids the earlier request, so a new one is sent after the player stops.
            _arrived = false;
            return;
        }
        if (!beside(me, *_node)) {
            // Reached only while standing still, so a long walk is not cut short. It catches a
            // node to which no walk started or whose walk broke off.
            if (now - _chosen_ms > _tuning.give_up_ms) _skip_node();
            return;
        }
        // With a step time of 400 ms the request waits until 550 ms after the latest step.
        if (!_arrived) {
            // Sent again even when the walk's own arrival sent one: the server may have taken
            // that one while the last step was still on its way.
            if (now - _host.auto_last_step_ms() < Net::instance().my_step_ms + SETTLE_MS) return;
            _arrived = true;
            // Starts the wait for an answer at the sending; an older result time could make the
            // node be given up at once.
            _result_ms = now;
            _host.auto_send_gather(*_node);
            return;
        }
        if (now - _result_ms > _tuning.give_up_ms) _skip_node();
        return;
    }
    const std::optional<Vec2i> next = _nearest_node(me);
    if (!next) {
        stop_all(tr(NO_NODES));
        return;
    }
    _node = *next;
    _node_kind.clear();
    // The kind is kept now because a later refusal needs it to know what to switch off.
    if (const ZoneMap* map = _host.auto_map()) {
        auto kind = map->nodes.find(*next);
        if (kind != map->nodes.end()) _node_kind = kind->second;
    }
    _chosen_ms = now;
    _arrived = false;
    _host.auto_select_tile(*next);
    _host.auto_gather_at(*next);
}

// Nearest by tile distance, not by walking distance; a node behind a wall may be picked and is
// then given up by _gather_step. Equal distances keep the first in map order.
std::optional<Vec2i> AutoPlay::_nearest_node(Vec2i me) const {
    const ZoneMap* map = _host.auto_map();
    if (!map) return std::nullopt;
    const std::set<Vec2i>& depleted = Net::instance().depleted;
    std::optional<Vec2i> best;
    int64_t best_d = 0;
    for (const auto& [tile, kind] : map->nodes) {
        if (!gather_kinds.count(kind) || depleted.count(tile) || _skip.count(tile)) continue;
        const int64_t d = dist(me, tile);
        if (!best || d < best_d) {
            best = tile;
            best_d = d;
        }
    }
    return best;
}

// The request to come closer is tested first, so a text matching both patterns keeps the node.
AutoPlay::Refusal AutoPlay::_classify(std::string_view text) {
    if (text.starts_with("Chegue") || text.find("Chegue ao lado") != std::string_view::npos) {
        return Refusal::SETTLE;
    }
    if (text.find("esgotado") != std::string_view::npos) return Refusal::EXHAUSTED;
    return Refusal::OTHER;
}

void AutoPlay::_on_refusal(const std::string& shown, const std::string& raw) {
    // Failed system messages can concern other matters, so they count only while a sent gathering
    // awaits its result.
    if (!gathering || !_node || !_arrived) return;
    // The server's own words first: the shown text is translated and may have lost them.
    Refusal r = _classify(raw);
    if (r == Refusal::OTHER) r = _classify(shown);
    switch (r) {
        case Refusal::SETTLE:
            // Keeps the node; the next ticks wait out the settle time and send the gathering
            // again.
            _arrived = false;
            return;
        case Refusal::EXHAUSTED:
            _skip_node();
            return;
        case Refusal::OTHER:
            break;
    }
    // Copied because _skip_node clears _node_kind, and the notice still needs the name.
    const std::string kind = _node_kind;
    gather_kinds.erase(kind);
    _skip_node();
    _host.auto_notice(false,
                      TextFormat::fill(tr(KIND_OFF), shown, WorldInteraction::node_name(kind)));
    // No reason is passed, since the notice above has already told the player.
    if (gather_kinds.empty()) stop_all();
}

// ---- Exploring and roaming -----------------------------------------------------------------

void AutoPlay::_plan_rings() {
    const ZoneMap* map = _host.auto_map();
    if (!map || map->width <= 0 || map->height <= 0) return;
    const std::vector<Vec2i> plan =
        RoamSearch::ring_plan(map->width, map->height, _host.auto_my_tile().value_or(Vec2i{0, 0}));
    _rings.assign(plan.begin(), plan.end());
}

void AutoPlay::_explore_step(Vec2i me) {
    // Leaves a walk or a pursuit in progress alone; the next goal is chosen when both have ended.
    if (_host.auto_walking() || _host.auto_following()) return;
    const ZoneMap* map = _host.auto_map();
    const Exploration* explored = _host.auto_explored();
    if (!map || !explored || map->width <= 0 || map->height <= 0) return;
    // Waypoints are removed before they are tried, so each gets one attempt. Unwalkable, already
    // seen and unreachable ones are passed over within the same step.
    while (!_rings.empty()) {
        const Vec2i point = _rings.front();
        _rings.pop_front();
        const std::optional<Vec2i> spot = RoamSearch::walkable_spot(*map, point);
        if (!spot || RoamSearch::area_seen(*explored, *spot)) continue;
        if (_host.auto_go_to(*spot)) return;
    }
    std::vector<Vec2i> path = RoamSearch::search(*map, me, int(_tuning.max_search),
                                                 RoamSearch::Goal::UNSEEN, nullptr, explored);
    if (path.empty()) {
        // Ends hunting as well, if it was running beside exploring.
        stop_all(tr(ALL_SEEN));
        return;
    }
    // Read before the move: argument order is unspecified, so path.back() inside the call could
    // look at an emptied vector.
    const Vec2i goal = path.back();
    _host.auto_set_path(std::move(path), goal);
}

void AutoPlay::_mark_visited(Vec2i me) {
    const Vec2i own = RoamSearch::cell_of(me);
    _visited.insert(own);
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const Vec2i cell = own + Vec2i{dx, dy};
            const Vec2i c = RoamSearch::cell_centre(cell);
            // A neighbouring cell counts as visited once its centre is near enough. Were CELL_W
            // 20, a centre 18 columns away would pass and one 19 away would not.
            if (std::abs(c.x - me.x) <= RoamSearch::CELL_W - 2 &&
                std::abs(c.y - me.y) <= RoamSearch::CELL_H - 2) {
                _visited.insert(cell);
            }
        }
    }
}

void AutoPlay::_roam_step(Vec2i me) {
    const ZoneMap* map = _host.auto_map();
    if (!map || map->width <= 0 || map->height <= 0) return;
    // Cells are plain coordinates, so those of another zone would wrongly count as visited here.
    if (map->id != _roamed_zone) {
        _roamed_zone = map->id;
        _visited.clear();
    }
    _mark_visited(me);
    const int limit = int(_tuning.max_search);
    // Reads _visited by reference, so the second call below sees the set after its reset.
    auto search = [&] {
        return RoamSearch::search(*map, me, limit, RoamSearch::Goal::UNVISITED_CELL, &_visited,
                                  nullptr);
    };
    std::vector<Vec2i> path = search();
    if (path.empty()) {
        // With only the own cell marked, starting over would repeat the same failed search.
        if (_visited.size() <= 1) return;
        // Every reachable cell was seen: start over from here.
        _visited.clear();
        _mark_visited(me);
        path = search();
        if (path.empty()) return;
    }
    // The middle of the found cell is preferred as the goal; the path from the search, which ends
    // somewhere in that cell, serves when no walk to the middle can start.
    const Vec2i cell = RoamSearch::cell_of(path.back());
    const std::optional<Vec2i> spot =
        RoamSearch::walkable_spot(*map, RoamSearch::cell_centre(cell));
    if (spot && _host.auto_go_to(*spot)) return;
    const Vec2i goal = path.back();
    _host.auto_set_path(std::move(path), goal);
}
