#pragma once
#include <coroutine>
#include <memory>

// One suspended coroutine waiting to be resumed by the main loop. Whoever will resume it holds
// the slot; the awaiter marks it cancelled when its coroutine is destroyed first, so a late
// wake-up is a no-op instead of resuming a freed frame.
struct WaitSlot {
    std::coroutine_handle<> handle;
    bool cancelled = false;
    bool woken = false;
};
using WaitSlotPtr = std::shared_ptr<WaitSlot>;
