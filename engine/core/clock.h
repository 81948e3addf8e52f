#pragma once
#include <cstdint>

// Time sources of the whole program: monotonic milliseconds since start, wall-clock
// milliseconds and Unix seconds. Tests switch to a manual clock and advance it by hand.
class Clock {
  public:
    // Monotonic milliseconds since the program started (or since the manual clock was set).
    static int64_t ticks_ms();
    // Monotonic microseconds, for frame deltas.
    static int64_t ticks_us();
    // Milliseconds since the Unix epoch.
    static int64_t wall_ms();
    // Whole seconds since the Unix epoch.
    static int64_t unix_s() { return wall_ms() / 1000; }

    // Switches to the manual clock at the given monotonic and wall times.
    static void set_manual(int64_t ticks_ms = 0, int64_t wall_ms = 1767225600000);
    // Moves the manual clock (both monotonic and wall time) forward.
    static void advance(int64_t ms);
    // Sets the manual wall clock alone (expiry tests).
    static void set_wall_ms(int64_t wall_ms);
    static bool is_manual();
    // Back to the real clocks.
    static void set_real();
};
