/*
 * Keeps one current camera and one viewport size for all instances, and turns position, offset and
 * zoom into a View2D. Entering the tree claims an empty current slot; leaving it or being
 * destroyed frees the slot. process() eases the smoothed position that screen_center() and view()
 * then read.
 */
#include "engine/scene/camera_2d.h"

#include <algorithm>
#include <cmath>

namespace {
Camera2D* g_current = nullptr;
Vec2 g_viewport{640, 360};
}  // namespace

Camera2D::~Camera2D() {
    if (g_current == this) g_current = nullptr;
}

void Camera2D::make_current() {
    g_current = this;
}

Camera2D* Camera2D::current() {
    if (g_current && g_current->is_inside_tree() && g_current->_enabled) return g_current;
    return nullptr;
}

void Camera2D::set_zoom(Vec2 zoom) {
    // A zero or broken zoom would make the view singular.
    if (!(std::fabs(zoom.x) > 1e-4f) || !(std::fabs(zoom.y) > 1e-4f)) return;
    _zoom = zoom;
}

void Camera2D::set_position_smoothing(bool on, float speed) {
    _smoothing = on;
    _smoothing_speed = std::max(0.0f, speed);
}

void Camera2D::reset_smoothing() {
    _smoothed = global_position();
    _has_smoothed = true;
}

Vec2 Camera2D::screen_center() const {
    Vec2 base = _smoothing && _has_smoothed ? _smoothed : global_position();
    return base + _offset;
}

View2D Camera2D::view() const {
    View2D v;
    v.centre = screen_center();
    v.zoom = _zoom;
    v.viewport = g_viewport;
    return v;
}

void Camera2D::set_viewport_size(Vec2 size) {
    if (size.x > 0 && size.y > 0) g_viewport = size;
}

Vec2 Camera2D::viewport_size() {
    return g_viewport;
}

void Camera2D::process(double delta) {
    Vec2 target = global_position();
    // The first step after entering the tree lands on the target, so the view does not glide in
    // from a stale point.
    if (!_smoothing || !_has_smoothed) {
        _smoothed = target;
        _has_smoothed = true;
        return;
    }
    // Speed 5 with delta 0.1 gives t = 0.5, half the remaining distance; the cap at 1 stops a long
    // frame overshooting.
    float t = std::clamp(static_cast<float>(delta) * _smoothing_speed, 0.0f, 1.0f);
    _smoothed = _smoothed.lerp(target, t);
}

void Camera2D::enter_tree() {
    _has_smoothed = false;
    if (!g_current) g_current = this;
}

void Camera2D::exit_tree() {
    if (g_current == this) g_current = nullptr;
}
