/*
 * Draws a bobbing arrow over a target in the world, or at the edge of the control, pointing
 * towards the target, when that lies outside. point_at() sets the target and shows the control;
 * process() advances the bob and hides the arrow once the target is gone. draw() converts the
 * target's position into this control's coordinates, place() picks tip and direction, and shape()
 * turns them into a polygon.
 */
#include "client/ui/guide_arrow.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/scene/node_2d.h"

GuideArrow::GuideArrow() {
    set_name("GuideArrow");
    set_anchors_and_offsets_preset(Preset::FULL_RECT);
    set_mouse_filter(MouseFilter::IGNORE);
    hide();
}

void GuideArrow::point_at(Node2D* target) {
    _target = target;
    _target_life = target ? target->lifetime().watch() : std::weak_ptr<void>();
    set_visible(target != nullptr);
    queue_redraw();
}

Node2D* GuideArrow::target() const {
    // The lifetime is tested before the pointer is used, since a destroyed target leaves _target
    // dangling.
    if (!_target || _target_life.expired() || _target->is_queued_for_deletion()) return nullptr;
    return _target;
}

std::optional<GuideArrow::Placement> GuideArrow::place(Rect2 area, Vec2 aim, float bob) {
    if (!std::isfinite(aim.x) || !std::isfinite(aim.y) || !std::isfinite(bob)) return std::nullopt;
    const Rect2 inner(area.position + Vec2(EDGE, EDGE), area.size - Vec2(2 * EDGE, 2 * EDGE));
    const Vec2 lo = inner.position;
    const Vec2 hi = inner.end();
    if (aim.x >= lo.x && aim.x <= hi.x && aim.y >= lo.y && aim.y <= hi.y)
        return Placement{aim + Vec2(0.0f, bob), Vec2(0.0f, 1.0f)};
    const Vec2 c = area.center();
    const Vec2 v = aim - c;
    if (v.length_squared() <= 0.0f) return std::nullopt;
    const Vec2 d = v.normalized();
    // t becomes the distance from the centre to the nearest border of the inner area along d. With
    // 80 to the right border, 30 to the lower one and d = (0.8, 0.6), the candidates are 100 and
    // 50; 50 wins and the tip lands at (40, 30) from the centre.
    float t = std::numeric_limits<float>::infinity();
    if (d.x > 0.0f) t = std::min(t, (hi.x - c.x) / d.x);
    if (d.x < 0.0f) t = std::min(t, (lo.x - c.x) / d.x);
    if (d.y > 0.0f) t = std::min(t, (hi.y - c.y) / d.y);
    if (d.y < 0.0f) t = std::min(t, (lo.y - c.y) / d.y);
    if (!std::isfinite(t)) return std::nullopt;
    return Placement{c + d * (t + bob), d};
}

std::vector<Vec2> GuideArrow::shape(Vec2 tip, Vec2 dir) {
    const Vec2 side(-dir.y, dir.x);
    // The head is 11 long and 16 wide, the shaft 9 long and 7 wide, so the arrow reaches 20 back
    // from its tip.
    const Vec2 base = tip - dir * 11.0f;
    const Vec2 tail = base - dir * 9.0f;
    return {tip,
            base + side * 8.0f,
            base + side * 3.5f,
            tail + side * 3.5f,
            tail - side * 3.5f,
            base - side * 3.5f,
            base - side * 8.0f};
}

void GuideArrow::process(double delta) {
    if (!is_visible()) return;
    if (!target()) {
        point_at(nullptr);
        return;
    }
    // A delta that is not finite would spoil _t for good, and with it each later bob.
    if (std::isfinite(delta) && delta > 0.0) _t += delta;
    queue_redraw();
}

void GuideArrow::draw() {
    Node2D* t = target();
    if (!is_visible() || !t) return;
    // The target's layer point above its origin, through its layer (and camera) to the
    // screen, and from the screen into this control.
    const Transform2D layer_to_screen =
        t->screen_transform() * t->global_transform().affine_inverse();
    const Vec2 on_screen = layer_to_screen.xform(t->global_position() + Vec2(0.0f, -HEAD));
    const Vec2 aim = screen_transform().affine_inverse().xform(on_screen);
    const float bob = 4.0f * static_cast<float>(std::sin(5.0 * _t));
    const auto p = place(Rect2(Vec2{}, size()), aim, bob);
    if (!p) return;
    std::vector<Vec2> points = shape(p->tip, p->dir);
    draw_polygon(points, COLOR);
    // The outline is an open line, so the first point is repeated to close it.
    points.push_back(points.front());
    draw_polyline(points, OUTLINE, 1.5f);
}
