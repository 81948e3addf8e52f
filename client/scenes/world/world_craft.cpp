/*
 * Opens one crafting panel at a time and drops its pointer on the closed signal or once its
 * lifetime watch expires.
 */
#include "client/scenes/world/world_craft.h"

#include "client/scenes/world/craft_panel.h"
#include "client/scenes/world/world.h"
#include "client/scenes/world/world_interaction.h"

WorldCraft::WorldCraft(World& world) : Node("WorldCraft"), _w(world) {}

CraftPanel* WorldCraft::panel() const {
    return _life.expired() ? nullptr : _panel;
}

CraftPanel* WorldCraft::open(const std::string& service) {
    // Refusals come before the stops, so a rejected request leaves automatic play and movement
    // undisturbed.
    if (panel() || !_w._hud || !WorldInteraction::is_workshop_service(service)) return nullptr;
    _w._stop_autoplay();
    _w._cancel_auto_move();
    CraftPanel* p = CraftPanel::open(_w._hud, service);
    if (!p) return nullptr;
    _panel = p;
    _life = p->lifetime().watch();
    p->closed.connect(this, [this] {
        _panel = nullptr;
        _life.reset();
    });
    return p;
}
