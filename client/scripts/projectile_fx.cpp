/*
 * Shows a shot as a node that flies to its target, then leaves sparks or a stuck copy there.
 * fire() checks the layer and the kind, and _launch() adds one node per piece, with a tween that
 * drives set_progress() from 0 to 1. When the tween ends, its callback lets the node make its
 * impact and then frees it, so whatever stays visible has to be a new node on the same layer.
 * Stuck pieces of all layers share one static list, which caps their number.
 */
#include "client/scripts/projectile_fx.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "client/core/game_data.h"
#include "client/scripts/actor_fx.h"
#include "client/scripts/fx_node.h"
#include "client/scripts/fx_sparks.h"
#include "engine/core/tween.h"
#include "engine/io/json.h"

namespace {

constexpr Color hex(uint32_t v, float a = 1.0f) {
    return Color(static_cast<float>((v >> 16) & 0xff) / 255.0f,
                 static_cast<float>((v >> 8) & 0xff) / 255.0f,
                 static_cast<float>(v & 0xff) / 255.0f, a);
}

// A shot whose start is its end still has a direction: along +x.
Vec2 unit(Vec2 v) {
    return v.length_squared() > 0.0f ? v.normalized() : Vec2(1.0f, 0.0f);
}

// A point from outside held to something drawable: not a number counts as 0.
Vec2 finite(Vec2 p) {
    // Infinity becomes 0 too. A finite value stops at one million either way, so distances and
    // their squares stay finite as floats.
    auto f = [](float v) { return std::isfinite(v) ? std::clamp(v, -1e6f, 1e6f) : 0.0f; };
    return {f(p.x), f(p.y)};
}

bool is_firearm(std::string_view kind) {
    return kind == "bullet" || kind == "rifle" || kind == "pellet" || kind == "sniper";
}

bool sticks(std::string_view kind) {
    return kind == "arrow" || kind == "bolt" || kind == "dart";
}

}  // namespace

const ProjectileFx::Kind* ProjectileFx::kind_of(std::string_view kind) {
    for (const Kind& k : KINDS)
        if (k.name == kind) return &k;
    return nullptr;
}

std::string ProjectileFx::kind_for_weapon(const std::string& item_id) {
    if (item_id.empty()) return "";
    const Json& item = GameData::instance().item(item_id);
    const std::string family = jstr(item, "family");
    const std::string ammo = jstr(item, "ammo");
    // A crossbow loaded with arrows shoots bolts, not arrows.
    if (family == "besta" && ammo == "flecha") return "bolt";
    // Ammunition wins over family: a besta loaded with dardo shoots a dart, and with ammunition
    // not listed here it falls through to its family's bolt.
    for (const ByName& row : BY_AMMO)
        if (row.key == ammo) return std::string(row.kind);
    for (const ByName& row : BY_FAMILY)
        if (row.key == family) return std::string(row.kind);
    return "";
}

double ProjectileFx::flight_time(const Kind& kind, float distance) {
    // A NaN would pass through the clamp, so it is caught first. An arrow takes 0.5 s over 190 px,
    // but from 228 px on it is held at 0.6 s and so flies faster than its table speed; a bullet
    // under 36 px still takes 0.04 s.
    if (!std::isfinite(distance)) return MAX_FLIGHT;
    return std::clamp(static_cast<double>(distance) / kind.speed, MIN_FLIGHT, MAX_FLIGHT);
}

std::array<ProjectileFx::Pellet, 5> ProjectileFx::pellet_fan(Vec2 from, Vec2 to, double seconds,
                                                             Random& rng) {
    const Vec2 across = unit(to - from).orthogonal();
    std::array<Pellet, 5> fan;
    for (int n = 0; n < 5; ++n) {
        // The places are 4.5 px apart and each strays by at most 1.5 px, so before the drop is
        // added neighbours keep at least 1.5 px between them and the outer ones stay within 10.5
        // px of the middle.
        const float spread =
            static_cast<float>(n - 2) * 4.5f + static_cast<float>(rng.range(-1.5, 1.5));
        const float drop = static_cast<float>(rng.range(-2.0, 2.0));
        fan[static_cast<size_t>(n)].to = to + across * spread + Vec2(0.0f, drop);
        fan[static_cast<size_t>(n)].seconds = seconds * rng.range(0.9, 1.1);
    }
    return fan;
}

double ProjectileFx::fire(Node* parent, Vec2 from, Vec2 to, std::string_view kind_name,
                          bool did_hit) {
    const Kind* kind = kind_of(kind_name);
    if (!parent || !kind) return 0.0;
    // Has to come before the distance is taken: the flight time, the arc and the positions all
    // derive from these two points.
    from = finite(from);
    to = finite(to);
    const double seconds = flight_time(*kind, from.distance_to(to));
    Random& rng = Random::shared();
    if (kind->name == "pellet") {
        const auto fan = pellet_fan(from, to, seconds, rng);
        for (size_t n = 0; n < fan.size(); ++n) {
            // Only the middle pellet carries the real result. The flag of the others has no effect
            // on landing, as they get the same small sparks either way.
            const bool main = n == 2;
            _launch(parent, *kind, from, fan[n].to, main ? did_hit : true, fan[n].seconds, main);
        }
        return seconds;
    }
    // The beam comes on top of the flying piece, not in its place: control goes on to _launch(),
    // whose landing makes the sparks. On a miss the beam runs about 40 px past the target.
    if (kind->name == "laser") {
        Vec2 end = to;
        if (!did_hit) {
            end = to + unit(to - from) * 40.0f +
                  Vec2(static_cast<float>(rng.range(-10.0, 10.0)), 6.0f);
        }
        _beam(parent, from, end);
    }
    _launch(parent, *kind, from, to, did_hit, seconds, true);
    if (kind->name == "sniper") _trail(parent, from, to);
    return seconds;
}

ProjectileFx* ProjectileFx::_launch(Node* parent, const Kind& kind, Vec2 from, Vec2 to,
                                    bool did_hit, double seconds, bool main) {
    auto* shot = parent->add<ProjectileFx>();
    shot->_kind = std::string(kind.name);
    shot->_from = from;
    shot->_to = to;
    shot->_hit = did_hit;
    shot->_main = main;
    shot->_arc = from.distance_to(to) * kind.arc;
    shot->_spins = kind.spin.has_value();
    shot->_spin = kind.spin.value_or(0.0f);
    shot->_seed = Random::shared().next_u64();
    shot->set_z_index(Z);
    // Reads the points, arc and spin set above, so it must follow them. It puts the shot at its
    // start without waiting for the tween.
    shot->set_progress(0.0f);
    auto tw = Tween::create(shot);
    tw->tween_method<float>([shot](float v) { shot->set_progress(v); }, 0.0f, 1.0f, seconds);
    tw->callback([shot] {
        Node* layer = shot->parent();
        // True for all but the four side pellets, which get two sparks each instead of a full
        // impact.
        if (shot->_main || shot->_kind != "pellet") {
            _impact(layer, *shot);
        } else {
            FxSparks::burst(layer, shot->_to, hex(0xffd890), 2, 40.0f, 0.12f);
        }
        shot->queue_free();
    });
    return shot;
}

void ProjectileFx::set_progress(float v) {
    _p = v;
    // A parabola: 0 at both ends and 4 * 0.25 = 1 times _arc at v = 0.5. It is subtracted because
    // y grows downwards.
    const float lift = 4.0f * _arc * v * (1.0f - v);
    set_position(_from + (_to - _from) * v - Vec2(0.0f, lift));
    if (_spins) {
        set_rotation(v * _spin);
    } else {
        // The derivative of the position above by v, so the nose follows the curve; change one and
        // the other must change too. With 200 px to the right and an arc of 20 it starts as (200,
        // -80), about 22 degrees up, is level halfway and dips as much at the end.
        const Vec2 tangent = (_to - _from) + Vec2(0.0f, -4.0f * _arc * (1.0f - 2.0f * v));
        set_rotation(tangent.angle());
    }
    queue_redraw();
}

void ProjectileFx::_impact(Node* parent, const ProjectileFx& shot) {
    if (!parent) return;
    const std::string& k = shot._kind;
    const Vec2 at = shot._to;
    Random& rng = Random::shared();
    if (is_firearm(k)) {
        if (shot._hit) {
            FxSparks::burst(parent, at, hex(0xffd060), k == "sniper" ? 7 : 4, 70.0f, 0.16f);
        } else {
            const Vec2 p = at + Vec2(static_cast<float>(rng.range(-6.0, 6.0)), 8.0f);
            FxSparks::burst(parent, p, hex(0xb8ae98), 4, 30.0f, 0.3f, true);
        }
    } else if (sticks(k)) {
        _stick(parent, shot);
    } else if (k == "stone") {
        FxSparks::burst(parent, at, hex(0xa89e88), 5, 45.0f, 0.25f, !shot._hit);
    } else if (k == "nail") {
        FxSparks::burst(parent, at, hex(0xd8dee4), 3, 60.0f, 0.14f);
    } else if (k == "laser") {
        FxSparks::burst(parent, at, hex(0xff6a50), shot._hit ? 6 : 3, 70.0f, 0.18f);
        if (shot._hit) FxSparks::ring(parent, at, Color(1.0f, 0.35f, 0.25f), 7.0f, 0.16f);
    } else if (k == "shock") {
        FxSparks::burst(parent, at, hex(0x8fd8ff), 8, 80.0f, 0.22f);
        FxSparks::ring(parent, at, Color(0.6f, 0.9f, 1.0f), 10.0f, 0.2f);
    }
}

std::deque<std::pair<std::weak_ptr<void>, ProjectileFx*>>& ProjectileFx::_stuck_list() {
    static std::deque<std::pair<std::weak_ptr<void>, ProjectileFx*>> list;
    return list;
}

// Counting also prunes, since an arrow that fades out does not take itself off the list. The
// expired test must come first: it keeps the raw pointer of a destroyed node from being followed.
size_t ProjectileFx::stuck_count() {
    auto& list = _stuck_list();
    std::erase_if(list, [](const auto& e) {
        return e.first.expired() || e.second->is_queued_for_deletion();
    });
    return list.size();
}

void ProjectileFx::_stick(Node* parent, const ProjectileFx& shot) {
    // A volley of arrows must not pile up without end: beyond the cap the oldest goes.
    auto& list = _stuck_list();
    // Pruning comes before any eviction, so that arrows already gone do not cost a live one its
    // place. After it, front() is a live node.
    if (list.size() >= MAX_STUCK) {
        stuck_count();
        while (list.size() >= MAX_STUCK) {
            list.front().second->queue_free();
            list.pop_front();
        }
    }
    const Vec2 dir = unit(shot._to - shot._from);
    // A second node takes over, because the shot is freed by its own callback. Its position and
    // rotation are set by hand; calling set_progress() on it would undo the offsets below.
    auto* arrow = parent->add<ProjectileFx>();
    arrow->_kind = shot._kind;
    arrow->_from = shot._from;
    arrow->_to = shot._to;
    arrow->_hit = shot._hit;
    arrow->_stuck = true;
    arrow->_seed = shot._seed;
    arrow->_p = 1.0f;
    if (shot._hit) {
        // The tip is drawn at x = 4, so standing 3 px back leaves it 1 px past the point hit.
        arrow->set_position(shot._to - dir * 3.0f);
        arrow->set_rotation(dir.angle());
        arrow->set_z_index(Z);
        FxSparks::burst(parent, shot._to, hex(0xc8b088), 2, 30.0f, 0.14f);
    } else {
        arrow->set_position(shot._to + dir * 12.0f + Vec2(0.0f, 8.0f));
        arrow->set_rotation(dir.angle() + static_cast<float>(Random::shared().range(-0.3, 0.3)));
        arrow->set_z_index(Z_GROUND);
    }
    arrow->queue_redraw();
    list.emplace_back(arrow->lifetime().watch(), arrow);
    auto tw = Tween::create(arrow);
    // With the 0.4 s fade, a hit is gone after 0.75 s and a miss after 1.6 s.
    tw->interval(shot._hit ? 0.35 : 1.2);
    tw->tween_method<float>([arrow](float a) { arrow->set_modulate(Color(1, 1, 1, a)); }, 1.0f,
                            0.0f, 0.4);
    tw->callback([arrow] { arrow->queue_free(); });
}

void ProjectileFx::_beam(Node* parent, Vec2 from, Vec2 to) {
    const Vec2 end = to - from;
    FxNode::spawn(
        parent, from, 0.28,
        [end](FxNode& c, float t) {
            // Turns the share of life t into seconds. The beam is at full strength for 0.06 s and
            // fades over the next 0.22 s, so at 0.17 s it is at half; the two spans must add up to
            // the node's life of 0.28 s.
            const float s = t * 0.28f;
            const float a = s < 0.06f ? 1.0f : std::max(0.0f, 1.0f - (s - 0.06f) / 0.22f);
            c.draw_line({}, end, Color(1.0f, 0.12f, 0.08f, 0.35f * a), 5.0f);
            c.draw_line({}, end, hex(0xff4a38, a), 2.0f);
            c.draw_line({}, end, hex(0xffe0d8, a), 1.0f);
        },
        Z);
}

void ProjectileFx::_trail(Node* parent, Vec2 from, Vec2 to) {
    const Vec2 end = to - from;
    FxNode::spawn(
        parent, from, 0.5,
        [end](FxNode& c, float t) {
            c.draw_line({}, end, Color(0.85f, 0.85f, 0.82f, 0.35f * (1.0f - t)), 2.0f + 2.0f * t);
        },
        Z_TRAIL);
}

void ProjectileFx::_draw_arrow(float length, Color shaft, Color head, Color feathers) {
    const float l = length;
    // The wide outline goes down first and shows as a border around the shaft. The origin lies
    // near the head, and the length runs back from it along -x.
    draw_line({-l, 0}, {3, 0}, OUTLINE, 3.0f);
    draw_line({-l, 0}, {1, 0}, shaft, 1.0f);
    draw_polygon({{4, 0}, {0, -2}, {0, 2}}, head);
    draw_line({-l, -2}, {-l + 3, 0}, feathers, 1.0f);
    draw_line({-l, 2}, {-l + 3, 0}, feathers, 1.0f);
}

// Each kind is drawn for a flight along +x around the origin, and the node's position and rotation
// do the rest. Later calls paint over earlier ones, so each branch runs from back to front.
void ProjectileFx::draw() {
    const std::string& k = _kind;
    if (k == "bullet" || k == "pellet") {
        draw_line({-8, 0}, {-1, 0}, Color(1.0f, 0.85f, 0.45f, 0.45f), 1.0f);
        draw_circle({}, 2.2f, Color(1.0f, 0.9f, 0.5f, 0.25f));
        draw_rect({-1, -1, 3, 2}, hex(0xfff2b8));
    } else if (k == "rifle") {
        draw_line({-12, 0}, {-1, 0}, Color(1.0f, 0.75f, 0.3f, 0.55f), 1.0f);
        draw_rect({-1, -0.5f, 3, 1}, hex(0xffe08a));
    } else if (k == "sniper") {
        draw_line({-24, 0}, {0, 0}, Color(1, 1, 0.9f, 0.35f), 2.0f);
        draw_line({-18, 0}, {1, 0}, hex(0xfffbe8), 1.0f);
    } else if (k == "arrow") {
        _draw_arrow(11.0f, hex(0x8a5a30), hex(0xc0c4c8), hex(0xe8e4dc));
    } else if (k == "bolt") {
        _draw_arrow(8.0f, hex(0x5a4030), hex(0x8a9096), hex(0xc84a3a));
    } else if (k == "dart") {
        draw_line({-7, 0}, {3, 0}, OUTLINE, 3.0f);
        draw_rect({-6, -1, 6, 2}, hex(0xe8eef0));
        draw_rect({-4, -1, 3, 2}, hex(0x6cc070));
        draw_line({0, 0}, {4, 0}, hex(0xb8c0c8), 1.0f);
        draw_rect({-8, -1.5f, 2, 3}, hex(0xd04848));
    } else if (k == "stone") {
        draw_circle({}, 3.0f, OUTLINE);
        draw_circle({}, 2.2f, hex(0x8a8478));
        draw_rect({-1, -1.5f, 1, 1}, hex(0xb8b2a4));
    } else if (k == "nail") {
        draw_line({-4, 0}, {4, 0}, OUTLINE, 3.0f);
        draw_line({-3, 0}, {4, 0}, hex(0xa8b0b8), 1.0f);
        draw_rect({-4, -1.5f, 1, 3}, hex(0xd0d6dc));
    } else if (k == "laser") {
        draw_line({-22, 0}, {1, 0}, Color(1.0f, 0.15f, 0.1f, 0.3f), 4.0f);
        draw_line({-20, 0}, {1, 0}, hex(0xff5a48), 2.0f);
        draw_line({-14, 0}, {2, 0}, hex(0xffd8d0), 1.0f);
    } else if (k == "shock") {
        draw_circle({}, 5.0f, Color(0.4f, 0.75f, 1.0f, 0.22f));
        draw_circle({}, 2.5f, Color(0.6f, 0.9f, 1.0f, 0.6f));
        draw_circle({}, 1.2f, Color(1, 1, 1, 1));
        // The tail crackles: it changes 20 times over the flight, the same at each repaint.
        Random rng(_seed + static_cast<uint64_t>(_p * 20.0f));
        std::vector<Vec2> tail{{0, 0}};
        for (int n = 0; n < 4; ++n)
            tail.emplace_back(-3.5f * static_cast<float>(n + 1),
                              static_cast<float>(rng.range(-2.5, 2.5)));
        draw_polyline(tail, Color(0.55f, 0.85f, 1.0f, 0.8f), 1.0f);
    }
}

void ProjectileFx::install_hooks() {
    // Inside the lambdas the plain names mean this class's functions, not the slots of the same
    // name, so the calls do not loop back.
    ActorFx::fire = [](Node* parent, Vec2 src, Vec2 dst, const std::string& kind, bool did_hit) {
        return fire(parent, src, dst, kind, did_hit);
    };
    ActorFx::kind_for_weapon = [](const std::string& item_id) { return kind_for_weapon(item_id); };
}
