#pragma once
// A world screen entered by a new guest character against the in-process stand-in zone: the
// set-up, tear-down and entry that the world screen's tests share.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "client/core/account.h"
#include "client/core/game_data.h"
#include "client/core/net.h"
#include "client/core/screen_registry.h"
#include "client/scenes/screens.h"
#include "client/scenes/world/world.h"
#include "engine/core/scene_tree.h"
#include "engine/io/json.h"
#include "engine/ui/ui_root.h"
#include "tests/client/core/net_server_fixture.h"
#include "tests/client/core/screen_stubs.h"
#include "tools/standin_server/local_world.h"

class WorldScreenTest : public NetServerTest {
  protected:
    void SetUp() override {
        NetServerTest::SetUp();
        UiRoot::instance().set_screen_size({640, 360});
        server->set_canned_reply("inventory_get", R"({"ok":true,"items":[]})");
        before_install();
        local.install(*server);
        ScreenRegistry::instance().clear();
        stubs.install();
        Screens::install();
        account = &Account::instance();
    }
    void TearDown() override {
        Account::reset();
        SceneTree::instance().reset();
        UiRoot::instance().reset();
        ScreenRegistry::instance().clear();
        NetServerTest::TearDown();
    }
    // What a fixture sets on the stand-in before it takes the server.
    virtual void before_install() {}

    World* world() const { return dynamic_cast<World*>(account->current_screen()); }
    int64_t op(std::string_view name) const { return GameData::instance().opcode(name); }

    // Creates "Ana" in the first city and waits (real time) until the world screen stands with
    // its own view in the joined zone and `also` holds; `w` is the screen then.
    void enter_world(int64_t real_ms = 5000, const std::function<bool()>& also = {}) {
        sign_in();
        account->draft["name"] = "Ana";
        ASSERT_TRUE(jbool(await(account->create_in_city("porto")), "ok"));
        account->show_loading();
        account->go(std::string(Account::WORLD_SCENE));
        ASSERT_TRUE(loop.run_until_real(
            [&] {
                return world() && world()->_me && net->status == "conectado" && (!also || also());
            },
            real_ms));
        w = world();
    }

    LocalWorld local;
    ScreenStubs stubs;
    Account* account = nullptr;
    World* w = nullptr;
};
