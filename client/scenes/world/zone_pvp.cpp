/*
 * Turns a zone's safety value into what the player sees: a title line, a notice text, an icon and
 * the look of the PvP button. The one test in _pvp_allowed decides the text, icon, tint and notice
 * flag alike, so they agree with each other. Nothing is stored between calls; the zone and the
 * game data are only read.
 */
#include "client/scenes/world/zone_pvp.h"

#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/text_format.h"
#include "client/scripts/zone_map.h"
#include "engine/ui/button.h"

std::string ZonePvp::safety_line(const std::string& safety) {
    for (const Safety& s : SAFETY_TEXT) {
        if (s.safety == safety) return std::string(s.text);
    }
    return safety;
}

bool ZonePvp::_pvp_allowed(const ZoneMap* map) {
    // Without a map the answer is no, so callers may pass null.
    return map && map->safety == "pvp";
}

std::string ZonePvp::_pvp_text(const ZoneMap* map) {
    const Lang& lang = Lang::instance();
    if (!_pvp_allowed(map))
        return lang.t("Aqui não há PvP. Só nas zonas vermelhas, nos Rifts e na Dead Land.");
    // The level comes from the combat table; with no entry there, the text says 30.
    const int64_t min_level =
        jint(jobj(GameData::instance().combat, "pvp"), "min_level", DEFAULT_MIN_LEVEL);
    return TextFormat::fill(
        lang.t("PvP livre aqui: todos contra todos a partir do nível %d. Quem ataca primeiro fica "
               "com caveira."),
        min_level);
}

std::shared_ptr<Texture> ZonePvp::_pvp_icon(const ZoneMap* map) {
    return GameData::instance().art("ui", _pvp_allowed(map) ? "pvp_on.png" : "pvp_off.png");
}

void ZonePvp::_show_pvp(Button* button, const ZoneMap* map) {
    if (!button) return;
    const bool allowed = _pvp_allowed(map);
    button->set_self_modulate(allowed ? Color(1, 1, 1, 1) : Color(0.55f, 0.55f, 0.55f, 1));
    // The button keeps its text when the art is missing.
    if (auto icon = _pvp_icon(map)) button->set_icon(icon);
    button->set_tooltip_text(_pvp_text(map));
}

void ZonePvp::_toggle_pvp(const ZoneMap* map,
                          const std::function<void(bool, const std::string&)>& post) {
    if (post) post(_pvp_allowed(map), _pvp_text(map));
}
