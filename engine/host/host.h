#pragma once
#include <filesystem>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/signal.h"

class HostWindow;

// The operating system and the build around the program: feature tags, environment, command
// line, locale, a stable device id, the window's mode and size, opening a web page, quitting
// and starting again. One per program (instance()); tests inject what they need (features,
// environment, machine-id files, a URL opener). Main thread only.
class Host {
  public:
    // The address of the page that hosts a web build ("https:", "jogo.example", "8443").
    struct PageLocation {
        std::string protocol;
        std::string hostname;
        std::string port;
    };

    static Host& instance();

    // Whether the build carries the tag: "android", "public", "play" (store build), "mobile",
    // "web", "web_android", "web_ios".
    bool has_feature(std::string_view tag) const;
    const std::vector<std::string>& features() const { return _features; }
    // Replaces the build's tags (tests; packaging checks).
    void set_features(std::vector<std::string> tags) { _features = std::move(tags); }

    // An environment variable, or nothing when unset; overrides set here come first.
    std::optional<std::string> env(std::string_view name) const;
    // Overrides a variable for this program's readers (nothing makes it unset); the real
    // environment, and so child processes, are not changed.
    void set_env(std::string_view name, std::optional<std::string> value);
    void clear_env_overrides() { _env.clear(); }

    // The command line as the program was started (kept for a restart).
    void set_command_line(int argc, char** argv);
    void set_command_line(std::vector<std::string> args) { _command_line = std::move(args); }
    const std::vector<std::string>& command_line() const { return _command_line; }
    // The user arguments (after "--", or not known to the program, e.g. "celular").
    void set_user_args(std::vector<std::string> args) { _user_args = std::move(args); }
    const std::vector<std::string>& user_args() const { return _user_args; }
    bool has_user_arg(std::string_view arg) const;

    // The device's locale as language and region ("pt_BR"), from LC_ALL, LC_MESSAGES or LANG
    // without encoding or modifier; "en" when unset, "C" or "POSIX".
    std::string locale() const;

    // A stable id of this machine as 32 lower-case hex digits: the system's machine id hashed
    // with a key of ours (the raw id never leaves), or, without one, a random id kept in the
    // per-user file "machine_uid" (owner-only).
    std::string unique_id() const;
    // Where the machine id is looked for (tests); forgets the id found so far.
    void set_machine_id_files(std::vector<std::filesystem::path> files);

    // The window layer attaches itself; without one, requests take effect on the recorded
    // state at once.
    void attach_window(HostWindow* window) { _window = window; }
    // Asks for full screen or windowed.
    void set_fullscreen(bool on);
    bool is_fullscreen() const { return _fullscreen; }
    // Asks for a window size in physical pixels (ignored unless both are positive).
    void set_window_size(int width, int height);
    int window_width() const { return _width; }
    int window_height() const { return _height; }
    // The window layer reports its real size and mode; emits resized when the size changed.
    void window_changed(int width, int height, bool fullscreen);
    // The window's new size in physical pixels.
    Signal<int, int> resized;
    // Whether the device has a touch screen (the window layer tells).
    bool has_touchscreen() const { return _touchscreen; }
    void set_touchscreen(bool on) { _touchscreen = on; }

    // The device and system as the kernel names them (uname: the machine, e.g. "x86_64", and
    // the system, e.g. "Linux"); asked once, never blocking. "" when the kernel does not say.
    const std::string& device_model() const;
    const std::string& os_name() const;
    // The main loop reports each frame's length in seconds; frames_per_second is the rate over
    // the last full second (before one has passed, over the frames so far; 0 before any).
    static constexpr double FPS_WINDOW_S = 1.0;
    void note_frame(double delta);
    double frames_per_second() const { return _fps; }
    void reset_frame_rate();

    // The hosting page's address on web builds (empty elsewhere).
    const PageLocation& page_location() const { return _page; }
    void set_page_location(PageLocation page) { _page = std::move(page); }

    // Opens an http or https address in the system's browser (xdg-open, started directly with
    // the address as its one argument); false when refused or the opener could not start.
    bool open_url(std::string_view url);
    // Replaces the browser opener (tests); nullptr restores xdg-open.
    void set_url_opener(std::function<bool(const std::string&)> opener) {
        _opener = std::move(opener);
    }
    // Whether open_url accepts the address: http(s), no blanks or control characters.
    static bool url_allowed(std::string_view url);

    // Asks the main loop to end after the current frame with this exit code.
    void quit(int code = 0);
    bool quit_requested() const { return _quit; }
    int exit_code() const { return _exit_code; }
    // Forgets a quit or a close asked for earlier (tests that run several loops).
    void reset_quit();

    // ---- Notices of the system around the program -------------------------------------------
    // The window layer reports them; the game saves what it must on each. On a phone a paused
    // program may be killed without any further notice, so a pause is the last sure moment.
    void notify_paused() { paused.emit(); }
    void notify_resumed() { resumed.emit(); }
    void notify_focus_out() { focus_out.emit(); }
    Signal<> paused;
    Signal<> resumed;
    Signal<> focus_out;
    // The user asks the program to close (the window's close button): close_requested is
    // emitted at once, and the program quits once every hold taken during it is released, or
    // CLOSE_GRACE_MS of real time later, whichever comes first. A second request while one is
    // pending changes nothing.
    static constexpr int64_t CLOSE_GRACE_MS = 1000;
    void request_close(int code = 0);
    Signal<> close_requested;
    bool close_pending() const { return _close_pending; }
    // Keeps a pending close from ending the program until release_close (bounded by the grace).
    void hold_close() { ++_close_holds; }
    void release_close() {
        if (_close_holds > 0) --_close_holds;
    }
    int close_holds() const { return _close_holds; }
    // The main loop calls it every frame: quits once a pending close may go.
    void poll_close();
    // The colour the window shows behind everything drawn; none: the program's own default.
    void set_clear_color(Color color) { _clear_color = color; }
    std::optional<Color> clear_color() const { return _clear_color; }

    // Asks the device to keep the screen awake (on) or lets it sleep again (off). The window
    // layer follows keep_screen_on_changed; without one the request is only recorded.
    void set_keep_screen_on(bool on);
    bool keep_screen_on() const { return _keep_screen_on; }
    // Every request so far, in order, repeats included (tests read what was asked).
    const std::vector<bool>& keep_screen_on_requests() const { return _keep_screen_on_asked; }
    Signal<bool> keep_screen_on_changed;
    // Forgets the requests and lets the screen sleep (tests).
    void reset_keep_screen_on();
    // Asks for the program to be started again, with the same command line, once it has quit.
    void restart_after_quit(bool on = true) { _restart = on; }
    bool restart_requested() const { return _restart; }
    // At the very end of main: when a restart was asked for, replaces this process with a new
    // start of the program (does not return then); false when none was asked or it failed.
    bool exec_restart();

  private:
    Host();
    std::string _find_program(std::string_view name) const;
    void _read_uname() const;

    std::vector<std::string> _features;
    std::map<std::string, std::optional<std::string>, std::less<>> _env;
    std::vector<std::string> _command_line;
    std::vector<std::string> _user_args;
    std::vector<std::filesystem::path> _machine_id_files = {"/etc/machine-id",
                                                            "/var/lib/dbus/machine-id"};
    mutable std::string _unique_id;
    mutable bool _uname_read = false;
    mutable std::string _model;
    mutable std::string _os;
    double _fps = 0.0;
    double _fps_time = 0.0;
    int _fps_frames = 0;
    bool _fps_full = false;
    HostWindow* _window = nullptr;
    int _width = 1280;
    int _height = 720;
    bool _fullscreen = false;
    bool _touchscreen = false;
    PageLocation _page;
    std::function<bool(const std::string&)> _opener;
    bool _quit = false;
    int _exit_code = 0;
    bool _close_pending = false;
    int _close_code = 0;
    int _close_holds = 0;
    int64_t _close_deadline_ms = 0;  // steady clock
    bool _restart = false;
    bool _keep_screen_on = false;
    std::optional<Color> _clear_color;
    std::vector<bool> _keep_screen_on_asked;
};
