#pragma once
// The zone and world maps against the stand-in over loopback: a 640 x 360 interface, the real
// tables in English, a screen control to open the panels in, and zone records made by hand.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/core/account.h"
#include "client/core/game_data.h"
#include "client/core/text_format.h"
#include "client/scenes/world/zone_map_panel.h"
#include "client/scripts/exploration.h"
#include "client/scripts/zone_map.h"
#include "client/ui/ui_kit.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_tester.h"
#include "tests/client/core/net_server_fixture.h"

class MapPanelTest : public NetServerTest {
  protected:
    void SetUp() override {
        NetServerTest::SetUp();
        UiKit::reset_theme();
        UiRoot::instance().reset();
        UiRoot::instance().set_screen_size({640, 360});
        ZoneMapPanel::_forget_caches();
        no_maps();
        host = SceneTree::instance().root()->add<Control>();
        host->set_name("Hud");
        host->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
    }
    void TearDown() override {
        SceneTree::instance().reset();
        UiRoot::instance().reset();
        UiKit::reset_theme();
        ZoneMapPanel::_forget_caches();
        ZoneMapPanel::use_map_loader();
        Account::reset();
        NetServerTest::TearDown();
    }

    // No zone has a map file.
    static void no_maps() {
        ZoneMapPanel::set_zone_source([](const std::string&) { return std::shared_ptr<ZoneMap>(); },
                                      [](const std::string&) { return false; });
    }

    // A zone record of that size without tiles.
    static std::shared_ptr<ZoneMap> zone(const std::string& id, int w, int h,
                                         const std::string& name = "Zona") {
        auto m = std::make_shared<ZoneMap>();
        m->id = id;
        m->name = name;
        m->width = w;
        m->height = h;
        return m;
    }
    // An exploration of the zone with the cells for which seen(x, y) holds.
    static std::shared_ptr<Exploration> explored(const ZoneMap& m,
                                                 const std::function<bool(int, int)>& seen) {
        auto ex = std::make_shared<Exploration>(m.id, m.width, m.height, "");
        std::fill(ex->seen.begin(), ex->seen.end(), 0);
        for (int y = 0; y < m.height; ++y)
            for (int x = 0; x < m.width; ++x)
                if (seen(x, y)) ex->seen[size_t(y * m.width + x)] = 1;
        return ex;
    }

    void frames(int n = 3) {
        for (int i = 0; i < n; ++i)
            loop.frame();
        UiRoot::instance().update_layout();
    }
    bool until(const std::function<bool()>& pred, int64_t real_ms = 5000) {
        const bool ok = loop.run_until_real(pred, real_ms);
        UiRoot::instance().update_layout();
        return ok;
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
    // The zone's name in the world table as loaded (in the current language).
    static std::string zone_name(const char* id) {
        for (const Json& z : jarr(GameData::instance().world, "zones"))
            if (jstr(z, "id") == id) return jstr(z, "name");
        return std::string();
    }
    std::string t(std::string_view text) const { return Lang::instance().t(text); }

    static Button* button(std::string_view text, Node* under) {
        for (Control* c : UiTester::find_all_by_text(text, under))
            if (auto* b = dynamic_cast<Button*>(c)) return b;
        return nullptr;
    }
    static Button* named(std::string_view name, Node* under) {
        return dynamic_cast<Button*>(UiTester::find_by_name(name, under));
    }
    // Runs the drawing of the control and everything in it, as a frame on screen would.
    static void draw(Node* n) {
        if (auto* c = dynamic_cast<CanvasItem*>(n)) {
            c->queue_redraw();
            c->commands();
        }
        for (const auto& child : n->children())
            draw(child.get());
    }
    static bool has_text(Node* under, const std::string& text) {
        for (const std::string& x : UiTester::texts(under))
            if (x == text) return true;
        return false;
    }

    Control* host = nullptr;
};
