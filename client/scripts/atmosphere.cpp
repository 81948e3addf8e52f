/*
 * Works out the sky of a zone from the wall clock, the zone's biome and the atmosphere settings,
 * and shows it through a scene tint, halos, lights, rain, fog and lightning. Creation reads the
 * settings first, then builds the night and weather nodes, and last runs one sky update that gives
 * them their first values. Each frame then recomputes the sky before anything that uses it,
 * because the lamps, the lightning and the background loops read the darkness and weather that
 * update has just published. Those published values are static, so they are reset on construction,
 * on destruction and on leaving the tree.
 */
#include "client/scripts/atmosphere.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "client/core/game_data.h"
#include "client/scripts/ambience.h"
#include "client/scripts/ambience_mixer.h"
#include "client/scripts/scene_fx.h"
#include "client/scripts/soft_shadow.h"
#include "client/scripts/zone_map.h"
#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/string_hash.h"
#include "engine/io/json.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"
#include "engine/scene/camera_2d.h"
#include "engine/scene/canvas_modulate.h"
#include "engine/scene/light_2d.h"
#include "engine/scene/particles.h"
#include "engine/scene/sprite.h"

namespace {

constexpr Color HALO_COLOR{1.0f, 0.72f, 0.38f, 0.0f};
constexpr Color CAMERA_LIGHT_COLOR{0.85f, 0.88f, 1.0f, 1.0f};
constexpr Color LAMP_COLOR{1.0f, 0.68f, 0.35f, 1.0f};
constexpr Color RAIN_TINT{0.78f, 0.8f, 0.88f, 1.0f};
constexpr Color FOG_TINT{0.92f, 0.92f, 0.95f, 1.0f};
constexpr Color FLASH_COLOR{0.9f, 0.92f, 1.0f, 1.0f};
constexpr Color FOG_CLOUD_COLOR{0.86f, 0.88f, 0.92f, 0.38f};
constexpr double HALO_TILES = 3.0;
constexpr double LAMP_TILES = 4.0;
constexpr double DAY_END = 0.55;
// A map holds at most this many night-light spots; more are dropped with a log line.
constexpr size_t MAX_SPOTS = 4096;

// Guards the settings against missing, non-numeric, infinite and NaN values, all of which give the
// default; range checks are left to the caller.
double finite_or(const Json& v, double def) {
    if (!v.is_number()) return def;
    const double d = v.get<double>();
    return std::isfinite(d) ? d : def;
}

// The strongest channel counts, not the average, so a saturated blue night sky is as bright as its
// blue. Alpha is ignored.
double brightness(Color c) {
    return std::max({c.r, c.g, c.b});
}

// Floor division of the wall clock, so that a block or cycle starts at whole multiples.
int64_t floor_div(int64_t a, int64_t b) {
    // C++ division truncates toward zero, so a negative inexact quotient is lowered by one: -1 / 3
    // gives 0 and becomes -1. Without this, tiles -2 to 2 would all fall into block 0.
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

}  // namespace

Atmosphere::Atmosphere(std::string name) : Node2D() {
    set_name(std::move(name));
    darkness = 0.0;
    weather.clear();
    outdoor = false;
}

Atmosphere::~Atmosphere() {
    darkness = 0.0;
    weather.clear();
    outdoor = false;
}

void Atmosphere::_read_settings() {
    const Json& table = GameData::instance().atmosphere;
    const Json& day = jobj(table, "day");
    const double cycle_min = finite_or(jget(day, "cycle_min"), 120.0);
    // A zero or negative length falls back to 120 minutes, which keeps the cycle that day_fraction
    // divides by positive.
    _cycle_s = (cycle_min > 0.0 ? cycle_min : 120.0) * 60.0;
    _player_light_tiles = std::clamp(finite_or(jget(day, "player_light_tiles"), 4.0), 0.0, 64.0);

    _stops.clear();
    for (const Json& p : jarr(day, "colors")) {
        if (!p.is_array() || p.size() < 2 || !p[0].is_number() || !p[1].is_string()) continue;
        const double f = finite_or(p[0], -1.0);
        // A position that is negative or not finite drops the whole stop; -1 is the default above
        // so that both cases end here.
        if (f < 0.0) continue;
        _stops.push_back({f, Color::from_hex(p[1].get<std::string>())});
    }
    if (_stops.empty()) {
        _stops = {{0.0, Color(1, 1, 1)}, {1.0, Color(1, 1, 1)}};
        _ref = brightness(Color::from_hex("#e8e4dc"));
    } else {
        // The first stop is taken as full daylight: its brightness is what _sky_update measures
        // darkness against, so changing that colour shifts the darkness of the whole cycle.
        _ref = brightness(_stops.front().color);
    }

    const Json& w = jobj(table, "weather");
    const double block_min = finite_or(jget(w, "block_min"), 20.0);
    _block_s = (block_min > 0.0 ? block_min : 20.0) * 60.0;
    _rain_drops = int(std::clamp<int64_t>(jint(w, "rain_drops", 200), 0, MAX_RAIN_DROPS));
    const Json& flash = jarr(w, "storm_flash_s");
    _flash_min = 7.0, _flash_max = 18.0;
    if (flash.size() >= 2 && flash[0].is_number() && flash[1].is_number()) {
        // A flash at most every tenth of a second, whatever the file says.
        _flash_min = std::clamp(finite_or(flash[0], 7.0), 0.1, 3600.0);
        _flash_max = std::clamp(finite_or(flash[1], 18.0), 0.1, 3600.0);
        // The pair may be written in either order; [18, 7] still gives a range of 7 to 18.
        if (_flash_min > _flash_max) std::swap(_flash_min, _flash_max);
    }
}

std::unique_ptr<Atmosphere> Atmosphere::create(std::shared_ptr<ZoneMap> map, bool dark,
                                               bool has_modulate,
                                               std::shared_ptr<Texture> light_texture,
                                               Camera2D* camera) {
    auto a = std::make_unique<Atmosphere>("Atmosfera");
    a->_map = std::move(map);
    a->_read_settings();
    if (camera) {
        a->_camera = camera;
        // The raw camera pointer is not owned. This watch expires with the camera, so the pointer
        // must be read through _cam() and not directly.
        a->_camera_life = camera->lifetime().watch();
    }
    bool listed = false;
    if (a->_map) {
        for (const Json& b : jarr(GameData::instance().atmosphere, "outdoor_biomes"))
            listed = listed || (b.is_string() && b.get<std::string>() == a->_map->biome);
    }
    // A map gets day, night and weather only if its biome is listed and it is neither dark, nor
    // already tinted, nor a space map. Otherwise none of the sky nodes are built and the published
    // values keep their resets.
    a->_outdoor = a->_map && !dark && !has_modulate && listed && !a->_map->space;
    outdoor = a->_outdoor;

    const int level = SceneFx::level();
    if (a->_outdoor) {
        // The tint is made even at the level Off, so the time of day still colours the scene
        // there; only the lights and weather effects are left out.
        a->_tint = a->add<CanvasModulate>();
        a->_tint->set_name("Tinta");
        if (level != SceneFx::OFF) {
            a->_build_night(level, light_texture);
            a->_build_weather(level);
        }
    }
    // Must follow the two build steps, since it sets halo alpha, camera light energy and particle
    // emission on the nodes they made. Forcing applies the weather even if it equals the value
    // already published.
    a->_sky_update(true);
    // The loops play on every map and at every level.
    a->_mixer = std::make_unique<AmbienceMixer>(a->_map, a.get());
    return a;
}

void Atmosphere::_build_night(int level, std::shared_ptr<Texture> light) {
    _halo_group = add<Node2D>();
    _halo_group->set_name("LuzesDaNoite");
    _halo_group->set_z_index(HALO_Z);

    std::vector<Vec2i> cells = _map->night_lights;
    // Glows go after the night lights, so where both fall into one block, or the limit is reached,
    // the night light is the one kept.
    cells.insert(cells.end(), _map->glows.begin(), _map->glows.end());
    std::vector<Vec2i> blocks;
    for (Vec2i c : cells) {
        // Spots are thinned to one for each block of 3 x 3 tiles, the first cell found. Cells (3,
        // 4) and (5, 5) both give block (1, 1), so the second is skipped and its glow does not add
        // up with the first.
        const Vec2i block{int(floor_div(c.x, 3)), int(floor_div(c.y, 3))};
        if (std::find(blocks.begin(), blocks.end(), block) != blocks.end()) continue;
        if (_spots.size() >= MAX_SPOTS) {
            Log::warn("Atmosphere: too many night lights on the map, the rest are left dark");
            break;
        }
        blocks.push_back(block);
        _spots.push_back(c);
    }

    auto additive = Material::create_unshaded(BlendMode::ADD);
    // The widest use of the image is as a divisor below, hence the floor of 1. With a 256 px image
    // a halo scales to 3 * 32 / 256 = 0.375.
    const float across = light ? std::max(1.0f, light->size().x) : 256.0f;
    for (Vec2i c : _spots) {
        auto* s = _halo_group->add<Sprite>();
        if (light) s->set_texture(light);
        s->set_material(additive);
        s->set_modulate(HALO_COLOR);
        const float k = float(HALO_TILES * TILE) / across;
        s->set_scale({k, k});
        s->set_position({float(c.x * TILE + TILE / 2), float(c.y * TILE + TILE / 2)});
        _halo_sprites.push_back(s);
    }
    // Without a light image the halo sprites stay, but no camera light or lamps exist; later code
    // therefore tests the camera light for null and accepts an empty lamp list.
    if (!light) return;

    _camera_light = add<Light2D>();
    _camera_light->set_name("LuzDaCamera");
    _camera_light->set_texture(light);
    // The setting is a radius in tiles, so it is doubled to a width: 4 tiles and a 256 px image
    // give 2 * 4 * 32 / 256 = 1.
    _camera_light->set_texture_scale(float(2.0 * _player_light_tiles * TILE) / across);
    _camera_light->set_color(CAMERA_LIGHT_COLOR);
    _camera_light->set_energy(0.0f);
    _camera_light->set_enabled(_cam() != nullptr);

    const int n = level == SceneFx::HIGH ? 4 : 2;
    for (int i = 0; i < n; ++i) {
        auto* l = add<Light2D>();
        l->set_name("Lampiao" + std::to_string(i));
        l->set_texture(light);
        l->set_texture_scale(float(2.0 * LAMP_TILES * TILE) / across);
        l->set_color(LAMP_COLOR);
        l->set_energy(0.0f);
        l->set_enabled(false);
        _lamps.push_back(l);
    }
}

void Atmosphere::_build_weather(int level) {
    // Lets _apply_weather switch effects; while it is false, only the weather name is published.
    _weather_setup = true;
    // The low level halves the drops, and splashes are a third of what remains: 200 drops become
    // 100, with 33 splashes.
    const int drops = level == SceneFx::LOW ? _rain_drops / 2 : _rain_drops;

    _rain = add<Particles>();
    _rain->set_name("Chuva");
    _rain->set_amount(drops);
    _rain->set_lifetime(0.55f);
    _rain->set_direction({-0.18f, 1.0f});
    _rain->set_spread(2.0f);
    _rain->set_gravity({0, 0});
    _rain->set_speed(520.0f, 640.0f);
    _rain->set_quad_size({1, 7});
    _rain->set_color({0.7f, 0.78f, 0.92f, 0.33f});
    _rain->set_material(Material::create_unshaded());
    _rain->set_z_index(RAIN_Z);
    // Drops live in world space, so those already falling stay where they are when the emitter is
    // moved with the camera.
    _rain->set_local_coords(false);
    _rain->set_emitting(false);

    _splash = add<Particles>();
    _splash->set_name("Respingos");
    _splash->set_amount(drops / 3);
    _splash->set_lifetime(0.25f);
    _splash->set_speed(0.0f, 0.0f);
    _splash->set_gravity({0, 0});
    _splash->set_quad_size({3, 1});
    _splash->set_scale_range(1.0f, 2.0f);
    _splash->set_color_ramp({{0.0f, {0.85f, 0.9f, 1.0f, 0.6f}}, {1.0f, {0.85f, 0.9f, 1.0f, 0.0f}}});
    _splash->set_material(Material::create_unshaded());
    _splash->set_z_index(SPLASH_Z);
    _splash->set_local_coords(false);
    _splash->set_emitting(false);

    _flash = add<Node2D>();
    _flash->set_name("Relampago");
    _flash->set_z_index(FLASH_Z);
    _flash->set_material(Material::create_unshaded());
    // The rectangle is computed at draw time from the current view, so the flash covers the screen
    // wherever the camera stands. Nothing is drawn at zero alpha or without a camera.
    _flash->set_draw_callback([this](CanvasItem& item) {
        if (_flash_alpha <= 0.0f) return;
        const Rect2 v = view_rect();
        if (v.size.x <= 0 || v.size.y <= 0) return;
        Color c = FLASH_COLOR;
        c.a = _flash_alpha;
        item.draw_rect(v, c);
    });
}

Camera2D* Atmosphere::_cam() const {
    return _camera_life.expired() ? nullptr : _camera;
}

Rect2 Atmosphere::view_rect() const {
    Camera2D* cam = _cam();
    if (!cam) return {};
    const Vec2 z = cam->zoom();
    const Vec2 vp = Camera2D::viewport_size();
    // A larger zoom shows less world: a 1280 x 720 viewport at zoom 2 gives half extents of 320 x
    // 180. The small floor prevents division by zero.
    const Vec2 half{vp.x / std::max(z.x, 0.0001f) / 2.0f, vp.y / std::max(z.y, 0.0001f) / 2.0f};
    return Rect2(cam->screen_center() - half, half * 2.0f);
}

void Atmosphere::pin_from_environment() {
    const char* raw = std::getenv("VELDRUN_SKY");
    if (!raw || !*raw) return;
    const std::string value = raw;
    const size_t comma = value.find(',');
    const std::string when = value.substr(0, comma);
    const std::string what = comma == std::string::npos ? std::string() : value.substr(comma + 1);
    char* end = nullptr;
    const double f = std::strtod(when.c_str(), &end);
    const bool known =
        what.empty() || what == "clear" || what == "rain" || what == "storm" || what == "fog";
    // The number must use up the whole text before the comma, so "0.8x" is refused. Both parts are
    // checked before either is stored, so a bad weather name also discards a good fraction.
    if (when.empty() || end != when.c_str() + when.size() || !std::isfinite(f) || f < 0.0 ||
        f >= 1.0 || !known) {
        Log::warn("VELDRUN_SKY \"" + value +
                  "\" is not FRACTION[,clear|rain|storm|fog] with 0 <= FRACTION < 1; the sky "
                  "follows the clock");
        return;
    }
    force_time = f;
    // "clear" is stored as the empty string, the published form of clear weather. With no weather
    // given, as in "0.5", the pick stays with the clock.
    if (!what.empty()) force_weather = what == "clear" ? std::string() : what;
}

double Atmosphere::day_fraction() const {
    if (force_time >= 0.0) return force_time;
    const int64_t cycle_ms = std::max<int64_t>(1, std::llround(_cycle_s * 1000.0));
    // The time since the current cycle began: with a cycle of 7,200,000 ms, a clock at 9,000,000
    // ms leaves 1,800,000 ms, a fraction of 0.25.
    const int64_t in = Clock::wall_ms() - floor_div(Clock::wall_ms(), cycle_ms) * cycle_ms;
    return double(in) / double(cycle_ms);
}

Color Atmosphere::sky_color(double f) const {
    for (size_t i = 1; i < _stops.size(); ++i) {
        // Finds the first stop at or after the fraction and blends from the one before it. With
        // stops at 0 and 0.5, a fraction of 0.25 mixes them half and half. Before the first stop
        // the clamp holds its colour; past the last, the loop ends and the last colour is used.
        if (_stops[i].f < f) continue;
        const Stop& a = _stops[i - 1];
        const Stop& b = _stops[i];
        const double t = std::clamp((f - a.f) / std::max(b.f - a.f, 0.0001), 0.0, 1.0);
        return Color(float(a.color.r + (b.color.r - a.color.r) * t),
                     float(a.color.g + (b.color.g - a.color.g) * t),
                     float(a.color.b + (b.color.b - a.color.b) * t));
    }
    const Color last = _stops.back().color;
    return Color(last.r, last.g, last.b);
}

std::string Atmosphere::pick_weather() const {
    if (force_weather != "-") return force_weather;
    if (!_map) return "";
    const Json& chances =
        jobj(jobj(jobj(GameData::instance().atmosphere, "weather"), "by_biome"), _map->biome);
    if (chances.empty()) return "";
    const int64_t block_ms = std::max<int64_t>(1, std::llround(_block_s * 1000.0));
    const int64_t block = floor_div(Clock::wall_ms(), block_ms);
    // Biome and block number are the only input to the roll, so the weather holds for a whole
    // block and maps of one biome share it. Changing this text changes the weather everyone sees.
    const std::string key = _map->biome + ":" + std::to_string(block);
    double roll = double(StringHash::of(key) % 1000) / 1000.0;
    for (const char* kind : {"storm", "rain", "fog"}) {
        // Each chance takes its own slice of 0 to 1, in the order of the list. With storm 0.1 and
        // rain 0.3, a roll of 0.25 drops to 0.15 and then to -0.15, which gives rain. Whatever the
        // chances leave over is clear.
        roll -= finite_or(jget(chances, kind), 0.0);
        if (roll < 0.0) return kind;
    }
    return "";
}

void Atmosphere::_apply_weather(const std::string& w) {
    weather = w;
    if (!_weather_setup) return;
    const bool wet = w == "rain" || w == "storm";
    if (_rain) _rain->set_emitting(wet);
    if (_splash) _splash->set_emitting(wet);
    // Clouds are built only when fog starts and none exist, one for every 70 tiles: a 70 x 50 map
    // asks for 50.
    if (w == "fog" && !_fog && fog_maker && _map) {
        auto clouds =
            fog_maker(_map->width, _map->height,
                      std::max(0, _map->width) * std::max(0, _map->height) / 70, FOG_CLOUD_COLOR);
        if (clouds) _fog = add_child(std::move(clouds));
    } else if (w != "fog" && _fog) {
        _fog->queue_free();
        // Clearing the pointer along with the deferred free lets the next fog build new clouds and
        // keeps the old node from being touched again.
        _fog = nullptr;
    }
}

void Atmosphere::_set_sun(double f) const {
    if (!_outdoor) {
        SoftShadow::set_sun({0.0f, 1.0f}, 1.0f, 0.34f);
    } else if (f < DAY_END) {
        // Runs from -1 at the start of the cycle to 1 at DAY_END and is 0 at 0.275. The sun vector
        // thus swings across from x = -7 to 7, and the second value falls from 1.9 to 1.0 at the
        // middle and rises again.
        const double side = -1.0 + 2.0 * f / DAY_END;
        SoftShadow::set_sun({float(side * 7.0), 1.5f}, float(1.0 + 0.9 * std::abs(side)),
                            float(0.4 * (1.0 - 0.6 * darkness)));
    } else {
        SoftShadow::set_sun({2.0f, 1.0f}, 1.15f, 0.2f);
    }
}

void Atmosphere::_sky_update(bool force_change) {
    if (!_outdoor) {
        _set_sun(0.0);
        return;
    }
    const double f = day_fraction();
    const Color sky = sky_color(f);
    // Maps brightness to darkness: at the reference it is 0, at 0.42 or below it is 1. With a
    // reference of 0.92, a sky of 0.67 gives 1 - 0.25 / 0.5 = 0.5. The floor of 0.01 keeps the
    // divisor positive when the reference is itself dark.
    darkness = std::clamp(1.0 - (brightness(sky) - 0.42) / std::max(_ref - 0.42, 0.01), 0.0, 1.0);

    const std::string w = SceneFx::level() == SceneFx::OFF ? std::string() : pick_weather();
    // Applied only on a change, as this runs every frame. It must come before the tint and halos
    // below, which read the published weather.
    if (force_change || w != weather) _apply_weather(w);

    Color tint = sky;
    if (weather == "rain" || weather == "storm") tint = tint * RAIN_TINT;
    if (weather == "fog") tint = tint * FOG_TINT;
    tint.a = 1.0f;
    if (_tint) _tint->set_color(tint);

    const float halo_a = float(darkness * (weather.empty() ? 0.42 : 0.5));
    for (Sprite* s : _halo_sprites) {
        Color c = HALO_COLOR;
        c.a = halo_a;
        s->set_modulate(c);
    }
    if (_camera_light) _camera_light->set_energy(float(darkness * 0.9));
    // Comes after darkness is set, because the daytime shadow strength is reduced by it.
    _set_sun(f);
}

void Atmosphere::_lightning(double delta) {
    if (!_flash) return;
    if (weather == "storm") {
        // The countdown moves only during storms and starts at zero, so the first storm flashes on
        // its first step.
        _flash_left -= delta;
        if (_flash_left <= 0.0) {
            _flash_left = Random::shared().range(_flash_min, _flash_max);
            _flash_alpha = 0.55f;
            // Each flash queues its own clap 0.4 to 2 seconds later, so several can be pending;
            // process counts them down.
            _thunder.push_back(Random::shared().range(0.4, 2.0));
            _flash->queue_redraw();
        }
    }
    // Outside the storm test, so that a flash still fades if the storm ends in the middle of it.
    // From 0.55 at 2.2 a second it is gone in a quarter of a second.
    if (_flash_alpha > 0.0f) {
        _flash_alpha = std::max(0.0f, _flash_alpha - float(2.2 * delta));
        _flash->queue_redraw();
    }
}

void Atmosphere::_lamps_step(double delta, Vec2 centre) {
    if (_lamps.empty()) return;
    const double t = double(Clock::ticks_ms()) / 1000.0;
    for (size_t i = 0; i < _lamps.size(); ++i) {
        if (!_lamps[i]->is_enabled()) continue;
        // Flickers between 0.67 and 0.83 of the darkness; adding the index shifts each lamp's
        // phase so they do not pulse together.
        _lamps[i]->set_energy(float(darkness * (0.75 + 0.08 * std::sin(5.0 * t + double(i)))));
    }
    _lamp_left -= delta;
    if (_lamp_left > 0.0) return;
    _lamp_left = LAMP_PICK_S;

    const Vec2i here{int(std::floor(centre.x / TILE)), int(std::floor(centre.y / TILE))};
    std::vector<std::pair<double, Vec2i>> near;
    // In near daylight the list stays empty, which makes the loop below turn every lamp off.
    if (darkness > 0.05) {
        for (Vec2i s : _spots) {
            const double d = std::hypot(double(s.x - here.x), double(s.y - here.y));
            if (d <= LAMP_REACH_TILES) near.emplace_back(d, s);
        }
        // Nearest first; the stable sort keeps equally distant spots in map order, so lamps do not
        // swap places between picks.
        std::stable_sort(near.begin(), near.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    for (size_t i = 0; i < _lamps.size(); ++i) {
        Light2D* l = _lamps[i];
        if (i < near.size()) {
            const Vec2i c = near[i].second;
            l->set_position({float(c.x * TILE + TILE / 2), float(c.y * TILE + TILE / 2)});
            if (!l->is_enabled()) {
                l->set_enabled(true);
                // The flicker loop above skipped this lamp while it was off, so its energy is set
                // here; otherwise it would show a stale value until the next frame.
                l->set_energy(float(darkness * (0.75 + 0.08 * std::sin(5.0 * t + double(i)))));
            }
        } else {
            l->set_enabled(false);
        }
    }
}

void Atmosphere::process(double delta) {
    // Claps are counted down before the camera test below, so thunder already on its way is heard
    // even when the camera is gone.
    for (auto it = _thunder.begin(); it != _thunder.end();) {
        *it -= delta;
        if (*it > 0.0) {
            ++it;
            continue;
        }
        it = _thunder.erase(it);
        const int n = 1 + int(Random::shared().index(3));
        Ambience::one_shot("trovao_" + std::to_string(n), 0.9);
    }

    _sky_update(false);
    Camera2D* cam = _cam();
    if (_camera_light) _camera_light->set_enabled(cam != nullptr);
    // What follows is placed around the view. Without a camera the lightning timer, the lamps and
    // the background loops stand still, while the sky above keeps up to date.
    if (!cam) return;
    const Rect2 v = view_rect();
    const Vec2 centre = v.position + v.size * 0.5f;
    const Vec2 half = v.size * 0.5f;
    if (_rain && _rain->is_emitting()) {
        // Drops are born above the top edge, and over 120 px more on each side, because they fall
        // at a slant and would otherwise leave a bare strip at the edge.
        _rain->set_position({centre.x, v.position.y - 40.0f});
        _rain->set_emission_extents({half.x + 120.0f, 30.0f});
        _splash->set_position(centre);
        _splash->set_emission_extents(half);
    }
    _lightning(delta);
    if (_camera_light) _camera_light->set_position(centre);
    _lamps_step(delta, centre);
    if (_mixer) _mixer->step(delta, centre, darkness, weather);
}

void Atmosphere::exit_tree() {
    // A clap still on its way when the zone goes is dropped.
    _thunder.clear();
    if (_mixer) _mixer->stop();
    // Reset here as well as in the destructor, since the node can leave the tree before it is
    // destroyed and other code reads these values meanwhile.
    darkness = 0.0;
    weather.clear();
    outdoor = false;
}
