/*
 * Carries input events to the controls and keeps the state that outlives one event: the control
 * holding a press, the hover chain, the keyboard focus, a running drag and the tooltip. feed()
 * settles the layout, asks the hooks, picks a target by hit test, capture or focus, and then walks
 * from that target up its parents until one takes the event. What no control takes goes out
 * through unhandled_input. The state holds plain pointers to controls, so _control_leaving(),
 * _visibility_changed() and _forget() must be called to clear them before they go stale.
 */
#include "engine/ui/ui_root.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/scene/canvas_layer.h"
#include "engine/ui/control.h"
#include "engine/ui/label.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/text_translator.h"

namespace {
// Events injected while one event is routed, at most (a hook that injects on every event
// it sees must not loop forever).
constexpr size_t MAX_QUEUED = 256;

// Pairs a control with a watch on its lifetime, taken before handlers run, so that a loop can skip
// a control which an earlier handler destroyed.
struct Watched {
    Control* c;
    std::weak_ptr<void> life;
};

// Top-level controls in drawing order: the base canvas and canvas layers by number, then z,
// then tree order.
struct TopRef {
    int layer;
    int z;
    size_t order;
    Control* c;
};

// Descends only as far as the first Control on each branch, as hit() searches below it. A hidden
// layer or canvas item cuts off its whole branch, and a nested CanvasLayer replaces the layer
// number for what lies under it. out.size() at the time of the push records the tree order.
void collect_tops(Node* n, int layer, const CanvasLayer* skip_a, const CanvasLayer* skip_b,
                  std::vector<TopRef>& out) {
    for (const auto& child : n->children()) {
        Node* k = child.get();
        if (auto* cl = dynamic_cast<CanvasLayer*>(k)) {
            if (!cl->is_visible() || cl == skip_a || cl == skip_b) continue;
            collect_tops(k, cl->layer(), skip_a, skip_b, out);
            continue;
        }
        if (auto* c = dynamic_cast<Control*>(k)) {
            if (c->is_visible()) out.push_back({layer, c->effective_z(), out.size(), c});
            continue;
        }
        if (auto* item = dynamic_cast<CanvasItem*>(k); item && !item->is_visible()) continue;
        collect_tops(k, layer, skip_a, skip_b, out);
    }
}

// The deepest control under a point given in c's own coordinates.
Control* hit(Control* c, Vec2 local) {
    if (!c->is_visible()) return nullptr;
    const bool inside_rect = Rect2(Vec2{}, c->size()).has_point(local);
    if (c->clips_contents() && !inside_rect) return nullptr;
    const auto& kids = c->children();
    // Children are tried from last to first, so the later sibling wins where two overlap, and
    // before c itself. Without clipping, a child that sticks out of c's rectangle can still be
    // hit.
    for (size_t i = kids.size(); i-- > 0;) {
        auto* k = dynamic_cast<Control*>(kids[i].get());
        if (!k) continue;
        // Going down, the point is taken into the child's space: for a child merely shifted by
        // (10, 5), the point (12, 9) becomes (2, 4).
        const Vec2 kl = k->local_transform().affine_inverse().xform(local);
        if (Control* h = hit(k, kl)) return h;
    }
    // IGNORE rules out only this control; its children have had their chance above.
    if (c->mouse_filter() != Control::MouseFilter::IGNORE && c->has_point(local)) return c;
    return nullptr;
}

Vec2 local_point(const Control* c, Vec2 screen_point) {
    return c->screen_transform().affine_inverse().xform(screen_point);
}
}  // namespace

UiRoot& UiRoot::instance() {
    // Never destroyed: controls may outlive static destruction order.
    static UiRoot* root = new UiRoot();
    return *root;
}

// The frame's end settles the layout even when no event arrives, and the processing signal drives
// the tooltip delay.
UiRoot::UiRoot() {
    SceneTree::instance().processing.connect([this](double delta) { process(delta); });
    SceneTree::instance().frame_ended.connect([this] { update_layout(); });
    TextTranslator::language_changed().connect([this] { _on_language_changed(); });
}

// The signals are disconnected last, so listeners still hear that the focus was lost and the drag
// ended. Top-level controls stay registered, and _dirty makes the next update_layout() look at
// them again.
void UiRoot::reset() {
    _hooks.clear();
    _queue.clear();
    _routing = false;
    _capture = nullptr;
    _capture_mask = 0;
    for (Control* c : _hover)
        c->_set_hovered(false);
    _hover.clear();
    _pointer_known = false;
    if (_focus) set_focus(nullptr);
    cancel_drag();
    hide_tooltip();
    _tooltip_candidate = nullptr;
    _clip_get = nullptr;
    _clip_set = nullptr;
    _clip_text.clear();
    _screen_size = {640, 360};
    _dirty = true;
    unhandled_input.disconnect_all();
    drag_began.disconnect_all();
    drag_ended.disconnect_all();
    text_input_started.disconnect_all();
    text_input_stopped.disconnect_all();
    focus_changed.disconnect_all();
    screen_resized.disconnect_all();
}

// --- Screen and layout ---------------------------------------------------------------------

void UiRoot::set_screen_size(Vec2 size) {
    // A size that is not finite becomes 1, and so does anything smaller than 1. This has to come
    // before the comparison: NaN never equals itself, so every call would count as a resize.
    size.x = std::max(1.0f, std::isfinite(size.x) ? size.x : 1.0f);
    size.y = std::max(1.0f, std::isfinite(size.y) ? size.y : 1.0f);
    if (size == _screen_size) return;
    _screen_size = size;
    for (Control* t : _tops)
        t->queue_layout();
    _dirty = true;
    screen_resized.emit();
}

void UiRoot::_register_top(Control* c) {
    if (std::find(_tops.begin(), _tops.end(), c) == _tops.end()) _tops.push_back(c);
    _dirty = true;
}

void UiRoot::_unregister_top(Control* c) {
    std::erase(_tops, c);
}

// Only notes the control. update_layout() sends the notice after the whole pass, so handlers see
// finished sizes rather than a half-done layout.
void UiRoot::_queue_resized(Control* c) {
    _resized_queue.push_back(c);
}

void UiRoot::_queue_first_shown(Control* c) {
    _shown_queue.push_back(c);
}

void UiRoot::update_layout() {
    // A call made from within the layout pass returns at once, as the outer pass is still working
    // through the controls.
    if (_laying_out) return;
    // Handlers of the notices may change the layout again; a few rounds settle it.
    for (int round = 0; round < 8 && _dirty; ++round) {
        // Cleared before the pass, so that a change made during it or by a handler sets the flag
        // again and earns another round. What is still dirty after eight rounds waits for the next
        // call.
        _dirty = false;
        _laying_out = true;
        // A copy, because _register_top() and _unregister_top() edit _tops.
        const std::vector<Control*> tops = _tops;
        for (Control* t : tops) {
            if (t->_layout_dirty || t->_child_dirty) t->_layout_as_top(_screen_size);
        }
        _laying_out = false;
        std::vector<Watched> resized, shown;
        for (Control* c : _resized_queue)
            resized.push_back({c, c->lifetime().watch()});
        for (Control* c : _shown_queue)
            shown.push_back({c, c->lifetime().watch()});
        // Emptied before any notice goes out, so that entries queued by the handlers land in fresh
        // queues and are not wiped or sent twice.
        _resized_queue.clear();
        _shown_queue.clear();
        for (auto& w : resized) {
            if (!w.life.expired()) w.c->resized.emit();
        }
        for (auto& w : shown) {
            if (!w.life.expired()) w.c->first_shown.emit();
        }
    }
}

// --- Routing -------------------------------------------------------------------------------

int UiRoot::add_hook(Hook hook) {
    const int id = _next_hook++;
    _hooks.push_back({id, std::move(hook)});
    return id;
}

void UiRoot::remove_hook(int id) {
    std::erase_if(_hooks, [id](const HookEntry& h) { return h.id == id; });
}

// Stamps the event with the hook's id, by which a hook can tell its own events from others. While
// another event is being routed this one waits its turn, and it is dropped when the queue is full.
void UiRoot::inject(InputEvent event, int hook_id) {
    event.injected_by = hook_id;
    if (_routing) {
        if (_queue.size() < MAX_QUEUED) _queue.push_back(std::move(event));
        return;
    }
    feed(event);
}

bool UiRoot::feed(const InputEvent& event) {
    if (_routing) {
        // The outcome of a queued event is not known yet, so the caller is told it was handled.
        if (_queue.size() < MAX_QUEUED) _queue.push_back(event);
        return true;
    }
    _routing = true;
    InputEvent e = event;
    const bool handled = _route(e);
    // Events queued by queued events are drained here as well, so the size limit alone would not
    // end the loop; the budget does. After 256 the rest is thrown away. The returned value speaks
    // for the first event only.
    size_t budget = MAX_QUEUED;
    while (!_queue.empty() && budget-- > 0) {
        InputEvent q = std::move(_queue.front());
        _queue.pop_front();
        _route(q);
    }
    _queue.clear();
    _routing = false;
    return handled;
}

bool UiRoot::_route(InputEvent& e) {
    // Hit tests below need current rectangles, so pending layout is done first.
    update_layout();
    if (e.is_pointer()) {
        // position is rewritten for each control on the way, while screen_position keeps the
        // original point.
        e.screen_position = e.position;
        _pointer = e.position;
        _pointer_known = true;
    }
    bool consumed = false;
    // Hooks may add or remove hooks while they run, so the loops use a copy. A hook removed during
    // this event still sees it through to the end.
    const auto hooks = _hooks;
    for (const HookEntry& h : hooks) {
        if (h.hook.before && h.hook.before(e)) {
            // A consumed event skips the remaining before hooks, the controls and unhandled_input,
            // but the after hooks still get it.
            consumed = true;
            break;
        }
    }
    bool handled = consumed;
    if (!consumed) {
        switch (e.kind) {
            case InputEvent::Kind::MOUSE_BUTTON:
            case InputEvent::Kind::MOUSE_MOTION:
            case InputEvent::Kind::MOUSE_WHEEL:
            case InputEvent::Kind::MAGNIFY:
                handled = _route_pointer(e);
                break;
            case InputEvent::Kind::MOUSE_EXIT:
                // With the pointer position unknown, process() starts no tooltip until the pointer
                // is back. The event counts as unhandled and so also reaches unhandled_input.
                _pointer_known = false;
                _set_hover_chain({});
                hide_tooltip();
                break;
            case InputEvent::Kind::KEY:
            case InputEvent::Kind::TEXT:
                handled = _route_key(e);
                break;
            case InputEvent::Kind::NONE:
                break;
        }
        if (!handled) {
            InputEvent world = e;
            world.position = world.screen_position;
            unhandled_input.emit(world);
        }
    }
    for (const HookEntry& h : hooks) {
        if (h.hook.after) h.hook.after(e);
    }
    return handled;
}

bool UiRoot::_route_pointer(InputEvent& e) {
    const Vec2 p = e.screen_position;
    switch (e.kind) {
        case InputEvent::Kind::MOUSE_MOTION: {
            if (_dragging) {
                _update_hover(p);
                _move_preview();
                return true;
            }
            _update_hover(p);
            // While a button is held, motion goes to the control that took the press, wherever the
            // pointer is. The hover chain still follows the pointer.
            if (_capture) {
                // Each press gets one attempt at a drag, made when the pointer is DRAG_THRESHOLD
                // away from the press point. If no control offers data, the motion stays ordinary
                // for the rest of the press.
                if (!_drag_tried && e.holds(MouseButton::LEFT) &&
                    (p - _press_point).length() >= DRAG_THRESHOLD) {
                    _drag_tried = true;
                    _try_start_drag(e);
                    if (_dragging) return true;
                }
                // Tested again, since the handlers asked for drag data may have ended the press
                // without starting a drag.
                if (_capture) return _deliver_chain(_capture, e);
            }
            Control* target = hovered();
            return target ? _deliver_chain(target, e) : false;
        }
        case InputEvent::Kind::MOUSE_BUTTON: {
            hide_tooltip();
            if (e.pressed) {
                if (_dragging) return true;
                Control* target = control_at(p);
                _update_hover(p);
                // A further button pressed during a hold joins the same capture instead of
                // choosing a new target. With left and then right pressed, releasing left leaves
                // right in the mask, and the capture lasts until right rises too.
                if (!_capture) {
                    _capture = target;
                    _capture_mask = 0;
                    _press_point = p;
                    _drag_tried = false;
                }
                if (_capture) _capture_mask |= InputEvent::mask_of(e.button);
                // The first control up the chain that takes the keyboard gets it; a press
                // anywhere else takes the keyboard from the text field that had it.
                Control* focus_to = nullptr;
                for (Control* x = target; x; x = x->parent_control()) {
                    if (x->focus_mode() != Control::FocusMode::NONE) {
                        focus_to = x;
                        break;
                    }
                    // A control that stops the pointer also ends this search: pressing one that
                    // takes no focus does not focus the panel behind it.
                    if (x->mouse_filter() == Control::MouseFilter::STOP) break;
                }
                if (focus_to) {
                    focus_to->grab_focus();
                } else {
                    set_focus(nullptr);
                }
                // The focus handlers above may have cancelled the press, in which case the control
                // under the pointer gets the event.
                Control* to = _capture ? _capture : target;
                return to ? _deliver_chain(to, e) : false;
            }
            if (_dragging) {
                // Only the left button drops; releases of other buttons are swallowed while the
                // drag runs.
                if (e.button == MouseButton::LEFT) _finish_drag(p);
                return true;
            }
            if (_capture) {
                Control* c = _capture;
                _capture_mask &= ~InputEvent::mask_of(e.button);
                // Let go before delivery, so that a handler of the last release which calls
                // cancel_press() or starts a drag does not send this control a cancelled press as
                // well.
                if (_capture_mask == 0) _capture = nullptr;
                const bool r = _deliver_chain(c, e);
                _update_hover(p);
                return r;
            }
            Control* target = control_at(p);
            return target ? _deliver_chain(target, e) : false;
        }
        case InputEvent::Kind::MOUSE_WHEEL:
        case InputEvent::Kind::MAGNIFY: {
            hide_tooltip();
            if (_dragging) return true;
            Control* target = control_at(p);
            return target ? _deliver_chain(target, e) : false;
        }
        default:
            return false;
    }
}

bool UiRoot::_route_key(InputEvent& e) {
    if (e.kind == InputEvent::Kind::KEY && e.pressed) hide_tooltip();
    if (_dragging && e.is_key_press(Key::ESCAPE)) {
        cancel_drag();
        return true;
    }
    // Focus inside a hidden branch is given up first, so that keys never go to a control that is
    // not shown.
    if (_focus && !_focus->is_visible_in_tree()) set_focus(nullptr);
    if (!_focus) return false;
    // Text for a focus that does not want it is left unhandled, even if a parent would take it.
    if (e.kind == InputEvent::Kind::TEXT && !_focus->wants_text_input()) return false;
    // The focused control and its parents see Tab before it moves the focus, so one that accepts
    // it keeps it. With Ctrl or Alt held, Tab is no focus key here.
    if (_deliver_chain(_focus, e)) return true;
    if (e.is_key_press(Key::TAB) && (e.mods & (InputEvent::MOD_CTRL | InputEvent::MOD_ALT)) == 0) {
        _focus_next((e.mods & InputEvent::MOD_SHIFT) != 0);
        return true;
    }
    return false;
}

// Offers the event to c and then to its parents, each with its own copy whose position is in its
// own coordinates. Mouse filters count for pointer events only; keys climb until accepted. Returns
// true when the event must not reach unhandled_input.
bool UiRoot::_deliver_chain(Control* c, InputEvent& e) {
    const bool pointer = e.is_pointer();
    // The wheel and pinches go on up through controls that stop the pointer until one takes
    // them (a list under a button still scrolls), but never on to the world.
    const bool climbs =
        e.kind == InputEvent::Kind::MOUSE_WHEEL || e.kind == InputEvent::Kind::MAGNIFY;
    bool stopped = false;
    for (Control* x = c; x;) {
        if (pointer && x->mouse_filter() == Control::MouseFilter::IGNORE) {
            x = x->parent_control();
            continue;
        }
        InputEvent local = e;
        if (pointer) local.position = local_point(x, e.screen_position);
        // Reset for each control, so that the flag speaks for this delivery alone.
        _accepted = false;
        auto life = x->lifetime().watch();
        x->_deliver(local);
        // The handler destroyed its own control. Its parent can no longer be read from it, so the
        // walk ends and the event counts as handled.
        if (life.expired()) return true;
        if (_accepted) return true;
        if (pointer && x->mouse_filter() == Control::MouseFilter::STOP) {
            if (!climbs) return true;
            stopped = true;
        }
        x = x->parent_control();
    }
    return stopped;
}

Control* UiRoot::control_at(Vec2 p) const {
    std::vector<TopRef> tops;
    // The tooltip and drag layers are left out, so what hangs at the pointer does not hide the
    // control below. An expired layer is not compared, as a new layer could have the same address.
    CanvasLayer* skip_a = _tooltip_layer_life.expired() ? nullptr : _tooltip_layer;
    CanvasLayer* skip_b = _drag_layer_life.expired() ? nullptr : _drag_layer;
    collect_tops(SceneTree::instance().root(), 0, skip_a, skip_b, tops);
    std::stable_sort(tops.begin(), tops.end(), [](const TopRef& a, const TopRef& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.z != b.z) return a.z < b.z;
        return a.order < b.order;
    });
    // The sort puts the topmost last, so the search runs backwards. Layer outranks z: a control on
    // layer 1 with z 0 is asked before one on layer 0 with z 5.
    for (size_t i = tops.size(); i-- > 0;) {
        Control* c = tops[i].c;
        if (Control* h = hit(c, local_point(c, p))) return h;
    }
    return nullptr;
}

void UiRoot::_update_hover(Vec2 p) {
    std::vector<Control*> chain;
    for (Control* x = control_at(p); x; x = x->parent_control())
        chain.push_back(x);
    _set_hover_chain(std::move(chain));
}

void UiRoot::_set_hover_chain(std::vector<Control*> chain) {
    const std::vector<Control*> old = std::move(_hover);
    // Stored before any notice, so handlers already see the new chain. Chains run from the
    // innermost control outwards. Going from button, box, page to label, box, page, the button is
    // left and the label entered, while box and page hear nothing.
    _hover = chain;
    std::vector<Watched> leaving, entering;
    for (Control* c : old) {
        if (std::find(chain.begin(), chain.end(), c) == chain.end())
            leaving.push_back({c, c->lifetime().watch()});
    }
    for (Control* c : chain) {
        if (std::find(old.begin(), old.end(), c) == old.end())
            entering.push_back({c, c->lifetime().watch()});
    }
    for (auto& w : leaving) {
        if (!w.life.expired()) w.c->_set_hovered(false);
    }
    // Outer controls are entered before the controls inside them.
    for (auto it = entering.rbegin(); it != entering.rend(); ++it) {
        if (!it->life.expired()) it->c->_set_hovered(true);
    }
}

void UiRoot::cancel_press() {
    if (!_capture) return;
    Control* c = _capture;
    // Cleared before the notice, so that a handler which calls cancel_press() again finds nothing
    // to cancel.
    _capture = nullptr;
    _capture_mask = 0;
    c->_press_cancelled();
}

// --- Keyboard ------------------------------------------------------------------------------

void UiRoot::set_focus(Control* c) {
    if (c == _focus) return;
    Control* old = _focus;
    // Asked before the notices, whose handlers could change the answer.
    const bool old_text = old && old->wants_text_input();
    // The new focus is in place before either control is told. If a handler moves it again, that
    // inner call has sent its own signals and this one stops without sending outdated ones.
    _focus = c;
    if (old) old->_set_focused(false);
    if (_focus != c) return;  // a handler moved the focus again
    if (c) c->_set_focused(true);
    if (_focus != c) return;
    // Moving from one text field to another starts input anew with the new field's keyboard and
    // rectangle, without a stop in between. The stop comes only when the new focus takes no text.
    if (c && c->wants_text_input()) {
        text_input_started.emit(c->virtual_keyboard(), c->screen_rect());
    } else if (old_text) {
        text_input_stopped.emit();
    }
    focus_changed.emit(c);
}

bool UiRoot::is_typing() const {
    return _focus && _focus->wants_text_input() && _focus->is_visible_in_tree();
}

void UiRoot::_focus_next(bool backwards) {
    std::vector<Control*> all;
    Node* root = SceneTree::instance().root();
    // Depth first, in tree order.
    std::vector<std::pair<Node*, size_t>> walk{{root, 0}};
    while (!walk.empty()) {
        auto& [n, i] = walk.back();
        // A zero index means the node is seen for the first time; on later returns from its
        // children the index is higher, so it is listed only once.
        if (i == 0) {
            if (auto* c = dynamic_cast<Control*>(n);
                c && c->focus_mode() == Control::FocusMode::ALL && c->is_visible_in_tree())
                all.push_back(c);
        }
        if (i < n->child_count()) {
            // The index is advanced before the push, because the push may move the vector's
            // storage and leave n and i dangling.
            Node* k = n->child(i++);
            walk.push_back({k, 0});
        } else {
            walk.pop_back();
        }
    }
    if (all.empty()) return;
    auto it = std::find(all.begin(), all.end(), _focus);
    size_t idx = 0;
    // The current focus may be missing from the list, for instance when its mode is not ALL. The
    // round then starts at the first control, or at the last when going backwards.
    if (it == all.end()) {
        idx = backwards ? all.size() - 1 : 0;
    } else {
        const size_t cur = static_cast<size_t>(it - all.begin());
        // Wraps at both ends. With three controls, backwards from 0 gives (0 + 3 - 1) % 3 = 2;
        // adding the size first keeps the unsigned value from going below zero.
        idx = backwards ? (cur + all.size() - 1) % all.size() : (cur + 1) % all.size();
    }
    all[idx]->grab_focus();
}

// --- Drag and drop -------------------------------------------------------------------------

CanvasLayer* UiRoot::_layer(int number, const char* name) {
    CanvasLayer*& slot = number == TOOLTIP_LAYER ? _tooltip_layer : _drag_layer;
    std::weak_ptr<void>& life = number == TOOLTIP_LAYER ? _tooltip_layer_life : _drag_layer_life;
    // The root owns the layer and slot only borrows it, so the watch decides whether the pointer
    // still counts. A layer that was destroyed is made again on the next use.
    if (!slot || life.expired()) {
        auto layer = std::make_unique<CanvasLayer>(number);
        layer->set_name(name);
        slot = layer.get();
        life = slot->lifetime().watch();
        SceneTree::instance().root()->add_child(std::move(layer));
    }
    return slot;
}

// Parks the preview until _try_start_drag() picks it up, so it belongs in a get_drag_data()
// handler; one set earlier is discarded there.
void UiRoot::set_drag_preview(std::unique_ptr<Control> preview) {
    _pending_preview = std::move(preview);
}

Control* UiRoot::drag_preview() const {
    return _preview;
}

void UiRoot::_try_start_drag(InputEvent&) {
    for (Control* x = _capture; x;) {
        if (x->mouse_filter() == Control::MouseFilter::IGNORE) {
            x = x->parent_control();
            continue;
        }
        // Cleared before each control is asked, so a preview left by one that returned no data is
        // not used for another's drag.
        _pending_preview.reset();
        auto life = x->lifetime().watch();
        // The press point is used, not the present pointer, which has already moved by the
        // threshold and may lie over another item.
        Json data = x->get_drag_data(local_point(x, _press_point));
        if (life.expired()) return;
        if (!data.is_null()) {
            start_drag(std::move(data), std::move(_pending_preview), x);
            return;
        }
        if (x->mouse_filter() == Control::MouseFilter::STOP) break;
        x = x->parent_control();
    }
}

void UiRoot::start_drag(Json data, std::unique_ptr<Control> preview, Control* source) {
    if (_dragging) cancel_drag();
    // Ends the source's press before the drag begins, since motion and releases now belong to the
    // drag and the source would wait in vain for its release.
    cancel_press();
    hide_tooltip();
    _dragging = true;
    _drag_data = std::move(data);
    _drag_source = source;
    if (preview) {
        preview->set_mouse_filter(Control::MouseFilter::IGNORE);
        _preview = preview.get();
        _layer(DRAG_LAYER, "UiDragLayer")->add_child(std::move(preview));
        _move_preview();
    }
    drag_began.emit(_drag_data);
}

void UiRoot::_move_preview() {
    if (!_preview) return;
    // The size is needed for centring, so layout comes first; its handlers may end the drag, hence
    // the second test. A 40 by 20 preview with the pointer at (100, 50) goes to (80, 40).
    update_layout();
    if (!_preview) return;
    _preview->set_position(_pointer - _preview->size() * 0.5f);
}

// Asks the controls from the pointer upwards whether they take the data, up to and including the
// first that stops the pointer. local is written only when a target is found.
Control* UiRoot::_drop_target(Vec2 p, Vec2* local) const {
    for (Control* x = control_at(p); x; x = x->parent_control()) {
        if (x->mouse_filter() == Control::MouseFilter::IGNORE) continue;
        const Vec2 l = local_point(x, p);
        if (x->can_drop_data(l, _drag_data)) {
            *local = l;
            return x;
        }
        if (x->mouse_filter() == Control::MouseFilter::STOP) break;
    }
    return nullptr;
}

void UiRoot::_finish_drag(Vec2 p) {
    Vec2 local;
    // The target is chosen while _drag_data is still filled, since can_drop_data() reads it. All
    // drag state is then cleared before drop_data(), so its handler finds no drag running.
    Control* target = _drop_target(p, &local);
    Json data = std::move(_drag_data);
    _drag_data = Json();
    _dragging = false;
    _drag_source = nullptr;
    if (Control* pv = _preview) {
        _preview = nullptr;
        if (Node* parent = pv->parent()) parent->remove_child(pv).reset();
    }
    if (target) target->drop_data(local, data);
    drag_ended.emit(target != nullptr);
}

void UiRoot::cancel_drag() {
    if (!_dragging) return;
    // The flag falls before the preview is destroyed and the signal sent, so a handler that calls
    // cancel_drag() again returns at once.
    _dragging = false;
    _drag_data = Json();
    _drag_source = nullptr;
    _pending_preview.reset();
    if (Control* pv = _preview) {
        _preview = nullptr;
        if (Node* parent = pv->parent()) parent->remove_child(pv).reset();
    }
    drag_ended.emit(false);
}

// --- Tooltip -------------------------------------------------------------------------------

Control* UiRoot::tooltip() const {
    return _tooltip;
}

Control* UiRoot::_tooltip_source() const {
    for (Control* x : _hover) {
        if (x->has_tooltip()) return x;
        // A control that stops the pointer and has no tooltip also hides the tooltips of its
        // parents.
        if (x->mouse_filter() == Control::MouseFilter::STOP) return nullptr;
    }
    return nullptr;
}

void UiRoot::process(double delta) {
    if (_dragging || _capture || !_pointer_known) return;
    Control* src = _tooltip_source();
    if (src != _tooltip_candidate) {
        _tooltip_candidate = src;
        _tooltip_wait_ms = 0.0;
        if (_tooltip && _tooltip_owner != src) hide_tooltip();
    }
    if (!src || _tooltip) return;
    // delta is in seconds, so 0.016 adds 16 ms. After hide_tooltip() the wait is minus infinity,
    // and no sum brings it to the limit until it is set anew.
    _tooltip_wait_ms += delta * 1000.0;
    if (_tooltip_wait_ms >= TOOLTIP_DELAY_MS) show_tooltip_now();
}

void UiRoot::show_tooltip_now() {
    update_layout();
    Control* owner = _tooltip_source();
    if (!owner) return;
    hide_tooltip();
    std::unique_ptr<Control> content = owner->make_tooltip();
    if (!content) {
        if (owner->tooltip_text().empty()) return;
        auto panel = std::make_unique<PanelContainer>();
        panel->set_theme_kind("TooltipPanel");
        // The text is translated through the owner, and the label's own translation is switched
        // off so that the result is not translated a second time.
        auto* label = panel->add<Label>(owner->tr(owner->tooltip_text()));
        label->set_theme_kind("TooltipLabel");
        label->set_auto_translate(false);
        content = std::move(panel);
    }
    // The tooltip hangs in its own layer, not below its owner, and would not inherit the owner's
    // theme; content with a theme of its own keeps it.
    if (!content->theme()) content->set_theme(owner->effective_theme());
    content->set_mouse_filter(Control::MouseFilter::IGNORE);
    _tooltip = content.get();
    _tooltip_owner = owner;
    _tooltip_candidate = owner;
    _layer(TOOLTIP_LAYER, "UiTooltipLayer")->add_child(std::move(content));
    update_layout();
    if (!_tooltip) return;
    const Vec2 size = _tooltip->size();
    // On a 640 by 360 screen, a 100 by 20 tooltip for a pointer at (600, 350) starts at (608,
    // 366). Its right edge would be 708, so x becomes 540; its bottom 386, so it flips above the
    // pointer to 350 - 20 - 4 = 326. The clamp to zero comes last, so an oversized tooltip keeps
    // its top left corner on the screen.
    Vec2 at = _pointer + Vec2{8, 16};
    if (at.x + size.x > _screen_size.x) at.x = _screen_size.x - size.x;
    if (at.y + size.y > _screen_size.y) at.y = _pointer.y - size.y - 4;
    at.x = std::max(0.0f, at.x);
    at.y = std::max(0.0f, at.y);
    _tooltip->set_position({std::floor(at.x), std::floor(at.y)});
}

void UiRoot::hide_tooltip() {
    if (Control* t = _tooltip) {
        _tooltip = nullptr;
        if (Node* parent = t->parent()) parent->remove_child(t).reset();
    }
    _tooltip_owner = nullptr;
    // The same control shows its tooltip again only after the pointer leaves it.
    _tooltip_wait_ms = -std::numeric_limits<double>::infinity();
}

// --- Clipboard -----------------------------------------------------------------------------

void UiRoot::set_clipboard_functions(std::function<std::string()> get,
                                     std::function<void(const std::string&)> set) {
    _clip_get = std::move(get);
    _clip_set = std::move(set);
}

std::string UiRoot::clipboard() const {
    // Reading and writing choose separately: whichever function is not set falls back to the text
    // kept here.
    return _clip_get ? _clip_get() : _clip_text;
}

void UiRoot::set_clipboard(const std::string& text) {
    if (_clip_set) {
        _clip_set(text);
    } else {
        _clip_text = text;
    }
}

// --- References ----------------------------------------------------------------------------

bool UiRoot::_is_inside(const Control* c, const Control* ancestor) const {
    for (const Node* n = c; n; n = n->parent()) {
        if (n == ancestor) return true;
    }
    return false;
}

// Clears what points at c, or at anything below it as well, with the usual notices to the
// controls.
void UiRoot::_drop_references(Control* c, bool with_descendants) {
    auto hit = [&](Control* x) { return x && (x == c || (with_descendants && _is_inside(x, c))); };
    if (hit(_focus)) set_focus(nullptr);
    if (hit(_capture)) cancel_press();
    std::vector<Control*> keep;
    for (Control* x : _hover) {
        if (hit(x)) {
            x->_set_hovered(false);
        } else {
            keep.push_back(x);
        }
    }
    _hover = std::move(keep);
    if (hit(_tooltip_owner)) hide_tooltip();
    if (hit(_tooltip_candidate)) _tooltip_candidate = nullptr;
    // Only the source is forgotten. The drag goes on, as its data is held here.
    if (hit(_drag_source)) _drag_source = nullptr;
}

void UiRoot::_control_leaving(Control* c) {
    _drop_references(c, false);
}

void UiRoot::_visibility_changed(Control* c) {
    // Controls inside a hidden one may still be marked visible themselves, so the whole branch is
    // dropped. Showing a control needs no clearing.
    if (!c->is_visible()) _drop_references(c, true);
}

void UiRoot::_forget(Control* c) {
    // Called from the control's destructor: no notices to the control itself.
    if (_focus == c) {
        _focus = nullptr;
        // Sent whether or not the control took text, because a control being destroyed can no
        // longer be asked.
        text_input_stopped.emit();
        focus_changed.emit(nullptr);
    }
    if (_capture == c) {
        _capture = nullptr;
        _capture_mask = 0;
    }
    std::erase(_hover, c);
    // Comes before the owner test, so that hide_tooltip() does not try to remove a tooltip that is
    // already being destroyed.
    if (_tooltip == c) _tooltip = nullptr;
    if (_tooltip_owner == c) hide_tooltip();
    if (_tooltip_candidate == c) _tooltip_candidate = nullptr;
    if (_drag_source == c) _drag_source = nullptr;
    if (_preview == c) _preview = nullptr;
    std::erase(_tops, c);
    std::erase(_resized_queue, c);
    std::erase(_shown_queue, c);
}

void UiRoot::_on_language_changed() {
    // The tooltip's label holds text translated once and does not follow the language, so it is
    // taken down instead of updated.
    hide_tooltip();
    const std::vector<Control*> tops = _tops;
    for (Control* t : tops)
        t->_propagate_translation_changed();
}
