#pragma once
#include <cstdint>

#include "engine/core/node.h"
#include "engine/core/signal.h"

// A node that emits `timeout` after wait_time seconds, once or repeatedly. It counts down on
// the monotonic clock (the manual clock in tests) while the tree processes it: outside the
// tree, or while the tree is paused and the timer may not process, it holds its time left.
// A repeating timer fires at most once per frame and keeps its phase, skipping periods a long
// frame jumped over rather than firing them in a burst.
class Timer : public Node {
  public:
    Timer() = default;
    // A timer of the given period; autostart starts it when it first enters the tree.
    explicit Timer(double wait_time_s, bool one_shot = true, bool autostart = false);

    // The period in seconds (at least 1 ms); a running timer keeps its current countdown.
    void set_wait_time(double seconds);
    double wait_time() const { return static_cast<double>(_wait_us) / 1e6; }
    void set_one_shot(bool one_shot) { _one_shot = one_shot; }
    bool one_shot() const { return _one_shot; }
    // Start when the timer first enters the tree.
    void set_autostart(bool on) { _autostart = on; }
    bool autostart() const { return _autostart; }

    using Node::start;
    // (Re)starts the countdown from the full period, or from `seconds` when given (> 0); the
    // period given becomes the wait time.
    void start(double seconds = -1.0);
    // Stops the countdown; no timeout follows until the next start.
    void stop();
    bool is_stopped() const { return !_running; }
    // Seconds until the next timeout (0 when stopped).
    double time_left() const;

    // Emitted when the countdown reaches zero.
    Signal<> timeout;

    void process(double delta) override;
    void ready() override;

  private:
    int64_t _wait_us = 1000000;
    int64_t _left_us = 0;
    int64_t _last_us = 0;
    uint64_t _last_frame = 0;
    bool _one_shot = true;
    bool _autostart = false;
    bool _running = false;
};
