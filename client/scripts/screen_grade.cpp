/*
 * Picks one grade from the atmosphere table and copies its values into a material when the node is
 * created, so the table is not consulted again while drawing. From then on process asks for a
 * redraw each frame, and draw covers the camera's current view with a white rectangle that carries
 * the shader.
 */
#include "client/scripts/screen_grade.h"

#include <algorithm>
#include <cmath>

#include "client/core/game_data.h"
#include "client/scripts/scene_fx.h"
#include "client/scripts/zone_map.h"
#include "engine/io/json.h"
#include "engine/render/material.h"
#include "engine/scene/camera_2d.h"

namespace {

float real_or(const Json& grade, const char* key, float def) {
    const Json& v = jget(grade, key);
    if (!v.is_number()) return def;
    const double d = v.get<double>();
    // A shader parameter far out of range only makes a broken picture.
    return std::isfinite(d) ? float(std::clamp(d, -16.0, 16.0)) : def;
}

}  // namespace

ScreenGrade::ScreenGrade() : Node2D() {
    set_name("CorDoLugar");
    set_z_index(Z);
}

std::unique_ptr<ScreenGrade> ScreenGrade::create(std::shared_ptr<ZoneMap> map,
                                                 const std::string& band) {
    if (!map) return nullptr;
    const int level = SceneFx::level();
    if (level == SceneFx::OFF) return nullptr;
    const Json& grading = jobj(GameData::instance().atmosphere, "grading");

    // The final matching prefix in the file's order wins.
    const Json* grade = nullptr;
    const Json& zones = jobj(grading, "zones");
    for (auto it = zones.begin(); it != zones.end(); ++it) {
        if (map->id.compare(0, it.key().size(), it.key()) == 0) grade = &it.value();
    }
    // An empty zone entry counts as no match, so the search goes on to the biome.
    if (!grade || !grade->is_object() || grade->empty()) {
        const Json& biomes = jobj(grading, "biomes");
        // A listed biome settles the choice even if its entry is empty: the band is then not tried
        // and no grade is made.
        if (jhas(biomes, map->biome))
            grade = &jget(biomes, map->biome);
        else
            grade = &jget(jobj(grading, "bands"), band);
    }
    if (!grade->is_object() || grade->empty()) return nullptr;

    auto node = std::make_unique<ScreenGrade>();
    auto mat = Material::create(SHADER);
    const Json& tint = jget(*grade, "tint");
    Color c = tint.is_string() ? Color::from_hex(tint.get<std::string>()) : Color(1, 1, 1);
    // Any alpha carried by the hex string is dropped, so the tint is always opaque.
    c.a = 1.0f;
    mat->set_param("tint", c);
    mat->set_param("sat", real_or(*grade, "sat", 1.0f));
    mat->set_param("contrast", real_or(*grade, "contrast", 1.0f));
    mat->set_param("vignette", real_or(*grade, "vignette", 0.0f));
    mat->set_param("haze", level == SceneFx::HIGH ? real_or(*grade, "haze", 0.0f) : 0.0f);
    node->set_material(mat);
    return node;
}

Rect2 ScreenGrade::cover_rect() {
    Camera2D* cam = Camera2D::current();
    if (!cam) return {};
    const Vec2 z = cam->zoom();
    const Vec2 vp = Camera2D::viewport_size();
    // A 1280-wide viewport at zoom 2 shows 640 world units, so half is 320 + 8 = 328; the lower
    // bound keeps a zoom of 0 from dividing by zero.
    const Vec2 half{vp.x / std::max(z.x, 0.0001f) / 2.0f + MARGIN,
                    vp.y / std::max(z.y, 0.0001f) / 2.0f + MARGIN};
    return Rect2(cam->screen_center() - half, half * 2.0f);
}

void ScreenGrade::process(double) {
    queue_redraw();
}

void ScreenGrade::draw() {
    const Rect2 r = cover_rect();
    if (r.has_area()) draw_rect(r, Color(1, 1, 1, 1));
}
