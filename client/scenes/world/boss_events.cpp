/*
 * Turns two kinds of pushed boss message into pictures and sound: a warning makes the boss
 * announce its skill and marks the floor, and a landing plays the effect and answers its flight
 * time in seconds. Both read tiles and numbers from JSON through small helpers that bound list
 * length and value. The warning hands its marks to the world's ability events under the boss's
 * index. The landing writes the time and place of the blast into the world, then holds sound and
 * shake back until the flight is over.
 */
#include "client/scenes/world/boss_events.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "client/core/lang.h"
#include "client/scenes/world/ability_events.h"
#include "client/scenes/world/creature_view.h"
#include "client/scenes/world/player_view.h"
#include "client/scenes/world/world.h"
#include "client/scripts/boss_fx.h"
#include "client/scripts/boss_marks.h"
#include "client/scripts/fx_node.h"
#include "client/scripts/sound.h"
#include "engine/core/clock.h"

namespace {

constexpr float TILE = 32.0f;

// The points of a pushed list of [x, y] tiles, at most BossFx::MAX_POINTS of them.
std::vector<Vec2i> tiles_of(const Json& list, size_t most) {
    std::vector<Vec2i> out;
    if (!list.is_array()) return out;
    for (const Json& p : list) {
        if (out.size() >= most) break;
        // An entry that is not a pair of numbers is skipped and does not count towards `most`, so
        // the result can be shorter than the list.
        if (!p.is_array() || p.size() < 2 || !is_number(p[0]) || !is_number(p[1])) continue;
        // Clamped while still 64 bits wide: narrowing a huge number to int first could turn it
        // into an ordinary-looking tile.
        out.push_back({static_cast<int>(std::clamp<int64_t>(as_int(p[0]), -100000, 100000)),
                       static_cast<int>(std::clamp<int64_t>(as_int(p[1]), -100000, 100000))});
    }
    return out;
}

Vec2 centre_of(Vec2i t) {
    return AbilityEvents::tile_centre(t.x, t.y);
}

Vec2i tile_of(Vec2 p) {
    // Floor, not a plain cast, keeps tiles left of or above zero apart: x = -5 is tile -1, where a
    // cast would give 0; x = 70 is tile 2.
    return {static_cast<int>(std::floor(p.x / TILE)), static_cast<int>(std::floor(p.y / TILE))};
}

// A whole number of a list entry, or the default.
std::vector<int64_t> ints_of(const Json& list, size_t most) {
    std::vector<int64_t> out;
    if (!list.is_array()) return out;
    for (const Json& v : list) {
        if (out.size() >= most) break;
        // A bad entry stays in place as 0, so the numbers after it keep their index.
        out.push_back(is_number(v) ? as_int(v) : 0);
    }
    return out;
}

const Json& skill_record(const CreatureView* boss) {
    if (!boss) return jempty();
    const Json& own = jobj(boss->_def, "boss_skill");
    // A non-empty "boss_skill" wins over "skill". The result can refer into the view's definition,
    // so use it only while that view lives.
    if (own.is_object() && !own.empty()) return own;
    return jobj(boss->_def, "skill");
}

}  // namespace

BossEvents::BossEvents(World& world)
    : sound([](std::string_view name, std::optional<Vec2> at, double db) {
          Sound::play(name, at, db);
      }),
      _world(world) {}

std::string_view BossEvents::sound_of(std::string_view skill) {
    for (const auto& [id, name] : SOUNDS)
        if (id == skill) return name;
    return "explosion";
}

void BossEvents::on_warn(const Json& data) {
    const int64_t i = jint(data, "i", 0);
    const Vec2 centre = AbilityEvents::tile_centre(jint(data, "x", 0), jint(data, "y", 0));
    // No "ms" means 1000; 45000 is cut to 30000 and a negative value becomes 0.
    const int64_t ms = std::clamp<int64_t>(jint(data, "ms", DEFAULT_MS), 0, MAX_MS);
    Node2D* view = _world._view_of_i(i);
    // The view may be absent or no creature. Then the announcement is left out, but the floor is
    // still marked below.
    if (auto* boss = dynamic_cast<CreatureView*>(view)) {
        const Json& skill = skill_record(boss);
        const std::string voice =
            jbool(boss->_def, "boss") ? std::string("roar") : Sound::creature_voice(boss->_def);
        Sound::play(voice, boss->position(), 0.0, 0.0);
        if (const std::string name = jstr(skill, "name"); !name.empty())
            _world._float_text(boss->position() + Vec2(0, -NAME_RISE), Lang::instance().t(name),
                               NAME_TEXT, true);
        boss->lunge(centre);
        // The gesture follows the warning within limits: 300 ms plays for 0.5 s, 1000 ms for 1.0 s
        // and 3000 ms for 1.2 s.
        boss->play_action("skill", std::clamp(static_cast<double>(ms) / 1000.0, 0.5, 1.2));
    }

    Node2D* ground = _world.lot_layer();
    const int64_t r = jint(data, "r", 0);
    std::vector<Node*> marks;
    // The first shape that fits wins: line, centres, cone, then a plain circle. Line and cone
    // start at the boss, so without its view they fall through to a later shape.
    if (jhas(data, "line") && view) {
        // The single tile is wrapped in a list to pass the same checks as the others; a bad one
        // leaves `end` empty and the line runs to the centre's tile.
        const std::vector<Vec2i> end = tiles_of(Json::array({jget(data, "line")}), 1);
        const std::vector<Vec2i> path = tiles_of(jarr(data, "path"), BossMarks::MAX_PATH);
        marks.push_back(BossFx::warn_line(ground, tile_of(view->position()),
                                          end.empty() ? tile_of(centre) : end.front(),
                                          jint(data, "w", 0), static_cast<double>(ms), path));
    } else if (jhas(data, "centers")) {
        const std::vector<Vec2i> centres = tiles_of(jarr(data, "centers"), BossFx::MAX_POINTS);
        const std::vector<int64_t> rs = ints_of(jarr(data, "rs"), BossFx::MAX_POINTS);
        // A centre without its own radius takes the common one: with rs [2] and r 1, the first
        // circle gets 2 and the second 1.
        for (size_t k = 0; k < centres.size(); ++k)
            marks.push_back(BossFx::warn(ground, centre_of(centres[k]), k < rs.size() ? rs[k] : r,
                                         static_cast<double>(ms)));
    } else if (jhas(data, "cone") && view) {
        marks.push_back(BossFx::warn_cone(ground, view->position() + Vec2(0, -4), centre,
                                          jint(data, "cone", 0), static_cast<double>(ms)));
    } else {
        marks.push_back(BossFx::warn(ground, centre, r, static_cast<double>(ms)));
    }
    std::erase(marks, nullptr);
    _world.ability_events().keep_boss_marks(i, marks);
}

double BossEvents::on_skill(const Json& data) {
    Node2D* layer = _world.players_root();
    if (!layer) return 0.0;
    const std::string id = jstr(data, "boss");
    const int64_t i = jint(data, "i", 0);
    const Vec2 centre = AbilityEvents::tile_centre(jint(data, "x", 0), jint(data, "y", 0));
    Node2D* view = _world._view_of_i(i);
    // With the boss out of view, the effect starts at its own centre.
    const Vec2 origin = view ? view->position() : centre;
    std::vector<Vec2> targets;
    if (const Json& t = jarr(data, "t"); t.is_array()) {
        for (const Json& v : t) {
            if (targets.size() >= BossFx::MAX_POINTS) break;
            if (!is_number(v)) continue;
            // Targets without a view here are dropped, so `targets` can be shorter than the pushed
            // list.
            if (Node2D* hit = _world._view_of_i(as_int(v))) targets.push_back(hit->position());
        }
    }

    BossFx::Opts opts;
    auto* boss = dynamic_cast<CreatureView*>(view);
    if (boss) {
        std::string tint = jstr(boss->_def, "tint");
        if (tint.empty()) tint = jstr(boss->_def, "color");
        if (tint.empty()) tint = "#b8ffd8";
        opts.color = Color::from_hex(tint);
        opts.boss_node = boss;
        boss->lunge(centre);
    }
    const auto one_tile = [&data](std::string_view key) -> std::optional<Vec2> {
        const std::vector<Vec2i> t = tiles_of(Json::array({jget(data, key)}), 1);
        if (t.empty()) return std::nullopt;
        return centre_of(t.front());
    };
    if (jhas(data, "to")) opts.to = one_tile("to");
    if (jhas(data, "line")) opts.end = one_tile("line");
    for (Vec2i t : tiles_of(jarr(data, "centers"), BossFx::MAX_POINTS))
        opts.centers.push_back(centre_of(t));
    if (const Json& els = jarr(data, "els"); els.is_array()) {
        for (const Json& e : els) {
            if (opts.els.size() >= BossFx::MAX_POINTS) break;
            // An element that is no string becomes "", which keeps the later ones at their index.
            opts.els.push_back(e.is_string() ? e.get<std::string>().substr(0, 32) : std::string());
        }
    }
    opts.rs = ints_of(jarr(data, "rs"), BossFx::MAX_POINTS);

    double linger = 0.0;
    // A pushed "ms" decides even when it is 0. Otherwise the skill's "ground_fire_s" counts, then
    // its ground's "s"; without a boss view the record is empty and the result is 0.
    if (jhas(data, "ms")) {
        linger = static_cast<double>(std::clamp<int64_t>(jint(data, "ms", 0), 0, MAX_MS)) / 1000.0;
    } else {
        const Json& skill = skill_record(boss);
        linger = jhas(skill, "ground_fire_s") ? jnum(skill, "ground_fire_s", 0.0)
                                              : jnum(jobj(skill, "ground"), "s", 0.0);
    }
    const int64_t r = std::clamp<int64_t>(jint(data, "r", 0), 0, BossFx::MAX_TILES);
    double flight =
        BossFx::play(layer, _world.lot_layer(), id, origin, centre, r, targets, linger, opts);
    // NaN fails every comparison, so it needs the finite test; rounding it below would give no
    // meaningful time.
    if (!std::isfinite(flight) || flight < 0.0) flight = 0.0;
    // The moment of impact, not of this call: at 5000 ms with a flight of 0.4 s it is 5400.
    _world._blast_at_ms = Clock::ticks_ms() + static_cast<int64_t>(std::llround(flight * 1000.0));
    _world._blast_pos = origin;

    const std::string landing(sound_of(id));
    // The shake reaches three tiles beyond the radius: r = 2 gives 5 * 32 = 160 pixels.
    const float near = (static_cast<float>(r) + 3.0f) * TILE;
    // Runs after this method has returned, hence the copies of its locals. It also holds `this`,
    // so this object must still exist then. The player is looked up at landing, so whoever has
    // walked away by then feels no shake.
    FxNode::later(layer, flight, [this, landing, centre, near] {
        sound(landing, centre, 0.0);
        PlayerView* me = _world._me;
        if (me && me->position().distance_to(centre) < near) _world._shake(SHAKE);
    });
    return flight;
}
