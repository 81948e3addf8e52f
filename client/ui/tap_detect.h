#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class Control;

// Tells a single tap from a double tap on one control: a double tap acts at its second
// release, a single tap DOUBLE_MS after its release unless a second release came meanwhile.
// One per control that needs it; it may be destroyed before a pending tap comes due.
class TapDetect {
  public:
    // The longest time between two releases that still makes a double tap.
    static constexpr int64_t DOUBLE_MS = 300;

    // Call on every release of the primary pointer button on the owner. Without on_double,
    // on_tap runs at once. Otherwise a release within DOUBLE_MS of the previous counted one
    // runs on_double (and cancels the pending tap); any other runs on_tap DOUBLE_MS later,
    // provided no release came since and the owner still lives in the tree.
    void release(Control* owner, std::function<void()> on_tap,
                 std::function<void()> on_double = {});

  private:
    // Shared with the pending tap, which must see later releases even if this object goes.
    std::shared_ptr<uint64_t> _ticket = std::make_shared<uint64_t>(0);
    // Starts far in the past, so that the first release is never the second of a pair.
    int64_t _last_ms = -100000;
};
