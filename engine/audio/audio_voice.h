#pragma once
#include <memory>

#include "engine/audio/audio_stream.h"

// One sound output of a device: plays one stream at a time with a gain and a pitch factor.
// Made by AudioDevice::make_voice; must not outlive its device.
class AudioVoice {
  public:
    virtual ~AudioVoice() = default;

    // Starts the stream from `from_s` seconds, cutting off whatever played before.
    virtual void play(std::shared_ptr<AudioStream> stream, double from_s) = 0;
    // Falls silent and forgets the stream.
    virtual void stop() = 0;
    // Holds or resumes the playback where it is.
    virtual void set_paused(bool paused) = 0;
    // Linear gain (1 is the stream's own level).
    virtual void set_gain(double linear) = 0;
    // Playback speed and pitch factor (1 is unchanged).
    virtual void set_pitch(double factor) = 0;
    // True from play until stop, or until a stream that does not loop has played out.
    virtual bool is_playing() const = 0;
    // Seconds from the start of the stream of what is heard now.
    virtual double position_s() const = 0;
};
