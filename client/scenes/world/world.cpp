/*
 * Runs the world screen and ties its helpers together. ready() adds the helper nodes and starts
 * _start(), which connects the network handlers, fetches the character, loads the zone's map and
 * then enters the world. From then on process() picks one direction a frame, from the joystick,
 * the keys or automatic play, and hands it to _predict_step(). Actions that first need a walk wait
 * in pending fields until the path is empty. Much of the rest hands work on to the HUD, taps,
 * quests, events and rules objects, with null checks where a helper may not exist yet.
 */
#include "client/scenes/world/world.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstdint>
#include <utility>
#include <vector>

#include "client/core/screen_fit.h"
#include "client/core/account.h"
#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/records/rift_record.h"
#include "client/core/records/story_record.h"
#include "client/core/screen_resource.h"
#include "client/core/text_format.h"
#include "client/scenes/world/city_lots.h"
#include "client/scenes/world/corpse_marks.h"
#include "client/scenes/world/ability_events.h"
#include "client/scenes/world/boss_events.h"
#include "client/scenes/world/weather_events.h"
#include "client/scenes/world/combat_events.h"
#include "client/scenes/world/community_panels.h"
#include "client/scenes/world/engagement.h"
#include "client/scenes/world/creature_view.h"
#include "client/scenes/world/node_marks.h"
#include "client/scenes/world/player_view.h"
#include "client/scenes/world/action_wiring.h"
#include "client/scenes/world/quick_slots.h"
#include "client/scenes/world/house_checks.h"
#include "client/scenes/world/house_drawing.h"
#include "client/scenes/world/house_taps.h"
#include "client/scenes/world/world_events.h"
#include "client/scenes/world/world_bag.h"
#include "client/scenes/world/side_panels.h"
#include "client/scenes/world/world_hud.h"
#include "client/scenes/world/world_interaction.h"
#include "client/scenes/world/tile_context_rules.h"
#include "client/scenes/world/world_craft.h"
#include "client/scenes/world/gadget.h"
#include "client/scenes/world/story_radio.h"
#include "client/scenes/world/guide_welcome.h"
#include "client/scenes/world/world_guidance.h"
#include "client/scenes/world/world_quests.h"
#include "client/scenes/world/world_social.h"
#include "client/scenes/world/world_trade.h"
#include "client/scenes/world/world_taps.h"
#include "client/scenes/world/trap_marks.h"
#include "client/scenes/world/zone_doors.h"
#include "client/scenes/world/world_light.h"
#include "client/scenes/world/zone_title.h"
#include "client/scripts/exploration.h"
#include "client/scripts/ground_items.h"
#include "client/scripts/map_loader.h"
#include "client/scripts/rift_portals.h"
#include "client/scripts/sound.h"
#include "client/scripts/tower_door.h"
#include "client/scripts/zone_map.h"
#include "client/ui/action_hud.h"
#include "client/ui/chat_box.h"
#include "client/ui/notify_feed.h"
#include "client/ui/touch_joystick.h"
#include "client/ui/ui_kit.h"
#include "engine/core/clock.h"
#include "engine/core/scheduler.h"
#include "engine/host/host.h"
#include "engine/scene/camera_2d.h"
#include "engine/scene/canvas_layer.h"
#include "engine/ui/control.h"
#include "engine/ui/input_event.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_root.h"

// Only reads the pictures. They are put to use when the constructor calls install() on the
// resource, so the reading can be done before the screen exists.
std::shared_ptr<ScreenResource> World::load_resource() {
    auto resource = std::make_shared<ScreenResource>();
    // The list holds file names without their ending: a piece named "frame" would be read from
    // "ui" as "frame.png".
    for (std::string_view piece : PRELOAD_ART)
        resource->read_art("ui", std::string(piece) + ".png");
    return resource;
}

// The helpers get a reference to a world that is still being built. Their constructors may keep it
// but must not rely on members that come later; members are initialised in the order the class
// declares them, whatever the order of this list.
World::World(std::shared_ptr<ScreenResource> resource)
    : Node2D("World"),
      _resource(std::move(resource)),
      _combat(std::make_unique<CombatEvents>(*this)),
      _abilities(std::make_unique<AbilityEvents>(*this)),
      _boss(std::make_unique<BossEvents>(*this)),
      _weather(std::make_unique<WeatherEvents>(*this)),
      _engagement(std::make_unique<Engagement>(*this)),
      _context_rules(std::make_unique<TileContextRules>(*this)),
      _house_drawing(std::make_unique<HouseDrawing>(
          [this](Node2D* figure, const Json& worker) { return _worker_ring(figure, worker); })),
      _house_taps(std::make_unique<HouseTaps>(*this)),
      _quick(std::make_unique<QuickSlots>()),
      _social(std::make_unique<WorldSocial>(*this)),
      _trade(std::make_unique<WorldTrade>(*this)),
      _events(std::make_unique<WorldEvents>(*this)) {
    // A world made without a resource is allowed and simply installs nothing.
    if (_resource) _resource->install();
    // Lines from the quick slots go to the same feed as the server's system messages, green or red
    // by the flag.
    _quick->system_line.connect(this,
                                [this](bool ok, const std::string& text) { _on_system(ok, text); });
}

// Covers a world destroyed without having left the tree. exit_tree() sets the key to 0, so the
// hook, which captures this object, is removed once and not twice.
World::~World() {
    if (_key_hook != 0) UiRoot::instance().remove_hook(_key_hook);
}

// The order counts. The gadget can be handed to the story box only after _guidance has been added,
// and _start() comes last so that the helpers stand before the first network signal is handled.
void World::ready() {
    // Whatever no layer covers (past the map's edges, between two screens) stays black.
    Host::instance().set_clear_color(Color(0, 0, 0, 1));
    _build_hud();
    _build_story_radio();
    _taps = add<WorldTaps>(*this);
    _bag = add<WorldBag>(*this);
    _craft = add<WorldCraft>(*this);
    _guidance = add<WorldGuidance>(*this);
    // Passed as a function and not as a value, so that the box can ask for the hint as it stands
    // at that moment.
    _guidance->story_box().set_hint_source([] { return !StoryRadio::hint_text().empty(); });
    if (_story_gadget) {
        // From now on the story box places the gadget under itself.
        _story_gadget->set_anchors_preset(Control::Preset::TOP_LEFT);
        _guidance->story_box().set_gadget(_story_gadget);
    }
    _welcome = add<GuideWelcome>(*this);
    _quests = add<WorldQuests>(*this);
    _side_panels = add<SidePanels>(*this);
    // Keys are followed ahead of the controls so that a release is never missed; the hook
    // takes nothing.
    UiRoot::Hook hook;
    hook.before = [this](const InputEvent& e) {
        _track_key(e);
        return false;
    };
    _key_hook = UiRoot::instance().add_hook(std::move(hook));
    UiRoot::instance().unhandled_input.connect(
        this, [this](const InputEvent& e) { _unhandled_input(e); });
    start(_start());
}

void World::exit_tree() {
    if (_key_hook != 0) {
        UiRoot::instance().remove_hook(_key_hook);
        _key_hook = 0;
    }
    // Saved here as well as on pause and loss of focus, because a change of zone replaces this
    // screen while the program runs on.
    _save_explored();
    // Automatic play ends with the screen; the device may sleep again.
    Host::instance().set_keep_screen_on(false);
}

// Saves locally and sends to the server without waiting for the answer. A closing program needs
// the awaited form in _save_before_close() instead. Before an exploration record exists there is
// nothing to do.
void World::_save_explored() {
    if (!_explored) return;
    _explored->save();
    _explored->save_remote();
}

namespace {
// The program's own work, not the screen's: the record stays alive while the reply is out,
// and the close may go once it came.
Task<void> send_before_close(std::shared_ptr<Exploration> explored) {
    co_await explored->save_remote_awaited();
    // Pairs with the hold_close() in _save_before_close(). Taking out either one alone would break
    // the balance.
    Host::instance().release_close();
}
}  // namespace

// Without an exploration record the close is not held at all. The local save comes first, so that
// it does not depend on how the remote one ends.
void World::_save_before_close() {
    if (!_explored) return;
    _explored->save();
    // Held before the send starts, so that the close waits for it (a second at most).
    Host::instance().hold_close();
    Scheduler::instance().spawn(send_before_close(_explored));
}

void World::_build_hud() {
    _hud_view = add<WorldHud>(*this);
    _hud_view->_build_hud();
    _quick->load();
}

void World::_apply_layout(bool wide) {
    _hud_view->_apply_layout(wide);
}

void World::_open_settings() {
    _hud_view->_open_settings();
}

void World::_open_wiki(const std::string& article) {
    _hud_view->_open_wiki(article);
}

// Must run once per screen, as it does from _start(): a second run would connect the handlers
// again and show each line twice. Where two handlers share a signal, the order of connecting is
// the order in which the player sees their results.
void World::_connect_net() {
    Net& net = Net::instance();
    net.status_changed.connect(this, [this](std::string word) { _on_net_status(word); });
    net.players_changed.connect(this,
                                [this](const std::vector<Net::Record>&) { _on_players_changed(); });
    net.moved.connect(this, [this](const Json& moves) { _on_moved(moves); });
    net.ping_measured.connect(this, [this](int64_t ms) { _on_ping(ms); });
    net.zone_transfer.connect(this, [this](std::string zone) { _on_zone_transfer(zone); });
    net.system_message.connect(this, [this](bool ok, std::string text, std::string) {
        _take_system_line(ok, text);
        _on_system(ok, text);
    });
    net.creature_appeared.connect(
        this, [this](const Net::Record& entry) { _on_creature_appeared(entry); });
    net.creature_vanished.connect(this, [this](int64_t i) { _on_creature_vanished(i); });
    net.died.connect(this, [this](int64_t i) { _on_died(i); });
    net.hit.connect(this, [this](const Json& data) { _on_hit(data); });
    net.ability_fx.connect(this, [this](const Json& data) { _on_ability_fx(data); });
    // These two are plain callbacks, not signals: _abilities passes boss warnings and skills on to
    // _boss through them, and a second assignment would replace the first.
    _abilities->on_boss_warn = [this](const Json& data) { _boss->on_warn(data); };
    _abilities->on_boss_skill = [this](const Json& data) { _boss->on_skill(data); };
    net.weather.connect(this, [this](const Json& data) { _weather->on_weather(data); });
    // The presence of "idle" ends the display, whatever its value, and -1 left stands for no
    // craft. Otherwise a body with left_ms 1500 and total_ms 6000 shows 1500 of 6000; a missing
    // total counts as 1, which keeps it from being zero.
    net.craft_state.connect(this, [this](const Json& body) {
        if (!_me) return;
        if (jhas(body, "idle")) {
            _me->show_craft(-1, 1);
        } else {
            _me->show_craft(jint(body, "left_ms", 0), jint(body, "total_ms", 1));
        }
    });
    // A missing "on" counts as the end of the duel. The target is dropped only if it is a player,
    // so a creature targeted in the meantime stays targeted.
    net.duel_changed.connect(this, [this](const Json& duel) {
        if (jint(duel, "on", 0) == 0 && _player_view(target())) _clear_target();
    });
    // Texts already placed on the map do not follow the language by themselves, so they are set
    // again before the zone title is.
    Lang::instance().changed.connect(this, [this](std::string) {
        if (_map) MapLoader::apply_language(*_map);
        _refresh_zone_title();
    });
    net.gathered.connect(this, [this](const Json& event) { _events->on_gathered_lines(event); });
    net.loot_received.connect(this, [this](const Json& event) { _events->on_loot_lines(event); });
    net.world_event.connect(this, [this](const Json& event) { _on_world_event(event); });
    // News of a rift in another zone is passed over, because the portals here belong to the loaded
    // map.
    net.rift_changed.connect(this, [this](const Json& rift) {
        if (_rift_portals && _map && RiftRecord(rift).zone() == _map->id)
            _rift_portals->apply(RiftRecord(rift));
    });
    net.player_act.connect(this, [this](const Json& act) { _on_player_act(act); });
    // The player has not moved, but what can be done on the tile may have changed, so the tile's
    // handling is run again. The dropship, field and story handlers do the same. It needs the own
    // view, hence the check of _me.
    net.house_changed.connect(this, [this] {
        _draw_house();
        if (_me) _on_tile_changed();
    });
    net.dropship_changed.connect(this, [this](const Json&) {
        _refresh_dropship();
        if (_me) _on_tile_changed();
    });
    net.field_changed.connect(this, [this](const Json&) {
        _refresh_field();
        if (_me) _on_tile_changed();
    });
    _connect_zone_events();
    _social->connect();
    _trade->connect();
    net.stats_changed.connect(this, [this](const Json& stats) { _on_stats(stats); });
    // After the plain feed lines connected above: the summary comes second.
    net.loot_received.connect(this, [this](const Json& event) { _on_loot(event); });
    net.gathered.connect(this, [this](const Json& event) { _on_gathered(event); });
    // A paused program may be killed without another word, and a closing one is about to end.
    Host& host = Host::instance();
    host.paused.connect(this, [this] { _save_explored(); });
    host.focus_out.connect(this, [this] { _save_explored(); });
    host.close_requested.connect(this, [this] { _save_before_close(); });
    // The door must see each story record in turn: the opening plays only when it saw the
    // story stand on the gate step and then pass it.
    net.story_changed.connect(this, [this](const Json& story) {
        if (_tower_door) _tower_door->update(StoryRecord(story));
        _post_story_hint();
        if (_me) _on_tile_changed();
    });
    net.inventory_changed.connect(this, [this] { _post_story_hint(); });
}

// The handlers are connected before the first wait, so that signals arriving during it are not
// lost. After each wait the screen may have left the tree, and nothing more may be done with it
// then.
Task<void> World::_start() {
    Net& net = Net::instance();
    _connect_net();

    Json reply = co_await net.call_rpc("get_character");
    if (!is_inside_tree()) co_return;
    // If the call fails, the character already held by Account stays, and the screen starts with
    // that one.
    if (jbool(reply, "ok") && jget(reply, "character").is_object()) {
        Account::instance().character = reply["character"];
    }
    const Json& character = Account::instance().character;
    _realm = jstr(character, "realm", "world");

    _update_money();
    net.money_changed.connect(this, [this] { _update_money(); });
    // Any inventory change marks the inventory as loaded, which inventory_loaded() then reports,
    // and draws the slots again.
    net.inventory_changed.connect(this, [this] {
        _quick->set_inventory_loaded();
        _quick->show();
    });

    // The zone comes from the character just fetched. The map is asked for before enter_world(),
    // so the screen does not wait for the link to show it.
    _load_map(jstr(character, "zone_id", ""));
    start(_load_gm_status());
    if (_realm == "sandbox") _show_sandbox_banner();

    // Notices that came before this screen, oldest first, each shown once.
    Json pending = std::move(net.pending_system);
    // A moved-from value cannot be relied on, so the queue is made an empty array again.
    // _take_system_line() gives up on anything that is not an array.
    net.pending_system = Json::array();
    if (pending.is_array()) {
        for (const Json& line : pending) {
            if (line.is_object()) _on_system(jbool(line, "ok"), jstr(line, "text"));
        }
    }

    const std::string error = co_await net.enter_world();
    if (!is_inside_tree()) co_return;
    if (!error.empty()) {
        // A failed first entry is shown, not retried: only a lost link starts the retries.
        _net->set_text(TextFormat::fill(Lang::instance().t("Servidor: %s"), error));
        _net->set_visible(true);
    }
}

// One text may give several feed lines, all in the same colour. Before the feed exists the text is
// dropped.
void World::_on_system(bool ok, const std::string& text) {
    if (!_notify_feed) return;
    _notify_feed->add_lines(UiKit::notice_entries(text), ok ? UiKit::GREEN : UiKit::RED);
}

void World::_take_system_line(bool ok, const std::string& text) {
    // Net queues the line just before it signals it; shown here, it must not be shown again
    // by the next world screen.
    Json& pending = Net::instance().pending_system;
    if (!pending.is_array()) return;
    // Searched from the end, where the newest line is: with A, B, A waiting and A signalled, the
    // last A goes and the first stays. The test lowers the index before the body uses it, so an
    // empty queue is skipped and the unsigned index does not wrap inside the loop.
    for (size_t i = pending.size(); i-- > 0;) {
        const Json& line = pending[i];
        if (jbool(line, "ok") == ok && jstr(line, "text") == text) {
            pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

// The status word is compared as the network layer sends it; translation happens only for display.
// If further losses are signalled while the tries run, the extra _reconnect() tasks end at once on
// the _reconnecting flag.
void World::_on_net_status(const std::string& word) {
    _update_net();
    if (word != "desconectado") return;
    // Steps sent on the lost link are never answered; forgotten now, they do not keep the
    // next welcome from putting the own view where the server holds it.
    _pending_steps.clear();
    start(_reconnect());
}

void World::_on_ping(int64_t ms) {
    _ping_ms = ms;
    _update_net();
}

void World::_update_net() {
    if (!_net) return;
    const Net& net = Net::instance();
    const Lang& lang = Lang::instance();
    // A negative time means that no ping has been measured yet, and dots are shown in its place.
    const std::string ping =
        _ping_ms < 0 ? std::string("…") : TextFormat::fill(lang.t("%d ms"), _ping_ms);
    _net->set_text(TextFormat::fill(lang.t("Servidor: %s · ping %s · na zona: %d"),
                                    lang.t(net.status), ping,
                                    static_cast<int64_t>(net.players.size())));
    // The text is kept up to date even while hidden; the line is seen only when the link is not
    // up.
    _net->set_visible(net.status != "conectado");
}

// One loop at a time tries again until the link is up, the session is gone or the screen leaves
// the tree. The wait doubles after each round up to RECONNECT_MAX_S, so 4 s would be followed by 8
// s if the limit allows, and goes back to RECONNECT_FIRST_S when the loop ends.
Task<void> World::_reconnect() {
    if (_reconnecting || !is_inside_tree()) co_return;
    _reconnecting = true;
    Net& net = Net::instance();
    // Without a session no try can work: the server refused it, and Account takes the player
    // back to the sign-in screen.
    while (is_inside_tree() && net.status != "conectado" && net.session) {
        // Cut to whole seconds for the text only: a delay of 2.5 s reads "2" but waits 2500 ms.
        const int64_t seconds = static_cast<int64_t>(_reconnect_delay);
        _net->set_text(TextFormat::fill(
            Lang::instance().t("Conexão perdida. Tentando de novo em %d s…"), seconds));
        _net->set_visible(true);
        co_await delay_ms(static_cast<int64_t>(_reconnect_delay * 1000.0));
        if (!is_inside_tree()) co_return;
        _reconnect_delay = std::min(_reconnect_delay * 2.0, RECONNECT_MAX_S);
        (void)co_await net.enter_world();
    }
    _reconnect_delay = RECONNECT_FIRST_S;
    _reconnecting = false;
    // Cleared a second time for steps that were added while the tries were running.
    _pending_steps.clear();
}

// The whole screen is replaced instead of the map being swapped. The cover goes up first, so the
// change is not seen, and process() of the new screen takes it down.
void World::_on_zone_transfer(const std::string&) {
    // The new screen's own "get_character" gives the new zone.
    Account::instance().show_loading();
    Account::instance().go(std::string(Account::WORLD_SCENE));
}

// ---- Gathering, loot, stats, money and automation ------------------------------------------

void World::_on_gathered(const Json& event) {
    _events->on_gathered(event);
}

void World::_on_loot(const Json& event) {
    _events->on_loot(event);
}

void World::_on_stats(const Json& stats) {
    _events->on_stats(stats);
}

void World::_update_money() {
    _events->update_money();
}

void World::_on_auto_changed() {
    WorldEvents::AutoModes modes;
    _read_auto_modes(modes.hunting, modes.exploring, modes.gathering);
    _events->on_auto_changed(modes);
}

bool World::inventory_loaded() const {
    return _quick->inventory_loaded();
}

void World::_notify(const std::string& text) {
    _events->notify(text);
}

std::string World::_format_cash(int64_t amount) {
    return WorldEvents::format_cash(amount);
}

bool World::_in_house() const {
    return HouseChecks::in_house(_map.get());
}

// HouseDrawing reaches this through the callback given in the constructor. It passes wall time,
// while process() counts in ticks, so times from the two must not be compared.
CraftRing* World::_worker_ring(Node2D* figure, const Json& worker) {
    return HouseChecks::worker_ring(figure, worker, Clock::wall_ms());
}

// ---- Frame loop ------------------------------------------------------------------------------

void World::process(double) {
    const int64_t now = Clock::ticks_ms();
    if (_me) {
        // Set each frame before the music check, so that sounds are judged from where the player
        // stands now.
        Sound::listener = _me->global_position();
        if (_map) {
            // Both checks store the tick at which they are next due, which keeps their pace apart
            // from the frame rate.
            if (now >= _music_check_ms) {
                _music_check_ms = now + MUSIC_CHECK_MS;
                _music_check(now);
            }
            if (now >= _doors_check_ms) {
                _doors_check_ms = now + DOORS_CHECK_MS;
                _update_doors();
            }
        }
    }

    // The cover goes once the own player has stood on the loaded map for a moment.
    if (Account::instance().is_loading() && _me && _map) {
        // 0 means that the moment has not started. If the view and map are first both there at
        // tick 5000 and the settling time were 300, the cover would go on the first frame at 5300
        // or later.
        if (_loading_ready_at == 0) {
            _loading_ready_at = now + LOADING_SETTLE_MS;
        } else if (now >= _loading_ready_at) {
            _loading_ready_at = 0;
            // Puts the camera on the player at once; otherwise it could still be gliding there
            // when the cover lifts.
            if (_camera) _camera->reset_smoothing();
            // Put off until the frame's own work is done. The presentation follows the cover's
            // removal, so it does not start behind it.
            call_deferred([this] {
                Account::instance().hide_loading();
                _maybe_presentation();
            });
        }
    }

    if (_event_hide_at > 0 && now > _event_hide_at) _show_event("", "", UiKit::GOLD, 0);

    // The joystick wins over the keys, and the keys are ignored while the map is open or text is
    // being typed, since W, A, S and D are letters too.
    std::string dir = _joystick_direction();
    if (dir.empty() && !_world_map_open() && !_chat_typing()) dir = _keyboard_direction();
    // Emptied even when the keys were not asked for, so that a letter typed in the chat does not
    // turn into a step later.
    _keys_tapped.clear();
    if (_fullscreen_panel_open()) dir.clear();
    if (ActionWiring* bar = _hud_view ? _hud_view->action_wiring() : nullptr) bar->frame();
    if (_hud_view) _hud_view->follow_slide();

    // A direction from the player's hand ends automatic walking and play. A panel that blocks
    // walking has emptied the direction above, so it takes the other branch and cancels neither.
    if (!dir.empty()) {
        _cancel_auto_move();
        _stop_autoplay();
    } else {
        // Ticked before the direction is read, so that a path chosen now can be followed in the
        // same frame.
        _tick_autoplay();
        dir = _auto_direction();
    }
    _predict_step(dir);

    // Compared after the step, so the roof, the context action and the HUD follow the new tile in
    // the same frame. Deferred actions come after that and see the new tile as well.
    if (_me && _me->tile != _last_tile) {
        _last_tile = _me->tile;
        _on_tile_changed();
        if (_hud_view) _hud_view->tile_changed();
    }
    _run_deferred_actions();
}

// Needs _me, which process() has checked. One visible boss closer than BOSS_MUSIC_PX in a straight
// line is enough; otherwise the map's own record decides the music.
void World::_music_check(int64_t) {
    bool boss_near = false;
    const Vec2 me = _me->position();
    for (const auto& [i, view] : _creature_views) {
        if (!view || !view->is_visible() || !jbool(view->_def, "boss")) continue;
        if ((view->position() - me).length() < BOSS_MUSIC_PX) {
            boss_near = true;
            break;
        }
    }
    Sound::music(boss_near ? std::string(BOSS_MUSIC) : Sound::music_for_map(_map_music_record()));
}

// Without a map the record is an empty object, not null.
Json World::_map_music_record() const {
    Json rec = Json::object();
    if (!_map) return rec;
    rec["id"] = _map->id;
    rec["biome"] = _map->biome;
    rec["light"] = _map->light;
    return rec;
}

// ---- Input -----------------------------------------------------------------------------------

namespace {

// The direction keys the world follows: arrows and W, A, S, D.
bool is_direction_key(Key k) {
    switch (k) {
        case Key::UP:
        case Key::DOWN:
        case Key::LEFT:
        case Key::RIGHT:
            return true;
        default:
            break;
    }
    // Letter keys carry the code of their small letter, so they can be compared with plain
    // characters.
    const int c = static_cast<int>(k);
    return c == 'w' || c == 'a' || c == 's' || c == 'd';
}

}  // namespace

// Two sets are kept because a key may go down and up between two frames: _keys_held is then empty
// again, but _keys_tapped still gives one step. Releases are taken even while typing, or the key
// would stay held and the player would walk on.
void World::_track_key(const InputEvent& e) {
    if (e.kind != InputEvent::Kind::KEY || !is_direction_key(e.key)) return;
    const int code = static_cast<int>(e.key);
    if (e.pressed) {
        _keys_held.insert(code);
        _keys_tapped.insert(code);
    } else {
        _keys_held.erase(code);
    }
}

// There are no diagonals, and the first match wins: up and right held together give "n". An arrow
// and its letter count as the same key.
std::string World::_keyboard_direction() const {
    auto held = [this](Key arrow, char letter) {
        for (int code : {static_cast<int>(arrow), static_cast<int>(letter)}) {
            if (_keys_held.count(code) || _keys_tapped.count(code)) return true;
        }
        return false;
    };
    if (held(Key::UP, 'w')) return "n";
    if (held(Key::DOWN, 's')) return "s";
    if (held(Key::LEFT, 'a')) return "w";
    if (held(Key::RIGHT, 'd')) return "e";
    return "";
}

// The order decides who gets the event: the map key, then Enter, then a drag of a ground item, and
// only then slots and taps, which need the own view and no blocking panel. Repeats from a held key
// are left out, so holding a slot key presses it once.
void World::_unhandled_input(const InputEvent& e) {
    const bool key_press = e.kind == InputEvent::Kind::KEY && e.pressed && !e.echo;
    const PanelGate gate = _panel_gate();
    if (key_press && static_cast<int>(e.key) == 'm' && !_chat_typing() && gate.allows_zone_map()) {
        _open_zone_map();
        return;
    }
    if (key_press && (e.key == Key::ENTER || e.key == Key::KP_ENTER)) {
        // A chat opened under a panel that takes typed text would take its keys out of sight.
        if (gate.allows_chat()) _open_chat();
        return;
    }
    // Asked before the gate below, so the drag code gets its events even while a panel shuts out
    // other world input.
    if (_ground_drag(e)) return;
    if (!_me || !gate.allows_world_input()) return;
    if (key_press && !_chat_typing()) {
        // By place on the keyboard: the number row presses the slots on every layout.
        const int c = static_cast<int>(e.physical);
        // '1' to '5' become slots 0 to 4, so '3' presses slot 2. Shift asks for the quick press.
        if (c >= '1' && c <= '5') {
            _press_slot(c - '1', (e.mods & InputEvent::MOD_SHIFT) != 0);
            return;
        }
    }
    if (e.is_button(MouseButton::LEFT, true)) {
        _press_pos = e.screen_position;
    } else if (e.is_button(MouseButton::LEFT, false)) {
        // A tap is judged on release, by its distance from the press: from (100, 100) to (103,
        // 104) is 5, which counts only if TAP_SLOP is at least 5. Longer movements are not taps.
        if ((e.screen_position - _press_pos).length() <= TAP_SLOP) _on_tap(e.screen_position);
    }
}

// ---- Steps of later work ---------------------------------------------------------------------

std::string World::_joystick_direction() const {
    TouchJoystick* stick = _hud_view ? _hud_view->joystick() : nullptr;
    return stick ? stick->direction() : std::string();
}
bool World::_fullscreen_panel_open() const {
    return _panel_gate().blocks_walking();
}
// Built afresh from the panels themselves at each call, so there is no stored state to fall out of
// step. A new panel that should hold back walking, chat or taps has to be entered here too.
PanelGate World::_panel_gate() const {
    PanelGate::Open o;
    o.world_map = world_map() != nullptr;
    o.gm = gm_panel() != nullptr;
    o.bag = bag_open();
    o.character = _side_panels && _side_panels->character();
    o.abilities = _side_panels && _side_panels->abilities();
    o.craft = _craft && _craft->panel();
    o.settings = _hud_view && _hud_view->community().settings();
    o.friends = _hud_view && _hud_view->community().friends();
    o.library = _hud_view && _hud_view->wiki_panel();
    o.quest_log = _quests && _quests->journal();
    o.npc = shop_panel() != nullptr;
    o.trade = trade_panel() != nullptr;
    return PanelGate(o);
}
bool World::_world_map_open() const {
    return world_map() != nullptr;
}
bool World::_chat_typing() const {
    ChatBox* chat = _hud_view ? _hud_view->chat_box() : nullptr;
    // Without a chat box, typing in whatever field the UI root reports counts instead.
    return chat ? chat->is_typing() : UiRoot::instance().is_typing();
}
void World::_set_action_following(bool on) {
    if (ActionHud* bar = _hud_view ? _hud_view->action_hud() : nullptr) bar->set_following(on);
}
void World::_set_action_target(const std::string& name, bool is_player) {
    ActionHud* bar = _hud_view ? _hud_view->action_hud() : nullptr;
    if (!bar) return;
    bar->set_target(name);
    bar->set_target_is_player(is_player);
}
void World::_open_chat() {
    ChatBox* chat = _hud_view ? _hud_view->chat_box() : nullptr;
    if (chat && !chat->is_typing()) chat->open_chat();
}
bool World::_ground_drag(const InputEvent& e) {
    return _taps && _taps->ground_drag(e);
}
// Without an action bar only the quick press still works, straight through the slots; a plain
// press does nothing.
void World::_press_slot(int index, bool quick) {
    if (ActionWiring* bar = _hud_view ? _hud_view->action_wiring() : nullptr) {
        bar->press_slot(index, quick);
    } else if (quick) {
        _quick->pressed(index);
    }
}
void World::_mini_map_goal(Vec2i tile) {
    if (_hud_view) _hud_view->show_goal(tile);
}
void World::_maybe_presentation() {
    if (_guidance) _guidance->maybe_presentation();
}
// Also run when the tile is the same but its surroundings changed, so it must bear being repeated.
void World::_on_tile_changed() {
    if (_zone_title && _zone_title->needs_refresh()) _refresh_zone_title();
    _update_roof();
    if (_explored && _me) _explored->reveal(_me->tile);
    // The mini map is told the own tile here once it exists.
    if (_taps) _taps->check_corpse_panel();
    // Stored before the bar is told, so that the bar finds the new context when it looks.
    _context = _context_rules->context_here();
    if (ActionWiring* bar = _hud_view ? _hud_view->action_wiring() : nullptr)
        bar->context_changed();
}
void World::_open_bag() {
    // On a phone the bag and the journal would share the one slide-in place.
    if (_quests && ScreenFit::instance().is_phone()) _quests->close_journal();
    // Side panels close only when the bag is about to open; asking for a bag that is already open
    // leaves them alone.
    if (_bag && !_bag->is_open() && _side_panels) _side_panels->close();
    if (_bag) _bag->open();
}
void World::_open_quests() {
    if (_side_panels) _side_panels->close();
    if (_quests) _quests->open_quests();
}
void World::_gps(const Json& quest) {
    if (_quests) _quests->gps(quest);
}
void World::_refresh_tracker(bool force) {
    if (_quests) _quests->refresh_tracker(force);
}
void World::_open_character() {
    if (_side_panels) _side_panels->open_character();
}
void World::_open_abilities() {
    if (_side_panels) _side_panels->open_abilities();
}
bool World::bag_open() const {
    return _bag && _bag->is_open();
}
void World::_on_context_pressed() {
    _context_rules->on_context_pressed();
}
void World::_refresh_dropship() {
    _context_rules->refresh_dropship();
}
Vec2i World::_rescue_tile() const {
    return _context_rules->rescue_tile();
}
void World::_refresh_field() {
    _context_rules->refresh_field();
}
void World::_run_deferred_actions() {
    // Each waits for the walk to end, then is checked once.
    if (!_me || !_path.empty()) return;
    if (_taps) _taps->run_pending_npc();
    _house_taps->run_pending();
    // (-1, -1) marks that nothing is waiting. The field is cleared before the attempt, so a failed
    // one is not repeated every frame.
    if (_pending_ground != Vec2i{-1, -1}) {
        const Vec2i tile = _pending_ground;
        _pending_ground = {-1, -1};
        // Looked up on arrival and not at the tap, because the pile may have changed during the
        // walk. An empty tile, or one that is not near, sends nothing.
        const Json top = _ground_layer ? _ground_layer->top_at(tile) : Json::object();
        if (top.is_object() && !top.empty() && _near_tile(tile))
            Net::instance().send_ground_take(jint(top, "id", 0));
    }
    if (_taps) _taps->run_pending_corpse();
    if (_pending_gather != Vec2i{-1, -1}) {
        const Vec2i node = _pending_gather;
        _pending_gather = {-1, -1};
        // The node must share a side with the own tile: from (5, 5), a node at (5, 4) gives 0 + 1
        // = 1 and is gathered, while (6, 4) gives 2 and the own tile gives 0, and both are passed
        // over.
        const Vec2i d = node - _me->tile;
        if (std::abs(d.x) + std::abs(d.y) == 1) Net::instance().send_gather(node);
    }
}
