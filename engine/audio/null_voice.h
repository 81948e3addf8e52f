#pragma once
#include "engine/audio/audio_voice.h"

// A voice that makes no sound: a stream that ends is over at once, one that loops or has no end
// counts as playing until stopped.
class NullVoice : public AudioVoice {
  public:
    void play(std::shared_ptr<AudioStream> stream, double from_s) override;
    void stop() override { _playing = false; }
    void set_paused(bool) override {}
    void set_gain(double) override {}
    void set_pitch(double) override {}
    bool is_playing() const override { return _playing; }
    double position_s() const override { return _from_s; }

  private:
    bool _playing = false;
    double _from_s = 0.0;
};
