#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/vec2.h"
#include "engine/io/json.h"

// Every sound of the client: short effects on a pool of voices, quieter with distance from the
// listener; one music track at a time with cross-fades; the music of a zone; the player's audio
// settings ("audio.cfg"); and the tables that name the sounds of weapons, abilities and
// creatures. Class-level only: its players live under the application's root, so sound and
// music carry on across every change of screen, and keep playing while the game is paused.
class Sound {
  public:
    static constexpr int VOICES = 12;
    // Hearing distance of placed sounds, in tiles.
    static constexpr double HEAR_TILES = 14.0;
    // Music level at full volume.
    static constexpr double MUSIC_DB = -12.0;
    static constexpr std::string_view SFX_DIR = "client/assets/audio/sfx/";
    static constexpr std::string_view MUSIC_DIR = "client/assets/audio/music/";
    // The per-user settings file.
    static constexpr std::string_view CFG = "audio.cfg";

    // Where placed sounds are heard from, in world pixels; none until a world sets it.
    static inline std::optional<Vec2> listener;

    // Plays a variant of the effect `name`, `db` louder, its pitch off by up to
    // +-`pitch_jitter`; a sound placed `at` a world position is quieter with its distance from
    // the listener and not played beyond hearing range. The same name is not started twice
    // within 60 ms.
    static void play(std::string_view name, std::optional<Vec2> at = std::nullopt, double db = 0.0,
                     double pitch_jitter = 0.08);
    // Cross-fades to the track `name` over 1.5 s; "" fades the music out. Asking for the
    // current track changes nothing.
    static void music(std::string_view name);
    // The track of a zone map record ("id", "biome", "light").
    static std::string music_for_map(const Json& map);

    // The current settings, 0 to 1.
    static double sfx_volume();
    static double music_volume();
    static bool muted();
    // Stores both volumes (clamped to 0 to 1), saves them and sets the playing track to the new
    // level at once.
    static void set_volumes(double sfx, double music_v);
    // Mutes or unmutes the whole output and saves.
    static void set_muted(bool on);

    // The sound name of an attack with a weapon of this family.
    static std::string weapon_sound(std::string_view family);
    // The sound name of an ability, or "" when it has none.
    static std::string ability_sound(std::string_view id);
    // The sound name of a creature's voice from its definition.
    static std::string creature_voice(const Json& def);

    // Forgets every class-level state: settings unread, no players, nothing loaded (tests).
    static void reset();
};
