#pragma once
// The game-master panel over a plain screen, signed in to an in-process stand-in whose
// game-master tools take the caller for a game master of Porto Velho (or a tester), with a
// recorder of the bodies each call was sent.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "client/scenes/world/gm_panel.h"
#include "tests/client/scenes/world/community_fixture.h"

class GmToolsFixture : public CommunityFixture {
  protected:
    void SetUp() override {
        CommunityFixture::SetUp();
        as_role("gm");
    }
    void as_role(const std::string& role) {
        local.gm_tools().set_characters([role](const std::string&) {
            return std::optional<Json>(Json{{"gm_role", role}, {"city_id", "porto_velho"}});
        });
    }
    static Json status(const std::string& role = "gm", const std::string& realm = "world") {
        return Json{{"ok", true}, {"role", role}, {"realm", realm}, {"commands", Json::array()}};
    }
    GmPanel* open_panel(const Json& s = status()) {
        panel = GmPanel::open(screen, s);
        layout();
        return panel;
    }
    // Lets the calls under way be answered and shown.
    void settle(int64_t real_ms = 250) {
        pump(real_ms);
        layout();
    }
    // Records the bodies of every call of that id, answered by the local world as before.
    void record(const std::string& id) {
        server->on_rpc(id, [this, id](const StandinServer::RpcCall& call) {
            {
                std::lock_guard<std::mutex> lock(sent_m);
                sent.push_back(*JsonIo::parse_object(call.payload));
            }
            return local.gm_tools().handle(id, call);
        });
    }
    std::vector<Json> bodies() {
        std::lock_guard<std::mutex> lock(sent_m);
        return sent;
    }

    GmPanel* panel = nullptr;
    std::mutex sent_m;
    std::vector<Json> sent;
};
