/*
 * Drives Timer nodes on the manual clock: a test builds a TestLoop, starts a timer, advances time
 * in frames of chosen length and checks when the timeout handler ran. A timer is looked at once
 * per frame, so the recorded moments are frame times at or after the deadline. The handlers
 * capture locals of the test by reference, so those must outlive the frames that are run.
 */
#include "engine/core/timer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/scene_tree.h"
#include "engine/core/scheduler.h"
#include "engine/core/signal_wait.h"
#include "tests/support/test_loop.h"

namespace {

Node* root() {
    return SceneTree::instance().root();
}

// Both pointers are used again after the suspension, so the timer and the vector must live until
// the task has resumed.
Task<void> wait_timeout(Timer* t, std::vector<int64_t>* woke) {
    co_await next_emit(t->timeout);
    woke->push_back(Clock::ticks_ms());
}

}  // namespace

TEST(Timer, OneShotFiresOnceWhenItsTimeHasPassedOnTheManualClock) {
    TestLoop loop;
    Timer* t = root()->add<Timer>(1.0);
    std::vector<int64_t> fired;
    t->timeout.connect([&] { fired.push_back(Clock::ticks_ms()); });
    EXPECT_TRUE(t->is_stopped());
    t->start();
    loop.run_for(400, 100);
    EXPECT_TRUE(fired.empty());
    EXPECT_NEAR(t->time_left(), 0.6, 1e-9);
    // This makes 900 ms in all, one frame short of the period, so still nothing fires.
    loop.run_for(500, 100);
    EXPECT_TRUE(fired.empty());
    loop.frame(100);
    EXPECT_EQ(fired, (std::vector<int64_t>{1000}));
    EXPECT_TRUE(t->is_stopped());
    EXPECT_EQ(t->time_left(), 0);
    loop.run_for(3000, 100);
    EXPECT_EQ(fired.size(), 1u);
}

TEST(Timer, RepeatingTimerKeepsItsPhaseAndFiresOncePerLongFrame) {
    TestLoop loop;
    Timer* t = root()->add<Timer>(0.5, false);
    std::vector<int64_t> fired;
    t->timeout.connect([&] { fired.push_back(Clock::ticks_ms()); });
    t->start();
    loop.run_for(2000, 100);
    EXPECT_EQ(fired, (std::vector<int64_t>{500, 1000, 1500, 2000}));
    loop.frame(1700);  // 3.7 s: three periods passed in one frame
    EXPECT_EQ(fired.size(), 5u);
    // Deadlines stay on multiples of 0.5 s from the start. At 3.7 s the next one is 4.0 s, so 0.3
    // s remain rather than a fresh 0.5 s.
    EXPECT_NEAR(t->time_left(), 0.3, 1e-9);
    loop.frame(300);
    EXPECT_EQ(fired.back(), 4000);
}

TEST(Timer, StopAndRestart) {
    TestLoop loop;
    Timer* t = root()->add<Timer>(0.3);
    int fired = 0;
    t->timeout.connect([&] { ++fired; });
    t->start();
    loop.run_for(200, 100);
    t->stop();
    loop.run_for(1000, 100);
    EXPECT_EQ(fired, 0);
    t->start();  // from the full period again
    loop.run_for(200, 100);
    EXPECT_EQ(fired, 0);
    loop.frame(100);
    EXPECT_EQ(fired, 1);
    t->start(2.0);  // a given time becomes the period
    EXPECT_DOUBLE_EQ(t->wait_time(), 2.0);
    EXPECT_DOUBLE_EQ(t->time_left(), 2.0);
}

TEST(Timer, HoldsItsTimeWhilePausedOrOutsideTheTree) {
    TestLoop loop;
    Timer* pausable = root()->add<Timer>(1.0);
    pausable->set_process_mode(Node::ProcessMode::PAUSABLE);
    Timer* always = root()->add<Timer>(1.0);
    always->set_process_mode(Node::ProcessMode::ALWAYS);
    auto loose = std::make_unique<Timer>(1.0);
    pausable->start();
    always->start();
    loose->start();
    loop.run_for(500, 100);
    SceneTree::instance().set_paused(true);
    loop.run_for(2000, 100);
    EXPECT_NEAR(pausable->time_left(), 0.5, 1e-9);
    // This timer ran on through the pause and reached its 1.0 s, while the pausable one kept the
    // 0.5 s it had left.
    EXPECT_TRUE(always->is_stopped());
    EXPECT_DOUBLE_EQ(loose->time_left(), 1.0);
    SceneTree::instance().set_paused(false);
    loop.frame(100);  // the first frame after a gap only resynchronises
    loop.run_for(500, 100);
    EXPECT_TRUE(pausable->is_stopped());
    root()->add_child(std::move(loose));
}

TEST(Timer, AutostartBeginsOnEnteringTheTreeAndAWaitResumesOnTimeout) {
    TestLoop loop;
    auto owned = std::make_unique<Timer>(0.25, true, true);
    // The raw pointer is taken before ownership moves into the tree, because owned is null
    // afterwards.
    Timer* t = owned.get();
    EXPECT_TRUE(t->is_stopped());
    root()->add_child(std::move(owned));
    EXPECT_FALSE(t->is_stopped());
    std::vector<int64_t> woke;
    // Given a task, start runs it on the node and does not restart the countdown.
    t->start(wait_timeout(t, &woke));
    loop.run_for(400, 50);
    ASSERT_EQ(woke.size(), 1u);
    EXPECT_EQ(woke[0], 300);  // timeout in the frame at 250, resumed at the next frame start
}

TEST(Timer, HandlerMayFreeTheTimer) {
    TestLoop loop;
    Timer* t = root()->add<Timer>(0.1, false);
    int fired = 0;
    t->timeout.connect([&] {
        ++fired;
        // The timer dies while its own timeout is being emitted. The count is raised first so that
        // nothing captured is touched after that.
        root()->remove_child(t).reset();
    });
    t->start();
    loop.run_for(1000, 50);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(root()->child_count(), 0u);
}

TEST(Timer, NonsenseWaitTimesBecomeOneMillisecond) {
    // NaN compares false with everything, so a test such as w <= 0 alone would let it through.
    for (double w : {0.0, -5.0, std::nan("")}) {
        Timer t(w);
        EXPECT_DOUBLE_EQ(t.wait_time(), 0.001);
    }
}
