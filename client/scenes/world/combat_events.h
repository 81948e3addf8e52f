#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/color.h"
#include "engine/core/vec2.h"
#include "engine/io/json.h"

class BlindVeil;
class Node2D;
class Tween;
class World;

// How the world screen shows the blows the server decided: the attacker's sound and motion,
// the wait for a shot's flight or an explosion, then the hit on its target with the health
// bar, blood or the miss puff, the flinch, the camera shake, the floating number and the
// status words; and the blindness and freeze a hit may carry. The rising labels, the shake
// and the blind veil serve the screen's other events too.
class CombatEvents {
  public:
    struct StatusText {
        std::string_view id;
        std::string_view text;
    };
    // What a status of a hit's "fx" list floats; any other id floats as it is.
    static constexpr std::array<StatusText, 12> STATUS_TEXT{{
        {"sangramento", "Sangrando!"},
        {"veneno", "Envenenado!"},
        {"ferida_profunda", "Ferida!"},
        {"congelado", "Congelado!"},
        {"stun", "Stun!"},
        {"preso", "Preso!"},
        {"atordoamento", "Atordoado!"},
        {"lento", "Lento!"},
        {"queimadura", "Queimando!"},
        {"fumaca", "Perdeu o alvo!"},
        {"cegueira", "Cego!"},
        {"reanimado", "Reanimado!"},
    }};
    static constexpr Color OWN_DAMAGE = Color::from_rgba8(0xf0, 0x48, 0x48);
    static constexpr Color DAMAGE = Color::from_rgba8(0xe8, 0x3a, 0x3a);
    static constexpr Color MISS = Color::from_rgba8(0xd8, 0xd8, 0xdc);
    static constexpr Color DOT = Color::from_rgba8(0xf0, 0xa0, 0x40);
    static constexpr Color CRIT = Color::from_rgba8(0xe0, 0xa9, 0x3a);
    static constexpr Color CRIT_WORD = Color::from_rgba8(0xff, 0x7a, 0x3a);
    static constexpr Color STATUS = Color::from_rgba8(0xc8, 0x90, 0xe8);
    static constexpr Color OUTLINE = Color::from_rgba8(0x1b, 0x1a, 0x1f);
    static constexpr float SHAKE_CRIT = 3.0f;
    static constexpr float SHAKE = 1.5f;
    // Heights above the target's centre of its number, of "Crítico!" and of its statuses.
    static constexpr float NUMBER_RISE = 26.0f;
    static constexpr float CRIT_RISE = 40.0f;
    static constexpr float STATUS_RISE = 38.0f;
    // The longest an area hit waits for its explosion.
    static constexpr double MAX_BLAST_WAIT_S = 1.0;
    // Pushed values are cut to these before they drive timers and drawing: a blindness or
    // freeze of a minute, eight statuses, and damage of nine digits.
    static constexpr int64_t MAX_BLIND_MS = 60000;
    static constexpr int64_t MAX_FREEZE_MS = 60000;
    static constexpr size_t MAX_STATUSES = 8;
    static constexpr double MAX_DAMAGE = 999999999.0;
    // The longest a shot may be said to fly before its hit shows.
    static constexpr double MAX_FLIGHT_S = 5.0;
    // Blindness: fade in, the shortest hold, what the fades take off the hold, fade out.
    static constexpr double BLIND_IN_S = 0.15;
    static constexpr double BLIND_MIN_HOLD_S = 0.1;
    static constexpr double BLIND_FADES_S = 0.45;
    static constexpr double BLIND_OUT_S = 0.3;
    // The floating label: its least width, its start scale, its rise and its life.
    static constexpr float FLOAT_MIN_W = 40.0f;
    static constexpr float FLOAT_RISE = 18.0f;
    static constexpr double FLOAT_GROW_S = 0.16;
    static constexpr double FLOAT_DRIFT_S = 0.8;
    static constexpr double FLOAT_FADE_DELAY_S = 0.3;
    static constexpr double FLOAT_LIFE_S = 1.1;
    static constexpr int FLOAT_Z = 20;
    // The camera shake: four jolts and the way back.
    static constexpr int SHAKE_JOLTS = 4;
    static constexpr double SHAKE_JOLT_S = 0.03;
    static constexpr double SHAKE_BACK_S = 0.04;

    explicit CombatEvents(World& world);
    ~CombatEvents();

    // A pushed "HIT": the attacker's part at once, the hit after the flight.
    void on_hit(const Json& data);
    // The hit itself on the view, coming from the point `from` (actors-layer coordinates).
    void show_hit(Node2D* view, const Json& data, Vec2 from);
    // The blind veil over the own player for about `ms`.
    void blind(int64_t ms);
    // A short camera shake of up to `amount` px on each axis around the layout's offset.
    void shake(float amount);
    // A rising, fading label at the point of the actors layer; the text is shown as it is.
    void float_text(Vec2 pos, const std::string& text, Color color, bool big = false);

    // The veil hung now, or null.
    BlindVeil* veil() const;

  private:
    World& _world;
    BlindVeil* _veil = nullptr;
    std::weak_ptr<void> _veil_life;
    std::shared_ptr<Tween> _shake_tween;
};
