#pragma once
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class Button;
class Texture;
class ZoneMap;

// Player-versus-player follows the zone, never a switch of the player's: the PvP button only
// tells what the zone allows, and the safety line under the title names the zone's safety.
class ZonePvp {
  public:
    struct Safety {
        std::string_view safety;
        std::string_view text;
    };
    static constexpr std::array<Safety, 3> SAFETY_TEXT{{
        {"safe", "ZONA SEGURA"},
        {"risk", "ZONA DE RISCO"},
        {"pvp", "PvP LIVRE"},
    }};
    // The level from which players fight each other, when the combat table gives none.
    static constexpr int64_t DEFAULT_MIN_LEVEL = 30;

    // The line under the zone title: the safety's text, the value itself when it is none of
    // the known ones, "" for none.
    static std::string safety_line(const std::string& safety);
    static bool _pvp_allowed(const ZoneMap* map);
    static std::string _pvp_text(const ZoneMap* map);
    static std::shared_ptr<Texture> _pvp_icon(const ZoneMap* map);
    // The button in full colour where PvP is allowed and dimmed elsewhere, with the text as
    // its tooltip; nothing without a button.
    static void _show_pvp(Button* button, const ZoneMap* map);
    // A press of the button: the text as a notice, green where PvP is allowed.
    static void _toggle_pvp(const ZoneMap* map,
                            const std::function<void(bool, const std::string&)>& post);
};
