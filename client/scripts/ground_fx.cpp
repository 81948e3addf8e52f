/*
 * Leaves short-lived marks under walkers and draws them together with the trees' shadows. On each
 * frame process asks the walkers callback for positions, turns enough movement into a _step, which
 * queues prints and puffs by the kind of floor, and removes what has expired. Marks are appended
 * in time order, so the front of each deque is its oldest and expiry needs to look only there.
 * Trees are sorted into chunks once, in create, so that draw visits only the chunks near the
 * camera.
 */
#include "client/scripts/ground_fx.h"

#include <algorithm>
#include <cmath>

#include "client/scripts/atmosphere.h"
#include "client/scripts/scene_fx.h"
#include "client/scripts/soft_shadow.h"
#include "client/scripts/zone_map.h"
#include "engine/core/clock.h"
#include "engine/render/material.h"
#include "engine/scene/camera_2d.h"

namespace {

constexpr float PI = 3.14159265f;
constexpr Color PRINT_COLOR{0.2f, 0.09f, 0.03f, 0.55f};
constexpr Color DUST_COLOR{0.78f, 0.68f, 0.52f, 0.45f};
constexpr Color SPLASH_COLOR{0.82f, 0.9f, 1.0f, 0.6f};
constexpr Color GRASS_COLOR{0.45f, 0.6f, 0.25f, 0.7f};
// From a walker's reported position to its feet, where marks and push points are placed.
constexpr Vec2 FOOT{0.0f, 12.0f};

double now_s() {
    return double(Clock::ticks_ms()) / 1000.0;
}

Color faded(Color c, float k) {
    c.a *= k;
    return c;
}

Vec2 floored(Vec2 v) {
    return {std::floor(v.x), std::floor(v.y)};
}

// Floor division, so that chunks left of or above the origin do not fold onto chunk 0.
int chunk_of(float px) {
    // With chunks of 256 px, -10 gives floor(-0.04) = -1, where a plain cast to int would give 0.
    return int(std::floor(px / float(GroundFx::CHUNK_PX)));
}

}  // namespace

GroundFx::GroundFx() : Node2D() {
    set_name("ChaoVivo");
}

std::unique_ptr<GroundFx> GroundFx::create(std::shared_ptr<ZoneMap> map, Walkers walkers) {
    if (SceneFx::level() == SceneFx::OFF) return nullptr;
    auto g = std::make_unique<GroundFx>();
    g->_map = std::move(map);
    g->_walkers = std::move(walkers);
    g->_plants = SceneFx::plant_material();
    if (g->_map) {
        for (size_t i = 0; i < g->_map->trees.size(); ++i) {
            const Vec2 f = g->_map->trees[i].foot;
            // A foot that is not finite has no chunk, and casting it to int would be undefined.
            if (!std::isfinite(f.x) || !std::isfinite(f.y)) continue;
            // The chunks hold indices into the map's trees, so that list must keep its order and
            // length while this node is in use.
            g->_chunks[{chunk_of(f.x), chunk_of(f.y)}].push_back(i);
        }
    }
    return g;
}

int GroundFx::_floor_at(Vec2 foot) const {
    if (!_map || _map->floor.empty() || _map->width <= 0) return ZoneMap::FLOOR_NONE;
    if (!std::isfinite(foot.x) || !std::isfinite(foot.y) || foot.x < 0 || foot.y < 0)
        return ZoneMap::FLOOR_NONE;
    // The index is worked out in double and checked against the size before the cast, so a huge
    // position cannot overflow an integer. On a map 10 tiles wide, foot (70, 40) gives tx 2, ty 1
    // and index 12.
    const double tx = std::floor(foot.x / TILE), ty = std::floor(foot.y / TILE);
    // Without this test a foot past the right edge would read a tile from a following row.
    if (tx >= _map->width) return ZoneMap::FLOOR_NONE;
    const double at = ty * _map->width + tx;
    if (at >= double(_map->floor.size())) return ZoneMap::FLOOR_NONE;
    return _map->floor[size_t(at)];
}

void GroundFx::_step(Vec2 foot, Vec2 dir, double now) {
    int k = _floor_at(foot);
    const bool rain =
        (Atmosphere::weather == "rain" || Atmosphere::weather == "storm") && Atmosphere::outdoor;
    auto puff = [&](int kind) {
        if (_puffs.size() >= MAX_PUFFS) _puffs.pop_front();
        _puffs.push_back({foot, now, kind});
    };
    // The order matters: outdoor rain turns every floor but plants into a splash, so loose ground
    // gives neither dust nor prints while it rains.
    if (k == ZoneMap::FLOOR_WATER || (rain && k != ZoneMap::FLOOR_PLANT)) {
        puff(SPLASH);
    } else if (k == ZoneMap::FLOOR_LOOSE) {
        puff(DUST);
        // Prints fall left and right of the line of walk by turns.
        const float side = _prints.size() % 2 == 0 ? 2.5f : -2.5f;
        // The walking direction turned by a right angle: for dir (1, 0) and side 2.5 the offset is
        // (0, 2.5), beside the path and not along it.
        const Vec2 off{-dir.y * side, dir.x * side};
        _prints.push_back({foot + off, dir, now});
        while (_prints.size() > MAX_PRINTS)
            _prints.pop_front();
    } else if (k == ZoneMap::FLOOR_PLANT) {
        puff(GRASS);
    }
}

void GroundFx::process(double) {
    const double now = now_s();
    std::vector<std::pair<std::string, Vec2>> list;
    if (_walkers) list = _walkers();
    if (list.size() > MAX_WALKERS) list.resize(MAX_WALKERS);
    // Refilled every frame, so the slot of a walker who has left does not keep an old foot.
    _push.assign(PUSH_POINTS, NO_PUSH);
    std::map<std::string, Vec2> seen;
    for (size_t i = 0; i < list.size(); ++i) {
        const auto& [key, pos] = list[i];
        const Vec2 foot = pos + FOOT;
        if (i < size_t(PUSH_POINTS)) _push[i] = foot;
        auto it = _seen.find(key);
        // The first sight of a walker only records its position, so appearing on the map leaves no
        // mark.
        if (it == _seen.end()) {
            seen[key] = pos;
            continue;
        }
        const Vec2 moved = pos - it->second;
        const float len = moved.length();
        // Shorter moves keep the old reference position and so add up: at 6 px a frame in a
        // straight line, 6 and 12 are held back and 18 makes the step. The lower bound also keeps
        // the division by len away from zero.
        if (len >= STEP_PX && std::isfinite(len)) {
            seen[key] = pos;
            _step(foot, moved / len, now);
        } else {
            seen[key] = it->second;
        }
    }
    // Walkers missing from this frame's list are forgotten.
    _seen = std::move(seen);
    while (!_prints.empty() && now - _prints.front().time > PRINT_S)
        _prints.pop_front();
    while (!_puffs.empty() && now - _puffs.front().time > PUFF_S)
        _puffs.pop_front();
    if (_plants) {
        for (int i = 0; i < PUSH_POINTS; ++i)
            _plants->set_param("push" + std::to_string(i), _push[size_t(i)]);
    }
    queue_redraw();
}

Rect2 GroundFx::_view() const {
    Camera2D* cam = Camera2D::current();
    // The empty rectangle makes draw and trees_in_view skip the trees.
    if (!cam) return {};
    const Vec2 z = cam->zoom();
    const Vec2 vp = Camera2D::viewport_size();
    // Half the visible world size plus a margin of 96 px, for trees whose foot is off screen but
    // whose shadow may reach in. A viewport 1280 wide at zoom 2 gives 1280 / 2 / 2 + 96 = 416. The
    // lower bound on zoom prevents a division by zero.
    const Vec2 half{vp.x / std::max(z.x, 0.0001f) / 2.0f + 96.0f,
                    vp.y / std::max(z.y, 0.0001f) / 2.0f + 96.0f};
    return Rect2(cam->screen_center() - half, half * 2.0f);
}

size_t GroundFx::trees_in_view() const {
    const Rect2 v = _view();
    if (v.size.x <= 0.0f || _chunks.empty()) return 0;
    size_t n = 0;
    for (int cy = chunk_of(v.position.y); cy <= chunk_of(v.position.y + v.size.y); ++cy) {
        for (int cx = chunk_of(v.position.x); cx <= chunk_of(v.position.x + v.size.x); ++cx) {
            const auto it = _chunks.find({cx, cy});
            if (it != _chunks.end()) n += it->second.size();
        }
    }
    return n;
}

void GroundFx::draw() {
    const double now = now_s();
    const Rect2 v = _view();
    if (_map && !_chunks.empty() && v.size.x > 0.0f) {
        const auto& tex = SoftShadow::shadow_texture();
        // A sun alpha equal to NEUTRAL_ALPHA gives 1 and leaves the texture's own strength
        // unchanged.
        const Color shade(1, 1, 1, SoftShadow::sun_alpha() / SoftShadow::NEUTRAL_ALPHA);
        for (int cy = chunk_of(v.position.y); cy <= chunk_of(v.position.y + v.size.y); ++cy) {
            for (int cx = chunk_of(v.position.x); cx <= chunk_of(v.position.x + v.size.x); ++cx) {
                const auto it = _chunks.find({cx, cy});
                if (it == _chunks.end()) continue;
                for (size_t i : it->second) {
                    const ZoneMap::Tree& t = _map->trees[i];
                    draw_texture_rect(tex, SoftShadow::rect_at(t.foot, t.width), shade);
                }
            }
        }
    }
    for (const Print& p : _prints) {
        const float age = float((now - p.time) / PRINT_S);
        // Squaring the age keeps a print strong at first and fades it faster towards the end: 75%
        // remains after 6 of the 12 seconds, about 44% after 9.
        const Color c = faded(PRINT_COLOR, std::max(0.0f, 1.0f - age * age));
        const Vec2 at = floored(p.at);
        // The stronger axis picks the shape, a longer block with a small one 4 px behind it.
        // Walking right at (10, 10) draws 3x2 there and 2x2 at (6, 10).
        if (std::abs(p.dir.x) > std::abs(p.dir.y)) {
            const float back = p.dir.x > 0 ? -1.0f : 1.0f;
            draw_rect({at, {3, 2}}, c);
            draw_rect({at + Vec2{4 * back, 0}, {2, 2}}, c);
        } else {
            const float back = p.dir.y > 0 ? -1.0f : 1.0f;
            draw_rect({at, {2, 3}}, c);
            draw_rect({at + Vec2{0, 4 * back}, {2, 2}}, c);
        }
    }
    for (const Puff& p : _puffs) {
        const float t = std::clamp(float((now - p.time) / PUFF_S), 0.0f, 1.0f);
        if (p.kind == DUST) {
            const Color c = faded(DUST_COLOR, 1.0f - t);
            // Three specks spread sideways as they rise, the middle one 2 px higher. At t = 0.5
            // they stand at x -5.5, 0 and 5.5, and y -2, -4 and -2.
            for (int i = 0; i < 3; ++i)
                draw_rect(
                    {floored(p.at + Vec2{float(i - 1) * (3 + 5 * t), -4 * t - 2.0f * float(i % 2)}),
                     {2, 2}},
                    c);
        } else if (p.kind == SPLASH) {
            const Color c = faded(SPLASH_COLOR, 1.0f - t);
            draw_arc(floored(p.at), 2 + 7 * t, 0.0f, 2 * PI, 12, c, 1.0f);
            for (int i = 0; i < 4; ++i) {
                const float a = float(i) * PI / 2 + 0.4f;
                // The drops move outwards on a flattened ellipse, while the sine lifts them up to
                // 5 px at half time and brings them down again by the end.
                const Vec2 d = Vec2{std::cos(a), 0.5f * std::sin(a)} * (3 + 8 * t) +
                               Vec2{0, -5 * std::sin(PI * t)};
                draw_rect({floored(p.at + d), {1, 1}}, c);
            }
        } else {
            const Color c = faded(GRASS_COLOR, 1.0f - t);
            // The blades peak 5, 7 and 9 px up at half time and fall back; the middle one goes
            // straight up.
            for (int i = 0; i < 3; ++i)
                draw_rect({floored(p.at + Vec2{float(i - 1) * 4 * t,
                                               -std::sin(PI * t) * (5 + 2.0f * float(i))}),
                           {1, 1}},
                          c);
        }
    }
}
