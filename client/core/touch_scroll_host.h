#pragma once
#include <memory>
#include <vector>

#include "engine/core/rect2.h"
#include "engine/core/vec2.h"

// A pointer event as the scroll service sees it: touches arrive as pointer events of the
// primary button.
struct TouchPointer {
    enum class Kind { PRESS, RELEASE, MOTION };
    Kind kind = Kind::MOTION;
    Vec2 pos;
    // Presses and releases: of the primary button; motions: with the primary button held.
    bool primary = true;
    // Made from a touch of a touch screen (not a mouse).
    bool from_touch = false;
};

// What the scroll service needs of the user interface: the controls under a point and their
// containers, the scroll areas with their bars and offsets, and ways to cancel a drag-and-drop
// and to inject pointer events. Controls are opaque handles; a handle is used only while the
// watch taken of it has not expired.
class TouchScrollHost {
  public:
    using Control = const void*;
    struct Bar {
        bool visible = false;
        double range = 0.0;  // the content's extent along the axis
        double page = 0.0;   // the visible extent
        Rect2 rect;          // on screen
    };
    struct Area {
        bool visible = false;
        Rect2 rect;  // on screen
        bool v_enabled = true;
        bool h_enabled = true;
        Bar v;
        Bar h;
        double v_offset = 0.0;
        double h_offset = 0.0;
    };

    virtual ~TouchScrollHost() = default;

    // The control under the point, or nullptr.
    virtual Control control_at(Vec2 point) const = 0;
    // The control that contains this one, or nullptr.
    virtual Control parent(Control c) const = 0;
    // Expires when the control is freed.
    virtual std::weak_ptr<void> watch(Control c) const = 0;
    virtual bool is_scroll_bar(Control c) const = 0;
    virtual bool is_scroll_area(Control c) const = 0;
    // Whether the control itself carries the mark "drag_ok".
    virtual bool has_drag_ok(Control c) const = 0;
    // Every scroll area of the user interface, in drawing order.
    virtual std::vector<Control> scroll_areas() const = 0;
    virtual Area area(Control scroll_area) const = 0;
    // Sets the area's offset on one axis, in whole pixels.
    virtual void set_offset(Control scroll_area, bool vertical, int offset) = 0;
    // Cancels a drag-and-drop in progress.
    virtual void cancel_drag_and_drop() = 0;
    // Sends an event to the controls as if it came from the platform.
    virtual void inject(const TouchPointer& e) = 0;
};
