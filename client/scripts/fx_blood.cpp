/*
 * Simulates and draws the spray of a struck body as droplets that keep a ground point and a
 * separate height, so they can arc and land in a view from above. The hit, miss and death calls
 * each make one node through _make, load its droplets and timers, and then let go of it. From
 * there process runs that state down, hands landed droplets to _stain and ends the node, while
 * draw only reads it. The look comes from a shared table entry that _make sets first, because
 * spraying, moving and drawing droplets all read it.
 */
#include "client/scripts/fx_blood.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "client/core/game_data.h"
#include "client/scripts/combat_fx.h"
#include "client/scripts/fx_sparks.h"
#include "client/scripts/fx_stain.h"

namespace {

constexpr float PI = std::numbers::pi_v<float>;
constexpr Color HOT = Color::from_rgba8(0xff, 0xd0, 0x60);
constexpr Color CRIT_FLASH = Color::from_rgba8(0xff, 0xd8, 0x4a);
constexpr Color DUST = Color::from_rgba8(0xb8, 0xae, 0x98);

// Takes 0xRRGGBB; each cast keeps the low eight bits after its shift, so 0x8e1616 gives 0x8e, 0x16
// and 0x16.
constexpr Color hex(uint32_t rgb) {
    return Color::from_rgba8(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                             static_cast<uint8_t>(rgb));
}

}  // namespace

// The table is static because each node keeps a pointer to its entry. "red" must stay first, as
// kind() falls back to index 0.
const std::array<FxBlood::Kind, 6>& FxBlood::kinds() {
    static const std::array<Kind, 6> table{{
        {"red", {hex(0x8e1616), hex(0xc42a2a)}, hex(0x5e0e0e), Color(1, 0.95f, 0.9f)},
        {"green", {hex(0x5a8a1a), hex(0x8ec83a)}, hex(0x3a5212), Color(0.95f, 1, 0.85f)},
        {"toxic",
         {hex(0x4ab828), hex(0xaef060)},
         hex(0x2e6a14),
         Color(0.85f, 1, 0.7f),
         /*glow=*/true},
        {"spirit",
         {hex(0x8a5ad0), hex(0xc8a8ff)},
         std::nullopt,
         Color(0.9f, 0.85f, 1),
         false,
         /*rise=*/true},
        {"oil",
         {hex(0x1e1c1a), hex(0x3c3630)},
         hex(0x141210),
         Color(1, 0.92f, 0.6f),
         false,
         false,
         /*sparks=*/true},
        {"dust", {hex(0xa07848), hex(0xd0a870)}, std::nullopt, Color(1, 0.97f, 0.9f)},
    }};
    return table;
}

const FxBlood::Kind& FxBlood::kind(std::string_view name) {
    for (const Kind& k : kinds())
        if (k.name == name) return k;
    return kinds()[0];
}

FxBlood* FxBlood::_make(Node* parent, Node* ground, Vec2 pos, const Kind& kind) {
    auto* node = parent->add<FxBlood>();
    node->set_position(pos);
    node->set_z_index(Z);
    node->_kind = &kind;
    // The raw pointer cannot tell that the layer has been freed, so a watch on its lifetime is
    // kept beside it. A miss passes no ground and leaves both unset.
    if (ground) {
        node->_ground = ground;
        node->_ground_life = ground->lifetime().watch();
    }
    return node;
}

void FxBlood::hit(Node* parent, Node* ground, Vec2 pos, Vec2 from, std::string_view kind_name,
                  bool crit, float strong) {
    if (!parent) return;
    // std::clamp lets a NaN through, and turning one into the int droplet count below would be
    // undefined.
    if (!std::isfinite(strong)) strong = 1.0f;
    const Kind& k = kind(kind_name);
    FxBlood* node = _make(parent, ground, pos, k);
    node->_crit = crit;
    // The strength is compared as given, before the clamp used for the count. A plain blow of 0.65
    // shows neither flash nor strip; a critical one shows one of them at any strength.
    node->_flash_total = crit ? 0.16 : (strong >= 0.7f ? 0.09 : 0.0);
    const GameData& data = GameData::instance();
    // A strip replaces the drawn flash: a total of 0 keeps draw() from painting both on the same
    // spot.
    if (!crit && strong >= 0.7f && data.art("fx", "hit_impact.png")) {
        CombatFx::play(parent, "hit_impact.png", pos + Vec2(node->_rand(-2, 2), -6.0f), Z);
        node->_flash_total = 0.0;
    } else if (crit && data.art("fx", "crit_burst.png")) {
        CombatFx::play(parent, "crit_burst.png", pos + Vec2(0.0f, -6.0f), Z);
        node->_flash_total = 0.0;
    }
    node->_flash = node->_flash_total;
    node->_flash_color = crit ? CRIT_FLASH : k.flash;

    const Vec2 away = Vec2::direction(from, pos);
    // The product is cut to a whole number: a plain blow of 1.6 gives 9.6, so 9 droplets, and a
    // critical one of 0.6 gives 7.2, so 7.
    const int n = static_cast<int>((crit ? 12.0f : 6.0f) * std::clamp(strong, 0.6f, 1.6f));
    node->_spray(away, n, crit ? 1.4f : 1.0f);

    if (k.sparks) FxSparks::burst(parent, pos + Vec2(0.0f, -4.0f), HOT, crit ? 6 : 3, 90.0f, 0.2f);
    if (crit && k.stain) node->_stain(pos + away * 4.0f + Vec2(0.0f, 4.0f), 5.0f);
}

void FxBlood::miss(Node* parent, Vec2 pos, Vec2 from) {
    if (!parent) return;
    FxBlood* node = _make(parent, nullptr, pos, kind("dust"));
    // No droplets are sprayed here, so this timer alone keeps the node alive; left at 0, the first
    // process() would free it before the swish showed.
    node->_miss = MISS_S;
    node->_miss_dir = Vec2::direction(from, pos);
    FxSparks::burst(parent, pos + Vec2(node->_rand(-4, 4), 10.0f), DUST, 4, 25.0f, 0.3f, true);
}

void FxBlood::death(Node* parent, Node* ground, Vec2 pos, std::string_view kind_name) {
    if (!parent) return;
    const Kind& k = kind(kind_name);
    FxBlood* node = _make(parent, ground, pos, k);
    // Each spray picks its own direction, giving 18 droplets in three cones that may overlap. No
    // flash is set, so the droplets decide how long the node lives.
    for (int i = 0; i < 3; ++i)
        node->_spray(Vec2::from_angle(node->_rand(0.0, 2.0 * PI)), 6, 1.2f);
    if (k.stain) node->_stain(pos + Vec2(0.0f, 5.0f), 9.0f);
    if (k.sparks) {
        const Vec2 at = pos + Vec2(0.0f, -8.0f);
        FxSparks::burst(parent, at, HOT, 12, 120.0f, 0.35f);
        FxSparks::smoke(parent, at, Vec2(0.0f, -1.0f));
    }
}

void FxBlood::_spray(Vec2 dir, int n, float power) {
    for (int i = 0; i < n; ++i) {
        Drop d;
        // The cone reaches 0.7 radians, about 40 degrees, to either side of the given direction.
        const Vec2 along = dir.rotated(_rand(-0.7, 0.7));
        d.p = Vec2(_rand(-2, 2), _rand(-1, 1));
        d.h = _rand(4, 9);
        d.v = along * _rand(25, 70) * power;
        // Power scales the upward throw of falling droplets only; rising kinds climb at their own
        // slow rate, which process() never changes.
        d.vh = _kind->rise ? _rand(8, 20) : _rand(10, 55) * power;
        d.life = _kind->rise ? _rand(0.5, 0.8) : _rand(0.5, 0.9);
        d.c = _kind->drops[_rng.chance(0.5) ? 1 : 0];
        d.size = _rng.chance(0.35) ? 2.0f : 1.0f;
        _drops.push_back(d);
    }
}

void FxBlood::_stain(Vec2 point, float radius) {
    // The layer may go while droplets are still in the air, so the watch is tested before the
    // pointer is handed on. Points come in the parent's coordinates, so the ground layer has to
    // share them.
    if (!_ground || _ground_life.expired() || !_kind->stain) return;
    FxStain::spawn(_ground, point, radius, *_kind->stain, _kind->glow);
}

void FxBlood::process(double delta) {
    const auto dt = static_cast<float>(delta);
    size_t kept = 0;
    // Survivors are moved down over the dropped ones in the same pass; kept never passes i, so no
    // unread droplet is overwritten.
    for (size_t i = 0; i < _drops.size(); ++i) {
        Drop d = _drops[i];
        d.life -= dt;
        d.p += d.v * dt;
        // Drag on the ground speed: a step of 1/60 s keeps about 97% of it.
        d.v *= (1.0f - 2.0f * dt);
        if (_kind->rise) {
            d.h += d.vh * dt;
        } else {
            // A droplet at height 6 thrown up at 40 peaks near 9 and lands after about 0.42 s.
            d.vh -= 260.0f * dt;
            d.h += d.vh * dt;
            if (d.h <= 0.0f) {
                // Landing comes before the life test: a drop that lands in its last frame
                // still stains.
                if (d.size >= 2.0f) _stain(position() + d.p, 2.0f);
                continue;
            }
        }
        // A falling droplet whose life ends in mid-air vanishes here without a stain.
        if (d.life <= 0.0f) continue;
        _drops[kept++] = d;
    }
    _drops.resize(kept);
    _flash = std::max(0.0, _flash - delta);
    _miss = std::max(0.0, _miss - delta);
    if (_drops.empty() && _flash <= 0.0 && _miss <= 0.0) {
        queue_free();
        return;
    }
    queue_redraw();
}

void FxBlood::draw() {
    for (const Drop& d : _drops) {
        // Screen y grows downward, so height is subtracted.
        const Vec2 at = d.p + Vec2(0.0f, -d.h);
        if (_kind->rise) {
            // Fading starts in the last half second: with 0.25 s left the opacity is 0.5 * 0.8 =
            // 0.4.
            draw_circle(at, d.size + 0.5f,
                        d.c.with_alpha(std::clamp(d.life / 0.5f, 0.0f, 1.0f) * 0.8f));
        } else {
            const float half = d.size * 0.5f;
            draw_rect(Rect2(at.x - half, at.y - half, d.size, d.size), d.c);
            if (_kind->glow) draw_circle(at, 2.5f, d.c.with_alpha(0.25f));
        }
    }
    // The test on the total guards the division in _draw_flash().
    if (_flash > 0.0 && _flash_total > 0.0) _draw_flash();
    if (_miss > 0.0) _draw_swish();
}

void FxBlood::_draw_flash() {
    // k goes from 0 to 1 as the flash runs out, and a fades against it. Halfway through a critical
    // flash the long rays span 6 to 15 pixels from the centre and the ring's radius is 10.
    const auto k = static_cast<float>(1.0 - _flash / _flash_total);
    const float a = 1.0f - k;
    const Vec2 c(0.0f, -4.0f);
    if (_crit) {
        for (int n = 0; n < 8; ++n) {
            const Vec2 dir = Vec2::from_angle(static_cast<float>(n) * 2.0f * PI / 8.0f + 0.2f);
            const float r0 = 3.0f + 6.0f * k;
            const float len = n % 2 == 0 ? 9.0f : 5.0f;
            draw_line(c + dir * r0, c + dir * (r0 + len), _flash_color.with_alpha(a), 1.0f);
        }
        draw_circle(c, 4.0f + 12.0f * k, Color(1, 1, 0.85f, 0.8f * a), false, 1.0f, 20);
        draw_circle(c, 3.0f * a + 1.0f, Color(1, 1, 0.9f, a));
        const Color cross(0.95f, 0.2f, 0.15f, a);
        draw_line(c + Vec2(-7, -7), c + Vec2(7, 7), cross, 2.0f);
        draw_line(c + Vec2(7, -7), c + Vec2(-7, 7), cross, 2.0f);
    } else {
        const float r = 2.0f + 5.0f * k;
        const Color col = _flash_color.with_alpha(a);
        draw_line(c + Vec2(-r, 0), c + Vec2(r, 0), col, 1.0f);
        draw_line(c + Vec2(0, -r), c + Vec2(0, r), col, 1.0f);
        draw_circle(c, 2.0f * a + 0.5f, col);
    }
}

void FxBlood::_draw_swish() {
    const auto k = static_cast<float>(1.0 - _miss / MISS_S);
    const Vec2 dir = _miss_dir;
    const Vec2 side = dir.orthogonal();
    const float a = (1.0f - k) * 0.85f;
    for (float s : {-1.0f, 1.0f}) {
        // Each pair of streaks lies 9 pixels to one side of the body and slides from 7 pixels
        // behind its centre to 7 pixels past it along the blow.
        const Vec2 base = Vec2(0.0f, -4.0f) + side * s * 9.0f + dir * (14.0f * k - 7.0f);
        draw_line(base - dir * 7.0f, base + dir * 3.0f, Color(0.92f, 0.92f, 0.95f, a), 1.0f);
        const Vec2 out = base + side * s * 2.0f;
        draw_line(out - dir * 4.0f, out + dir * 1.0f, Color(0.92f, 0.92f, 0.95f, a * 0.6f), 1.0f);
    }
}
