/*
 * Feeds jobs from one queue to a small set of worker threads. One mutex guards the queue, the
 * thread list and the generation number. submit starts the workers when there are none, and stop
 * ends them by raising the generation they were started with.
 */
#include "engine/io/background_loader.h"

#include "engine/core/log.h"
#include "engine/io/vfs.h"

BackgroundLoader& BackgroundLoader::instance() {
    static BackgroundLoader loader;
    return loader;
}

BackgroundLoader::BackgroundLoader() {
    // Made first, so that it is destroyed after the workers are joined.
    Scheduler::instance();
    Vfs::instance();
}

BackgroundLoader::~BackgroundLoader() {
    stop();
}

Task<std::optional<std::string>> BackgroundLoader::read_async(std::string path) {
    // Named, not written inside the co_await: g++ 12 destroys such a closure twice.
    std::function<std::optional<std::string>()> read = [path] {
        return Vfs::instance().read_data(path);
    };
    co_return co_await run<std::optional<std::string>>(std::move(read));
}

void BackgroundLoader::submit(std::function<void()> work) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_threads.empty()) _start_locked();
        _queue.push_back(std::move(work));
    }
    _cv.notify_one();
}

size_t BackgroundLoader::queued() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _queue.size();
}

void BackgroundLoader::_start_locked() {
    const uint64_t generation = _generation;
    for (int i = 0; i < WORKERS; ++i)
        _threads.emplace_back([this, generation] { _work(generation); });
}

void BackgroundLoader::stop() {
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        ++_generation;  // the running workers end; a later submit starts new ones
        _queue.clear();
        // Swapped out so that the join below happens without the lock, which the workers need in
        // order to wake and see the new generation.
        threads.swap(_threads);
    }
    _cv.notify_all();
    for (auto& t : threads)
        t.join();
}

void BackgroundLoader::_work(uint64_t generation) {
    while (true) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(_mutex);
            // Workers started at generation 0 leave once stop makes it 1, even if a later submit
            // has already filled the queue for its own workers.
            _cv.wait(lock, [&] { return _generation != generation || !_queue.empty(); });
            if (_generation != generation) return;
            job = std::move(_queue.front());
            _queue.pop_front();
        }
        // The job runs without the lock, so another worker can take the next one meanwhile. An
        // exception leaving a thread's function would end the whole program, hence the catch.
        try {
            job();
        } catch (...) {
            Log::error("BackgroundLoader: a job failed");
        }
    }
}
