#pragma once
#include <memory>
#include <string_view>

#include "client/scripts/ambience_loop.h"

// Background sound of the outdoor atmosphere: looping players that the atmosphere fades in and
// out, and one-shot sounds such as thunder, all at the effects volume.
class Ambience {
  public:
    // Ambience level at full volume.
    static constexpr double BASE_DB = -9.0;
    static constexpr std::string_view DIR = "client/assets/audio/ambience/";

    // A silent looping player of the file `name` for the caller to add under its own node and
    // fade through db(); nullptr when the file is missing.
    static std::unique_ptr<AmbienceLoop> loop_player(std::string_view name);
    // The ambience level for the caller's level v (0 to 1) at the effects volume.
    static double db(double v);
    // Plays the file `name` once at db(v) + 4 dB under the application's root.
    static void one_shot(std::string_view name, double v = 1.0);
};
