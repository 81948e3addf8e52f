/*
 * Tests work handed from the main loop to worker threads and awaited by tasks. Each helper task
 * awaits a read or a job and writes what it got through pointers into the test's locals, while the
 * test runs the loop until the result has arrived. Jobs run on workers, but tasks resume on the
 * main loop, so only what a job itself touches needs to be atomic.
 */
#include "engine/io/background_loader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "engine/core/node.h"
#include "engine/core/scene_tree.h"
#include "engine/io/vfs.h"
#include "tests/support/test_loop.h"

namespace {

struct Seen {
    bool done = false;
    std::optional<std::string> bytes;
    std::thread::id resumed_on;
};

// The path is taken by value because the task uses it after the caller's temporary string may be
// gone.
Task<void> load(std::string path, Seen* seen) {
    seen->bytes = co_await BackgroundLoader::instance().read_async(path);
    seen->resumed_on = std::this_thread::get_id();
    seen->done = true;
}

Task<void> decode(std::atomic<std::thread::id>* worker, std::unique_ptr<int>* out, bool* done) {
    std::function<std::unique_ptr<int>()> work = [worker] {
        worker->store(std::this_thread::get_id());
        return std::make_unique<int>(42);
    };
    *out = co_await BackgroundLoader::instance().run<std::unique_ptr<int>>(std::move(work));
    *done = true;
}

Task<void> failing(std::string* caught) {
    std::function<int()> work = []() -> int { throw std::runtime_error("bad image"); };
    try {
        // The exception is thrown on a worker, carried over and thrown again here, so an ordinary
        // catch around the await handles it.
        co_await BackgroundLoader::instance().run<int>(std::move(work));
    } catch (const std::exception& e) {
        *caught = e.what();
    }
}

Task<void> counted(std::atomic<int>* ran) {
    std::function<int()> work = [ran] { return ++*ran; };
    co_await BackgroundLoader::instance().run<int>(std::move(work));
}

// Holds every worker until released.
struct Gate {
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    std::atomic<int> waiting{0};
    // Gives each worker one job that sleeps, then waits until all of them are asleep. From then
    // on, new jobs can only queue up.
    void block_workers() {
        for (int i = 0; i < BackgroundLoader::WORKERS; ++i) {
            BackgroundLoader::instance().submit([this] {
                std::unique_lock<std::mutex> lock(m);
                ++waiting;
                cv.wait(lock, [this] { return open; });
            });
        }
        while (waiting.load() < BackgroundLoader::WORKERS)
            std::this_thread::yield();
    }
    void release() {
        {
            // Setting the flag under the mutex keeps a worker from missing the wake-up between
            // testing open and going to sleep.
            std::lock_guard<std::mutex> lock(m);
            open = true;
        }
        cv.notify_all();
    }
};

}  // namespace

TEST(BackgroundLoader, ReadIsAwaitedOnTheMainLoop) {
    TestLoop loop;
    const auto dir = Vfs::instance().user_root() / "root";
    std::filesystem::create_directories(dir / "shared/maps");
    Vfs::write_file_atomic(dir / "shared/maps/cidade.json", "{\"width\": 40}", false);
    const auto old_root = Vfs::instance().data_root();
    Vfs::instance().set_data_root(dir);

    Node* screen = SceneTree::instance().root()->add<Node>("screen");
    Seen found, missing;
    screen->start(load("shared/maps/cidade.json", &found));
    screen->start(load("shared/maps/nowhere.json", &missing));
    // A result is delivered only when the loop runs, so this holds even if a worker has already
    // read the file.
    EXPECT_FALSE(found.done);
    // Workers take real time, which the manual clock does not measure, so the loop runs until both
    // are done.
    ASSERT_TRUE(loop.run_until_real([&] { return found.done && missing.done; }));
    EXPECT_EQ(found.bytes, "{\"width\": 40}");
    // A missing file gives an empty optional and no exception.
    EXPECT_EQ(missing.bytes, std::nullopt);
    EXPECT_EQ(found.resumed_on, std::this_thread::get_id());
    Vfs::instance().set_data_root(old_root);
}

TEST(BackgroundLoader, RunHandsAMoveOnlyResultBackFromAWorker) {
    TestLoop loop;
    std::atomic<std::thread::id> worker{};
    std::unique_ptr<int> out;
    bool done = false;
    Scheduler::instance().spawn(decode(&worker, &out, &done));
    ASSERT_TRUE(loop.run_until_real([&] { return done; }));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(*out, 42);
    // The job noted its own thread, which must not be the one running the loop.
    EXPECT_NE(worker.load(), std::this_thread::get_id());
}

TEST(BackgroundLoader, AnExceptionReachesTheAwaitingTask) {
    TestLoop loop;
    std::string caught;
    Scheduler::instance().spawn(failing(&caught));
    ASSERT_TRUE(loop.run_until_real([&] { return !caught.empty(); }));
    EXPECT_EQ(caught, "bad image");
}

TEST(BackgroundLoader, AJobWhoseWaiterIsGoneBeforeItBeginsIsDropped) {
    TestLoop loop;
    Gate gate;
    gate.block_workers();
    std::atomic<int> ran{0};
    Node* screen = SceneTree::instance().root()->add<Node>("screen");
    screen->start(counted(&ran));
    Scheduler::instance().spawn(counted(&ran));  // this waiter stays
    // The count is exact only because the gate keeps every worker busy.
    EXPECT_EQ(BackgroundLoader::instance().queued(), 2u);
    // Freeing the node also ends its waiting task. This has to happen before the release, while
    // the job has not begun.
    SceneTree::instance().root()->remove_child(screen).reset();
    gate.release();
    ASSERT_TRUE(loop.run_until_real([&] { return Scheduler::instance().root_count() == 0; }));
    // Once the spawned waiter has ended, one run is counted: its own job ran and the job of the
    // freed node did not.
    EXPECT_EQ(ran.load(), 1);
}
