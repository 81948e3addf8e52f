#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "engine/core/task.h"
#include "engine/core/wait_slot.h"

// The main loop's queue of work: root tasks, coroutines woken by timers, frames and signals, and
// functions posted from other threads. Everything it runs, it runs on the main thread.
class Scheduler {
  public:
    static Scheduler& instance();

    // Keeps a task running until it finishes (tasks that belong to a node go to Node::start).
    void spawn(Task<void> task);
    // Queues a waiting coroutine to be resumed by run_ready (main thread only).
    void wake(const WaitSlotPtr& slot);
    // Queues a function to run on the main thread; callable from any thread.
    void post(std::function<void()> fn);

    // Frame start: coroutines that waited for the next frame become ready.
    void begin_frame();
    // Wakes the sleepers whose deadline has come (monotonic clock).
    void advance_timers();
    // Runs posted functions and resumes woken coroutines until nothing is left.
    void run_ready();
    // One frame's worth of scheduling: begin_frame, advance_timers, run_ready.
    void step();
    // Blocks the calling (main) thread until work is posted or max_ms passes.
    void wait_for_post(int64_t max_ms);

    // The earliest sleeper's deadline, or -1 when nobody sleeps.
    int64_t next_deadline_ms() const;
    size_t root_count() const { return _roots.size(); }
    // Destroys every root task and forgets every waiter (shutdown and tests).
    void clear();

    // Awaitable: resumes at least ms milliseconds later, on the main loop.
    struct SleepAwaiter {
        int64_t ms;
        WaitSlotPtr slot;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h);
        void await_resume() noexcept {}
        ~SleepAwaiter() {
            if (slot) slot->cancelled = true;
        }
    };
    // Awaitable: resumes at the start of the next frame.
    struct FrameAwaiter {
        WaitSlotPtr slot;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h);
        void await_resume() noexcept {}
        ~FrameAwaiter() {
            if (slot) slot->cancelled = true;
        }
    };

  private:
    void _resume(const WaitSlotPtr& slot);
    void _prune_roots();

    std::vector<Task<void>> _roots;
    std::deque<WaitSlotPtr> _ready;
    std::vector<WaitSlotPtr> _next_frame;
    std::multimap<int64_t, WaitSlotPtr> _sleepers;
    std::mutex _post_mutex;
    std::condition_variable _post_cv;
    std::vector<std::function<void()>> _posted;
    bool _running = false;
};

// Waits ms milliseconds (monotonic clock) without blocking the main loop.
inline Scheduler::SleepAwaiter delay_ms(int64_t ms) {
    return Scheduler::SleepAwaiter{ms, nullptr};
}
// Waits for the next frame.
inline Scheduler::FrameAwaiter next_frame() {
    return Scheduler::FrameAwaiter{nullptr};
}
