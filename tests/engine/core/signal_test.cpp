/*
 * Exercises Signal's connection lifetimes: callbacks end with an owner node, through a Connection
 * handle or after one call. The harder cases change or destroy the signal from inside its own
 * callbacks, where emit must neither call a dead callback nor touch freed memory.
 */
#include "engine/core/signal.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/node.h"

TEST(Signal, ConnectionDiesWithItsOwner) {
    Signal<int> s;
    std::vector<int> got;
    auto owner = std::make_unique<Node>("owner");
    s.connect(owner.get(), [&](int v) { got.push_back(v); });
    s.emit(1);
    owner.reset();
    s.emit(2);
    EXPECT_EQ(got, (std::vector<int>{1}));
    // The dead owner's connection is no longer counted.
    EXPECT_EQ(s.count(), 0u);
}

TEST(Signal, BoundArgumentsAndDisconnect) {
    Signal<int> s;
    std::vector<int> got;
    const int extra = 100;
    Connection c = s.connect([&got, extra](int v) { got.push_back(v + extra); });
    s.emit(1);
    c.disconnect();
    s.emit(2);
    EXPECT_EQ(got, (std::vector<int>{101}));
    EXPECT_FALSE(c.connected());
}

TEST(Signal, EmitDuringEmitAndChangesWhileEmittingAreSafe) {
    Signal<int> s;
    std::vector<int> got;
    // Declared before the first callback, which captures it by reference, and filled in after it;
    // emit must come later still.
    Connection second;
    s.connect([&](int v) {
        got.push_back(v);
        if (v == 1) {
            second.disconnect();  // disconnected before its turn: not called in this emit
            s.connect([&](int w) { got.push_back(w * 10); });  // joins from the next emit
            // The nested emit is the next one for the callback just added, so it gives 2 and then
            // 20. Back in the outer emit that callback is left out, and the disconnected one never
            // adds -1.
            s.emit(2);
        }
    });
    second = s.connect([&](int v) { got.push_back(-v); });
    s.emit(1);
    EXPECT_EQ(got, (std::vector<int>{1, 2, 20}));
}

TEST(Signal, ConnectOnceFiresOnce) {
    Signal<> s;
    int n = 0;
    s.connect_once([&] { ++n; });
    s.emit();
    s.emit();
    EXPECT_EQ(n, 1);
}

TEST(Signal, HandlerMayDestroyTheSignalItIsCalledFrom) {
    auto owner = std::make_unique<Signal<int>>();
    int later = 0;
    // Frees the signal, and the list its callbacks live in, while emit is still on the stack.
    owner->connect([&](int) { owner.reset(); });
    owner->connect([&](int) { ++later; });
    owner->emit(1);
    EXPECT_EQ(owner, nullptr);
    EXPECT_EQ(later, 0);  // the rest of a destroyed signal's callbacks are not called
}

TEST(Signal, ManyConnectsBetweenEmitsKeepOnlyTheLiveOnesInConnectionOrder) {
    // Enough connects, with owners dying and connections dropped among them, that the dead
    // slots are swept several times while nothing is emitted.
    Signal<> s;
    std::vector<int> got;
    std::vector<Connection> kept;
    std::vector<std::unique_ptr<Node>> owners;
    std::vector<int> expected;
    // Every even i is dropped, by handle or by owner, so the 150 odd numbers remain in rising
    // order.
    for (int i = 0; i < 300; ++i) {
        if (i % 3 == 0) {
            kept.push_back(s.connect([&got, i] { got.push_back(i); }));
            if (i % 2 == 0)
                kept.back().disconnect();
            else
                expected.push_back(i);
        } else {
            owners.push_back(std::make_unique<Node>("owner"));
            s.connect(owners.back().get(), [&got, i] { got.push_back(i); });
            if (i % 2 == 0)
                owners.back().reset();
            else
                expected.push_back(i);
        }
    }
    // Counted before any emit, so dead connections must not show up even when nothing has been
    // called.
    EXPECT_EQ(s.count(), expected.size());
    s.emit();
    EXPECT_EQ(got, expected);
}
