#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "engine/core/color.h"
#include "engine/core/vec2.h"
#include "engine/io/json.h"

class World;

// How the world screen shows a boss at work: the telegraph of a coming skill (the boss roars,
// names its skill, lunges, and marks the floor where it will strike; the marks are filed per
// boss so that a cancel removes them), and the skill itself, whose sound and shake wait for the
// seconds the effect answers.
class BossEvents {
  public:
    static constexpr Color NAME_TEXT = Color::from_rgba8(0xff, 0x7a, 0x3a);
    static constexpr float NAME_RISE = 44.0f;
    static constexpr float SHAKE = 3.5f;
    static constexpr int64_t DEFAULT_MS = 1000;
    // The longest a pushed telegraph or ground effect is believed.
    static constexpr int64_t MAX_MS = 30000;

    static constexpr std::array<std::pair<std::string_view, std::string_view>, 19> SOUNDS{{
        {"mordida_pesada", "beast"},
        {"rajada_bolhas", "slime"},
        {"nuvem_toxica", "slime"},
        {"explosao_escuridao", "alien"},
        {"pisada_forte", "explosion_big"},
        {"onda_foice", "alien"},
        {"chuva_acida", "slime"},
        {"investida_venenosa", "bug"},
        {"teia", "spit"},
        {"pele_pedra", "shield"},
        {"desabamento", "explosion_big"},
        {"prensa_hidraulica", "robot"},
        {"broca_perfurante", "explosion_big"},
        {"rajada_fuzil", "shot_heavy"},
        {"granadas_nevoa", "gas"},
        {"investida_escudo", "shield"},
        {"tres_sopros", "roar"},
        {"fenda_outro_lado", "alien"},
        {"bote_sombras", "teleport"},
    }};

    using SoundFn = std::function<void(std::string_view, std::optional<Vec2>, double)>;

    explicit BossEvents(World& world);

    // The sound a skill lands with ("explosion" for any other).
    static std::string_view sound_of(std::string_view skill);

    // "ABILITY_FX" with "warn": the boss's telegraph.
    void on_warn(const Json& data);
    // "ABILITY_FX" with "boss": the skill lands; returns its flight time in seconds.
    double on_skill(const Json& data);

    // Where sounds go (the sound player unless a test listens).
    SoundFn sound;

  private:
    World& _world;
};
