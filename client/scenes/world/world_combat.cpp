// The world screen's part in fights: it hands the attack and follow presses to Engagement and
// the pushed hits, rising labels, shakes and blindness to CombatEvents, and bursts the blood
// of a body that died.
#include "client/scenes/world/ability_events.h"
#include "client/scenes/world/combat_events.h"
#include "client/scenes/world/engagement.h"
#include "client/scenes/world/world.h"
#include "client/scripts/boss_fx.h"
#include "client/scripts/combat_fx.h"

void World::_on_attack_pressed(bool follow) {
    _engagement->on_attack_pressed(follow);
}

void World::_on_follow_pressed() {
    _engagement->on_follow_pressed();
}

void World::_on_hit(const Json& data) {
    _combat->on_hit(data);
}

void World::_show_hit(Node2D* view, const Json& data, Vec2 from) {
    _combat->show_hit(view, data, from);
}

void World::_on_ability_fx(const Json& data) {
    _abilities->on_ability_fx(data);
}

void World::_blind(int64_t ms) {
    _combat->blind(ms);
}

void World::_shake(float amount) {
    _combat->shake(amount);
}

void World::_float_text(Vec2 pos, const std::string& text, Color color, bool big) {
    _combat->float_text(pos, text, color, big);
}

void World::_death_burst(Node2D* view, const std::string& kind) {
    if (!view || !_players_root) return;
    CombatFx::death_burst(_players_root, _lot_layer, view->position(), kind);
}

void World::_freeze(Node2D* view, int64_t ms) {
    if (!view || !_players_root) return;
    BossFx::freeze(_players_root, view->position(), ms);
}
