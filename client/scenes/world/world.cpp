#include "client/scenes/world/world.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "client/core/account.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/screen_resource.h"
#include "client/core/text_format.h"
#include "client/ui/notify_feed.h"
#include "client/ui/ui_kit.h"
#include "engine/core/clock.h"
#include "engine/core/scheduler.h"
#include "engine/scene/canvas_layer.h"
#include "engine/ui/control.h"
#include "engine/ui/label.h"

std::shared_ptr<ScreenResource> World::load_resource() {
    auto resource = std::make_shared<ScreenResource>();
    for (std::string_view piece : PRELOAD_ART)
        resource->read_art("ui", std::string(piece) + ".png");
    return resource;
}

World::World(std::shared_ptr<ScreenResource> resource)
    : Node2D("World"), _resource(std::move(resource)) {
    if (_resource) _resource->install();
}

void World::ready() {
    _build_hud();
    start(_start());
}

void World::_build_hud() {
    _hud_layer = add<CanvasLayer>(HUD_LAYER);
    _hud_layer->set_name("Hud");
    _hud = _hud_layer->add<Control>("HudRoot");
    _hud->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
    _hud->set_mouse_filter(Control::MouseFilter::IGNORE);
    _hud->set_theme(UiKit::theme());

    // The connection line: shown only while the link is not up.
    _net = static_cast<Label*>(_hud->add_child(UiKit::label("", 8, UiKit::MUTED)));
    _net->set_name("NetLine");
    // Its texts are composed already translated.
    _net->set_auto_translate(false);
    _net->set_anchors_and_offsets_preset(Control::Preset::TOP_WIDE);
    _net->set_horizontal_alignment(HAlign::CENTER);
    _net->set_offset(Side::TOP, 4);
    _net->set_mouse_filter(Control::MouseFilter::IGNORE);
    _net->set_visible(false);

    _notify_feed = _hud->add<NotifyFeed>();
    _notify_feed->set_docked(false);
    _notify_feed->set_anchors_and_offsets_preset(Control::Preset::BOTTOM_LEFT);
    _notify_feed->set_custom_minimum_size({220, 60});
    _notify_feed->set_grow(Control::Grow::END, Control::Grow::BEGIN);
    _notify_feed->set_offset(Side::LEFT, 6);
    _notify_feed->set_offset(Side::BOTTOM, -6);
}

Task<void> World::_start() {
    Net& net = Net::instance();
    net.status_changed.connect(this, [this](std::string word) { _on_net_status(word); });
    net.players_changed.connect(this,
                                [this](const std::vector<Net::Record>&) { _on_players_changed(); });
    net.ping_measured.connect(this, [this](int64_t ms) { _on_ping(ms); });
    net.zone_transfer.connect(this, [this](std::string zone) { _on_zone_transfer(zone); });
    net.system_message.connect(this, [this](bool ok, std::string text) {
        _take_system_line(ok, text);
        _on_system(ok, text);
    });

    Json reply = co_await net.call_rpc("get_character");
    if (jbool(reply, "ok") && jget(reply, "character").is_object()) {
        Account::instance().character = reply["character"];
    }

    // Notices that came before this screen, oldest first, each shown once.
    Json pending = std::move(net.pending_system);
    net.pending_system = Json::array();
    if (pending.is_array()) {
        for (const Json& line : pending) {
            if (line.is_object()) _on_system(jbool(line, "ok"), jstr(line, "text"));
        }
    }

    const std::string error = co_await net.enter_world();
    if (!error.empty()) {
        // A failed first entry is shown, not retried: only a lost link starts the retries.
        _net->set_text(TextFormat::fill(Lang::instance().t("Servidor: %s"), error));
        _net->set_visible(true);
    }
}

void World::_on_system(bool ok, const std::string& text) {
    if (!_notify_feed) return;
    for (const std::string& entry : UiKit::notice_entries(text))
        _notify_feed->add(entry, ok ? UiKit::GREEN : UiKit::RED);
}

void World::_take_system_line(bool ok, const std::string& text) {
    // Net queues the line just before it signals it; shown here, it must not be shown again
    // by the next world screen.
    Json& pending = Net::instance().pending_system;
    if (!pending.is_array()) return;
    for (size_t i = pending.size(); i-- > 0;) {
        const Json& line = pending[i];
        if (jbool(line, "ok") == ok && jstr(line, "text") == text) {
            pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

void World::_on_net_status(const std::string& word) {
    _update_net();
    if (word == "desconectado") start(_reconnect());
}

void World::_on_ping(int64_t ms) {
    _ping_ms = ms;
    _update_net();
}

void World::_on_players_changed() {
    _me_seen = !Net::instance().my_session_id().empty();
    _update_net();
}

void World::_update_net() {
    if (!_net) return;
    const Net& net = Net::instance();
    const Lang& lang = Lang::instance();
    const std::string ping =
        _ping_ms < 0 ? std::string("…") : TextFormat::fill(lang.t("%d ms"), _ping_ms);
    _net->set_text(TextFormat::fill(lang.t("Servidor: %s · ping %s · na zona: %d"),
                                    lang.t(net.status), ping,
                                    static_cast<int64_t>(net.players.size())));
    _net->set_visible(net.status != "conectado");
}

Task<void> World::_reconnect() {
    if (_reconnecting || !is_inside_tree()) co_return;
    _reconnecting = true;
    Net& net = Net::instance();
    while (is_inside_tree() && net.status != "conectado") {
        const int64_t seconds = static_cast<int64_t>(_reconnect_delay);
        _net->set_text(TextFormat::fill(
            Lang::instance().t("Conexão perdida. Tentando de novo em %d s…"), seconds));
        _net->set_visible(true);
        co_await delay_ms(static_cast<int64_t>(_reconnect_delay * 1000.0));
        if (!is_inside_tree()) co_return;
        _reconnect_delay = std::min(_reconnect_delay * 2.0, RECONNECT_MAX_S);
        (void)co_await net.enter_world();
    }
    _reconnect_delay = RECONNECT_FIRST_S;
    _reconnecting = false;
}

void World::_on_zone_transfer(const std::string&) {
    // The new screen's own "get_character" gives the new zone.
    Account::instance().show_loading();
    Account::instance().go(std::string(Account::WORLD_SCENE));
}

void World::process(double) {
    if (!_me_seen || !Account::instance().is_loading()) return;
    const int64_t now = Clock::ticks_ms();
    if (_loading_ready_at == 0) {
        _loading_ready_at = now + LOADING_SETTLE_MS;
    } else if (now >= _loading_ready_at) {
        _loading_ready_at = 0;
        call_deferred([] { Account::instance().hide_loading(); });
    }
}
