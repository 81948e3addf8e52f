/*
 * Unpacks gzip data held in memory, under a hard limit on the output size. The input is checked
 * for the gzip marker, then a loop grows the output one chunk at a time until the last member
 * ends, the limit is passed or zlib reports an error. The file variant reads a bounded number of
 * bytes and hands them to the same loop.
 */
#include "engine/io/gzip.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdint>

#include "engine/core/log.h"
#include "engine/io/vfs.h"

namespace {
constexpr size_t CHUNK = 64u * 1024u;

bool is_gzip_start(const unsigned char* p, size_t n) {
    return n >= 2 && p[0] == 0x1f && p[1] == 0x8b;
}
}  // namespace

std::optional<std::string> Gzip::inflate(std::string_view gz, size_t max_bytes) {
    const auto* in = reinterpret_cast<const unsigned char*>(gz.data());
    if (!is_gzip_start(in, gz.size())) {
        Log::warn("Gzip: not gzip data");
        return std::nullopt;
    }
    // zlib counts its input in a uInt, so a longer buffer would be truncated by the cast below.
    if (gz.size() > UINT_MAX) {
        Log::warn("Gzip: input too large");
        return std::nullopt;
    }
    // Keeps max_bytes + 1 from wrapping round to zero.
    max_bytes = std::min(max_bytes, SIZE_MAX / 2);
    z_stream zs{};
    // Adding 16 to the window bits makes zlib accept the gzip wrapper only.
    if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK) return std::nullopt;
    zs.next_in = const_cast<unsigned char*>(in);
    zs.avail_in = static_cast<uInt>(gz.size());
    std::string out;
    bool ok = false;
    while (true) {
        if (out.size() >= max_bytes + 1) {
            Log::warn("Gzip: output larger than " + std::to_string(max_bytes) + " bytes");
            break;
        }
        // One byte beyond the limit is allowed so that excess can be seen. With a limit of 100,
        // the room is 101: ending at 100 passes, ending at 101 is refused.
        const size_t room = std::min(CHUNK, max_bytes + 1 - out.size());
        const size_t before = out.size();
        out.resize(before + room);
        zs.next_out = reinterpret_cast<unsigned char*>(out.data() + before);
        zs.avail_out = static_cast<uInt>(room);
        const int rc = ::inflate(&zs, Z_NO_FLUSH);
        // Drops the part of the chunk that zlib did not fill.
        out.resize(before + (room - zs.avail_out));
        if (rc == Z_STREAM_END) {
            if (zs.avail_in == 0) {
                ok = out.size() <= max_bytes;
                if (!ok)
                    Log::warn("Gzip: output larger than " + std::to_string(max_bytes) + " bytes");
                break;
            }
            // Another member follows; anything else after the end is damage.
            if (!is_gzip_start(zs.next_in, zs.avail_in) || inflateReset(&zs) != Z_OK) {
                Log::warn("Gzip: unexpected bytes after the end of the stream");
                break;
            }
            continue;
        }
        if (rc == Z_OK) continue;
        // With room left for output, a buffer error means the input ran out mid-stream.
        Log::warn(rc == Z_BUF_ERROR ? "Gzip: data cut short" : "Gzip: damaged data");
        break;
    }
    inflateEnd(&zs);
    if (!ok) return std::nullopt;
    return out;
}

std::optional<std::string> Gzip::inflate_file(const std::filesystem::path& file, size_t max_bytes) {
    // A compressed file is rarely larger than what it holds; this bounds the read.
    const size_t cap = max_bytes + max_bytes / 8 + 4096;
    auto bytes = Vfs::read_file(file, cap);
    if (!bytes) return std::nullopt;
    return inflate(*bytes, max_bytes);
}
