#pragma once
#include <atomic>
#include <condition_variable>
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/scheduler.h"
#include "engine/core/task.h"
#include "engine/core/wait_slot.h"

// A small pool of worker threads that reads and decodes files off the main thread. A job's
// result is handed to the main loop (Scheduler::post) and the awaiting task resumes there, so
// game code never sees another thread. A job whose waiter is destroyed before the job begins is
// dropped; one already running finishes and its result is thrown away.
class BackgroundLoader {
  public:
    static constexpr int WORKERS = 2;

    static BackgroundLoader& instance();
    ~BackgroundLoader();
    BackgroundLoader(const BackgroundLoader&) = delete;
    BackgroundLoader& operator=(const BackgroundLoader&) = delete;

    // Reads a data path (the mounted pack first) on a worker; resumes on the main loop with
    // its bytes, or nothing when it cannot be read.
    Task<std::optional<std::string>> read_async(std::string path);

    // Runs fn on a worker and resumes on the main loop with its result. fn must not touch game
    // state. An exception thrown by fn is rethrown in the awaiting task. With g++ 12, name a
    // capturing lambda before the co_await (`auto fn = [..]{..}; co_await run<T>(fn);`): a
    // closure or a braced aggregate written inside a co_await expression is destroyed twice.
    template <class T>
    Task<T> run(std::function<T()> fn) {
        static_assert(!std::is_void_v<T>, "run<void>: use submit, or return a value");
        auto job = std::make_shared<Job<T>>();
        job->fn = std::move(fn);
        JobAwaiter<T> awaiter{job};  // named: see the note above on g++ 12
        co_return co_await awaiter;
    }

    // Queues a function for a worker (no result, nothing posted back).
    void submit(std::function<void()> work);
    // Jobs queued and not yet begun.
    size_t queued() const;
    // Drops queued jobs, lets running ones end and joins the workers (shutdown, tests). A later
    // submit starts them again.
    void stop();

  private:
    template <class T>
    struct Job {
        std::function<T()> fn;
        std::optional<T> value;
        std::exception_ptr error;
        WaitSlotPtr slot;
        std::atomic<bool> abandoned{false};
    };

    template <class T>
    struct JobAwaiter {
        std::shared_ptr<Job<T>> job;
        bool suspended = false;

        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) {
            suspended = true;
            job->slot = std::make_shared<WaitSlot>();
            job->slot->handle = h;
            BackgroundLoader::instance().submit([job = job] {
                if (job->abandoned.load()) return;
                try {
                    job->value.emplace(job->fn());
                } catch (...) {
                    job->error = std::current_exception();
                }
                // The posted function runs on the main thread, after the worker's writes.
                Scheduler::instance().post([job] { Scheduler::instance().wake(job->slot); });
            });
        }
        T await_resume() {
            if (job->error) std::rethrow_exception(job->error);
            return std::move(*job->value);
        }
        ~JobAwaiter() {
            if (!suspended) return;
            job->abandoned.store(true);
            if (job->slot) job->slot->cancelled = true;
        }
    };

    BackgroundLoader();
    void _start_locked();
    void _work(uint64_t generation);

    mutable std::mutex _mutex;
    std::condition_variable _cv;
    std::deque<std::function<void()>> _queue;
    std::vector<std::thread> _threads;
    uint64_t _generation = 0;
};
