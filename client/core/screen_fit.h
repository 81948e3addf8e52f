#pragma once
#include <memory>

#include "engine/core/connection.h"
#include "engine/core/signal.h"
#include "engine/core/vec2i.h"

class OverlayLayer;

// Chooses the logical canvas every screen is laid out on from the window's size: on desktops a
// whole division of the window between BASE and MAX, on phones in landscape a fixed width of
// TOUCH_W. It tells what kind of device runs, announces every change of the logical size, and
// on touch devices held upright shows a notice asking to turn the device. One for the run.
class ScreenFit {
  public:
    static constexpr Vec2i BASE{640, 360};
    static constexpr Vec2i MAX{1000, 620};
    static constexpr int TOUCH_W = 740;
    // From this logical width on, the layout is wide.
    static constexpr int WIDE_W = 880;

    static ScreenFit& instance();

    // The logical size for a window of `window` physical pixels: the whole division of a desktop
    // or, for a phone in landscape, the fixed phone width.
    static Vec2i logical_for(Vec2i window, bool phone);

    // Fixes `force_touch` from the user argument "celular", builds the rotate notice (hidden)
    // under the tree's root, follows the host's window size and fits once to it.
    void start();
    // Fits to a window of `window` physical pixels (at start and after every resize).
    void fit(Vec2i window);
    // Physical pixels per logical pixel for a window of that size: the logical size fits whole,
    // and where the window's shape differs the visible area extends beyond it. Fits first, so
    // the main loop can hand it every frame's drawable size.
    float scale_for(Vec2i window);

    // A touch device: forced, a phone or web-on-phone build, or a touch screen.
    bool is_touch() const;
    // A phone: forced, or a phone or web-on-phone build (a touch screen alone is not).
    bool is_phone() const;
    // The logical width is at least WIDE_W.
    bool is_wide() const { return _logical.x >= WIDE_W; }
    // The current logical size (BASE until the first fit).
    Vec2i logical() const { return _logical; }
    bool force_touch() const { return _force_touch; }
    // Whether the notice to turn the device is up.
    bool rotate_notice_shown() const { return _rotate_shown; }
    // The notice's overlay layer (nullptr before start or once freed).
    OverlayLayer* rotate_notice() const;

    // The new logical size, after each change of it.
    Signal<Vec2i> layout_changed;

    // Back to the state before start, with no listeners (tests).
    void reset();

    // The notice's layer, above every other layer.
    static constexpr int NOTICE_LAYER = 128;

  private:
    ScreenFit() = default;
    void _build_notice();
    void _show_notice(bool on);
    bool _force_touch = false;
    Vec2i _logical = BASE;
    bool _window_fitted = false;  // the window draws _logical
    bool _rotate_shown = false;
    ScopedConnection _resized;
    OverlayLayer* _notice = nullptr;
    std::weak_ptr<void> _notice_life;
};
