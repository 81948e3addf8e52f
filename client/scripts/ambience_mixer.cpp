/*
 * Works out how loud each background loop of a zone should be and moves the playing loops towards
 * it. The constructor picks the preset and gathers the fire points in pixels. On each step() the
 * fire nearness is refreshed on a timer, wanted() turns it, the darkness and the weather into
 * targets, and players are created for loops that become audible. The levels kept in _loops then
 * approach those targets at a limited rate and are passed on to the players.
 */
#include "client/scripts/ambience_mixer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "client/core/game_data.h"
#include "client/scripts/ambience.h"
#include "client/scripts/ambience_loop.h"
#include "client/scripts/zone_map.h"
#include "engine/io/json.h"

namespace {

constexpr const char* BIRDS = "passaros";
constexpr const char* FIRE = "fogo";

// Anything but a finite number counts as 0, so a bad table entry mutes its loop instead of
// spoiling the sums.
double level_of(const Json& v) {
    if (!v.is_number()) return 0.0;
    const double d = v.get<double>();
    return std::isfinite(d) ? std::clamp(d, 0.0, 1.0) : 0.0;
}

// Adds each loop of a {name: level} table at its level times k.
void add(std::map<std::string, double>& out, const Json& loops, double k) {
    if (!loops.is_object()) return;
    for (auto it = loops.begin(); it != loops.end(); ++it) {
        // At the cap, names already in the result still add up, but the first new one ends the
        // table.
        if (out.size() >= AmbienceMixer::MAX_LOOPS && !out.count(it.key())) break;
        // Day and night add up under one name: 0.6 by day and 0.2 by night at darkness 0.25 give
        // 0.45 + 0.05 = 0.5.
        out[it.key()] += level_of(it.value()) * k;
    }
}

const Json& fire_entry(const Json& section) {
    return jget(section, "fire_near");
}

}  // namespace

std::string AmbienceMixer::preset_key(const ZoneMap& map) {
    // The id is tested first, so these realms keep their own preset even when the map is marked as
    // space.
    if (map.id.rfind("sheol", 0) == 0) return "sheol";
    if (map.id.rfind("dead_land", 0) == 0) return "dead_land";
    if (map.space) return "rift";
    return map.biome;
}

std::map<std::string, double> AmbienceMixer::wanted(const Json& section, const std::string& preset,
                                                    double darkness, const std::string& weather,
                                                    double fire_near) {
    std::map<std::string, double> out;
    const Json& p = jget(jobj(section, "presets"), preset);
    if (p.is_object()) {
        const Json& day = jget(p, "day");
        // Without a night table the day table serves both halves, and its levels stay the same at
        // any darkness.
        const Json& night = jhas(p, "night") ? jget(p, "night") : day;
        add(out, day, 1.0 - darkness);
        add(out, night, darkness);
    }
    if (weather == "rain" || weather == "storm") {
        const Json& rain = jobj(section, "rain");
        for (auto it = rain.begin(); it != rain.end(); ++it) {
            if (out.size() >= MAX_LOOPS && !out.count(it.key())) break;
            // The larger level wins, so a loop that the preset already plays is not doubled by the
            // rain.
            out[it.key()] = std::max(out[it.key()], level_of(it.value()));
        }
        // Comes after the rain table so that birds stay silent even if that table names them.
        if (out.count(BIRDS)) out[BIRDS] = 0.0;
    }
    const Json& fire = fire_entry(section);
    if (fire.is_object()) {
        const std::string name = jstr(fire, "name", FIRE);
        const double vol = jhas(fire, "volume") ? level_of(jget(fire, "volume")) : 0.5;
        out[name] = std::max(out[name], fire_near * vol);
    }
    return out;
}

AmbienceMixer::AmbienceMixer(std::shared_ptr<ZoneMap> map, Node* parent)
    : _map(std::move(map)), _parent(parent) {
    if (!_map) return;
    _preset = preset_key(*_map);
    for (const ZoneMap::Flame& f : _map->flames)
        _fires.push_back(f.point);
    // Glows are cells, flames already pixels: cell 3 becomes 3 * 32 + 16 = 112, its middle.
    for (Vec2i c : _map->glows)
        _fires.push_back({float(c.x * TILE + TILE / 2), float(c.y * TILE + TILE / 2)});
}

// Frees no player, since the parent node owns them; stop() has to do that.
AmbienceMixer::~AmbienceMixer() = default;

void AmbienceMixer::step(double delta, Vec2 centre, double darkness, const std::string& weather) {
    if (!_map || !_parent) return;
    const Json& section = jobj(GameData::instance().atmosphere, "ambience");
    const Json& fire = fire_entry(section);
    if (fire.is_object()) {
        // Starts at 0, so the first step measures at once; later ones reuse _near until the time
        // is up.
        _fire_left -= delta;
        if (_fire_left <= 0.0) {
            _fire_left = FIRE_CHECK_S;
            double tiles = jhas(fire, "tiles") && jget(fire, "tiles").is_number()
                               ? jget(fire, "tiles").get<double>()
                               : 5.0;
            if (!std::isfinite(tiles) || tiles <= 0.0) tiles = 5.0;
            double d = std::numeric_limits<double>::infinity();
            for (Vec2 f : _fires)
                d = std::min(d, double((f - centre).length()));
            // Falls linearly with the distance to the closest fire: with 5 tiles (160 px), a fire
            // 40 px away gives 1 - 40 / 160 = 0.75.
            _near = _fires.empty() ? 0.0 : std::clamp(1.0 - d / (tiles * TILE), 0.0, 1.0);
        }
    }
    const auto want = wanted(section, _preset, darkness, weather, _near);
    for (const auto& [name, v] : want) {
        if (v <= AUDIBLE) continue;
        Loop& loop = _loops[name];
        if (loop.player) continue;
        // When no player comes back, the entry stays without one and the fade below, level() and
        // stop() pass over it.
        if (auto p = Ambience::loop_player(name))
            loop.player = static_cast<AmbienceLoop*>(_parent->add_child(std::move(p)));
    }
    // At 0.35 per second a full fade takes about 2.9 s. A negative delta counts as 0, as
    // std::clamp needs its lower bound not above the upper.
    const double most = SLEW_PER_S * std::max(0.0, delta);
    for (auto& [name, loop] : _loops) {
        if (!loop.player) continue;
        const auto it = want.find(name);
        // A loop no longer wanted fades to 0 but keeps its player, ready to rise again.
        const double target = it == want.end() ? 0.0 : it->second;
        loop.v += std::clamp(target - loop.v, -most, most);
        loop.player->v = loop.v;
        loop.player->set_volume_db(Ambience::db(loop.v));
    }
}

void AmbienceMixer::stop() {
    for (auto& [name, loop] : _loops) {
        if (loop.player) loop.player->queue_free();
    }
    // Dropped at once because queued players will be gone later; no raw pointer to them may remain
    // here.
    _loops.clear();
}

double AmbienceMixer::level(const std::string& name) const {
    const auto it = _loops.find(name);
    return it == _loops.end() || !it->second.player ? 0.0 : it->second.v;
}

AmbienceLoop* AmbienceMixer::player(const std::string& name) const {
    const auto it = _loops.find(name);
    return it == _loops.end() ? nullptr : it->second.player;
}
