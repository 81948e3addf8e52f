/*
 * Hands out silent voices and keeps no track of them.
 */
#include "engine/audio/null_device.h"

#include "engine/audio/null_voice.h"

std::unique_ptr<AudioVoice> NullDevice::make_voice() {
    return std::make_unique<NullVoice>();
}
