#include "engine/audio/openal_device.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cstdlib>

#include "engine/audio/openal_voice.h"

std::unique_ptr<OpenAlDevice> OpenAlDevice::open() {
    // Without a sound card the library writes a screenful of its own errors to stderr; the
    // audio server says in one line that sound is off instead. Someone who asked for the
    // library's log (ALSOFT_LOGLEVEL set) still gets it.
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    ALCdevice* dev = alcOpenDevice(nullptr);
    if (!dev) return nullptr;
    ALCcontext* ctx = alcCreateContext(dev, nullptr);
    if (!ctx || alcMakeContextCurrent(ctx) != ALC_TRUE) {
        if (ctx) alcDestroyContext(ctx);
        alcCloseDevice(dev);
        return nullptr;
    }
    std::unique_ptr<OpenAlDevice> d(new OpenAlDevice());
    d->_device = dev;
    d->_context = ctx;
    const ALCchar* name = alcGetString(dev, ALC_DEVICE_SPECIFIER);
    d->_name = name ? name : "openal";
    alListenerf(AL_GAIN, 1.0f);
    return d;
}

OpenAlDevice::~OpenAlDevice() {
    for (OpenAlVoice* v : _voices)
        v->detach();
    _voices.clear();
    alcMakeContextCurrent(nullptr);
    if (_context) alcDestroyContext(static_cast<ALCcontext*>(_context));
    if (_device) alcCloseDevice(static_cast<ALCdevice*>(_device));
}

std::unique_ptr<AudioVoice> OpenAlDevice::make_voice() {
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) return nullptr;
    std::array<ALuint, OpenAlVoice::BUFFERS> buffers{};
    alGenBuffers(OpenAlVoice::BUFFERS, buffers.data());
    if (alGetError() != AL_NO_ERROR) {
        alDeleteSources(1, &source);
        return nullptr;
    }
    // Sounds are not placed in space: the game sets the level itself.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    std::array<uint32_t, OpenAlVoice::BUFFERS> ids{};
    std::copy(buffers.begin(), buffers.end(), ids.begin());
    auto v = std::make_unique<OpenAlVoice>(this, source, ids);
    _voices.push_back(v.get());
    return v;
}

void OpenAlDevice::set_master_gain(double linear) {
    alListenerf(AL_GAIN, static_cast<float>(std::max(0.0, linear)));
}

void OpenAlDevice::update() {
    for (OpenAlVoice* v : _voices)
        v->pump();
}

void OpenAlDevice::_forget(OpenAlVoice* v) {
    std::erase(_voices, v);
}
