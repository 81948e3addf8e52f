/*
 * Lets the program feed sound sample by sample: pushes fill a fixed ring and decoders drain it.
 * Stream and decoders share the ring, so it lives as long as any of them. It has no lock, so
 * pushing and reading belong on one thread.
 */
#include "engine/audio/generated_stream.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

int16_t to_pcm(float v) {
    // Clamping would let NaN through, so it becomes silence first, as do infinities.
    if (!std::isfinite(v)) v = 0.0f;
    v = std::clamp(v, -1.0f, 1.0f);
    return static_cast<int16_t>(std::lround(v * 32767.0f));
}

}  // namespace

// Samples waiting to be played, in a fixed ring.
struct GeneratedStream::Ring {
    std::vector<int16_t> data;
    size_t head = 0;
    size_t size = 0;
};

GeneratedStream::GeneratedStream(int rate, double buffer_s)
    : _rate(std::clamp(rate, 1000, 192000)), _ring(std::make_shared<Ring>()) {
    // The ring holds at least one slot, which the modulo steps need. A non-finite length means 0.5
    // s: 22050 frames at 44100.
    const double secs = std::isfinite(buffer_s) ? std::clamp(buffer_s, 0.01, 10.0) : 0.5;
    _ring->data.resize(static_cast<size_t>(std::max(1.0, std::ceil(secs * _rate))));
}

int GeneratedStream::frames_available() const {
    return static_cast<int>(_ring->data.size() - _ring->size);
}

bool GeneratedStream::push_frame(float sample) {
    Ring& r = *_ring;
    if (r.size >= r.data.size()) return false;
    // With 4 slots, head 3 and size 2, slots 3 and 0 are taken and the sample goes to (3 + 2) % 4
    // = 1.
    r.data[(r.head + r.size) % r.data.size()] = to_pcm(sample);
    ++r.size;
    return true;
}

int GeneratedStream::push_frames(std::span<const float> samples) {
    int n = 0;
    for (float s : samples) {
        // Stops at a full ring; the caller must offer the samples after the first n again.
        if (!push_frame(s)) break;
        ++n;
    }
    return n;
}

void GeneratedStream::clear() {
    _ring->head = 0;
    _ring->size = 0;
}

// Drains the shared ring; never at its end.
class GeneratedStream::Decoder : public AudioDecoder {
  public:
    explicit Decoder(std::shared_ptr<Ring> ring) : _ring(std::move(ring)) {}

    int read(int16_t* out, int frames) override {
        Ring& r = *_ring;
        const size_t n = std::min(r.size, static_cast<size_t>(std::max(0, frames)));
        for (size_t i = 0; i < n; ++i) {
            out[i] = r.data[r.head];
            // Reading consumes: with two decoders open, each sample reaches just one of them.
            r.head = (r.head + 1) % r.data.size();
        }
        r.size -= n;
        return static_cast<int>(n);
    }
    bool at_end() const override { return false; }
    bool seek(double) override { return false; }

  private:
    std::shared_ptr<Ring> _ring;
};

std::unique_ptr<AudioDecoder> GeneratedStream::open() const {
    return std::make_unique<Decoder>(_ring);
}
