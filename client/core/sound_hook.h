#pragma once
#include <functional>
#include <string>

// Where core services play a named sound effect (not placed in the world, normal volume). The
// sound service installs its player here when it starts; until then nothing sounds.
class SoundHook {
  public:
    using Fn = std::function<void(const std::string& name)>;

    // Installs the player (nullptr removes it).
    static void set(Fn fn);
    // Plays the named effect through the installed player, if there is one.
    static void play(const std::string& name);
};
