/*
 * Decodes Ogg Vorbis held in memory through vorbisfile, which reaches the bytes by the callbacks
 * defined here. from_bytes opens the data once to check it and to note rate, channels and length;
 * open then makes a new decoder for each playback. The decoders share the same constant bytes but
 * each has its own read position, so several can play one stream at once.
 */
#include "engine/audio/ogg_stream.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

#include "engine/io/vfs.h"

namespace {

// A read position over bytes in memory, for the decoder's callbacks.
struct MemorySource {
    std::shared_ptr<const std::string> bytes;
    size_t pos = 0;
};

size_t mem_read(void* out, size_t size, size_t count, void* src) {
    auto* m = static_cast<MemorySource*>(src);
    if (size == 0 || count == 0) return 0;
    // Cannot wrap: mem_seek and this function both keep pos within 0 to the size.
    const size_t left = m->bytes->size() - m->pos;
    // Whole items only: with 10 bytes left, a size of 4 and a count of 5, n is 2 and 8 bytes are
    // copied.
    const size_t n = std::min(count, left / size);
    std::memcpy(out, m->bytes->data() + m->pos, n * size);
    m->pos += n * size;
    return n;
}

int mem_seek(void* src, ogg_int64_t offset, int whence) {
    auto* m = static_cast<MemorySource*>(src);
    const auto size = static_cast<ogg_int64_t>(m->bytes->size());
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR)
        base = static_cast<ogg_int64_t>(m->pos);
    else if (whence == SEEK_END)
        base = size;
    else if (whence != SEEK_SET)
        return -1;
    const ogg_int64_t to = base + offset;
    // The end itself is a valid target; a refused seek leaves pos as it was.
    if (to < 0 || to > size) return -1;
    m->pos = static_cast<size_t>(to);
    return 0;
}

long mem_tell(void* src) {
    return static_cast<long>(static_cast<MemorySource*>(src)->pos);
}

// There is no close callback because the shared pointer in MemorySource owns the bytes.
constexpr ov_callbacks MEMORY_CALLBACKS = {mem_read, mem_seek, nullptr, mem_tell};

// An open Vorbis file over memory; closes itself.
struct OpenFile {
    // vf keeps the address of src, so an OpenFile must stay where it was built; that is why
    // copying is deleted.
    MemorySource src;
    OggVorbis_File vf{};
    bool ok = false;

    explicit OpenFile(std::shared_ptr<const std::string> bytes) : src{std::move(bytes), 0} {
        ok = ov_open_callbacks(&src, &vf, nullptr, 0, MEMORY_CALLBACKS) == 0;
    }
    ~OpenFile() {
        if (ok) ov_clear(&vf);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
};

class OggDecoder : public AudioDecoder {
  public:
    OggDecoder(std::shared_ptr<const std::string> bytes, int rate, int channels)
        : _file(std::move(bytes)), _rate(rate), _channels(channels) {}

    bool ok() const { return _file.ok; }

    int read(int16_t* out, int frames) override {
        if (_end || frames <= 0) return 0;
        int got = 0;
        // A bounded number of calls: a damaged file that keeps answering with holes ends here.
        for (int tries = 0; got < frames && tries < 64; ++tries) {
            int section = 0;
            // Two bytes per sample: 100 missing stereo frames ask for 400 bytes.
            const int want_bytes = (frames - got) * _channels * 2;
            char* dst = reinterpret_cast<char*>(out + static_cast<size_t>(got) * _channels);
            // Asks for little-endian, 16-bit, signed samples. One call may return far less than
            // requested, hence the loop.
            const long n = ov_read(&_file.vf, dst, want_bytes, 0, 2, 1, &section);
            if (n == OV_HOLE) continue;
            if (n <= 0) {
                _end = true;
                break;
            }
            // A chained file whose later part changes its format is cut there.
            const vorbis_info* vi = ov_info(&_file.vf, section);
            // got has not moved yet, so the block in the new format is not counted in the result.
            if (!vi || vi->channels != _channels || vi->rate != _rate) {
                _end = true;
                break;
            }
            got += static_cast<int>(n / (2 * _channels));
        }
        // May be short, even 0, without _end being set, when the tries run out; callers tell the
        // two cases apart by at_end.
        return got;
    }

    bool at_end() const override { return _end; }

    bool seek(double seconds) override {
        if (!ov_seekable(&_file.vf)) return false;
        const ogg_int64_t total = ov_pcm_total(&_file.vf, -1);
        // At 44100 Hz, 1.5 seconds is frame 66150. Negative times go to the start, times past the
        // end to the end.
        ogg_int64_t frame = static_cast<ogg_int64_t>(std::max(0.0, seconds) * _rate);
        if (total >= 0) frame = std::min(frame, total);
        if (ov_pcm_seek(&_file.vf, frame) != 0) return false;
        // Cleared only after a successful seek, so a loop can restart a decoder that has finished.
        _end = false;
        return true;
    }

  private:
    mutable OpenFile _file;
    int _rate;
    int _channels;
    bool _end = false;
};

}  // namespace

std::shared_ptr<OggStream> OggStream::from_bytes(std::string bytes, std::string name) {
    if (bytes.empty() || bytes.size() > MAX_BYTES) return nullptr;
    auto shared = std::make_shared<const std::string>(std::move(bytes));
    OpenFile f(shared);
    if (!f.ok) return nullptr;
    // vi points into f and is valid only while f is open.
    const vorbis_info* vi = ov_info(&f.vf, -1);
    if (!vi || vi->channels < 1 || vi->channels > 2 || vi->rate < 1000 || vi->rate > 192000)
        return nullptr;
    std::shared_ptr<OggStream> s(new OggStream());
    s->_bytes = shared;
    s->_rate = static_cast<int>(vi->rate);
    s->_channels = vi->channels;
    const double t = ov_time_total(&f.vf, -1);
    // A negative error code becomes 0.0, which the voices take as no known length.
    s->_length_s = t > 0 ? t : 0.0;
    s->set_name(std::move(name));
    return s;
}

std::shared_ptr<OggStream> OggStream::load(std::string_view data_path) {
    auto bytes = Vfs::instance().read_data(data_path);
    if (!bytes) return nullptr;
    return from_bytes(std::move(*bytes), std::string(data_path));
}

std::unique_ptr<AudioDecoder> OggStream::open() const {
    auto d = std::make_unique<OggDecoder>(_bytes, _rate, _channels);
    if (!d->ok()) return nullptr;
    return d;
}
