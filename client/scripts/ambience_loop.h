#pragma once
#include <string>

#include "engine/audio/audio_player.h"

// A looping background player of the outdoor atmosphere. It carries the level `v` (0 to 1) that
// its owner fades, and starts at a random point of its stream the first time it is shown.
class AmbienceLoop : public AudioPlayer {
  public:
    explicit AmbienceLoop(std::string name) : AudioPlayer(std::move(name)) {}

    // The owner's level for this loop, 0 to 1; turned into dB through Ambience::db.
    double v = 0.0;

    void ready() override;
};
