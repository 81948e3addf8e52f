/*
 * Works out where a texture lands in the control and which part of it is used, then draws it by
 * that result. An empty source rectangle stands for the whole picture and decides which draw call
 * is made. The setters ask for a new minimum size or a redraw according to what they affect.
 */
#include "engine/ui/texture_rect.h"

#include <algorithm>
#include <cmath>

#include "engine/render/texture.h"

TextureRect::TextureRect() {
    set_mouse_filter(MouseFilter::IGNORE);
}

TextureRect::TextureRect(std::shared_ptr<Texture> texture) : TextureRect() {
    set_texture(std::move(texture));
}

void TextureRect::set_texture(std::shared_ptr<Texture> texture) {
    // Compares pointers only, so setting the same texture again costs no layout or redraw.
    if (texture == _texture) return;
    _texture = std::move(texture);
    update_minimum_size();
    queue_redraw();
}

void TextureRect::set_stretch(Stretch s) {
    _stretch = s;
    queue_redraw();
}

void TextureRect::set_ignore_texture_size(bool on) {
    _ignore_size = on;
    update_minimum_size();
}

void TextureRect::set_flip(bool h, bool v) {
    _flip_h = h;
    _flip_v = v;
    queue_redraw();
}

Vec2 TextureRect::_minimum_size() const {
    if (_ignore_size || !_texture) return {};
    return _texture->size();
}

void TextureRect::placement(Rect2& dst, Rect2& src) const {
    src = Rect2();
    const Vec2 s = size();
    const Vec2 t = _texture ? _texture->size() : Vec2{};
    dst = Rect2(Vec2{}, s);
    // An empty or absent picture stops here, before its size is used as a divisor.
    if (t.x <= 0 || t.y <= 0) return;
    switch (_stretch) {
        case Stretch::SCALE:
        case Stretch::TILE:
            break;
        case Stretch::KEEP:
            dst = Rect2(Vec2{}, t);
            break;
        case Stretch::KEEP_CENTERED:
            // Rounded down to whole pixels; a picture larger than the control gets a negative
            // offset and sticks out on both sides.
            dst = Rect2(std::floor((s.x - t.x) * 0.5f), std::floor((s.y - t.y) * 0.5f), t.x, t.y);
            break;
        case Stretch::KEEP_ASPECT:
        case Stretch::KEEP_ASPECT_CENTERED: {
            // The smaller ratio makes both sides fit: a 50x20 picture in a 100x60 control gets k =
            // 2 and is drawn at 100x40, with y = 10 when centred.
            const float k = std::min(s.x / t.x, s.y / t.y);
            const Vec2 d = t * k;
            dst = Rect2(Vec2{}, d);
            if (_stretch == Stretch::KEEP_ASPECT_CENTERED)
                dst.position = {(s.x - d.x) * 0.5f, (s.y - d.y) * 0.5f};
            break;
        }
        case Stretch::KEEP_ASPECT_COVERED: {
            // The whole control is covered; the picture's overflow is cut off equally.
            const float k = std::max(s.x / t.x, s.y / t.y);
            // The larger ratio covers the control: for 50x20 in 100x60, k = 3, so a part about
            // 33.3x20 is taken from x = 8.3. A control without size gives k = 0, and the whole
            // picture is used instead of dividing by it.
            const Vec2 part = k > 0 ? s / k : t;
            src = Rect2((t.x - part.x) * 0.5f, (t.y - part.y) * 0.5f, part.x, part.y);
            break;
        }
    }
}

void TextureRect::draw() {
    if (!_texture) return;
    Rect2 dst, src;
    placement(dst, src);
    if (_stretch == Stretch::TILE) {
        draw_tiled_texture(_texture, dst);
    } else if (src.has_area()) {
        draw_texture_rect_region(_texture, dst, src, Color(), _flip_h, _flip_v);
    } else {
        draw_texture_rect(_texture, dst, Color(), _flip_h, _flip_v);
    }
}
