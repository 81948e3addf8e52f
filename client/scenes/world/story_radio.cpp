/*
 * Works out where the story's object lies, how near the player is and when the next beep falls.
 * process() takes the tile from target() and the reach from range_tiles(), turns the distance into
 * a nearness from 0 to 1, and drives the beep timer, the flash and the HUD gadget with it. draw()
 * asks target() again and paints the object with the flash that process() left. The static helpers
 * read the shared Net and GameData state and keep nothing themselves.
 */
#include "client/scenes/world/story_radio.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/records/inventory_entry.h"
#include "client/core/records/story_record.h"
#include "client/scenes/world/gadget.h"
#include "client/scripts/sound.h"
#include "engine/io/vfs.h"
#include "engine/render/image.h"
#include "engine/render/texture.h"

namespace {

// A pushed coordinate, clamped so that a huge number cannot wrap or overflow the distance.
int clamped(int64_t v) {
    constexpr int64_t FAR = 1 << 20;
    return static_cast<int>(std::clamp<int64_t>(v, -FAR, FAR));
}

// The pixels stay beside the texture because load_art() reads the size and the light's centre from
// them. A null texture marks a failure, such as a missing or empty file.
struct Decoded {
    Image image;
    std::shared_ptr<Texture> texture;
};

Decoded decode(const std::string& path) {
    Decoded out;
    const auto bytes = Vfs::instance().read_data(path);
    if (!bytes || bytes->empty()) return out;
    out.image = Image::decode(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
    if (!out.image.empty()) out.texture = Texture::create(out.image);
    return out;
}

// Whether some inventory row holds the walkie-talkie, and whether one is worn in the tool slot.
std::pair<bool, bool> walkie() {
    bool owned = false, worn = false;
    // The loop does not stop at the first match, since a carried row may come before the worn one.
    for (const Json& row : Net::instance().inventory) {
        const InventoryEntry e(row);
        if (e.item_id() != StoryRadio::ITEM) continue;
        owned = true;
        if (e.equip_slot() == StoryRadio::SLOT) worn = true;
    }
    return {owned, worn};
}

}  // namespace

Json StoryRadio::object_cfg(std::string_view obj) {
    const Json& objects = jobj(GameData::instance().story, "objects");
    // A copy, so the defaults below are written into it and not into the shared table.
    Json cfg = jobj(objects, obj);
    if (!jhas(objects, obj)) cfg = jobj(objects, "caixa");
    if (!cfg.is_object()) cfg = Json::object();
    if (!jget(cfg, "pick").is_string()) cfg["pick"] = "Pegar";
    if (!jget(cfg, "beep").is_string()) cfg["beep"] = "box_beep";
    return cfg;
}

std::string StoryRadio::light_of(std::string_view path) {
    constexpr std::string_view PNG = ".png";
    // "a/caixa.png" gives "a/caixa_luz.png"; a path without the ending just gets the suffix added.
    std::string out(path);
    if (out.size() >= PNG.size() && out.compare(out.size() - PNG.size(), PNG.size(), PNG) == 0)
        out.erase(out.size() - PNG.size());
    return out + "_luz.png";
}

Vec2 StoryRadio::light_centre(const Image& mask) {
    // The box starts inside out, so the first visible pixel sets all four edges, and x1 is still
    // -1 if there was none.
    int x0 = mask.width(), y0 = mask.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
            if (mask.get_pixel(x, y).a > 0.0f) {
                x0 = std::min(x0, x), y0 = std::min(y0, y);
                x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
    if (x1 < 0) return {0, 0};
    // The +1 counts the last pixel's full width: columns 4 to 7 span 4.0 to 8.0, so the centre is
    // 6.0.
    return {(x0 + x1 + 1) / 2.0f, (y0 + y1 + 1) / 2.0f};
}

bool StoryRadio::works() {
    return walkie().second;
}

bool StoryRadio::owned_not_equipped() {
    const auto [owned, worn] = walkie();
    return owned && !worn;
}

double StoryRadio::range_tiles() {
    GameData& data = GameData::instance();
    const Json& radio = jobj(data.story, "radio");
    const StoryRecord story(Net::instance().story);
    const std::string after = jstr(radio, "antenna_after");
    // Kept when no step has the id: an ordinary step number does not pass it, so the antenna range
    // then waits for a finished story.
    int64_t index = 999999;
    int64_t k = 0;
    for (const Json* s : data.story_steps()) {
        if (jstr(*s, "id") == after) {
            index = k;
            break;
        }
        ++k;
    }
    // Strictly after the step: with the match at position 2, step 2 still has the plain range and
    // step 3 has the antenna's.
    const bool antenna = story.step() > index || story.done();
    return jnum(radio, antenna ? "range_antenna" : "range", 30.0);
}

std::optional<StoryRadio::Target> StoryRadio::target() {
    const Net& net = Net::instance();
    const StoryRecord story(net.story);
    if (story.kind() != "find" || !jget(net.story, "x").is_number()) return std::nullopt;
    if (story.zone() != net.zone_id) return std::nullopt;
    return Target{{clamped(story.x()), clamped(story.y())}, story.obj()};
}

std::string StoryRadio::pick_text(Vec2i tile) {
    const auto at = target();
    if (!at) return "";
    if (std::abs(tile.x - at->tile.x) > 1 || std::abs(tile.y - at->tile.y) > 1) return "";
    return Lang::instance().t(jstr(object_cfg(at->obj), "pick"));
}

std::string StoryRadio::hint_text() {
    // Reads the kind and not target(), so the hint also shows while the object lies in another
    // zone.
    if (jstr(Net::instance().story, "kind") != "find" || !owned_not_equipped()) return "";
    return Lang::instance().t(HINT);
}

int StoryRadio::lit_bars(double near) {
    // Written as a negation so that NaN gives no bars either.
    if (!(near >= 0.0)) return 0;
    // 0.0 lights 1 bar, 0.5 lights 1 + floor(2.0) = 3 and 1.0 lights 5; the min holds larger
    // values at 5.
    return 1 + static_cast<int>(std::floor(std::min(near, 1.0) * 4.0));
}

StoryRadio::Art StoryRadio::load_art(const std::string& path) {
    Art art;
    Decoded picture = decode(path);
    if (!picture.texture) return art;
    art.picture = picture.texture;
    art.size = {static_cast<float>(picture.image.width()),
                static_cast<float>(picture.image.height())};
    Decoded light = decode(light_of(path));
    if (light.texture) {
        art.light = light.texture;
        art.light_centre = light_centre(light.image);
    }
    return art;
}

StoryRadio::StoryRadio() {
    set_name("StoryRadio");
    // Over the ground and the figures of the world's ordinary drawing.
    set_z_index(1);
}

void StoryRadio::set_gadget(Gadget* gadget) {
    _gadget = gadget;
    // The raw pointer is only used while this watch has not expired, so both must be set together.
    // Null detaches the gadget.
    _gadget_alive = gadget ? gadget->lifetime().watch() : std::weak_ptr<void>();
}

const StoryRadio::Art& StoryRadio::_art_of(const std::string& obj) {
    auto it = _cache.find(obj);
    if (it != _cache.end()) return it->second;
    const Json cfg = object_cfg(obj);
    const GameData& data = GameData::instance();
    Art art;
    // The entry's "art" comes first, or the object's id if it names none; the fallback is tried
    // only when that gave no picture.
    for (const std::string& name : {jstr(cfg, "art", obj), jstr(cfg, "fallback")}) {
        if (name.empty()) continue;
        if (auto path = data.art_path(ART_GROUP, name + ".png")) art = load_art(*path);
        if (art.picture) break;
    }
    // A failure is cached as an empty Art too, so a missing picture is not looked up again on each
    // draw. Map elements do not move, which keeps the returned reference valid as the cache grows.
    return _cache.emplace(obj, std::move(art)).first->second;
}

void StoryRadio::process(double delta) {
    const double dt = std::max(0.0, delta);
    _clock += dt;
    const auto at = target();
    const Vec2i me = me_tile ? me_tile() : NO_TILE;
    _near = -1.0;
    const bool on = works();
    if (on && at && me.x > NO_TILE.x) {
        const double r = range_tiles();
        const double dx = at->tile.x - me.x, dy = at->tile.y - me.y;
        const double d = std::sqrt(dx * dx + dy * dy);
        if (r > 0 && d <= r) {
            _near = 1.0 - d / r;
            const Json& radio = jobj(GameData::instance().story, "radio");
            const double slow = jnum(radio, "beep_slow_s", 1.6);
            const double fast = jnum(radio, "beep_fast_s", 0.12);
            // Squaring the nearness keeps the beeps slow until the player is close. With range 30
            // and distance 15 the nearness is 0.5, so the default period is 1.6 - 1.48 * 0.25 =
            // 1.23 s; on the object's tile it is 0.12 s.
            const double period = slow + (fast - slow) * _near * _near;
            _timer += dt;
            if (_timer >= period) {
                _timer = 0.0;
                _flash = 1.0;
                Sound::play(jstr(object_cfg(at->obj), "beep"), std::nullopt, -6.0 + 4.0 * _near,
                            0.0);
            }
        }
    } else {
        // Only a lost walkie-talkie, target or player restarts the wait; merely being out of range
        // leaves the timer where it was.
        _timer = 0.0;
    }
    // A full flash fades in 0.2 s. The fade also runs in the beep's own frame, so at 0.016 s a
    // frame the first value drawn is 0.92.
    _flash = std::max(0.0, _flash - 5.0 * dt);
    if (_gadget && !_gadget_alive.expired()) {
        _gadget->set_visible(on && jstr(Net::instance().story, "kind") == "find");
        _gadget->near = _near;
        _gadget->flash = _flash;
        _gadget->clock = _clock;
        _gadget->queue_redraw();
    }
    queue_redraw();
}

void StoryRadio::draw() {
    const auto at = target();
    if (!at) return;
    const Art& art = _art_of(at->obj);
    if (!art.picture) return;
    // The point where the object stands: the middle of the tile and 27 pixels down. Tile (3, 2)
    // gives (112, 91), and a 20 by 30 picture then starts at (102, 61).
    const Vec2 foot{static_cast<float>(TILE * at->tile.x + 16),
                    static_cast<float>(TILE * at->tile.y + 27)};
    draw_ellipse(foot, {9.0f, 9.0f * 0.35f}, Color(0, 0, 0, 0.35f));
    const Vec2 top_left{std::round(foot.x - art.size.x / 2), std::round(foot.y - art.size.y)};
    draw_texture(art.picture, top_left);
    if (_flash > 0 && art.light) {
        Color disc = FLASH_RED;
        disc.a = static_cast<float>(0.22 * _flash);
        // The disc lies over the picture and under the light. The mask's centre is measured from
        // its own corner, so the mask has to line up with the picture's top left. At flash 0.5 the
        // radius is 8 and the tint's alpha 0.7.
        draw_circle(top_left + art.light_centre, static_cast<float>(5 + 6 * _flash), disc);
        Color tint = FLASH_RED;
        tint.a = static_cast<float>(0.4 + 0.6 * _flash);
        draw_texture(art.light, top_left, tint);
    }
}
