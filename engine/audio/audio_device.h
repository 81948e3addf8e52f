#pragma once
#include <memory>
#include <string>

#include "engine/audio/audio_voice.h"

// The sound output behind every player: the real output, the null output (audio off) or a
// recording for tests. Owned by AudioServer.
class AudioDevice {
  public:
    virtual ~AudioDevice() = default;

    // A short description for logs.
    virtual std::string name() const = 0;
    // A new voice, or nullptr when the device has no room for one.
    virtual std::unique_ptr<AudioVoice> make_voice() = 0;
    // Linear gain of the whole output (0 mutes everything while it goes on playing).
    virtual void set_master_gain(double linear) = 0;
    // One frame's work: keeps streams fed and notes the voices that have played out.
    virtual void update() = 0;
};
