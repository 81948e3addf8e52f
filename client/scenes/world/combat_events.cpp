/*
 * Turns a hit message into sound, motion and drawing on the world's views. on_hit finds the two
 * views, starts the attacker's part and gets a flight time in seconds; show_hit then runs at once,
 * or from a tween when the flight is over. show_hit sets a creature's health, applies blindness
 * and freeze, then calls shake and float_text for what is drawn over the scene. Between calls only
 * the veil with its lifetime watch and the running shake tween are kept, so a new blindness or
 * shake replaces the one before.
 */
#include "client/scenes/world/combat_events.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/scenes/world/creature_view.h"
#include "client/scenes/world/player_view.h"
#include "client/scenes/world/world.h"
#include "client/scripts/blind_veil.h"
#include "client/scripts/combat_fx.h"
#include "client/scripts/fx_blood.h"
#include "client/scripts/sound.h"
#include "engine/core/clock.h"
#include "engine/core/random.h"
#include "engine/core/tween.h"
#include "engine/scene/camera_2d.h"
#include "engine/ui/label.h"

namespace {

// An overshooting ease: past the end by about a tenth, then back.
double back_out(double t) {
    // c3 = c1 + 1 is what makes the curve start at 0: with t = 0, u is -1 and the sum is 1 -
    // 2.70158 + 1.70158. The peak of about 1.1 comes near t = 0.58, and t = 1 gives exactly 1.
    constexpr double c1 = 1.70158;
    constexpr double c3 = c1 + 1.0;
    const double u = t - 1.0;
    return 1.0 + c3 * u * u * u + c1 * u * u;
}

float rand_range(float lo, float hi) {
    return static_cast<float>(Random::shared().range(lo, hi));
}

}  // namespace

CombatEvents::CombatEvents(World& world) : _world(world) {}

CombatEvents::~CombatEvents() = default;

// The order of the tests matters: the raw pointer may be used only once the watch has shown that
// the veil still lives. A veil already queued for deletion counts as none, so blind() does not
// queue it twice.
BlindVeil* CombatEvents::veil() const {
    return _veil && !_veil_life.expired() && !_veil->is_queued_for_deletion() ? _veil : nullptr;
}

void CombatEvents::on_hit(const Json& data) {
    Node2D* target = _world._view_of_i(jint(data, "t", 0));
    if (!target) return;
    const Net& net = Net::instance();
    Node2D* layer = _world.players_root();
    const int64_t a = jint(data, "a", 0);
    // An id of 0 means no attacker. The null view then fails both casts below, so no attack is
    // played and the hit shows at once.
    Node2D* attacker = a != 0 ? _world._view_of_i(a) : nullptr;
    const bool landed = !jhas(data, "miss") && !jhas(data, "fx_only");
    const Vec2 at = target->position();
    double flight = 0.0;

    if (jhas(data, "area")) {
        // Seconds left until the blast the world has noted: 400 ms ahead gives 0.4, a blast
        // already past gives 0, and 3000 ms ahead is cut to 1.0. An area hit takes this branch
        // whoever the attacker is, so it plays no swing or shot.
        const double left_s = static_cast<double>(_world._blast_at_ms - Clock::ticks_ms()) / 1000.0;
        flight = std::clamp(left_s, 0.0, MAX_BLAST_WAIT_S);
    } else if (auto* player = dynamic_cast<PlayerView*>(attacker)) {
        const double db = a == net.my_i() ? 0.0 : -4.0;
        if (!jhas(data, "dot")) {
            Sound::play(Sound::weapon_sound(player->held_family()), player->position(), db);
            if (jhas(data, "ab"))
                Sound::play(Sound::ability_sound(jstr(data, "ab")), player->position(), db);
        }
        if (!player->ranged_kind().empty()) {
            // Only a shot gives a flight time; the melee branch leaves it at 0 and its hit shows
            // within this same call.
            flight = player->shoot_towards(at, layer, landed);
        } else {
            player->attack_towards(at);
        }
    } else if (auto* creature = dynamic_cast<CreatureView*>(attacker)) {
        const bool has_proj = jhas(data, "proj");
        const std::string proj = jstr(data, "proj");
        if (has_proj) {
            Sound::play(proj == "laser" ? "laser" : "shot", creature->position(), -3.0);
        } else if (Random::shared().chance(0.35)) {
            Sound::play(Sound::creature_voice(creature->_def), creature->position(), -4.0);
        }
        if (has_proj || creature->ranged()) {
            flight = creature->shoot_at(at, layer, landed, proj);
        } else {
            creature->attack_at(at, layer, _world.lot_layer());
        }
    }

    // Without an attacker the blow comes from the target's own position, so it has no direction.
    // An area hit points away from the blast instead of from whoever caused it.
    Vec2 from = attacker ? attacker->position() : at;
    if (jhas(data, "area")) from = _world._blast_pos;
    // This has to come before the cut: std::min with a NaN first argument returns the NaN, which
    // would also pass the test for 0 below and reach the tween.
    if (!std::isfinite(flight)) flight = 0.0;
    flight = std::min(flight, MAX_FLIGHT_S);
    if (flight <= 0.0) {
        show_hit(target, data, from);
        return;
    }
    // Bound to the target, the wait ends with it: a view freed in flight shows nothing.
    auto wait = Tween::create(target);
    wait->interval(flight);
    // The message is copied because the caller's reference need not last through the flight. The
    // origin is fixed here too, so the attacker may move or vanish meanwhile.
    wait->callback([this, target, data, from] { show_hit(target, data, from); });
}

void CombatEvents::show_hit(Node2D* view, const Json& data, Vec2 from) {
    if (!view) return;
    const Net& net = Net::instance();
    Node2D* layer = _world.players_root();
    auto* creature = dynamic_cast<CreatureView*>(view);
    const bool own = view == _world._me;
    const bool miss = jhas(data, "miss");
    const bool dot = jhas(data, "dot");
    const bool crit = jhas(data, "crit");
    // The limits keep the cast to int64_t further down in range. Negative values pass, but they
    // bring no flinch, blood or hurt sound.
    const double dmg = std::clamp(jnum(data, "dmg", 0.0), -MAX_DAMAGE, MAX_DAMAGE);
    const int64_t hp_max = jint(data, "hp_max", 100);

    // Done before any test for a miss, as are the blindness and freeze below. A message without
    // "hp" reads as 0, one without "hp_max" as 100.
    if (creature) creature->set_hp(jint(data, "hp", 0), hp_max);
    if (own && jhas(data, "blind_ms"))
        blind(std::clamp<int64_t>(jint(data, "blind_ms", 0), 0, MAX_BLIND_MS));
    if (jhas(data, "freeze_ms"))
        _world._freeze(view, std::clamp<int64_t>(jint(data, "freeze_ms", 0), 0, MAX_FREEZE_MS));
    const std::string kind = creature ? creature->blood_kind() : std::string("red");
    const bool landed = !miss && !jhas(data, "fx_only");
    const Vec2 at = view->position();

    if (landed && dmg > 0) {
        if (creature) {
            creature->hit_react(from, crit);
        } else if (auto* player = dynamic_cast<PlayerView*>(view)) {
            player->hit_react(from, crit);
        }
        // Without "a" the id reads as 0, so its presence is tested too; otherwise such a message
        // would match an own id of 0.
        const bool by_me = jint(data, "a", 0) == net.my_i() && jhas(data, "a");
        // Blows to the own player shake the camera unless they are "dot" ones; blows to others do
        // so only when they are critical and dealt by the own player.
        if ((own && !dot) || (crit && by_me)) shake(crit ? SHAKE_CRIT : SHAKE);
    }

    if (miss) {
        Sound::play("miss", at, -8.0);
    } else if (dmg > 0 && !dot) {
        if (own) {
            Sound::play("hurt", std::nullopt, -4.0);
        } else if (creature && !jhas(data, "ab") && Random::shared().chance(0.3)) {
            Sound::play("creature_hurt", at, -8.0);
        }
    }

    // The cast drops the fraction: 12.9 floats as "12", and 0.4 floats as "0" although it still
    // draws blood.
    std::string text = miss ? "miss" : std::to_string(static_cast<int64_t>(dmg));
    if (jhas(data, "fx_only")) {
        text.clear();
    } else if (miss) {
        CombatFx::miss(layer, at, from);
        if (creature) {
            creature->dodge(from);
        } else if (auto* player = dynamic_cast<PlayerView*>(view)) {
            player->dodge(from);
        }
    } else if (dmg > 0) {
        if (dot) {
            // A "dot" hit has no blow to follow, so its blood goes towards a random point within
            // one unit of the target on each axis.
            const Vec2 beside = at + Vec2(rand_range(-1.0f, 1.0f), rand_range(-1.0f, 1.0f));
            FxBlood::hit(layer, _world.lot_layer(), at, beside, kind, false, 0.6f);
        } else {
            // Blood grows with the part of the full health taken: 30 of 200 gives 0.15 * 3 = 0.45,
            // a strength of 1.45. From a fifth of the health upwards it stays at 1.6. The max
            // avoids a division by zero.
            const double share = dmg / static_cast<double>(std::max<int64_t>(1, hp_max)) * 3.0;
            const float strong = 1.0f + static_cast<float>(std::clamp(share, 0.0, 0.6));
            FxBlood::hit(layer, _world.lot_layer(), at, from, kind, crit, strong);
        }
    }

    Color colour = own ? OWN_DAMAGE : DAMAGE;
    if (miss) colour = MISS;
    // "dot" wins over critical, and critical over a miss. A critical "dot" hit therefore gets no
    // "!", yet its number is still the big one.
    if (dot) {
        colour = DOT;
    } else if (crit) {
        text += "!";
        colour = CRIT;
    }
    const Lang& lang = Lang::instance();
    if (!text.empty()) float_text(at + Vec2(0.0f, -NUMBER_RISE), text, colour, crit);
    if (crit) float_text(at + Vec2(0.0f, -CRIT_RISE), lang.t("Crítico!"), CRIT_WORD);

    size_t shown = 0;
    // Entries that are not strings are skipped without using up one of the eight places.
    for (const Json& id : jarr(data, "fx")) {
        if (shown >= MAX_STATUSES) break;
        if (!id.is_string()) continue;
        ++shown;
        const std::string name = id.get<std::string>();
        std::string word = name;
        for (const StatusText& row : STATUS_TEXT) {
            if (row.id == name) word = std::string(row.text);
        }
        float_text(at + Vec2(0.0f, -STATUS_RISE), lang.t(word), STATUS);
    }
}

void CombatEvents::blind(int64_t ms) {
    PlayerView* me = _world._me;
    if (!me) return;
    if (BlindVeil* old = veil()) old->queue_free();
    auto made = std::make_unique<BlindVeil>();
    // The plain pointer is taken before the move hands the veil to the player's view. If that view
    // is freed, the veil goes with it and only the watch can tell.
    _veil = made.get();
    _veil_life = _veil->lifetime().watch();
    me->add_child(std::move(made));
    BlindVeil* v = _veil;
    v->set_modulate(Color(1, 1, 1, 0));
    // The fades count as part of the time: 2000 ms holds for 2.0 - 0.45 = 1.55 s, and with 0.15 in
    // and 0.3 out lasts 2 s. Times under 550 ms get the shortest hold, so the whole still lasts
    // 0.55 s.
    const double hold =
        std::max(BLIND_MIN_HOLD_S, static_cast<double>(ms) / 1000.0 - BLIND_FADES_S);
    auto set_alpha = [v](float a) { v->set_modulate(Color(1, 1, 1, a)); };
    auto tw = Tween::create(v);
    tw->tween_method<float>(set_alpha, 0.0f, 1.0f, BLIND_IN_S);
    tw->interval(hold);
    tw->tween_method<float>(set_alpha, 1.0f, 0.0f, BLIND_OUT_S);
    tw->callback([v] { v->queue_free(); });
}

void CombatEvents::shake(float amount) {
    Camera2D* cam = _world.camera();
    if (!cam || !std::isfinite(amount)) return;
    const Vec2 base = _world._camera_offset;
    // A new shake starts from the rest offset, so shakes never pile up.
    if (_shake_tween) _shake_tween->kill();
    // A shake killed halfway leaves the camera off its place, so the offset is put back before the
    // new jolts begin.
    cam->set_offset(base);
    auto get = [cam] { return cam->offset(); };
    auto set = [cam](Vec2 o) { cam->set_offset(o); };
    auto tw = Tween::create(cam);
    for (int k = 0; k < SHAKE_JOLTS; ++k) {
        const Vec2 jolt{rand_range(-amount, amount), rand_range(-amount, amount)};
        tw->tween_property<Vec2>(get, set, base + jolt, SHAKE_JOLT_S);
    }
    // Each jolt is measured from the base, not from the jolt before, so the camera cannot drift;
    // this step ends on the base exactly, after 4 * 0.03 + 0.04 = 0.16 s.
    tw->tween_property<Vec2>(get, set, base, SHAKE_BACK_S);
    _shake_tween = tw;
}

void CombatEvents::float_text(Vec2 pos, const std::string& text, Color color, bool big) {
    Node2D* layer = _world.players_root();
    if (!layer) return;
    auto made = std::make_unique<Label>(text);
    Label* label = made.get();
    label->set_name("FloatText");
    label->set_auto_translate(false);
    label->set_font_size(big ? 11.0f : 8.0f);
    label->set_color(color);
    label->set_outline(3, OUTLINE);
    label->set_horizontal_alignment(HAlign::CENTER);
    label->set_mouse_filter(Control::MouseFilter::IGNORE);
    label->set_custom_minimum_size({FLOAT_MIN_W, 0.0f});
    label->set_z_index(FLOAT_Z);
    // The position is the label's left edge, so half the least width is taken off: for x = 100 it
    // starts between 74 and 86. The random part keeps labels floated together from covering each
    // other exactly.
    const Vec2 start{pos.x - FLOAT_MIN_W / 2.0f + rand_range(-6.0f, 6.0f), pos.y};
    label->set_position(start);
    // The x is half of FLOAT_MIN_W, so a label of that width shrinks about its middle; change the
    // two together.
    label->set_pivot_offset({20.0f, 6.0f});
    const float from_scale = big ? 1.9f : 1.45f;
    label->set_scale({from_scale, from_scale});
    layer->add_child(std::move(made));

    const Vec2 end = start + Vec2(rand_range(-5.0f, 5.0f), -FLOAT_RISE);
    auto tw = Tween::create(label);
    tw->set_parallel(true);
    // The overshoot of back_out carries the scale a little below 1 before it settles: a small
    // label goes from 1.45 down to about 0.955, then back to 1.
    tw->tween_method<double>(
        [label, from_scale](double t) {
            const float s = from_scale + (1.0f - from_scale) * static_cast<float>(back_out(t));
            label->set_scale({s, s});
        },
        0.0, 1.0, FLOAT_GROW_S);
    tw->tween_method<Vec2>([label](Vec2 p) { label->set_position(p); }, start, end, FLOAT_DRIFT_S)
        .set_ease(Ease::QUAD_OUT);
    tw->tween_method<float>([label](float a) { label->set_modulate(Color(1, 1, 1, a)); }, 1.0f,
                            0.0f, FLOAT_DRIFT_S)
        .set_delay(FLOAT_FADE_DELAY_S);
    // The label is freed after the parallel tweens, the last of which is the fade, ending at 0.3 +
    // 0.8 = 1.1 s.
    tw->chain().callback([label] { label->queue_free(); });
}
