#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/pending.h"
#include "engine/core/signal.h"
#include "engine/core/task.h"
#include "engine/io/json.h"

class LoadingOverlay;
class Node;
class ScreenResource;

// The signed-in character, the character being created, and the road between the five whole
// screens of the client (boot, sign-in, creation, home-city choice, world). Screens are named by
// their paths and built through ScreenRegistry; only one is shown at a time, under the tree's
// root. The world screen goes through a loading cover and is built from a resource that was
// read ahead on the workers while the player signed in, kept for every later zone. Lives for
// the whole run; keeps no files. Main thread only.
class Account {
  public:
    static constexpr std::string_view BOOT_SCENE = "client/scenes/boot/boot";
    static constexpr std::string_view LOGIN_SCENE = "client/scenes/login/login";
    static constexpr std::string_view CREATE_SCENE = "client/scenes/create/create_character";
    static constexpr std::string_view CITY_SCENE = "client/scenes/city/city_select";
    static constexpr std::string_view WORLD_SCENE = "client/scenes/world/world";

    // Opens character selection over the given screen and returns its `closed` signal
    // (nullptr when nothing opened). Filled in by the selection overlay itself.
    using SelectOpener = std::function<Signal<>*(Node* parent)>;

    static Account& instance();
    // Ends the running service (its pending work never resumes) and empties the character; the
    // next instance() starts afresh (tests).
    static void reset();
    ~Account();
    Account(const Account&) = delete;
    Account& operator=(const Account&) = delete;

    // The signed-in character (CharacterRecord), {} when none is chosen. The very record that
    // the wallet fetch of Net writes its money keys into.
    Json& character;
    // The character being created (CharacterDraft).
    Json draft = start_draft();
    // The sign-in screen should go straight on to character selection when a session exists.
    bool reopen_select = false;
    // Whether the signed-in account held a character when the sign-in routed it (the
    // selection was opened rather than the creation screen).
    bool holds_characters = false;

    // A draft at its start values.
    static Json start_draft();

    // Sets how character selection opens (see SelectOpener).
    void set_select_opener(SelectOpener opener) { _select_opener = std::move(opener); }

    // After a sign-in: opens character selection when the account has a character, else the
    // creation screen. "" once routed, else the text to show.
    Task<std::string> route_after_login();
    // After "character_select": fetches the character and goes to the world. "" once the world
    // is on its way, else the text to show.
    Task<std::string> enter_world();
    // Starts a fresh draft and opens the creation screen.
    void start_new_character();
    // Creates the drafted character in that home city; the reply is returned whole, and on
    // success the new record becomes `character`.
    Task<Json> create_in_city(std::string city_id);
    // Leaves the world (the session stays) and reopens the sign-in screen with selection.
    void switch_character();
    // Signs out (world, server session, session file) and opens a plain sign-in screen.
    Task<void> log_out();

    // Replaces the current screen by the one at that path at the end of this frame; the world
    // screen comes after the loading cover has been drawn once. A later call wins.
    void go(std::string path);
    // Starts reading the world screen's resource on the workers, unless it is kept already or
    // being read.
    void preload_world();

    // The loading cover: shown afresh, hidden, and whether it is up.
    void show_loading();
    void hide_loading();
    bool is_loading() const;

    // The screen on show and its path (nullptr and "" before the first one).
    Node* current_screen() const;
    const std::string& current_path() const { return _screen_path; }
    // The loading cover, once it was first needed (nullptr before).
    LoadingOverlay* loading_overlay() const;
    // Whether the world screen's resource is kept, and whether it is being read.
    bool world_cached() const { return static_cast<bool>(_world_cache); }
    bool world_loading() const { return _world_loading; }

    // Emitted after every screen change with the new screen's path.
    Signal<std::string> screen_changed;

  private:
    Account();

    LoadingOverlay* _overlay_node(bool build);
    void _switch(const std::string& path, std::shared_ptr<ScreenResource> resource);
    Task<void> _go_world(uint64_t generation);
    Task<void> _after_drawn_frame();
    Task<void> _preload(Pending<std::shared_ptr<ScreenResource>> done);
    std::shared_ptr<ScreenResource> _load_world_now();
    void _spawn(Task<void> task);
    void _on_select_closed();
    // The server ended the session: back to the sign-in screen, where the line shows.
    void _on_session_ended(const std::string& line);

    SelectOpener _select_opener;
    // The line to show once the sign-in screen stands ("" = none).
    std::string _ended_line;
    Lifetime _life;

    Node* _screen = nullptr;
    std::weak_ptr<void> _screen_life;
    std::string _screen_path;
    // Every go() takes a new number; a switch still waiting checks that it is the latest.
    uint64_t _go_generation = 0;

    LoadingOverlay* _overlay = nullptr;
    std::weak_ptr<void> _overlay_life;

    std::shared_ptr<ScreenResource> _world_cache;
    bool _world_loading = false;
    Pending<std::shared_ptr<ScreenResource>> _world_loaded;

    std::vector<Task<void>> _tasks;  // work started without waiting; ends with the service
};
