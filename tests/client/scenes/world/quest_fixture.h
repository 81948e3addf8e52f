#pragma once
// A signed-in Net against an in-process stand-in whose quest calls a test scripts, with a
// full-screen control to open the quest screens over and the calls they made recorded.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "client/core/account.h"
#include "client/scenes/world/quest_track.h"
#include "client/ui/ui_kit.h"
#include "engine/core/scene_tree.h"
#include "engine/io/json.h"
#include "engine/io/vfs.h"
#include "engine/ui/control.h"
#include "engine/ui/ui_root.h"
#include "tests/client/core/net_server_fixture.h"

class QuestFixture : public NetServerTest {
  protected:
    void SetUp() override {
        NetServerTest::SetUp();
        UiRoot::instance().set_screen_size({640, 360});
        Vfs::instance().remove_user(QuestTrack::FILE);
        Account::instance().character = Json{{"id", "c-ana"}, {"name", "Ana"}};
        sign_in();
        root = SceneTree::instance().root()->add<Control>();
        root->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
        root->set_theme(UiKit::theme());
    }
    void TearDown() override {
        Vfs::instance().remove_user(QuestTrack::FILE);
        Account::instance().character = Json::object();
        SceneTree::instance().reset();
        UiRoot::instance().reset();
        NetServerTest::TearDown();
    }

    // Answers the call with what `fn` makes of its body; every body is recorded.
    void answer(const std::string& id, std::function<Json(const Json&)> fn) {
        server->on_rpc(id, [this, id, fn](const StandinServer::RpcCall& call) {
            Json body = JsonIo::parse_object(call.payload).value_or(Json::object());
            {
                std::lock_guard<std::mutex> lock(_m);
                _calls.push_back({id, body});
            }
            return StandinServer::Reply::ok(JsonIo::dump(fn(body)));
        });
    }
    void answer(const std::string& id, const Json& reply) {
        answer(id, [reply](const Json&) { return reply; });
    }
    struct Call {
        std::string id;
        Json body;
    };
    std::vector<Call> calls(const std::string& id) {
        std::lock_guard<std::mutex> lock(_m);
        std::vector<Call> out;
        for (const Call& c : _calls)
            if (c.id == id) out.push_back(c);
        return out;
    }
    // Runs the loop until `n` calls of that id came and their replies had time to land.
    void wait_calls(const std::string& id, size_t n) {
        ASSERT_TRUE(loop.run_until_real([&] { return calls(id).size() >= n; }, 5000)) << id;
        settle(150);
        loop.frame();
        UiRoot::instance().update_layout();
    }

    Control* root = nullptr;

  private:
    std::mutex _m;
    std::vector<Call> _calls;
};
