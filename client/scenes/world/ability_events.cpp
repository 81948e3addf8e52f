/*
 * Turns each pushed ability message into what the player sees and hears: on_ability_fx picks a
 * handler by the keys present, and the handler looks up the actors' views in the world by match
 * number. Throws and abilities are drawn on the world's players layer, and nothing is shown while
 * that layer is missing. A throw also writes its landing time and place into the world. Boss
 * warnings and skills leave through two callbacks, while the boss's mark nodes are filed here with
 * a lifetime watch, since they may be freed elsewhere first.
 */
#include "client/scenes/world/ability_events.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/scenes/world/player_view.h"
#include "client/scenes/world/world.h"
#include "client/scripts/ability_fx.h"
#include "client/scripts/fx_node.h"
#include "client/scripts/grenade_fx.h"
#include "client/scripts/sound.h"
#include "engine/core/clock.h"

AbilityEvents::AbilityEvents(World& world)
    : sound([](std::string_view name, std::optional<Vec2> at, double db) {
          Sound::play(name, at, db);
      }),
      _world(world) {}

AbilityEvents::~AbilityEvents() = default;

Vec2 AbilityEvents::tile_centre(int64_t x, int64_t y) {
    // Far-off tiles from a hostile push stay finite and harmless.
    const auto px = [](int64_t v) {
        // Clamping comes before the conversion to float. Tile 3 gives (3 + 0.5) * 32 = 112 px, the
        // middle of a 32 px tile.
        return (static_cast<float>(std::clamp<int64_t>(v, -100000, 100000)) + 0.5f) * 32.0f;
    };
    return {px(x), px(y)};
}

// The search runs on after a match, so a later entry with the same id wins, even one whose "fx" is
// missing. The result refers into the shared game data and is not a copy.
const Json& AbilityEvents::fx_of(std::string_view id) {
    const Json* found = nullptr;
    const Json& professions = jobj(GameData::instance().abilities, "professions");
    if (!professions.is_object()) return jempty();
    for (const auto& [vocation, list] : professions.items()) {
        if (!list.is_array()) continue;
        for (const Json& entry : list) {
            if (entry.is_object() && jstr(entry, "id") == id) found = &jobj(entry, "fx");
        }
    }
    return found && found->is_object() ? *found : jempty();
}

// "frag_big" is tested first because it also begins with "frag" and would otherwise get the
// smaller sound. Styles outside the frag and fire families fall to "spit".
std::string_view AbilityEvents::blast_sound(std::string_view style) {
    if (style == "frag_big") return "explosion_big";
    if (style.starts_with("frag") || style == "fire") return "explosion";
    return "spit";
}

std::vector<Vec2> AbilityEvents::_positions(const Json& list) const {
    std::vector<Vec2> out;
    if (!list.is_array()) return out;
    size_t read = 0;
    for (const Json& v : list) {
        // Entries are counted before they are checked, so malformed or unknown ones use up the
        // limit too and a huge list costs at most MAX_ACTORS lookups.
        if (read++ >= MAX_ACTORS) break;
        if (!is_number(v)) continue;
        if (Node2D* view = _world._view_of_i(as_int(v))) out.push_back(view->position());
    }
    return out;
}

// The order of the tests decides when several keys are present: a message with both "item" and
// "cancel" is a throw. One with none of the keys is a profession ability. The boss callbacks are
// tested first because calling an empty std::function throws.
void AbilityEvents::on_ability_fx(const Json& data) {
    if (!data.is_object()) return;
    if (jhas(data, "item")) {
        on_throw(data);
    } else if (jhas(data, "cancel")) {
        cancel_boss_warn(jint(data, "i", 0));
    } else if (jhas(data, "warn")) {
        if (on_boss_warn) on_boss_warn(data);
    } else if (jhas(data, "reload")) {
        on_reload(data);
    } else if (jhas(data, "boss")) {
        if (on_boss_skill) on_boss_skill(data);
    } else {
        on_ability(data);
    }
}

void AbilityEvents::on_throw(const Json& data) {
    Node2D* layer = _world.players_root();
    if (!layer) return;
    const Vec2 centre = tile_centre(jint(data, "x", 0), jint(data, "y", 0));
    const std::string item = jstr(data, "item");
    // A missing radius counts as 1 tile and a missing linger as 0 s; a radius of 20 is cut to 8.
    const double radius =
        static_cast<double>(std::clamp<int64_t>(jint(data, "r", 1), 0, MAX_THROW_TILES));
    const double linger =
        static_cast<double>(std::clamp<int64_t>(jint(data, "s", 0), 0, MAX_THROW_S));

    // Without a player view for the thrower the item starts at its own target, so the landing is
    // still shown.
    Vec2 start = centre;
    if (auto* thrower = dynamic_cast<PlayerView*>(_world._view_of_i(jint(data, "i", 0)))) {
        thrower->attack_towards(centre, false);
        start = thrower->position() + Vec2(0, -THROW_LIFT);
    }
    double flight = GrenadeFx::throw_item(layer, _world.lot_layer(), start, centre + Vec2(0, -2),
                                          item, radius, linger);
    // The flight time feeds both the rounding to milliseconds and the delay below, so it must be
    // finite and not negative. A flight of 0.75 s puts the blast 750 ms from now.
    if (!std::isfinite(flight) || flight < 0.0) flight = 0.0;
    _world._blast_at_ms = Clock::ticks_ms() + static_cast<int64_t>(std::llround(flight * 1000.0));
    _world._blast_pos = centre;

    const std::string style = GrenadeFx::style_of(item);
    const bool frag = style.starts_with("frag");
    const float amount = style == "frag_big" ? SHAKE_FRAG_BIG : SHAKE_FRAG;
    // The own player is looked up when the item lands, not when it is thrown, so the distance
    // counts from where the player stands by then. Each style makes its sound; only frag styles go
    // on to the shake.
    FxNode::later(layer, flight, [this, centre, style, frag, amount] {
        sound(blast_sound(style), centre, 0.0);
        if (!frag) return;
        PlayerView* me = _world._me;
        if (me && me->position().distance_to(centre) < FRAG_SHAKE_PX) _world._shake(amount);
    });
}

void AbilityEvents::on_reload(const Json& data) {
    Node2D* view = _world._view_of_i(jint(data, "i", 0));
    if (!view) return;
    sound("reload", view->position(), -4.0);
    _world._float_text(view->position() + Vec2(0, -RELOAD_RISE),
                       Lang::instance().t("Recarregando…"), RELOAD_TEXT);
}

void AbilityEvents::drop_boss_marks(int64_t i) {
    if (auto it = _boss_marks.find(i); it != _boss_marks.end()) {
        for (const Mark& m : it->second) {
            // The lifetime watch must be tested before the node is asked anything: once it has
            // expired the pointer dangles. Nodes already queued are not queued twice.
            if (m.node && !m.life.expired() && !m.node->is_queued_for_deletion())
                m.node->queue_free();
        }
        _boss_marks.erase(it);
    }
}

void AbilityEvents::cancel_boss_warn(int64_t i) {
    drop_boss_marks(i);
    if (Node2D* view = _world._view_of_i(i))
        _world._float_text(view->position() + Vec2(0, -CANCEL_RISE),
                           Lang::instance().t("Interrompido!"), CANCEL_TEXT);
}

// Null nodes are left out. Replacing the list only forgets the earlier nodes without freeing them;
// drop_boss_marks is what removes them from the screen.
void AbilityEvents::keep_boss_marks(int64_t i, const std::vector<Node*>& marks) {
    std::vector<Mark> kept;
    for (Node* n : marks) {
        if (n) kept.push_back({n, n->lifetime().watch()});
    }
    _boss_marks[i] = std::move(kept);
}

std::vector<Node*> AbilityEvents::boss_marks(int64_t i) const {
    std::vector<Node*> out;
    if (auto it = _boss_marks.find(i); it != _boss_marks.end()) {
        for (const Mark& m : it->second) {
            if (m.node && !m.life.expired() && !m.node->is_queued_for_deletion())
                out.push_back(m.node);
        }
    }
    return out;
}

void AbilityEvents::on_ability(const Json& data) {
    Node2D* layer = _world.players_root();
    if (!layer) return;
    const std::string id = jstr(data, "id");
    const int64_t i = jint(data, "i", 0);
    const Vec2 centre = tile_centre(jint(data, "x", 0), jint(data, "y", 0));
    // The key itself is tested because a missing "i" reads as 0, which could be taken for a real
    // match number. Without a caster the sound and effect start at the target tile.
    Node2D* caster = jhas(data, "i") ? _world._view_of_i(i) : nullptr;
    const Vec2 origin = caster ? caster->position() : centre;
    const bool own = jhas(data, "i") && i == Net::instance().my_i();
    if (const std::string name = Sound::ability_sound(id); !name.empty())
        sound(name, origin, own ? 0.0 : -4.0);

    const std::vector<Vec2> targets = _positions(jarr(data, "t"));
    const std::vector<Vec2> allies = _positions(jarr(data, "al"));
    // Unknown targets were already skipped, so the blow is aimed at the first target in view,
    // which need not be the first one listed.
    if (auto* player = dynamic_cast<PlayerView*>(caster); player && !targets.empty()) {
        if (!player->ranged_kind().empty()) {
            player->shoot_towards(targets.front(), layer);
        } else {
            player->attack_towards(targets.front());
        }
    }
    AbilityFx::play(layer, fx_of(id), origin, centre, targets, allies, _world.lot_layer());
}
