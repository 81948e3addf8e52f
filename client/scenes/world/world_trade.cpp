/*
 * Opens one trade window on the first open state pushed, feeds it the later ones, and closes it
 * through finish() on a closing state, a dropped link or a zone change.
 */
#include "client/scenes/world/world_trade.h"

#include <string>

#include "client/core/net.h"
#include "client/core/records/trade_state.h"
#include "client/scenes/world/trade_panel.h"
#include "client/scenes/world/world.h"

WorldTrade::WorldTrade(World& world) : _w(world) {}

void WorldTrade::connect() {
    Net& net = Net::instance();
    net.status_changed.connect(&_w, [this](std::string word) {
        if (word == "desconectado") finish();
    });
    net.zone_transfer.connect(&_w, [this](std::string) { finish(); });
}

TradePanel* WorldTrade::panel() const {
    // Expiry is tested before the pointer is used.
    if (!_panel || _life.expired() || _panel->finished()) return nullptr;
    return _panel;
}

void WorldTrade::finish() {
    TradePanel* open = panel();
    // Both members are cleared before the window is told to finish, so a call back into this class
    // finds no open trade.
    _panel = nullptr;
    _life.reset();
    if (open) open->finish();
}

void WorldTrade::on_trade(const Json& data) {
    const TradeState state(data);
    if (state.closed()) {
        finish();
        if (state.done()) Net::instance().money_changed.emit();
        return;
    }
    if (!panel()) {
        if (!_w._hud) return;
        _w._cancel_auto_move();
        _panel = TradePanel::open(_w._hud);
        _life = _panel ? _panel->lifetime().watch() : std::weak_ptr<void>();
        if (!_panel) return;
    }
    _panel->update(data);
}
