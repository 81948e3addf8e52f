/*
 * Drives the scene tree from tests, either in fixed frames on the manual clock or against real
 * time for work done on other threads. Both ends of a TestLoop's life reset the shared UI root and
 * scene tree, so tests do not inherit nodes.
 */
#include "tests/support/test_loop.h"

#include <chrono>

#include "engine/core/clock.h"
#include "engine/core/scene_tree.h"
#include "engine/core/scheduler.h"
#include "engine/ui/ui_root.h"

TestLoop::TestLoop() {
    Clock::set_manual(0);
    UiRoot::instance().reset();
    SceneTree::instance().reset();
}

TestLoop::~TestLoop() {
    UiRoot::instance().reset();
    SceneTree::instance().reset();
}

void TestLoop::frame(int64_t frame_ms) {
    Clock::advance(frame_ms);
    SceneTree::instance().step(frame_ms / 1000.0);
}

void TestLoop::run_for(int64_t ms, int64_t frame_ms) {
    // Whole frames only: 100 ms in frames of 16 runs 7 of them, 112 ms.
    for (int64_t t = 0; t < ms; t += frame_ms)
        frame(frame_ms);
}

bool TestLoop::run_until(const std::function<bool()>& pred, int64_t ms, int64_t frame_ms) {
    for (int64_t t = 0; t <= ms; t += frame_ms) {
        if (pred()) return true;
        frame(frame_ms);
    }
    return pred();
}

bool TestLoop::run_until_real(const std::function<bool()>& pred, int64_t real_ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(real_ms);
    while (std::chrono::steady_clock::now() < until) {
        if (pred()) return true;
        // Waits up to 5 ms for posted work rather than spinning; this loop does not advance the
        // manual clock itself.
        Scheduler::instance().wait_for_post(5);
        SceneTree::instance().step(0.005);
    }
    return pred();
}
