/*
 * Greets a newcomer in a city with a walking copy of the zone's guide. start_welcome() checks the
 * place and starts _walk(), which waits, checks the newcomer again, places the copy, moves it tile
 * by tile and opens the profession screen. Closing that screen while still without a profession
 * calls leave() and permits another welcome. The walk can be overtaken by leave() or by the copy's
 * removal, so it compares walker() with its own view after waiting.
 */
#include "client/scenes/world/guide_welcome.h"

#include <cstdlib>
#include <string>
#include <utility>

#include "client/core/account.h"
#include "client/core/net.h"
#include "client/scenes/world/guide_target.h"
#include "client/scenes/world/npc_view.h"
#include "client/scenes/world/player_view.h"
#include "client/scenes/world/profession_panel.h"
#include "client/scenes/world/world.h"
#include "client/scenes/world/world_guidance.h"
#include "client/scripts/character_sprite.h"
#include "client/scripts/map_loader.h"
#include "engine/core/scheduler.h"
#include "engine/core/tween.h"

namespace {

constexpr std::string_view GUIDE_KIND = "guia";
constexpr std::string_view CITY_KIND = "city";

Vec2 centre_of(Vec2i t) {
    return {float(t.x * NpcView::TILE + NpcView::TILE / 2),
            float(t.y * NpcView::TILE + NpcView::TILE / 2)};
}

// The facing that looks from one tile toward another, sideways on a tie.
std::string facing(Vec2i from, Vec2i to) {
    // From (6,5) to (5,5) dx is -1 and the result is "w". Equal tiles have no direction and give
    // "s".
    const int dx = to.x - from.x, dy = to.y - from.y;
    if (dx == 0 && dy == 0) return "s";
    if (std::abs(dx) >= std::abs(dy)) return dx > 0 ? "e" : "w";
    return dy > 0 ? "s" : "n";
}

std::string zone_id() {
    // The zone joined on the network wins; the character's record serves only while that id is
    // empty.
    const std::string& joined = Net::instance().zone_id;
    return joined.empty() ? jstr(Account::instance().character, "zone_id") : joined;
}

}  // namespace

GuideWelcome::GuideWelcome(World& world) : Node("GuideWelcome"), _w(world) {}

NpcView* GuideWelcome::walker() const {
    return _walker_life.expired() ? nullptr : _walker;
}

void GuideWelcome::start_welcome() {
    // These early returns leave _welcomed false, so a call made before the player or the map was
    // ready can be repeated later.
    if (_welcomed || !_w._me || !_w._map || !ProfessionPanel::is_survivor()) return;
    if (GuideTarget::zone_kind(zone_id()) != CITY_KIND) return;
    const ZoneNpc* guide = nullptr;
    for (const ZoneNpc& npc : _w._map->npcs) {
        if (npc.kind == GUIDE_KIND) {
            guide = &npc;
            break;
        }
    }
    if (!guide) return;
    // Marked before the coroutine starts, so a second call during the pause cannot send a second
    // copy. The guide is passed by value because the pointer leads into the map's own list.
    _welcomed = true;
    start(_walk(*guide));
}

bool GuideWelcome::_still_wanted() const {
    // The newcomer is the one whose story the server has told and who stands at its start;
    // one told nothing yet, or already on later steps, is not greeted.
    const Json& story = Net::instance().story;
    // A story without a "step" reads as -1 and is refused, so only an explicit 0 counts as the
    // start.
    return is_inside_tree() && _w._me && ProfessionPanel::is_survivor() && !story.empty() &&
           jint(story, "step", -1) == 0 && jint(story, "done", 0) != 1;
}

std::vector<Vec2i> GuideWelcome::_route(Vec2i own) const {
    if (!_w._map) return {};
    // With the player at (10,10) the first try is (16,10). A start that is blocked, has no path or
    // needs more than MAX_PATH tiles gives way to the next offset.
    for (Vec2i offset : START_OFFSETS) {
        const Vec2i from = own + offset;
        if (MapLoader::is_blocked(*_w._map, from)) continue;
        std::vector<Vec2i> path = MapLoader::find_path(*_w._map, from, own);
        if (path.empty() || path.size() > MAX_PATH) continue;
        std::vector<Vec2i> walk{from};
        walk.insert(walk.end(), path.begin(), path.end());
        return walk;
    }
    return {};
}

Task<void> GuideWelcome::_walk(ZoneNpc guide) {
    co_await delay_ms(START_DELAY_MS);
    while (is_inside_tree() && _w._guidance && _w._guidance->presentation())
        co_await next_frame();
    // The player, profession and story may all have changed during the pause, so nothing read
    // before it is relied on.
    if (!_still_wanted()) co_return;

    const Vec2i own = _w._me->tile;
    const std::vector<Vec2i> walk = _route(own);
    ZoneNpc copy = guide;
    copy.id = guide.id + COPY_SUFFIX;
    // Without a route the copy stands one tile east of the player, and the walking loop below has
    // nothing to do.
    copy.tile = walk.empty() ? own + Vec2i{1, 0} : walk.front();
    std::unique_ptr<NpcView> made = NpcView::create(copy);
    if (CharacterSprite* figure = made->figure()) figure->set_position({0, 0});
    // Transparent before it joins the tree, so it cannot flash up ahead of the fade.
    made->set_modulate(Color(1, 1, 1, 0));
    Node2D* layer = _w.find_child_as<Node2D>("Npcs", false);
    if (!layer) layer = _w._players_root;
    if (!layer) co_return;
    NpcView* view = static_cast<NpcView*>(layer->add_child(std::move(made)));
    _walker = view;
    _walker_life = view->lifetime().watch();
    auto fade = Tween::create(view);
    fade->tween_method<float>([view](float a) { view->set_modulate(Color(1, 1, 1, a)); }, 0.0f,
                              1.0f, FADE_IN_S);
    _w._refresh_guide_arrow();

    // Up to the tile before the player's, one tile every STEP_S.
    for (size_t i = 1; i + 1 < walk.size(); ++i) {
        // True as well after leave(), which clears _walker while the view still exists, so one
        // test covers a dismissed copy and a freed one. With seven tiles in the walk the loop ends
        // on the sixth, beside the player.
        if (walker() != view) co_return;
        const Vec2i from = walk[i - 1], to = walk[i];
        std::string dir =
            to.x != from.x ? (to.x > from.x ? "e" : "w") : (to.y > from.y ? "s" : "n");
        if (CharacterSprite* figure = view->figure()) figure->walk(dir, STEP_S);
        // The tile jumps ahead to the destination while the tween moves the picture; the final
        // turn toward the player reads it.
        view->tile = to;
        auto step = Tween::create(view);
        step->tween_property(view, &NpcView::position, &NpcView::set_position, centre_of(to),
                             STEP_S);
        co_await *step;
    }
    if (walker() != view || !_w._me) co_return;
    if (CharacterSprite* figure = view->figure()) {
        // A step still shown keeps its facing; the turn waits for it.
        while (walker() == view && figure->is_walking())
            co_await next_frame();
        if (walker() != view) co_return;
        figure->face(facing(view->tile, _w._me->tile));
    }
    // The screen is opened for the real guide's id, not for the copy's suffixed one.
    ProfessionPanel* panel = ProfessionPanel::open(_w._hud, guide.id);
    if (!panel) co_return;
    _w._show_npc_screen(panel);
    panel->closed.connect(this, [this] {
        // A chosen profession ends the matter here; only a screen closed without a choice
        // dismisses the copy and re-arms the welcome.
        if (!ProfessionPanel::is_survivor()) return;
        leave();
        _welcomed = false;
    });
}

void GuideWelcome::leave() {
    NpcView* view = walker();
    // Forgotten before the fade, so a walk in progress stops at its next check and a second
    // leave() finds nothing to fade.
    _walker = nullptr;
    _walker_life.reset();
    if (!view) return;
    call_deferred([this] { _w._refresh_guide_arrow(); });
    auto fade = Tween::create(view);
    // From whatever the fade-in has reached when the pause is over.
    fade->tween_property<float>([view] { return view->modulate().a; },
                                [view](float a) { view->set_modulate(Color(1, 1, 1, a)); }, 0.0f,
                                FADE_OUT_S)
        .set_delay(LEAVE_DELAY_S);
    fade->callback([view] { view->queue_free(); });
}
