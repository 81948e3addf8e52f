/*
 * Turns presses, drags, wheel turns and arrow keys into values of the range, and draws the handle
 * where the value puts it. grabber_rect() maps value to place and value_at() maps place back to
 * value; both rest on the same travel, the length less one handle, so they must change together.
 * _dragging ties a press to the motion after it and also keeps the handle highlighted.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/style_box.h"

Slider::Slider(bool vertical) : _vertical(vertical) {
    set_focus_mode(FocusMode::ALL);
}

float Slider::_grab() const {
    const float g = theme_constant("grabber_size");
    return g > 0 ? g : 10.0f;
}

// Without a step, a tenth of the range stands in: 0 to 50 moves by 5.
double Slider::_step_or_tenth() const {
    return step() > 0 ? step() : (max() - min()) / 10.0;
}

Vec2 Slider::_minimum_size() const {
    const float g = _grab();
    const float track =
        std::max(theme_constant("track_size"), theme_stylebox("slider").minimum_size().y);
    const float thick = std::max(g, track);
    return _vertical ? Vec2{thick, g * 2} : Vec2{g * 2, thick};
}

Rect2 Slider::grabber_rect() const {
    const float g = _grab();
    const float len = _vertical ? size().y : size().x;
    // With a length of 110, a handle of 10 and a ratio of 0.25, at is 25. A vertical slider grows
    // upwards, so there the handle's top is 110 - 10 - 25 = 75.
    const float at = static_cast<float>((len - g) * ratio());
    if (_vertical) return Rect2(0, len - g - at, size().x, g);
    return Rect2(at, 0, g, size().y);
}

double Slider::value_at(Vec2 p) const {
    const float g = _grab();
    const float len = _vertical ? size().y : size().x;
    const float room = len - g;
    if (room <= 0) return min();
    // Half a handle comes off so that the handle's middle lands on the point: y = 80 on that
    // vertical slider gives (110 - 80 - 5) / 100 = 0.25.
    float t = ((_vertical ? (len - p.y) : p.x) - g * 0.5f) / room;
    t = std::clamp(t, 0.0f, 1.0f);
    // The far end stands for max() - page(), or min() when the page exceeds the range.
    return min() + (std::max(min(), max() - page()) - min()) * t;
}

void Slider::draw() {
    const float track = std::max(2.0f, theme_constant("track_size"));
    const Rect2 g = grabber_rect();
    Rect2 t, fill;
    if (_vertical) {
        const float x = std::floor((size().x - track) * 0.5f);
        t = Rect2(x, 0, track, size().y);
        fill = Rect2(x, g.center().y, track, size().y - g.center().y);
    } else {
        const float y = std::floor((size().y - track) * 0.5f);
        t = Rect2(0, y, size().x, track);
        fill = Rect2(0, y, g.center().x, track);
    }
    theme_stylebox("slider").draw(*this, t);
    theme_stylebox("grabber_area").draw(*this, fill);
    const bool hot = is_hovered() || _dragging;
    theme_stylebox(hot && has_theme_stylebox("grabber_highlight") ? "grabber_highlight" : "grabber")
        .draw(*this, g);
}

void Slider::_gui_input(InputEvent& e) {
    if (!_editable) return;
    if (e.kind == InputEvent::Kind::MOUSE_BUTTON && e.button == MouseButton::LEFT) {
        accept_event();
        _dragging = e.pressed;
        if (e.pressed) set_value(value_at(e.position));
        queue_redraw();
        return;
    }
    if (e.kind == InputEvent::Kind::MOUSE_MOTION && _dragging) {
        accept_event();
        set_value(value_at(e.position));
        return;
    }
    if (e.kind == InputEvent::Kind::MOUSE_WHEEL && e.wheel.y != 0) {
        accept_event();
        set_value(value() + (e.wheel.y > 0 ? 1 : -1) * _step_or_tenth());
        return;
    }
    if (e.kind == InputEvent::Kind::KEY && e.pressed && has_focus()) {
        const Key less = _vertical ? Key::DOWN : Key::LEFT;
        const Key more = _vertical ? Key::UP : Key::RIGHT;
        if (e.key == less || e.key == more) {
            accept_event();
            set_value(value() + (e.key == more ? 1 : -1) * _step_or_tenth());
        }
    }
}
