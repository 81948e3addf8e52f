#pragma once
// The entry screens against the stand-in over loopback: the local world's characters, names and
// cities, the real creation, city and world screens, and plain stand-ins for the boot and
// sign-in screens. English is on, so texts put through the translation show translated.
#include <string>
#include <vector>

#include "client/core/account.h"
#include "client/core/screen_registry.h"
#include "client/scenes/screens.h"
#include "client/scripts/character_sprite.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_tester.h"
#include "tests/client/core/net_server_fixture.h"
#include "tests/client/core/screen_stubs.h"
#include "tools/standin_server/local_world.h"

class EntryScreens : public NetServerTest {
  protected:
    void SetUp() override {
        NetServerTest::SetUp();
        UiRoot::instance().reset();
        UiRoot::instance().set_screen_size({640, 360});
        CharacterSprite::_forget_caches();
        server->set_canned_reply("inventory_get", R"({"ok":true,"items":[]})");
        local.install(*server);
        ScreenRegistry& registry = ScreenRegistry::instance();
        registry.clear();
        stubs.install();
        // The boot screen (and, unless a test walks the whole road, the sign-in screen) stay
        // plain stand-ins, so that routing back to them is seen and does not route on.
        const ScreenRegistry::Entry boot = *registry.find(Account::BOOT_SCENE);
        const ScreenRegistry::Entry login = *registry.find(Account::LOGIN_SCENE);
        Screens::install();
        registry.add(std::string(Account::BOOT_SCENE), boot);
        if (!real_login) registry.add(std::string(Account::LOGIN_SCENE), login);
        account = &Account::instance();
    }
    void TearDown() override {
        Account::reset();
        SceneTree::instance().reset();
        UiRoot::instance().reset();
        ScreenRegistry::instance().clear();
        CharacterSprite::_forget_caches();
        NetServerTest::TearDown();
    }

    std::string user() const { return net->session ? net->session->user_id() : ""; }
    // Signs in and shows the (stand-in) sign-in screen.
    void on_login() {
        sign_in();
        account->go(std::string(Account::LOGIN_SCENE));
        frames();
        ASSERT_EQ(account->current_path(), Account::LOGIN_SCENE);
    }
    // Shows a screen by its path, as Account does.
    void show(std::string_view path) {
        account->go(std::string(path));
        frames();
        ASSERT_EQ(account->current_path(), path);
    }
    void frames(int n = 2) {
        for (int i = 0; i < n; ++i)
            loop.frame();
        UiRoot::instance().update_layout();
    }
    // Runs until pred holds (real time, for the network).
    bool until(const std::function<bool()>& pred, int64_t real_ms = 5000) {
        const bool ok = loop.run_until_real(pred, real_ms);
        UiRoot::instance().update_layout();
        return ok;
    }
    // Lets replies that are on their way arrive.
    void settle(int64_t real_ms = 300) { NetServerTest::settle(real_ms); }

    // The first shown button with that text (as written or translated), or nullptr.
    static Button* button(std::string_view text, Node* under = nullptr) {
        for (Control* c : UiTester::find_all_by_text(text, under)) {
            if (auto* b = dynamic_cast<Button*>(c)) return b;
        }
        return nullptr;
    }
    static bool click(std::string_view text, Node* under = nullptr) {
        Button* b = button(text, under);
        return b && !b->is_disabled() && UiTester::click(b);
    }
    // Bodies of the calls with that id that reached the server, oldest first.
    std::vector<Json> bodies(const std::string& id) const {
        std::vector<Json> out;
        for (const auto& r : server->requests()) {
            if (r.target.rfind("/v2/rpc/" + id, 0) != 0) continue;
            // The remote call's body travels as a JSON text inside JSON.
            auto outer = JsonIo::parse(r.body);
            if (outer && outer->is_string())
                out.push_back(JsonIo::parse_object(outer->get<std::string>()).value_or(Json()));
        }
        return out;
    }
    std::string t(std::string_view text) const { return Lang::instance().t(text); }
    // A character of the stand-in's own shape.
    static Json record(const std::string& id, const std::string& name, const std::string& vocation,
                       const std::string& city, int64_t level = 1) {
        return Json{{"id", id},
                    {"name", name},
                    {"vocation", vocation},
                    {"level", level},
                    {"zone_id", LocalWorld::ZONE_ID},
                    {"city_id", city},
                    {"appearance", {{"sex", 1}, {"skin", 2}, {"hair", 2}, {"shirt", 1}}}};
    }

    LocalWorld local;
    ScreenStubs stubs;
    Account* account = nullptr;
    // The real sign-in screen in place of its stand-in (set before SetUp).
    bool real_login = false;
};
