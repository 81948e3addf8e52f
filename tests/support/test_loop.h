#pragma once
#include <cstdint>
#include <functional>

// Runs the main loop frame by frame on the manual clock, with no window.
class TestLoop {
  public:
    // Switches to the manual clock at 0 and resets the tree and the scheduler.
    TestLoop();
    ~TestLoop();
    // Advances the clock by frame_ms and runs one frame.
    void frame(int64_t frame_ms = 16);
    // Runs frames of frame_ms until ms have passed.
    void run_for(int64_t ms, int64_t frame_ms = 16);
    // Runs frames until pred holds or ms pass on the manual clock; returns whether it held.
    bool run_until(const std::function<bool()>& pred, int64_t ms = 5000, int64_t frame_ms = 16);
    // Real-time variant for work done by other threads (network): waits on posts between frames.
    bool run_until_real(const std::function<bool()>& pred, int64_t real_ms = 5000);
};
