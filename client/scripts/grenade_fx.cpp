/*
 * Throws items, shows what happens where they land and marks the floor, with one node class in
 * three roles. throw_item() moves a flying node by a tween that ends in _explode(), which blast()
 * reaches directly. _explode() plays strip art if there is any; otherwise it adds an exploding
 * node, whose process() counts time up to its life and whose draw() picks a painter by style. Frag
 * and fire blasts also call _scorch(), whose marks fade by their own tween and share one capped
 * list. Painters with random shapes reseed at each draw, so the shapes hold between frames.
 */
#include "client/scripts/grenade_fx.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "client/core/game_data.h"
#include "client/scripts/combat_fx.h"
#include "client/scripts/fx_sparks.h"
#include "engine/core/random.h"
#include "engine/core/tween.h"

namespace {

constexpr float PI = std::numbers::pi_v<float>;

// Unpacks red, green and blue from the high byte down: 0xffb040 gives 1.0, 176 / 255 = 0.69 and 64
// / 255 = 0.25.
constexpr Color hex(uint32_t v, float a = 1.0f) {
    return Color(static_cast<float>((v >> 16) & 0xff) / 255.0f,
                 static_cast<float>((v >> 8) & 0xff) / 255.0f,
                 static_cast<float>(v & 0xff) / 255.0f, a);
}

constexpr Color FRAG_SCORCH = Color(0.08f, 0.07f, 0.06f, 0.55f);
constexpr Color FIRE_SCORCH = Color(0.1f, 0.07f, 0.05f, 0.45f);

// Each coordinate is treated alone: NaN or infinity becomes 0 and the rest is held to a million
// either way, so a bad value cannot spread into the distance, the arc and the flight time.
Vec2 finite(Vec2 p) {
    auto f = [](float v) { return std::isfinite(v) ? std::clamp(v, -1e6f, 1e6f) : 0.0f; };
    return {f(p.x), f(p.y)};
}

// Holds a radius to 1..8 tiles; 0, a negative, NaN or infinity gives 1. The pixel sizes build on
// this, which also holds a fire to 55 flames.
double safe_tiles(double tiles) {
    if (!std::isfinite(tiles)) return 1.0;
    return std::clamp(tiles, 1.0, GrenadeFx::MAX_TILES);
}

// Null means the style is not in the table; _explode() then uses a life of 0.9 s and z 8.
const GrenadeFx::Style* style_row(std::string_view style) {
    for (const GrenadeFx::Style& s : GrenadeFx::EXPLOSIONS)
        if (s.style == style) return &s;
    return nullptr;
}

float clamp01(double v) {
    return static_cast<float>(std::clamp(v, 0.0, 1.0));
}

// A blob: a filled circle squashed vertically about its centre.
void blob(Node2D& c, Vec2 at, float r, Color col, float squash = 0.6f) {
    if (r <= 0.0f) return;
    c.draw_ellipse(at, Vec2(r, r * squash), col);
}

}  // namespace

// The order of the table decides the result: granada_fumaca has to stand before the bare granada,
// or a smoke grenade would match that one first and become frag.
std::string GrenadeFx::style_of(std::string_view item_id) {
    for (const Prefix& p : STYLES)
        if (item_id.starts_with(p.prefix)) return std::string(p.style);
    return "frag";
}

double GrenadeFx::linger_of(double seconds) {
    // NaN needs its own branch because the comparisons inside clamp are false for it and would let
    // it through. Infinity needs none: it clamps to 9.
    if (std::isnan(seconds)) return MIN_LINGER;
    return std::clamp(seconds, MIN_LINGER, MAX_LINGER);
}

// One tile gives 32 * 0.85 + 6 = 33.2 px, and the limit of 8 tiles gives 223.6.
float GrenadeFx::radius_of(double tiles) {
    return static_cast<float>(safe_tiles(tiles) * TILE * 0.85 + 6.0);
}

int GrenadeFx::puff_count(float r) {
    if (!std::isfinite(r)) return 10;
    // The inner clamp comes before the cast, since converting a float beyond int's range is
    // undefined. A radius of 33.2 gives 6, raised to 10; 100 gives 20; from 160 on it stays at 32.
    return std::clamp(static_cast<int>(std::clamp(r, 0.0f, 1000.0f) / 5.0f), 10, 32);
}

float GrenadeFx::loop_scale(double tiles) {
    // Works out to tiles / 1.5 rounded to a whole number: 1 tile gives 1, 3 give 2 and 8 give 5.
    const double k = std::round(safe_tiles(tiles) * TILE * 2.0 / 64.0 / 1.5);
    return static_cast<float>(std::max(1.0, k));
}

double GrenadeFx::throw_item(Node* parent, Node* ground, Vec2 from, Vec2 to,
                             std::string_view item_id, double radius_tiles, double linger) {
    if (!parent) return 0.0;
    from = finite(from);
    to = finite(to);
    // Resolved to an owned string now, because the landing callback runs after this call has
    // returned and the text behind item_id may be gone by then.
    const std::string style = style_of(item_id);
    const float distance = from.distance_to(to);
    // Smoke set off at the thrower's feet needs no flight.
    if (style == "smoke" && distance < 4.0f) {
        _explode(parent, ground, to, style, radius_tiles, linger, Color(0, 0, 0, 0));
        return 0.0;
    }
    auto* item = parent->add<GrenadeFx>();
    item->style = style;
    item->_flying = true;
    item->_from = from;
    item->_to = to;
    // Longer throws rise higher: 100 px gives a peak of 40 px and a flight of 100 / 260 = 0.38 s.
    // Below about 73 px the flight stays at 0.28 s, and from 182 px on at 0.7 s.
    item->_arc = 10.0f + 0.3f * distance;
    item->_seed = Random::shared().next_u64();
    item->set_z_index(Z_FLIGHT);
    const double seconds =
        std::clamp(static_cast<double>(distance) / 260.0, MIN_FLIGHT, MAX_FLIGHT);
    // Puts the item at its starting point at once, without waiting for the tween's first step.
    item->set_flight(0.0f);
    // The ground layer may go before the landing; it is looked up again then.
    auto ground_life = ground ? ground->lifetime().watch() : std::weak_ptr<void>{};
    auto tw = Tween::create(item);
    tw->tween_method<float>([item](float v) { item->set_flight(v); }, 0.0f, 1.0f, seconds);
    // The layer is read from the item at landing instead of being captured, and the ground pointer
    // is used only while its token holds. A ground that has gone becomes null: no scorch is laid,
    // and a loop strip goes on the actors layer instead.
    tw->callback([item, ground, ground_life, to, style, radius_tiles, linger] {
        Node* layer = item->parent();
        Node* floor = ground && !ground_life.expired() ? ground : nullptr;
        item->queue_free();
        _explode(layer, floor, to, style, radius_tiles, linger, Color(0, 0, 0, 0));
    });
    return seconds;
}

GrenadeFx* GrenadeFx::blast(Node* parent, Node* ground, Vec2 pos, std::string_view style,
                            double radius_tiles, double linger, Color tint) {
    if (!parent) return nullptr;
    return _explode(parent, ground, finite(pos), std::string(style), radius_tiles, linger, tint);
}

// The lift is 0 at both ends and equals _arc at v = 0.5; with an arc of 40, v = 0.25 lifts 4 * 40
// * 0.25 * 0.75 = 30 px. It is subtracted because up is negative y. During a flight _t holds this
// progress, not seconds, so elapsed() runs from 0 to 1.
void GrenadeFx::set_flight(float v) {
    _t = v;
    const float lift = 4.0f * _arc * v * (1.0f - v);
    set_position(_from + (_to - _from) * v - Vec2(0.0f, lift));
    set_rotation(v * (style == "bola" ? 22.0f : 12.0f));
    queue_redraw();
}

GrenadeFx* GrenadeFx::_explode(Node* parent, Node* ground, Vec2 pos, const std::string& style,
                               double radius_tiles, double linger, Color tint) {
    // A flight can end while its layer is already waiting to be deleted, so nothing new is added
    // to such a layer.
    if (!parent || parent->is_queued_for_deletion()) return nullptr;
    const double tiles = safe_tiles(radius_tiles);
    const float r = radius_of(tiles);
    const Style* row = style_row(style);
    // A lingering style takes the caller's clamped time, so the 0.0 in its table row is never
    // used; a life of 0 would end the node at its first step.
    const double life = !row ? 0.9 : row->lingers ? linger_of(linger) : row->life;
    const int z = row ? row->z : 8;
    const bool frag = style == "frag" || style == "frag_big";
    const GameData& data = GameData::instance();
    const std::string strip = "grenade_" + style + ".png";
    // With strip art no node is made and the code below is not reached, so this path has to lay
    // its own scorch. The loop strip is optional and plays for the whole life of the explosion.
    if (data.art("fx", strip)) {
        CombatFx::play(parent, strip, pos + Vec2(0, -4), Z_STRIP);
        if (frag || style == "fire") _scorch(ground, pos, 0.8f * r, FRAG_SCORCH);
        const std::string loop = "grenade_" + style + "_loop.png";
        if (data.art("fx", loop))
            CombatFx::play_loop(ground ? ground : parent, loop, pos + Vec2(0, 2), life, Z_LOOP,
                                loop_scale(tiles));
        return nullptr;
    }
    auto* node = parent->add<GrenadeFx>();
    node->style = style;
    node->radius = r;
    node->life = life;
    // Only the acid puddle and the pepper and gas clouds take a tint.
    if (style == "acid" || style == "pepper" || style == "gas") node->tint = tint;
    node->_seed = Random::shared().next_u64();
    node->_exploding = true;
    node->set_position(pos);
    node->set_z_index(z);
    node->queue_redraw();

    auto burst = [parent, pos](uint32_t c, int n, float speed, float l, bool dust = false) {
        FxSparks::burst(parent, pos, hex(c), n, speed, l, dust);
    };
    if (style == "frag" || style == "frag_big") {
        const bool big = style == "frag_big";
        burst(0xffb040, big ? 16 : 10, big ? 150.0f : 110.0f, 0.4f);
        burst(0x6a6258, big ? 10 : 6, 70.0f, 0.6f, true);
        FxSparks::ring(parent, pos, Color(1, 0.95f, 0.8f), (big ? 1.9f : 1.5f) * r, 0.3f);
        _scorch(ground, pos, 0.8f * r, FRAG_SCORCH);
    } else if (style == "fire") {
        burst(0xcfe8f0, 8, 90.0f, 0.25f);
        burst(0xffa030, 10, 80.0f, 0.35f);
        _scorch(ground, pos, 0.75f * r, FIRE_SCORCH);
    } else if (style == "acid") {
        burst(0xcfe8f0, 6, 80.0f, 0.25f);
        burst(0x8ee04a, 12, 90.0f, 0.4f);
    } else if (style == "shock") {
        burst(0xa8e4ff, 14, 140.0f, 0.3f);
        FxSparks::ring(parent, pos, Color(0.6f, 0.9f, 1.0f), 1.4f * r, 0.35f);
    } else if (style == "pepper") {
        burst(0xe85030, 10, 70.0f, 0.4f);
    } else if (style == "foam") {
        burst(0xf4f6f8, 12, 80.0f, 0.4f);
    } else if (style == "gas" || style == "smoke") {
        burst(0xc8c4b8, 8, 50.0f, 0.4f, true);
    } else if (style == "bola") {
        burst(0xa08060, 6, 50.0f, 0.3f, true);
    } else if (style == "flash") {
        burst(0xfffbe0, 14, 160.0f, 0.25f);
        FxSparks::ring(parent, pos, Color(1, 1, 1), 1.8f * r, 0.3f);
    }
    return node;
}

std::deque<std::pair<std::weak_ptr<void>, GrenadeFx*>>& GrenadeFx::_scorches() {
    static std::deque<std::pair<std::weak_ptr<void>, GrenadeFx*>> list;
    return list;
}

// Counting also prunes, and _scorch() calls it just for that. The token is tested before the
// pointer, which dangles once its mark is gone.
size_t GrenadeFx::scorch_count() {
    auto& list = _scorches();
    std::erase_if(list, [](const auto& e) {
        return e.first.expired() || e.second->is_queued_for_deletion();
    });
    return list.size();
}

void GrenadeFx::_scorch(Node* ground, Vec2 pos, float r, Color color) {
    if (!ground) return;
    auto& list = _scorches();
    if (list.size() >= MAX_SCORCH) {
        scorch_count();
        // After the pruning, the entries left are alive and not yet queued, so the front is the
        // oldest live mark and its pointer can be used.
        while (list.size() >= MAX_SCORCH) {
            list.front().second->queue_free();
            list.pop_front();
        }
    }
    auto* mark = ground->add<GrenadeFx>();
    mark->style = "scorch";
    mark->radius = r;
    mark->_seed = Random::shared().next_u64();
    mark->set_position(pos + Vec2(0, 6));
    mark->set_z_index(0);
    // The mark is painted white and takes its colour from modulate, so the fade changes only the
    // alpha and asks for no redraw. It starts from the colour's own alpha, 0.55 for a frag, not
    // from 1.
    mark->set_modulate(color);
    mark->queue_redraw();
    list.emplace_back(mark->lifetime().watch(), mark);
    auto tw = Tween::create(mark);
    tw->interval(SCORCH_LIFE);
    tw->tween_method<float>([mark, color](float a) { mark->set_modulate(color.with_alpha(a)); },
                            color.a, 0.0f, SCORCH_FADE);
    tw->callback([mark] { mark->queue_free(); });
}

void GrenadeFx::process(double delta) {
    // Tweens move and end flying items and scorch marks. Adding delta for them would spoil the
    // flight progress kept in _t.
    if (!_exploding) return;
    _t += delta;
    if (_t >= life) {
        queue_free();
        return;
    }
    queue_redraw();
}

void GrenadeFx::draw() {
    // The flight is tested before the style names, because a flying item already carries the style
    // of its coming explosion.
    if (_flying) {
        _draw_flight();
        return;
    }
    if (style == "scorch") {
        _draw_scorch();
        return;
    }
    if (!_exploding) return;
    if (style == "frag")
        _draw_frag(radius);
    else if (style == "frag_big")
        _draw_frag(radius * 1.25f);
    else if (style == "fire")
        _draw_fire();
    else if (style == "acid")
        _draw_acid();
    else if (style == "pepper")
        _draw_cloud(tint.a > 0.0f ? tint : Color(0.9f, 0.35f, 0.2f), 0.45f, 0.6f);
    else if (style == "gas")
        _draw_cloud(tint.a > 0.0f ? tint : Color(0.86f, 0.84f, 0.66f), 0.5f, 0.9f);
    else if (style == "smoke")
        _draw_cloud(Color(0.72f, 0.72f, 0.72f), 0.7f, 1.1f);
    else if (style == "flash")
        _draw_flash();
    else if (style == "foam")
        _draw_foam();
    else if (style == "shock")
        _draw_shock();
    else if (style == "bola")
        _draw_bola();
}

// Drawn around the node's origin: set_flight() moves and turns the node, so the shape itself stays
// constant. Fire, acid and bola have shapes of their own; the other styles share a round body told
// apart by colour.
void GrenadeFx::_draw_flight() {
    if (style == "fire") {
        draw_rect({-2, -3, 5, 7}, OUTLINE);
        draw_rect({-1, -2, 3, 5}, hex(0x6a9a5a));
        draw_rect({-1, -5, 3, 2}, hex(0xd8d0b8));
        draw_circle({0, -7}, 2.0f, hex(0xffb030));
        draw_circle({0, -7}, 1.0f, hex(0xfff0a0));
    } else if (style == "acid") {
        draw_circle({}, 3.5f, OUTLINE);
        draw_circle({}, 2.5f, hex(0x8ee04a));
        draw_rect({-1, -5, 2, 2}, hex(0xc8c4b8));
    } else if (style == "bola") {
        draw_line({-5, 0}, {5, 0}, hex(0x8a6a4a), 1.0f);
        for (float x : {-5.0f, 5.0f}) {
            draw_circle({x, 0}, 2.5f, OUTLINE);
            draw_circle({x, 0}, 1.7f, hex(0x9a9488));
        }
    } else {
        uint32_t body = 0x4a5a3a;
        if (style == "shock")
            body = 0x4a7aa8;
        else if (style == "foam" || style == "pepper")
            body = 0xc84a3a;
        else if (style == "gas")
            body = 0x8a8a50;
        else if (style == "smoke")
            body = 0x7a7a7a;
        draw_circle({}, 3.5f, OUTLINE);
        draw_circle({}, 2.6f, hex(body));
        draw_rect({-1, -5, 2, 2}, hex(0xb8b0a0));
        draw_rect({-1, -1.5f, 1, 1}, Color(1, 1, 1, 0.5f));
    }
}

// Seven flat patches overlap into one uneven mark: centres lie up to 0.6 of the radius out, and
// each patch is 0.3 to 0.5 of it wide from its centre.
void GrenadeFx::_draw_scorch() {
    Random rng(_seed);
    for (int n = 0; n < 7; ++n) {
        const float ang = static_cast<float>(rng.range(0.0, 2.0 * PI));
        const Vec2 at = Vec2::from_angle(ang) * (radius * static_cast<float>(rng.range(0.0, 0.6)));
        blob(*this, at, radius * static_cast<float>(rng.range(0.3, 0.5)), Color(1, 1, 1, 1), 0.45f);
    }
}

// The stages overlap: a lone flash until 0.07 s, fire until 0.4 s, and smoke that swells, rises
// and thins from 0.25 s to the end. Smoke is drawn first so that the fire covers it. It also takes
// the same count of random numbers each time, which keeps the fire's directions fixed.
void GrenadeFx::_draw_frag(float r) {
    Random rng(_seed);
    const double t = _t;
    if (t < 0.07) {
        draw_circle({0, -6}, 0.7f * r, Color(1, 1, 0.92f, 0.8f));
        return;
    }
    const float fire_k = clamp01(t / 0.4);
    const float smoke_k = clamp01((t - 0.25) / std::max(0.01, life - 0.25));
    const float thick = clamp01(t / 0.25);
    for (int n = 0; n < 7; ++n) {
        const float x = static_cast<float>(rng.range(-0.5, 0.5)) * r;
        const float y = static_cast<float>(rng.range(-0.4, 0.1)) * r - 18.0f * smoke_k;
        draw_circle(Vec2(x, y) + Vec2(0, -6), r * (0.3f + 0.35f * smoke_k),
                    Color(0.25f, 0.23f, 0.22f, 0.7f * (1 - smoke_k) * thick));
    }
    if (fire_k >= 1.0f) return;
    // Cubic ease-out: fire_k = 0.5 already gives 1 - 0.125 = 0.875 of the full size, so the ball
    // bursts open and then slows.
    const float grow = 1.0f - std::pow(1.0f - fire_k, 3.0f);
    const float a = 1.0f - 0.9f * fire_k;
    const Color outer = hex(0xf06a20).lerp(hex(0xa02818), fire_k).with_alpha(a);
    const Color middle = hex(0xffb040).lerp(hex(0xe05020), fire_k).with_alpha(a);
    const Color core = hex(0xfff4b0).lerp(hex(0xffa040), fire_k).with_alpha(a);
    for (int n = 0; n < 6; ++n) {
        const Vec2 d = Vec2::from_angle(static_cast<float>(rng.range(0.0, 2.0 * PI)));
        draw_circle(Vec2(0, -6) + d * (0.35f * r * grow), 0.55f * r * grow, outer);
    }
    draw_circle({0, -6}, 0.6f * r * grow, middle);
    draw_circle({0, -7}, 0.32f * r * grow, core);
}

void GrenadeFx::_draw_fire() {
    Random rng(_seed);
    const float t = static_cast<float>(_t);
    const float k = static_cast<float>(_t / life);
    // Stays at 1 until the last quarter of the life, then falls to 0: k = 0.9 gives 0.4.
    const float fade = std::clamp((1 - k) * 4.0f, 0.0f, 1.0f);
    blob(*this, {0, 4}, 0.8f * radius, Color(0.95f, 0.45f, 0.1f, 0.18f * fade));
    const int flames = static_cast<int>(radius / 4.0f);
    for (int n = 0; n < flames; ++n) {
        const Vec2 base(static_cast<float>(rng.range(-0.8, 0.8)) * radius,
                        static_cast<float>(rng.range(-0.45, 0.45)) * radius + 4.0f);
        const float phase = static_cast<float>(rng.range(0.0, 2.0 * PI));
        const float h = (6.0f + 4.0f * std::sin(t * 14.0f + phase)) * fade * std::min(1.0f, t * 6);
        const float w = 2.5f + static_cast<float>(rng.range(0.0, 1.5));
        // The skip comes after the flame's last random number. Leaving earlier would shift the
        // numbers of the flames after it, and they would jump whenever this one flickered below
        // half a pixel.
        if (h <= 0.5f) continue;
        draw_polygon(
            {base - Vec2(w, 0), base + Vec2(w, 0), base + Vec2(std::sin(t * 9.0f + phase), -h)},
            hex(0xe8501c));
        draw_polygon({base - Vec2(w / 2, 0), base + Vec2(w / 2, 0), base + Vec2(0, -0.6f * h)},
                     hex(0xffd060));
    }
}

void GrenadeFx::_draw_acid() {
    Random rng(_seed);
    const float t = static_cast<float>(_t);
    const float k = static_cast<float>(_t / life);
    const bool tinted = tint.a > 0.0f;
    const Color c = tinted ? tint : hex(0x6cc83a);
    const Color bubble = (tinted ? tint : hex(0xb8f070)).lightened(0.3f);
    const float fade = std::clamp((1 - k) * 3.0f, 0.0f, 1.0f);
    // Full after 0.2 s. Centres and sizes are both multiplied by it, so the puddle grows outwards
    // from the middle.
    const float spread = std::min(1.0f, t * 5.0f);
    for (int n = 0; n < 6; ++n) {
        const Vec2 o(static_cast<float>(rng.range(-0.5, 0.5)) * radius,
                     static_cast<float>(rng.range(-0.3, 0.3)) * radius + 4.0f);
        const float r = static_cast<float>(rng.range(0.25, 0.45)) * radius * spread;
        blob(*this, o * spread, r, c.with_alpha(0.55f * fade), 0.5f);
    }
    for (int n = 0; n < 6; ++n) {
        const Vec2 o(static_cast<float>(rng.range(-0.6, 0.6)) * radius,
                     static_cast<float>(rng.range(-0.3, 0.3)) * radius + 4.0f);
        // Each bubble repeats every 1 / 1.6 = 0.625 s from its own random offset; the fraction of
        // v swells it from 1 to 3 px while it fades out.
        const float v = t * 1.6f + static_cast<float>(rng.randf());
        const float cycle = v - std::floor(v);
        draw_circle(o, 1.0f + 2.0f * cycle, bubble.with_alpha((1 - cycle) * fade), false, 1.0f, 8);
    }
    // A faint vapour climbs 10 px in each second and then starts again from the bottom.
    draw_circle({0, -6.0f - std::fmod(t * 10.0f, 10.0f)}, 0.3f * radius,
                c.with_alpha(0.18f * fade));
}

void GrenadeFx::_draw_cloud(Color c, float alpha, float size) {
    Random rng(_seed);
    const float t = static_cast<float>(_t);
    const float k = static_cast<float>(_t / life);
    // Two ramps multiplied: the cloud appears over its first 0.2 s and fades during the last third
    // of its life.
    const float fade = std::clamp((1 - k) * 3.0f, 0.0f, 1.0f) * std::min(1.0f, t * 5.0f);
    const float spread = 0.6f + 0.4f * std::min(1.0f, t * 2.0f);
    const int puffs = puff_count(radius);
    const bool large = radius > 60.0f;
    // A blast of 2 tiles already passes the limit with 60.4 px. Without the cap, smoke of 8 tiles
    // would have puffs of up to 223.6 * 1.1 * 0.42 = 103 px; with it they stay within 22 px. The
    // huge value for small clouds means no cap.
    const float cap = large ? 22.0f : 1e9f;
    if (large) alpha *= 0.6f;
    for (int n = 0; n < puffs; ++n) {
        // The sine sways each puff by up to 3 px, with n as its phase so that they do not move in
        // step, and the whole cloud climbs 2.5 px a second.
        const Vec2 off = Vec2(static_cast<float>(rng.range(-0.85, 0.85)) * radius,
                              static_cast<float>(rng.range(-0.45, 0.45)) * radius) +
                         Vec2(3.0f * std::sin(t * 0.8f + static_cast<float>(n)), -2.5f * t);
        const float r =
            std::min(cap, radius * size * static_cast<float>(rng.range(0.28, 0.42))) * spread;
        const Color col = c.darkened(static_cast<float>(rng.range(0.0, 0.2)));
        draw_circle(off * spread, r, col.with_alpha(alpha * fade));
    }
}

// Uses no random numbers: ten rays stand 36 degrees apart. The outer disc grows from 0.4 to 1.3 of
// the radius while the bright core shrinks towards 2 px, and everything fades together.
void GrenadeFx::_draw_flash() {
    const float k = static_cast<float>(_t / life);
    const float a = 1 - k;
    draw_circle({0, -6}, radius * (0.4f + 0.9f * k), Color(1, 1, 0.95f, 0.75f * a));
    draw_circle({0, -6}, 0.3f * radius * a + 2.0f, Color(1, 1, 1, a));
    for (int n = 0; n < 10; ++n) {
        const Vec2 d = Vec2::from_angle(static_cast<float>(n) * 2.0f * PI / 10.0f);
        draw_line(Vec2(0, -6) + d * (0.3f * radius), Vec2(0, -6) + d * ((0.6f + k) * radius),
                  Color(1, 1, 0.9f, a), 1.0f);
    }
}

void GrenadeFx::_draw_foam() {
    Random rng(_seed);
    const float t = static_cast<float>(_t);
    const float k = static_cast<float>(_t / life);
    const float fade = std::clamp((1 - k) * 3.0f, 0.0f, 1.0f);
    const float spread = std::min(1.0f, t * 4.0f);
    for (int n = 0; n < 14; ++n) {
        const Vec2 at = Vec2(static_cast<float>(rng.range(-0.8, 0.8)) * radius,
                             static_cast<float>(rng.range(-0.5, 0.5)) * radius + 2.0f) *
                        spread;
        // The sine makes each bubble pulse between 0.2 and 1 times its size, out of step with the
        // others through n. At t = 0 spread is 0, so the radius is 0 and the bubble is skipped.
        const float r = static_cast<float>(rng.range(2.5, 5.5)) *
                        (0.6f + 0.4f * std::sin(t * 3.0f + static_cast<float>(n))) * spread;
        if (r <= 0.0f) continue;
        draw_circle(at, r + 1.0f, Color(0.7f, 0.78f, 0.82f, 0.6f * fade));
        draw_circle(at, r, Color(0.97f, 0.98f, 1.0f, 0.85f * fade));
    }
}

void GrenadeFx::_draw_shock() {
    const float k = static_cast<float>(_t / life);
    const float a = 1 - k;
    draw_circle({0, -6}, 0.45f * radius * (1 - 0.5f * k), Color(0.5f, 0.85f, 1.0f, 0.35f * a));
    draw_circle({0, -6}, 0.18f * radius, Color(1, 1, 1, 0.8f * a));
    // The bolts re-jag 25 times a second and stay put between.
    Random rng(_seed + static_cast<uint64_t>(_t * 25.0));
    // A bolt runs from the centre in four steps of a quarter radius, 8.3 px each for one tile.
    // Each point strays up to 0.35 radians from the bolt's own angle, not from the point before
    // it, so the errors do not add up and the bolt keeps its direction.
    for (int b = 0; b < 6; ++b) {
        const float ang = static_cast<float>(rng.range(0.0, 2.0 * PI));
        std::vector<Vec2> points{{0, -6}};
        for (int s = 0; s < 4; ++s) {
            const float d = radius * static_cast<float>(s + 1) / 4.0f;
            points.push_back(Vec2(0, -6) +
                             Vec2::from_angle(ang + static_cast<float>(rng.range(-0.35, 0.35))) *
                                 d);
        }
        draw_polyline(points, Color(0.75f, 0.93f, 1.0f, a), 1.0f);
    }
}

// Two circles 2 px apart close in on the landing spot, from half the radius down to nothing, and
// fade as they shrink.
void GrenadeFx::_draw_bola() {
    const float k = static_cast<float>(_t / life);
    const float r = 0.5f * radius * (1 - k);
    const Color c(0.62f, 0.48f, 0.32f, 1 - k);
    draw_circle({0, -6}, r + 2.0f, c, false, 1.0f, 18);
    draw_circle({0, -6}, r, c, false, 1.0f, 18);
}
