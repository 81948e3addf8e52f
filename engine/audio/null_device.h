#pragma once
#include "engine/audio/audio_device.h"

// Audio off: every voice is silent. Used when no output device can be opened.
class NullDevice : public AudioDevice {
  public:
    std::string name() const override { return "null"; }
    std::unique_ptr<AudioVoice> make_voice() override;
    void set_master_gain(double) override {}
    void update() override {}
};
