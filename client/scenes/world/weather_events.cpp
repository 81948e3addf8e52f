/*
 * Turns a sandstorm push into a notice and a `SandStorm` node. `on_weather` bounds the duration
 * once and uses it for both. The own view holds the node, so `storm` checks the watched lifetime
 * before it follows the stored pointer.
 */
#include "client/scenes/world/weather_events.h"

#include <algorithm>

#include "client/core/lang.h"
#include "client/core/records/weather_event.h"
#include "client/core/text_format.h"
#include "client/scenes/world/player_view.h"
#include "client/scenes/world/world.h"
#include "client/scripts/sand_storm.h"
#include "client/ui/ui_kit.h"

namespace {
// The longest storm believed from a push.
constexpr int64_t MAX_MS = 600000;
}  // namespace

WeatherEvents::WeatherEvents(World& world) : _world(world) {}

std::string WeatherEvents::direction_words(std::string_view dir) {
    const Lang& lang = Lang::instance();
    if (dir == "n") return lang.t("do norte");
    if (dir == "s") return lang.t("do sul");
    if (dir == "l") return lang.t("do leste");
    if (dir == "o") return lang.t("do oeste");
    return "";
}

std::string WeatherEvents::notice(std::string_view dir, int64_t ms) {
    // Whole seconds, rounded down: 4500 ms is announced as 4 s.
    return TextFormat::fill(
        Lang::instance().t("Tempestade de areia vindo %s em %d s! Fique atrás de uma rocha."),
        direction_words(dir), std::clamp<int64_t>(ms, 0, MAX_MS) / 1000);
}

SandStorm* WeatherEvents::storm() const {
    // The order matters: the pointer may be followed only once the lifetime is known to hold. A
    // storm already queued for deletion counts as gone.
    if (!_storm || _storm_life.expired() || _storm->is_queued_for_deletion()) return nullptr;
    return _storm;
}

void WeatherEvents::on_weather(const Json& data) {
    if (!data.is_object()) return;
    const WeatherEvent event(data);
    if (!event.sandstorm()) return;
    const int64_t ms = std::clamp<int64_t>(event.ms(), 0, MAX_MS);
    if (event.warning()) UiKit::tell(notice(event.dir(), ms), false);
    // Without an own view the warning has still been told, but there is nothing to hang a storm
    // on.
    PlayerView* me = _world._me;
    if (!me) return;
    if (SandStorm* old = storm()) old->queue_free();
    const std::string dir = event.dir().empty() ? std::string("n") : event.dir();
    _storm = me->add<SandStorm>();
    _storm_life = _storm->lifetime().watch();
    _storm->setup(dir, static_cast<double>(ms) / 1000.0, event.warning());
}
