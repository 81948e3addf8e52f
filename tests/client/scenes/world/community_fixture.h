#pragma once
// A panel of the world's community side (settings, feedback, friends) over a plain screen,
// talking through a signed-in Net to an in-process stand-in with the local world's handlers,
// which a test may replace call by call.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "client/core/account.h"
#include "client/core/character_holder.h"
#include "client/core/net.h"
#include "engine/core/clock.h"
#include "tests/client/scenes/screen_fixture.h"
#include "tests/standin/standin_server.h"
#include "tools/standin_server/local_world.h"

class CommunityFixture : public ScreenFixture {
  protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        server = std::make_unique<StandinServer>();
        server->set_token_lifetimes(3600, 7200);
        local.install(*server);
        Clock::set_wall_ms(server->now_s() * 1000);
        write_file("client/config/server.json",
                   R"({"server_key": "defaultkey", "host": "127.0.0.1", "port": )" +
                       std::to_string(server->port()) + R"(, "scheme": "http"})");
        Net::reset();
        Account::reset();
        net = &Net::instance();
        auto login = net->login_guest();
        ASSERT_TRUE(loop.run_until_real([&] { return login.done(); }, 10000));
        ASSERT_EQ(login.result(), "");
        screen = SceneTree::instance().root()->add<Control>();
        screen->set_name("Screen");
        screen->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
        screen->set_theme(UiKit::theme());
    }

    void TearDown() override {
        SceneTree::instance().reset();
        Account::reset();
        Net::reset();
        server.reset();
        CharacterHolder::clear();
        Host::instance().clear_env_overrides();
        ScreenFixture::TearDown();
    }

    // Frames (in real time, for the network) until pred holds.
    bool wait(const std::function<bool()>& pred, int64_t real_ms = 5000) {
        return loop.run_until_real(pred, real_ms);
    }
    // Lets work already under way finish.
    void pump(int64_t real_ms = 200) {
        loop.run_until_real([] { return false; }, real_ms);
    }
    void layout() {
        loop.frame();
        ui.update_layout();
    }
    // A handler that answers every call of that id with the same body.
    void answer(const std::string& id, const std::string& body) {
        server->on_rpc(
            id, [body](const StandinServer::RpcCall&) { return StandinServer::Reply::ok(body); });
    }

    std::unique_ptr<StandinServer> server;
    LocalWorld local;
    Net* net = nullptr;
    Control* screen = nullptr;
};
