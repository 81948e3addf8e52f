#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class Control;

// Tells a single tap from a double tap on one control: a double tap acts at its second
// release, a single tap once DOUBLE_MS have passed after its release without a second one.
// One per control that needs it; it may be destroyed before a pending tap comes due.
class TapDetect {
  public:
    // The longest time between two releases that still makes a double tap.
    static constexpr int64_t DOUBLE_MS = 300;

    // Call on every release of the primary pointer button on the owner. Without on_double,
    // on_tap runs at once. Otherwise a release at most DOUBLE_MS after the previous counted one
    // runs on_double and cancels that release's pending tap; any other release runs on_tap
    // just after its own DOUBLE_MS window closes, provided it was not cancelled and the owner
    // still lives in the tree.
    void release(Control* owner, std::function<void()> on_tap,
                 std::function<void()> on_double = {});

  private:
    // Set when the pending single tap of the previous counted release is cancelled.
    std::shared_ptr<bool> _cancelled = std::make_shared<bool>(false);
    // Raised by every release.
    uint64_t _ticket = 0;
    // Starts far in the past, so that the first release is never the second of a pair.
    int64_t _last_ms = -100000;
};
