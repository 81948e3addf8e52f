/*
 * Builds a zone's tints, clouds, sky, glows and atmosphere as nodes under a host, and later
 * resizes only the light that the camera carries. Control enters through apply, which stores the
 * map, band and camera first because the helpers read them from the members. A dark map goes on to
 * the carried light and the glows, while other maps stop after ambient effects and atmosphere. The
 * nodes belong to the host or the camera, so the raw pointers kept here are borrowed. update
 * relies on apply having made the carried light and otherwise does nothing.
 */
#include "client/scenes/world/world_light.h"

#include <algorithm>
#include <cmath>

#include "client/core/game_data.h"
#include "client/core/records/profile_record.h"
#include "client/scripts/ambient_fx.h"
#include "client/scripts/atmosphere.h"
#include "client/scripts/gas_clouds.h"
#include "client/scripts/scene_fx.h"
#include "client/scripts/screen_grade.h"
#include "client/scripts/space_backdrop.h"
#include "client/scripts/zone_map.h"
#include "engine/io/json.h"
#include "engine/render/image.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"
#include "engine/scene/camera_2d.h"
#include "engine/scene/canvas_modulate.h"
#include "engine/scene/light_2d.h"
#include "engine/scene/node_2d.h"
#include "engine/scene/sprite.h"

namespace {

constexpr int BIG_LIGHT = 512;
constexpr int SMALL_LIGHT = 256;

Color fog_color(const ZoneMap& map, float alpha) {
    Color c = Color::from_hex(map.fog);
    c.a = alpha;
    return c;
}

// Map sides as the clouds see them: never negative.
int side(int v) {
    return std::max(0, v);
}

std::unique_ptr<Node> make_clouds(int w, int h, int count, Color color) {
    auto clouds = std::make_unique<GasClouds>();
    clouds->setup(w, h, count, color);
    return clouds;
}

}  // namespace

std::shared_ptr<Texture> WorldLight::light_image(int side_px) {
    // The rim keeps the warm colour and drops only its alpha, so the gradient fades in opacity
    // without shifting towards black.
    Color rim = LIGHT_COLOR;
    rim.a = 0.0f;
    return Texture::create(Image::radial_gradient(side_px, LIGHT_COLOR, rim));
}

std::string WorldLight::zone_band(const std::string& zone_id) {
    for (const Json& z : jarr(GameData::instance().world, "zones")) {
        if (jstr(z, "id") == zone_id) return jstr(z, "band");
    }
    return "";
}

// The table's base counts only if it is finite and not negative, else BASE_RADIUS, and it is
// capped at MAX_RADIUS. A held light then works from that base: a result of 40 becomes 32, -1
// becomes 0, and a non-finite one falls back to the base.
double WorldLight::radius_tiles(const ProfileRecord& profile) {
    const Json& base_v = jget(GameData::instance().light, "base_radius");
    double base = base_v.is_number() ? base_v.get<double>() : BASE_RADIUS;
    if (!std::isfinite(base) || base < 0.0) base = BASE_RADIUS;
    base = std::min(base, MAX_RADIUS);
    const WornItem held = profile.light();
    if (!held.present()) return base;
    const double r = held.radius(base);
    return std::isfinite(r) ? std::clamp(r, 0.0, MAX_RADIUS) : base;
}

void WorldLight::apply(Node2D& host, std::shared_ptr<ZoneMap> map, Camera2D* camera,
                       const ProfileRecord& profile) {
    // Cleared before the null check, so a call without a map leaves no pointer to the previous
    // zone's light or tint.
    _cave_light = nullptr;
    _cave_life.reset();
    _tint = nullptr;
    _map = std::move(map);
    _camera = camera;
    if (!_map) return;
    _band = zone_band(_map->id);
    const int w = side(_map->width), h = side(_map->height);
    // Weather fog is the same drifting layer as a map's own fog.
    Atmosphere::fog_maker = make_clouds;

    const bool gas = _map->gas > 0;
    if (gas) {
        _add_tint(host, GAS_TINT);
        auto clouds = std::make_unique<GasClouds>();
        clouds->set_name("GasVenenoso");
        // The product is taken in 64 bits so a large map can't overflow int. A 60 by 50 map gets
        // 3000 / 60 = 50 clouds.
        clouds->setup(w, h, int(int64_t(w) * h / GAS_AREA));
        host.add_child(std::move(clouds));
    }
    if (_map->space) {
        auto sky = std::make_unique<SpaceBackdrop>();
        sky->setup(w, h, _map->fog.empty() ? Color(1, 1, 1, 1) : fog_color(*_map, 1.0f));
        host.add_child(std::move(sky));
    }
    if (!_map->fog.empty()) {
        auto clouds = std::make_unique<GasClouds>();
        clouds->set_name("NevoaDoMapa");
        clouds->setup(w, h, int(int64_t(w) * h / FOG_AREA), fog_color(*_map, FOG_ALPHA));
        host.add_child(std::move(clouds));
    }
    const bool dim = std::isfinite(_map->dim) && _map->dim > 0.0;
    if (dim) {
        // A dim of 0.4 gives 0.6 for red and green and 0.63 for blue, a slightly cold grey. Values
        // above 1 count as 1, which is full black.
        const float v = float(1.0 - std::min(_map->dim, 1.0));
        _add_tint(host, Color(v, v, std::min(1.0f, v * 1.05f), 1.0f));
    }

    if (_map->light != "escura") {
        if (auto fx = AmbientFx::create(_map, _band, false, nullptr)) host.add_child(std::move(fx));
        _add_atmosphere(host, false, gas || dim);
        return;
    }

    _add_tint(host, DARK_TINT);
    auto light = light_image(BIG_LIGHT);
    if (camera) {
        auto* l = camera->add<Light2D>();
        l->set_name("LuzDoJogador");
        l->set_texture(light);
        l->set_color(LIGHT_COLOR);
        l->set_energy(CAVE_ENERGY);
        _cave_light = l;
        // The camera owns the light, so its lifetime is watched and cave_light can tell when the
        // pointer has gone stale. Both must be set before update, which reads them.
        _cave_life = l->lifetime().watch();
        update(profile);
    }
    _add_glows(host, light);
    if (auto fx = AmbientFx::create(_map, _band, true, light)) host.add_child(std::move(fx));
    _add_atmosphere(host, true, true);
}

void WorldLight::_add_tint(Node2D& host, Color color) {
    // Only the first tint of a layer counts, so later ones are folded into it.
    if (_tint) {
        // Multiplying keeps the effect of both tints: gas red 0.9 on a dark map gives 0.9 * 0.015
        // = 0.0135.
        const Color c = _tint->color();
        _tint->set_color(Color(c.r * color.r, c.g * color.g, c.b * color.b, 1.0f));
        return;
    }
    _tint = host.add<CanvasModulate>(Color(color.r, color.g, color.b, 1.0f));
    _tint->set_name("TintaDoMapa");
}

void WorldLight::_add_atmosphere(Node2D& host, bool dark, bool tinted) {
    host.add_child(Atmosphere::create(_map, dark, tinted, light_image(SMALL_LIGHT), _camera));
    if (auto grade = ScreenGrade::create(_map, _band)) host.add_child(std::move(grade));
}

void WorldLight::_add_glows(Node2D& host, const std::shared_ptr<Texture>& light) {
    const bool plain = SceneFx::level() == SceneFx::OFF;
    std::shared_ptr<Material> material;
    if (plain) {
        material = Material::create_unshaded(BlendMode::ADD);
    } else {
        material = Material::create("halo");
        material->set_param("tint", GLOW_TINT);
    }
    auto* holder = host.add<Node2D>("Brilhos");
    holder->set_z_index(1);
    // The texture passed in is 512 px wide, so 256 is its half width and GLOW_TILES is a radius:
    // 3.2 * 32 / 256 = 0.4, or about 102 px from the centre.
    const float k = float(GLOW_TILES * TILE / SMALL_LIGHT);
    for (Vec2i c : _map->glows) {
        auto* s = holder->add<Sprite>(light);
        s->set_material(material);
        if (plain) s->set_modulate(GLOW_TINT);
        s->set_scale({k, k});
        s->set_position({float(c.x * TILE + TILE / 2), float(c.y * TILE + TILE / 2)});
    }
}

Light2D* WorldLight::cave_light() const {
    return _cave_life.expired() ? nullptr : _cave_light;
}

void WorldLight::update(const ProfileRecord& profile) {
    Light2D* l = cave_light();
    if (!l) return;
    // The extra 0.5 reaches from the middle of the character's tile to its edge. SMALL_LIGHT is
    // half the width of the 512 px image: radius 2 gives 2.5 * 32 / 256 = 0.3125, a reach of 80
    // px.
    l->set_texture_scale(float((radius_tiles(profile) + 0.5) * TILE / SMALL_LIGHT));
}
