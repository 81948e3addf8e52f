/*
 * Checks coroutine tasks on the main loop: how they start, what wakes them and what cancels them.
 * A task runs at once up to its first wait, and after that the loop resumes it when a frame, a
 * deadline, a Pending or a signal is due. Tasks may be spawned on the scheduler, bound to a node
 * or held by the caller, and destroying the holder ends the wait.
 */
#include "engine/core/task.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/pending.h"
#include "engine/core/scene_tree.h"
#include "engine/core/scheduler.h"
#include "engine/core/signal_wait.h"
#include "tests/support/test_loop.h"

namespace {

Task<int> add_later(int a, int b, std::vector<std::string>* log) {
    log->push_back("add start");
    co_await next_frame();
    log->push_back("add resumed");
    co_return a + b;
}

Task<void> outer(std::vector<std::string>* log, int* out) {
    log->push_back("outer start");
    *out = co_await add_later(2, 3, log);
    log->push_back("outer done");
}

Task<void> sleeper(int64_t ms, std::vector<int64_t>* woke) {
    co_await delay_ms(ms);
    woke->push_back(ms);
}

// Takes the Pending by value: copies share one state, so a value set on the caller's copy wakes
// this one.
Task<void> wait_pending(Pending<int> p, int* out) {
    *out = co_await p;
}

Task<void> wait_signal(Signal<int, std::string>* s, std::string* out) {
    auto [n, text] = co_await next_emit(*s);
    *out = text + std::to_string(n);
}

}  // namespace

TEST(Task, StartsEagerlyAndResumesAcrossFrames) {
    TestLoop loop;
    std::vector<std::string> log;
    int out = 0;
    Scheduler::instance().spawn(outer(&log, &out));
    EXPECT_EQ(log, (std::vector<std::string>{"outer start", "add start"}));
    loop.frame();
    EXPECT_EQ(log,
              (std::vector<std::string>{"outer start", "add start", "add resumed", "outer done"}));
    EXPECT_EQ(out, 5);
    // A finished root task is dropped by the scheduler in the same frame.
    EXPECT_EQ(Scheduler::instance().root_count(), 0u);
}

TEST(Task, SleepersWakeInDeadlineOrderOnTheManualClock) {
    TestLoop loop;
    std::vector<int64_t> woke;
    // Spawned out of order on purpose, so the order of waking can only come from the deadlines.
    Scheduler::instance().spawn(sleeper(300, &woke));
    Scheduler::instance().spawn(sleeper(100, &woke));
    Scheduler::instance().spawn(sleeper(200, &woke));
    loop.run_for(96);
    EXPECT_TRUE(woke.empty());
    // 96 + 300 = 396 ms, past the last deadline at 300.
    loop.run_for(300);
    EXPECT_EQ(woke, (std::vector<int64_t>{100, 200, 300}));
}

TEST(Task, TaskBoundToAFreedNodeNeverResumes) {
    TestLoop loop;
    std::vector<int64_t> woke;
    Pending<int> pending;
    int got = 0;
    Node* n = SceneTree::instance().root()->add<Node>("owner");
    n->start(sleeper(100, &woke));
    n->start(wait_pending(pending, &got));
    // Less than the 100 ms sleep, so both tasks are still waiting when their node is freed.
    loop.run_for(48);
    n->queue_free();
    loop.frame();
    EXPECT_EQ(SceneTree::instance().root()->find_child("owner"), nullptr);
    pending.set(7);  // the waiter's frame is gone: waking it must do nothing
    loop.run_for(500);
    EXPECT_TRUE(woke.empty());
    EXPECT_EQ(got, 0);
}

TEST(Task, DestroyingAnAwaitingTaskCancelsTheChildWait) {
    TestLoop loop;
    std::vector<std::string> log;
    int out = 0;
    {
        // Held here and not spawned, so the end of the block destroys it together with the
        // add_later it awaits.
        Task<void> t = outer(&log, &out);
        EXPECT_FALSE(t.done());
    }  // destroyed while add_later waits for the next frame
    loop.frame();
    loop.frame();
    EXPECT_EQ(log, (std::vector<std::string>{"outer start", "add start"}));
    EXPECT_EQ(out, 0);
}

TEST(Task, PendingResumesEveryWaiterOnceWithTheFirstValue) {
    TestLoop loop;
    Pending<int> p;
    int a = 0, b = 0;
    Scheduler::instance().spawn(wait_pending(p, &a));
    Scheduler::instance().spawn(wait_pending(p, &b));
    p.set(4);
    // Ignored: the first value stays, even though no waiter has run yet.
    p.set(9);
    EXPECT_EQ(a, 0);  // resumed by the main loop, not inline
    loop.frame();
    EXPECT_EQ(a, 4);
    EXPECT_EQ(b, 4);
    int c = 0;
    Scheduler::instance().spawn(wait_pending(p, &c));  // already set: no wait at all
    EXPECT_EQ(c, 4);
}

TEST(Task, PendingPostedFromAnotherThreadResumesOnTheMainLoop) {
    TestLoop loop;
    Pending<int> p;
    int got = 0;
    Scheduler::instance().spawn(wait_pending(p, &got));
    // The lambda holds a copy of p. After join the post has surely happened, so a 0 below means
    // that the value waits for the main loop.
    std::thread([p] { p.post(11); }).join();
    EXPECT_EQ(got, 0);
    loop.frame();
    EXPECT_EQ(got, 11);
}

TEST(Task, AwaitingASignalGivesItsArguments) {
    TestLoop loop;
    Signal<int, std::string> s;
    std::string out;
    Scheduler::instance().spawn(wait_signal(&s, &out));
    s.emit(3, "x");
    // Comes before the next frame but is not seen: the wait took the first emit's arguments and is
    // over.
    s.emit(4, "y");
    loop.frame();
    EXPECT_EQ(out, "x3");
    EXPECT_EQ(s.count(), 0u);
}
