/*
 * Draws a scroll bar and turns mouse input into changes of the value kept by Range. The handle's
 * place is not stored: grabber_rect works it out from the track, the page and the ratio, for
 * drawing, hit tests and dragging alike. Input therefore only sets the value or ratio, and the
 * handle follows.
 */
#include "engine/ui/scroll_bar.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/style_box.h"

ScrollBar::ScrollBar(bool vertical) : _vertical(vertical) {
    // Range starts with a step of 1; 0 turns snapping off, so the value can take fractions.
    set_step(0);
}

Vec2 ScrollBar::_minimum_size() const {
    const Vec2 track = theme_stylebox("scroll").minimum_size();
    const Vec2 grab = theme_stylebox("grabber").minimum_size();
    if (_vertical) return {std::max(track.x, grab.x), track.y + std::max(grab.y, MIN_GRABBER)};
    return {track.x + std::max(grab.x, MIN_GRABBER), std::max(track.y, grab.y)};
}

Rect2 ScrollBar::_track() const {
    // The track's content margins shorten the handle's run; across the bar the handle takes
    // the bar's whole thickness.
    const StyleBox& s = theme_stylebox("scroll");
    if (_vertical) {
        const float t = s.content_margin(Side::TOP), b = s.content_margin(Side::BOTTOM);
        return Rect2(0, t, size().x, std::max(0.0f, size().y - t - b));
    }
    const float l = s.content_margin(Side::LEFT), r = s.content_margin(Side::RIGHT);
    return Rect2(l, 0, std::max(0.0f, size().x - l - r), size().y);
}

// The handle's share of the track is the page's share of the range. With a range of 0..400, a page
// of 100 and a track of 200 it is 50 long (if MIN_GRABBER is no larger) and has 150 to run; value
// 150 is ratio 0.5, so it starts at 75.
Rect2 ScrollBar::grabber_rect() const {
    const Rect2 t = _track();
    const float len = _vertical ? t.size.y : t.size.x;
    const double span = max() - min();
    float g = span > 0 ? static_cast<float>(len * std::min(1.0, page() / span)) : len;
    if (page() <= 0) g = MIN_GRABBER;
    // On a track shorter than MIN_GRABBER the lower bound drops to len, as clamp needs its bounds
    // in order.
    g = std::clamp(g, std::min(MIN_GRABBER, len), len);
    const float at = static_cast<float>((len - g) * ratio());
    return _vertical ? Rect2(t.position.x, t.position.y + at, t.size.x, g)
                     : Rect2(t.position.x + at, t.position.y, g, t.size.y);
}

void ScrollBar::draw() {
    theme_stylebox("scroll").draw(*this, Rect2(Vec2{}, size()));
    const char* state = _dragging                         ? "grabber_pressed"
                        : (is_hovered() && _over_grabber) ? "grabber_highlight"
                                                          : "grabber";
    theme_stylebox(state).draw(*this, grabber_rect());
}

void ScrollBar::_press_cancelled() {
    _dragging = false;
    queue_redraw();
}

void ScrollBar::_gui_input(InputEvent& e) {
    const float along = _vertical ? e.position.y : e.position.x;
    if (e.kind == InputEvent::Kind::MOUSE_MOTION) {
        const bool over = grabber_rect().has_point(e.position);
        if (over != _over_grabber) {
            _over_grabber = over;
            queue_redraw();
        }
        if (_dragging) {
            const Rect2 t = _track();
            const Rect2 g = grabber_rect();
            const float room = _vertical ? t.size.y - g.size.y : t.size.x - g.size.x;
            // Measured from the press, not the last motion, so a pointer that overshoots the end
            // and returns meets the handle at the same spot. With 150 of room, 30 pixels add 0.2.
            // A handle that fills the track has no room to divide by.
            if (room > 0) set_ratio(_drag_ratio + (along - _drag_from) / room);
            accept_event();
        }
        return;
    }
    if (e.kind == InputEvent::Kind::MOUSE_BUTTON && e.button == MouseButton::LEFT) {
        if (e.pressed) {
            const Rect2 g = grabber_rect();
            if (g.has_point(e.position)) {
                _dragging = true;
                _drag_from = along;
                _drag_ratio = ratio();
            } else {
                const float g0 = _vertical ? g.position.y : g.position.x;
                // A press beside the handle moves by a page towards the pointer, or by a tenth of
                // the range without a page.
                const double p = page() > 0 ? page() : (max() - min()) / 10.0;
                set_value(value() + (along < g0 ? -p : p));
            }
        } else {
            _dragging = false;
        }
        queue_redraw();
        accept_event();
        return;
    }
    if (e.kind == InputEvent::Kind::MOUSE_WHEEL) {
        const double s = page() > 0 ? page() / 8.0 : (max() - min()) / 20.0;
        // wheel.x is negated because d is subtracted below: a positive wheel.x raises the value, a
        // positive wheel.y lowers it.
        const float d = _vertical ? e.wheel.y : (e.wheel.x != 0 ? -e.wheel.x : e.wheel.y);
        if (d != 0 && can_scroll()) {
            set_value(value() - d * s);
            accept_event();
        }
    }
}
