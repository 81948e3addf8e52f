/*
 * Turns the tutorial and story records held by Net into an objective box, NPC marks, an arrow and
 * paged guides. Changes arrive through the signals wired in ready(), and the handlers redraw from
 * the current records. Open guides are raw pointers paired with a weak lifetime, so _forget_gone()
 * has to run before such a pointer is tested. While a presentation is open, show_box() passes the
 * box a false free flag, which is why opening and closing one both redraw it.
 */
#include "client/scenes/world/world_guidance.h"

#include <limits>
#include <utility>

#include "client/core/account.h"
#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/screen_fit.h"
#include "client/scenes/world/guide_target.h"
#include "client/scenes/world/guide_welcome.h"
#include "client/scenes/world/npc_marks.h"
#include "client/scenes/world/npc_view.h"
#include "client/scenes/world/player_view.h"
#include "client/scenes/world/profession_panel.h"
#include "client/scenes/world/world.h"
#include "client/scenes/world/world_hud.h"
#include "client/scenes/world/world_quests.h"
#include "client/ui/guide_arrow.h"
#include "client/ui/guide_seen.h"
#include "client/ui/house_guide.h"
#include "client/ui/status_hud.h"
#include "engine/core/clock.h"
#include "engine/core/timer.h"

WorldGuidance::WorldGuidance(World& world) : Node("WorldGuidance"), _w(world) {}

// Needs a HUD that already has its game area and guide holder. Without them it returns before
// connecting anything, and show_box() then does nothing because _box stays null.
void WorldGuidance::ready() {
    WorldHud* hud = _w.hud();
    if (!hud || !hud->game_area() || !hud->guide_holder()) return;
    _box = std::make_unique<ObjectiveBox>(hud->game_area(), hud->guide_holder());
    _marks =
        add<NpcMarks>([this]() -> const std::map<std::string, NpcView*>& { return _w.npc_views(); },
                      [] { return Net::instance().zone_id; });

    Net& net = Net::instance();
    net.inventory_changed.connect(this, [this] { show_box(); });
    net.tutorial_changed.connect(this, [this](const Json& record) { _on_tutorial(record); });
    net.story_changed.connect(this, [this](const Json& story) { _on_story(story); });
    net.story_lines.connect(this, [this](const Json& lines) { _on_story_lines(lines); });
    Lang::instance().changed.connect(this, [this](std::string) { show_box(); });
    ScreenFit::instance().layout_changed.connect(this, [this](Vec2i) { show_box(); });
    // Seeded with the step already under way, so the first change that arrives can be recognised
    // as finishing it.
    _previous_tutorial = net.tutorial;
    show_box();
}

// Must run before a raw guide pointer is tested: a guide freed without its signal would otherwise
// count as still open and block the next one.
void WorldGuidance::_forget_gone() {
    // A guide freed by someone else (the panels closing all at once) emits no closing signal.
    if (_presentation_life.expired()) _presentation = nullptr;
    if (_finishing_life.expired()) _finishing = nullptr;
    if (_story_talk_life.expired()) _story_talk = nullptr;
}

void WorldGuidance::process(double) {
    _forget_gone();
    // Once the zone is joined and its NPCs stand, they get their marks and the arrow its aim.
    if (!_map_seen && _w._map && _w._me) {
        _map_seen = true;
        refresh_npc_marks();
        refresh_guide_arrow();
    }
    // A screen opened later (the conversation at the end of the walk to the instructor) must
    // not cover the closing guide or a presentation: those wait for the player's answer.
    for (HouseGuide* guide : {_presentation, _finishing}) {
        // With both open, the closing guide is handled last and ends up on top: from [finishing,
        // presentation] the pass leaves [presentation, finishing].
        if (!guide) continue;
        Node* parent = guide->parent();
        if (parent && !parent->children().empty() && parent->children().back().get() != guide)
            parent->move_child(guide, int(parent->children().size()) - 1);
    }
}

std::string WorldGuidance::_zone() const {
    // The map is set up before the zone's match is joined: until then the character's zone.
    const std::string& joined = Net::instance().zone_id;
    return joined.empty() ? jstr(Account::instance().character, "zone_id") : joined;
}

// On the phone layout the box starts 6 below the status display: one at y 8 with a minimum height
// of 40 gives 54. The wide layout keeps that display in the side bar, so a small fixed margin is
// enough.
float WorldGuidance::_top() const {
    WorldHud* hud = _w.hud();
    if (hud && hud->wide()) return 8.0f;
    StatusHud* status = hud ? hud->status_hud() : nullptr;
    if (!status) return 46.0f;
    return status->position().y + status->combined_minimum_size().y + 6.0f;
}

Control* WorldGuidance::_parent() const {
    return _w._hud;
}

void WorldGuidance::show_box() {
    if (!_box) return;
    const Net& net = Net::instance();
    _forget_gone();
    const bool free = !_presentation;
    const int64_t now = Clock::ticks_ms();
    // The tutorial has priority: the story is offered the box only when the tutorial record is
    // empty, and the box is hidden if the story declines it.
    if (net.tutorial.empty() && _story.show(*_box, net.story, free, _top(), now)) {
        // nothing more: the story took the box
    } else if (net.tutorial.empty()) {
        _box->hide();
    } else {
        _box->show_tutorial(net.tutorial, net.inventory, free, _top(), now);
    }
    call_deferred([this] {
        if (WorldQuests* q = _w.quests()) q->place_tracker();
    });
}

void WorldGuidance::_render_later() {
    auto* once = add<Timer>(DONE_RENDER_S, true, true);
    once->timeout.connect(this, [this, once] {
        show_box();
        once->queue_free();
    });
}

void WorldGuidance::_tutorial_finished(const Json& record) {
    const Json before = std::exchange(_previous_tutorial, record);
    // A change of id counts as a finished step, provided the old record had a step above 0. Going
    // from id a, step 2 to id b announces a; a new record that still has id a announces nothing.
    if (!_box || before.empty() || record.empty() || jint(before, "step", 0) <= 0 ||
        jstr(before, "id") == jstr(record, "id"))
        return;
    std::string title = jstr(GameData::instance().tutorial_step(jstr(before, "id")), "title");
    if (title.empty()) title = jstr(before, "title");
    _box->start_done(Lang::instance().t(title), Clock::ticks_ms());
    _render_later();
}

void WorldGuidance::_on_tutorial(const Json& record) {
    _tutorial_finished(record);
    show_box();
    refresh_npc_marks();
    refresh_guide_arrow();
    if (jint(record, "finish", 0) == 1) _on_tutorial_finish(jstr(record, "line"));
}

void WorldGuidance::_on_tutorial_finish(const std::string& line) {
    _forget_gone();
    if (_finishing || !_parent()) return;
    Json pages = Json::array();
    pages.push_back(Json{{"title", "Capitão da Ilha"},
                         {"text", UiKit::printable(line, StoryBox::MAX_TEXT)},
                         {"icons", Json::array({"quests"})}});
    for (const Json& page : GameData::instance().guide(ATTRIBUTES_GUIDE))
        pages.push_back(page);
    _finishing = HouseGuide::open_pages(_parent(), std::move(pages));
    if (!_finishing) return;
    _finishing_life = _finishing->lifetime().watch();
    // The finish is reported when the guide emits closed. One freed along with the panels reports
    // nothing, and a later finish record can open it again.
    _finishing->closed.connect(this, [this] {
        _finishing = nullptr;
        Net::instance().send_npc_action("", "tutorial_finish");
    });
}

void WorldGuidance::_on_story(const Json& story) {
    if (_box) {
        // A changed done_until is the sign that the story started a done line, which then needs
        // the later render.
        const int64_t before = _box->done_until();
        _story.changed(*_box, story, Clock::ticks_ms());
        if (_box->done_until() != before) _render_later();
    }
    show_box();
    refresh_npc_marks();
    if (_w._me) _w._on_tile_changed();
    refresh_guide_arrow();
}

void WorldGuidance::_on_story_lines(const Json& lines) {
    const std::string name = jstr(Account::instance().character, "name");
    Json pages = StoryBox::pages(lines, Net::instance().story, name);
    // Checked before the old dialogue is freed, so lines that give no pages leave it on screen.
    if (pages.empty() || !_parent()) return;
    // The older dialogue goes without its closing signal: the new one takes its place.
    _forget_gone();
    if (_story_talk) _story_talk->queue_free();
    _story_talk = HouseGuide::open_pages(_parent(), std::move(pages));
    if (!_story_talk) return;
    _story_talk_life = _story_talk->lifetime().watch();
    HouseGuide* talk = _story_talk;
    talk->closed.connect(this, [this, talk] {
        // If the older dialogue closes after being replaced, the comparison keeps it from clearing
        // the pointer to the new one.
        if (_story_talk == talk) _story_talk = nullptr;
    });
}

void WorldGuidance::refresh_npc_marks() {
    if (_marks) _marks->refresh();
}

void WorldGuidance::refresh_guide_arrow() {
    WorldHud* hud = _w.hud();
    if (!hud) return;
    Control* parent = hud->game_area() ? hud->game_area() : _w._hud;
    // The arrow is rebuilt when its parent is no longer the wanted one, and goes in as the first
    // child so that the area's other widgets draw over it.
    if (!_arrow || _arrow->parent() != parent) {
        if (_arrow) _arrow->queue_free();
        _arrow = parent->add<GuideArrow>();
        _arrow->set_name("GuideArrow");
        parent->move_child(_arrow, 0);
    }
    const std::string zone = _zone();
    const std::string kind =
        GuideTarget::kind(zone, GuideTarget::zone_kind(zone), Net::instance().tutorial,
                          Net::instance().story, ProfessionPanel::is_survivor());
    Node2D* target = nullptr;
    NpcView* walker = _w._welcome ? _w._welcome->walker() : nullptr;
    if (kind == "guia" && walker) {
        target = walker;
    } else if (!kind.empty()) {
        // Picks the nearest NPC of the wanted kind: with matches at 90 and 60 the second wins, and
        // a tie keeps the earlier one. Before the player's own view exists there is no distance to
        // compare, so the first match is used.
        float best = std::numeric_limits<float>::max();
        for (const auto& [id, view] : _w.npc_views()) {
            if (view->info().kind != kind) continue;
            if (!_w._me) {
                target = view;
                break;
            }
            const float d = (view->position() - _w._me->position()).length();
            if (d < best) {
                best = d;
                target = view;
            }
        }
    }
    _arrow->point_at(target);
}

void WorldGuidance::maybe_presentation() {
    const std::string zone = _zone();
    std::string_view guide;
    if (zone == GuideTarget::ISLAND)
        guide = ISLAND_GUIDE;
    else if (GuideTarget::zone_kind(zone) == "city")
        guide = CITY_GUIDE;
    if (guide.empty()) return;
    start(_presentation_check(std::string(guide)));
}

// The id is taken by value so that it lives in the coroutine frame across the wait.
Task<void> WorldGuidance::_presentation_check(std::string guide_id) {
    const bool first = co_await GuideSeen::first_time(guide_id);
    if (!first || !is_inside_tree()) co_return;
    show_presentation(guide_id);
}

void WorldGuidance::show_presentation(std::string_view guide_id) {
    _forget_gone();
    if (_presentation || !_parent()) return;
    const Json pages = GameData::instance().guide(guide_id);
    if (!pages.is_array() || pages.empty()) return;
    _presentation = HouseGuide::open_pages(_parent(), pages);
    if (!_presentation) return;
    _presentation_life = _presentation->lifetime().watch();
    _presentation->closed.connect(this, [this] {
        _presentation = nullptr;
        show_box();
    });
    // Drawn again now that free has turned false; the closing handler does the same for the way
    // back.
    show_box();
}
