#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/connection.h"
#include "engine/core/rect2.h"
#include "engine/core/signal.h"
#include "engine/io/json.h"
#include "engine/ui/input_event.h"
#include "engine/ui/virtual_keyboard.h"

class CanvasLayer;
class Control;
class Node;

// The interface's side of the main loop: it lays the control trees out, and routes the input
// events that the platform layer feeds it. Pointer events go to the topmost control under the
// pointer (canvas layers by number, then drawing order), then on to its parents while they
// pass them; keys and typed text go to the control holding the keyboard. Events no control
// takes are handed on to the world through `unhandled_input`. Global hooks see every event
// first and may consume it or inject events of their own. It also owns the pointer capture of
// a press, the hovered control, the keyboard focus, tooltips and drag and drop.
//
// One per program, living for the whole run; main thread only.
class UiRoot {
  public:
    // Pixels the pointer must travel from a press before a drag may start.
    static constexpr float DRAG_THRESHOLD = 8.0f;
    // Milliseconds the pointer must rest on a control before its tooltip shows.
    static constexpr double TOOLTIP_DELAY_MS = 500.0;
    // Canvas layers of the tooltip and of the drag preview, above every overlay.
    static constexpr int TOOLTIP_LAYER = 1000;
    static constexpr int DRAG_LAYER = 1001;

    // A global hook: `before` sees each event ahead of the controls and returns true to
    // consume it; `after` sees it once the controls (or the world) had it.
    struct Hook {
        std::function<bool(const InputEvent&)> before;
        std::function<void(const InputEvent&)> after;
    };

    static UiRoot& instance();
    // Drops every reference to controls, every hook, drag and connection to its signals
    // (tests; the tree is reset separately).
    void reset();

    // --- Screen and layout -----------------------------------------------------------------
    // Logical size of the screen that top-level controls are anchored in.
    void set_screen_size(Vec2 size);
    Vec2 screen_size() const { return _screen_size; }
    // Lays out every control tree that changed, then emits the resized and first-shown
    // notices that the layout caused (repeating while handlers change the layout again).
    void update_layout();
    // Whether a layout pass is waiting.
    bool layout_pending() const { return _dirty; }

    // --- Input -----------------------------------------------------------------------------
    // Routes one event; returns true when a hook or a control took it (false: it went to
    // `unhandled_input`). While an event is being routed, fed or injected events wait for it.
    bool feed(const InputEvent& event);
    // Registers a hook; returns its id (nonzero), which marks the events it injects.
    int add_hook(Hook hook);
    void remove_hook(int id);
    // Queues an event marked as injected by the hook; it is routed once the current event
    // is done (at once when no event is being routed).
    void inject(InputEvent event, int hook_id);
    // Withdraws the press that a control holds: it loses its pressed look and will not act
    // on the release.
    void cancel_press();
    // The control that took the current press (nullptr when none).
    Control* pressed_control() const { return _capture; }
    // The topmost control under the pointer (nullptr when the pointer is over the world).
    Control* hovered() const { return _hover.empty() ? nullptr : _hover.front(); }
    // The pointer's last position.
    Vec2 pointer_position() const { return _pointer; }
    // The topmost control that takes the pointer at a screen point.
    Control* control_at(Vec2 screen_point) const;

    // --- Keyboard ------------------------------------------------------------------------
    // Gives the keyboard to a control (nullptr: to nobody).
    void set_focus(Control* control);
    Control* focused() const { return _focus; }
    // True while the keyboard belongs to a text field: keys are being typed, not played.
    bool is_typing() const;

    // --- Drag and drop -------------------------------------------------------------------
    // Starts a drag from code: the data, an optional preview shown centred on the pointer.
    void start_drag(Json data, std::unique_ptr<Control> preview = nullptr,
                    Control* source = nullptr);
    // Ends a drag without dropping.
    void cancel_drag();
    bool is_dragging() const { return _dragging; }
    const Json& drag_data() const { return _drag_data; }
    // Sets the preview of the drag being started (from a get_drag_data).
    void set_drag_preview(std::unique_ptr<Control> preview);
    // The preview shown for the current drag (nullptr when none).
    Control* drag_preview() const;

    // --- Tooltip -------------------------------------------------------------------------
    // The tooltip on screen (nullptr when none) and the control it belongs to.
    Control* tooltip() const;
    Control* tooltip_owner() const { return _tooltip_owner; }
    // Shows the tooltip of the hovered control now instead of after the delay.
    void show_tooltip_now();
    void hide_tooltip();

    // --- Clipboard -------------------------------------------------------------------------
    // The platform's clipboard (without it the clipboard lives in memory).
    void set_clipboard_functions(std::function<std::string()> get,
                                 std::function<void(const std::string&)> set);
    std::string clipboard() const;
    void set_clipboard(const std::string& text);

    // --- Frame -----------------------------------------------------------------------------
    // Per-frame work: tooltip timing (connected to the tree's frame).
    void process(double delta);

    // Events that no hook or control took, for the world.
    Signal<const InputEvent&> unhandled_input;
    // A drag started (with its data) or ended (dropped on a target that took it, or not).
    Signal<const Json&> drag_began;
    Signal<bool> drag_ended;
    // The keyboard went to a text field (which keyboard to show, and where the field is on
    // the screen) or left the text fields.
    Signal<VirtualKeyboard, Rect2> text_input_started;
    Signal<> text_input_stopped;
    // Focus moved (nullptr: nobody has it).
    Signal<Control*> focus_changed;
    // The screen size changed.
    Signal<> screen_resized;

    // Internal to Control.
    void _register_top(Control* c);
    void _unregister_top(Control* c);
    void _mark_dirty() { _dirty = true; }
    bool _in_layout() const { return _laying_out; }
    void _queue_resized(Control* c);
    void _queue_first_shown(Control* c);
    void _accept_event() { _accepted = true; }
    void _forget(Control* c);
    void _control_leaving(Control* c);
    void _visibility_changed(Control* c);

  private:
    UiRoot();

    bool _route(InputEvent& event);
    bool _route_pointer(InputEvent& event);
    bool _route_key(InputEvent& event);
    // Delivers to c, then up the parents while they pass; true when a control stopped it.
    bool _deliver_chain(Control* c, InputEvent& event);
    void _update_hover(Vec2 screen_point);
    void _set_hover_chain(std::vector<Control*> chain);
    Control* _drop_target(Vec2 screen_point, Vec2* local) const;
    void _try_start_drag(InputEvent& event);
    void _finish_drag(Vec2 screen_point);
    void _move_preview();
    void _focus_next(bool backwards);
    Control* _tooltip_source() const;
    bool _is_inside(const Control* c, const Control* ancestor) const;
    void _drop_references(Control* c, bool with_descendants);
    CanvasLayer* _layer(int number, const char* name);
    void _on_language_changed();

    Vec2 _screen_size{640, 360};
    std::vector<Control*> _tops;
    bool _dirty = true;
    bool _laying_out = false;
    std::vector<Control*> _resized_queue;
    std::vector<Control*> _shown_queue;

    struct HookEntry {
        int id = 0;
        Hook hook;
    };
    std::vector<HookEntry> _hooks;
    int _next_hook = 1;
    std::deque<InputEvent> _queue;
    bool _routing = false;
    bool _accepted = false;

    Control* _capture = nullptr;
    int _capture_mask = 0;
    Vec2 _press_point;
    bool _drag_tried = false;
    std::vector<Control*> _hover;
    Vec2 _pointer;
    bool _pointer_known = false;
    Control* _focus = nullptr;

    bool _dragging = false;
    Json _drag_data;
    Control* _drag_source = nullptr;
    Control* _preview = nullptr;
    std::unique_ptr<Control> _pending_preview;

    Control* _tooltip = nullptr;
    Control* _tooltip_owner = nullptr;
    Control* _tooltip_candidate = nullptr;
    double _tooltip_wait_ms = 0.0;
    Vec2 _tooltip_anchor;

    CanvasLayer* _tooltip_layer = nullptr;
    CanvasLayer* _drag_layer = nullptr;
    std::weak_ptr<void> _tooltip_layer_life;
    std::weak_ptr<void> _drag_layer_life;

    std::function<std::string()> _clip_get;
    std::function<void(const std::string&)> _clip_set;
    std::string _clip_text;
};
