/*
 * Runs three linked quest features: a journal panel, a walk towards a quest's next place, and a
 * small tracker of current objectives. The journal's GPS signal and a tap on an unfinished tracker
 * line both end in gps(), which asks the server for a step and then talks, gathers or walks. The
 * tracker is rebuilt from scratch out of each successful "quest_log" reply. Timer, loot and bag
 * events go through the throttle in refresh_tracker, while layout changes and the journal closing
 * force their way past it. ready() must have built the tracker before any of this can draw.
 */
#include "client/scenes/world/world_quests.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/screen_fit.h"
#include "client/core/text_format.h"
#include "client/scenes/world/player_view.h"
#include "client/scenes/world/quest_log_panel.h"
#include "client/scenes/world/quest_track.h"
#include "client/scenes/world/world.h"
#include "client/scenes/world/world_bag.h"
#include "client/scenes/world/world_hud.h"
#include "client/scripts/map_loader.h"
#include "client/scripts/zone_map.h"
#include "client/ui/status_hud.h"
#include "client/ui/ui_kit.h"
#include "engine/core/clock.h"
#include "engine/core/timer.h"
#include "engine/core/tween.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/input_event.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/vbox_container.h"

namespace {

constexpr size_t MAX_LABEL = 120;
// Caps how many quests one reply can put in the tracker's working list; tutorial entries are
// skipped and do not count towards it.
constexpr size_t MAX_QUESTS = 200;
// Farther than any map reaches; a coordinate beyond it cannot be a tile.
constexpr int64_t MAX_COORD = 1 << 20;

// Sets the label to ignore the mouse, so a label that should take taps has to get its own filter
// after this call, as the tracker lines do.
Label* outlined(Label* l) {
    l->set_outline(WorldHud::OUTLINE_SIZE, StatusHud::OUTLINE);
    l->set_mouse_filter(Control::MouseFilter::IGNORE);
    return l;
}

}  // namespace

WorldQuests::WorldQuests(World& world) : Node("WorldQuests"), _w(world) {}

// Without a HUD or game area nothing is built or connected and _tracker stays null, which
// refresh_tracker and place_tracker both take as a reason to do nothing.
void WorldQuests::ready() {
    WorldHud* hud = _w.hud();
    if (!hud || !hud->game_area()) return;
    _tracker = hud->game_area()->add<VBoxContainer>();
    _tracker->set_name("QuestTracker");
    _tracker->set_separation(1);
    _tracker->set_mouse_filter(Control::MouseFilter::IGNORE);
    _tracker->set_position({8, 8});
    _tracker->set_size({TRACKER_W, 0});
    _tracker->set_custom_minimum_size({TRACKER_W, 0});
    // Hidden until a reply brings at least one quest to list, so no empty heading shows while the
    // first call is under way.
    _tracker->set_visible(false);

    auto* timer = add<Timer>(TIMER_S, false, true);
    timer->timeout.connect(this, [this] { refresh_tracker(); });
    Net& net = Net::instance();
    net.loot_received.connect(this, [this](const Json&) { refresh_tracker(); });
    net.inventory_changed.connect(this, [this] { refresh_tracker(); });
    // A new layout can change both the top position and the number of lines that fit, so the
    // tracker is placed again and its contents are asked for at once.
    ScreenFit::instance().layout_changed.connect(this, [this](Vec2i) {
        place_tracker();
        refresh_tracker(true);
    });
    refresh_tracker(true);
}

// ---- The journal -----------------------------------------------------------------------------

QuestLogPanel* WorldQuests::journal() const {
    // The lifetime watch is tested first because _journal may point to a panel that is already
    // freed; only then may closing() be called on it. A panel on its way out counts as no journal,
    // so a new one can be opened meanwhile.
    return _journal_life.expired() || !_journal || _journal->closing() ? nullptr : _journal;
}

void WorldQuests::close_journal() {
    if (QuestLogPanel* j = journal()) j->_on_close();
}

// Builds the clipped left half of the HUD that carries the journal on a phone. Moving the left and
// right offsets by the same amount slides it without changing its width: on a HUD 800 wide, w is
// 400 and both offsets run from -400 to 0.
Control* WorldQuests::_slide_holder() {
    Control* hud = _w._hud;
    auto* holder = hud->add<Control>("QuestSlide");
    holder->set_clip_contents(true);
    holder->set_mouse_filter(Control::MouseFilter::IGNORE);
    holder->set_anchors(0, 0, PHONE_SLIDE_W, 1);
    holder->set_offsets(0, 0, 0, 0);
    const float w = hud->size().x * PHONE_SLIDE_W;
    auto shift = [holder](float x) {
        holder->set_offset(Side::LEFT, x);
        holder->set_offset(Side::RIGHT, x);
    };
    // Puts the holder off screen straight away, so it is not drawn in its final place before the
    // tween takes its first step.
    shift(-w);
    Tween::create(holder)
        ->tween_method<float>(shift, -w, 0.0f, PHONE_SLIDE_S)
        .set_ease(Ease::CUBIC_OUT);
    return holder;
}

// Opens the panel inside the sliding holder on a phone and directly on the HUD otherwise.
// Automatic walking and autoplay are stopped first, so the character does not carry on behind the
// journal.
void WorldQuests::open_quests() {
    if (journal() || !_w._hud) return;
    _w._cancel_auto_move();
    _w._stop_autoplay();
    // The journal takes the place of the other game panels.
    if (_w.bag()) _w.bag()->close();
    const bool phone = ScreenFit::instance().is_phone();
    Control* holder = phone ? _slide_holder() : nullptr;
    QuestLogPanel* panel = QuestLogPanel::open(holder ? holder : _w._hud, holder ? "" : "left");
    if (!panel) return;
    _journal = panel;
    // The watch is what makes the raw pointer usable later: journal() checks it before touching
    // _journal.
    _journal_life = panel->lifetime().watch();
    panel->gps_requested.connect(this, [this](const Json& quest) { gps(quest); });
    // On a desktop this stays an empty weak_ptr, which reads as expired, so sliding() gives false
    // there.
    auto holder_life = holder ? holder->lifetime().watch() : std::weak_ptr<void>();
    _slide_life = holder_life;
    // Clears the journal state and then frees the holder, which has its own watch because it may
    // have gone before the panel reports its close. The refresh is forced so that the tracker is
    // asked for again even within the one second window.
    panel->closed.connect(this, [this, holder, holder_life] {
        _journal = nullptr;
        _journal_life.reset();
        if (holder && !holder_life.expired()) holder->queue_free();
        refresh_tracker(true);
    });
}

// ---- GPS -------------------------------------------------------------------------------------

void WorldQuests::gps(const Json& quest) {
    // _gps reads the player's tile while building its request, so it must not start without a
    // player.
    if (!_w._me) return;
    start(_gps(quest));
}

// Takes the quest by value, so the coroutine owns its copy and does not depend on the caller's
// object while it waits for the server. The request carries the quest's id, kind and target plus
// the player's current tile; the reply's step decides what happens next.
Task<void> WorldQuests::_gps(Json quest) {
    Json body = Json::object();
    body["id"] = QuestTrack::text_of(jget(quest, "id"));
    body["kind"] = QuestTrack::text_of(jget(quest, "kind"));
    body["target"] = QuestTrack::text_of(jget(quest, "target"));
    body["x"] = _w._me->tile.x;
    body["y"] = _w._me->tile.y;
    const Json reply = co_await Net::instance().call_rpc("gps", std::move(body));
    Lang& lang = Lang::instance();
    if (!jbool(reply, "ok")) {
        _w._on_system(false, lang.server(jstr(reply, "error")));
        co_return;
    }
    const Json& step = jobj(reply, "step");
    // A success without a place to go is a failure: said in red, and nothing moves.
    if (!step.is_object() || !is_number(jget(step, "x")) || !is_number(jget(step, "y"))) {
        const std::string error = jstr(reply, "error");
        _w._on_system(
            false, error.empty() ? lang.t("Não dá para chegar até lá daqui.") : lang.server(error));
        _w._stop_autoplay();
        co_return;
    }
    _w._stop_autoplay();
    // Clamped while still 64 bits wide, so the narrowing to int cannot wrap: 5000000000 becomes
    // 1048576. It also leaves room for the ring arithmetic in gps_walk to add or subtract a few
    // tiles without overflow.
    const int64_t x = std::clamp<int64_t>(jint(step, "x"), -MAX_COORD, MAX_COORD);
    const int64_t y = std::clamp<int64_t>(jint(step, "y"), -MAX_COORD, MAX_COORD);
    const Vec2i tile{int(x), int(y)};
    const std::string kind = jstr(step, "kind");
    if (kind == "npc") {
        const std::string npc_id = jstr(step, "npc_id");
        if (_w._map) {
            for (const ZoneNpc& n : _w._map->npcs) {
                if (n.id != npc_id) continue;
                // A copy, so that the two calls below do not depend on an element of the map's own
                // list.
                const ZoneNpc npc = n;
                _w._select_tile(npc.tile);
                _w._talk_to(npc);
                break;
            }
        }
    } else if (kind == "node") {
        _w._select_tile(tile);
        _w._gather_at(tile);
    } else if (!gps_walk(tile)) {
        _w._on_system(false, lang.t("Não dá para chegar até lá daqui."));
        co_return;
    }
    // The label comes from the server, so it is translated, then passed through printable with a
    // limit before it enters the message. For a portal the text asks the player to step in,
    // because gps_walk stops beside a passage and not on it.
    const std::string label = UiKit::printable(lang.t(jstr(step, "label")), MAX_LABEL);
    _w._on_system(true, TextFormat::fill(kind == "portal"
                                             ? lang.t("GPS: entre na passagem para seguir até %s.")
                                             : lang.t("GPS: indo até %s."),
                                         label));
}

// Searches square rings around the target, from distance 1 up to GPS_RINGS, and takes the shortest
// path into the nearest ring that has a reachable tile. The target tile itself is not tried. A
// nearer ring wins even when a farther one would mean a shorter walk.
bool WorldQuests::gps_walk(Vec2i target) {
    if (!_w._me || !_w._map) return false;
    ZoneMap& map = *_w._map;
    const Vec2i me = _w._me->tile;
    for (int d = 1; d <= GPS_RINGS; ++d) {
        std::vector<Vec2i> best;
        for (int y = target.y - d; y <= target.y + d; ++y) {
            for (int x = target.x - d; x <= target.x + d; ++x) {
                // Keeps only the border of the square, since the inner tiles belonged to earlier
                // rings. With d = 2 the loops visit 25 tiles and 16 pass.
                if (std::max(std::abs(x - target.x), std::abs(y - target.y)) != d) continue;
                const Vec2i c{x, y};
                if (MapLoader::is_blocked(map, c) || MapLoader::is_portal(map, c)) continue;
                // Already standing on a free tile of this ring counts as arrived: success, with no
                // walk started.
                if (c == me) return true;
                std::vector<Vec2i> path = MapLoader::find_path(map, me, c, true);
                // The strict comparison keeps the first of equally short paths, which is the one
                // to the topmost row and then the leftmost column.
                if (!path.empty() && (best.empty() || path.size() < best.size()))
                    best = std::move(path);
            }
        }
        if (best.empty()) continue;
        // The path is stored only after _go_to accepts the goal, and it replaces whatever path the
        // world held at that point. best.back() has to be read before best is moved from.
        if (!_w._go_to(best.back())) return false;
        // The walk keeps clear of the passages, so that it never enters another zone.
        _w._path = std::move(best);
        return true;
    }
    return false;
}

// ---- The tracker -----------------------------------------------------------------------------

void WorldQuests::refresh_tracker(bool force) {
    // Unforced calls inside the window are dropped, not queued. A refresh at 5000 ms sets the next
    // slot to 6000, so loot at 5400 does nothing and a call at 6000 goes through. A forced call
    // also pushes the window forward.
    if (!_tracker) return;
    const int64_t now = Clock::ticks_ms();
    if (!force && now < _tracker_next) return;
    _tracker_next = now + REFRESH_MS;
    start(_refresh());
}

Task<void> WorldQuests::_refresh() {
    ++_tracker_calls;
    const Json reply = co_await Net::instance().call_rpc("quest_log");
    // A failed reply leaves the old lines standing instead of emptying the tracker.
    if (!_tracker || !jbool(reply, "ok")) co_return;
    _fill_tracker(jarr(reply, "quests"));
}

float WorldQuests::_below_status() const {
    WorldHud* hud = _w.hud();
    StatusHud* status = hud ? hud->status_hud() : nullptr;
    // Fallback top used while there is no status HUD to measure.
    if (!status) return 46.0f;
    return status->position().y + status->combined_minimum_size().y + 6.0f;
}

void WorldQuests::place_tracker() {
    if (!_tracker) return;
    WorldHud* hud = _w.hud();
    // A wide HUD starts the tracker at the top margin; otherwise it goes below the status block. A
    // visible guide box can only push it further down: with top at 46 and a box at y 40 that is 30
    // high, the tracker lands at 76.
    float top = hud && hud->wide() ? 8.0f : _below_status();
    if (Control* box = hud ? hud->guide_holder() : nullptr;
        box && box->is_visible() && box->size().y > 1.0f)
        top = std::max(top, box->position().y + box->size().y + 6.0f);
    _tracker->set_position({8.0f, top});
}

// Works out how many quest lines fit above the joystick, from a sample label's height. It reads
// the tracker's current position, so place_tracker has to run first.
int WorldQuests::_line_count() const {
    WorldHud* hud = _w.hud();
    if (!hud || hud->wide()) return MAX_LINES;
    const float line_h =
        std::max(1.0f, UiKit::label("Objetivos atuais", 8)->combined_minimum_size().y + 1.0f);
    const float area_h = hud->game_area() ? hud->game_area()->size().y : 0.0f;
    // Two line heights are held back, which matches the heading and the closing count line. With
    // an area of 220, the tracker at 60 and lines of 12, room is 220 - 96 - 16 - 60 - 24 = 24, so
    // 2 lines. Negative room ends up as 0.
    const float room = area_h - JOYSTICK_ROOM - 16.0f - _tracker->position().y - 2.0f * line_h;
    return std::clamp(int(room / line_h), 0, MAX_LINES);
}

void WorldQuests::_fill_tracker(const Json& all) {
    while (!_tracker->children().empty())
        _tracker->remove_child(_tracker->children().back().get());
    std::vector<Json> quests;
    for (const Json& q : all) {
        if (quests.size() >= MAX_QUESTS) break;
        if (q.is_object() && jstr(q, "kind") != "tutorial") quests.push_back(q);
    }
    Json listed = Json::array();
    for (const Json& q : quests)
        listed.push_back(q);
    const Json followed = QuestTrack::pick(listed);
    // With nothing followed, this placeholder id keeps the comparisons below from marking a quest,
    // unless one carries exactly that text as its id.
    const std::string followed_id =
        followed.empty() ? std::string("\x01") : QuestTrack::text_of(jget(followed, "id"));
    // Brings the followed quest to the front so that it survives the cut to a few lines; the rest
    // keep the server's order. With C followed, A, B, C becomes C, A, B.
    std::stable_partition(quests.begin(), quests.end(), [&](const Json& q) {
        return QuestTrack::text_of(jget(q, "id")) == followed_id;
    });
    if (quests.empty()) {
        _tracker->set_visible(false);
        return;
    }
    _tracker->set_visible(true);
    // Must come before _line_count below, which measures the room from this position.
    place_tracker();

    Lang& lang = Lang::instance();
    auto* head =
        static_cast<Label*>(_tracker->add_child(UiKit::label("Objetivos atuais", 8, UiKit::GOLD)));
    head->set_name("TrackerHead");
    outlined(head);
    const int lines = std::min<int>(_line_count(), int(quests.size()));
    for (int i = 0; i < lines; ++i) {
        const Json& q = quests[size_t(i)];
        const bool done = QuestLogPanel::_complete(q);
        const bool is_followed = QuestTrack::text_of(jget(q, "id")) == followed_id;
        std::string text = UiKit::printable(QuestLogPanel::_title_of(q), MAX_LABEL);
        const int64_t needed = jint(q, "needed");
        // The counter appears only on unfinished quests that need more than one of something, and
        // progress is capped at the goal, so 7 out of 5 reads 5/5.
        if (is_number(jget(q, "progress")) && !done && needed > 1)
            text += TextFormat::fill("  %d/%d", std::min(jint(q, "progress"), needed), needed);
        if (!done) text += "  ›";

        auto* row = static_cast<HBoxContainer*>(_tracker->add_child(UiKit::hbox(3)));
        row->set_name("TrackerRow");
        row->set_mouse_filter(Control::MouseFilter::IGNORE);
        if (is_followed) {
            auto* mark = row->add<TextureRect>();
            mark->set_texture(UiKit::icon("btn_play"));
            mark->set_ignore_texture_size(true);
            mark->set_stretch(TextureRect::Stretch::KEEP_ASPECT_CENTERED);
            mark->set_custom_minimum_size({9, 9});
            mark->set_tooltip_text("Missão seguida");
        }
        auto* line = static_cast<Label*>(row->add_child(UiKit::label(
            text, 7, done ? UiKit::GREEN : (is_followed ? UiKit::GOLD : UiKit::TEXT))));
        line->set_name("TrackerLine");
        // The text is already in its final form, with the counter added, so it must not be looked
        // up as a translation key.
        line->set_auto_translate(false);
        line->set_autowrap(true);
        line->set_h_size_flags(Control::SIZE_EXPAND_FILL);
        outlined(line);
        if (!done) {
            // Has to follow outlined(), which set the filter to IGNORE; otherwise the line would
            // not receive taps. Finished quests keep IGNORE.
            line->set_mouse_filter(Control::MouseFilter::STOP);
            line->set_tooltip_text("Toque para ir até o objetivo");
            // The quest is captured by value because the quests vector is gone once this method
            // returns, while the line can be tapped until the next rebuild.
            line->gui_input.connect(this, [this, q](const InputEvent& e) {
                if (e.is_button(MouseButton::LEFT, false)) gps(q);
            });
        }
        if (done)
            row->add_child(UiKit::check(8));
        else if (jbool(q, "gps"))
            row->add_child(QuestLogPanel::_gps_icon(9));
    }
    // Counts what was left out: 7 quests with 4 lines shown give +3. When no line fits, this row
    // still appears under the heading with the full count.
    if (int(quests.size()) > lines) {
        auto* more = static_cast<Label*>(_tracker->add_child(UiKit::label(
            TextFormat::fill(lang.t("+%d no diário (Quests)"), int64_t(quests.size()) - lines), 7,
            UiKit::MUTED)));
        more->set_name("TrackerMore");
        more->set_auto_translate(false);
        outlined(more);
    }
}
