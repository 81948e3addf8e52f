#include "client/ui/tap_detect.h"

#include "engine/core/clock.h"
#include "engine/core/scheduler.h"
#include "engine/core/task.h"
#include "engine/ui/control.h"

namespace {

// The single tap of a release, once the double-tap window has passed.
Task<void> pending_tap(std::shared_ptr<uint64_t> ticket, uint64_t mine, std::weak_ptr<void> alive,
                       Control* owner, std::function<void()> on_tap) {
    co_await delay_ms(TapDetect::DOUBLE_MS);
    if (*ticket != mine || alive.expired()) co_return;
    if (!owner->is_inside_tree() || owner->is_queued_for_deletion()) co_return;
    if (on_tap) on_tap();
}

}  // namespace

void TapDetect::release(Control* owner, std::function<void()> on_tap,
                        std::function<void()> on_double) {
    const uint64_t mine = ++*_ticket;
    if (!on_double) {
        if (on_tap) on_tap();
        return;
    }
    const int64_t now = Clock::ticks_ms();
    if (now - _last_ms <= DOUBLE_MS) {
        _last_ms = -100000;
        on_double();
        return;
    }
    _last_ms = now;
    // Without an owner there is no tree to wait in: nothing acts on a single tap.
    if (!owner) return;
    owner->start(pending_tap(_ticket, mine, owner->lifetime().watch(), owner, std::move(on_tap)));
}
