/*
 * Settles at the start whether a soundless voice counts as playing.
 */
#include "engine/audio/null_voice.h"

void NullVoice::play(std::shared_ptr<AudioStream> stream, double from_s) {
    _playing = stream && (stream->loop() || stream->length_s() <= 0.0);
    _from_s = _playing ? from_s : 0.0;
}
