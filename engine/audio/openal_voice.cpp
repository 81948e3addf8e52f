/*
 * Streams decoded sound to one OpenAL source through six buffers of about a tenth of a second
 * each. play opens a decoder and fills the queue; pump, called from the device's update, takes
 * back played buffers, refills them, and restarts or ends the voice. A buffer is either in _free
 * or queued on the source, and _queued_starts holds one entry per queued buffer, oldest first.
 * Once detach has cleared _device, the source is not touched again.
 */
#include "engine/audio/openal_voice.h"

#include <AL/al.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/openal_device.h"

OpenAlVoice::OpenAlVoice(OpenAlDevice* device, uint32_t source,
                         const std::array<uint32_t, BUFFERS>& buffers)
    : _device(device), _source(source), _buffers(buffers), _free(buffers.begin(), buffers.end()) {}

OpenAlVoice::~OpenAlVoice() {
    // A null device means detach has already deleted the source and buffers.
    if (!_device) return;
    alSourceStop(_source);
    alSourcei(_source, AL_BUFFER, 0);
    alDeleteSources(1, &_source);
    alDeleteBuffers(BUFFERS, _buffers.data());
    _device->_forget(this);
}

// Does not call _forget: the device is walking its voice list when it calls this, and erasing from
// the list would break that loop.
void OpenAlVoice::detach() {
    if (!_device) return;
    alSourceStop(_source);
    alSourcei(_source, AL_BUFFER, 0);
    alDeleteSources(1, &_source);
    alDeleteBuffers(BUFFERS, _buffers.data());
    _device = nullptr;
    _active = false;
    _decoder.reset();
    _stream.reset();
}

void OpenAlVoice::_unqueue_all() {
    alSourceStop(_source);
    // Releases the whole queue at once, which OpenAL allows only on a stopped source. Buffers
    // still attached could not be refilled or deleted.
    alSourcei(_source, AL_BUFFER, 0);
    _free.assign(_buffers.begin(), _buffers.end());
    _queued_starts.clear();
}

void OpenAlVoice::play(std::shared_ptr<AudioStream> stream, double from_s) {
    if (!_device) return;
    _unqueue_all();
    _active = false;
    _eos = false;
    _stream = std::move(stream);
    _decoder = _stream ? _stream->open() : nullptr;
    if (!_decoder) {
        _stream.reset();
        return;
    }
    _read_frame = 0;
    // When the decoder cannot seek, playback starts at the beginning and _read_frame stays 0 to
    // match.
    if (from_s > 0.0 && std::isfinite(from_s) && _decoder->seek(from_s))
        _read_frame = static_cast<int64_t>(from_s * _stream->rate());
    // A tenth of a second: 44100 Hz stereo gives 4410 * 2 = 8820 samples. The minimum of 1 keeps
    // the chunk from being empty at rates below 10.
    _scratch.assign(static_cast<size_t>(std::max(1, _stream->rate() / 10) * _stream->channels()),
                    0);
    _active = true;
    _fill();
    // The pause outlasts a change of stream: the queue is filled but stays silent until
    // set_paused(false).
    if (!_paused && !_queued_starts.empty()) alSourcePlay(_source);
}

void OpenAlVoice::stop() {
    if (!_device) return;
    _unqueue_all();
    _active = false;
    _decoder.reset();
    _stream.reset();
}

void OpenAlVoice::set_paused(bool paused) {
    if (paused == _paused) return;
    _paused = paused;
    if (!_device || !_active) return;
    if (paused) {
        alSourcePause(_source);
    } else if (!_queued_starts.empty()) {
        alSourcePlay(_source);
    }
}

void OpenAlVoice::set_gain(double linear) {
    if (!_device) return;
    alSourcef(_source, AL_GAIN, static_cast<float>(std::max(0.0, linear)));
}

void OpenAlVoice::set_pitch(double factor) {
    if (!_device) return;
    alSourcef(_source, AL_PITCH, static_cast<float>(std::clamp(factor, 0.01, 16.0)));
}

double OpenAlVoice::position_s() const {
    if (!_device || !_active || !_stream || _queued_starts.empty()) return 0.0;
    ALint offset = 0;
    alGetSourcei(_source, AL_SAMPLE_OFFSET, &offset);
    // The offset counts from the oldest buffer still queued. With a start of 8820, an offset of
    // 2205 and a rate of 22050, the position is 0.5 s.
    double secs = static_cast<double>(_queued_starts.front() + offset) / _stream->rate();
    const double len = _stream->length_s();
    // The queue can run across a loop point, so 2.1 s in a 2 s stream is reported as 0.1 s.
    return len > 0.0 && secs > len ? std::fmod(secs, len) : secs;
}

int OpenAlVoice::_read_chunk() {
    const int channels = _stream->channels();
    const int want = static_cast<int>(_scratch.size()) / channels;
    int got = 0;
    bool looped_empty = false;
    while (got < want) {
        const int n =
            _decoder->read(_scratch.data() + static_cast<size_t>(got) * channels, want - got);
        got += n;
        _read_frame += n;
        if (n > 0) looped_empty = false;
        // A short read without an end means the stream has run dry for now; what was read is used
        // and _eos stays false.
        if (got >= want || !_decoder->at_end()) break;
        // A looping stream starts over; one that yields nothing after a restart is empty.
        if (!_stream->loop() || looped_empty || !_decoder->seek(0.0)) {
            _eos = true;
            break;
        }
        // Cleared by the next read that yields frames. Two ends in a row with nothing between them
        // stop the loop, which would otherwise spin forever.
        looped_empty = true;
        _read_frame = 0;
    }
    return got;
}

void OpenAlVoice::_fill() {
    while (!_free.empty() && !_eos) {
        const int64_t start = _read_frame;
        const int frames = _read_chunk();
        // With _eos still false the voice stays active, and a later pump tries again.
        if (frames <= 0) break;
        const ALuint buf = _free.back();
        _free.pop_back();
        const ALenum format = _stream->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
        alBufferData(buf, format, _scratch.data(),
                     static_cast<ALsizei>(frames * _stream->channels() * sizeof(int16_t)),
                     _stream->rate());
        alSourceQueueBuffers(_source, 1, &buf);
        _queued_starts.push_back(start);
    }
}

void OpenAlVoice::pump() {
    if (!_device || !_active) return;
    ALint processed = 0;
    alGetSourcei(_source, AL_BUFFERS_PROCESSED, &processed);
    for (; processed > 0; --processed) {
        ALuint buf = 0;
        alSourceUnqueueBuffers(_source, 1, &buf);
        _free.push_back(buf);
        // OpenAL gives buffers back oldest first, so the front entry belongs to this one.
        if (!_queued_starts.empty()) _queued_starts.pop_front();
    }
    _fill();
    ALint state = 0;
    alGetSourcei(_source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING || state == AL_PAUSED) return;
    if (!_queued_starts.empty()) {
        // The queue ran dry during a long frame: carry on.
        if (!_paused) alSourcePlay(_source);
    } else if (_eos) {
        // _eos is set when the last data is read, but the voice ends only here, after the queue
        // has played out.
        _active = false;
        _decoder.reset();
        _stream.reset();
    }
}
