/*
 * Decides whether the player is in the own house and shows how far a house worker has got.
 * worker_cycle() turns the worker's queue, the recipe table and the clock into a cycle length and
 * a worked time, and worker_ring() hands these to a ring placed over the figure.
 */
#include "client/scenes/world/house_checks.h"

#include <algorithm>
#include <cmath>

#include "client/core/game_data.h"
#include "client/core/net.h"
#include "client/scripts/craft_ring.h"
#include "client/scripts/zone_map.h"
#include "engine/scene/animated_sprite.h"
#include "engine/scene/sprite.h"

namespace {

// The longest item a worker is drawn making: a day. Beyond it a hostile table would only make
// the ring stand still.
constexpr double MAX_CYCLE_MS = 86400000.0;
// Bounds both the carry and the elapsed time, so their sum stays within 2^51 and fits the type.
constexpr int64_t MAX_WORKED_MS = int64_t(1) << 50;

}  // namespace

bool HouseChecks::in_house(const ZoneMap* map) {
    if (!map || map->id.empty()) return false;
    const Net& net = Net::instance();
    return map->id == jstr(GameData::instance().housing, "zone") && net.house.is_object() &&
           !net.house.empty();
}

bool HouseChecks::worker_cycle(const Json& worker, int64_t now_wall_ms, int64_t& cycle_ms,
                               int64_t& done_ms) {
    if (!worker.is_object() || !jbool(worker, "running")) return false;
    std::string recipe_id;
    for (const Json& order : jarr(worker, "queue")) {
        // The first order with items left is the current one; finished orders before it are passed
        // over.
        if (jint(order, "left", 0) > 0) {
            recipe_id = jstr(order, "recipe");
            break;
        }
    }
    if (recipe_id.empty()) return false;
    const Json* recipe = nullptr;
    // Several entries under one id: the final one counts.
    for (const Json& r : GameData::instance().recipes) {
        if (r.is_object() && jstr(r, "id") == recipe_id) recipe = &r;
    }
    if (!recipe) return false;
    const double time_s = jnum(*recipe, "time_s", DEFAULT_TIME_S);
    const double mult = jnum(jobj(GameData::instance().housing, "worker"), "time_mult", 1.0);
    // A recipe of 10 s with a multiplier of 0.5 takes 5000 ms. Times under a second count as one
    // second, and non-finite values are replaced first, since a clamp does not remove NaN.
    double ms = std::max(1.0, std::isfinite(time_s) ? time_s : DEFAULT_TIME_S) * 1000.0 *
                (std::isfinite(mult) ? mult : 1.0);
    ms = std::clamp(ms, 1.0, MAX_CYCLE_MS);
    // The outputs are written only after the last failing return, so a false result leaves the
    // caller's values as they were.
    cycle_ms = std::max<int64_t>(1, static_cast<int64_t>(ms));
    // Bounded so that hostile times cannot overflow the sum; only the part of a cycle shows.
    const int64_t carry = std::clamp<int64_t>(jint(worker, "carry", 0), 0, MAX_WORKED_MS);
    // A missing start counts as now, and a start in the future is pulled back to now, giving zero
    // elapsed time.
    const int64_t since = std::clamp<int64_t>(jint(worker, "since", now_wall_ms), 0,
                                              std::max<int64_t>(0, now_wall_ms));
    // May exceed one cycle: a carry of 2000 and 7000 ms since the start make 9000, which at 5000
    // per item is one item and 4000 ms of the next.
    done_ms = carry + std::min<int64_t>(MAX_WORKED_MS, now_wall_ms - since);
    return true;
}

CraftRing* HouseChecks::worker_ring(Node2D* figure, const Json& worker, int64_t now_wall_ms) {
    int64_t cycle = 1;
    int64_t done = 0;
    if (!figure || !worker_cycle(worker, now_wall_ms, cycle, done)) return nullptr;
    float lift = RING_LIFT;
    if (auto* animated = dynamic_cast<AnimatedSprite*>(figure)) {
        // An offset of -10 raises the lift from 34 to 54, so the ring stays above a figure drawn
        // higher than its origin.
        lift = RING_LIFT - 2.0f * animated->offset().y;
    } else if (auto* sprite = dynamic_cast<Sprite*>(figure)) {
        lift = RING_LIFT - 2.0f * sprite->offset().y;
    }
    auto* ring = figure->add<CraftRing>();
    ring->set_position({0.0f, -lift});
    ring->set_cycle(done, cycle);
    return ring;
}
