/*
 * Builds animated figures from the costume table and decides what they show. `create` picks a
 * costume, takes its frame set and hand table from two static caches and connects the signals that
 * move the held item. Later calls change the state (dead, one-shot, walking, crafting), `_pose`
 * ranks it and `_play` turns action and facing into an animation. `process` advances the clock
 * that ends a walk, so a figure that is not processed stays in its step.
 */
#include "client/scripts/character_sprite.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "client/core/game_data.h"
#include "client/scripts/appearance_palette.h"
#include "engine/core/log.h"
#include "engine/io/vfs.h"
#include "engine/render/image.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"
#include "engine/scene/sprite.h"

namespace {

constexpr std::string_view ART_DIRS[] = {"client/assets/chars/", "client/assets/generated/chars/"};
constexpr int DEFAULT_FRAME = 32;
constexpr double DEFAULT_HIRES_SCALE = 0.5;
// Bounds on what the costume table may ask for, so that a broken table cannot build thousands
// of animations per figure.
constexpr size_t MAX_ACTIONS = 32;
constexpr size_t MAX_DIRECTIONS = 16;
constexpr size_t MAX_HAND_FILE = 1024 * 1024;

std::map<std::string, std::shared_ptr<SpriteFrames>>& frame_cache() {
    static std::map<std::string, std::shared_ptr<SpriteFrames>> cache;
    return cache;
}

// Keyed by costume id and sex, as in "survivor:male". Figures share ownership of their table
// through `_hands`, so clearing the map does not take it from them.
std::map<std::string, std::shared_ptr<const Json>>& hands_cache() {
    static std::map<std::string, std::shared_ptr<const Json>> cache;
    return cache;
}

const Json& table() {
    return GameData::instance().costumes;
}

// Refuses dots and slashes, so that a name from the table, once joined into a path, cannot lead
// out of the art folder.
bool plain_name(std::string_view s) {
    if (s.empty() || s.size() > 128) return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-';
    });
}

// A frame width of a record: its "frame" when that is a usable width, else `fallback`.
int frame_of(const Json& rec, int fallback) {
    const Json& v = jget(rec, "frame");
    if (!is_number(v)) return fallback;
    const int64_t w = as_int(v);
    // The bound is checked in 64 bits, before the narrowing cast.
    return w > 0 && w <= Image::MAX_SIDE ? static_cast<int>(w) : fallback;
}

std::string costume_id(const Json& costume) {
    return jstr(costume, "id", "survivor");
}

std::string action_of(std::string_view anim) {
    // "walk_south" gives "walk"; a name without "_" comes back whole, as `find` then returns npos.
    return std::string(anim.substr(0, anim.find('_')));
}

bool is_one_shot(std::string_view action) {
    return std::find(CharacterSprite::ONE_SHOT.begin(), CharacterSprite::ONE_SHOT.end(), action) !=
           CharacterSprite::ONE_SHOT.end();
}

float radians(float degrees) {
    return degrees * std::numbers::pi_v<float> / 180.0f;
}

// The actions whose strips are built, with their speeds, in table order.
std::vector<std::pair<std::string, float>> table_actions() {
    std::vector<std::pair<std::string, float>> out;
    const Json& actions = jget(table(), "actions");
    if (!actions.is_object()) {
        for (const char* a : {"idle", "walk", "attack"})
            out.emplace_back(a, CharacterSprite::WALK_FPS);
        return out;
    }
    for (auto it = actions.begin(); it != actions.end() && out.size() < MAX_ACTIONS; ++it) {
        if (!plain_name(it.key())) continue;
        double fps = jnum(it.value(), "fps", CharacterSprite::WALK_FPS);
        // A speed of 0 passes; negative, non-finite or very high ones fall back to the usual
        // speed.
        if (!std::isfinite(fps) || fps < 0.0 || fps > 240.0) fps = CharacterSprite::WALK_FPS;
        out.emplace_back(it.key(), static_cast<float>(fps));
    }
    return out;
}

// The file directions built, in table order, then "west".
std::vector<std::string> table_directions() {
    std::vector<std::string> out;
    const Json& dirs = jget(table(), "directions");
    if (!dirs.is_array()) {
        out = {"south", "north", "east"};
    } else {
        for (const Json& d : dirs) {
            if (out.size() >= MAX_DIRECTIONS) break;
            const std::string name = as_str(d);
            // "west" is left out here because it is added once below; a repeated name would build
            // the same strips twice.
            if (plain_name(name) && name != "west" &&
                std::find(out.begin(), out.end(), name) == out.end())
                out.push_back(name);
        }
    }
    // Added after the limit, so the list can hold 17 names. When a frame set ends up without a
    // west animation, `_play` mirrors the east one.
    out.push_back("west");
    return out;
}

std::shared_ptr<Texture> strip(const std::string& file, std::string_view sex,
                               const std::string& action, const std::string& direction) {
    if (!plain_name(file)) return nullptr;
    return GameData::instance().art(
        "chars", file + "_" + std::string(sex) + "_" + action + "_" + direction + ".png");
}

// The hand table in a file of the art folders, when it is a non-empty JSON object.
std::shared_ptr<const Json> read_hands(const std::string& name) {
    // The first folder with a usable table wins. A missing, unreadable or empty file in one folder
    // lets the next one be tried.
    for (std::string_view dir : ART_DIRS) {
        const std::string path = std::string(dir) + name;
        auto text = Vfs::instance().read_data(path);
        if (!text) continue;
        auto doc = JsonIo::parse_object(*text, MAX_HAND_FILE);
        if (!doc) {
            Log::error("CharacterSprite: tabela de mãos ilegível em " + path);
            continue;
        }
        if (doc->empty()) continue;
        return std::make_shared<const Json>(std::move(*doc));
    }
    return nullptr;
}

}  // namespace

std::string_view CharacterSprite::dir_file(std::string_view dir) {
    for (const DirFile& row : DIR_FILES) {
        if (row.dir == dir) return row.file;
    }
    return "south";
}

Json CharacterSprite::costume_of(const Json& appearance) {
    const Json& t = table();
    std::string choice = jstr(appearance, "costume");
    const std::string preview = jstr(t, "preview_costume");
    // A preview costume in the table overrides the choice of every look not marked as an NPC.
    if (!preview.empty() && !jbool(appearance, "npc")) choice = preview;
    const std::string def = jstr(t, "default", "survivor");
    const Json& list = jarr(t, "costumes");
    if (choice.empty()) {
        choice = def;
        const std::string vocation = jstr(appearance, "vocation");
        if (!vocation.empty()) {
            for (const Json& c : list) {
                // The loop runs on after a match, so the last entry with this vocation decides.
                if (c.is_object() && jstr(c, "vocation") == vocation) choice = jstr(c, "id");
            }
        }
    }
    for (const Json& c : list) {
        // Here the first entry with the chosen id wins. An id that matches nothing, even one the
        // look names itself, falls through to the default entry.
        if (c.is_object() && jhas(c, "id") && jstr(c, "id") == choice) return c;
    }
    const Json* fallback = nullptr;
    for (const Json& c : list) {
        if (c.is_object() && jhas(c, "id") && jstr(c, "id") == def) fallback = &c;
    }
    if (fallback) return *fallback;
    // Stands in for a table without a usable default, so that callers get an entry with an id and
    // a file.
    return Json{{"id", "survivor"}, {"file", "survivor"}, {"palette", true}};
}

std::string CharacterSprite::_default_file() {
    const Json& t = table();
    const std::string def = jstr(t, "default", "survivor");
    for (const Json& c : jarr(t, "costumes")) {
        if (c.is_object() && jhas(c, "id") && jstr(c, "id") == def)
            return jstr(c, "file", "survivor");
    }
    return "survivor";
}

std::shared_ptr<SpriteFrames> CharacterSprite::frames_for(const Json& costume,
                                                          std::string_view sex) {
    const std::string key = costume_id(costume) + ":" + std::string(sex);
    auto& cache = frame_cache();
    // The key holds only id and sex, so a costume record changed under the same id keeps its old
    // frames until `_forget_caches`.
    if (auto it = cache.find(key); it != cache.end()) return it->second;

    const Json& t = table();
    const int default_width = frame_of(t, DEFAULT_FRAME);
    const int width = frame_of(costume, default_width);
    const std::string default_file = _default_file();
    const std::string file = jstr(costume, "file", default_file);

    auto frames = std::make_shared<SpriteFrames>();
    for (const auto& [action, fps] : table_actions()) {
        for (const std::string& direction : table_directions()) {
            std::shared_ptr<Texture> pic = strip(file, sex, action, direction);
            int fw = 0;
            if (pic) {
                // A strip exactly 64 px high is cut into frames 64 px wide, even when the
                // costume's record says 32; other heights use the record's width.
                fw = pic->height() == HIRES_PX ? HIRES_PX : width;
            } else {
                // The default costume's strip stands in, cut at the table's own width.
                pic = strip(default_file, sex, action, direction);
                fw = default_width;
            }
            // With no strip from either costume the animation is left out, and `_play` shows
            // "idle_south" in its place.
            if (!pic) continue;
            frames->add_strip(action + "_" + direction, pic, fw, fps, !is_one_shot(action));
        }
    }
    // No art at all was found. An "idle_south" animation is made anyway, because it is the name
    // `_play` falls back on.
    if (frames->animation_names().empty()) {
        auto& a = frames->add_animation("idle_south");
        a.fps = WALK_FPS;
        a.loop = true;
        if (auto ph = AppearancePalette::placeholder()) frames->add_frame("idle_south", ph);
    }
    cache.emplace(key, frames);
    return frames;
}

bool CharacterSprite::_is_hires(const SpriteFrames& frames) {
    for (const std::string& name : frames.animation_names()) {
        const SpriteFrames::Animation* a = frames.animation(name);
        if (!a || a->frames.empty()) continue;
        return a->frames.front().region.size.y >= static_cast<float>(HIRES_PX);
    }
    return false;
}

std::shared_ptr<const Json> CharacterSprite::hands_for(const Json& costume, std::string_view sex) {
    const std::string key = costume_id(costume) + ":" + std::string(sex);
    auto& cache = hands_cache();
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    std::shared_ptr<const Json> found;
    // The costume's own table comes first, then the default costume's, in the same order as the
    // strips.
    for (const std::string& file : {jstr(costume, "file", "survivor"), _default_file()}) {
        if (!plain_name(file)) continue;
        found = read_hands(file + "_" + std::string(sex) + "_hands.json");
        if (found) break;
    }
    // The empty object is cached as well, so that a costume without a hand table does not search
    // the folders again for each new figure.
    if (!found) found = std::make_shared<const Json>(Json::object());
    cache.emplace(key, found);
    return found;
}

void CharacterSprite::_forget_caches() {
    frame_cache().clear();
    hands_cache().clear();
}

std::unique_ptr<CharacterSprite> CharacterSprite::create(const Json& appearance) {
    auto s = std::make_unique<CharacterSprite>();
    s->set_texture_filter(TextureFilter::NEAREST);
    const Json costume = costume_of(appearance);
    const std::string sex = jint(appearance, "sex", 0) == 1 ? "female" : "male";
    auto frames = frames_for(costume, sex);
    s->set_sprite_frames(frames);

    const Json& t = table();
    const int f = frame_of(costume, frame_of(t, DEFAULT_FRAME));
    // Lifts a taller frame so that its lower edge stays where that of a 32 px frame would be: a
    // width of 48 gives -8, a width of 32 gives 0.
    s->_base = Vec2(0.0f, -static_cast<float>(f - 32) / 2.0f);
    const bool hires = _is_hires(*frames);
    if (hires) {
        double res = jnum(t, "hires_scale", DEFAULT_HIRES_SCALE);
        // A scale the figure cannot be drawn or measured at falls back to the usual one.
        if (!std::isfinite(res) || res < 0.05 || res > 8.0) res = DEFAULT_HIRES_SCALE;
        s->_res = static_cast<float>(res);
        s->set_scale({s->_res, s->_res});
        // The offset is scaled along with the figure, hence the last division. At scale 0.75 the
        // figure is 48 px high, 8 px must be lifted, and 8 / 0.75 is about 10.67 units; at 0.5 the
        // offset is 0.
        s->_base = Vec2(0.0f, -(HIRES_PX * s->_res - 32.0f) / 2.0f / s->_res);
    }
    s->set_offset(s->_base);
    s->_hands = hands_for(costume, sex);
    if (jbool(costume, "palette", true) && !hires)
        s->set_material(AppearancePalette::material_for(appearance));

    s->_weapon = s->add<Sprite>();
    s->_weapon->set_texture_filter(TextureFilter::NEAREST);
    // The item is a child and inherits the figure's scale, so its own is divided by it: 0.34 / 0.5
    // is 0.68.
    s->_weapon->set_scale(Vec2(0.34f, 0.34f) / s->_res);
    s->_weapon->hide();

    // Captured in place of `s`, which is moved out to the caller; the object keeps its address.
    CharacterSprite* raw = s.get();
    s->animation_finished.connect([raw] { raw->_on_finished(); });
    s->frame_changed.connect([raw] { raw->_place_item(); });
    s->animation_changed.connect([raw] { raw->_place_item(); });
    // Must come after the frames, the hand table and the item sprite are set, since `_play` also
    // places the item.
    s->_play("idle");
    return s;
}

CharacterSprite::CharacterSprite() = default;

CharacterSprite::~CharacterSprite() {
    // The running jab calls `set_offset` on this object, so it must stop before the object goes.
    if (_lunge) _lunge->kill();
}

std::string CharacterSprite::_pose() const {
    // The order of these tests is the ranking: death beats a one-shot, which beats walking, which
    // beats crafting.
    if (_dead) return "die";
    if (!_one_shot.empty()) return _one_shot;
    if (is_walking()) return "walk";
    if (_crafting) return "craft";
    return "idle";
}

void CharacterSprite::_play(const std::string& action) {
    const auto& frames = sprite_frames();
    if (!frames) return;
    std::string name = action + "_" + std::string(dir_file(dir));
    bool own_west = false;
    // `dir_file` maps "w" to "east", so a real west strip has to be asked for by name; finding one
    // also turns the mirroring off.
    if (dir == "w" && frames->has_animation(action + "_west")) {
        name = action + "_west";
        own_west = true;
    }
    if (!frames->has_animation(name)) {
        if (!frames->has_animation("idle_south")) return;
        name = "idle_south";
    }
    set_flip_h(dir == "w" && !own_west);
    // An animation already under way is left running, so asking again for the same pose does not
    // start it over.
    if (name != animation() || !is_playing()) {
        const SpriteFrames::Animation* a = frames->animation(name);
        const std::string before = animation();
        const int shown = frame();
        set_animation(name);
        // Strips may differ in length, hence the limit: frame 5 carried into a strip of 4 frames
        // becomes frame 3.
        if (a->loop && !before.empty() && action_of(before) == action_of(name)) {
            // Turning mid-walk keeps the step's phase.
            set_frame(std::min(shown, static_cast<int>(a->frames.size()) - 1));
        } else {
            set_frame(0);
        }
        play();
    }
    // Needed even when the animation stays the same. Turning from east to a mirrored west keeps
    // the name "walk_east", so no change signal comes, yet the hand moves to the other side.
    _place_item();
}

void CharacterSprite::_on_finished() {
    // Keeping "die" set holds the corpse on its final frame.
    if (_one_shot == "die") return;
    if (_one_shot.empty()) return;
    // Cleared before the pose is chosen, or `_pose` would return the finished action again.
    _one_shot.clear();
    _play_pose();
}

void CharacterSprite::process(double delta) {
    if (std::isfinite(delta) && delta > 0.0) _clock += delta;
    // The walk's end is noticed here, once the clock has passed it. During a one-shot nothing is
    // done, as `_on_finished` picks the next pose.
    if (_one_shot.empty() && animation().starts_with("walk") && _clock > _walk_until) {
        set_speed_scale(1.0f);
        _play_pose();
    }
    advance(delta);
}

void CharacterSprite::face(const std::string& d) {
    // The direction of a step under way belongs to `walk`, so a turn during it is dropped, not
    // queued.
    if (d.empty() || d == dir || is_walking()) return;
    dir = d;
    _play_pose();
}

void CharacterSprite::walk(const std::string& d, double duration_sec) {
    if (!std::isfinite(duration_sec) || duration_sec < 0.0) duration_sec = 0.0;
    _dead = false;
    _crafting = false;
    if (!d.empty()) dir = d;
    // The extra 0.06 s bridges a short gap before the next step, so the figure does not flicker to
    // idle between steps.
    _walk_until = _clock + duration_sec + 0.06;
    // An attack, gather or shoot keeps the picture; if the step is still running when it finishes,
    // `_on_finished` goes on to the walk.
    if (!_one_shot.empty()) return;
    // Two frames per step: 0.25 s gives 2 / 0.25 / 8 = 1, and 0.5 s gives 0.5. The floor of 0.05
    // avoids a division by zero, and the clamp below limits the result to 0.3 to 3.
    const double fit = 2.0 / std::max(duration_sec, 0.05) / WALK_FPS;
    set_speed_scale(static_cast<float>(std::clamp(fit, 0.3, 3.0)));
    _play("walk");
}

void CharacterSprite::_one_shot_toward(const std::string& action, Vec2 toward) {
    if (_dead) return;
    if (toward.length_squared() > 0.01f && !is_walking()) {
        // The longer axis decides, and a tie counts as vertical: (-6, 2) faces "w", (5, 5) faces
        // "s". Targets within 0.1 px, or a step under way, leave the facing alone.
        if (std::abs(toward.x) > std::abs(toward.y)) {
            dir = toward.x > 0 ? "e" : "w";
        } else {
            dir = toward.y > 0 ? "s" : "n";
        }
    }
    _one_shot = action;
    set_speed_scale(1.0f);
    _play(action);
}

void CharacterSprite::attack(Vec2 toward) {
    _one_shot_toward("attack", toward);
    lunge(toward);
}

void CharacterSprite::gather(Vec2 toward) {
    _one_shot_toward("gather", toward);
}

void CharacterSprite::shoot(Vec2 toward) {
    _one_shot_toward("shoot", toward);
}

void CharacterSprite::set_crafting(bool on) {
    _crafting = on && !_dead;
    // During a one-shot only the flag is stored; `_pose` reads it when the action ends.
    if (_one_shot.empty()) _play_pose();
}

void CharacterSprite::die() {
    _dead = true;
    _crafting = false;
    // Set as a one-shot too, so that `process` and `set_crafting` leave the picture alone.
    _one_shot = "die";
    set_speed_scale(1.0f);
    // The corpse lies where it fell, not mid-jab.
    if (_lunge) _lunge->kill();
    set_offset(_base);
    _play("die");
}

void CharacterSprite::reset_pose() {
    _dead = false;
    _one_shot.clear();
    set_speed_scale(1.0f);
    // The walk's end time is not touched, so a figure reset in the middle of a step goes back to
    // walking.
    _play_pose();
}

void CharacterSprite::lunge(Vec2 toward) {
    // Too short a vector gives no usable direction to normalize.
    if (toward.length_squared() < 0.01f) return;
    if (_lunge) _lunge->kill();
    set_offset(_base);
    // Divided by the figure's scale because the offset is scaled when drawn: at 0.5 the jab is 8
    // units, seen as 4 px.
    const Vec2 to = _base + toward.normalized() * 4.0f / _res;
    _lunge = Tween::create(this);
    auto set = [this](Vec2 v) { set_offset(v); };
    _lunge->tween_method<Vec2>(set, _base, to, 0.07);
    _lunge->tween_method<Vec2>(set, to, _base, 0.12);
}

void CharacterSprite::set_held(const std::string& item_id) {
    _held = item_id;
    const Json& t = table();
    std::shared_ptr<Texture> icon;
    if (!item_id.empty() && (jbool(t, "show_held_item") || jbool(t, "show_weapon_on_attack")))
        icon = GameData::instance().item_icon(item_id);
    // Without an icon this clears the texture, and `_place_item` then hides the sprite.
    _weapon->set_texture(icon);
    _place_item();
}

std::optional<Vec2i> CharacterSprite::_hand_spot() const {
    if (!_hands) return std::nullopt;
    const std::string& anim = animation();
    const Json* list = &jget(*_hands, anim);
    bool mirror_x = false;
    // Without a west list the east one is read with x mirrored in the 32 px grid: 20 becomes 31 -
    // 20 = 11.
    if (!list->is_array() && anim.ends_with("_west")) {
        list = &jget(*_hands, action_of(anim) + "_east");
        mirror_x = true;
    }
    if (!list->is_array()) return std::nullopt;
    const int i = frame();
    // A list shorter than the animation simply has no spot for the later frames.
    if (i < 0 || static_cast<size_t>(i) >= list->size()) return std::nullopt;
    const Json& e = (*list)[static_cast<size_t>(i)];
    if (!e.is_array() || e.size() < 2 || !is_number(e[0]) || !is_number(e[1])) return std::nullopt;
    // Limited in 64 bits, so that the cast and the mirroring cannot overflow.
    const int64_t x = std::clamp<int64_t>(as_int(e[0]), -4096, 4096);
    const int64_t y = std::clamp<int64_t>(as_int(e[1]), -4096, 4096);
    return Vec2i{static_cast<int>(mirror_x ? 31 - x : x), static_cast<int>(y)};
}

std::optional<Vec2> CharacterSprite::_hand_point() const {
    auto spot = _hand_spot();
    if (!spot) return std::nullopt;
    // The half aims at the middle of the pixel. Flipping then agrees with the mirrored list: 20.5
    // becomes 11.5, which is pixel 11.
    float x = static_cast<float>(spot->x) + 0.5f;
    if (is_flipped_h()) x = 32.0f - x;
    Vec2 h(x - 16.0f, static_cast<float>(spot->y) + 0.5f - 16.0f);
    // One grid pixel covers two pixels of a 64 px strip, which are then scaled: at 0.75, a
    // distance of 4.5 becomes 6.75. The resting offset is added in the same drawn units.
    if (_res != 1.0f) h = h * (2.0f * _res) + _base * _res;
    return h;
}

Vec2 CharacterSprite::hand_position() const {
    auto h = _hand_point();
    if (!h) return {0.0f, -4.0f};
    // `_hand_point` leaves the jab out, so its present shift is added here, turned from offset
    // units into the holder's.
    return *h + (offset() - _base) * _res;
}

Vec2 CharacterSprite::muzzle_position() const {
    if (!_weapon || !_weapon->is_visible() || !_weapon->texture()) return hand_position();
    const float rot = _weapon->rotation();
    // Reaches 45% of the icon's width from its middle, just short of the edge: a 32 px icon at
    // scale 0.5 gives 7.2 units.
    Vec2 a = Vec2::from_angle(rot) *
             (0.45f * static_cast<float>(_weapon->texture()->width()) * _weapon->scale().x);
    if (_weapon->is_flipped_h()) a.x = -a.x;
    // Position and reach are in the figure's own units; the factor brings them to the holder's.
    return (_weapon->position() + a) * _res;
}

void CharacterSprite::_place_item() {
    if (!_weapon) return;
    const std::string action = action_of(animation());
    auto h = _hand_point();
    // With the table's switch off, the item still appears for attack and shoot, but not for
    // gather.
    const bool shows = jbool(table(), "show_held_item") || action == "attack" || action == "shoot";
    if (_held.empty() || !_weapon->texture() || !h || !shows) {
        _weapon->hide();
        return;
    }
    const bool mirrored = is_flipped_h();
    _weapon->set_flip_h(mirrored);
    float angle = 0.0f;
    for (const Swing& s : SWING) {
        // The index stops at 2, the last of the three angles, however long the strip is.
        if (s.action == action) angle = s.degrees[static_cast<size_t>(std::min(frame(), 2))];
    }
    _weapon->set_rotation(radians(mirrored ? -angle : angle));
    // The hand point is in the holder's units while a child's position is in the figure's, hence
    // the division by the scale.
    Vec2 pos = (*h + Vec2(0.0f, -3.0f)) / _res;
    const std::string family = jstr(GameData::instance().item(_held), "family");
    const bool long_weapon =
        std::find(LONG_FAMILIES.begin(), LONG_FAMILIES.end(), family) != LONG_FAMILIES.end();
    const float scale = (long_weapon ? 0.5f : 0.34f) / _res;
    _weapon->set_scale({scale, scale});
    if (action == "shoot") {
        const std::string_view file_dir = dir_file(dir);
        // Angles grow clockwise with y pointing down, so south is 90 and north is -90. Facing
        // south, the tilt makes the turn 112 degrees.
        float aim = file_dir == "south" ? 90.0f : file_dir == "north" ? -90.0f : 0.0f;
        aim += ICON_TILT;
        _weapon->set_rotation(radians(mirrored ? -aim : aim));
        Vec2 pull;
        // On frame 1 the item jumps back 1.5 px against its aim, tilt included; a mirrored figure
        // needs the x part reversed.
        if (frame() == 1) {
            pull = Vec2::from_angle(radians(aim)) * -1.5f;
            if (mirrored) pull.x = -pull.x;
        }
        pos = (*h + Vec2(0.0f, -1.0f) + pull) / _res;
    }
    _weapon->set_position(pos);
    // Seen from behind, the body covers the item, so it goes one layer lower.
    _weapon->set_z_index(dir_file(dir) == "north" ? -1 : 0);
    _weapon->show();
}
