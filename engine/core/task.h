#pragma once
#include <coroutine>
#include <exception>
#include <optional>
#include <utility>

#include "engine/core/log.h"

// A coroutine that starts at once and runs until its first wait. The Task object owns the
// coroutine: destroying a Task whose coroutine has not finished destroys it where it waits, so
// it never resumes (whatever it awaited is cancelled with it). Awaiting a Task suspends until it
// finishes and gives its result. Long-lived work is handed to Scheduler::spawn or Node::start.
template <class T = void>
class [[nodiscard]] Task;

namespace task_detail {

struct PromiseBase {
    std::coroutine_handle<> continuation;
    std::exception_ptr error;

    std::suspend_never initial_suspend() noexcept { return {}; }

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        template <class P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
            auto c = h.promise().continuation;
            return c ? c : std::noop_coroutine();
        }
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }

    void unhandled_exception() noexcept {
        error = std::current_exception();
        if (!continuation) Log::error("Task: unhandled exception in a task nobody awaits");
    }
};

}  // namespace task_detail

template <class T>
class [[nodiscard]] Task {
  public:
    struct promise_type : task_detail::PromiseBase {
        std::optional<T> value;
        Task get_return_object() {
            return Task(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        template <class U>
        void return_value(U&& v) {
            value.emplace(std::forward<U>(v));
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : _h(h) {}
    Task(Task&& o) noexcept : _h(std::exchange(o._h, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            _reset();
            _h = std::exchange(o._h, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { _reset(); }

    bool valid() const { return static_cast<bool>(_h); }
    bool done() const { return !_h || _h.done(); }
    // The result of a finished task (default-constructed when it failed or has none).
    T result() const {
        if (_h && _h.done() && _h.promise().value) return *_h.promise().value;
        return T{};
    }

    bool await_ready() const noexcept { return !_h || _h.done(); }
    void await_suspend(std::coroutine_handle<> c) noexcept { _h.promise().continuation = c; }
    T await_resume() {
        if (!_h) return T{};
        if (_h.promise().error) std::rethrow_exception(_h.promise().error);
        return std::move(*_h.promise().value);
    }

  private:
    void _reset() {
        if (_h) _h.destroy();
        _h = {};
    }
    Handle _h{};
};

template <>
class [[nodiscard]] Task<void> {
  public:
    struct promise_type : task_detail::PromiseBase {
        Task get_return_object() {
            return Task(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        void return_void() {}
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : _h(h) {}
    Task(Task&& o) noexcept : _h(std::exchange(o._h, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            _reset();
            _h = std::exchange(o._h, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { _reset(); }

    bool valid() const { return static_cast<bool>(_h); }
    bool done() const { return !_h || _h.done(); }

    bool await_ready() const noexcept { return !_h || _h.done(); }
    void await_suspend(std::coroutine_handle<> c) noexcept { _h.promise().continuation = c; }
    void await_resume() {
        if (_h && _h.promise().error) std::rethrow_exception(_h.promise().error);
    }

  private:
    void _reset() {
        if (_h) _h.destroy();
        _h = {};
    }
    Handle _h{};
};
