/*
 * Opens the character sheet and the abilities panel one at a time and keeps the camera and the
 * menu badges in step with them. Both open methods go through _prepare, which clears the screen
 * and picks the host, then store the panel's pointer beside a weak watch on its lifetime. The
 * panel's closed signal undoes this and ends in _on_gone. The raw pointers are read only through
 * character() and abilities(), which give null once the watched lifetime has ended.
 */
#include "client/scenes/world/side_panels.h"

#include "client/scenes/world/world_quests.h"

#include "client/core/net.h"
#include "client/core/screen_fit.h"
#include "client/scenes/world/abilities_panel.h"
#include "client/scenes/world/character_panel.h"
#include "client/scenes/world/world.h"
#include "client/scenes/world/world_bag.h"
#include "client/scenes/world/world_hud.h"
#include "client/scenes/world/world_quests.h"
#include "client/ui/action_hud.h"
#include "engine/ui/button.h"
#include "engine/ui/control.h"

SidePanels::SidePanels(World& world) : Node("SidePanels"), _w(world) {
    WorldHud* hud = _w.hud();
    if (hud) {
        for (const char* text : {"Status", "Habilidades"})
            _badges.add(hud->menu_button(text), text);
        if (ActionHud* bar = hud->action_hud())
            bar->abilities_requested.connect(this, [this] { open_abilities(); });
    }
    Net& net = Net::instance();
    // The signal below reports only later changes, so the profile already held is fed in once by
    // hand. No abilities panel can be open yet, hence false.
    _badges.on_profile(net.my_profile, false);
    net.profile_changed.connect(
        this, [this](const Json& p) { _badges.on_profile(p, abilities() != nullptr); });
}

CharacterPanel* SidePanels::character() const {
    return _character_life.expired() ? nullptr : _character;
}

AbilitiesPanel* SidePanels::abilities() const {
    return _abilities_life.expired() ? nullptr : _abilities;
}

bool SidePanels::sliding() const {
    // The holder watch is stored only for a host with a holder, so a docked panel or one over the
    // whole HUD gives false even while open.
    return (character() || abilities()) && !_holder_life.expired();
}

void SidePanels::close() {
    if (CharacterPanel* c = character()) c->_on_close();
    if (AbilitiesPanel* a = abilities()) a->_on_close();
}

SidePanels::Host SidePanels::_prepare() {
    _w._cancel_auto_move();
    if (_w.bag()) _w.bag()->close();
    // Both panels share _holder_life, which a closing panel's handler resets, so the old panel is
    // closed before a new watch is stored.
    close();
    // On a phone the journal would share the one slide-in place.
    if (_w._quests && ScreenFit::instance().is_phone()) _w._quests->close_journal();
    Host host;
    WorldHud* hud = _w.hud();
    // A host with a null parent makes both open methods return nullptr; the walk has been ended
    // and the closes requested by then.
    if (!hud || !_w._hud) return host;
    host.parent = _w._hud;
    if (hud->wide()) {
        host.parent = hud->game_area();
        host.side = "game";
    } else if (ScreenFit::instance().is_phone()) {
        host.holder = host.parent = WorldBag::slide_holder(_w._hud);
    }
    return host;
}

void SidePanels::_on_gone(Control* holder, std::weak_ptr<void> holder_life) {
    // The watch was taken when the panel opened, so a holder that has since been freed elsewhere
    // is not reached through a dangling pointer.
    if (holder && !holder_life.expired()) holder->queue_free();
    if (holder) _holder_life.reset();
    if (WorldHud* h = _w.hud()) h->refresh_camera();
}

CharacterPanel* SidePanels::open_character() {
    if (CharacterPanel* open = character()) return open;
    const Host host = _prepare();
    if (!host.parent) return nullptr;
    CharacterPanel* sheet = CharacterPanel::open(host.parent, host.side);
    if (!sheet) return nullptr;
    _character = sheet;
    _character_life = sheet->lifetime().watch();
    auto holder_life = host.holder ? host.holder->lifetime().watch() : std::weak_ptr<void>();
    if (host.holder) _holder_life = holder_life;
    sheet->closed.connect(this, [this, holder = host.holder, holder_life] {
        // Forgotten before _on_gone refreshes the camera, so character() and sliding() no longer
        // count this panel by then.
        _character = nullptr;
        _character_life.reset();
        _on_gone(holder, holder_life);
    });
    // Deferred: the sheet's own button press must end before the sheet closes.
    sheet->abilities_requested.connect(this,
                                       [this] { call_deferred([this] { open_abilities(); }); });
    // Comes after the pointer and the holder watch are stored, so sliding() already answers for
    // the new sheet.
    if (WorldHud* h = _w.hud()) h->refresh_camera();
    return sheet;
}

AbilitiesPanel* SidePanels::open_abilities() {
    if (AbilitiesPanel* open = abilities()) return open;
    const Host host = _prepare();
    if (!host.parent) return nullptr;
    WorldHud* hud = _w.hud();
    AbilitiesPanel* panel =
        AbilitiesPanel::open(host.parent, host.side, hud ? hud->action_hud() : nullptr);
    if (!panel) return nullptr;
    _abilities = panel;
    _abilities_life = panel->lifetime().watch();
    auto holder_life = host.holder ? host.holder->lifetime().watch() : std::weak_ptr<void>();
    if (host.holder) _holder_life = holder_life;
    panel->closed.connect(this, [this, holder = host.holder, holder_life] {
        _abilities = nullptr;
        _abilities_life.reset();
        _on_gone(holder, holder_life);
    });
    // Opening shows every unlocked ability: none of them is new any more.
    _badges.mark_seen(Net::instance().my_profile);
    if (hud) hud->refresh_camera();
    return panel;
}
