#pragma once
// A Net talking to an in-process stand-in server over loopback, on the manual clock, with the
// real data tables and the English language (so that translated texts show as translated).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "client/core/character_holder.h"
#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/notice_sink.h"
#include "client/core/sound_hook.h"
#include "engine/core/clock.h"
#include "engine/host/host.h"
#include "tests/standin/standin_server.h"
#include "tests/support/test_loop.h"

class NetServerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        server = std::make_unique<StandinServer>();
        // Long lifetimes unless a test wants them short: no refresh before every call.
        server->set_token_lifetimes(3600, 7200);
        // The client's wall clock agrees with the server's, so token expiry means the same.
        Clock::set_wall_ms(server->now_s() * 1000);
        Host::instance().set_env("QX_PORT", std::to_string(server->port()));
        Host::instance().set_env("QX_HOST", "127.0.0.1");
        GameData::instance().load();
        Lang::instance().start();
        Lang::instance().set_language("en", false);
        Net::reset();
        net = &Net::instance();
    }

    void TearDown() override {
        Net::reset();
        server.reset();
        Host::instance().clear_env_overrides();
        Host::instance().set_features({});
        NoticeSink::set(nullptr);
        SoundHook::set(nullptr);
        CharacterHolder::clear();
        Lang::instance().reset();
        GameData::instance().reset();
    }

    // Runs the loop (real time, for the network) until the task is done; its result.
    template <class T>
    T await(Task<T> task, int64_t real_ms = 10000) {
        EXPECT_TRUE(loop.run_until_real([&] { return task.done(); }, real_ms));
        if constexpr (!std::is_void_v<T>) return task.result();
    }

    // Signs in as a fresh guest.
    void sign_in() {
        ASSERT_EQ(await(net->login_guest()), "");
        ASSERT_TRUE(net->session.has_value());
    }

    // Lets work started without waiting (fetches) run to its end.
    void settle(int64_t real_ms = 300) {
        loop.run_until_real([] { return false; }, real_ms);
    }

    TestLoop loop;
    std::unique_ptr<StandinServer> server;
    Net* net = nullptr;
};
