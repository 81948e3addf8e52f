#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/task.h"
#include "engine/net/game_client.h"
#include "tests/standin/standin_server.h"
#include "tests/support/test_loop.h"

// A test with a stand-in game server on a free port of 127.0.0.1 and the main loop on the
// manual clock. `server` is the scripting API and counters; client_config() points a
// GameClient at it.
class StandinFixture : public testing::Test {
  protected:
    StandinFixture();
    explicit StandinFixture(StandinServer::Options options);

    // A client configuration for the stand-in (its server key, host and port).
    GameClient::Config client_config(int timeout_ms = 5000) const;
    // Pumps the main loop until the task finishes or real_ms pass; its result (the default
    // value when it did not finish, which fails the test).
    template <class T>
    T finish(Task<T>& task, int64_t real_ms = 5000) {
        const bool done = loop.run_until_real([&] { return task.done(); }, real_ms);
        EXPECT_TRUE(done) << "the task did not finish within " << real_ms << " ms";
        return task.result();
    }
    template <class T>
    T finish(Task<T>&& task, int64_t real_ms = 5000) {
        Task<T> t = std::move(task);
        return finish(t, real_ms);
    }
    // Pumps the main loop until pred holds or real_ms pass.
    bool wait_for(const std::function<bool()>& pred, int64_t real_ms = 5000) {
        return loop.run_until_real(pred, real_ms);
    }

    TestLoop loop;
    std::unique_ptr<StandinServer> server;
};
