/*
 * Serves the entries of a zip archive by normalised path. Opening runs in a fixed order: the raw
 * central directory is checked, a duplicate descriptor goes to libzip, and then an index from path
 * to entry number is built; one refused entry drops the whole pack. The index does not change
 * after that, so contains() and paths() need no lock. read() holds the mutex, because all reads
 * share one libzip handle.
 */
#include "engine/io/zip_pack.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>

#include "engine/core/log.h"
#include "engine/io/vfs.h"

// Stricter than Vfs::normalize(): "a/../b" is refused although it stays inside the pack. Whole
// parts are compared, so a name such as "a..b" passes.
bool ZipPack::entry_name_ok(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    if (name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos) {
        return false;
    }
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

namespace {

// Reads n bytes, at most 4, with the lowest byte first. It runs from the last byte down: 34 12
// (hex) gives 0x12, then 0x1234.
uint32_t le(const unsigned char* p, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

uint64_t le64(const unsigned char* p) {
    return uint64_t(le(p, 4)) | (uint64_t(le(p + 4, 4)) << 32);
}

// All n bytes or false; the end of the file counts as a failure. pread() leaves the descriptor's
// offset where it was.
bool read_at(int fd, uint64_t at, unsigned char* out, size_t n) {
    size_t got = 0;
    while (got < n) {
        const ssize_t r = ::pread(fd, out + got, n - got, static_cast<off_t>(at + got));
        if (r <= 0) return false;
        got += static_cast<size_t>(r);
    }
    return true;
}

}  // namespace

bool ZipPack::stored_names_ok(int fd, uint64_t size) {
    constexpr uint64_t EOCD = 22;
    if (size < EOCD) return false;
    // The end record lies within the last 64 KiB of comment and its own 22 bytes.
    const uint64_t tail = std::min<uint64_t>(size, EOCD + 0xFFFF);
    std::vector<unsigned char> buf(static_cast<size_t>(tail));
    if (!read_at(fd, size - tail, buf.data(), buf.size())) return false;
    // The decrement in the loop condition makes buf.size() - 22 the first offset tried, the last
    // one with room for a full record. A 22-byte file starts at 1 and tries offset 0 only. Going
    // backwards finds the signature nearest the end of the file.
    size_t e = buf.size() - EOCD + 1;
    bool found = false;
    while (e-- > 0) {
        if (le(&buf[e], 4) == 0x06054b50) {
            found = true;
            break;
        }
    }
    if (!found) return false;
    uint64_t entries = le(&buf[e + 10], 2);
    uint64_t cd_size = le(&buf[e + 12], 4);
    uint64_t cd_at = le(&buf[e + 16], 4);
    // A field filled with ones says that the real value did not fit and stands in the Zip64
    // record.
    if (entries == 0xFFFF || cd_size == 0xFFFFFFFF || cd_at == 0xFFFFFFFF) {
        // Zip64: the locator sits just before the end record and points at the larger one.
        const uint64_t eocd_at = size - tail + e;
        unsigned char loc[20];
        unsigned char rec[56];
        if (eocd_at < 20 || !read_at(fd, eocd_at - 20, loc, sizeof loc) || le(loc, 4) != 0x07064b50)
            return false;
        const uint64_t rec_at = le64(loc + 8);
        // The order matters: once rec_at <= size is known, the unsigned subtraction cannot wrap
        // round.
        if (rec_at > size || size - rec_at < sizeof rec || !read_at(fd, rec_at, rec, sizeof rec) ||
            le(rec, 4) != 0x06064b50)
            return false;
        entries = le64(rec + 32);
        cd_size = le64(rec + 40);
        cd_at = le64(rec + 48);
    }
    // Compared by subtraction, since cd_at + cd_size could overflow with 64-bit values. The limits
    // come before the allocation, so the file's own figures cannot ask for a huge buffer.
    if (cd_at > size || cd_size > size - cd_at || entries > MAX_ENTRIES ||
        cd_size > MAX_DIRECTORY_BYTES)
        return false;
    std::vector<unsigned char> cd(static_cast<size_t>(cd_size));
    if (!read_at(fd, cd_at, cd.data(), cd.size())) return false;
    size_t at = 0;
    for (uint64_t i = 0; i < entries; ++i) {
        // The fixed part of a directory record is 46 bytes, followed by name, extra field and
        // comment, whose lengths are at 28, 30 and 32. A record with a 10-byte name and nothing
        // else moves on by 56. at never passes cd.size(), which keeps the subtractions valid.
        if (cd.size() - at < 46 || le(&cd[at], 4) != 0x02014b50) return false;
        const size_t name_len = le(&cd[at + 28], 2);
        const size_t rest = name_len + le(&cd[at + 30], 2) + le(&cd[at + 32], 2);
        if (cd.size() - at - 46 < rest) return false;
        const unsigned char* name = &cd[at + 46];
        if (std::find(name, name + name_len, '\0') != name + name_len) return false;
        at += 46 + rest;
    }
    return true;
}

std::shared_ptr<ZipPack> ZipPack::open(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        Log::error("ZipPack: cannot open " + file.string());
        return nullptr;
    }
    // open_fd() works on a duplicate, so this descriptor is closed here whether or not a pack came
    // back.
    auto pack = open_fd(fd, file.string());
    ::close(fd);
    return pack;
}

std::shared_ptr<ZipPack> ZipPack::open_fd(int fd, const std::string& name) {
    const std::filesystem::path file(name);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        Log::error("ZipPack: " + name + " is not a plain file");
        return nullptr;
    }
    if (!stored_names_ok(fd, static_cast<uint64_t>(st.st_size))) {
        Log::error("ZipPack: " + name +
                   " refused: its directory is unreadable or a name holds NUL");
        return nullptr;
    }
    // libzip owns the descriptor it is given and reads from its current offset.
    const int own = ::dup(fd);
    // A duplicate shares its file offset with the original, so this rewind moves the caller's
    // descriptor too.
    if (own < 0 || ::lseek(own, 0, SEEK_SET) != 0) {
        if (own >= 0) ::close(own);
        Log::error("ZipPack: cannot open " + name);
        return nullptr;
    }
    int err = 0;
    zip_t* z = zip_fdopen(own, ZIP_RDONLY, &err);
    if (!z) {
        // libzip has closed the descriptor once it took it.
        Log::error("ZipPack: cannot open " + file.string() + " (libzip error " +
                   std::to_string(err) + ")");
        return nullptr;
    }
    // The constructor is private, which rules out make_shared. Once _zip is set, each early return
    // below frees the archive through the destructor.
    std::shared_ptr<ZipPack> pack(new ZipPack());
    pack->_zip = z;
    const zip_int64_t n = zip_get_num_entries(z, 0);
    if (n < 0 || static_cast<uint64_t>(n) > MAX_ENTRIES) {
        Log::error("ZipPack: " + file.string() + " holds too many entries");
        return nullptr;
    }
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* raw = zip_get_name(z, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        if (!raw) {
            Log::error("ZipPack: " + file.string() + " has an unreadable entry name");
            return nullptr;
        }
        const std::string_view name(raw);
        if (!entry_name_ok(name)) {
            Log::error("ZipPack: " + file.string() + " refused: an entry leaves the pack");
            return nullptr;
        }
        // Folder entries are checked by name but not indexed, so contains() is false for them.
        if (name.back() == '/') continue;  // a folder
        auto norm = Vfs::normalize(name);
        if (!norm) {
            Log::error("ZipPack: " + file.string() + " refused: an entry leaves the pack");
            return nullptr;
        }
        // Paths are compared after normalising: "./a" and "a" both become "a", and the second one
        // refuses the archive.
        if (!pack->_index.emplace(*norm, static_cast<uint64_t>(i)).second) {
            Log::error("ZipPack: " + file.string() + " refused: two entries share a path");
            return nullptr;
        }
    }
    return pack;
}

ZipPack::~ZipPack() {
    // Closes the archive without writing anything back.
    if (_zip) zip_discard(_zip);
}

std::optional<std::string> ZipPack::read(std::string_view path) const {
    auto norm = Vfs::normalize(path);
    if (!norm) return std::nullopt;
    auto it = _index.find(*norm);
    if (it == _index.end()) return std::nullopt;
    // Held to the end of the function, since the opened entry also reads through the shared
    // handle.
    std::lock_guard<std::mutex> lock(_mutex);
    zip_stat_t st;
    zip_stat_init(&st);
    // A declared size over the limit spares the unpacking. If the size is unknown, the entry goes
    // on to the loop, which counts for itself.
    if (zip_stat_index(_zip, it->second, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) &&
        st.size > MAX_ENTRY_BYTES) {
        Log::warn("ZipPack: entry too large: " + *norm);
        return std::nullopt;
    }
    zip_file_t* f = zip_fopen_index(_zip, it->second, 0);
    if (!f) {
        Log::warn("ZipPack: cannot read entry " + *norm);
        return std::nullopt;
    }
    std::string out;
    char buf[64 * 1024];
    bool ok = true;
    while (true) {
        const zip_int64_t got = zip_fread(f, buf, sizeof(buf));
        if (got < 0) {
            ok = false;
            break;
        }
        if (got == 0) break;
        // The stored size may lie; the cap holds whatever it says.
        if (out.size() + static_cast<size_t>(got) > MAX_ENTRY_BYTES) {
            ok = false;
            break;
        }
        out.append(buf, static_cast<size_t>(got));
    }
    zip_fclose(f);
    // What was unpacked before the failure is thrown away; a caller never gets part of an entry.
    if (!ok) {
        Log::warn("ZipPack: damaged or oversized entry " + *norm);
        return std::nullopt;
    }
    return out;
}

bool ZipPack::contains(std::string_view path) const {
    auto norm = Vfs::normalize(path);
    return norm && _index.find(*norm) != _index.end();
}

std::vector<std::string> ZipPack::paths() const {
    std::vector<std::string> out;
    out.reserve(_index.size());
    // The map keeps its keys in order, so the list comes out sorted.
    for (const auto& [p, i] : _index)
        out.push_back(p);
    return out;
}
