#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "engine/audio/audio_stream.h"

// An Ogg Vorbis file held in memory (mono or stereo), decoded while it plays.
class OggStream : public AudioStream {
  public:
    static constexpr size_t MAX_BYTES = 64u * 1024u * 1024u;

    // The stream of Ogg Vorbis bytes, or nullptr when they are not a readable mono or stereo
    // Ogg Vorbis file (or are larger than MAX_BYTES).
    static std::shared_ptr<OggStream> from_bytes(std::string bytes, std::string name = "");
    // The stream of a file of the data root, or nullptr when it is missing or unreadable.
    static std::shared_ptr<OggStream> load(std::string_view data_path);

    std::unique_ptr<AudioDecoder> open() const override;
    int rate() const override { return _rate; }
    int channels() const override { return _channels; }
    double length_s() const override { return _length_s; }

  private:
    OggStream() = default;
    std::shared_ptr<const std::string> _bytes;
    int _rate = 0;
    int _channels = 0;
    double _length_s = 0.0;
};
