#pragma once
// A signed-in Net against an in-process stand-in whose NPC-screen calls the test scripts: each
// scripted call records the bodies it received and answers with what the test's function
// returns. A screen parent in the scene tree and a notice feed to read the notices from.
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "client/core/account.h"
#include "client/ui/notify_feed.h"
#include "client/ui/ui_kit.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/control.h"
#include "engine/ui/ui_root.h"
#include "tests/client/core/net_server_fixture.h"

class NpcScreenTest : public NetServerTest {
  protected:
    using Answer = std::function<Json(const Json& body)>;

    void SetUp() override {
        NetServerTest::SetUp();
        UiRoot::instance().set_screen_size({640, 360});
        sign_in();
        feed = SceneTree::instance().root()->add<NotifyFeed>();
        parent = SceneTree::instance().root()->add<Control>();
        parent->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
        parent->set_theme(UiKit::theme());
        Account::instance().character = Json{{"id", "c1"}, {"name", "Ana"}};
    }
    void TearDown() override {
        Account::reset();
        SceneTree::instance().reset();
        UiRoot::instance().reset();
        NetServerTest::TearDown();
    }

    // Answers the call with `answer` from now on, keeping every body it receives.
    void script(const std::string& id, Answer answer) {
        server->on_rpc(id, [this, id, answer](const StandinServer::RpcCall& call) {
            Json body = JsonIo::parse_object(call.payload).value_or(Json::object());
            Json reply = answer(body);
            std::lock_guard<std::mutex> lock(_m);
            _bodies.push_back({id, std::move(body)});
            return StandinServer::Reply::ok(JsonIo::dump(reply));
        });
    }
    // The bodies that call has received so far, oldest first.
    std::vector<Json> bodies(const std::string& id) {
        std::lock_guard<std::mutex> lock(_m);
        std::vector<Json> out;
        for (const auto& [name, body] : _bodies)
            if (name == id) out.push_back(body);
        return out;
    }
    // Pumps until that call has had n bodies and its reply had time to arrive.
    bool wait_calls(const std::string& id, size_t n) {
        const bool ok = loop.run_until_real([&] { return bodies(id).size() >= n; }, 3000);
        settle(150);
        return ok;
    }
    // The newest notice line and whether it is red ("" when none).
    std::string last_notice() const {
        return feed->line_count() ? feed->line_text(feed->line_count() - 1) : "";
    }
    bool last_notice_red() const {
        return feed->line_count() && feed->line_color(feed->line_count() - 1) == UiKit::RED;
    }

    NotifyFeed* feed = nullptr;
    Control* parent = nullptr;

  private:
    std::mutex _m;
    std::vector<std::pair<std::string, Json>> _bodies;
};
