/*
 * Shows one cell of a texture's frame grid. The setters store their value and queue a redraw;
 * _source_rect() turns the region, grid and frame into texture pixels, and rect() places a
 * rectangle of the same size in node coordinates for draw().
 */
#include "engine/scene/sprite.h"

#include <algorithm>

void Sprite::set_texture(std::shared_ptr<Texture> texture) {
    _texture = std::move(texture);
    queue_redraw();
}

void Sprite::set_centered(bool on) {
    _centered = on;
    queue_redraw();
}

void Sprite::set_offset(Vec2 offset) {
    _offset = offset;
    queue_redraw();
}

void Sprite::set_flip_h(bool on) {
    _flip_h = on;
    queue_redraw();
}

void Sprite::set_flip_v(bool on) {
    _flip_v = on;
    queue_redraw();
}

void Sprite::set_region(bool enabled, Rect2 rect) {
    _region_enabled = enabled;
    _region = rect;
    queue_redraw();
}

void Sprite::set_frames(int hframes, int vframes) {
    _hframes = std::clamp(hframes, 1, 4096);
    _vframes = std::clamp(vframes, 1, 4096);
    // Keeps the frame inside the new grid: frame 7 of 4 x 2 becomes 3 in 2 x 2.
    _frame = std::clamp(_frame, 0, _hframes * _vframes - 1);
    queue_redraw();
}

void Sprite::set_frame(int frame) {
    int f = std::clamp(frame, 0, _hframes * _vframes - 1);
    // Setting the same frame again costs no redraw.
    if (f == _frame) return;
    _frame = f;
    queue_redraw();
}

Rect2 Sprite::_source_rect() const {
    if (!_texture) return {};
    Rect2 base = _region_enabled ? _region : Rect2({0, 0}, _texture->size());
    // In a 4 x 2 grid of 16-pixel cells, frame 5 is column 1, row 1, so it starts 16 pixels right
    // and 16 down.
    Vec2 cell{base.size.x / _hframes, base.size.y / _vframes};
    Vec2 at{static_cast<float>(_frame % _hframes) * cell.x,
            static_cast<float>(_frame / _hframes) * cell.y};
    return Rect2(base.position + at, cell);
}

Rect2 Sprite::rect() const {
    Rect2 src = _source_rect();
    Vec2 pos = _offset;
    if (_centered) pos -= src.size * 0.5f;
    return Rect2(pos, src.size);
}

void Sprite::draw() {
    if (!_texture) return;
    Rect2 src = _source_rect();
    if (!src.has_area()) return;
    draw_texture_rect_region(_texture, rect(), src, Color(), _flip_h, _flip_v);
}
