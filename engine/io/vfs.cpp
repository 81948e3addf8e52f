/*
 * Resolves relative game paths against two root folders and does the file work behind them. A path
 * text passes through normalize() before it is joined to a root or looked up in a pack. Data
 * lookups take a snapshot of the mounted pack, ask it first and then turn to the disk. User writes
 * create the folder chain, then go through a temporary file and a rename. The mutex guards the
 * pack pointer alone; the roots are read without it, so they have to be set before other threads
 * use the object.
 */
#include "engine/io/vfs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>

#include "engine/core/log.h"
#include "engine/io/resource_pack.h"
#include "veldrun/build_settings.h"

namespace fs = std::filesystem;

Vfs& Vfs::instance() {
    static Vfs v;
    return v;
}

Vfs::Vfs() {
    // A variable that is set but empty counts as unset, here and in the chain below.
    if (const char* d = std::getenv("VELDRUN_DATA_DIR"); d && *d) {
        _data_root = d;
    } else {
        _data_root = VELDRUN_SOURCE_DIR;
    }
    // The first usable source wins: the override as it stands, then a "veldrun" folder under the
    // XDG or home location, and last the temporary folder, so that the root is never left empty
    // for want of a variable.
    if (const char* u = std::getenv("VELDRUN_USER_DIR"); u && *u) {
        _user_root = u;
    } else if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) {
        _user_root = fs::path(x) / "veldrun";
    } else if (const char* h = std::getenv("HOME"); h && *h) {
        _user_root = fs::path(h) / ".local" / "share" / "veldrun";
    } else {
        _user_root = fs::temp_directory_path() / "veldrun";
    }
}

void Vfs::set_data_root(fs::path root) {
    _data_root = std::move(root);
}
void Vfs::set_user_root(fs::path root) {
    _user_root = std::move(root);
}
void Vfs::mount(std::shared_ptr<ResourcePack> pack) {
    std::lock_guard<std::mutex> lock(_mount_mutex);
    _pack = std::move(pack);
}

// Hands out a copy of the pointer, so the lock is not held while a pack is read, and a pack
// replaced by mount() lives on until its last reader lets go.
std::shared_ptr<ResourcePack> Vfs::_mounted() const {
    std::lock_guard<std::mutex> lock(_mount_mutex);
    return _pack;
}

std::optional<std::string> Vfs::normalize(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.front() == '\\') return std::nullopt;
    std::vector<std::string_view> parts;
    size_t start = 0;
    // With <=, a path that ends in '/' yields one last empty part, which is dropped like ".";
    // start then passes size() and the loop ends.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(start, end - start);
        // The system calls end a name at the first NUL, so a path holding one would be opened
        // under another name than the one examined here.
        if (part.find('\\') != std::string_view::npos ||
            part.find('\0') != std::string_view::npos) {
            return std::nullopt;
        }
        // The depth is checked at each step, not at the end: "a/../../b" fails at the second "..",
        // when no part is left to drop.
        if (part == "..") {
            if (parts.empty()) return std::nullopt;
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    // A path that cancels itself out, such as "a/.." or ".", is refused as well, so a root itself
    // cannot be named.
    if (parts.empty()) return std::nullopt;
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += '/';
        out += parts[i];
    }
    return out;
}

std::optional<std::string> Vfs::read_file(const fs::path& file, size_t max_bytes) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return std::nullopt;
    const auto size = fs::file_size(file, ec);
    if (ec || size > max_bytes) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string data(static_cast<size_t>(size), '\0');
    in.read(data.data(), static_cast<std::streamsize>(size));
    // Cut to what was really read, in case the file became shorter after its size was taken. An
    // empty file gives an empty string, not nullopt.
    data.resize(static_cast<size_t>(in.gcount()));
    return data;
}

std::optional<std::string> Vfs::read_data(std::string_view path) const {
    auto norm = normalize(path);
    if (!norm) return std::nullopt;
    // Both calls use one snapshot, so a mount() in between cannot split them. Once the pack claims
    // the path its answer is final: a failed read does not fall back to the file on disk.
    if (auto pack = _mounted(); pack && pack->contains(*norm)) return pack->read(*norm);
    return read_file(_data_root / *norm);
}

bool Vfs::data_exists(std::string_view path) const {
    auto norm = normalize(path);
    if (!norm) return false;
    if (auto pack = _mounted(); pack && pack->contains(*norm)) return true;
    std::error_code ec;
    // A folder on disk counts as existing here, whereas data_file() accepts plain files only.
    return fs::exists(_data_root / *norm, ec);
}

std::optional<fs::path> Vfs::data_file(std::string_view path) const {
    auto norm = normalize(path);
    if (!norm) return std::nullopt;
    // A shadowed path has no real file to offer, even if one lies on disk, since its bytes would
    // not be those read_data() returns.
    if (auto pack = _mounted(); pack && pack->contains(*norm)) return std::nullopt;
    std::error_code ec;
    fs::path p = _data_root / *norm;
    if (!fs::is_regular_file(p, ec)) return std::nullopt;
    return p;
}

std::vector<std::string> Vfs::list_data(std::string_view dir) const {
    std::set<std::string> names;
    auto norm = normalize(dir);
    if (!norm) return {};
    std::error_code ec;
    // With ec given, a missing folder yields an empty iteration instead of an exception, so a
    // folder that exists only in the pack is still listed.
    for (const auto& e : fs::directory_iterator(_data_root / *norm, ec)) {
        names.insert(e.path().filename().string());
    }
    if (auto pack = _mounted()) {
        const std::string prefix = *norm + "/";
        for (const auto& p : pack->paths()) {
            // The slash in the prefix keeps "maps2/x" out of a listing of "maps". For
            // "maps/north/a.json" the rest is "north/a.json" and the name added is "north"; the
            // set folds repeats and names also found on disk.
            if (p.rfind(prefix, 0) != 0) continue;
            std::string rest = p.substr(prefix.size());
            const size_t slash = rest.find('/');
            names.insert(slash == std::string::npos ? rest : rest.substr(0, slash));
        }
    }
    return {names.begin(), names.end()};
}

std::optional<fs::path> Vfs::user_file(std::string_view path) const {
    auto norm = normalize(path);
    if (!norm) return std::nullopt;
    return _user_root / *norm;
}

std::optional<std::string> Vfs::read_user(std::string_view path, size_t max_bytes) const {
    auto p = user_file(path);
    if (!p) return std::nullopt;
    return read_file_no_follow(*p, max_bytes);
}

std::optional<std::string> Vfs::read_file_no_follow(const fs::path& file, size_t max_bytes) {
    // Non-blocking, so that a FIFO put in the file's place cannot hold the open.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<std::string> out;
    // Type and size are taken from the open descriptor, so the file that is checked is the file
    // that is read, even if the path is replaced meanwhile.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
        static_cast<uint64_t>(st.st_size) <= max_bytes) {
        std::string data(static_cast<size_t>(st.st_size), '\0');
        size_t off = 0;
        // read() may deliver less than asked, so it is repeated until the buffer is full or
        // nothing more comes.
        while (off < data.size()) {
            const ssize_t n = ::read(fd, data.data() + off, data.size() - off);
            if (n <= 0) break;
            off += static_cast<size_t>(n);
        }
        data.resize(off);
        out = std::move(data);
    }
    ::close(fd);
    return out;
}

bool Vfs::make_user_dir(std::string_view path) const {
    fs::path dir = _user_root;
    // Parents come first, because mkdir makes one level at a time: "explored/north" gives the
    // root, root/explored and root/explored/north. An empty path leaves the root alone in the
    // chain.
    std::vector<fs::path> chain{dir};
    if (!path.empty()) {
        auto norm = normalize(path);
        if (!norm) return false;
        for (const auto& part : fs::path(*norm))
            chain.push_back(chain.back() / part);
    }
    std::error_code ec;
    if (!fs::exists(_user_root.parent_path(), ec))
        fs::create_directories(_user_root.parent_path(), ec);
    for (const fs::path& d : chain) {
        // An existing entry is accepted and keeps its mode. EEXIST is also reported for a plain
        // file, hence the folder test at the end.
        if (::mkdir(d.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return fs::is_directory(chain.back(), ec);
}

bool Vfs::user_exists(std::string_view path) const {
    auto p = user_file(path);
    std::error_code ec;
    return p && fs::exists(*p, ec);
}

bool Vfs::write_user(std::string_view path, std::string_view bytes, bool owner_only) const {
    auto p = user_file(path);
    if (!p) {
        Log::error("Vfs: refused user path");
        return false;
    }
    // Normalising again cannot fail, as user_file() has just accepted the same path. The folders
    // are made before write_file_atomic(), whose own create_directories() would not give them the
    // 0700 mode. A failure here shows up when the temporary file cannot be opened.
    const std::string parent = fs::path(*normalize(path)).parent_path().string();
    (void)make_user_dir(parent);
    return write_file_atomic(*p, bytes, owner_only);
}

bool Vfs::remove_user(std::string_view path) const {
    auto p = user_file(path);
    if (!p) return false;
    std::error_code ec;
    return fs::remove(*p, ec);
}

bool Vfs::write_file_atomic(const fs::path& file, std::string_view bytes, bool owner_only) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    static std::atomic<uint64_t> counter{0};
    // The process id and the counter keep concurrent writers apart. The file sits beside its
    // target because a rename is atomic only within one file system.
    const fs::path tmp = file.string() + ".tmp" + std::to_string(::getpid()) + "_" +
                         std::to_string(counter.fetch_add(1));
    const int fd =
        ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, owner_only ? 0600 : 0644);
    if (fd < 0) return false;
    size_t off = 0;
    bool ok = true;
    while (off < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + off, bytes.size() - off);
        if (n <= 0) {
            ok = false;
            break;
        }
        off += static_cast<size_t>(n);
    }
    // The mode passed to open() applies only when the file is created, so it is set again for a
    // leftover file of the same name.
    if (ok && owner_only) ok = ::fchmod(fd, 0600) == 0;
    // The bytes must reach the disk before the rename; otherwise a crash could leave the final
    // name on incomplete contents.
    if (ok) ok = ::fsync(fd) == 0;
    // close() stands first so that the descriptor is released even when ok is already false.
    ok = (::close(fd) == 0) && ok;
    if (ok) {
        fs::rename(tmp, file, ec);
        ok = !ec;
    }
    // On failure before the rename the target still holds its former contents, and only the
    // temporary file goes.
    if (!ok) fs::remove(tmp, ec);
    return ok;
}
