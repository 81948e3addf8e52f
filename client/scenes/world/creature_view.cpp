/*
 * Shows one creature of the world. create() builds a name, a health bar and, when walking art
 * exists, a sprite body; without that art draw() paints a body from ellipses. Calls for steps,
 * actions and attacks set the facing, timers and tweens, and process() advances a clock from which
 * it picks frames and bobbing. _update_sprite() turns that state into the visible strip frame.
 * Tweens move the node for steps but only the sprite's offset for lunges, because process()
 * rewrites the sprite's position. leave_corpse() copies the look into a separate node that ends by
 * itself.
 */
#include "client/scenes/world/creature_view.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/records/creature_entry.h"
#include "client/core/text_format.h"
#include "client/scripts/actor_fx.h"
#include "client/scripts/scene_fx.h"
#include "client/scripts/soft_shadow.h"
#include "engine/core/random.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"
#include "engine/scene/sprite.h"
#include "engine/ui/label.h"

namespace {

// The order matters: strips are loaded in it, and a direction with no strip of its own falls back
// to the first one loaded, so south is preferred.
constexpr std::array<std::string_view, 4> DIRECTIONS{"south", "north", "east", "west"};
constexpr std::array<std::string_view, 3> ACTIONS{"attack", "die", "skill"};
// Projectile kinds that get a muzzle flash, smoke and a casing in shoot_at().
constexpr std::array<std::string_view, 4> FIREARM_KINDS{"bullet", "rifle", "pellet", "sniper"};
constexpr float LABEL_W = 240.0f;
constexpr float LABEL_SIZE = 7.0f;
constexpr int LABEL_OUTLINE_SIZE = 3;
// Bounds on what the creature table may ask for, so that a broken entry cannot make a body
// vanish or cover the screen.
constexpr double MIN_SCALE = 0.1;
constexpr double MAX_SCALE = 8.0;
constexpr int64_t MAX_STEP_MS = 60000;
// Also the bound of the index into FLAME_SPOTS in _add_flames().
constexpr int MAX_FLAMES = 6;
constexpr float PI = std::numbers::pi_v<float>;

// Tile coordinates name a tile's corner, so half a tile is added to stand in its middle.
Vec2 centre_of(Vec2i t) {
    return Vec2(static_cast<float>(t.x * CreatureView::TILE + CreatureView::TILE / 2),
                static_cast<float>(t.y * CreatureView::TILE + CreatureView::TILE / 2));
}

// Cuts coordinates from the data record to a million either way, before they are narrowed to int
// and multiplied by the tile size.
int tile_coord(int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, -1000000, 1000000));
}

// Turns NaN, infinity, zero and negative times into 0, so that no such value reaches the clock
// sums or a tween.
double finite_secs(double s) {
    return std::isfinite(s) && s > 0.0 ? s : 0.0;
}

// A strip of the "creatures" art, when it exists and decodes.
std::optional<CreatureView::Strip> load_strip(const std::string& file, std::string_view dir) {
    auto tex = GameData::instance().art("creatures", file);
    if (!tex || tex->height() <= 0) return std::nullopt;
    CreatureView::Strip s;
    s.dir = std::string(dir);
    s.texture = std::move(tex);
    s.size = s.texture->height();
    // Frames are square and lie side by side, so the height gives the frame side: a strip of 192
    // by 32 holds 6 frames. The minimum of 1 keeps later modulo operations from dividing by zero.
    s.frames = std::max(1, s.texture->width() / s.size);
    return s;
}

// The strip of that direction in a set, else the set's first.
const CreatureView::Strip& pick(const std::vector<CreatureView::Strip>& set,
                                const std::string& key) {
    for (const auto& s : set) {
        if (s.dir == key) return s;
    }
    // The set must not be empty. The callers see to that: _walk is checked first, _idle is used
    // only when filled, and _action_strips() returns null for an empty set.
    return set.front();
}

// A file stem that may name art: the type ids and "art" values come from the data tables.
bool plain_stem(std::string_view s) {
    // A stem holding a dot, a slash or a space is refused. No strip is then loaded, and the
    // creature is drawn from ellipses instead.
    if (s.empty() || s.size() > 128) return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-';
    });
}

// Unknown or empty facings count as south, the same default that _dir_key() uses.
Vec2 facing_vector(const std::string& d) {
    if (d == "n") return {0.0f, -1.0f};
    if (d == "e") return {1.0f, 0.0f};
    if (d == "w") return {-1.0f, 0.0f};
    return {0.0f, 1.0f};
}

// Sides of the drawn bodies and of their eyes.
constexpr int BODY_SIDES = 16;
constexpr int EYE_SIDES = 6;

// Radius of the body drawn without art, before the elite factor. Tier "1" and unknown tiers get 6.
float radius_for(const std::string& tier) {
    if (tier == "2") return 8.5f;
    if (tier == "3") return 9.5f;
    if (tier == "4") return 10.5f;
    if (tier == "5") return 11.5f;
    if (tier == "boss") return 12.0f;
    return 6.0f;
}

}  // namespace

// The order counts: the table entry comes before whatever reads it, the strips before the body,
// and the first _update_sprite() before the flames and the shadow, which need `_shown`. Missing
// data becomes an empty object, so lookups fall back to their defaults.
std::unique_ptr<CreatureView> CreatureView::create(std::shared_ptr<Json> data) {
    auto v = std::make_unique<CreatureView>();
    v->info = data ? std::move(data) : std::make_shared<Json>(Json::object());
    const CreatureEntry e(*v->info);
    const std::string type = jstr(*v->info, "t");
    v->_def = GameData::instance().creature(type);
    // A type without a table entry still gives a view, with default values throughout.
    if (!v->_def.is_object()) v->_def = Json::object();
    v->set_name("Creature_" + std::to_string(jint(*v->info, "i", 0)));
    // A random phase per creature, so that neighbours do not bob or play their idle frames in
    // step.
    v->_phase = Random::shared().range(0.0, 2.0 * std::numbers::pi);
    // A drawn body is the same few shapes for every creature of a kind and facing: one picture
    // each, so that a crowd of them is a quad apiece.
    v->set_shapes_as_picture(true);

    // Name and bar.
    const bool elite = v->is_elite();
    // White remains when no row of TIER_COLORS matches. Elites take their own colour whatever
    // their tier.
    Color color(1, 1, 1, 1);
    if (elite) {
        color = ELITE_COLOR;
    } else {
        const std::string t = v->tier();
        for (const TierColor& row : TIER_COLORS) {
            if (row.tier == t) color = row.color;
        }
    }
    // Flying bodies are drawn higher and elites larger, so the name moves up with them: -24 for a
    // common walker, -37 for a flying elite. The health bar hangs 12 below this value.
    v->_label_top = (v->_flying() ? -30.0f : -24.0f) - (elite ? 7.0f : 0.0f);
    auto label = std::make_unique<Label>(v->display_name());
    label->set_name("Name");
    // The name is made once in the language of the moment.
    label->set_auto_translate(false);
    label->set_font_size(LABEL_SIZE);
    label->set_color(color);
    label->set_outline(LABEL_OUTLINE_SIZE, OUTLINE);
    // Names stay as they are while a crowd walks: each is one quad instead of one per glyph.
    label->set_drawn_as_picture(true);
    label->set_horizontal_alignment(HAlign::CENTER);
    label->set_mouse_filter(Control::MouseFilter::IGNORE);
    label->set_grow(Control::Grow::BOTH, Control::Grow::END);
    // The label spans 240 units centred on the creature, which keeps names of different lengths
    // centred over the body.
    label->set_offsets(-LABEL_W / 2.0f, v->_label_top, LABEL_W / 2.0f, v->_label_top);
    v->_label = static_cast<Label*>(v->add_child(std::move(label)));

    v->_bar = v->add<Node2D>("HpBar");
    v->_bar->set_position(Vec2(-BAR_W / 2.0f, v->_label_top + 12.0f));
    // The callback keeps a raw pointer, which stays valid when the unique_ptr is handed on. The
    // bar is a child of the view, and the width is read at each draw, so set_hp() only has to ask
    // for a redraw.
    CreatureView* raw = v.get();
    v->_bar->set_draw_callback([raw](CanvasItem& bar) {
        bar.draw_rect(Rect2(0.0f, 0.0f, BAR_W, BAR_H), OUTLINE);
        if (raw->_hp_w > 0.0f) bar.draw_rect(Rect2(0.0f, 0.0f, raw->_hp_w, BAR_H), BAR_COLOR);
    });

    // Strips.
    std::string stem = jstr(v->_def, "art", type);
    // An "art" entry that is present but empty falls back to the type id as well.
    if (stem.empty()) stem = type;
    if (plain_stem(stem)) {
        for (std::string_view dir : DIRECTIONS) {
            const std::string d(dir);
            // File names follow stem, action and direction, as in "wolf_walk_south.png". Each
            // strip is optional, and missing ones are simply not added.
            if (auto s = load_strip(stem + "_walk_" + d + ".png", dir)) v->_walk.push_back(*s);
            if (auto s = load_strip(stem + "_idle_" + d + ".png", dir)) v->_idle.push_back(*s);
            for (std::string_view act : ACTIONS) {
                const std::string a(act);
                if (auto s = load_strip(stem + "_" + a + "_" + d + ".png", dir))
                    v->_actions[a].push_back(*s);
            }
        }
    }

    // Walking strips decide whether there is a sprite at all. With only idle or action strips
    // `_body` stays null, and the action, lunge and corpse calls then do nothing.
    if (!v->_walk.empty()) {
        auto body = std::make_unique<Sprite>();
        body->set_name("Body");
        body->set_texture_filter(TextureFilter::NEAREST);
        body->set_centered(false);
        v->_body = static_cast<Sprite*>(v->add_child(std::move(body)));
        // Places the body before the name and the bar in the child order, though it was added
        // after them.
        v->move_child(v->_body, 0);
        v->_update_sprite();
        v->_add_flames();
        const float h = v->_shown ? static_cast<float>(v->_shown->size) : 32.0f;
        // The shadow follows the scaled frame side within limits: a side of 72 at scale 1 gives
        // about 30, while a side of 32 gives 13.4 and is raised to 14.
        const float width = std::clamp(h * v->_scale() * 0.42f, 14.0f, 70.0f);
        v->_shadow = SoftShadow::attach(v.get(), width, TILE / 2.0f - 3.0f);
    }

    v->set_hp(e.hp(), e.hp_max());
    v->snap_to(Vec2i{tile_coord(e.x()), tile_coord(e.y())});
    return v;
}

bool CreatureView::is_elite() const {
    return jint(*info, "el", 0) == 1;
}

std::string CreatureView::display_name() const {
    const std::string name = GameData::instance().creature_name(jstr(*info, "t"));
    if (!is_elite()) return name;
    return TextFormat::fill(Lang::instance().t("%s de elite"), name);
}

// Length of one step from the table, 0.3 s by default, held between 0 and 60 s.
double CreatureView::step_sec() const {
    const int64_t ms = std::clamp<int64_t>(jint(_def, "step_ms", 300), 0, MAX_STEP_MS);
    return static_cast<double>(ms) / 1000.0;
}

// The table may hold the tier as a number or as text, so 3 and "3" both come out as "3", next to
// names such as "boss". Other values count as "1".
std::string CreatureView::tier() const {
    const Json& v = jget(_def, "tier");
    if (is_number(v)) return std::to_string(as_int(v));
    if (v.is_string()) return v.get<std::string>();
    return "1";
}

bool CreatureView::ranged() const {
    return jnum(_def, "range", 1.0) > 1.0;
}

std::string CreatureView::blood_kind() const {
    return jstr(_def, "blood", "red");
}

// A scale that is not finite becomes 1, and the rest is held within the bounds: 50 gives 8, and 0
// gives 0.1.
float CreatureView::_scale() const {
    double s = jnum(_def, "scale", 1.0);
    if (!std::isfinite(s)) s = 1.0;
    return static_cast<float>(std::clamp(s, MIN_SCALE, MAX_SCALE));
}

bool CreatureView::_flying() const {
    return jbool(_def, "flying");
}

std::string CreatureView::_facing() const {
    return jstr(*info, "d", "s");
}

// Writes into the record behind `info`, so others who share that pointer see the new facing too. A
// record that is not an object is left alone.
void CreatureView::_set_facing(const std::string& d) {
    if (!info->is_object()) return;
    (*info)["d"] = d;
}

void CreatureView::set_hp(int64_t hp, int64_t hp_max) {
    // A maximum of 0 is divided as 1, and the ratio is then held to 0..1: 30 of 120 fills a
    // quarter of the bar, more than the maximum fills it, and negative health empties it.
    const double ratio =
        static_cast<double>(hp) / static_cast<double>(std::max<int64_t>(1, hp_max));
    _hp_w = BAR_W * static_cast<float>(std::clamp(ratio, 0.0, 1.0));
    if (_bar) _bar->queue_redraw();
}

Vec2 CreatureView::hp_bar_position() const {
    return _bar ? _bar->position() : Vec2{};
}

// ---- Strips ---------------------------------------------------------------------------------

std::pair<std::string, bool> CreatureView::_dir_key() const {
    const std::string d = _facing();
    std::string key = d == "n" ? "north" : d == "e" ? "east" : d == "w" ? "west" : "south";
    bool mirror = false;
    // West art is optional: without it the east strip is used and flipped. The choice rests on the
    // walking strips and applies to the idle and action sets too.
    if (key == "west" &&
        std::none_of(_walk.begin(), _walk.end(), [](const Strip& s) { return s.dir == "west"; })) {
        key = "east";
        mirror = true;
    }
    return {key, mirror};
}

const std::vector<CreatureView::Strip>* CreatureView::_action_strips(const std::string& act) const {
    if (act.empty()) return nullptr;
    auto it = _actions.find(act);
    if (it == _actions.end() || it->second.empty()) return nullptr;
    return &it->second;
}

// Picks the strip set by priority: a running action, then an idle frame of 0 or more, then
// walking. The counters may run past the strip's length, as they are wrapped here.
void CreatureView::_update_sprite() {
    if (!_body || _walk.empty()) return;
    const auto [key, mirror] = _dir_key();
    const std::vector<Strip>* set = &_walk;
    int frame = _walk_counter;
    if (const auto* acts = _action_strips(_action)) {
        set = acts;
        frame = _action_frame;
    } else if (_idle_frame >= 0 && !_idle.empty()) {
        set = &_idle;
        frame = _idle_frame;
    }
    const Strip& s = pick(*set, key);
    // `_shown` points into one of the strip vectors, so these must not grow or shrink once
    // create() has finished loading them.
    _shown = &s;
    // The remainder of a negative counter is negative in C++, so one strip length is added: -1 in
    // a strip of 4 becomes frame 3.
    frame %= s.frames;
    if (frame < 0) frame += s.frames;
    const float size = static_cast<float>(s.size);
    _body->set_texture(s.texture);
    _body->set_region(true, Rect2(static_cast<float>(frame) * size, 0.0f, size, size));
    _body->set_flip_h(mirror);
    const float k = _scale() * (is_elite() ? ELITE_SCALE : 1.0f);
    _body->set_scale(Vec2(k, k));
    if (jhas(_def, "tint")) _body->set_self_modulate(Color::from_hex(jstr(_def, "tint")));
    const float lift = _flying() ? 6.0f : 0.0f;
    // Centres the frame across and puts its lower edge 17 units below the node's origin, whatever
    // its size. A side of 32 at scale 1 gives (-16, -15); flying raises that to -21. process()
    // adds the bobbing to this base.
    _base = Vec2(-(size * k) / 2.0f, 17.0f - size * k - lift);
    _body->set_position(_base + Vec2(0.0f, _bob));
}

// Must run after _update_sprite(), since it needs the body's texture and the frame side in
// `_shown`. With effects switched off when the creature is created, it gets no flames.
void CreatureView::_add_flames() {
    const int64_t n = jint(jobj(_def, "body_fx"), "flames", 0);
    if (n <= 0 || !_body || !_body->texture() || !_shown) return;
    if (SceneFx::level() == SceneFx::OFF) return;
    auto strip = GameData::instance().art("fx", FLAME_STRIP);
    if (!strip || strip->height() <= 0) return;
    const int frames = std::max(1, strip->width() / strip->height());
    const float s = static_cast<float>(_shown->size);
    const int count = static_cast<int>(std::min<int64_t>(n, MAX_FLAMES));
    for (int k = 0; k < count; ++k) {
        auto* f = _body->add<Sprite>(strip);
        f->set_name("Flame");
        f->set_texture_filter(TextureFilter::NEAREST);
        f->set_centered(true);
        auto mat = Material::create(std::string(FLAME_SHADER));
        mat->set_param("frames", static_cast<float>(frames));
        mat->set_param("fps", FLAME_FPS);
        // Each flame has its own phase, so they do not flicker in unison.
        mat->set_param("fixed_phase", static_cast<float>(Random::shared().randf()));
        f->set_material(mat);
        f->set_self_modulate(Color(1, 1, 1, 0.92f));
        f->set_position(FLAME_SPOTS[static_cast<size_t>(k)] * s);
        // Flames are sized by the frame side: 72 gives 0.85, and the third flame shrinks to about
        // 0.6.
        float sc = s / 72.0f * 0.85f;
        if (k == 2) sc *= 0.7f;
        // The whole strip reaches the shader, which picks the frame; squeezing it across by
        // the frame count leaves the sprite one frame wide.
        f->set_scale(Vec2(sc / static_cast<float>(frames), sc));
    }
}

// ---- Movement -------------------------------------------------------------------------------

void CreatureView::_move_to(Vec2 to, double secs) {
    // An unfinished move is stopped first, or two tweens would write the position at once. The new
    // one sets out from wherever the creature is.
    if (_move) _move->kill();
    _move = Tween::create(this);
    _move->tween_property(this, &Node2D::position, &Node2D::set_position, to, secs);
}

void CreatureView::snap_to(Vec2i t) {
    tile = t;
    // A tween left running would pull the creature away from its new tile on the next frame.
    if (_move) _move->kill();
    _move.reset();
    set_position(centre_of(t));
}

void CreatureView::walk_to(Vec2i t, const std::string& dir, double duration_sec) {
    duration_sec = finite_secs(duration_sec);
    // The moving state outlasts the step by 0.1 s, so a following step that arrives a little late
    // can extend it before it ends.
    _moving_until = _clock + duration_sec + 0.1;
    // A move without a facing keeps the one it had.
    if (!dir.empty()) _set_facing(dir);
    ++_walk_counter;
    _update_sprite();
    queue_redraw();
    // Differences are taken in 64 bits so that far apart tiles cannot overflow the squares.
    const int64_t dx = static_cast<int64_t>(t.x) - tile.x;
    const int64_t dy = static_cast<int64_t>(t.y) - tile.y;
    // Up to a diagonal neighbour (1 + 1 = 2) the creature slides. A jump of two tiles gives 4 and
    // is placed at once, since sliding there would look like a rush through the map.
    if (dx * dx + dy * dy > 2) {
        snap_to(t);
        return;
    }
    tile = t;
    _move_to(centre_of(t), duration_sec);
}

// Unlike walk_to(), this slides over any distance, always in 0.22 s, and keeps the facing.
void CreatureView::dash_to(Vec2i t) {
    tile = t;
    _moving_until = _clock + 0.3;
    _move_to(centre_of(t), 0.22);
}

// ---- Actions --------------------------------------------------------------------------------

void CreatureView::play_action(const std::string& act, double secs) {
    // Without strips for the action the call is ignored, and a running action goes on. Otherwise
    // the new action replaces the old one and starts at its first frame.
    if (!_body || !_action_strips(act)) return;
    _action = act;
    _action_start = _clock;
    _action_len = std::isfinite(secs) ? secs : 0.0;
    _action_frame = 0;
    _update_sprite();
}

void CreatureView::lunge(Vec2 target_pos) {
    if (!_body) return;
    const Vec2 v = target_pos - position();
    // A target closer than a tenth of a unit gives no usable direction to normalize, so there is
    // no lunge.
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || v.length_squared() < 0.01f) return;
    // A walking creature keeps the facing of its step. A standing one turns along the longer axis:
    // (5, -3) faces east, and equal lengths go to the vertical.
    if (!is_moving()) {
        if (std::abs(v.x) > std::abs(v.y)) {
            _set_facing(v.x > 0 ? "e" : "w");
        } else {
            _set_facing(v.y > 0 ? "s" : "n");
        }
    }
    _update_sprite();
    if (_lunge) _lunge->kill();
    // Clears what an interrupted lunge left behind, so the new one starts from rest.
    _body->set_offset({});
    const Vec2 to = v.normalized() * 4.0f;
    _lunge = Tween::create(_body);
    Sprite* body = _body;
    auto set = [body](Vec2 o) { body->set_offset(o); };
    // Four units out in 0.07 s and back in 0.12 s. Ending at zero matters, as nothing else in
    // these frames resets the offset.
    _lunge->tween_method<Vec2>(set, Vec2{}, to, 0.07);
    _lunge->tween_method<Vec2>(set, to, Vec2{}, 0.12);
}

// Returns the seconds reported by ActorFx::fire, or 0 when that hook is not set or reports no
// usable time. The effect hooks are optional, so each is tested before its call.
double CreatureView::shoot_at(Vec2 target_pos, Node* fx_parent, bool did_hit,
                              const std::string& kind_in) {
    lunge(target_pos);
    play_action("attack", 0.4);
    Vec2 from = position() + Vec2(0.0f, -8.0f);
    const Vec2 to = target_pos + Vec2(0.0f, -6.0f);
    // The caller's kind wins; an empty one takes the table's projectile, "bullet" by default.
    // Lasers start higher and give a burst, firearms a flash, smoke and a casing, and other kinds
    // go straight to the shot.
    const std::string kind = kind_in.empty() ? jstr(_def, "projectile", "bullet") : kind_in;
    if (kind == "laser") {
        from = position() + Vec2(0.0f, -14.0f);
        if (ActorFx::burst)
            ActorFx::burst(fx_parent, from, Color::from_rgba8(0xff, 0x50, 0x40), 3, 25.0f, 0.12f,
                           false);
    } else if (std::find(FIREARM_KINDS.begin(), FIREARM_KINDS.end(), kind) != FIREARM_KINDS.end()) {
        if (ActorFx::play) ActorFx::play(fx_parent, "muzzle_flash.png", from, 6, to - from, 1.0f);
        if (ActorFx::smoke) ActorFx::smoke(fx_parent, from, to - from);
        if (ActorFx::casing) ActorFx::casing(fx_parent, from, to - from);
    }
    if (!ActorFx::fire) return 0.0;
    const double secs = ActorFx::fire(fx_parent, from, to, kind, did_hit);
    return std::isfinite(secs) && secs > 0.0 ? secs : 0.0;
}

void CreatureView::attack_at(Vec2 target_pos, Node* fx_parent, Node* ground) {
    lunge(target_pos);
    play_action("attack", 0.4);
    // The plain table scale is tested here, so the elite enlargement alone does not make an attack
    // big.
    const bool big = tier() == "boss" || _scale() >= 1.4f;
    if (ActorFx::creature_attack)
        ActorFx::creature_attack(fx_parent, ground, jstr(_def, "attack_fx", "bite"), position(),
                                 target_pos, big);
}

void CreatureView::hit_react(Vec2 from_pos, bool crit) {
    // The reaction is given "offset" as its property for the same reason as the lunge: a change to
    // the position would be overwritten in process().
    if (_body && ActorFx::flinch) ActorFx::flinch(*_body, from_pos, "offset", crit);
}

void CreatureView::dodge(Vec2 from_pos) {
    if (_body && ActorFx::dodge) ActorFx::dodge(*_body, from_pos, "offset");
}

// ---- Frames ---------------------------------------------------------------------------------

void CreatureView::process(double delta) {
    // The clock runs even without a sprite body, because the movement timers are set from it. A
    // delta that is not finite or not positive is ignored.
    if (std::isfinite(delta) && delta > 0.0) _clock += delta;
    if (!_body || !_shown) return;
    bool changed = false;

    if (!_action.empty()) {
        // An action is split into four equal parts: at 0.25 s of a 0.4 s action the frame is 2,
        // and at 0.4 s the action ends. The floor of 0.05 s avoids dividing by zero.
        const double f = std::floor((_clock - _action_start) / std::max(0.05, _action_len) * 4.0);
        if (f >= 4.0) {
            _action.clear();
            _action_frame = 0;
            changed = true;
        } else if (static_cast<int>(f) != _action_frame) {
            _action_frame = static_cast<int>(f);
            changed = true;
        }
    }

    const bool moving = is_moving();
    const int w = _shown->texture->width();
    const int h = _shown->texture->height();
    int counter = _walk_counter;
    // Strips of six or more frames run at a fixed rate, and in flight even while hovering. Strips
    // of four or five show two frames per step. Shorter ones advance only by the count in
    // walk_to().
    if ((moving || _flying()) && w >= 6 * h) {
        counter = static_cast<int>(std::fmod(std::floor(_clock * WALK_FPS), 1e9));
    } else if (moving && w >= 4 * h) {
        // With a step of 0.3 s each frame lasts 0.15 s, so a clock of 1.0 gives counter 6. The
        // wrap at 1e9 keeps the value within int.
        counter =
            static_cast<int>(std::fmod(std::floor(_clock / std::max(0.05, step_sec() / 2.0)), 1e9));
    }
    if (counter != _walk_counter) {
        _walk_counter = counter;
        changed = true;
    }

    if (!_idle.empty()) {
        int idle = -1;
        if (!moving) {
            // The idle cycle lasts from 2.3 to under 4.8 s depending on the phase; a phase of 1
            // gives 4.6. Its first 0.8 s play frames 0 to 3 at 0.2 s each, and the rest holds
            // frame 0. While moving, -1 turns the idle set off.
            const double p = 1.5 + std::fmod(_phase * 7.3, 2.5) + 0.8;
            const double t = std::fmod(_clock + _phase * 3.0, p);
            idle = t < 0.8 ? std::min(3, static_cast<int>(std::floor(t / 0.2))) : 0;
        }
        if (idle != _idle_frame) {
            _idle_frame = idle;
            changed = true;
        }
    }

    if (changed) _update_sprite();

    float bob = 0.0f;
    // Flyers hover by whole units between -2 and 2. Standing creatures without idle art sink by
    // one unit now and then, to look alive.
    if (_flying()) {
        bob = std::round(static_cast<float>(std::sin(_clock * 5.0 + _phase)) * 2.0f);
    } else if (!moving && _idle.empty() && std::sin(_clock * 2.6 + _phase) > 0.4) {
        bob = 1.0f;
    }
    _bob = bob;
    _body->set_position(_base + Vec2(0.0f, _bob));
}

// ---- Drawing --------------------------------------------------------------------------------

void CreatureView::draw() {
    const bool elite = is_elite();
    if (elite) {
        const Vec2 c(0.0f, 11.0f);
        const Vec2 r(15.0f, 15.0f * 0.42f);
        draw_ellipse(c, r, ELITE_COLOR.with_alpha(0.22f), true, 0.0f, 32);
        draw_ellipse(c, r, ELITE_COLOR.with_alpha(0.85f), false, 1.5f, 32);
    }
    if (_body) return;
    float r = radius_for(tier());
    if (elite) r *= ELITE_SCALE;
    const bool flying = _flying();
    const float lift = flying ? -7.0f : 0.0f;
    const Color body = Color::from_hex(jstr(_def, "color", "#888888"), Color::from_hex("888888"));
    // A flying body is raised by 7 while its shadow stays down and shrinks to 0.7, which reads as
    // height.
    const float sr = flying ? 0.7f * r : r;
    // A body is a few pixels across: 16 sides look round at any zoom the world uses, and a
    // crowd of a thousand costs the driver a third of the vertices that 32 would.
    draw_ellipse(Vec2(0.0f, r * 0.6f), Vec2(sr, sr * 0.45f), Color(0, 0, 0, 0.35f), true, 0.0f,
                 BODY_SIDES);
    const Vec2 c(0.0f, lift);
    draw_ellipse(c, Vec2(r + 1.0f, (r + 1.0f) * 0.8f), OUTLINE, true, 0.0f, BODY_SIDES);
    draw_ellipse(c, Vec2(r, r * 0.8f), body, true, 0.0f, BODY_SIDES);
    const Vec2 a = facing_vector(_facing());
    // The perpendicular of the facing spreads the eyes. Facing south with radius 6 on the ground,
    // they sit at (-2.1, 2.7) and (2.1, 2.7).
    const Vec2 side = Vec2(-a.y, a.x) * (r * 0.35f);
    const Color eye =
        jstr(_def, "behavior") == "agressivo" ? Color::from_rgba8(0xd0, 0x40, 0x40) : OUTLINE;
    const Vec2 e = c + a * (r * 0.45f);
    draw_circle(e + side, 1.3f, eye, true, 0.0f, EYE_SIDES);
    draw_circle(e - side, 1.3f, eye, true, 0.0f, EYE_SIDES);
}

// ---- Corpse ---------------------------------------------------------------------------------

void CreatureView::leave_corpse(Node* ground) {
    if (!ground || !_body || !_body->texture()) return;
    auto* holder = ground->add<Node2D>("CreatureCorpse");
    const Vec2 feet(0.0f, 14.0f);
    // The holder stands at the feet so that turning and stretching pivot there. The copy is
    // shifted back by the same amount and so keeps its place on screen.
    holder->set_position(position() + feet);
    auto* copy = holder->add<Sprite>(_body->texture());
    copy->set_name("Body");
    copy->set_texture_filter(TextureFilter::NEAREST);
    copy->set_centered(false);
    copy->set_region(true, _body->region_rect());
    copy->set_flip_h(_body->is_flipped_h());
    copy->set_scale(_body->scale());
    copy->set_self_modulate(_body->self_modulate());
    copy->set_position(_base - feet);

    const Color dark_die(0.75f, 0.7f, 0.7f, 1.0f);
    const Color dark_topple(0.6f, 0.55f, 0.55f, 1.0f);
    // Shared ending: rest for 2.5 s, fade for 1 s, then free the holder. `from` must be the colour
    // the preceding tween ended on, or the corpse would jump in tone.
    auto fade_out = [holder](const TweenPtr& tw, Color from) {
        tw->interval(2.5);
        tw->tween_method<Color>([holder](Color c) { holder->set_modulate(c); }, from,
                                from.with_alpha(0.0f), 1.0);
        tw->callback([holder] { holder->queue_free(); });
    };

    if (const auto* dies = _action_strips("die")) {
        const auto [key, mirror] = _dir_key();
        const Strip& s = pick(*dies, key);
        const float size = static_cast<float>(s.size);
        // The copied scale already contains the elite factor. The position is worked out anew
        // because the frames of this strip may differ in size from those shown before.
        const float k = copy->scale().x;
        const float lift = _flying() ? 6.0f : 0.0f;
        copy->set_texture(s.texture);
        copy->set_region(true, Rect2(0.0f, 0.0f, size, size));
        copy->set_flip_h(mirror);
        copy->set_self_modulate(jhas(_def, "tint") ? Color::from_hex(jstr(_def, "tint"))
                                                   : Color(1, 1, 1, 1));
        copy->set_position(Vec2(-(size * k) / 2.0f, 17.0f - size * k - lift) - feet);
        const int frames = s.frames;
        auto tw = Tween::create(holder);
        tw->tween_method<float>(
            [copy, size, frames](float f) {
                // The tween ends at exactly 4, which would wrap to frame 0 in a strip of four and
                // stand the creature up again, so the index stops at 3.
                const int fr = std::min(3, static_cast<int>(f)) % frames;
                copy->set_region(true, Rect2(static_cast<float>(fr) * size, 0.0f, size, size));
            },
            0.0f, 4.0f, 0.55);
        tw->parallel().tween_property(holder, &CanvasItem::modulate, &CanvasItem::set_modulate,
                                      dark_die, 0.4);
        // Ends the parallel group, so the rest and fade wait for the frames and the darkening.
        tw->chain();
        fade_out(tw, dark_die);
        return;
    }

    // The spirit rises, stretches and fades together in 0.9 s, and only then is it freed.
    if (blood_kind() == "spirit") {
        auto tw = Tween::create(holder);
        tw->set_parallel(true);
        tw->tween_property(holder, &Node2D::position, &Node2D::set_position,
                           holder->position() + Vec2(0.0f, -12.0f), 0.9);
        tw->tween_property(holder, &CanvasItem::modulate, &CanvasItem::set_modulate,
                           Color(0.7f, 0.5f, 1.0f, 0.0f), 0.9);
        tw->tween_property(holder, &Node2D::scale, &Node2D::set_scale, Vec2(1.3f, 0.6f), 0.9);
        tw->set_parallel(false);
        tw->chain().callback([holder] { holder->queue_free(); });
        return;
    }

    // A mirrored or west-facing body falls to the other side, always by a quarter turn.
    const float side = (copy->is_flipped_h() || _facing() == "w") ? -1.0f : 1.0f;
    // Takes back the lift of a flyer, so that it comes to lie on the ground.
    if (_flying()) copy->translate(Vec2(0.0f, 6.0f));
    const Vec2 at = holder->position();
    auto tw = Tween::create(holder);
    tw->tween_property(holder, &Node2D::rotation, &Node2D::set_rotation, side * PI / 2.0f, 0.28)
        .set_ease(Ease::QUAD_IN);
    // A short hop of 2 units and back makes the landing visible. The whole topple, with rest and
    // fade, takes about 4.3 s.
    tw->tween_property(holder, &Node2D::position, &Node2D::set_position, at + Vec2(0.0f, -2.0f),
                       0.06);
    tw->tween_property(holder, &Node2D::position, &Node2D::set_position, at, 0.08);
    tw->tween_property(holder, &CanvasItem::modulate, &CanvasItem::set_modulate, dark_topple, 0.4);
    fade_out(tw, dark_topple);

    if (blood_kind() == "oil") {
        auto puffs = Tween::create(holder);
        double last = 0.0;
        for (double when : {0.3, 0.8, 1.3, 1.8}) {
            // The times count from the start while the tween needs the gaps: 0.3, then 0.5 three
            // times. The last puff at 1.8 s comes well before the holder is freed.
            puffs->interval(when - last);
            last = when;
            puffs->callback([holder] {
                // The puffs go to the holder's parent, so they neither turn nor fade with the
                // corpse.
                Node* floor = holder->parent();
                const Vec2 p = holder->position();
                if (ActorFx::smoke) ActorFx::smoke(floor, p + Vec2(0.0f, -6.0f), Vec2(0.0f, -1.0f));
                if (ActorFx::burst)
                    ActorFx::burst(floor, p + Vec2(0.0f, -4.0f),
                                   Color::from_rgba8(0xff, 0xd0, 0x60), 3, 60.0f, 0.2f, false);
            });
        }
    }
}
