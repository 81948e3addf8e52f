#pragma once
#include <string>

// Makes small Ogg Vorbis files for tests: a sine tone of a given length.
class OggMaker {
  public:
    // The bytes of an Ogg Vorbis file holding `seconds` of a sine tone.
    static std::string tone(double seconds, int rate = 22050, int channels = 1,
                            double freq = 440.0);
};
