/*
 * Shows combat effects as short-lived nodes whose tweens or lifetimes end them. Strips go through
 * strip_sprite and step_frames, then free themselves from a tween callback; lines and arcs are
 * painted by FxNode, and blood is handed to FxBlood. Flinch and dodge instead move a body that
 * outlives them, so they share a table of each body's first colour and running motion. Both enter
 * through begin_motion, which stops the old motion before a new one starts. install_hooks connects
 * all this to the ActorFx slots.
 */
#include "client/scripts/combat_fx.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "client/core/game_data.h"
#include "client/scripts/actor_fx.h"
#include "client/scripts/fx_blood.h"
#include "client/scripts/fx_node.h"
#include "client/scripts/fx_sparks.h"
#include "engine/core/random.h"
#include "engine/core/tween.h"
#include "engine/io/json.h"
#include "engine/render/texture.h"
#include "engine/scene/animated_sprite.h"
#include "engine/scene/sprite.h"

namespace {

constexpr Color TRACER_FIREARM = Color::from_rgba8(0xff, 0xe0, 0x70);
constexpr Color TRACER_OTHER = Color::from_rgba8(0x8a, 0x5a, 0x30);
constexpr Color SWING_ARC = Color(1.0f, 1.0f, 0.95f, 0.85f);

// What a flinch or dodge remembers of a body: its colour before the first one, and the
// motion of the latest; `life` tells when the body is gone (its address may be reused).
struct BodyMemory {
    std::weak_ptr<void> life;
    Color base;
    TweenPtr motion;
};

std::unordered_map<const Node2D*, BodyMemory>& bodies() {
    static std::unordered_map<const Node2D*, BodyMemory> map;
    return map;
}

// The memory of a live body, made (with its colour now) on the first touch.
BodyMemory& memory_of(Node2D* body) {
    auto& map = bodies();
    // Dead bodies are swept out only once the table holds 256 entries; live ones stay, so it can
    // still grow past that.
    if (map.size() >= 256)
        std::erase_if(map, [](const auto& e) { return e.second.life.expired(); });
    auto it = map.find(body);
    // An expired entry at this address belonged to a body now gone, so its colour must not pass to
    // the new one; insert_or_assign below replaces it.
    if (it == map.end() || it->second.life.expired()) {
        BodyMemory m{body->lifetime().watch(), body->modulate(), nullptr};
        it = map.insert_or_assign(body, std::move(m)).first;
    }
    return it->second;
}

// Starts a body's flinch or dodge: the running one stops and the first colour comes back.
BodyMemory& begin_motion(Node2D* body) {
    // The colour is remembered before anything brightens the body. Were it read again at each
    // blow, a second hit during a flash would take the bright colour as the base and the body
    // would never return to its own.
    BodyMemory& m = memory_of(body);
    if (m.motion) m.motion->kill();
    m.motion = nullptr;
    // Only the colour is reset here. The displacement stays where the killed motion left it:
    // flinch overwrites it, and dodge moves on from it.
    body->set_modulate(m.base);
    return m;
}

// Reads and writes the body's displacement named `prop`; empty when the body has none.
struct Displacement {
    std::function<Vec2()> get;
    std::function<void(Vec2)> set;
    explicit operator bool() const { return static_cast<bool>(set); }
};

// A body without the named displacement gives an empty result: flinch then only brightens it and
// dodge does not move it.
Displacement displacement_of(Node2D* body, std::string_view prop) {
    if (prop == "position") {
        return {[body] { return body->position(); }, [body](Vec2 v) { body->set_position(v); }};
    }
    if (prop == "offset") {
        if (auto* s = dynamic_cast<Sprite*>(body))
            return {[s] { return s->offset(); }, [s](Vec2 v) { s->set_offset(v); }};
        if (auto* s = dynamic_cast<AnimatedSprite*>(body))
            return {[s] { return s->offset(); }, [s](Vec2 v) { s->set_offset(v); }};
    }
    return {};
}

// The layer point where the body rests: its displacement through "position" is taken off.
Vec2 rest_point(Node2D* body, std::string_view prop, const Displacement& disp) {
    const Vec2 at = body->global_position();
    // Without this, a body hit in mid-jolt would have its next direction measured from the jolted
    // spot.
    return prop == "position" && disp ? at - disp.get() : at;
}

float safe_scale(float scale) {
    // NaN, infinite, zero and negative scales become 1, and larger ones stop at 16.
    return std::isfinite(scale) && scale > 0.0f ? std::min(scale, 16.0f) : 1.0f;
}

// A sprite of a strip on the parent, nearest-filtered, at the first of its frames.
Sprite* strip_sprite(Node* parent, const std::shared_ptr<Texture>& tex, int frames, Vec2 pos, int z,
                     float scale) {
    auto* s = parent->add<Sprite>(tex);
    s->set_frames(frames);
    s->set_frame(0);
    s->set_texture_filter(TextureFilter::NEAREST);
    s->set_position(pos);
    s->set_z_index(z);
    const float k = safe_scale(scale);
    s->set_scale({k, k});
    return s;
}

// One pass over the frames at `fps`: each shows 1/fps s, the last one included.
void step_frames(const TweenPtr& tw, Sprite* s, int frames, double fps) {
    // The tween covers the steps between frames and the interval holds the last one: 7 frames at
    // 14 fps take 6/14 s and then 1/14 s, half a second in all. A single frame has only the
    // interval.
    if (frames > 1) {
        tw->tween_method<float>(
            [s, frames](float f) {
                // The small addition keeps a value such as 2.99999 from being cut down to frame 2
                // when frame 3 is due.
                s->set_frame(std::min(frames - 1, static_cast<int>(f + 1e-4f)));
            },
            0.0f, static_cast<float>(frames - 1), (frames - 1) / fps);
    }
    tw->interval(1.0 / fps);
}

}  // namespace

std::string_view CombatFx::attack_strip(std::string_view family) {
    // The empty family has a row of its own, so bare hands find their strip here and only unlisted
    // families reach the fallback.
    for (const AttackStrip& row : ATTACK_STRIPS)
        if (row.family == family) return row.file;
    return SLASH_STRIP;
}

int CombatFx::frames_of(const Texture& strip) {
    if (strip.height() <= 0) return 1;
    // Frames are taken as square: a 96 by 16 strip has 6. A strip narrower than its height divides
    // to 0 and is raised to 1.
    return std::clamp(strip.width() / strip.height(), 1, MAX_FRAMES);
}

void CombatFx::play(Node* parent, std::string_view file, Vec2 pos, int z, Vec2 toward,
                    float scale) {
    if (!parent) return;
    auto tex = GameData::instance().art("fx", file);
    if (!tex) return;
    const int frames = frames_of(*tex);
    Sprite* s = strip_sprite(parent, tex, frames, pos, z, scale);
    if (toward != Vec2{}) {
        if (toward.x < 0.0f) {
            // Mirrored rather than turned past a quarter, so that it is never upside down.
            s->set_flip_h(true);
            // The flipped strip already faces left, so only the slope is turned: toward (-3, 4)
            // rotates by about -53 degrees, which tips the left-facing picture downward.
            s->set_rotation(-Vec2(-toward.x, toward.y).angle());
        } else {
            s->set_rotation(toward.angle());
        }
    }
    auto tw = Tween::create(s);
    step_frames(tw, s, frames, FPS);
    // The sprite is freed by its own tween, so the caller keeps no handle to it.
    tw->callback([s] { s->queue_free(); });
}

void CombatFx::play_loop(Node* parent, std::string_view file, Vec2 pos, double seconds, int z,
                         float scale) {
    if (!parent) return;
    auto tex = GameData::instance().art("fx", file);
    if (!tex) return;
    // NaN needs its own test because std::clamp would let it through.
    seconds = std::isnan(seconds) ? 0.0 : std::clamp(seconds, 0.0, MAX_LOOP_S);
    const int frames = frames_of(*tex);
    Sprite* s = strip_sprite(parent, tex, frames, pos, z, scale);
    // It starts fully transparent, so it does not flash at full strength before the fade-in takes
    // its first step.
    s->set_modulate(Color(1, 1, 1, 0));
    TweenPtr cycle;
    if (frames > 1) {
        cycle = Tween::create(s);
        step_frames(cycle, s, frames, LOOP_FPS);
        cycle->set_loops(0);
    }
    auto alpha = [s](float a) { s->set_modulate(Color(1, 1, 1, a)); };
    auto life = Tween::create(s);
    life->tween_method<float>(alpha, 0.0f, 1.0f, 0.15);
    // The 0.55 s taken off is the two fades, 0.15 and 0.4. A request for 5 s holds for 4.45; one
    // for 0.2 s still holds for 0.1.
    life->interval(std::max(0.1, seconds - 0.55));
    life->tween_method<float>(alpha, 1.0f, 0.0f, 0.4);
    // The frame cycle is a second tween that would otherwise keep stepping the sprite, so it is
    // killed before the sprite is freed.
    life->callback([s, cycle] {
        if (cycle) cycle->kill();
        s->queue_free();
    });
}

void CombatFx::blood(Node* parent, Node* ground, Vec2 pos, std::optional<Vec2> from,
                     std::string_view kind, bool crit) {
    if (!parent) return;
    FxBlood::hit(parent, ground, pos, from.value_or(pos + Vec2(-8.0f, 0.0f)), kind, crit, 1.0f);
}

void CombatFx::miss(Node* parent, Vec2 pos, std::optional<Vec2> from) {
    if (!parent) return;
    play(parent, "miss_puff.png", pos + Vec2(0.0f, -6.0f), 5);
    FxBlood::miss(parent, pos, from.value_or(pos + Vec2(-8.0f, 0.0f)));
}

void CombatFx::tracer(Node* parent, Vec2 from, Vec2 to, std::string_view kind) {
    if (!parent) return;
    const bool firearm = kind == "firearm";
    const Color color = firearm ? TRACER_FIREARM : TRACER_OTHER;
    const float width = firearm ? 1.0f : 2.0f;
    // The node sits at `from`, so the line is drawn from its origin to this difference.
    const Vec2 end = to - from;
    FxNode::spawn(
        parent, from, firearm ? 0.12 : 0.2,
        [color, width, end](FxNode& c, float t) {
            c.draw_line({}, end, color.with_alpha(color.a * (1.0f - t)), width);
        },
        6);
}

void CombatFx::slash(Node* parent, Vec2 from, Vec2 to, const std::string& item_id) {
    // Points less than a pixel apart give no useful direction, so no swing is shown.
    if (!parent || from.distance_to(to) < 1.0f) return;
    const Vec2 dir = Vec2::direction(from, to);
    const GameData& data = GameData::instance();
    const std::string family = item_id.empty() ? "" : jstr(data.item(item_id), "family");
    std::string_view strip = attack_strip(family);
    // Missing art falls back in two steps: from the family's strip to the general slash, then to
    // the arc drawn by code below.
    if (!data.art("fx", strip)) strip = SLASH_STRIP;
    if (data.art("fx", strip)) {
        play(parent, strip, from + dir * 4.0f, 6, dir);
        // An item whose id contains "eletric" adds a second strip at the target, one step higher
        // in drawing order than the swing.
        if (item_id.find("eletric") != std::string::npos)
            play(parent, "attack_eletrico.png", to, 7);
        return;
    }
    // No swing art at all: a thin arc that fades while it slides on.
    const float heading = dir.angle();
    FxNode::spawn(
        parent, from, 0.16,
        [dir, heading](FxNode& c, float t) {
            const Vec2 centre = dir * (9.0f + 3.0f * t);
            std::vector<Vec2> points;
            std::vector<float> widths;
            for (int i = 0; i <= 6; ++i) {
                // Seven points run from 1 radian before the heading to 1 radian after it, with i =
                // 3 on the heading itself.
                const float ang = heading - 1.0f + 2.0f * static_cast<float>(i) / 6.0f;
                points.push_back(centre + Vec2::from_angle(ang) * 9.0f);
                const float mid = 1.0f - std::abs(static_cast<float>(i) - 3.0f) / 3.0f;
                // The arc is thickest in the middle: 2.0 at i = 3, tapering to 0.4 at both ends.
                widths.push_back(2.0f * (0.2f + 0.8f * mid));
            }
            c.draw_polyline_widths(points, widths, SWING_ARC.with_alpha(SWING_ARC.a * (1.0f - t)));
        },
        6);
}

void CombatFx::flinch(Node2D* body, Vec2 from, std::string_view prop, bool crit) {
    if (!body) return;
    BodyMemory& m = begin_motion(body);
    const Color base = m.base;
    const Displacement disp = displacement_of(body, prop);
    const Vec2 off = Vec2::direction(from, rest_point(body, prop, disp)) * (crit ? 4.0f : 2.0f);
    // Factors above 1 brighten the base colour; a critical hit raises blue least, which makes its
    // flash warmer. Alpha is kept.
    const Color bright = crit ? Color(base.r * 2.4f, base.g * 2.1f, base.b * 1.2f, base.a)
                              : Color(base.r * 2.2f, base.g * 2.2f, base.b * 2.2f, base.a);
    body->set_modulate(bright);
    if (disp) disp.set(off);

    auto tw = Tween::create(body);
    auto set_colour = [body](Color c) { body->set_modulate(c); };
    // A body with no displacement gets a setter that does nothing, so the same tween steps run and
    // the colour keeps its timing.
    auto set_disp = disp ? disp.set : [](Vec2) {};
    Vec2 back_from = off;
    if (crit) {
        // A critical hit first swings back past rest: a push of (4, 0) goes to (-2, 0) in 0.04 s,
        // and the return starts from there.
        tw->tween_method<Vec2>(set_disp, off, off * -0.5f, 0.04);
        back_from = off * -0.5f;
    }
    tw->tween_method<Color>(set_colour, bright, base, crit ? 0.24 : 0.14);
    // The return runs beside the colour fade, not after it. On a critical hit the body is at rest
    // 0.1 s before its colour is back.
    tw->parallel().tween_method<Vec2>(set_disp, back_from, Vec2{}, 0.14).set_ease(Ease::QUAD_OUT);
    // Stored so that the next flinch or dodge can stop this tween; two at once would fight over
    // the same body.
    m.motion = tw;
}

void CombatFx::dodge(Node2D* body, Vec2 from, std::string_view prop) {
    if (!body) return;
    BodyMemory& m = begin_motion(body);
    const Displacement disp = displacement_of(body, prop);
    // By now begin_motion has stopped any flinch and restored the colour, even though no sidestep
    // follows.
    if (!disp) return;
    // The step is 3 px at right angles to the blow, and an even chance picks the side.
    Vec2 side = Vec2::direction(from, rest_point(body, prop, disp)).orthogonal() * 3.0f;
    if (Random::shared().chance(0.5)) side = -side;
    auto tw = Tween::create(body);
    // The tween gets the getter as well as the setter, so it starts from the present displacement,
    // which an interrupted motion may have left off zero.
    tw->tween_property<Vec2>(disp.get, disp.set, side, 0.07).set_ease(Ease::QUAD_OUT);
    tw->tween_property<Vec2>(disp.get, disp.set, Vec2{}, 0.14).set_ease(Ease::QUAD_IN_OUT);
    m.motion = tw;
}

void CombatFx::death_burst(Node* parent, Node* ground, Vec2 pos, std::string_view kind) {
    if (!parent) return;
    FxBlood::death(parent, ground, pos, kind);
}

std::optional<Color> CombatFx::base_colour(const Node2D* body) {
    auto it = bodies().find(body);
    // An expired entry counts as unknown, since its address may now belong to another body.
    if (it == bodies().end() || it->second.life.expired()) return std::nullopt;
    return it->second.base;
}

void CombatFx::_forget_bodies() {
    // Tweens run on without a held pointer, as in play, so each is killed before the table lets go
    // of it.
    for (auto& [body, m] : bodies())
        if (m.motion) m.motion->kill();
    bodies().clear();
}

// The lambdas fit the slots to these methods: the slots pass a body by reference where flinch and
// dodge take a pointer that may be null.
void CombatFx::install_hooks() {
    ActorFx::play = [](Node* parent, const std::string& file, Vec2 pos, int z, Vec2 toward,
                       float scale) { play(parent, file, pos, z, toward, scale); };
    ActorFx::flinch = [](Node2D& body, Vec2 from, std::string_view prop, bool crit) {
        flinch(&body, from, prop, crit);
    };
    ActorFx::dodge = [](Node2D& body, Vec2 from, std::string_view prop) {
        dodge(&body, from, prop);
    };
    ActorFx::slash = [](Node* parent, Vec2 from, Vec2 to, const std::string& item) {
        slash(parent, from, to, item);
    };
    ActorFx::tracer = [](Node* parent, Vec2 from, Vec2 to, const std::string& kind) {
        tracer(parent, from, to, kind);
    };
    ActorFx::burst = [](Node* parent, Vec2 pos, Color color, int n, float speed, float life,
                        bool dust) { FxSparks::burst(parent, pos, color, n, speed, life, dust); };
    ActorFx::smoke = [](Node* parent, Vec2 pos, Vec2 toward) {
        FxSparks::smoke(parent, pos, toward);
    };
    ActorFx::casing = [](Node* parent, Vec2 pos, Vec2 toward) {
        FxSparks::casing(parent, pos, toward);
    };
}
