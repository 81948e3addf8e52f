/*
 * Moves the client from one whole screen to the next and keeps the character that the screens work
 * on. A request enters at go(), which takes a number. Plain screens switch in a deferred call, the
 * world in a coroutine that waits for the cover and the resource, and both end in _switch, which
 * takes the old node out and builds the new one. The tree owns the screen and the cover, so each
 * raw pointer here is paired with a lifetime watch and read only through its accessor. Server
 * calls are coroutines too, and those nobody awaits are held in _tasks.
 */
#include "client/core/account.h"

#include <exception>
#include <utility>

#include "client/core/character_holder.h"
#include "client/core/lang.h"
#include "client/core/loading_overlay.h"
#include "client/core/net.h"
#include "client/core/notice_sink.h"
#include "client/core/screen_registry.h"
#include "client/core/screen_resource.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene_tree.h"
#include "engine/io/background_loader.h"

namespace {

std::unique_ptr<Account>& holder() {
    static std::unique_ptr<Account> account;
    return account;
}

// The callers return "" for success, so a reply with no error text of its own gets a translated
// line instead. That also covers an ok reply that carries no character object.
std::string character_error(const Json& reply) {
    const std::string error = jstr(reply, "error");
    return error.empty() ? Lang::instance().t("Erro ao carregar o personagem.") : error;
}

}  // namespace

Account& Account::instance() {
    if (!holder()) holder().reset(new Account());
    return *holder();
}

void Account::reset() {
    if (Account* a = holder().get()) {
        // Its nodes go with it, so that the next service builds its own.
        if (Node* screen = a->current_screen()) screen->queue_free();
        if (LoadingOverlay* overlay = a->loading_overlay()) overlay->queue_free();
    }
    holder().reset();
    // The account held only a reference to this record, so destroying the account would leave the
    // last character in it.
    CharacterHolder::clear();
}

Account::Account() : character(CharacterHolder::record()) {
    Net::instance().session_ended.connect(
        _life, [this](const std::string& line) { _on_session_ended(line); });
    // Runs on every screen change but acts only on the sign-in screen with a line waiting. The
    // exchange empties the line, so it is told once and not on later visits.
    screen_changed.connect(_life, [this](const std::string& path) {
        if (path != LOGIN_SCENE || _ended_line.empty()) return;
        // Told once the old screen (and its notice feed) is gone, so that it shows here.
        NoticeSink::tell_color(std::exchange(_ended_line, std::string()), NoticeSink::RED);
    });
}

// The line is stored before go(), because the switch it leads to emits screen_changed, which tells
// the line. go() also takes a new number, so a world change still waiting is dropped, and the
// cover raised for it is hidden here.
void Account::_on_session_ended(const std::string& line) {
    character = Json::object();
    _ended_line = line;
    hide_loading();
    go(std::string(LOGIN_SCENE));
}

Account::~Account() = default;

Json Account::start_draft() {
    Json draft = Json::object();
    draft["name"] = "";
    draft["vocation"] = "";
    draft["appearance"] = Json{{"sex", 0}, {"skin", 1}, {"hair", 0}, {"shirt", 0}, {"pants", 0}};
    return draft;
}

// ---- The road through the entry screens ---------------------------------------------------

Task<std::string> Account::route_after_login() {
    Json reply = co_await Net::instance().call_rpc("get_character");
    if (!jbool(reply, "ok")) co_return character_error(reply);
    holds_characters = jget(reply, "character").is_object();
    if (holds_characters) {
        // `character` is set only once a character is picked in the selection.
        Node* parent = current_screen();
        // With no screen to open over, or no opener set, this counts as routed and the screen
        // stays as it is.
        if (!parent || !_select_opener) co_return "";
        if (Signal<>* closed = _select_opener(parent)) {
            // Closing the selection signs the player out. The handler looks the account up when it
            // runs instead of capturing this one.
            closed->connect([] { Account::instance()._on_select_closed(); });
        }
        co_return "";
    }
    character = Json::object();
    const std::string reserved = jstr(reply, "reserved_name");
    if (!reserved.empty()) draft["name"] = reserved;
    go(std::string(CREATE_SCENE));
    co_return "";
}

void Account::_on_select_closed() {
    _spawn(log_out());
}

Task<std::string> Account::enter_world() {
    Json reply = co_await Net::instance().call_rpc("get_character");
    // `character` is replaced only after both checks, so a failed fetch leaves the earlier record
    // as it was.
    if (!jbool(reply, "ok") || !jget(reply, "character").is_object()) {
        co_return character_error(reply);
    }
    character = reply["character"];
    go(std::string(WORLD_SCENE));
    co_return "";
}

void Account::start_new_character() {
    character = Json::object();
    draft = start_draft();
    go(std::string(CREATE_SCENE));
}

Task<Json> Account::create_in_city(std::string city_id) {
    // A copy, so that nothing done to the body (or by the call) reaches the draft.
    Json body = draft.is_object() ? draft : Json::object();
    body["city_id"] = city_id;
    Json reply = co_await Net::instance().call_rpc("create_character", body);
    if (jbool(reply, "ok")) {
        const Json& made = jget(reply, "character");
        character = made.is_object() ? made : Json::object();
    }
    co_return reply;
}

void Account::switch_character() {
    Net::instance().leave_world();
    character = Json::object();
    // Set before go(), since the sign-in screen is built later and must find the flag already up.
    reopen_select = true;
    go(std::string(LOGIN_SCENE));
}

Task<void> Account::log_out() {
    // The character and the screen change only once the sign-out call has finished.
    co_await Net::instance().logout();
    character = Json::object();
    go(std::string(LOGIN_SCENE));
}

// ---- Screens --------------------------------------------------------------------------------

Node* Account::current_screen() const {
    return _screen_life.expired() ? nullptr : _screen;
}

void Account::go(std::string path) {
    // The newest number wins. If one frame asks for sign-in (5) and then creation (6), the
    // deferred call holding 5 finds 6 in _go_generation and does nothing, and the one holding 6
    // switches.
    const uint64_t generation = ++_go_generation;
    if (path == WORLD_SCENE) {
        show_loading();
        _spawn(_go_world(generation));
        return;
    }
    // Deferred so that a screen can call go() from its own handler and return before it is
    // destroyed.
    SceneTree::instance().defer([generation, path = std::move(path)] {
        Account& a = Account::instance();
        if (generation == a._go_generation) a._switch(path, nullptr);
    });
}

Task<void> Account::_go_world(uint64_t generation) {
    // The cover must be on screen before the build, which may take a while.
    co_await _after_drawn_frame();
    if (generation != _go_generation) co_return;
    std::shared_ptr<ScreenResource> resource = _world_cache;
    if (!resource && _world_loading) {
        // Copies of a Pending share one state. The local copy keeps this wait on the read now
        // running, even if a later preload puts a new one in the member.
        Pending<std::shared_ptr<ScreenResource>> loaded = _world_loaded;
        resource = co_await loaded;
        if (generation != _go_generation) co_return;
    }
    // Reached when nothing was read ahead or that read failed; it blocks the main thread under the
    // cover. The result may still be null, and the screen's build then receives null.
    if (!resource) resource = _load_world_now();
    if (resource) _world_cache = resource;
    _switch(std::string(WORLD_SCENE), resource);
}

Task<void> Account::_after_drawn_frame() {
    // Set at the end of this frame; the waiter resumes with the next frame's work, which the
    // main loop starts only after this frame has been drawn.
    PendingDone frame_ended;
    SceneTree::instance().defer([frame_ended] { frame_ended.set(Done{}); });
    co_await frame_ended;
}

void Account::preload_world() {
    if (_world_cache || _world_loading) return;
    const ScreenRegistry::Entry* entry = ScreenRegistry::instance().find(WORLD_SCENE);
    if (!entry || !entry->load) return;
    _world_loading = true;
    // A fresh one for each read: after a failed read nothing is cached, so this can run again, and
    // the old one is already set.
    _world_loaded = Pending<std::shared_ptr<ScreenResource>>();
    _spawn(_preload(_world_loaded));
}

Task<void> Account::_preload(Pending<std::shared_ptr<ScreenResource>> done) {
    const ScreenRegistry::Entry* entry = ScreenRegistry::instance().find(WORLD_SCENE);
    // Copied out of the registry entry, so that the entry need not outlast the wait below.
    ScreenRegistry::Loader load = entry ? entry->load : ScreenRegistry::Loader();
    std::shared_ptr<ScreenResource> resource;
    if (load) {
        try {
            resource =
                co_await BackgroundLoader::instance().run<std::shared_ptr<ScreenResource>>(load);
        } catch (const std::exception& e) {
            Log::error(std::string("Account: falha ao carregar a tela do mundo: ") + e.what());
        } catch (...) {
            Log::error("Account: falha ao carregar a tela do mundo");
        }
    }
    // Reached after success, failure or a missing loader alike. Without the set() at the end, a
    // _go_world waiting on this read would never resume. The flag and the cache are settled first,
    // so the waiter finds them in their final state.
    _world_loading = false;
    if (resource && !_world_cache) _world_cache = resource;
    done.set(resource);
}

std::shared_ptr<ScreenResource> Account::_load_world_now() {
    const ScreenRegistry::Entry* entry = ScreenRegistry::instance().find(WORLD_SCENE);
    if (!entry || !entry->load) return nullptr;
    try {
        return entry->load();
    } catch (const std::exception& e) {
        Log::error(std::string("Account: falha ao carregar a tela do mundo: ") + e.what());
    } catch (...) {
        Log::error("Account: falha ao carregar a tela do mundo");
    }
    return nullptr;
}

void Account::_switch(const std::string& path, std::shared_ptr<ScreenResource> resource) {
    const ScreenRegistry::Entry* entry = ScreenRegistry::instance().find(path);
    // Checked before anything is removed, so an unknown path leaves the present screen standing.
    if (!entry || !entry->build) {
        Log::error("Account: tela não registrada: " + path);
        return;
    }
    // The old screen goes first, so that what it holds (its notice feed, its connections) is
    // gone before the new one starts.
    if (Node* old = current_screen()) {
        // remove_child hands back ownership and the reset destroys the node at once, where
        // queue_free would let it live on while the new screen is built.
        if (Node* parent = old->parent()) parent->remove_child(old).reset();
    }
    // Cleared before the build, so current_screen() is null while the new screen is being made,
    // and stays null if the build returns nothing.
    _screen = nullptr;
    _screen_life.reset();
    _screen_path.clear();
    std::unique_ptr<Node> screen = entry->build(std::move(resource));
    if (!screen) {
        Log::error("Account: a tela não foi construída: " + path);
        return;
    }
    _screen = SceneTree::instance().root()->add_child(std::move(screen));
    _screen_life = _screen->lifetime().watch();
    _screen_path = path;
    // Emitted last, so listeners already see the new screen and its path.
    screen_changed.emit(path);
}

// ---- Loading cover ------------------------------------------------------------------------

LoadingOverlay* Account::loading_overlay() const {
    return _overlay_life.expired() ? nullptr : _overlay;
}

// With build false this only looks, so hiding never creates a cover. The node hangs under the root
// beside the screen, and so survives _switch.
LoadingOverlay* Account::_overlay_node(bool build) {
    if (LoadingOverlay* o = loading_overlay()) return o;
    if (!build) return nullptr;
    _overlay = static_cast<LoadingOverlay*>(
        SceneTree::instance().root()->add_child(std::make_unique<LoadingOverlay>()));
    _overlay_life = _overlay->lifetime().watch();
    // Going back asks for the boot screen through go(), whose new number also cancels a world
    // change still waiting.
    _overlay->back_pressed.connect(_overlay,
                                   [] { Account::instance().go(std::string(BOOT_SCENE)); });
    return _overlay;
}

void Account::show_loading() {
    _overlay_node(true)->show_loading();
}

void Account::hide_loading() {
    if (LoadingOverlay* o = _overlay_node(false)) o->hide_loading();
}

bool Account::is_loading() const {
    const LoadingOverlay* o = loading_overlay();
    return o && o->is_loading();
}

void Account::_spawn(Task<void> task) {
    // Finished tasks are cleared out only here, so some may linger until the next spawn. A task
    // that ran through without waiting is already done and is not kept.
    std::erase_if(_tasks, [](const Task<void>& t) { return t.done(); });
    if (!task.done()) _tasks.push_back(std::move(task));
}
