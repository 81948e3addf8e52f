/*
 * Turns the attack and follow presses into actions on the target held by World. Without a target,
 * an attack press looks for the nearest visible creature and lets World engage it; with one, it
 * sends the target's number through Net. Following needs a target and only switches state that
 * lives in World.
 */
#include "client/scenes/world/engagement.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/scenes/world/creature_view.h"
#include "client/scenes/world/player_view.h"
#include "client/scenes/world/world.h"

namespace {

constexpr std::string_view PLAYER_PREFIX = "Player_";

int chebyshev(Vec2i a, Vec2i b) {
    // The larger axis counts, so a diagonal step costs one: (2,5) to (5,4) differs by 3 and 1,
    // giving 3.
    const Vec2i d = a - b;
    return std::max(std::abs(d.x), std::abs(d.y));
}

}  // namespace

CreatureView* Engagement::nearest_creature() const {
    if (!_world._me) return nullptr;
    const Vec2i me = _world._me->tile;
    CreatureView* best = nullptr;
    int best_d = 0;
    for (const auto& [i, view] : _world._creature_views) {
        if (!view || !view->is_visible()) continue;
        const int d = chebyshev(view->tile, me);
        // Strictly less, so among equally near creatures the first in map order wins.
        if (!best || d < best_d) {
            best = view;
            best_d = d;
        }
    }
    return best;
}

CreatureView* Engagement::live_creature_at(Vec2i tile) const {
    for (const auto& [i, view] : _world._creature_views) {
        if (view && view->is_visible() && view->tile == tile) return view;
    }
    return nullptr;
}

void Engagement::on_attack_pressed(bool follow) {
    Node2D* target = _world.target();
    if (!target) {
        if (!_world._me) return;
        CreatureView* nearest = nearest_creature();
        if (!nearest || chebyshev(nearest->tile, _world._me->tile) > ATTACK_SEARCH_TILES) {
            _world._on_system(false, Lang::instance().t("Nenhuma criatura por perto. Toque numa "
                                                        "criatura para escolher o alvo."));
            return;
        }
        _world._engage(nearest, follow);
        return;
    }
    Net& net = Net::instance();
    if (auto* creature = dynamic_cast<CreatureView*>(target)) {
        // -1 stands for a creature without a record or number.
        net.send_attack(creature->info ? jint(*creature->info, "i", -1) : -1);
        return;
    }
    int64_t i = -1;
    for (const Net::Record& rec : net.players) {
        // A target that is no creature is taken for a player and found by its node name, the
        // prefix plus the session id; without a match, -1 is sent.
        if (rec && std::string(PLAYER_PREFIX) + jstr(*rec, "session_id") == target->name()) {
            i = jint(*rec, "i", -1);
            break;
        }
    }
    net.send_attack_player(i);
    if (World::Marker* ring = _world.target_marker()) ring->set_color(World::SELECT_RED);
}

void Engagement::on_follow_pressed() {
    if (!_world.target()) return;
    _world._following = !_world._following;
    // Dropped when switching either way, so no steps planned under the previous mode remain.
    _world._path.clear();
    _world._follow_next_ms = 0;
    _world._set_action_following(_world._following);
}
