#pragma once
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/scheduler.h"
#include "engine/core/wait_slot.h"

// A value that arrives later, once: set on the main thread, or posted from any thread. Any
// number of coroutines may await it; each resumes on the main loop with a copy of the value.
// Copies of a Pending share one state.
template <class T>
class Pending {
    // Declared first: the awaiter below names it (clang wants it complete there).
    struct State {
        std::optional<T> value;
        std::vector<WaitSlotPtr> waiters;
    };

  public:
    Pending() : _st(std::make_shared<State>()) {}

    bool ready() const { return _st->value.has_value(); }
    const T* value() const { return _st->value ? &*_st->value : nullptr; }

    // Main thread: stores the value (the first one wins) and wakes the waiters.
    void set(T v) const {
        if (_st->value) return;
        _st->value.emplace(std::move(v));
        auto waiters = std::move(_st->waiters);
        _st->waiters.clear();
        for (auto& w : waiters)
            Scheduler::instance().wake(w);
    }
    // Any thread: hands the value to the main loop, which sets it.
    void post(T v) const {
        Scheduler::instance().post([st = _st, v = std::move(v)]() mutable {
            Pending p(st);
            p.set(std::move(v));
        });
    }

    struct Awaiter {
        std::shared_ptr<typename Pending::State> st;
        WaitSlotPtr slot;
        bool await_ready() const noexcept { return st->value.has_value(); }
        void await_suspend(std::coroutine_handle<> h) {
            slot = std::make_shared<WaitSlot>();
            slot->handle = h;
            st->waiters.push_back(slot);
        }
        T await_resume() { return *st->value; }
        ~Awaiter() {
            if (slot) slot->cancelled = true;
        }
    };
    Awaiter operator co_await() const { return Awaiter{_st, nullptr}; }

  private:
    explicit Pending(std::shared_ptr<State> st) : _st(std::move(st)) {}
    std::shared_ptr<State> _st;
};

// A Pending without a value: an event that happens once.
struct Done {};
using PendingDone = Pending<Done>;
