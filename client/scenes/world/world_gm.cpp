// The world screen's way to the game-master tools: the status asked at entry, the "GM" button
// it gives, and the panel opened over the HUD. Rights stay the server's: the status only
// decides what the client offers, and every command is checked where it is carried out.
#include <utility>

#include "client/core/net.h"
#include "client/core/records/gm_status.h"
#include "client/scenes/world/gm_panel.h"
#include "client/scenes/world/world.h"
#include "client/scenes/world/world_hud.h"
#include "client/ui/status_hud.h"
#include "client/ui/ui_kit.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"

Task<void> World::_load_gm_status() {
    Json reply = co_await Net::instance().call_rpc("gm_status");
    if (!is_inside_tree() || !jbool(reply, "ok")) co_return;
    const bool offered = GmStatus(reply).offered();
    _gm_status = std::move(reply);
    if (!offered || !_hud_view) co_return;
    if (Button* gm = _hud_view->add_gm_button())
        gm->pressed.connect(this, [this] { start(_open_gm_panel()); });
}

bool World::is_game_master() const {
    return GmStatus(_gm_status).is_game_master();
}

Node* World::gm_panel() const {
    return _gm_panel && !_gm_panel_life.expired() ? _gm_panel : nullptr;
}

Task<void> World::_open_gm_panel() {
    if (gm_panel() || _gm_opening) co_return;
    _gm_opening = true;
    Json reply = co_await Net::instance().call_rpc("gm_status");
    if (!is_inside_tree()) co_return;
    _gm_opening = false;
    if (jbool(reply, "ok")) _gm_status = std::move(reply);
    if (!_hud) co_return;
    GmPanel* panel = GmPanel::open(_hud, _gm_status);
    if (!panel) co_return;
    _gm_panel = panel;
    _gm_panel_life = panel->lifetime().watch();
    panel->closed.connect(this, [this, panel] {
        if (_gm_panel != panel) return;
        _gm_panel = nullptr;
        _gm_panel_life.reset();
    });
    panel->city_changed.connect(this, [this] { _load_lots(); });
}

Label* World::_show_sandbox_banner() {
    if (!_hud) return nullptr;
    auto* banner = static_cast<Label*>(_hud->add_child(UiKit::label(
        "MODO SANDBOX · nada daqui vai para o mundo real · /sair para voltar", 8, UiKit::GOLD)));
    banner->set_name("SandboxBanner");
    banner->set_outline(3, StatusHud::OUTLINE);
    banner->set_mouse_filter(Control::MouseFilter::IGNORE);
    banner->set_horizontal_alignment(HAlign::CENTER);
    banner->set_anchors_and_offsets_preset(Control::Preset::CENTER_BOTTOM);
    banner->set_grow(Control::Grow::BOTH, Control::Grow::BEGIN);
    banner->set_offset(Side::BOTTOM, -36);
    banner->set_offset(Side::TOP, -36 - banner->combined_minimum_size().y);
    return banner;
}
