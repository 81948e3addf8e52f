/*
 * Fills a zone with drifting particles, animated strips on map cells, flames and, in the dark, a
 * few flickering lights. create() builds all of it once, scaled to the effect level; strips and
 * flames then stay where they were put. process() keeps the particle areas over the camera's view
 * and lends the small pool of lights to the glows nearest its centre. Strips and flames draw on
 * one shared sprite budget, and both hang under _holder, which must exist before _sprite() is
 * called.
 */
#include "client/scripts/ambient_fx.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "client/core/game_data.h"
#include "client/scripts/scene_fx.h"
#include "client/scripts/zone_map.h"
#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"
#include "engine/scene/camera_2d.h"
#include "engine/scene/light_2d.h"
#include "engine/scene/particles.h"
#include "engine/scene/sprite.h"

namespace {

// substr stops at the end of s, so a string shorter than the prefix simply compares unequal.
bool starts_with(std::string_view s, std::string_view p) {
    return s.substr(0, p.size()) == p;
}

// Opacity 0 at birth, the colour's own from 15 % to 75 % of the life, 0 again at the end.
std::vector<Particles::RampPoint> fade(Color c) {
    Color clear = c;
    clear.a = 0.0f;
    return {{0.0f, clear}, {0.15f, c}, {0.75f, c}, {1.0f, clear}};
}

// Frames are square and lie side by side, so a 128 x 16 strip has 8. The result is at least 1,
// also for a strip narrower than it is high.
int frames_of(const Texture& t) {
    return std::max(1, t.height() > 0 ? t.width() / t.height() : 1);
}

}  // namespace

AmbientFx::AmbientFx() : Node2D() {
    set_name("Ambiente");
    set_z_index(Z);
}

// The zone id is tested before the biome, so a special zone keeps its look whatever its biome
// says. The band matters only for leaves, and a zone that matches nothing gets no particle field.
std::string AmbientFx::preset_for(std::string_view zone_id, std::string_view biome,
                                  std::string_view band) {
    if (starts_with(zone_id, "sheol") || zone_id == "dead_land") return "inferno";
    if (starts_with(zone_id, "rift_vermelho")) return "embers";
    if (biome == "deserto") return "sand";
    if (biome == "esgoto") return "drips";
    if (starts_with(biome, "caverna")) return "dust";
    if ((band == "verde" || band == "amarela") &&
        (biome == "campo" || biome == "floresta" || biome == "cidade" || biome == "litoral" ||
         biome == "pedreira"))
        return "leaves";
    return "";
}

std::vector<Vec2i> AmbientFx::sand_grid(int width, int height, double mult) {
    std::vector<Vec2i> cells;
    // The spacing grows as the effects shrink: 14 cells at mult 1, 35 at 0.4. The tiny addend
    // keeps a quotient just under a whole number from being cut to the one below.
    const int step = std::max(1, int(14.0 / mult + 1e-9));
    for (int y = 4; y < height - 4; y += step) {
        // Every second row starts half a step further in, which staggers the grid: at step 14, row
        // 4 starts at x 4 and row 18 at x 11. Four cells along each map edge stay free.
        for (int x = 4 + ((y / step) % 2) * (step / 2); x < width - 4; x += step)
            cells.push_back({x, y});
    }
    return cells;
}

std::unique_ptr<AmbientFx> AmbientFx::create(std::shared_ptr<ZoneMap> map, const std::string& band,
                                             bool dark, std::shared_ptr<Texture> light_texture) {
    auto fx = std::make_unique<AmbientFx>();
    const int level = SceneFx::level();
    // Gives back an empty node rather than null, so the caller can add it to the tree either way;
    // process() finds no fields or lights in it.
    if (!map || level == SceneFx::OFF) return fx;
    const double mult = level == SceneFx::HIGH ? 1.0 : 0.4;
    // Cuts off the fraction: 36 particles become 14 at mult 0.4.
    auto count = [mult](int high) { return int(double(high) * mult + 1e-9); };

    const std::string preset = preset_for(map->id, map->biome, band);
    if (preset == "inferno") {
        fx->_field("embers", count(36));
        fx->_field("ash", count(46));
    } else if (preset == "embers") {
        fx->_field("embers", count(22));
    } else if (preset == "sand") {
        fx->_field("sand", count(55));
    } else if (preset == "leaves") {
        fx->_field("leaves", std::max(3, count(10)));
    } else if (preset == "drips") {
        fx->_field("drips", count(14));
    } else if (preset == "dust") {
        fx->_field("dust", count(22));
    }

    fx->_add_strips(*map, mult);

    // The lights are made once, switched off and at zero energy; process() places them and turns
    // them on. The glows are copied because the map itself is not kept.
    if (dark && light_texture) {
        fx->_glows = map->glows;
        const int n = level == SceneFx::HIGH ? 6 : 3;
        for (int i = 0; i < n; ++i) {
            auto* l = fx->add<Light2D>();
            l->set_name("Brasa" + std::to_string(i));
            l->set_texture(light_texture);
            l->set_texture_scale(float(LIGHT_RADIUS_TILES * TILE / 256.0));
            l->set_color({1.0f, 0.55f, 0.25f, 1.0f});
            l->set_energy(0.0f);
            l->set_enabled(false);
            fx->_lights.push_back(l);
        }
    }
    return fx;
}

Particles* AmbientFx::_field(const std::string& kind, int count) {
    // Callers must allow for null: a count below 1 creates no emitter.
    if (count < 1) return nullptr;
    auto* p = add<Particles>();
    p->set_name("Particulas_" + kind);
    p->set_amount(count);
    // Particles live in world space, so those already in flight do not slide along when process()
    // moves the emitter with the camera.
    p->set_local_coords(false);
    p->set_texture_filter(TextureFilter::NEAREST);
    // These neutral values hold for each kind that does not override them below.
    p->set_angular_speed(0, 0);
    p->set_scale_range(1, 1);
    p->set_gravity({0, 0});
    if (kind == "embers") {
        p->set_quad_size({1, 1});
        p->set_lifetime(4.0f);
        p->set_direction({0, -1});
        p->set_spread(30);
        p->set_gravity({4, -10});
        p->set_speed(8, 24);
        p->set_scale_range(1, 2);
        p->set_color_ramp(fade({1.0f, 0.55f, 0.15f, 1.0f}));
        // Additive blending brightens what lies behind, so embers seem to glow.
        p->set_material(Material::create_unshaded(BlendMode::ADD));
    } else if (kind == "ash") {
        p->set_quad_size({2, 2});
        p->set_lifetime(7.0f);
        p->set_direction({0.3f, 1});
        p->set_spread(20);
        p->set_gravity({5, 6});
        p->set_speed(4, 10);
        p->set_angular_speed(-60, 60);
        p->set_color_ramp(fade({0.62f, 0.58f, 0.55f, 0.75f}));
        p->set_material(Material::create_unshaded());
    } else if (kind == "sand") {
        p->set_quad_size({4, 1});
        p->set_lifetime(2.2f);
        p->set_direction({1, 0.08f});
        p->set_spread(6);
        p->set_speed(70, 130);
        p->set_scale_range(1, 2);
        p->set_color_ramp(fade({0.86f, 0.66f, 0.42f, 0.5f}));
    } else if (kind == "leaves") {
        p->set_quad_size({3, 2});
        p->set_lifetime(8.0f);
        p->set_direction({1, 0.35f});
        p->set_spread(25);
        p->set_gravity({6, 9});
        p->set_speed(12, 28);
        p->set_scale_range(1, 1.5f);
        p->set_angular_speed(40, 140);
        // Leaves have no colour ramp, so unlike the other kinds they do not fade in and out; each
        // starts in a colour between green and brown.
        p->set_initial_color_range({0.42f, 0.6f, 0.22f, 1.0f}, {0.72f, 0.5f, 0.2f, 1.0f});
    } else if (kind == "drips") {
        p->set_quad_size({1, 3});
        p->set_lifetime(1.1f);
        p->set_direction({0, 1});
        p->set_spread(0);
        p->set_gravity({0, 280});
        p->set_speed(0, 10);
        p->set_color_ramp(fade({0.7f, 0.85f, 0.95f, 0.7f}));
    } else {  // dust
        p->set_quad_size({1, 1});
        p->set_lifetime(9.0f);
        p->set_direction({0.2f, -1});
        p->set_spread(180);
        p->set_gravity({0, -1});
        p->set_speed(2, 6);
        p->set_color_ramp(fade({0.85f, 0.8f, 0.65f, 0.35f}));
    }
    // The area is already full on the first frame.
    p->set_preprocess(p->lifetime());
    p->set_emitting(true);
    _fields.push_back(p);
    return p;
}

// Returns null once MAX_SPRITES have been handed out, and callers then stop placing. The counter
// moves past the limit on the first refusal, so the warning is logged only once however many calls
// follow.
Sprite* AmbientFx::_sprite(std::shared_ptr<Texture> tex, int frames) {
    if (_sprites >= MAX_SPRITES) {
        if (_sprites == MAX_SPRITES)
            Log::warn("AmbientFx: too many ambient spots on the map, the rest are left out");
        ++_sprites;
        return nullptr;
    }
    ++_sprites;
    auto* s = _holder->add<Sprite>(std::move(tex));
    s->set_frames(frames);
    s->set_frame(0);
    s->set_texture_filter(TextureFilter::NEAREST);
    return s;
}

void AmbientFx::_add_strips(const ZoneMap& map, double mult) {
    // A copy, because the desert adds its generated sand cells and the shared map must stay
    // unchanged.
    std::map<std::string, std::vector<Vec2i>> spots = map.ambient;
    if (map.biome == "deserto") spots["areia"] = sand_grid(map.width, map.height, mult);
    _holder = add<Node2D>();
    _holder->set_name("EfeitosDesenhados");

    for (const auto& [kind, cells] : spots) {
        const Strip* strip = nullptr;
        for (const Strip& s : STRIPS)
            if (s.kind == kind) strip = &s;
        if (!strip || cells.empty()) continue;
        auto tex = GameData::instance().art("fx", "amb_" + kind + ".png");
        if (!tex) continue;
        const int frames = frames_of(*tex);
        // One material serves all sprites of a kind.
        auto mat = Material::create("anim_strip");
        mat->set_param("frames", float(frames));
        mat->set_param("fps", strip->fps);
        if (strip->lit) {
            // Works on a duplicate so that the shader change does not reach the material that
            // create() returned.
            mat = mat->duplicate();
            mat->set_shader("anim_strip_lit");
        }
        for (Vec2i c : cells) {
            Sprite* s = _sprite(tex, frames);
            // Ends this kind only; the next kinds each ask once more and are refused too.
            if (!s) break;
            s->set_material(mat);
            s->set_modulate({1, 1, 1, strip->alpha});
            s->set_position(Vec2{float(c.x * TILE), float(c.y * TILE)} + strip->offset);
        }
    }
    _add_flames(map);
}

// Loads each of the two flame pictures at most once per call. A failed load is remembered as well,
// so its flames are skipped without asking for the art again.
void AmbientFx::_add_flames(const ZoneMap& map) {
    std::map<std::string, std::pair<std::shared_ptr<Texture>, std::shared_ptr<Material>>> kinds;
    for (const ZoneMap::Flame& f : map.flames) {
        const bool big = f.size >= 12;
        const std::string name = big ? "chama_fogueira" : "chama_pequena";
        auto it = kinds.find(name);
        if (it == kinds.end()) {
            auto tex = GameData::instance().art("fx", "amb_" + name + ".png");
            std::shared_ptr<Material> mat;
            if (tex) {
                mat = Material::create("anim_strip_lit");
                mat->set_param("frames", float(frames_of(*tex)));
                mat->set_param("fps", 12.0f);
            }
            it = kinds.emplace(name, std::make_pair(tex, mat)).first;
        }
        const auto& [tex, mat] = it->second;
        if (!tex) continue;
        const int frames = frames_of(*tex);
        Sprite* s = _sprite(tex, frames);
        if (!s) break;
        s->set_material(mat);
        // The divisor is the size drawn at scale 1: a big flame of 16 gets 16 / 20 = 0.8, a small
        // one of 4 would get 0.44 and is held at 0.55.
        const float scale = std::clamp(float(f.size) / (big ? 20.0f : 9.0f), 0.55f, 1.3f);
        s->set_scale({scale, scale});
        // Lifts the sprite by 35 % of its scaled height: 11.2 px for a 40 px picture at scale 0.8.
        s->set_position(f.point - Vec2{0.0f, 0.35f * float(tex->height()) * scale});
    }
}

void AmbientFx::process(double delta) {
    Camera2D* cam = Camera2D::current();
    if (!cam) return;
    const Vec2 centre = cam->screen_center();
    const Vec2 z = cam->zoom();
    const Vec2 vp = Camera2D::viewport_size();
    // Half the visible world plus a margin: a viewport 640 wide at zoom 2 gives 160 + MARGIN. The
    // lower bound on zoom prevents a division by zero.
    const Vec2 half{vp.x / std::max(z.x, 0.0001f) / 2.0f + MARGIN,
                    vp.y / std::max(z.y, 0.0001f) / 2.0f + MARGIN};
    for (Particles* p : _fields) {
        p->set_position(centre);
        p->set_emission_extents(half);
    }
    if (_lights.empty()) return;

    const double t = double(Clock::ticks_ms()) / 1000.0;
    auto flicker = [t](size_t i) {
        // Two sines of different speed keep the energy between 0.62 and 1.18 without an obvious
        // beat, and the index shifts the phase so that the lights do not pulse together.
        return float(0.9 + 0.18 * std::sin(7.0 * t + 1.7 * double(i)) +
                     0.1 * std::sin(12.3 * t + double(i)));
    };
    for (size_t i = 0; i < _lights.size(); ++i)
        if (_lights[i]->is_enabled()) _lights[i]->set_energy(flicker(i));

    // The flicker above runs on every frame, but choosing glows walks the whole list and so waits
    // for this timer.
    _light_left -= delta;
    if (_light_left > 0.0) return;
    _light_left = LIGHT_PICK_S;
    // floor rather than a plain cast, which would round -0.3 up to tile 0 instead of down to -1.
    const Vec2i here{int(std::floor(centre.x / TILE)), int(std::floor(centre.y / TILE))};
    std::vector<std::pair<double, Vec2i>> near;
    for (Vec2i g : _glows) {
        const double d = std::hypot(double(g.x - here.x), double(g.y - here.y));
        if (d <= LIGHT_REACH_TILES) near.emplace_back(d, g);
    }
    // Only the distance is compared; being stable, the sort keeps equally distant glows in map
    // order, so they do not trade lights between picks.
    std::stable_sort(near.begin(), near.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < _lights.size(); ++i) {
        Light2D* l = _lights[i];
        if (i < near.size()) {
            const Vec2i c = near[i].second;
            l->set_position({float(c.x * TILE + TILE / 2), float(c.y * TILE + TILE / 2)});
            if (!l->is_enabled()) {
                l->set_enabled(true);
                // The flicker loop passed over this light while it was off, so without this it
                // would show its old energy for a frame.
                l->set_energy(flicker(i));
            }
        } else {
            // Fewer glows in reach than lights: the surplus goes dark.
            l->set_enabled(false);
        }
    }
}
