#pragma once
#include <cstdint>
#include <functional>

#include "engine/core/vec2.h"
#include "engine/ui/input_event.h"

// Turns touches into the interface's events: the first finger is the primary mouse button
// (events marked from_touch); a second finger turns the gesture into a pinch, withdrawing the
// first finger's press (the pointer leaves far away and the button rises there, so nothing
// fires) and then sending magnify events with the change of the distance between the two
// fingers, centred between them. Nothing more comes until every finger is up.
class TouchGestures {
  public:
    // Where the press of a finger that became a pinch is released, far from every control.
    static constexpr float AWAY = -10000.0f;

    // Events go to sink (usually UiRoot::feed).
    explicit TouchGestures(std::function<void(const InputEvent&)> sink);

    void finger_down(int64_t id, Vec2 position);
    void finger_motion(int64_t id, Vec2 position);
    void finger_up(int64_t id, Vec2 position);
    // Fingers on the screen now.
    int fingers() const { return _count; }

  private:
    void _send(InputEvent e);

    std::function<void(const InputEvent&)> _sink;
    int _count = 0;
    int64_t _ids[2] = {-1, -1};
    Vec2 _pos[2];
    bool _pinching = false;
    float _last_distance = 0.0f;
    Vec2 _last_pointer;
};
