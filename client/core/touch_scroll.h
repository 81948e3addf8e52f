#pragma once
#include <cstdint>

#include "client/core/touch_scroll_host.h"
#include "engine/core/connection.h"

// Scrolls every scroll area of the user interface by dragging its content on touch devices,
// and lets it glide after the finger lifts. It sees each pointer event before the controls,
// turns a drag into scrolling of the area under it, keeps the control beneath from taking the
// gesture as a tap, and leaves sideways gestures on controls marked "drag_ok" to them. One
// for the run.
class TouchScroll {
  public:
    // How far the pointer must move from the press before a gesture may scroll, in pixels.
    static constexpr double SLOP = 7.0;
    // Decay rate of the glide, per second.
    static constexpr double FRICTION = 6.0;
    static constexpr double MAX_SPEED = 2500.0;
    // The glide stops below this speed, in pixels per second.
    static constexpr double MIN_SPEED = 20.0;

    static TouchScroll& instance();

    // The user interface it works on (nullptr: none, events pass untouched). With a host the
    // glide runs by itself every frame.
    void set_host(TouchScrollHost* host);

    // Controls carrying this mark (their group) keep sideways gestures that start on them, and
    // so does everything inside them.
    static constexpr const char* DRAG_OK = "drag_ok";

    // Sees a pointer event before the controls; true when it is consumed (the controls must not
    // see it).
    bool input(const TouchPointer& e);
    // Called once the controls have handled the event given to input.
    void input_handled();
    // The glide, every frame after the frame's input, with the frame time in seconds.
    void process(double dt);

    // The state of the gesture, for tests and the debug overlay.
    bool following() const { return _g.following; }
    bool dragging() const { return _g.dragging; }
    double speed() const { return _g.speed; }

    // Forgets the gesture and the glide.
    void reset();

  private:
    TouchScroll() = default;
    bool _considered(const TouchPointer& e) const;
    bool _marked(TouchScrollHost::Control c) const;
    bool _area_alive() const;
    bool _on_bars(const TouchScrollHost::Area& a) const;
    // 1 vertical, 0 horizontal, -1 cannot scroll.
    static int _axis(const TouchScrollHost::Area& a);
    TouchScrollHost::Control _area_under(Vec2 p) const;
    void _move(double amount);
    void _release_pressed();

    // One gesture and its glide.
    struct Gesture {
        bool following = false;
        Vec2 press;
        Vec2 latest;
        int64_t latest_ms = 0;
        bool dragging = false;
        TouchScrollHost::Control area = nullptr;
        std::weak_ptr<void> area_life;
        bool vertical = true;
        double pos = 0.0;
        double speed = 0.0;
        bool press_marked = false;
        // Work that waits until the controls have handled the current event.
        bool check_mark = false;
        bool release_after = false;
    };

    TouchScrollHost* _host = nullptr;
    Gesture _g;
    bool _injecting = false;
    ScopedConnection _tick;
};
