/*
 * Holds a Node2D inside a clipped control and recomputes its scale and position from the control's
 * size after each setter call and layout.
 */
#include "engine/ui/canvas_host.h"

#include <algorithm>

#include "engine/scene/node_2d.h"

CanvasHost::CanvasHost() {
    set_clip_contents(true);
    set_mouse_filter(MouseFilter::IGNORE);
    _content = add<Node2D>("Content");
}

void CanvasHost::set_origin(Vec2 fraction, Vec2 offset) {
    _origin_fraction = fraction;
    _origin_offset = offset;
    _place_content();
}

void CanvasHost::set_content_scale(Vec2 scale) {
    _scale = scale;
    // Cleared because a fit size would override the scale.
    _fit = {};
    _place_content();
}

void CanvasHost::set_fit_size(Vec2 natural) {
    _fit = natural;
    _place_content();
}

void CanvasHost::_layout_children() {
    Control::_layout_children();
    _place_content();
}

void CanvasHost::_place_content() {
    Vec2 scale = _scale;
    if (_fit.x > 0 && _fit.y > 0 && size().x > 0 && size().y > 0) {
        // The smaller factor shows everything: 200 x 100 in 400 x 300 gives min(2, 3) = 2.
        const float k = std::min(size().x / _fit.x, size().y / _fit.y);
        scale = {k, k};
    }
    _content->set_scale(scale);
    _content->set_position(size() * _origin_fraction + _origin_offset);
}
