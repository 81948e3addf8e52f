#include "engine/io/zip_pack.h"

#include <zip.h>

#include "engine/core/log.h"
#include "engine/io/vfs.h"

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

std::shared_ptr<ZipPack> ZipPack::open(const std::filesystem::path& file) {
    int err = 0;
    zip_t* z = zip_open(file.c_str(), ZIP_RDONLY, &err);
    if (!z) {
        Log::error("ZipPack: cannot open " + file.string() + " (libzip error " +
                   std::to_string(err) + ")");
        return nullptr;
    }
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
        if (name.back() == '/') continue;  // a folder
        auto norm = Vfs::normalize(name);
        if (!norm) {
            Log::error("ZipPack: " + file.string() + " refused: an entry leaves the pack");
            return nullptr;
        }
        if (!pack->_index.emplace(*norm, static_cast<uint64_t>(i)).second) {
            Log::error("ZipPack: " + file.string() + " refused: two entries share a path");
            return nullptr;
        }
    }
    return pack;
}

ZipPack::~ZipPack() {
    if (_zip) zip_discard(_zip);
}

std::optional<std::string> ZipPack::read(std::string_view path) const {
    auto norm = Vfs::normalize(path);
    if (!norm) return std::nullopt;
    auto it = _index.find(*norm);
    if (it == _index.end()) return std::nullopt;
    std::lock_guard<std::mutex> lock(_mutex);
    zip_stat_t st;
    zip_stat_init(&st);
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
    for (const auto& [p, i] : _index)
        out.push_back(p);
    return out;
}
