#pragma once
#include <memory>
#include <string>

#include "engine/audio/audio_decoder.h"

// Sound data that players play: a decoded file or a generated source. One stream may be given to
// many players at once; each play opens a reading position of its own.
class AudioStream {
  public:
    virtual ~AudioStream() = default;

    // A new reading position at the start, or nullptr when the data cannot be read.
    virtual std::unique_ptr<AudioDecoder> open() const = 0;
    // Frames per second.
    virtual int rate() const = 0;
    // 1 (mono) or 2 (stereo).
    virtual int channels() const = 0;
    // Length in seconds; 0 for a stream without an end.
    virtual double length_s() const = 0;

    // A looping stream starts again from the beginning when it reaches its end.
    void set_loop(bool on) { _loop = on; }
    bool loop() const { return _loop; }
    // What the stream was made from (a file path), for logs and tests.
    const std::string& name() const { return _name; }
    void set_name(std::string name) { _name = std::move(name); }

  private:
    bool _loop = false;
    std::string _name;
};
