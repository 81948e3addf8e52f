/*
 * Runs a caller's paint function over a fixed time. spawn() queues the steps on one tween (wait,
 * show, progress, free), and each progress step goes through set_t(), whose repaint request leads
 * to the painter being called with the new value.
 */
#include "client/scripts/fx_node.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "engine/core/scene_tree.h"
#include "engine/scene/camera_2d.h"
#include "engine/core/timer.h"
#include "engine/core/tween.h"

void FxNode::set_painter(Painter painter) {
    _painter = std::move(painter);
    queue_redraw();
}

void FxNode::set_t(float t) {
    _t = t;
    queue_redraw();
}

void FxNode::draw() {
    if (_painter) _painter(*this, _t);
}

Rect2 FxNode::visible_area(float margin) const {
    const Rect2 screen({0, 0}, Camera2D::viewport_size());
    if (!screen.has_area()) return {};
    const Transform2D to_screen = screen_transform();
    const float det = to_screen.determinant();
    // A flattened transform has no usable inverse; the finite checks below catch values that
    // overflow in spite of this test.
    if (!std::isfinite(det) || std::fabs(det) < 1e-12f) return {};
    const Rect2 area = to_screen.affine_inverse().xform_rect(screen).grown(margin);
    if (!std::isfinite(area.position.x) || !std::isfinite(area.position.y) ||
        !std::isfinite(area.size.x) || !std::isfinite(area.size.y))
        return {};
    return area;
}

double FxNode::safe_seconds(double seconds) {
    // NaN would pass through std::clamp, so it is caught first; infinity becomes 30.
    if (std::isnan(seconds)) return 0.0;
    return std::clamp(seconds, 0.0, MAX_SECONDS);
}

FxNode* FxNode::spawn(Node* parent, Vec2 pos, double seconds, Painter painter, int z,
                      double delay) {
    if (!parent) return nullptr;
    seconds = safe_seconds(seconds);
    delay = safe_seconds(delay);
    FxNode* node = parent->add<FxNode>();
    node->set_position(pos);
    node->set_z_index(z);
    node->set_painter(std::move(painter));
    auto tw = Tween::create(node);
    if (delay > 0.0) {
        // Hidden, or the painter's picture at progress 0 would show during the wait.
        node->hide();
        tw->interval(delay);
        tw->callback([node] { node->show(); });
    }
    tw->tween_method<float>([node](float t) { node->set_t(t); }, 0.0f, 1.0f, seconds);
    tw->callback([node] { node->queue_free(); });
    return node;
}

void FxNode::later(Node* parent, double seconds, std::function<void()> fn) {
    // NaN and infinity also run fn at once, and this comes before the parent test, so fn then runs
    // even without a parent.
    if (!std::isfinite(seconds) || seconds <= 0.0) {
        if (fn) fn();
        return;
    }
    if (!parent) return;
    // The timer hangs from the tree's root, so that it outlives the layer it watches.
    auto* timer = SceneTree::instance().root()->add<Timer>(safe_seconds(seconds), true, true);
    timer->timeout.connect(timer,
                           [timer, life = parent->lifetime().watch(), parent, fn = std::move(fn)] {
                               timer->queue_free();
                               // The watch must be tested first: parent may be dangling, and only
                               // a live one can be asked whether it is queued.
                               if (life.expired() || parent->is_queued_for_deletion()) return;
                               if (fn) fn();
                           });
}
