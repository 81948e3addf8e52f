/*
 * Draws shadows from one generated ellipse, placed by a sun held in static state. set_sun only
 * stores values; each shadow reads them again in process, so a change shows without notifying the
 * nodes. rect_at holds the placement rule, and update turns its rectangle into the sprite's
 * position and scale.
 */
#include "client/scripts/soft_shadow.h"

#include <algorithm>
#include <cmath>

#include "client/scripts/scene_fx.h"
#include "engine/render/texture.h"

namespace {

// A finite value, else the fallback: the sun comes from tables and day-cycle sums.
float finite_or(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}

}  // namespace

Image SoftShadow::shadow_image() {
    Image img(TEX_W, TEX_H);
    const float hw = TEX_W / 2.0f;
    const float hh = TEX_H / 2.0f;
    for (int y = 0; y < TEX_H; ++y) {
        for (int x = 0; x < TEX_W; ++x) {
            const float dx = (x + 0.5f - hw) / hw;
            const float dy = (y + 0.5f - hh) / hh;
            const float d = std::sqrt(dx * dx + dy * dy);
            // Solid up to d = 0.45, fading to nothing at the rim. At d = 0.7 this gives about
            // 0.55, which the next line rounds to 0.5.
            float a = std::clamp((1.0f - d) / 0.55f, 0.0f, 1.0f);
            a = std::floor(a * 4.0f + 0.5f) / 4.0f;
            img.set_pixel(x, y, Color(0.06f, 0.05f, 0.08f, a));
        }
    }
    return img;
}

const std::shared_ptr<Texture>& SoftShadow::shadow_texture() {
    static const std::shared_ptr<Texture> tex = Texture::create(shadow_image());
    return tex;
}

void SoftShadow::set_sun(Vec2 shift, float stretch, float alpha) {
    // Each component falls back on its own, so one bad value does not discard the other.
    _sun_shift = Vec2(finite_or(shift.x, START_SHIFT.x), finite_or(shift.y, START_SHIFT.y));
    _sun_stretch = finite_or(stretch, START_STRETCH);
    _sun_alpha = finite_or(alpha, NEUTRAL_ALPHA);
}

Rect2 SoftShadow::rect_at(Vec2 foot, float width) {
    const float w = width * _sun_stretch;
    const float h = width * 0.44f;
    // The shift grows with the width: a shift of 1 moves a 16-wide shadow by 0.5 and a 32-wide one
    // by 1.
    const Vec2 shift = _sun_shift * (width / 16.0f) * 0.5f;
    return Rect2(foot + shift - Vec2(w / 2.0f, h / 2.0f), Vec2(w, h));
}

SoftShadow* SoftShadow::attach(Node* node, float width, float foot_y) {
    if (!node || SceneFx::level() == SceneFx::OFF) return nullptr;
    auto* s = node->add<SoftShadow>(width, foot_y);
    node->move_child(s, 0);
    s->update();
    return s;
}

SoftShadow::SoftShadow(float width, float foot_y)
    : _width(finite_or(width, 16.0f)), _foot_y(finite_or(foot_y, 0.0f)) {
    set_name("Sombra");
    // rect_at gives a top-left corner, so the sprite must not be centred on its position.
    set_centered(false);
    set_texture(shadow_texture());
}

void SoftShadow::update() {
    const Rect2 r = rect_at(Vec2(0.0f, _foot_y), _width);
    set_position(Vec2(std::round(r.position.x), std::round(r.position.y)));
    set_scale(r.size / Vec2(static_cast<float>(TEX_W), static_cast<float>(TEX_H)));
    // The strength is relative to neutral: a sun alpha of 0.17 gives 0.17 / 0.34 = 0.5.
    set_self_modulate(Color(1, 1, 1, _sun_alpha / NEUTRAL_ALPHA));
}

void SoftShadow::process(double) {
    update();
}
