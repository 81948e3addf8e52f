#pragma once
#include <cstddef>
#include <memory>
#include <span>

#include "engine/audio/audio_stream.h"

// A mono stream whose samples the game writes as it goes (synthesised effects). The buffer holds
// at most `buffer_s` seconds; a player drains it and waits (silent) when it runs dry. It never
// ends. Give it to one player at a time: all players share one buffer.
class GeneratedStream : public AudioStream {
  public:
    static constexpr int DEFAULT_RATE = 22050;

    explicit GeneratedStream(int rate = DEFAULT_RATE, double buffer_s = 0.5);

    // Room left in the buffer, in frames.
    int frames_available() const;
    // Appends one sample (-1 to 1, clamped); false when the buffer is full.
    bool push_frame(float sample);
    // Appends as many samples as fit; returns how many were taken.
    int push_frames(std::span<const float> samples);
    // Drops every sample not yet played.
    void clear();

    std::unique_ptr<AudioDecoder> open() const override;
    int rate() const override { return _rate; }
    int channels() const override { return 1; }
    double length_s() const override { return 0.0; }

  private:
    struct Ring;
    class Decoder;
    int _rate;
    std::shared_ptr<Ring> _ring;
};
