/*
 * Answers what the program asks about the system around it and carries out its requests, with the
 * state kept in one Host object. Window requests go to the attached layer when there is one, and
 * the recorded mode and size then follow through window_changed. Closing runs from request_close
 * through poll_close to quit, which only sets a flag and an exit code. exec_restart works from the
 * recorded command line, so set_command_line has to come before it for the arguments to survive.
 */
#include "engine/host/host.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdlib>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/host/build_settings.h"
#include "engine/host/host_window.h"
#include "engine/io/vfs.h"

namespace fs = std::filesystem;

namespace {

constexpr char FALLBACK_ID_FILE[] = "machine_uid";
constexpr char ID_KEY[] = "veldrun-device-id";  // at least 16 bytes: a keyed hash

std::string to_hex(const unsigned char* p, size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        out += digits[p[i] >> 4];
        out += digits[p[i] & 15];
    }
    return out;
}

// Takes off the newline a text file often ends with, which would otherwise change the hashed id or
// fail the 32-digit check. Text that is all blanks comes back empty.
std::string trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return std::string(s);
}

bool is_hex_id(std::string_view s) {
    return s.size() == 32 && std::all_of(s.begin(), s.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

}  // namespace

Host& Host::instance() {
    static Host host;
    return host;
}

Host::Host() : _features(BuildSettings::features()) {}

void Host::_read_uname() const {
    if (_uname_read) return;
    // Set before the call, so a failing uname is not tried again and both strings stay empty.
    _uname_read = true;
    struct utsname u {};
    if (::uname(&u) != 0) return;
    _model = u.machine;
    _os = u.sysname;
}

const std::string& Host::device_model() const {
    _read_uname();
    return _model;
}

const std::string& Host::os_name() const {
    _read_uname();
    return _os;
}

void Host::note_frame(double delta) {
    if (!(delta >= 0.0)) return;  // also drops NaN
    _fps_time += delta;
    ++_fps_frames;
    // The rate divides by the time really elapsed, not by a nominal second: three frames of 0.4 s
    // close the window at 1.2 s and give 2.5. That value then holds until the next window closes.
    if (_fps_time >= FPS_WINDOW_S) {
        _fps = _fps_frames / _fps_time;
        _fps_time = 0.0;
        _fps_frames = 0;
        _fps_full = true;
    } else if (!_fps_full && _fps_time > 0.0) {
        // The first second is not over yet: the rate of the frames so far.
        _fps = _fps_frames / _fps_time;
    }
}

void Host::reset_frame_rate() {
    _fps = 0.0;
    _fps_time = 0.0;
    _fps_frames = 0;
    _fps_full = false;
}

bool Host::has_feature(std::string_view tag) const {
    return std::find(_features.begin(), _features.end(), tag) != _features.end();
}

std::optional<std::string> Host::env(std::string_view name) const {
    if (auto it = _env.find(name); it != _env.end()) return it->second;
    const std::string key(name);
    if (const char* v = std::getenv(key.c_str())) return std::string(v);
    return std::nullopt;
}

void Host::set_env(std::string_view name, std::optional<std::string> value) {
    _env[std::string(name)] = std::move(value);
}

void Host::set_command_line(int argc, char** argv) {
    _command_line.clear();
    for (int i = 0; i < argc; ++i)
        _command_line.emplace_back(argv[i] ? argv[i] : "");
}

bool Host::has_user_arg(std::string_view arg) const {
    return std::find(_user_args.begin(), _user_args.end(), arg) != _user_args.end();
}

std::string Host::locale() const {
    std::string value;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        auto v = env(name);
        if (v && !v->empty()) {
            value = *v;
            break;
        }
    }
    // "pt_BR.UTF-8" becomes "pt_BR", and "C.UTF-8" becomes "C", which the next check turns into
    // "en". With neither mark present, npos keeps the value whole.
    value = value.substr(0, value.find_first_of(".@"));
    if (value.empty() || value == "C" || value == "POSIX") return "en";
    const bool plain = std::all_of(value.begin(), value.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-';
    });
    return plain && value.size() <= 16 ? value : "en";
}

void Host::set_machine_id_files(std::vector<fs::path> files) {
    _machine_id_files = std::move(files);
    _unique_id.clear();
}

// Tries the cached id, then the first machine-id file with text in it, then the kept random id,
// and last makes a new one. The result is cached, so later calls read no file until
// set_machine_id_files clears it.
std::string Host::unique_id() const {
    if (!_unique_id.empty()) return _unique_id;
    for (const auto& file : _machine_id_files) {
        auto text = Vfs::read_file(file, 4096);
        if (!text) continue;
        const std::string id = trim(*text);
        if (id.empty()) continue;
        // sodium_init returns 1 when it has already run, so only a negative result is a failure;
        // the random id is used then.
        if (sodium_init() < 0) break;
        unsigned char out[16];
        // Sixteen output bytes give the 32 hex digits. The key length leaves out the terminating
        // zero, which makes it 17 bytes.
        crypto_generichash(out, sizeof(out), reinterpret_cast<const unsigned char*>(id.data()),
                           id.size(), reinterpret_cast<const unsigned char*>(ID_KEY),
                           sizeof(ID_KEY) - 1);
        _unique_id = to_hex(out, sizeof(out));
        return _unique_id;
    }
    Vfs& vfs = Vfs::instance();
    if (auto kept = vfs.read_user(FALLBACK_ID_FILE)) {
        const std::string id = trim(*kept);
        // A kept file that does not hold exactly 32 lower-case hex digits is passed over, and a
        // fresh id is written in its place.
        if (is_hex_id(id)) {
            _unique_id = id;
            return _unique_id;
        }
    }
    const std::string bytes = Random::crypto_bytes(16);
    _unique_id = to_hex(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    if (!vfs.write_user(FALLBACK_ID_FILE, _unique_id, true)) {
        Log::warn("Host: the device id could not be kept; it will change at the next start");
    }
    return _unique_id;
}

void Host::set_fullscreen(bool on) {
    if (_window) {
        _window->apply_fullscreen(on);
        return;
    }
    _fullscreen = on;
}

void Host::set_keep_screen_on(bool on) {
    // Bounded: a long automatic session asks at every switch.
    if (_keep_screen_on_asked.size() >= 256)
        _keep_screen_on_asked.erase(_keep_screen_on_asked.begin());
    _keep_screen_on_asked.push_back(on);
    // A repeat is recorded above but emits nothing. The state changes before the signal, so
    // handlers already read the new value.
    if (on == _keep_screen_on) return;
    _keep_screen_on = on;
    keep_screen_on_changed.emit(on);
}

void Host::reset_keep_screen_on() {
    _keep_screen_on = false;
    _keep_screen_on_asked.clear();
}

void Host::set_window_size(int width, int height) {
    if (width <= 0 || height <= 0) return;
    if (_window) {
        _window->apply_size(width, height);
        return;
    }
    window_changed(width, height, _fullscreen);
}

void Host::window_changed(int width, int height, bool fullscreen) {
    // Stored ahead of the early return, so a switch of mode at an unchanged size is still
    // recorded, without resized being emitted. A size that is not positive leaves the last good
    // one in place.
    _fullscreen = fullscreen;
    if (width <= 0 || height <= 0 || (width == _width && height == _height)) return;
    _width = width;
    _height = height;
    resized.emit(width, height);
}

bool Host::url_allowed(std::string_view url) {
    const auto starts = [&](std::string_view p) {
        if (url.size() <= p.size()) return false;
        for (size_t i = 0; i < p.size(); ++i) {
            const char c = url[i];
            if ((c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) != p[i]) return false;
        }
        return true;
    };
    if (url.size() > 4096 || !(starts("http://") || starts("https://"))) return false;
    return std::none_of(url.begin(), url.end(), [](char c) {
        // As unsigned values, bytes from 0x80 up stay above 0x20 even where char is signed, so
        // UTF-8 text is not taken for control characters.
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7f;
    });
}

std::string Host::_find_program(std::string_view name) const {
    const std::string path = env("PATH").value_or("/usr/local/bin:/usr/bin:/bin");
    size_t start = 0;
    // After the last entry start is path.size() + 1, which ends the loop: for "/a:/b" it goes 0,
    // 3, 6.
    while (start <= path.size()) {
        size_t end = path.find(':', start);
        if (end == std::string::npos) end = path.size();
        const std::string dir = path.substr(start, end - start);
        // Empty and relative entries are skipped, because what they find would depend on the
        // current directory.
        if (!dir.empty() && dir.front() == '/') {
            const std::string candidate = dir + "/" + std::string(name);
            if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        }
        start = end + 1;
    }
    return {};
}

bool Host::open_url(std::string_view url) {
    if (!url_allowed(url)) {
        Log::warn("Host: refused to open an address that is not a plain http or https address");
        return false;
    }
    std::string address(url);
    if (_opener) return _opener(address);
    std::string program = _find_program("xdg-open");
    if (program.empty()) {
        Log::warn("Host: no xdg-open to open the page with");
        return false;
    }
    // Everything the child needs is made before fork: after it only exec-safe calls.
    char* argv[] = {program.data(), address.data(), nullptr};
    const pid_t child = ::fork();
    if (child < 0) {
        Log::warn("Host: cannot start the browser");
        return false;
    }
    if (child == 0) {
        // A second fork leaves the opener to init, so nobody has to wait for the browser.
        const pid_t opener = ::fork();
        // The first child leaves at once, and its exit code tells the parent whether the second
        // fork worked. _exit skips the exit handlers and the flushing of stdio buffers copied from
        // the parent.
        if (opener != 0) ::_exit(opener < 0 ? 1 : 0);
        const int null_fd = ::open("/dev/null", O_RDONLY);
        if (null_fd >= 0) ::dup2(null_fd, 0);
        ::close_range(3, ~0u, CLOSE_RANGE_CLOEXEC);
        ::execv(argv[0], argv);
        ::_exit(127);
    }
    int status = 0;
    // A signal can interrupt the wait, so it is repeated; otherwise the child would be left
    // unreaped and status would not hold its result.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void Host::quit(int code) {
    _quit = true;
    _exit_code = code;
}

void Host::reset_quit() {
    _quit = false;
    _exit_code = 0;
    _close_pending = false;
    _close_code = 0;
    _close_holds = 0;
}

namespace {
// Real time: the grace must hold whatever the game's clock does (a manual clock in a drive).
int64_t steady_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

void Host::request_close(int code) {
    if (_close_pending || _quit) return;
    _close_pending = true;
    _close_code = code;
    // Holds count from here: one taken earlier is dropped, while those taken by handlers of the
    // signal below keep the close pending.
    _close_holds = 0;
    _close_deadline_ms = steady_ms() + CLOSE_GRACE_MS;
    close_requested.emit();
    // When the handlers leave no hold, this quits right away instead of waiting for the next
    // frame.
    poll_close();
}

void Host::poll_close() {
    if (!_close_pending || _quit) return;
    // A request at 5000 ms puts the deadline at 6000: a hold still prevents the quit at 5999, but
    // no longer at 6000.
    if (_close_holds > 0 && steady_ms() < _close_deadline_ms) return;
    _close_pending = false;
    quit(_close_code);
}

bool Host::exec_restart() {
    if (!_restart) return false;
    // argv points into the strings of this copy, so it must stay alive and unchanged until execv.
    std::vector<std::string> args = _command_line;
    if (args.empty()) args.emplace_back("veldrun");
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    // execv finds the end of the list by this null pointer.
    argv.push_back(nullptr);
    // Files and sockets of this run must not leak into the next one.
    ::close_range(3, ~0u, CLOSE_RANGE_CLOEXEC);
    ::execv("/proc/self/exe", argv.data());
    Log::error("Host: the program could not be started again");
    return false;
}
