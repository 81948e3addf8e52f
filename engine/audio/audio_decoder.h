#pragma once
#include <cstdint>

// One reading position in an audio stream: hands out interleaved 16-bit frames in order.
// Decoders are made by AudioStream::open and used on the main thread only.
class AudioDecoder {
  public:
    virtual ~AudioDecoder() = default;

    // Reads up to `frames` frames into `out` (frames x channels samples); returns how many came.
    // 0 means the end, or for a generated stream that nothing is waiting yet.
    virtual int read(int16_t* out, int frames) = 0;
    // Whether no more frames will come until the next seek.
    virtual bool at_end() const = 0;
    // Moves to `seconds` from the start (clamped to the stream); false when it cannot.
    virtual bool seek(double seconds) = 0;
};
