/*
 * Turns anchors, offsets and minimum sizes into rectangles, and looks up the theme items that
 * controls draw with. Setters store values and mark flags: _queue_placement hands a change to the
 * parent's _child_changed, and _mark_up flags the ancestors until the top control tells UiRoot.
 * The layout then enters at _layout_as_top, and _layout_pass walks down the flagged branches,
 * where children get their rectangles through _set_layout_rect. Theme reads try the control's own
 * overrides and then _theme_chain, a list cached per Theme::generation(). Events, hover and focus
 * go to a virtual hook first and a signal second.
 */
#include "engine/ui/control.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/render/font.h"
#include "engine/scene/canvas_layer.h"
#include "engine/ui/style_box_empty.h"
#include "engine/ui/text_translator.h"
#include "engine/ui/theme.h"
#include "engine/ui/ui_root.h"

// One map per sort of item, created only on the first override. std::less<> lets find() take a
// string_view without building a string.
struct Control::Overrides {
    std::map<std::string, std::shared_ptr<StyleBox>, std::less<>> styles;
    std::map<std::string, Color, std::less<>> colors;
    std::map<std::string, float, std::less<>> constants;
    std::map<std::string, float, std::less<>> font_sizes;
    std::map<std::string, std::shared_ptr<Font>, std::less<>> fonts;
    std::map<std::string, std::shared_ptr<Texture>, std::less<>> icons;
};

Control::Control() {
    _init();
}

Control::Control(std::string name) : CanvasItem(std::move(name)) {
    _init();
}

void Control::_init() {
    visibility_changed.connect(this, [this] { _on_visibility_changed(); });
}

Control::~Control() {
    UiRoot::instance()._forget(this);
}

// --- Placement -----------------------------------------------------------------------------

void Control::set_anchor(Side side, float value) {
    _anchor[side_index(side)] = value;
    _queue_placement();
}

void Control::set_offset(Side side, float value) {
    _offset[side_index(side)] = value;
    _queue_placement();
}

void Control::set_anchors(float left, float top, float right, float bottom) {
    _anchor = {left, top, right, bottom};
    _queue_placement();
}

void Control::set_offsets(float left, float top, float right, float bottom) {
    _offset = {left, top, right, bottom};
    _queue_placement();
}

namespace {
// The order is left, top, right, bottom. Equal values on an axis hang the control at one point; 0
// and 1 tie its two edges to opposite sides, so it stretches with the parent.
std::array<float, 4> preset_anchors(Control::Preset p) {
    using P = Control::Preset;
    switch (p) {
        case P::TOP_LEFT:
            return {0, 0, 0, 0};
        case P::TOP_RIGHT:
            return {1, 0, 1, 0};
        case P::BOTTOM_LEFT:
            return {0, 1, 0, 1};
        case P::BOTTOM_RIGHT:
            return {1, 1, 1, 1};
        case P::CENTER_LEFT:
            return {0, 0.5f, 0, 0.5f};
        case P::CENTER_TOP:
            return {0.5f, 0, 0.5f, 0};
        case P::CENTER_RIGHT:
            return {1, 0.5f, 1, 0.5f};
        case P::CENTER_BOTTOM:
            return {0.5f, 1, 0.5f, 1};
        case P::CENTER:
            return {0.5f, 0.5f, 0.5f, 0.5f};
        case P::LEFT_WIDE:
            return {0, 0, 0, 1};
        case P::TOP_WIDE:
            return {0, 0, 1, 0};
        case P::RIGHT_WIDE:
            return {1, 0, 1, 1};
        case P::BOTTOM_WIDE:
            return {0, 1, 1, 1};
        case P::VCENTER_WIDE:
            return {0, 0.5f, 1, 0.5f};
        case P::HCENTER_WIDE:
            return {0.5f, 0, 0.5f, 1};
        case P::FULL_RECT:
            return {0, 0, 1, 1};
    }
    return {0, 0, 0, 0};
}

// Offsets of one axis for anchors a0 and a1 and a size, margin pixels in from the edges.
std::pair<float, float> preset_offsets(float a0, float a1, float size, float margin) {
    if (a0 != a1) return {margin, -margin};
    if (a0 <= 0.0f) return {margin, margin + size};
    if (a0 >= 1.0f) return {-margin - size, -margin};
    // The margin plays no part between the edges. A size of 81 gives -40 and 41: flooring the half
    // keeps the offsets whole for a whole size.
    const float begin = -std::floor(size * 0.5f);
    return {begin, begin + size};
}
}  // namespace

void Control::set_anchors_preset(Preset preset) {
    _anchor = preset_anchors(preset);
    _queue_placement();
}

void Control::set_anchors_and_offsets_preset(Preset preset, PresetMode mode, float margin) {
    _anchor = preset_anchors(preset);
    // KEEP_SIZE takes the size from the last layout, since a size asked for by a setter has not
    // reached _size yet.
    const Vec2 size = mode == PresetMode::MINSIZE ? combined_minimum_size() : _size;
    auto [l, r] = preset_offsets(_anchor[0], _anchor[2], size.x, margin);
    auto [t, b] = preset_offsets(_anchor[1], _anchor[3], size.y, margin);
    _offset = {l, t, r, b};
    _queue_placement();
}

void Control::set_grow(Grow horizontal, Grow vertical) {
    _grow_h = horizontal;
    _grow_v = vertical;
    _queue_placement();
}

Vec2 Control::_parent_size() const {
    if (Control* p = parent_control()) return p->_size;
    return UiRoot::instance().screen_size();
}

void Control::set_position(Vec2 position) {
    const Vec2 ps = _parent_size();
    const Vec2 size = _size;
    // Solves _anchored_rect for the offsets. In a 200 wide parent, anchors of 0.5 with position 30
    // and width 40 give offsets -70 and -30.
    _offset[0] = position.x - _anchor[0] * ps.x;
    _offset[1] = position.y - _anchor[1] * ps.y;
    _offset[2] = position.x + size.x - _anchor[2] * ps.x;
    _offset[3] = position.y + size.y - _anchor[3] * ps.y;
    // set_size works from _position, so storing it now lets a set_size call that follows start at
    // the new corner.
    _position = position;
    _queue_placement();
}

void Control::set_size(Vec2 size) {
    const Vec2 ps = _parent_size();
    _offset[2] = _position.x + size.x - _anchor[2] * ps.x;
    _offset[3] = _position.y + size.y - _anchor[3] * ps.y;
    _queue_placement();
}

void Control::set_rect(Rect2 rect) {
    const Vec2 ps = _parent_size();
    _offset[0] = rect.position.x - _anchor[0] * ps.x;
    _offset[1] = rect.position.y - _anchor[1] * ps.y;
    _offset[2] = rect.end().x - _anchor[2] * ps.x;
    _offset[3] = rect.end().y - _anchor[3] * ps.y;
    _queue_placement();
}

Rect2 Control::global_rect() const {
    return global_transform().xform_rect(Rect2(Vec2{}, _size));
}

Rect2 Control::screen_rect() const {
    return screen_transform().xform_rect(Rect2(Vec2{}, _size));
}

Rect2 Control::_anchored_rect(Vec2 ps) const {
    float l = _anchor[0] * ps.x + _offset[0];
    float t = _anchor[1] * ps.y + _offset[1];
    float r = _anchor[2] * ps.x + _offset[2];
    float b = _anchor[3] * ps.y + _offset[3];
    const Vec2 min = combined_minimum_size();
    auto grow = [](float& lo, float& hi, float need, Grow g) {
        // A negative length, from edges that have crossed, counts as too short too, so the result
        // is at least the minimum size.
        if (hi - lo >= need) return;
        switch (g) {
            case Grow::END:
                hi = lo + need;
                break;
            case Grow::BEGIN:
                lo = hi - need;
                break;
            case Grow::BOTH: {
                const float c = (lo + hi) * 0.5f;
                // For edges 0 and 10 and a need of 25 the middle is 5, so lo becomes floor(-7.5) =
                // -8 and hi 17.
                lo = std::floor(c - need * 0.5f);
                hi = lo + need;
                break;
            }
        }
    };
    grow(l, r, min.x, _grow_h);
    grow(t, b, min.y, _grow_v);
    return Rect2(l, t, r - l, b - t);
}

// Anchored children, container children and top controls all get their rectangle here. A move
// alone returns early, because the children are placed relative to this control and stay right.
void Control::_set_layout_rect(Rect2 rect) {
    const Vec2 min = combined_minimum_size();
    rect.size.x = std::max({rect.size.x, min.x, 0.0f});
    rect.size.y = std::max({rect.size.y, min.y, 0.0f});
    const bool size_changed = rect.size != _size;
    _position = rect.position;
    if (!size_changed) return;
    _size = rect.size;
    queue_redraw();
    UiRoot& ui = UiRoot::instance();
    // During a pass _layout_pass still comes to this control and needs only its own flag.
    // queue_layout would flag ancestors already handled and ask UiRoot for another pass.
    if (ui._in_layout()) {
        _layout_dirty = true;
    } else {
        queue_layout();
    }
    ui._queue_resized(this);
}

// --- Minimum size -------------------------------------------------------------------------

void Control::set_custom_minimum_size(Vec2 size) {
    size.x = std::max(0.0f, size.x);
    size.y = std::max(0.0f, size.y);
    if (size == _custom_min) return;
    _custom_min = size;
    update_minimum_size();
}

// The result is cached until _min_valid is cleared, so a subclass must call update_minimum_size
// whenever something its _minimum_size reads has changed. A container's _minimum_size may ask its
// children in turn, which carries the call down the tree.
Vec2 Control::combined_minimum_size() const {
    if (!_min_valid) {
        const Vec2 own = _minimum_size();
        _min_cache = {std::max(own.x, _custom_min.x), std::max(own.y, _custom_min.y)};
        _min_valid = true;
    }
    return _min_cache;
}

// The cache is dropped first, so whoever asks during the steps below gets a fresh value. A
// Container parent answers _child_changed by calling this on itself, so the change climbs from
// container to container until a plain control only queues a layout.
void Control::update_minimum_size() {
    _min_valid = false;
    _queue_placement();
    minimum_size_changed.emit();
}

void Control::_child_changed(Control*) {
    queue_layout();
}

void Control::set_h_size_flags(int flags) {
    if (flags == _h_flags) return;
    _h_flags = flags;
    if (Control* p = parent_control()) p->_child_changed(this);
}

void Control::set_v_size_flags(int flags) {
    if (flags == _v_flags) return;
    _v_flags = flags;
    if (Control* p = parent_control()) p->_child_changed(this);
}

void Control::set_stretch_ratio(float ratio) {
    // Negative, infinite and NaN ratios all become 0. The comparison below relies on that, as NaN
    // is unequal even to itself.
    ratio = std::isfinite(ratio) && ratio > 0 ? ratio : 0.0f;
    if (ratio == _stretch) return;
    _stretch = ratio;
    if (Control* p = parent_control()) p->_child_changed(this);
}

// --- Transform ----------------------------------------------------------------------------

void Control::set_scale(Vec2 scale) {
    _scale = scale;
}

void Control::set_rotation(float radians) {
    _rotation = radians;
}

void Control::set_pivot_offset(Vec2 pivot) {
    _pivot = pivot;
}

Transform2D Control::local_transform() const {
    // Without turning or scaling the pivot cancels out. Otherwise the product works from right to
    // left: with position 0, pivot 50 and scale 2, the corner at 0 moves to -50, doubles to -100
    // and lands at -50.
    if (_rotation == 0.0f && _scale == Vec2{1, 1}) return Transform2D::translation(_position);
    // Scale and turn around the pivot, then place.
    return Transform2D::translation(_position + _pivot) *
           Transform2D::make(Vec2{}, _rotation, _scale) * Transform2D::translation(-_pivot);
}

// --- Layout pass --------------------------------------------------------------------------

void Control::queue_layout() {
    _layout_dirty = true;
    _mark_up();
}

void Control::_queue_placement() {
    // The parent decides through _child_changed what a child's change means. A control at the top
    // has no such parent and marks itself, because _layout_as_top reads its anchors again only
    // when _layout_dirty is set.
    if (Control* p = parent_control()) {
        p->_child_changed(this);
    } else {
        queue_layout();
    }
}

void Control::_mark_up() {
    Control* c = this;
    while (true) {
        Control* p = c->parent_control();
        if (!p) break;
        // A flag already set is taken to mean that the ancestors above were flagged as well, so
        // the climb ends here. This keeps many changes in one branch cheap.
        if (p->_child_dirty) return;
        p->_child_dirty = true;
        c = p;
    }
    if (c->is_inside_tree()) UiRoot::instance()._mark_dirty();
}

void Control::_layout_as_top(Vec2 screen_size) {
    if (!is_visible()) return;
    if (_layout_dirty) _set_layout_rect(_anchored_rect(screen_size));
    _layout_pass();
}

void Control::_layout_pass() {
    if (!is_visible()) return;
    // This comes before the return for clean flags, so a control with nothing to lay out is still
    // reported the first time a pass meets it shown.
    if (!_shown_once && is_inside_tree() && is_visible_in_tree()) {
        _shown_once = true;
        UiRoot::instance()._queue_first_shown(this);
    }
    if (!_layout_dirty && !_child_dirty) return;
    const bool self = _layout_dirty;
    // The flags are cleared before the children are placed, so a layout queued by a handler
    // meanwhile stays marked for a later pass.
    _layout_dirty = false;
    _child_dirty = false;
    // The children are placed before the pass goes down into them, since their own layout needs
    // these sizes; _set_layout_rect marks each child whose size changed.
    if (self) _layout_children();
    for (const auto& c : children()) {
        if (auto* ctl = dynamic_cast<Control*>(c.get())) ctl->_layout_pass();
    }
}

void Control::_layout_children() {
    for (const auto& c : children()) {
        auto* ctl = dynamic_cast<Control*>(c.get());
        if (!ctl) continue;
        ctl->_set_layout_rect(ctl->_anchored_rect(_size));
    }
}

void Control::enter_tree() {
    // The ancestors may be new, and _theme_chain rebuilds its list only when Theme::generation()
    // has moved.
    Theme::touch();
    // A control under a 2D node counts as a top too. The answer is kept so that exit_tree
    // unregisters exactly what was registered here.
    _is_top = parent_control() == nullptr;
    if (_is_top) UiRoot::instance()._register_top(this);
    _layout_dirty = true;
    _child_dirty = true;
    _queue_placement();
}

void Control::exit_tree() {
    UiRoot::instance()._control_leaving(this);
    if (_is_top) UiRoot::instance()._unregister_top(this);
    _is_top = false;
    if (Control* p = parent_control()) p->_child_changed(this);
}

void Control::_on_visibility_changed() {
    UiRoot::instance()._visibility_changed(this);
    // A pass skips hidden controls, so changes may have waited meanwhile; both flags make the next
    // pass place the children and walk down into them.
    if (is_visible()) {
        _layout_dirty = true;
        _child_dirty = true;
    }
    // Hiding needs this as well, because a Container gives hidden children no room.
    _queue_placement();
    queue_redraw();
}

std::vector<Control*> Control::child_controls() const {
    std::vector<Control*> out;
    for (const auto& c : children()) {
        if (auto* ctl = dynamic_cast<Control*>(c.get())) out.push_back(ctl);
    }
    return out;
}

Control* Control::parent_control() const {
    return dynamic_cast<Control*>(parent());
}

// --- Input --------------------------------------------------------------------------------

void Control::set_focus_mode(FocusMode mode) {
    _focus_mode = mode;
    if (mode == FocusMode::NONE && has_focus()) release_focus();
}

void Control::grab_focus() {
    if (_focus_mode == FocusMode::NONE) return;
    if (!is_inside_tree() || !is_visible_in_tree()) return;
    UiRoot::instance().set_focus(this);
}

void Control::release_focus() {
    if (has_focus()) UiRoot::instance().set_focus(nullptr);
}

bool Control::has_focus() const {
    return _focused;
}

bool Control::is_hovered() const {
    return _hovered;
}

bool Control::has_point(Vec2 local) const {
    return Rect2(Vec2{}, _size).has_point(local);
}

void Control::accept_event() {
    UiRoot::instance()._accept_event();
}

void Control::_deliver(InputEvent& event) {
    // The watch is taken before the handler runs, because lifetime() belongs to the control and is
    // gone with it. Accepting the event in _gui_input does not hold back the signal below.
    auto life = lifetime().watch();
    _gui_input(event);
    // A handler may have freed the control.
    if (life.expired()) return;
    gui_input.emit(event);
}

void Control::_set_hovered(bool on) {
    if (_hovered == on) return;
    // The flag changes before the hook and the signals, so handlers already see the new state. No
    // redraw is queued here, so a control that looks different under the pointer has to ask for
    // one in _hover_changed.
    _hovered = on;
    _hover_changed(on);
    if (on) {
        mouse_entered.emit();
    } else {
        mouse_exited.emit();
    }
}

void Control::_set_focused(bool on) {
    if (_focused == on) return;
    _focused = on;
    queue_redraw();
    _focus_changed(on);
    if (on) {
        focus_entered.emit();
    } else {
        focus_exited.emit();
    }
}

// --- Tooltip and drag ---------------------------------------------------------------------

void Control::set_tooltip_text(std::string text) {
    _tooltip = std::move(text);
}

std::unique_ptr<Control> Control::make_tooltip() {
    if (_tooltip_factory) return _tooltip_factory(tr(_tooltip));
    return nullptr;
}

void Control::set_drag_forwarding(DragGetter get, DropTester can, DropHandler drop) {
    _drag_get = std::move(get);
    _drop_test = std::move(can);
    _drop = std::move(drop);
}

Json Control::get_drag_data(Vec2 at) {
    return _drag_get ? _drag_get(at) : Json();
}

bool Control::can_drop_data(Vec2 at, const Json& data) {
    return _drop_test ? _drop_test(at, data) : false;
}

void Control::drop_data(Vec2 at, const Json& data) {
    if (_drop) _drop(at, data);
}

void Control::set_drag_preview(std::unique_ptr<Control> preview) {
    UiRoot::instance().set_drag_preview(std::move(preview));
}

// --- Texts --------------------------------------------------------------------------------

void Control::set_auto_translate(bool on) {
    if (on == _auto_translate) return;
    _auto_translate = on;
    _translation_changed();
}

std::string Control::tr(std::string_view text) const {
    return _auto_translate ? TextTranslator::translate(text) : std::string(text);
}

void Control::_propagate_translation_changed() {
    _translation_changed();
    for (const auto& c : children()) {
        if (auto* ctl = dynamic_cast<Control*>(c.get())) {
            ctl->_propagate_translation_changed();
        } else {
            // Controls may sit below other nodes of a control (a 2D preview holding a label).
            std::vector<Node*> stack{c.get()};
            while (!stack.empty()) {
                Node* n = stack.back();
                stack.pop_back();
                for (const auto& cc : n->children()) {
                    if (auto* deeper = dynamic_cast<Control*>(cc.get())) {
                        // In the tree such a control is a top, registered with UiRoot on its own,
                        // so only one that has not entered the tree is notified from here.
                        if (!deeper->_is_top) deeper->_propagate_translation_changed();
                    } else {
                        stack.push_back(cc.get());
                    }
                }
            }
        }
    }
}

// --- Theme --------------------------------------------------------------------------------

void Control::set_theme(std::shared_ptr<Theme> theme) {
    if (theme == _theme) return;
    _theme = std::move(theme);
    _theme_connection = _theme ? ScopedConnection(_theme->changed.connect(
                                     this, [this] { _propagate_theme_changed(); }))
                               : ScopedConnection();
    // Cached chains here and below may hold a raw pointer to the old theme, so they must be
    // outdated before the propagation makes controls look items up again.
    Theme::touch();
    _propagate_theme_changed();
}

void Control::set_theme_kind(std::string kind) {
    _theme_kind = std::move(kind);
    _propagate_theme_changed();
}

void Control::_propagate_theme_changed() {
    _min_valid = false;
    _theme_changed();
    queue_redraw();
    queue_layout();
    for (const auto& c : children()) {
        if (auto* ctl = dynamic_cast<Control*>(c.get())) ctl->_propagate_theme_changed();
    }
    _queue_placement();
}

Control::Overrides& Control::_own_overrides() {
    if (!_overrides) _overrides = std::make_unique<Overrides>();
    return *_overrides;
}

void Control::add_theme_stylebox_override(std::string_view name, std::shared_ptr<StyleBox> s) {
    _own_overrides().styles[std::string(name)] = std::move(s);
    _min_valid = false;
    _theme_changed();
    update_minimum_size();
    queue_redraw();
}

void Control::add_theme_color_override(std::string_view name, Color color) {
    _own_overrides().colors[std::string(name)] = color;
    // A colour does not enter the minimum size, so unlike the other overrides this one leaves the
    // cache and the placement alone.
    _theme_changed();
    queue_redraw();
}

void Control::add_theme_constant_override(std::string_view name, float value) {
    _own_overrides().constants[std::string(name)] = value;
    _theme_changed();
    update_minimum_size();
    queue_redraw();
}

void Control::add_theme_font_size_override(std::string_view name, float size) {
    _own_overrides().font_sizes[std::string(name)] = size;
    _theme_changed();
    update_minimum_size();
    queue_redraw();
}

void Control::add_theme_font_override(std::string_view name, std::shared_ptr<Font> font) {
    _own_overrides().fonts[std::string(name)] = std::move(font);
    _theme_changed();
    update_minimum_size();
    queue_redraw();
}

void Control::add_theme_icon_override(std::string_view name, std::shared_ptr<Texture> icon) {
    _own_overrides().icons[std::string(name)] = std::move(icon);
    _theme_changed();
    update_minimum_size();
    queue_redraw();
}

void Control::remove_theme_override(std::string_view name) {
    if (!_overrides) return;
    auto drop = [name](auto& m) {
        auto it = m.find(name);
        if (it != m.end()) m.erase(it);
    };
    drop(_overrides->styles);
    drop(_overrides->colors);
    drop(_overrides->constants);
    drop(_overrides->font_sizes);
    drop(_overrides->fonts);
    drop(_overrides->icons);
    _theme_changed();
    update_minimum_size();
    queue_redraw();
}

const std::vector<const Theme*>& Control::_theme_chain() const {
    const uint64_t gen = Theme::generation();
    if (_chain_generation == gen) return _chain;
    _chain.clear();
    // Nearest theme first. The walk goes over all nodes, so a control under a 2D node still gets
    // the themes of controls above it. The project default and the built-in fallback close the
    // list, in that order.
    for (const Node* n = this; n; n = n->parent()) {
        if (auto* c = dynamic_cast<const Control*>(n); c && c->_theme)
            _chain.push_back(c->_theme.get());
    }
    if (const auto& p = Theme::project_default()) _chain.push_back(p.get());
    _chain.push_back(&Theme::fallback());
    _chain_generation = gen;
    return _chain;
}

namespace {
// Runs look(theme, kind) over the chain of themes and the kinds of the control; the first
// found wins.
template <class R, class F>
R lookup(const std::vector<const Theme*>& chain, const std::string& variation,
         const Control::ThemeKinds& kinds, F look) {
    // The theme decides before the kind: for a CheckBox, a near theme that only has the item under
    // Button beats a farther one that has it under CheckBox. Results are tested as found or not,
    // so an optional holding 0 still counts as found.
    for (const Theme* t : chain) {
        if (!variation.empty()) {
            if (R r = look(*t, std::string_view(variation))) return r;
        }
        for (int i = 0; i < kinds.count; ++i) {
            if (R r = look(*t, kinds.kinds[static_cast<size_t>(i)])) return r;
        }
    }
    return R{};
}

// Lives until the program ends, so theme_stylebox can return a reference even when nothing was
// found.
const StyleBoxEmpty& empty_style() {
    static const StyleBoxEmpty style;
    return style;
}
}  // namespace

std::shared_ptr<StyleBox> Control::theme_stylebox_ptr(std::string_view name) const {
    if (_overrides) {
        auto it = _overrides->styles.find(name);
        // An override of null ends the search here, whereas theme_stylebox passes over it and asks
        // the themes.
        if (it != _overrides->styles.end()) return it->second;
    }
    const auto* found = lookup<const std::shared_ptr<StyleBox>*>(
        _theme_chain(), _theme_kind, theme_kinds(),
        [name](const Theme& t, std::string_view kind) { return t.stylebox(kind, name); });
    return found ? *found : nullptr;
}

const StyleBox& Control::theme_stylebox(std::string_view name) const {
    if (_overrides) {
        auto it = _overrides->styles.find(name);
        if (it != _overrides->styles.end() && it->second) return *it->second;
    }
    const auto* found = lookup<const std::shared_ptr<StyleBox>*>(
        _theme_chain(), _theme_kind, theme_kinds(),
        [name](const Theme& t, std::string_view kind) { return t.stylebox(kind, name); });
    if (found && *found) return **found;
    return empty_style();
}

bool Control::has_theme_stylebox(std::string_view name) const {
    return theme_stylebox_ptr(name) != nullptr;
}

Color Control::theme_color(std::string_view name) const {
    if (_overrides) {
        auto it = _overrides->colors.find(name);
        if (it != _overrides->colors.end()) return it->second;
    }
    auto c = lookup<std::optional<Color>>(
        _theme_chain(), _theme_kind, theme_kinds(),
        [name](const Theme& t, std::string_view kind) { return t.color(kind, name); });
    return c.value_or(Color(1, 1, 1, 1));
}

bool Control::has_theme_color(std::string_view name) const {
    if (_overrides && _overrides->colors.count(std::string(name))) return true;
    return lookup<std::optional<Color>>(
               _theme_chain(), _theme_kind, theme_kinds(),
               [name](const Theme& t, std::string_view kind) { return t.color(kind, name); })
        .has_value();
}

float Control::theme_constant(std::string_view name) const {
    if (_overrides) {
        auto it = _overrides->constants.find(name);
        if (it != _overrides->constants.end()) return it->second;
    }
    auto v = lookup<std::optional<float>>(
        _theme_chain(), _theme_kind, theme_kinds(),
        [name](const Theme& t, std::string_view kind) { return t.constant(kind, name); });
    // A constant found nowhere is 0, so a missing h_separation simply gives no gap.
    return v.value_or(0.0f);
}

float Control::theme_font_size(std::string_view name) const {
    if (_overrides) {
        auto it = _overrides->font_sizes.find(name);
        if (it != _overrides->font_sizes.end()) return it->second;
    }
    const auto& chain = _theme_chain();
    auto v = lookup<std::optional<float>>(
        chain, _theme_kind, theme_kinds(),
        [name](const Theme& t, std::string_view kind) { return t.font_size(kind, name); });
    if (v) return *v;
    // The default sizes count only after no theme names the size, so a far theme's named size
    // beats a near theme's default. Defaults of 0 or less are passed over, and 10 is the last
    // resort.
    for (const Theme* t : chain) {
        if (t->default_font_size() > 0) return t->default_font_size();
    }
    return 10.0f;
}

std::shared_ptr<Font> Control::theme_font(std::string_view name) const {
    if (_overrides) {
        auto it = _overrides->fonts.find(name);
        // A null override is passed over and the themes are asked; the default fonts come last.
        if (it != _overrides->fonts.end() && it->second) return it->second;
    }
    const auto& chain = _theme_chain();
    const auto* f = lookup<const std::shared_ptr<Font>*>(
        chain, _theme_kind, theme_kinds(),
        [name](const Theme& t, std::string_view kind) { return t.font(kind, name); });
    if (f && *f) return *f;
    for (const Theme* t : chain) {
        if (t->default_font()) return t->default_font();
    }
    return Font::default_font();
}

std::shared_ptr<Texture> Control::theme_icon(std::string_view name) const {
    if (_overrides) {
        auto it = _overrides->icons.find(name);
        // A null icon is an answer too: it hides the theme's icon, so a CheckBox with such an
        // override draws its box style instead.
        if (it != _overrides->icons.end()) return it->second;
    }
    const auto* i = lookup<const std::shared_ptr<Texture>*>(
        _theme_chain(), _theme_kind, theme_kinds(),
        [name](const Theme& t, std::string_view kind) { return t.icon(kind, name); });
    return i ? *i : nullptr;
}

std::shared_ptr<Theme> Control::effective_theme() const {
    for (const Node* n = this; n; n = n->parent()) {
        if (auto* c = dynamic_cast<const Control*>(n); c && c->_theme) return c->_theme;
    }
    // The built-in fallback is not offered here, so the result is null when there is no project
    // default.
    return Theme::project_default();
}
