#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/task.h"
#include "engine/scene/node_2d.h"

class CanvasLayer;
class Control;
class Label;
class NotifyFeed;
class ScreenResource;

// The world screen: everything shown while the character stands in a zone. It fetches the
// character, shows the notices that came before it, joins the zone's match through Net and
// keeps the link up (retrying with a growing wait when it drops), and hides the loading cover
// of Account once the own player is there. Built by Account for every zone entry and freed on
// the next zone change; what must outlive a zone lives in Net and Account.
class World : public Node2D {
  public:
    // How long the cover stays after the own player is there, so that the first frames of the
    // zone are not seen half built.
    static constexpr int64_t LOADING_SETTLE_MS = 600;
    // The first wait before a reconnection attempt, and the longest.
    static constexpr double RECONNECT_FIRST_S = 2.0;
    static constexpr double RECONNECT_MAX_S = 10.0;
    static constexpr int HUD_LAYER = 10;
    // The "ui" art that only the world's HUD draws, read ahead while the player signs in.
    static constexpr std::array<std::string_view, 8> PRELOAD_ART{
        "inset",  "hotbar_slot", "bar_bg",        "bar_hp",
        "bar_xp", "bar_blue",    "minimap_frame", "zone_banner"};

    // Reads and decodes what the screen draws; worker-safe (file reads and decoding only).
    static std::shared_ptr<ScreenResource> load_resource();

    // A screen built from its resource (nullptr: its art loads when first drawn).
    explicit World(std::shared_ptr<ScreenResource> resource = nullptr);

    NotifyFeed* notify_feed() const { return _notify_feed; }
    // The connection line of the header.
    Label* net_line() const { return _net; }
    bool reconnecting() const { return _reconnecting; }
    double reconnect_delay() const { return _reconnect_delay; }

    void ready() override;
    void process(double delta) override;

  private:
    void _build_hud();
    Task<void> _start();
    void _on_system(bool ok, const std::string& text);
    void _take_system_line(bool ok, const std::string& text);
    void _on_net_status(const std::string& word);
    void _on_ping(int64_t ms);
    void _on_players_changed();
    void _update_net();
    Task<void> _reconnect();
    void _on_zone_transfer(const std::string& zone_id);

    std::shared_ptr<ScreenResource> _resource;

    CanvasLayer* _hud_layer = nullptr;
    Control* _hud = nullptr;
    NotifyFeed* _notify_feed = nullptr;
    Label* _net = nullptr;

    // Until the player views exist: whether the latest player list holds the own player.
    bool _me_seen = false;
    int64_t _loading_ready_at = 0;  // 0 = not armed

    int64_t _ping_ms = -1;
    double _reconnect_delay = RECONNECT_FIRST_S;
    bool _reconnecting = false;
};
