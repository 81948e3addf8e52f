#pragma once
#include "engine/render/view_2d.h"
#include "engine/scene/node_2d.h"

// The view of the base canvas: centred on the camera's position plus its offset, magnified by
// its zoom. The current camera (the last made current that is still in the tree and enabled,
// else the first enabled one found while drawing) moves layer 0 and the layers that follow the
// viewport. Position smoothing eases the view toward the camera's position.
class Camera2D : public Node2D {
  public:
    Camera2D() = default;
    ~Camera2D() override;

    void set_enabled(bool on) { _enabled = on; }
    bool is_enabled() const { return _enabled; }
    // Makes this the camera that draws the base canvas.
    void make_current();
    bool is_current() const { return current() == this; }
    // The current camera, or nullptr.
    static Camera2D* current();

    void set_zoom(Vec2 zoom);
    Vec2 zoom() const { return _zoom; }
    void set_offset(Vec2 offset) { _offset = offset; }
    Vec2 offset() const { return _offset; }
    void set_position_smoothing(bool on, float speed = 5.0f);
    bool position_smoothing() const { return _smoothing; }
    // Jumps the smoothed view to the camera's position at once.
    void reset_smoothing();

    // Centre of the view on the layer (smoothed position plus offset).
    Vec2 screen_center() const;
    // The view over the viewport of the last frame.
    View2D view() const;
    // Size of the logical screen the cameras view (set by the frame build each frame).
    static void set_viewport_size(Vec2 size);
    static Vec2 viewport_size();
    // Layer point under a logical screen point, and back.
    Vec2 screen_to_world(Vec2 screen) const { return view().screen_to_world().xform(screen); }
    Vec2 world_to_screen(Vec2 world) const { return view().world_to_screen().xform(world); }

    void process(double delta) override;
    void enter_tree() override;
    void exit_tree() override;

  private:
    bool _enabled = true;
    Vec2 _zoom{1, 1};
    Vec2 _offset;
    bool _smoothing = false;
    float _smoothing_speed = 5.0f;
    bool _has_smoothed = false;
    Vec2 _smoothed;
};
