/*
 * Starts playback at a random offset, or at 0 when the stream lasts half a second or less.
 */
#include "client/scripts/ambience_loop.h"

#include "engine/core/random.h"

void AmbienceLoop::ready() {
    const double span = stream() ? stream()->length_s() - 0.5 : 0.0;
    play(span > 0.0 ? Random::shared().range(0.0, span) : 0.0);
}
