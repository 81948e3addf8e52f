/*
 * Opens two dialogs on the HUD and keeps for each a plain pointer paired with a lifetime watch. An
 * open call does nothing while its dialog lives or the HUD is missing; otherwise it stops the
 * automatic walk, opens the panel and connects to its signals. A dialog is forgotten on its closed
 * signal, or reads as null once its watch has expired, so it can be opened again either way.
 */
#include "client/scenes/world/community_panels.h"

#include "client/scenes/world/friends_panel.h"
#include "client/scenes/world/settings_panel.h"
#include "client/scenes/world/world.h"
#include "client/scenes/world/world_hud.h"
#include "client/ui/chat_box.h"
#include "engine/ui/label.h"

CommunityPanels::CommunityPanels(World& world) : _w(world) {}

SettingsPanel* CommunityPanels::settings() const {
    return _settings_life.expired() ? nullptr : _settings;
}

FriendsPanel* CommunityPanels::friends() const {
    return _friends_life.expired() ? nullptr : _friends;
}

std::string CommunityPanels::net_text() const {
    return _w._net ? _w._net->text() : std::string();
}

void CommunityPanels::open_settings() {
    if (settings() || !_w._hud) return;
    _w._cancel_auto_move();
    // The line's owner may go first at a screen change; the dialog asks through its lifetime.
    std::weak_ptr<void> world_life = _w.lifetime().watch();
    SettingsPanel* panel = SettingsPanel::open(
        _w._hud, [this, world_life] { return world_life.expired() ? std::string() : net_text(); });
    if (!panel) return;
    _settings = panel;
    _settings_life = panel->lifetime().watch();
    // The comparison keeps a late signal from an earlier panel from forgetting a newer one.
    panel->closed.connect(&_w, [this, panel] {
        if (_settings == panel) {
            _settings = nullptr;
            _settings_life.reset();
        }
    });
}

void CommunityPanels::open_friends() {
    if (friends() || !_w._hud) return;
    _w._cancel_auto_move();
    FriendsPanel* panel = FriendsPanel::open(_w._hud);
    if (!panel) return;
    _friends = panel;
    _friends_life = panel->lifetime().watch();
    panel->closed.connect(&_w, [this, panel] {
        if (_friends == panel) {
            _friends = nullptr;
            _friends_life.reset();
        }
    });
    panel->whisper_requested.connect(&_w, [this](std::string name) {
        // Looked up at each request, not kept from the opening; without a HUD view or chat box the
        // request is dropped.
        ChatBox* chat = _w._hud_view ? _w._hud_view->chat_box() : nullptr;
        if (chat) chat->whisper(name);
    });
}
