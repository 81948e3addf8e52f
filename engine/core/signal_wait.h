#pragma once
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>

#include "engine/core/scheduler.h"
#include "engine/core/signal.h"

// Awaitable: resumes on the main loop after the signal's next emit, with its arguments
// (nothing, the one argument, or a tuple of them). The signal must outlive the wait or be
// destroyed with the waiter's owner.
template <class... A>
struct SignalAwaiter {
    using Values = std::tuple<std::decay_t<A>...>;
    Signal<A...>* sig;
    ScopedConnection conn;
    WaitSlotPtr slot;
    std::shared_ptr<std::optional<Values>> got = std::make_shared<std::optional<Values>>();

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) {
        slot = std::make_shared<WaitSlot>();
        slot->handle = h;
        conn = sig->connect_once([s = slot, g = got](A... args) {
            g->emplace(args...);
            Scheduler::instance().wake(s);
        });
    }
    auto await_resume() {
        if constexpr (sizeof...(A) == 0) {
            return;
        } else if constexpr (sizeof...(A) == 1) {
            return std::get<0>(std::move(**got));
        } else {
            return std::move(**got);
        }
    }
    ~SignalAwaiter() {
        if (slot) slot->cancelled = true;
    }
};

template <class... A>
SignalAwaiter<A...> next_emit(Signal<A...>& sig) {
    return SignalAwaiter<A...>{&sig, {}, nullptr};
}
