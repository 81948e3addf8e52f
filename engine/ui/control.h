#pragma once
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/json.h"
#include "engine/scene/canvas_item.h"
#include "engine/ui/input_event.h"
#include "engine/ui/side.h"
#include "engine/ui/virtual_keyboard.h"

class Font;
class StyleBox;
class Texture;
class Theme;

// The base of every interface element: a rectangle on the canvas placed by anchors and
// offsets inside its parent control (or inside the screen when its parent is no control), or
// by the container that holds it. It knows its minimum size (its own and the combined one),
// how a container may size it (size flags and stretch ratio), how it takes the pointer (mouse
// filter) and the keyboard (focus mode), its tooltip, its drag-and-drop part, the theme items
// it draws with, and whether its texts are shown through the current language.
//
// Rectangles are computed by UiRoot's layout pass, never in setters: read rect() after
// UiRoot::update_layout() (the frame does it before input and drawing).
class Control : public CanvasItem {
  public:
    // Anchor presets (where the control hangs in its parent).
    enum class Preset {
        TOP_LEFT,
        TOP_RIGHT,
        BOTTOM_LEFT,
        BOTTOM_RIGHT,
        CENTER_LEFT,
        CENTER_TOP,
        CENTER_RIGHT,
        CENTER_BOTTOM,
        CENTER,
        LEFT_WIDE,
        TOP_WIDE,
        RIGHT_WIDE,
        BOTTOM_WIDE,
        VCENTER_WIDE,
        HCENTER_WIDE,
        FULL_RECT,
    };
    // What size set_anchors_and_offsets_preset gives the control.
    enum class PresetMode { MINSIZE, KEEP_SIZE };
    // Which way a control grows when its anchored rectangle is below its minimum size.
    enum class Grow { BEGIN, END, BOTH };
    // How the control takes pointer events: STOP takes them and keeps them from the controls
    // below and from the world; PASS takes them and hands them on to its parent when it does
    // not accept them; IGNORE never takes them (the pointer goes to what lies beneath).
    enum class MouseFilter { STOP, PASS, IGNORE };
    // Whether the control takes the keyboard: never, when clicked, or also by Tab.
    enum class FocusMode { NONE, CLICK, ALL };

    // Size flags (bits) for containers.
    static constexpr int SIZE_SHRINK_BEGIN = 0;
    static constexpr int SIZE_FILL = 1;
    static constexpr int SIZE_EXPAND = 2;
    static constexpr int SIZE_EXPAND_FILL = 3;
    static constexpr int SIZE_SHRINK_CENTER = 4;
    static constexpr int SIZE_SHRINK_END = 8;

    // The kinds a control reads its theme items under, most specific first.
    struct ThemeKinds {
        std::array<std::string_view, 4> kinds{};
        int count = 0;
    };

    using DragGetter = std::function<Json(Vec2)>;
    using DropTester = std::function<bool(Vec2, const Json&)>;
    using DropHandler = std::function<void(Vec2, const Json&)>;
    using TooltipFactory = std::function<std::unique_ptr<Control>(const std::string&)>;

    Control();
    explicit Control(std::string name);
    ~Control() override;

    // --- Placement ---------------------------------------------------------------------
    // Anchor of one edge as a fraction of the parent's size; the offsets stay.
    void set_anchor(Side side, float value);
    float anchor(Side side) const { return _anchor[side_index(side)]; }
    // Distance of one edge from its anchor, in pixels.
    void set_offset(Side side, float value);
    float offset(Side side) const { return _offset[side_index(side)]; }
    void set_anchors(float left, float top, float right, float bottom);
    void set_offsets(float left, float top, float right, float bottom);
    // Sets the anchors of a preset; the offsets stay.
    void set_anchors_preset(Preset preset);
    // Sets the anchors of a preset and offsets that give the control its minimum size (or
    // its current size) at that place, margin pixels in from the parent's edges.
    void set_anchors_and_offsets_preset(Preset preset, PresetMode mode = PresetMode::MINSIZE,
                                        float margin = 0.0f);
    void set_grow(Grow horizontal, Grow vertical);
    // Moves or sizes the control by changing its offsets (a container overrides both).
    void set_position(Vec2 position);
    void set_size(Vec2 size);
    void set_rect(Rect2 rect);
    // Top-left corner in the parent's coordinates, before scale and rotation.
    Vec2 position() const { return _position; }
    Vec2 size() const { return _size; }
    // Position and size in the parent's coordinates.
    Rect2 rect() const { return Rect2(_position, _size); }
    // Bounding box on the canvas layer.
    Rect2 global_rect() const;
    // Bounding box in logical screen pixels.
    Rect2 screen_rect() const;

    // --- Minimum size and container flags ------------------------------------------------
    // The size the control never goes below, whatever its own content needs.
    void set_custom_minimum_size(Vec2 size);
    Vec2 custom_minimum_size() const { return _custom_min; }
    // The larger of the custom minimum size and what the content needs.
    Vec2 combined_minimum_size() const;
    // Tells the control and the containers above it that the content's needs changed.
    void update_minimum_size();
    void set_h_size_flags(int flags);
    void set_v_size_flags(int flags);
    int h_size_flags() const { return _h_flags; }
    int v_size_flags() const { return _v_flags; }
    // Share of the free space an expanding control takes, against its expanding siblings.
    void set_stretch_ratio(float ratio);
    float stretch_ratio() const { return _stretch; }
    // Clips the drawing of the control and its children to its rectangle (and the pointer
    // too: children are not hit outside it).
    void set_clip_contents(bool on) { set_clip_children(on); }
    bool clips_contents() const { return clips_children(); }

    // --- Transform -----------------------------------------------------------------------
    // Scale and rotation (radians) around the pivot; they do not change the layout.
    void set_scale(Vec2 scale);
    Vec2 scale() const { return _scale; }
    void set_rotation(float radians);
    float rotation() const { return _rotation; }
    // The point scale and rotation turn around, from the top-left corner.
    void set_pivot_offset(Vec2 pivot);
    Vec2 pivot_offset() const { return _pivot; }
    Transform2D local_transform() const override;
    Rect2 clip_rect() const override { return Rect2(Vec2{}, _size); }

    // --- Input ---------------------------------------------------------------------------
    void set_mouse_filter(MouseFilter filter) { _mouse_filter = filter; }
    MouseFilter mouse_filter() const { return _mouse_filter; }
    void set_focus_mode(FocusMode mode);
    FocusMode focus_mode() const { return _focus_mode; }
    // Takes the keyboard (when the focus mode allows it and the control is shown).
    void grab_focus();
    // Gives the keyboard up when this control holds it.
    void release_focus();
    bool has_focus() const;
    // Whether the pointer is over this control (the topmost one under it).
    bool is_hovered() const;
    // Whether a point in the control's coordinates counts as on the control.
    virtual bool has_point(Vec2 local) const;
    // Called while handling an event: the event goes no further.
    void accept_event();
    // Whether the control takes typed text while it holds the keyboard.
    virtual bool wants_text_input() const { return false; }
    // The on-screen keyboard the control asks for while it takes text.
    virtual VirtualKeyboard virtual_keyboard() const { return VirtualKeyboard::NONE; }

    // --- Tooltip -------------------------------------------------------------------------
    // The text shown when the pointer rests on the control (translated on display).
    void set_tooltip_text(std::string text);
    const std::string& tooltip_text() const { return _tooltip; }
    // Builds a control of one's own as the tooltip (the item card); it gets the text.
    void set_tooltip_factory(TooltipFactory factory) { _tooltip_factory = std::move(factory); }
    // Whether a tooltip is offered at all.
    bool has_tooltip() const { return !_tooltip.empty() || _tooltip_factory != nullptr; }
    // The tooltip's content: the factory's control, or nullptr for the plain text panel.
    virtual std::unique_ptr<Control> make_tooltip();

    // --- Drag and drop -------------------------------------------------------------------
    // Functions that stand in for get_drag_data, can_drop_data and drop_data (any may be
    // empty), for screens that build controls without subclassing.
    void set_drag_forwarding(DragGetter get, DropTester can, DropHandler drop);
    // The data a drag from this point carries, or null for no drag.
    virtual Json get_drag_data(Vec2 at);
    // Whether the control takes this data dropped at this point.
    virtual bool can_drop_data(Vec2 at, const Json& data);
    // The data was dropped here (after can_drop_data said yes).
    virtual void drop_data(Vec2 at, const Json& data);
    // From get_drag_data: the control shown under the pointer while the drag lasts.
    void set_drag_preview(std::unique_ptr<Control> preview);

    // --- Texts ---------------------------------------------------------------------------
    // Whether texts are shown through the current language (on by default; off for names
    // typed by players).
    void set_auto_translate(bool on);
    bool is_auto_translating() const { return _auto_translate; }
    // The text as this control shows it.
    std::string tr(std::string_view text) const;

    // --- Theme ---------------------------------------------------------------------------
    // The theme of this control and everything below it (nullptr: the one from above).
    void set_theme(std::shared_ptr<Theme> theme);
    const std::shared_ptr<Theme>& theme() const { return _theme; }
    // A kind read before the control's own (a variation such as "TitleLabel").
    void set_theme_kind(std::string kind);
    const std::string& theme_kind() const { return _theme_kind; }
    // Items of this control alone, ahead of any theme.
    void add_theme_stylebox_override(std::string_view name, std::shared_ptr<StyleBox> style);
    void add_theme_color_override(std::string_view name, Color color);
    void add_theme_constant_override(std::string_view name, float value);
    void add_theme_font_size_override(std::string_view name, float size);
    void add_theme_font_override(std::string_view name, std::shared_ptr<Font> font);
    void add_theme_icon_override(std::string_view name, std::shared_ptr<Texture> icon);
    // Drops this control's own items of that name (of every sort).
    void remove_theme_override(std::string_view name);
    // The item in use: own override, then the themes from here up, then the project default,
    // then the built-in look. A missing style is an empty one; a missing font is the default.
    const StyleBox& theme_stylebox(std::string_view name) const;
    std::shared_ptr<StyleBox> theme_stylebox_ptr(std::string_view name) const;
    Color theme_color(std::string_view name) const;
    float theme_constant(std::string_view name) const;
    float theme_font_size(std::string_view name = "font_size") const;
    std::shared_ptr<Font> theme_font(std::string_view name = "font") const;
    std::shared_ptr<Texture> theme_icon(std::string_view name) const;
    bool has_theme_stylebox(std::string_view name) const;
    bool has_theme_color(std::string_view name) const;
    // The nearest theme set on this control or above (else the project default).
    std::shared_ptr<Theme> effective_theme() const;

    // --- Signals -------------------------------------------------------------------------
    Signal<> resized;
    // Each event the control takes, in its own coordinates.
    Signal<const InputEvent&> gui_input;
    Signal<> mouse_entered;
    Signal<> mouse_exited;
    Signal<> focus_entered;
    Signal<> focus_exited;
    Signal<> minimum_size_changed;
    // Once, after the first layout in which the control is inside the tree and shown.
    Signal<> first_shown;
    bool was_shown() const { return _shown_once; }

    // The controls among the children, in order.
    std::vector<Control*> child_controls() const;
    // The parent when it is a control.
    Control* parent_control() const;

    // Control kinds name themselves for the theme and the test helpers.
    virtual ThemeKinds theme_kinds() const { return {{"Control"}, 1}; }
    // The user-visible text of the control ("" for none), untranslated.
    virtual std::string text_for_search() const { return {}; }

    // Internal to the layout pass of UiRoot.
    void _layout_pass();
    void _layout_as_top(Vec2 screen_size);
    // Internal: called when a press this control holds is withdrawn.
    virtual void _press_cancelled() {}
    // Internal to UiRoot: delivers an event (in local coordinates) to this control.
    void _deliver(InputEvent& event);
    // Internal to UiRoot: hover and focus notices.
    void _set_hovered(bool on);
    void _set_focused(bool on);

  protected:
    // What the content needs, children included for containers.
    virtual Vec2 _minimum_size() const { return {}; }
    // Handles an event in the control's coordinates; call accept_event() to stop it.
    virtual void _gui_input(InputEvent&) {}
    // The theme items in use changed: re-read anything kept.
    virtual void _theme_changed() {}
    // The language changed: show texts again.
    virtual void _translation_changed() {}
    // Places the children after the control's size changed (containers sort them).
    virtual void _layout_children();
    // A child's minimum size changed or it was shown or hidden.
    virtual void _child_changed(Control* child);
    virtual void _hover_changed(bool) {}
    virtual void _focus_changed(bool) {}

    void enter_tree() override;
    void exit_tree() override;

    // Asks for a new layout of this control's children.
    void queue_layout();
    // Asks the parent (or, for a control at the top, the screen) to place this control again.
    void _queue_placement();
    // Sets the rectangle a parent or container decided (size held to the minimum).
    void _set_layout_rect(Rect2 rect);
    // The same for a child, from a control that places its own children.
    static void _place_child(Control* child, Rect2 rect) { child->_set_layout_rect(rect); }

  private:
    friend class Container;
    friend class UiRoot;
    void _init();
    Vec2 _parent_size() const;
    Rect2 _anchored_rect(Vec2 parent_size) const;
    void _mark_up();
    void _on_visibility_changed();
    void _propagate_theme_changed();
    void _propagate_translation_changed();
    const std::vector<const Theme*>& _theme_chain() const;
    struct Overrides;
    const Overrides* _overrides_ptr() const { return _overrides.get(); }
    Overrides& _own_overrides();

    std::array<float, 4> _anchor{0, 0, 0, 0};
    std::array<float, 4> _offset{0, 0, 0, 0};
    Vec2 _position;
    Vec2 _size;
    Vec2 _custom_min;
    mutable Vec2 _min_cache;
    mutable bool _min_valid = false;
    int _h_flags = SIZE_FILL;
    int _v_flags = SIZE_FILL;
    float _stretch = 1.0f;
    Grow _grow_h = Grow::END;
    Grow _grow_v = Grow::END;
    Vec2 _scale{1, 1};
    float _rotation = 0.0f;
    Vec2 _pivot;
    bool _layout_dirty = true;
    bool _child_dirty = true;
    bool _shown_once = false;
    bool _is_top = false;

    MouseFilter _mouse_filter = MouseFilter::STOP;
    FocusMode _focus_mode = FocusMode::NONE;
    bool _hovered = false;
    bool _focused = false;

    std::string _tooltip;
    TooltipFactory _tooltip_factory;
    DragGetter _drag_get;
    DropTester _drop_test;
    DropHandler _drop;
    bool _auto_translate = true;

    std::shared_ptr<Theme> _theme;
    ScopedConnection _theme_connection;
    std::string _theme_kind;
    std::unique_ptr<Overrides> _overrides;
    mutable std::vector<const Theme*> _chain;
    mutable uint64_t _chain_generation = 0;
};
