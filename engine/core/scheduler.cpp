/*
 * Resumes waiting coroutines on the thread that calls step(). Frame waiters and due sleepers pass
 * through wake() into _ready, and run_ready() drains that queue along with posted functions.
 * Cancelled slots are not searched for in the queues but skipped when reached. The mutex guards
 * _posted alone, so other threads must come in through post().
 */
#include "engine/core/scheduler.h"

#include <chrono>

#include "engine/core/clock.h"

Scheduler& Scheduler::instance() {
    static Scheduler s;
    return s;
}

void Scheduler::spawn(Task<void> task) {
    if (task.done()) return;
    _roots.push_back(std::move(task));
}

void Scheduler::wake(const WaitSlotPtr& slot) {
    // The woken flag makes a slot queue at most once, even if several sources wake it.
    if (!slot || slot->cancelled || slot->woken) return;
    slot->woken = true;
    _ready.push_back(slot);
}

void Scheduler::post(std::function<void()> fn) {
    {
        std::lock_guard<std::mutex> lock(_post_mutex);
        _posted.push_back(std::move(fn));
    }
    _post_cv.notify_one();
}

void Scheduler::begin_frame() {
    // Taking the list out first means a coroutine that waits for a frame again lands in the next
    // one.
    auto waiting = std::move(_next_frame);
    _next_frame.clear();
    for (auto& s : waiting)
        wake(s);
}

void Scheduler::advance_timers() {
    const int64_t now = Clock::ticks_ms();
    while (!_sleepers.empty() && _sleepers.begin()->first <= now) {
        auto slot = _sleepers.begin()->second;
        _sleepers.erase(_sleepers.begin());
        wake(slot);
    }
}

void Scheduler::_resume(const WaitSlotPtr& slot) {
    // Checked again because the slot may have been cancelled after it was queued.
    if (slot->cancelled || !slot->handle) return;
    auto h = slot->handle;
    // The handle is cleared before resuming, so the same slot cannot resume the coroutine a second
    // time.
    slot->handle = {};
    h.resume();
}

void Scheduler::run_ready() {
    if (_running) return;  // a resumed coroutine that steps the loop again does nothing
    _running = true;
    // Bounded so that a coroutine that keeps re-waking itself cannot hang a frame.
    for (int round = 0; round < 10000; ++round) {
        std::vector<std::function<void()>> posted;
        {
            std::lock_guard<std::mutex> lock(_post_mutex);
            // The swap lets posted functions run without the lock, so they may call post()
            // themselves; such calls run in the next round.
            posted.swap(_posted);
        }
        if (posted.empty() && _ready.empty()) break;
        for (auto& fn : posted)
            fn();
        while (!_ready.empty()) {
            auto slot = _ready.front();
            _ready.pop_front();
            _resume(slot);
        }
    }
    _running = false;
    // Finished roots are destroyed after the loop, when none of them is being resumed from here.
    _prune_roots();
}

void Scheduler::step() {
    begin_frame();
    advance_timers();
    run_ready();
}

void Scheduler::wait_for_post(int64_t max_ms) {
    std::unique_lock<std::mutex> lock(_post_mutex);
    if (!_posted.empty()) return;
    // The predicate covers spurious wakeups. Nothing is run here; the posted functions wait for
    // run_ready().
    _post_cv.wait_for(lock, std::chrono::milliseconds(max_ms), [this] { return !_posted.empty(); });
}

int64_t Scheduler::next_deadline_ms() const {
    // The result is an absolute clock time, not a remaining delay; -1 means nobody sleeps.
    return _sleepers.empty() ? -1 : _sleepers.begin()->first;
}

void Scheduler::_prune_roots() {
    std::erase_if(_roots, [](const Task<void>& t) { return t.done(); });
}

void Scheduler::clear() {
    auto roots = std::move(_roots);
    _roots.clear();
    roots.clear();  // destroying frames may cancel waiters; they stay harmless
    _ready.clear();
    _next_frame.clear();
    _sleepers.clear();
    std::lock_guard<std::mutex> lock(_post_mutex);
    _posted.clear();
}

void Scheduler::SleepAwaiter::await_suspend(std::coroutine_handle<> h) {
    slot = std::make_shared<WaitSlot>();
    slot->handle = h;
    // The deadline is absolute: 250 ms asked for at tick 5000 resumes in the first step at or
    // after 5250. The queue shares the slot, so the entry can outlive the awaiter.
    Scheduler::instance()._sleepers.emplace(Clock::ticks_ms() + ms, slot);
}

void Scheduler::FrameAwaiter::await_suspend(std::coroutine_handle<> h) {
    slot = std::make_shared<WaitSlot>();
    slot->handle = h;
    Scheduler::instance()._next_frame.push_back(slot);
}
