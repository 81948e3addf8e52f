#pragma once
// The merchant and market screens against the stand-in over loopback: a signed-in guest, the
// interface in Portuguese on a 640 x 360 screen, a HUD control to open the screens in, the
// notice feed they post to, and each remote call answered by the test.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/ui/notify_feed.h"
#include "client/ui/ui_kit.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_tester.h"
#include "tests/client/core/net_server_fixture.h"

class TradePanelTest : public NetServerTest {
  protected:
    void SetUp() override {
        NetServerTest::SetUp();
        Lang::instance().set_language("pt", false);
        UiKit::reset_theme();
        UiRoot::instance().reset();
        UiRoot::instance().set_screen_size({640, 360});
        host = SceneTree::instance().root()->add<Control>();
        host->set_name("Hud");
        host->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
        feed = host->add<NotifyFeed>();
        sign_in();
    }
    void TearDown() override {
        SceneTree::instance().reset();
        UiRoot::instance().reset();
        UiKit::reset_theme();
        NetServerTest::TearDown();
    }

    // Serves a remote call with a fixed reply.
    void serve(const std::string& id, std::string payload) {
        server->on_rpc(id, [payload](const StandinServer::RpcCall&) {
            return StandinServer::Reply::ok(payload);
        });
    }
    // Bodies of the calls with that id that reached the server, oldest first.
    std::vector<Json> bodies(const std::string& id) const {
        std::vector<Json> out;
        for (const auto& r : server->requests()) {
            if (r.target.rfind("/v2/rpc/" + id, 0) != 0) continue;
            auto outer = JsonIo::parse(r.body);
            if (outer && outer->is_string())
                out.push_back(JsonIo::parse_object(outer->get<std::string>()).value_or(Json()));
        }
        return out;
    }
    // Runs the loop until pred holds (real time, for the network), then lays out.
    bool until(const std::function<bool()>& pred, int64_t real_ms = 5000) {
        const bool ok = loop.run_until_real(pred, real_ms);
        UiRoot::instance().update_layout();
        return ok;
    }
    // Lets replies on their way arrive and be drawn.
    void drain(int64_t real_ms = 300) {
        settle(real_ms);
        loop.frame();
        UiRoot::instance().update_layout();
    }
    // Until `count` calls of that id reached the server and their replies had time to land.
    void calls(const std::string& id, size_t count) {
        EXPECT_TRUE(until([&] { return bodies(id).size() >= count; })) << id;
        drain();
    }

    // The rows of a list that are shown (rows on their way out are hidden).
    static std::vector<Control*> rows(Control* list) {
        std::vector<Control*> out;
        for (Control* c : list->child_controls())
            if (c->is_visible() && !c->is_queued_for_deletion()) out.push_back(c);
        return out;
    }
    // Every text of a shown row, in order.
    static std::vector<std::string> texts(Control* row) { return UiTester::texts(row); }
    static Button* button(Node* under, std::string_view name) {
        return dynamic_cast<Button*>(UiTester::find_by_name(name, under));
    }
    // The notice lines posted so far, without their "» " mark.
    std::vector<std::string> notices() const {
        std::vector<std::string> out;
        for (size_t i = 0; i < feed->line_count(); ++i) {
            std::string line = feed->line_text(i);
            if (line.rfind("» ", 0) == 0) line.erase(0, std::string("» ").size());
            out.push_back(line);
        }
        return out;
    }
    std::string last_notice() const {
        const auto all = notices();
        return all.empty() ? std::string() : all.back();
    }
    Color last_notice_color() const {
        return feed->line_count() ? feed->line_color(feed->line_count() - 1) : Color();
    }

    Control* host = nullptr;
    NotifyFeed* feed = nullptr;
};
