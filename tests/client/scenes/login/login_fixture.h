#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "client/core/account.h"
#include "client/core/character_holder.h"
#include "client/core/net.h"
#include "client/core/screen_registry.h"
#include "client/scenes/login/login.h"
#include "engine/core/clock.h"
#include "engine/ui/button.h"
#include "engine/ui/check_box.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "tests/client/scenes/screen_fixture.h"
#include "tests/standin/standin_server.h"
#include "tools/standin_server/local_world.h"

// The sign-in screen as the account service opens it, against an in-process stand-in server
// with the local world's character calls. Character selection and the other entry screens are
// stand-ins that count their openings.
class LoginFixture : public ScreenFixture {
  protected:
    static constexpr const char* PASSWORD = "segredo123";

    void SetUp() override {
        ScreenFixture::SetUp();
        server = std::make_unique<StandinServer>();
        server->set_token_lifetimes(3600, 7200);
        world.install(*server);
        Clock::set_wall_ms(server->now_s() * 1000);
        write_file("client/config/server.json",
                   R"({"server_key": "defaultkey", "host": "127.0.0.1", "port": )" +
                       std::to_string(server->port()) + R"(, "scheme": "http"})");
        table("character.json", R"({"name": {"min_length": 3, "max_length": 12}})");
        Net::reset();
        Account::reset();
        ScreenRegistry::instance().clear();
        for (std::string_view path :
             {Account::BOOT_SCENE, Account::CREATE_SCENE, Account::CITY_SCENE}) {
            const std::string p(path);
            ScreenRegistry::instance().add(
                p, {[this, p](std::shared_ptr<ScreenResource>) -> std::unique_ptr<Node> {
                        ++opened[p];
                        auto c = std::make_unique<Control>();
                        c->set_name(p);
                        return c;
                    },
                    nullptr});
        }
        ScreenRegistry::instance().add(
            std::string(Account::LOGIN_SCENE),
            {[](std::shared_ptr<ScreenResource>) -> std::unique_ptr<Node> {
                 return std::make_unique<Login>();
             },
             nullptr});
        Account::instance().set_select_opener([this](Node*) -> Signal<>* {
            ++selections;
            return &selection_closed;
        });
    }

    void TearDown() override {
        SceneTree::instance().reset();
        Account::reset();
        Net::reset();
        ScreenRegistry::instance().clear();
        server.reset();
        CharacterHolder::clear();
        Host::instance().clear_env_overrides();
        Host::instance().set_machine_id_files({"/etc/machine-id", "/var/lib/dbus/machine-id"});
        ScreenFixture::TearDown();
    }

    // Opens the sign-in screen as the account service does, and lays it out.
    Login* open() {
        // Work still finishing from an earlier request (a sign-out, a route) may switch screens
        // in the same frame; ask again until the sign-in screen is the one shown.
        for (int attempt = 0; attempt < 20; ++attempt) {
            Account::instance().go(std::string(Account::LOGIN_SCENE));
            loop.frame();
            ui.update_layout();
            login = dynamic_cast<Login*>(Account::instance().current_screen());
            if (login) return login;
            pump(50);
        }
        ADD_FAILURE() << "the sign-in screen did not open";
        return login;
    }
    // Frames (in real time, for the network) until pred holds.
    bool wait(const std::function<bool()>& pred, int64_t real_ms = 5000) {
        return loop.run_until_real(pred, real_ms);
    }
    // Until the screen has settled after a request: not busy, or no longer the screen.
    bool settle() {
        return wait(
            [this] { return Account::instance().current_screen() != login || !login->is_busy(); });
    }
    // Lets work already under way finish (frames in real time, nothing awaited).
    void pump(int64_t real_ms = 150) {
        loop.run_until_real([] { return false; }, real_ms);
    }

    template <class T = Control>
    T* named(std::string_view name) {
        return find_name<T>(name, login);
    }
    Button* button(std::string_view text) { return find_text<Button>(text, login); }
    std::string error_line() { return named<Label>("Error")->text(); }
    void type(std::string_view field, std::string_view text) {
        auto* f = named<LineEdit>(field);
        ASSERT_NE(f, nullptr) << field;
        f->set_text(std::string(text));
    }
    // Makes an account through the game's own sign-up, then signs out, as a player would.
    std::string make_account(const std::string& name, const std::string& email,
                             const std::string& password = PASSWORD) {
        auto task = sign_up_task(name, email, password);
        EXPECT_TRUE(wait([&] { return task.done(); }));
        std::string user = server->user_of_email(email);
        auto out = Net::instance().logout();
        EXPECT_TRUE(wait([&] { return out.done(); }));
        return user;
    }
    // Gives the signed-in account a character through the local world.
    void create_character(const std::string& name) {
        Json body = Json::object();
        body["name"] = name;
        body["city_id"] = "porto";
        auto task = Net::instance().call_rpc("create_character", body);
        ASSERT_TRUE(wait([&] { return task.done(); }));
        ASSERT_TRUE(jbool(task.result(), "ok")) << task.result().dump();
    }

    std::unique_ptr<StandinServer> server;
    LocalWorld world;
    Login* login = nullptr;
    std::map<std::string, int> opened;
    int selections = 0;
    Signal<> selection_closed;

  private:
    static Task<std::string> sign_up_task(std::string name, std::string email,
                                          std::string password) {
        std::string error = co_await Net::instance().login_email(email, password, true);
        if (!error.empty()) co_return error;
        Json body = Json::object();
        body["name"] = name;
        Json reply = co_await Net::instance().call_rpc("reserve_name", body);
        co_return jbool(reply, "ok") ? "" : jstr(reply, "error", "?");
    }
};
