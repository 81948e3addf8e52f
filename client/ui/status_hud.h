#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/color.h"
#include "engine/io/json.h"
#include "engine/ui/control.h"

class Label;
class Panel;

// The player's own state in the HUD: name, level, hit-point and experience bars with their
// numbers, the magazine line of a magazine weapon, the home city's bonus icons, a line of
// active buffs and, on narrow screens, a framed portrait with a level badge. It only shows
// what it is given; its one input is a tap on a bonus icon, which posts the bonus text.
class StatusHud : public Control {
  public:
    static constexpr float BAR_W = 150.0f;
    static constexpr float MIN_BAR_W = 80.0f;
    static constexpr Color OUTLINE = Color::from_rgba8(0x1b, 0x1a, 0x1f);
    static constexpr float PORTRAIT = 40.0f;
    static constexpr float BONUS_Y = 30.0f;
    static constexpr float BONUS_SIZE = 11.0f;
    // Longest name shown, in bytes.
    static constexpr size_t MAX_NAME_BYTES = 64;

    struct BuffText {
        std::string_view kind;
        std::string_view label;
    };
    static constexpr auto BUFF_TEXT = std::to_array<BuffText>({
        {"atk_spd_pct", "Ataque"},
        {"move_pct", "Movimento"},
        {"stim_move_pct", "Movimento"},
        {"dmg_pct", "Dano"},
        {"def_pct", "Defesa"},
        {"damage_taken_pct", "Dano recebido"},
        {"noise_pct", "Ruído"},
        {"mutant_damage_pct", "Dano em mutantes"},
        {"contamination_resist", "Contaminação"},
        {"imm_sangramento", "Imune a sangramento"},
        {"gas_proof", "Protegido do gás"},
        {"revive", "Reanimação pronta"},
        {"flare", "Sinalizador"},
    });
    static constexpr std::array<std::string_view, 4> BUFF_NO_PCT{"imm_sangramento", "gas_proof",
                                                                 "revive", "flare"};

    StatusHud();

    // The name line ("?" for an empty name).
    void set_player_name(std::string_view name);
    // Bars, numbers, level and magazine line from a stats record (kept for redraws).
    void set_stats(const Json& stats);
    // Bar width: the larger of MIN_BAR_W and w.
    void set_bar_width(float w);
    float bar_width() const { return _bar_w; }
    // Shows (with the character drawn from look, when not empty) or removes the portrait;
    // without the frame picture there is none.
    void set_portrait(bool on, const Json& look = Json::object());
    bool has_portrait() const { return _portrait != nullptr; }
    // One icon per city bonus ({"name", "text", "icon"}), in order.
    void set_city_bonus(const Json& list);
    // The buff line from the profile's buffs ({"kind", "pct", "left_s"}).
    void set_buffs(const Json& list);

    // The text of one buff entry as the buff line shows it.
    static std::string buff_text(const Json& buff);

    // Parts, for the HUD build and tests.
    Label* name_label() const { return _name; }
    Label* level_label() const { return _level; }
    Label* hp_label() const { return _hp_text; }
    Label* xp_label() const { return _xp_text; }
    Label* mag_label() const { return _mag; }
    Label* buff_label() const { return _buffs; }
    Panel* hp_fill() const { return _hp_fill; }
    Panel* xp_fill() const { return _xp_fill; }
    Panel* hp_back() const { return _hp_back; }
    Control* content() const { return _content; }
    Control* portrait() const { return _portrait; }
    Label* badge_label() const { return _badge; }
    std::vector<Control*> bonus_icons() const;

  protected:
    Vec2 _minimum_size() const override { return {_bar_w, 40.0f}; }

  private:
    void _apply();
    Label* _add_label(Vec2 at, float size, Color color);
    Panel* _add_bar(std::string_view piece, Color fallback, Vec2 at, Vec2 size);

    float _bar_w = BAR_W;
    Json _stats = Json::object();
    bool _has_stats = false;
    Control* _content = nullptr;
    Label* _name = nullptr;
    Label* _level = nullptr;
    Panel* _hp_back = nullptr;
    Panel* _hp_fill = nullptr;
    Label* _hp_text = nullptr;
    Panel* _xp_back = nullptr;
    Panel* _xp_fill = nullptr;
    Label* _xp_text = nullptr;
    Control* _bonus_row = nullptr;
    Label* _mag = nullptr;
    Label* _buffs = nullptr;
    Control* _portrait = nullptr;
    Control* _hex = nullptr;
    Label* _badge = nullptr;
};
