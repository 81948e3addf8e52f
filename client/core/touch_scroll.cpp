/*
 * Turns pointer events into scrolling through one gesture record that the event path and the
 * per-frame glide share. A press only opens the gesture; the first motion past SLOP settles
 * whether an area scrolls or the controls keep it, and while dragging each motion moves the
 * content and measures a speed. input_handled has to follow input, since reading the mark and
 * releasing the pressed control wait there. Once the finger is up, process spends the speed that
 * is left.
 */
#include "client/core/touch_scroll.h"

#include <algorithm>
#include <cmath>

#include "client/core/screen_fit.h"
#include "engine/core/clock.h"
#include "engine/core/scene_tree.h"

TouchScroll& TouchScroll::instance() {
    static TouchScroll ts;
    return ts;
}

void TouchScroll::set_host(TouchScrollHost* host) {
    reset();
    _host = host;
    _tick.disconnect();
    if (host) _tick = SceneTree::instance().processing.connect([this](double dt) { process(dt); });
}

void TouchScroll::reset() {
    _g = Gesture{};
    _injecting = false;
}

bool TouchScroll::_considered(const TouchPointer& e) const {
    // While _injecting is set, events sent by _release_pressed are refused, or the made-up release
    // would end the drag that sent it.
    if (_injecting || !e.primary) return false;
    return e.from_touch || ScreenFit::instance().is_touch();
}

bool TouchScroll::_marked(TouchScrollHost::Control c) const {
    for (int depth = 0; c && depth < 1000; ++depth, c = _host->parent(c))
        if (_host->has_drag_ok(c)) return true;
    return false;
}

bool TouchScroll::_area_alive() const {
    return _g.area && !_g.area_life.expired();
}

// Tests the press, not the present position: a gesture begun on a bar stays the bar's after the
// finger slides off it.
bool TouchScroll::_on_bars(const TouchScrollHost::Area& a) const {
    return (a.v.visible && a.v.rect.has_point(_g.press)) ||
           (a.h.visible && a.h.rect.has_point(_g.press));
}

int TouchScroll::_axis(const TouchScrollHost::Area& a) {
    if (a.v_enabled && a.v.range - a.v.page > 1.0) return 1;
    if (a.h_enabled && a.h.range - a.h.page > 1.0) return 0;
    return -1;
}

TouchScrollHost::Control TouchScroll::_area_under(Vec2 p) const {
    if (TouchScrollHost::Control c = _host->control_at(p)) {
        for (int depth = 0; c && depth < 1000; ++depth, c = _host->parent(c)) {
            if (_host->is_scroll_bar(c)) return nullptr;
            if (!_host->is_scroll_area(c)) continue;
            const auto a = _host->area(c);
            if (!a.visible) continue;
            if (_on_bars(a)) return nullptr;
            if (_axis(a) >= 0) return c;
            // An area that cannot scroll passes the drag to one around it.
        }
        return nullptr;
    }
    TouchScrollHost::Control found = nullptr;
    for (TouchScrollHost::Control c : _host->scroll_areas()) {
        const auto a = _host->area(c);
        if (!a.visible || !a.rect.has_point(p) || _axis(a) < 0) continue;
        // Later areas are drawn on top, so the last match wins; a press on its bar clears an
        // earlier match beneath it.
        found = _on_bars(a) ? nullptr : c;
    }
    return found;
}

bool TouchScroll::input(const TouchPointer& e) {
    if (!_host || !_considered(e)) return false;
    const int64_t now = Clock::ticks_ms();
    switch (e.kind) {
        case TouchPointer::Kind::PRESS:
            _g.following = true;
            _g.dragging = false;
            _g.area = nullptr;
            _g.speed = 0.0;
            _g.press = _g.latest = e.pos;
            _g.latest_ms = now;
            _g.press_marked = false;
            _g.check_mark = true;
            return false;
        case TouchPointer::Kind::RELEASE: {
            _g.following = false;
            const bool was = _g.dragging;
            _g.dragging = false;
            return was;
        }
        case TouchPointer::Kind::MOTION:
            break;
    }
    if (!_g.following) return false;
    if (!_g.dragging) {
        const Vec2 moved = e.pos - _g.press;
        if (std::hypot(moved.x, moved.y) < SLOP) return false;
        // On a marked control, a move of (10, 12) is left to the control, since 12 < 1.5 * 10,
        // while (10, 16) goes on to look for an area.
        if ((_g.press_marked || _marked(_host->control_at(e.pos))) &&
            std::abs(moved.y) < 1.5 * std::abs(moved.x)) {
            _g.following = false;  // the control's own drag takes the gesture
            return false;
        }
        TouchScrollHost::Control area = _area_under(e.pos);
        if (!area) {
            _g.following = false;
            return false;
        }
        const auto a = _host->area(area);
        _g.area = area;
        _g.area_life = _host->watch(area);
        _g.vertical = _axis(a) == 1;
        _g.pos = _g.vertical ? a.v_offset : a.h_offset;
        _g.dragging = true;
        _host->cancel_drag_and_drop();
        _g.release_after = true;
    }
    if (!_area_alive()) {
        _g.dragging = false;
        _g.area = nullptr;
        return false;
    }
    // On the first dragged motion latest is still the press, so the distance spent on SLOP is
    // scrolled as well.
    const double d = _g.vertical ? e.pos.y - _g.latest.y : e.pos.x - _g.latest.x;
    const double dt = std::max(0.001, (now - _g.latest_ms) / 1000.0);
    // Averages the old speed with the new one, opposite to the finger: from 0, a move of -10 in 10
    // ms gives (0 + 1000) / 2 = 500.
    _g.speed = std::clamp((_g.speed + -d / dt) / 2.0, -MAX_SPEED, MAX_SPEED);
    _g.latest = e.pos;
    _g.latest_ms = now;
    _move(-d);
    return true;
}

void TouchScroll::input_handled() {
    if (!_host) return;
    if (_g.check_mark) {
        _g.check_mark = false;
        _g.press_marked = _marked(_host->control_at(_g.press));
    }
    if (_g.release_after) {
        _g.release_after = false;
        _release_pressed();
    }
}

void TouchScroll::_release_pressed() {
    // The control that took the press sees the pointer leave and the button rise far away, so
    // it neither fires nor keeps its pressed look.
    const Vec2 far{-10000.0f, -10000.0f};
    _injecting = true;
    _host->inject(TouchPointer{TouchPointer::Kind::MOTION, far, false, true});
    _host->inject(TouchPointer{TouchPointer::Kind::RELEASE, far, true, true});
    _host->inject(TouchPointer{TouchPointer::Kind::MOTION, _g.latest, false, true});
    _injecting = false;
}

void TouchScroll::_move(double amount) {
    if (!_host || !_area_alive()) return;
    const auto a = _host->area(_g.area);
    const auto& bar = _g.vertical ? a.v : a.h;
    // pos keeps the fraction that whole-pixel offsets lose: a glide of 24 per second at 60 frames
    // adds 0.4 a time, which would otherwise round away. The inner max keeps the limits in order
    // when the content is shorter than the page.
    _g.pos = std::clamp(_g.pos + amount, 0.0, std::max(0.0, bar.range - bar.page));
    _host->set_offset(_g.area, _g.vertical, static_cast<int>(std::lround(_g.pos)));
}

void TouchScroll::process(double dt) {
    if (!_host) return;
    // A finger on the screen clears the speed every frame, so one that rests before lifting leaves
    // no glide.
    if (_g.following || std::abs(_g.speed) < MIN_SPEED || !_area_alive()) {
        _g.speed = 0.0;
        return;
    }
    _move(_g.speed * dt);
    // A frame of 0.05 s keeps 1 - 6 * 0.05 = 0.7 of the speed; the max stops a very long frame
    // from reversing it.
    _g.speed *= std::max(0.0, 1.0 - FRICTION * dt);
}
