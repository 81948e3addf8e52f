/*
 * Joins the interface toolkit to the touch scroll service in both directions. Input events reach
 * the hook on the interface root, are reduced to pointer events and go to TouchScroll::input
 * before the controls and to input_handled after them. In return the service asks here about
 * controls and areas, sets offsets and injects events. The hook's number ties the two paths
 * together: injected events carry it, and both callbacks skip events that do.
 */
#include "client/core/ui_scroll_host.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "client/core/touch_scroll.h"
#include "engine/core/scene_tree.h"
#include "engine/scene/canvas_layer.h"
#include "engine/ui/control.h"
#include "engine/ui/scroll_area.h"
#include "engine/ui/scroll_bar.h"
#include "engine/ui/ui_root.h"

namespace {

// Gives the opaque handle its type back without a check, so it must come from this host and still
// be alive; nullptr stays nullptr.
const ::Control* as_control(TouchScrollHost::Control c) {
    return static_cast<const ::Control*>(c);
}

// The event as the scroll service sees it: presses, releases and motions of the primary
// button; nothing for any other event.
std::optional<TouchPointer> pointer_of(const InputEvent& e) {
    TouchPointer p;
    p.pos = e.position;
    p.from_touch = e.from_touch;
    if (e.kind == InputEvent::Kind::MOUSE_BUTTON && e.button == MouseButton::LEFT) {
        p.kind = e.pressed ? TouchPointer::Kind::PRESS : TouchPointer::Kind::RELEASE;
        return p;
    }
    if (e.kind == InputEvent::Kind::MOUSE_MOTION) {
        p.kind = TouchPointer::Kind::MOTION;
        // A motion without the left button still yields an event, with primary false, and the
        // service turns it down itself.
        p.primary = e.holds(MouseButton::LEFT);
        return p;
    }
    return std::nullopt;
}

// A missing bar comes out invisible with range and page 0, which the service reads as an axis that
// cannot scroll.
TouchScrollHost::Bar bar_of(const ScrollBar* b) {
    TouchScrollHost::Bar out;
    if (!b) return out;
    out.visible = b->is_visible_in_tree();
    out.range = b->max() - b->min();
    out.page = b->page();
    out.rect = b->screen_rect();
    return out;
}

// Visits a node before its children, so an area nested in another on the same layer comes later in
// the list and counts as the upper one. Areas outside any canvas layer count as layer 0.
void collect_areas(Node* n, std::vector<std::pair<int, const ScrollArea*>>& out) {
    if (auto* a = dynamic_cast<const ScrollArea*>(n)) {
        const CanvasLayer* layer = a->canvas_layer();
        out.emplace_back(layer ? layer->layer() : 0, a);
    }
    for (const auto& c : n->children())
        collect_areas(c.get(), out);
}

}  // namespace

UiScrollHost& UiScrollHost::instance() {
    static UiScrollHost host;
    return host;
}

void UiScrollHost::install() {
    // Removing an earlier hook first keeps a second install from showing the service each event
    // twice.
    uninstall();
    UiRoot::Hook hook;
    hook.before = [this](const InputEvent& e) {
        // The three events the service injects itself are not for it.
        if (e.injected_by == _hook) return false;
        auto p = pointer_of(e);
        // The result decides whether the controls see the event: true consumes it, and an event
        // that is no pointer event passes on.
        return p && TouchScroll::instance().input(*p);
    };
    hook.after = [this](const InputEvent& e) {
        if (e.injected_by == _hook || !pointer_of(e)) return;
        TouchScroll::instance().input_handled();
    };
    // The callbacks read _hook when an event arrives, not when they are made, so they see the
    // number assigned here.
    _hook = UiRoot::instance().add_hook(std::move(hook));
    TouchScroll::instance().set_host(this);
}

void UiScrollHost::uninstall() {
    if (_hook) UiRoot::instance().remove_hook(_hook);
    _hook = 0;
    // Losing its host also makes the service forget the gesture and stop its work per frame.
    TouchScroll::instance().set_host(nullptr);
}

TouchScrollHost::Control UiScrollHost::control_at(Vec2 point) const {
    return UiRoot::instance().control_at(point);
}

TouchScrollHost::Control UiScrollHost::parent(Control c) const {
    return c ? as_control(c)->parent_control() : nullptr;
}

std::weak_ptr<void> UiScrollHost::watch(Control c) const {
    // An empty pointer counts as expired, so the service treats a null handle as a control already
    // gone.
    return c ? as_control(c)->lifetime().watch() : std::weak_ptr<void>();
}

bool UiScrollHost::is_scroll_bar(Control c) const {
    return dynamic_cast<const ScrollBar*>(as_control(c)) != nullptr;
}

bool UiScrollHost::is_scroll_area(Control c) const {
    return dynamic_cast<const ScrollArea*>(as_control(c)) != nullptr;
}

bool UiScrollHost::has_drag_ok(Control c) const {
    return as_control(c)->is_in_group(TouchScroll::DRAG_OK);
}

std::vector<TouchScrollHost::Control> UiScrollHost::scroll_areas() const {
    // Drawing order: canvas layers by number, then the tree's order within a layer.
    std::vector<std::pair<int, const ScrollArea*>> found;
    collect_areas(SceneTree::instance().root(), found);
    // The sort must be stable to keep the tree's order within a layer: layers 0, 5, 0 for areas A,
    // B, C give A, C, B.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Control> out;
    out.reserve(found.size());
    for (const auto& [layer, a] : found)
        out.push_back(a);
    return out;
}

TouchScrollHost::Area UiScrollHost::area(Control c) const {
    Area out;
    const auto* a = dynamic_cast<const ScrollArea*>(as_control(c));
    // A handle that is no scroll area gives the default Area, whose visible is false, so the
    // service passes over it.
    if (!a) return out;
    out.visible = a->is_visible_in_tree();
    out.rect = a->screen_rect();
    out.v_enabled = a->scrolls_vertically();
    out.h_enabled = a->scrolls_horizontally();
    out.v = bar_of(a->v_scroll_bar());
    out.h = bar_of(a->h_scroll_bar());
    out.v_offset = a->scroll().y;
    out.h_offset = a->scroll().x;
    return out;
}

void UiScrollHost::set_offset(Control c, bool vertical, int offset) {
    // Handles point to const controls; moving the content is the one use of a handle that changes
    // its control, so const is dropped here.
    auto* a = const_cast<ScrollArea*>(dynamic_cast<const ScrollArea*>(as_control(c)));
    if (!a) return;
    if (vertical)
        a->set_scroll_vertical(static_cast<float>(offset));
    else
        a->set_scroll_horizontal(static_cast<float>(offset));
}

void UiScrollHost::cancel_drag_and_drop() {
    UiRoot::instance().cancel_drag();
}

void UiScrollHost::inject(const TouchPointer& p) {
    InputEvent e;
    if (p.kind == TouchPointer::Kind::MOTION) {
        e = InputEvent::mouse_motion(p.pos, {},
                                     p.primary ? InputEvent::mask_of(MouseButton::LEFT) : 0);
    } else {
        e = InputEvent::mouse_button(p.pos, MouseButton::LEFT, p.kind == TouchPointer::Kind::PRESS,
                                     0);
    }
    e.from_touch = p.from_touch;
    // Passing _hook marks the event as the service's own; without it the callbacks would feed it
    // back into the gesture.
    UiRoot::instance().inject(std::move(e), _hook);
}
