/*
 * Connects the action bar's signals to the world screen and feeds the bar from the profile, the
 * ability answers and the quick slots. Presses go out to the world, the quick slots, the auto play
 * or the server; answers come back through Net's signals and end as setter calls on the bar. The
 * world and the bar are held by reference, so both must outlive this object.
 */
#include "client/scenes/world/action_wiring.h"

#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/records/ability_entry.h"
#include "client/core/records/ability_used.h"
#include "client/core/records/profile_record.h"
#include "client/scenes/world/auto_play.h"
#include "client/scenes/world/gather_menu.h"
#include "client/scenes/world/quick_slots.h"
#include "client/scenes/world/world.h"
#include "client/scripts/sound.h"
#include "client/scripts/zone_map.h"
#include "client/ui/action_hud.h"

ActionWiring::ActionWiring(World& world, ActionHud& bar) : _world(world), _bar(bar) {
    World* w = &world;
    ActionHud* b = &bar;
    // Connections made with this lifetime end with the wiring, which matters for the handlers that
    // capture this. The quick slots' signal is tied to the bar instead, as its handler touches
    // nothing else.
    const Lifetime& mine = _life;
    bar.attack_pressed.connect(mine, [w] { w->_on_attack_pressed(); });
    bar.follow_pressed.connect(mine, [w] { w->_on_follow_pressed(); });
    bar.context_pressed.connect(mine, [w] { w->_on_context_pressed(); });
    QuickSlots& quick = world.quick_slots();
    bar.quick_pressed.connect(mine, [&quick](int slot) { quick.pressed(slot); });
    bar.quick_dropped.connect(mine,
                              [&quick](int slot, const Json& data) { quick.dropped(slot, data); });
    quick.slot_shown.connect(b, [b](int n, const QuickSlots::Shown& s) {
        b->set_quick(n, s.label, s.icon, s.qty, s.item_id);
    });
    bar.ability_pressed.connect(mine, [this](const std::string& id) { on_ability_pressed(id); });
    bar.gather_pressed.connect(mine, [this] { on_gather_pressed(); });
    bar.hunt_toggled.connect(mine, [w](bool on) {
        // The auto play is asked for at each toggle rather than captured, since it may be absent.
        if (AutoPlay* a = w->auto_play()) a->set_hunting(on);
    });
    bar.explore_toggled.connect(mine, [w](bool on) {
        if (AutoPlay* a = w->auto_play()) a->set_exploring(on);
    });

    Net& net = Net::instance();
    // The profile already held is applied by hand, because the signal below reports only later
    // changes.
    on_profile(net.my_profile);
    net.profile_changed.connect(mine, [this](const Json& p) { on_profile(p); });
    net.ability_used.connect(mine, [this](const Json& data) { on_ability_used(data); });
    // The quick slots show bag quantities and empty only once an inventory came on this
    // screen; nothing else asks for it at the start yet (the side bar's equipment grid will).
    bar.start(net.fetch_inventory());
}

void ActionWiring::press_slot(int index, bool quick) {
    if (quick) {
        _bar.press_quick(index);
    } else {
        _bar.press_ability(index);
    }
}

// The attack comes first so that a target can be set before the ability is sent. The ability is
// sent whether or not one was found.
void ActionWiring::on_ability_pressed(const std::string& id) {
    if (!_world.target()) _world._on_attack_pressed(false);
    Net::instance().send_ability(id);
}

void ActionWiring::on_ability_used(const Json& data) {
    const AbilityUsed used(data);
    const std::string id = used.id();
    // An id the bar's slots can't hold is dropped before it makes a sound or starts a cooldown.
    if (!AbilitySlots::fits(id)) return;
    Sound::play(Sound::ability_sound(id));
    _bar.ability_used(id, used.ready_in_ms());
}

void ActionWiring::on_profile(const Json& profile) {
    if (!profile.is_object()) return;
    // Both calls read the same profile, so the raise mark matches the abilities shown.
    _bar.set_abilities(ProfileRecord(profile).abilities());
    _bar.set_ability_points(can_raise_ability(profile));
}

// One affordable general ability below its top level is enough. With 3 points and next costs of 4
// and 3, the first row fails and the second returns true. Rows that are no objects are skipped but
// still count towards the limit.
bool ActionWiring::can_raise_ability(const Json& profile) {
    if (!profile.is_object()) return false;
    const ProfileRecord p(profile);
    const int64_t points = p.ability_points();
    size_t seen = 0;
    for (const Json& row : p.abilities()) {
        if (++seen > AbilitySlots::MAX_ABILITIES) break;
        if (!row.is_object()) continue;
        const AbilityEntry e(row);
        if (e.general() && e.level() < e.max_level() && points >= e.next_cost(1)) return true;
    }
    return false;
}

void ActionWiring::on_gather_pressed() {
    // A missing map and a map without nodes give the same message. The menu itself also needs the
    // auto play and the HUD, and without either the press does nothing.
    if (!_world._map || _world._map->nodes.empty()) {
        _world._on_system(false, Lang::instance().t("Este mapa não tem pontos de coleta."));
        return;
    }
    AutoPlay* autoplay = _world.auto_play();
    if (autoplay && _world._hud) GatherMenu::open(_world._hud, *autoplay);
}

void ActionWiring::frame() {
    _bar.set_context_blocked(_world._panel_gate().blocks_context());
}

void ActionWiring::context_changed() {
    _bar.set_context(_world.tile_context().text);
}
