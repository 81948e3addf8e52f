#include "client/scenes/world/species_icon.h"

#include <algorithm>
#include <utility>

#include "engine/render/texture.h"

SpeciesIcon::SpeciesIcon(std::shared_ptr<Texture> strip, bool sighted)
    : _strip(std::move(strip)), _sighted(sighted) {
    set_name("SpeciesIcon");
    set_mouse_filter(MouseFilter::IGNORE);
    // Creature art is pixel art: smoothing would blur it at this size.
    set_texture_filter(TextureFilter::NEAREST);
}

Rect2 SpeciesIcon::frame() const {
    if (!_strip || _strip->width() <= 0 || _strip->height() <= 0) return {};
    const float h = float(_strip->height());
    return Rect2(0, 0, std::min(h, float(_strip->width())), h);
}

void SpeciesIcon::draw() {
    const Rect2 src = frame();
    if (src.size.x <= 0 || src.size.y <= 0) return;
    const Vec2 box = size();
    const float scale = std::min(box.x / src.size.x, box.y / src.size.y);
    const Vec2 drawn(src.size.x * scale, src.size.y * scale);
    const Vec2 at((box.x - drawn.x) * 0.5f, (box.y - drawn.y) * 0.5f);
    // Black at 80 %: the texture's colours multiplied away, its shape kept.
    draw_texture_rect_region(_strip, Rect2(at, drawn), src, _sighted ? Color() : SILHOUETTE);
}
