#include "client/ui/tap_detect.h"

#include "engine/core/clock.h"
#include "engine/core/scheduler.h"
#include "engine/core/task.h"
#include "engine/ui/control.h"

namespace {

// The single tap of a release, once its double-tap window has closed. It waits one
// millisecond past the window, so that a second release exactly DOUBLE_MS later still finds
// it pending and makes a double tap whatever the order of input and timers in that frame.
Task<void> pending_tap(std::shared_ptr<bool> cancelled, std::weak_ptr<void> alive, Control* owner,
                       std::function<void()> on_tap) {
    co_await delay_ms(TapDetect::DOUBLE_MS + 1);
    if (*cancelled || alive.expired()) co_return;
    if (!owner->is_inside_tree() || owner->is_queued_for_deletion()) co_return;
    if (on_tap) on_tap();
}

}  // namespace

void TapDetect::release(Control* owner, std::function<void()> on_tap,
                        std::function<void()> on_double) {
    ++_ticket;
    if (!on_double) {
        if (on_tap) on_tap();
        return;
    }
    const int64_t now = Clock::ticks_ms();
    if (now - _last_ms <= DOUBLE_MS) {
        _last_ms = -100000;
        *_cancelled = true;
        on_double();
        return;
    }
    _last_ms = now;
    // A release after the window leaves the earlier pending tap to act: it was a tap of its own.
    _cancelled = std::make_shared<bool>(false);
    // Without an owner there is no tree to wait in: nothing acts on a single tap.
    if (!owner) return;
    owner->start(pending_tap(_cancelled, owner->lifetime().watch(), owner, std::move(on_tap)));
}
