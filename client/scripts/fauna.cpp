/*
 * Keeps a small population of ambient animals around the camera and draws them from pixel art
 * spelled out as letters. create picks the kinds and numbers for the zone, and ready turns the
 * letter tables into textures. Each frame process adds newcomers outside the view when the spawn
 * timer runs out, moves the animals in _items, drops those too far away and asks for a redraw.
 * Animals on the ground are drawn by this node and flying ones by its child node, which has its
 * own z index; is_flying decides between the two.
 */
#include "client/scripts/fauna.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "client/core/game_data.h"
#include "client/scripts/scene_fx.h"
#include "client/scripts/sound.h"
#include "client/scripts/zone_map.h"
#include "engine/core/clock.h"
#include "engine/core/random.h"
#include "engine/render/image.h"
#include "engine/render/texture.h"
#include "engine/scene/camera_2d.h"

// clang-format off
const std::vector<Fauna::ArtKind> Fauna::ART = {
    {"corvo", {
        {"......kk..",
         ".....kckb.",
         "..kkkkkk..",
         ".kchhhck..",
         "kkchhck...",
         "..kkkk....",
         "...b.b....",
         "...b.b...."},
        {"..........",
         "..........",
         "..kkkk....",
         ".kchhhkk..",
         "kkchhckckb",
         "..kkkk....",
         "...b.b....",
         "...b.b...."},
        {".k......k.",
         ".kk....kk.",
         "..kk..kk..",
         "...kkkkkkb",
         "..kchhck..",
         "..kkkkk...",
         "...k......",
         ".........."},
        {"..........",
         "..........",
         "...kkkkkkb",
         "..kchhck..",
         ".kkkkkkkk.",
         ".kk....kk.",
         ".k......k.",
         ".........."}}},
    {"passaro", {
        {"k.....k",
         ".k...k.",
         "..kmk..",
         "...m...",
         "......."},
        {".......",
         "...m...",
         "..kmk..",
         ".k...k.",
         "k.....k"}}},
    {"rato", {
        {".........",
         "....ggg..",
         "..gGGGgg.",
         "pgGGGGGgk",
         "..gggggp.",
         "..k...k.."},
        {".........",
         "....ggg..",
         "..gGGGgg.",
         "pgGGGGGgk",
         "..gggggp.",
         "...k.k..."}}},
    {"borboleta", {
        {"yy.yy",
         "yykyy",
         ".yky.",
         "yykyy",
         "y.k.y"},
        {".....",
         ".yky.",
         "..k..",
         ".yky.",
         "..k.."}}},
    {"morcego", {
        {"m.......m",
         "mm.....mm",
         "mmm.k.mmm",
         ".mmkkkmm.",
         "...kkk...",
         "....k...."},
        {".........",
         "....k....",
         "...kkk...",
         ".mmkkkmm.",
         "mmm...mmm",
         "m.......m"}}},
    {"lagarto", {
        {"...........",
         "v.......v..",
         ".vvVVVVvvvk",
         "...vVVvv...",
         "..v....v...",
         "..........."},
        {"...........",
         "..v....v...",
         ".vvVVVVvvvk",
         "...vVVvv...",
         "v.......v..",
         "..........."}}},
};
// clang-format on

namespace {

constexpr double TWO_PI = 2.0 * std::numbers::pi;
// Five dots of a swarm of flies.
constexpr int FLY_DOTS = 5;
constexpr Color SHADOW = Color(0, 0, 0, 0.18f);

// A zero vector stays zero instead of being divided by its length, which happens when an animal
// stands exactly on what scares it.
Vec2 unit(Vec2 v) {
    const float l = v.length();
    return l > 0 ? v / l : Vec2{};
}

// The whole part of x, taken modulo n into 0..n-1.
int cycle(double x, int n) {
    // Casting a non-finite value to int is undefined, so it is turned into 0 first. Negative input
    // wraps upward: cycle(-0.5, 2) floors to -1 and gives 1.
    if (!std::isfinite(x) || n <= 0) return 0;
    const double f = std::fmod(std::floor(x), double(n));
    return int(f < 0 ? f + n : f);
}

Vec2 floor_of(Vec2 p) {
    return {std::floor(p.x), std::floor(p.y)};
}

}  // namespace

// Null for a letter without a palette entry; ready leaves that pixel transparent.
const Color* Fauna::colour_of(char letter) {
    for (const PalEntry& e : PAL) {
        if (e.letter == letter) return &e.color;
    }
    return nullptr;
}

bool Fauna::is_flying_kind(std::string_view kind) {
    return std::find(FLYING.begin(), FLYING.end(), kind) != FLYING.end();
}

// A crow changes layer when it takes off. draw and _draw_sky test this same condition in opposite
// ways, so an animal is drawn in one of them and not in both.
bool Fauna::is_flying(const Animal& a) {
    return is_flying_kind(a.kind) || (a.kind == "corvo" && a.state == State::FLY);
}

// Returns null when there is no map, when effects are off or when the zone's entry asks for no
// animals, so the caller must expect to get no node.
std::unique_ptr<Fauna> Fauna::create(std::shared_ptr<ZoneMap> map, Scarers players) {
    if (!map) return nullptr;
    const int level = SceneFx::level();
    if (level == SceneFx::OFF) return nullptr;
    const Json& settings = jobj(GameData::instance().atmosphere, "fauna");
    // This one zone is looked up by its own id; the others share the entry of their biome.
    const std::string key = map->id == "dead_land" ? map->id : map->biome;
    const Json& entry = jobj(jobj(settings, "by_biome"), key);

    std::vector<std::pair<std::string, int>> want;
    for (auto it = entry.begin(); it != entry.end(); ++it) {
        const int64_t asked = as_int(it.value(), 0);
        if (asked <= 0) continue;
        // Capped while still 64 bits wide, so a huge number in the data cannot wrap when it
        // becomes an int.
        int n = int(std::min<int64_t>(asked, MAX_WANTED));
        // Halved, but a kind that was asked for keeps at least one animal: 5 becomes 2 and 1 stays
        // 1.
        if (level == SceneFx::LOW) n = std::max(1, n / 2);
        want.emplace_back(it.key(), n);
    }
    if (want.empty()) return nullptr;

    auto fauna = std::make_unique<Fauna>();
    fauna->set_name("Fauna");
    fauna->set_texture_filter(TextureFilter::NEAREST);
    fauna->_map = std::move(map);
    fauna->_want = std::move(want);
    fauna->_players = std::move(players);
    const double scare = jnum(settings, "scare_tiles", DEFAULT_SCARE_TILES);
    // Zero is accepted and means that nothing is startled, since no distance is below 0.
    fauna->_scare = std::isfinite(scare) && scare >= 0 ? scare : DEFAULT_SCARE_TILES;
    fauna->_sky = fauna->add<Node2D>("Ceu");
    fauna->_sky->set_z_index(SKY_Z);
    // The plain pointer stays valid when the unique_ptr is handed to the caller, because the
    // object itself does not move.
    Fauna* self = fauna.get();
    fauna->_sky->set_draw_callback([self](CanvasItem& on) { self->_draw_sky(on); });
    return fauna;
}

// Frames are appended in table order, and _step picks them by that number, so reordering a kind's
// frames changes its animation. A second run would append the same pictures again.
void Fauna::ready() {
    for (const ArtKind& art : ART) {
        auto& pictures = _tex[std::string(art.kind)];
        for (const auto& rows : art.frames) {
            const int h = int(rows.size());
            // The first row sets the width; a shorter row leaves its tail transparent and a longer
            // one is cut.
            const int w = h > 0 ? int(rows.front().size()) : 0;
            Image img(w, h);
            img.fill(Color(0, 0, 0, 0));
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w && x < int(rows[size_t(y)].size()); ++x) {
                    if (const Color* c = colour_of(rows[size_t(y)][size_t(x)]))
                        img.set_pixel(x, y, *c);
                }
            }
            pictures.push_back(Texture::create(img));
        }
    }
}

const std::vector<std::shared_ptr<Texture>>& Fauna::frames_of(const std::string& kind) const {
    // Static, so the reference returned for a kind without art outlives the call.
    static const std::vector<std::shared_ptr<Texture>> none;
    auto it = _tex.find(kind);
    return it == _tex.end() ? none : it->second;
}

bool Fauna::is_free(Vec2 p) const {
    if (!_map) return false;
    const double tx = std::trunc(double(p.x) / TILE);
    const double ty = std::trunc(double(p.y) / TILE);
    // Written as a negated test so that NaN fails it too, and done on doubles so that the casts to
    // size_t below get values in range.
    if (!(tx >= 0 && ty >= 0 && tx < _map->width && ty < _map->height)) return false;
    if (_map->blocked.empty()) return true;
    const size_t i = size_t(ty) * size_t(_map->width) + size_t(tx);
    // A tile beyond the end of the blocked list counts as free, as does every tile inside the map
    // when the list is empty.
    return i >= _map->blocked.size() || _map->blocked[i] == 0;
}

void Fauna::process(double delta) {
    Camera2D* cam = Camera2D::current();
    // Without a camera the animals freeze: nothing spawns, moves or is dropped.
    if (!cam) return;
    const Vec2 zoom = cam->zoom();
    if (!(zoom.x > 0 && zoom.y > 0)) return;
    // Dividing by the zoom gives the visible area in world units: a 640 wide viewport at zoom 2
    // shows 320.
    const Vec2 size = Camera2D::viewport_size() / zoom;
    const Rect2 view(cam->screen_center() - size / 2, size);

    _next_spawn -= delta;
    if (_next_spawn <= 0) {
        // Set anew rather than added to, so one long frame brings a single spawn pass and not
        // several to catch up.
        _next_spawn = SPAWN_EVERY_SEC;
        _spawn_pass(view);
    }
    const std::vector<Vec2> scarers = _players ? _players() : std::vector<Vec2>{};
    const double now = double(Clock::ticks_ms()) / 1000.0;
    for (Animal& a : _items)
        _step(a, delta, scarers, now);
    // Animals spawned earlier in this same call are tested as well, so DROP_MARGIN has to exceed
    // the farthest start, which is 150 beyond the side edge for the sixth bird of a flock (80 + 5
    // * 14).
    const Rect2 keep = view.grown(DROP_MARGIN);
    std::erase_if(_items, [&keep](const Animal& a) { return !keep.has_point(a.pos); });
    queue_redraw();
    if (_sky) _sky->queue_redraw();
}

// Counts what is alive, then adds at most one animal, or one flock, for each kind that is short,
// so the population fills up over several passes.
void Fauna::_spawn_pass(const Rect2& view) {
    Random& rng = Random::shared();
    std::map<std::string, int> have;
    for (const Animal& a : _items)
        ++have[a.kind];
    const Vec2 centre = view.center();
    const float left = view.position.x, top = view.position.y;
    const float right = view.end().x, bottom = view.end().y;
    for (const auto& [kind, want] : _want) {
        if (have[kind] >= want) continue;
        if (kind == "passaro") {
            // The wanted number is checked before the flock and not per bird, so a flock of up to
            // six may go past it.
            if (rng.randf() < 0.25) _spawn_flock(view);
            continue;
        }
        // Ground kinds may hit a blocked tile and need another try, while flying kinds take the
        // first point. After eight misses the kind waits for the next pass.
        for (int attempt = 0; attempt < 8; ++attempt) {
            const double u = rng.range(-1, 1), v = rng.range(-1, 1);
            Vec2 p =
                centre + Vec2{float(u * (view.size.x / 2 + 90)), float(v * (view.size.y / 2 + 90))};
            const uint32_t side = rng.randi() % 4;
            const float r = float(rng.range(20, 120));
            // Overwrites one axis so that the point lies outside the view whatever was drawn
            // before. With side 0, a left edge at 100 and r = 50, x becomes 50, while y keeps its
            // random value, up to 90 past the top or bottom.
            switch (side) {
                case 0:
                    p.x = left - r;
                    break;
                case 1:
                    p.x = right + r;
                    break;
                case 2:
                    p.y = top - r;
                    break;
                default:
                    p.y = bottom + r;
                    break;
            }
            if (!is_flying_kind(kind) && !is_free(p)) continue;
            Animal a;
            a.kind = kind;
            a.pos = p;
            // Random timers and seeds keep animals of one kind from moving and flapping in step.
            a.t = rng.range(0, 3);
            a.flip = rng.randf() < 0.5;
            a.home = p;
            a.seed = rng.range(0, 100);
            _items.push_back(std::move(a));
            break;
        }
    }
}

void Fauna::_spawn_flock(const Rect2& view) {
    Random& rng = Random::shared();
    const bool from_left = rng.randf() < 0.5;
    const float y = float(rng.range(view.position.y, view.end().y));
    const Vec2 start = from_left ? Vec2{view.position.x - 80, y} : Vec2{view.end().x + 80, y};
    const float w = float(rng.range(-12, 12));
    const Vec2 vel{from_left ? 70.0f : -70.0f, w};
    const float sign = vel.x > 0 ? 1.0f : -1.0f;
    const int64_t count = rng.range_int(3, 6);
    for (int64_t i = 0; i < count; ++i) {
        Animal a;
        a.kind = "passaro";
        // Each bird starts 14 further behind the leader, in a zigzag that slopes downward: the
        // vertical offsets run -5, 8, 1, 14, 7, 20.
        a.pos = start + Vec2{-14.0f * float(i) * sign, float((i % 2) * 10 - 5 + 3 * i)};
        // Speeds differ by up to 5 percent either way, so the formation loosens as it crosses.
        a.vel = vel * float(rng.range(0.95, 1.05));
        a.state = State::FLY;
        a.t = rng.range(0, 1);
        a.flip = a.vel.x < 0;
        a.home = start;
        a.seed = rng.range(0, 100);
        _items.push_back(std::move(a));
    }
}

// Moves one animal by one frame according to its kind. a.t counts down to the next change of
// behaviour for crows, rats and lizards; the other kinds do not read it.
void Fauna::_step(Animal& a, double dt, const std::vector<Vec2>& scarers, double now) {
    Random& rng = Random::shared();
    a.t -= dt;
    const float reach = float(_scare * TILE);
    const Vec2* threat = nullptr;
    // Takes the first scarer within reach, not the nearest. The pointer leads into the caller's
    // list and is used during this call alone.
    for (const Vec2& s : scarers) {
        if (a.pos.distance_to(s) < reach) {
            threat = &s;
            break;
        }
    }
    const float fdt = float(dt);

    if (a.kind == "corvo") {
        if (a.state != State::FLY) {
            if (threat) {
                a.state = State::FLY;
                // The upward pull is mixed in before the second unit, so the speed is 110 whatever
                // the angle. A threat directly to the left gives about (86, -69); one on the very
                // same spot sends the crow straight up. No branch leads out of FLY, so it keeps
                // this course until process drops it.
                a.vel = unit(unit(a.pos - *threat) + Vec2{0, -0.8f}) * 110.0f;
                a.flip = a.vel.x < 0;
                Sound::play("twigs", a.pos, -14.0);
                return;
            }
            // Shows the lowered head for about 0.27 s out of every 1.54 s, shifted by the seed.
            a.frame = std::fmod(now * 1.3 + a.seed, 2.0) < 0.35 ? 1 : 0;
            if (a.t <= 0) {
                a.t = rng.range(1.5, 4.0);
                const Vec2 hop{float(rng.range(-10, 10)), float(rng.range(-5, 5))};
                // A hop onto a blocked tile is skipped, and the timer set above makes the crow
                // wait before trying again.
                if (is_free(a.pos + hop)) {
                    a.pos += hop;
                    if (hop.x != 0) a.flip = hop.x < 0;
                }
            }
            return;
        }
        a.pos += a.vel * fdt;
        a.frame = 2 + cycle(now * 9 + a.seed, 2);
        return;
    }
    // Flock birds ignore threats and hold their course until they leave the kept area.
    if (a.kind == "passaro") {
        a.pos += a.vel * fdt;
        a.frame = cycle(now * 7 + a.seed, 2);
        return;
    }
    if (a.kind == "rato" || a.kind == "lagarto") {
        const bool rat = a.kind == "rato";
        // The flight direction is chosen once and held for 1.2 s. The timer then puts the animal
        // in IDLE for one step, and if a threat is still near, the next step starts a new run away
        // from it.
        if (threat && a.state != State::RUN) {
            a.state = State::RUN;
            a.vel = unit(a.pos - *threat) * (rat ? 95.0f : 120.0f);
            a.t = 1.2;
        } else if (a.t <= 0) {
            // IDLE turns to WALK, while WALK and RUN both turn to IDLE. The next line reads the
            // new state to choose how long it lasts, so the order matters.
            a.state = a.state == State::IDLE ? State::WALK : State::IDLE;
            a.t = a.state == State::WALK ? rng.range(0.6, 2.5) : rng.range(1.5, 5.0);
            const double ang = rng.range(0, TWO_PI);
            a.vel = Vec2{float(std::cos(ang)), float(0.6 * std::sin(ang))} * (rat ? 34.0f : 26.0f);
        }
        if (a.state != State::IDLE) {
            const Vec2 next = a.pos + a.vel * fdt;
            // When the way is blocked the animal stays put for this frame and turns back. The flip
            // is computed afterwards so that it faces the new direction.
            if (is_free(next)) {
                a.pos = next;
            } else {
                a.vel = -a.vel;
            }
            a.flip = a.vel.x < 0;
            a.frame = cycle(now * 12, 2);
        } else {
            a.frame = 0;
        }
        return;
    }
    if (a.kind == "borboleta") {
        // The sines shape the velocity, not the position, so the path wanders on from wherever the
        // butterfly is, with a slight upward drift of 2 per second. A threat adds a push on top
        // instead of changing the state.
        const double ang = now * 0.7 + a.seed;
        a.pos += Vec2{float(18 * std::cos(ang)), float(12 * std::sin(1.7 * ang) - 2)} * fdt;
        a.frame = cycle(now * 8 + a.seed, 2);
        if (threat) a.pos += unit(a.pos - *threat) * (40.0f * fdt);
        return;
    }
    if (a.kind == "morcego") {
        const double ang = now * 1.9 + a.seed;
        a.pos += Vec2{float(60 * std::cos(ang) + 30 * std::sin(2.3 * ang)),
                      float(40 * std::sin(1.4 * ang))} *
                 fdt;
        // Facing follows the main 60 * cos swing and leaves out the quicker 30 * sin wobble.
        a.flip = std::cos(ang) < 0;
        a.frame = cycle(now * 12 + a.seed, 2);
        return;
    }
    // Flies stay where they swarmed; kinds without art stand still.
}

void Fauna::draw() {
    const double now = double(Clock::ticks_ms()) / 1000.0;
    // Flies have no art and borrow the first palette entry, so reordering PAL recolours them.
    const Color& fly = PAL[0].color;
    for (const Animal& a : _items) {
        if (is_flying(a)) continue;
        if (a.kind == "mosca") {
            for (int i = 0; i < FLY_DOTS; ++i) {
                // The dots are computed from time and the seed with nothing stored per dot; the
                // 1.7 step keeps the five apart. They stay within 10 to either side of home and 1
                // to 11 above it, before rounding down.
                const double s = a.seed + 1.7 * i;
                const Vec2 d{float(7 * std::sin(7 * now + s) + 3 * std::sin(3.1 * now + 2 * s)),
                             float(5 * std::cos(6.3 * now + s) - 6)};
                draw_rect(Rect2(floor_of(a.home + d), {1, 1}), fly);
            }
            continue;
        }
        _draw_animal(*this, a, false);
    }
}

void Fauna::_draw_sky(CanvasItem& on) {
    for (const Animal& a : _items) {
        // Bats are drawn without a ground shadow; the other flying kinds get one.
        if (is_flying(a)) _draw_animal(on, a, a.kind != "morcego");
    }
}

void Fauna::_draw_animal(CanvasItem& on, const Animal& a, bool with_shadow) {
    const auto& frames = frames_of(a.kind);
    if (frames.empty()) return;
    // Wrapping the frame number keeps the index inside the list even if a kind has fewer pictures
    // than _step counts on.
    const auto& tex = frames[size_t(cycle(a.frame, int(frames.size())))];
    if (!tex) return;
    const Vec2 size = tex->size();
    const Vec2 corner = floor_of(a.pos - size / 2);
    // The offset is measured from the top of the picture: for the crow, 10 wide and 8 high, the
    // strip is 8 by 2 and begins 18 below its lower edge, which makes the bird look airborne.
    if (with_shadow) on.draw_rect(Rect2(corner + Vec2{1, 26}, {size.x - 2, 2}), SHADOW);
    on.draw_texture_rect(tex, Rect2(corner, size), Color(), a.flip);
}
