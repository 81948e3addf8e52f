// Account against the stand-in server over loopback: where a sign-in leads, entering the world,
// creating a character in a city, switching character and signing out.
#include <memory>
#include <mutex>
#include <vector>

#include "client/core/account.h"
#include "client/core/screen_registry.h"
#include "engine/core/scene_tree.h"
#include "engine/io/vfs.h"
#include "engine/ui/control.h"
#include "engine/ui/ui_root.h"
#include "tests/client/core/net_server_fixture.h"
#include "tests/client/core/screen_stubs.h"
#include "tools/standin_server/local_world.h"

namespace {

class AccountRoad : public NetServerTest {
  protected:
    void SetUp() override {
        NetServerTest::SetUp();
        server->set_canned_reply("inventory_get", R"({"ok":true,"items":[]})");
        ScreenRegistry::instance().clear();
        stubs.install();
        ScreenRegistry::instance().add(
            std::string(Account::WORLD_SCENE),
            {[this](std::shared_ptr<ScreenResource>) -> std::unique_ptr<Node> {
                 ++worlds_built;
                 return std::make_unique<Node>("WorldStub");
             },
             nullptr});
        account = &Account::instance();
        // The selection overlay as the opener sees it: a child of the screen with a signal.
        account->set_select_opener([this](Node* parent) -> Signal<>* {
            select_parent = parent;
            ++selections;
            return &select_closed;
        });
    }
    void TearDown() override {
        // Everything waiting on Net goes before Net does.
        Account::reset();
        SceneTree::instance().reset();
        UiRoot::instance().reset();
        ScreenRegistry::instance().clear();
        NetServerTest::TearDown();
    }

    // Signs in and shows the sign-in screen, as after a successful sign-in.
    void signed_in_on_login() {
        sign_in();
        account->go(std::string(Account::LOGIN_SCENE));
        loop.frame();
        ASSERT_EQ(account->current_path(), Account::LOGIN_SCENE);
    }
    void answer(const std::string& id, std::string payload) {
        server->on_rpc(id, [payload](const StandinServer::RpcCall&) {
            return StandinServer::Reply::ok(payload);
        });
    }
    // Runs the frames that a screen change at the end of a frame needs.
    void frames(int n = 2) {
        for (int i = 0; i < n; ++i)
            loop.frame();
    }

    ScreenStubs stubs;
    Account* account = nullptr;
    Signal<> select_closed;
    Node* select_parent = nullptr;
    int selections = 0;
    int worlds_built = 0;
};

}  // namespace

TEST_F(AccountRoad, ASignInGoesToSelectionOrCreationOrReportsTheFailure) {
    struct Case {
        const char* what;
        std::string reply;  // "" = the server fails the call
        std::string error;  // what route_after_login returns
        bool selection;
        std::string_view path;  // the screen afterwards
        std::string draft_name;
    };
    const std::string load_error = Lang::instance().t("Erro ao carregar o personagem.");
    ASSERT_NE(load_error, "Erro ao carregar o personagem.");  // English is on
    for (const Case& c : std::initializer_list<Case>{
             {"a character", R"({"ok":true,"character":{"id":"c1","name":"Ana"}})", "", true,
              Account::LOGIN_SCENE, ""},
             {"none, a reserved name", R"({"ok":true,"character":null,"reserved_name":"Zeca"})", "",
              false, Account::CREATE_SCENE, "Zeca"},
             {"none, an empty reserved name", R"({"ok":true,"reserved_name":""})", "", false,
              Account::CREATE_SCENE, ""},
             {"none at all", R"({"ok":true})", "", false, Account::CREATE_SCENE, ""},
             {"no ok", R"({"character":{"id":"c1"}})", load_error, false, Account::LOGIN_SCENE, ""},
             {"a failure with its text", R"({"ok":false,"error":"Conta suspensa."})",
              "Conta suspensa.", false, Account::LOGIN_SCENE, ""},
         }) {
        SCOPED_TRACE(c.what);
        Account::reset();
        account = &Account::instance();
        account->set_select_opener([this](Node* parent) -> Signal<>* {
            select_parent = parent;
            ++selections;
            return &select_closed;
        });
        selections = 0;
        select_parent = nullptr;
        if (!net->session) sign_in();
        account->go(std::string(Account::LOGIN_SCENE));
        loop.frame();
        account->character = Json{{"id", "old"}};
        answer("get_character", c.reply);

        EXPECT_EQ(await(account->route_after_login()), c.error);
        frames();
        EXPECT_EQ(selections, c.selection ? 1 : 0);
        if (c.selection) {
            EXPECT_EQ(select_parent, account->current_screen());
            // The character is chosen in the selection, not here.
            EXPECT_EQ(account->character, Json({{"id", "old"}}));
        }
        EXPECT_EQ(account->current_path(), c.path);
        EXPECT_EQ(jstr(account->draft, "name"), c.draft_name);
        if (c.path == Account::CREATE_SCENE) {
            EXPECT_EQ(account->character, Json::object());
        }
        if (!c.error.empty()) {
            EXPECT_EQ(account->character, Json({{"id", "old"}}));
        }
    }
}

TEST_F(AccountRoad, ATransportFailureReachesTheCallerAsText) {
    signed_in_on_login();
    server->fail_next(500, "boom", 13, "/v2/rpc/get_character");
    const std::string error = await(account->route_after_login());
    EXPECT_EQ(error, Lang::instance().t("Sem conexão com o servidor. Verifique a internet."));
    EXPECT_EQ(selections, 0);
}

TEST_F(AccountRoad, WithoutAScreenToHoldItTheSelectionDoesNotOpen) {
    sign_in();
    answer("get_character", R"({"ok":true,"character":{"id":"c1"}})");
    EXPECT_EQ(await(account->route_after_login()), "");
    EXPECT_EQ(selections, 0);
}

TEST_F(AccountRoad, ClosingTheSelectionSignsOut) {
    signed_in_on_login();
    answer("get_character", R"({"ok":true,"character":{"id":"c1"}})");
    ASSERT_EQ(await(account->route_after_login()), "");
    ASSERT_EQ(selections, 1);
    ASSERT_TRUE(Vfs::instance().user_exists(Net::SESSION_FILE));
    const auto login = account->current_screen()->lifetime().watch();

    select_closed.emit();
    ASSERT_TRUE(loop.run_until_real([&] { return login.expired(); }));
    EXPECT_FALSE(net->session.has_value());
    EXPECT_FALSE(Vfs::instance().user_exists(Net::SESSION_FILE));
    EXPECT_EQ(server->counter("session_logout"), 1);
    // A fresh sign-in screen.
    EXPECT_EQ(account->current_path(), Account::LOGIN_SCENE);
    EXPECT_EQ(stubs.built[std::string(Account::LOGIN_SCENE)], 2);
}

TEST_F(AccountRoad, EnteringTheWorldTakesTheCharacterOrReportsWhyNot) {
    const std::string load_error = Lang::instance().t("Erro ao carregar o personagem.");
    struct Case {
        const char* what;
        std::string reply;
        std::string error;
    };
    signed_in_on_login();
    for (const Case& c : std::initializer_list<Case>{
             {"no character", R"({"ok":true,"character":null})", load_error},
             {"a list is no record", R"({"ok":true,"character":[1]})", load_error},
             {"a failure", R"({"ok":false,"error":"Personagem bloqueado."})",
              "Personagem bloqueado."},
             {"a character", R"({"ok":true,"character":{"id":"c7","zone_id":"cidade"}})", ""},
         }) {
        SCOPED_TRACE(c.what);
        account->character = Json::object();
        answer("get_character", c.reply);
        EXPECT_EQ(await(account->enter_world()), c.error);
        frames();
        if (c.error.empty()) {
            EXPECT_EQ(jstr(account->character, "id"), "c7");
            EXPECT_TRUE(account->is_loading());
            EXPECT_EQ(account->current_path(), Account::WORLD_SCENE);
        } else {
            EXPECT_EQ(account->character, Json::object());
            EXPECT_EQ(account->current_path(), Account::LOGIN_SCENE);
            EXPECT_FALSE(account->is_loading());
        }
    }
    EXPECT_EQ(worlds_built, 1);
}

TEST_F(AccountRoad, CreatingInACitySendsACopyOfTheDraftWithTheCity) {
    sign_in();
    std::mutex m;
    std::vector<std::string> bodies;
    server->on_rpc("create_character", [&](const StandinServer::RpcCall& call) {
        std::lock_guard<std::mutex> lock(m);
        bodies.push_back(call.payload);
        return StandinServer::Reply::ok(
            R"({"ok":true,"character":{"id":"c9","name":"Ana","city_id":"porto"}})");
    });
    const Json looks = Json{{"sex", 1}, {"skin", 2}, {"hair", 3}, {"shirt", 0}, {"pants", 1}};
    struct Case {
        const char* what;
        Json draft;
        std::vector<std::string> keys;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"a draft at its start values",
              Account::start_draft(),
              {"name", "vocation", "appearance", "city_id"}},
             {"a draft from the creation screen",
              Json{{"name", "Ana"}, {"appearance", looks}},
              {"name", "appearance", "city_id"}},
         }) {
        SCOPED_TRACE(c.what);
        account->character = Json::object();
        account->draft = c.draft;
        Task<Json> call = account->create_in_city("porto");
        // Changing the draft while the call is out reaches neither the body nor the reply.
        account->draft["appearance"]["hair"] = 99;
        const Json reply = await(std::move(call));
        EXPECT_TRUE(jbool(reply, "ok"));
        EXPECT_EQ(jstr(account->character, "id"), "c9");

        std::lock_guard<std::mutex> lock(m);
        ASSERT_FALSE(bodies.empty());
        const auto sent = JsonIo::parse_object(bodies.back());
        ASSERT_TRUE(sent.has_value());
        std::vector<std::string> keys;
        for (const auto& [k, v] : sent->items())
            keys.push_back(k);
        EXPECT_EQ(keys, c.keys);
        EXPECT_EQ(jstr(*sent, "city_id"), "porto");
        EXPECT_EQ((*sent)["appearance"], c.draft["appearance"]);
        // The draft never gets the city.
        EXPECT_FALSE(account->draft.contains("city_id"));
    }
}

TEST_F(AccountRoad, AFailedCreationLeavesTheCharacterAndReturnsTheWholeReply) {
    sign_in();
    answer("create_character", R"({"ok":false,"error":"Nome em uso.","field":"name"})");
    account->character = Json{{"id", "before"}};
    const Json reply = await(account->create_in_city("porto"));
    EXPECT_FALSE(jbool(reply, "ok", true));
    EXPECT_EQ(jstr(reply, "error"), "Nome em uso.");
    EXPECT_EQ(jstr(reply, "field"), "name");
    EXPECT_EQ(account->character, Json({{"id", "before"}}));
}

TEST_F(AccountRoad, ANewCharacterStartsAFreshDraftOnTheCreationScreen) {
    account->character = Json{{"id", "c1"}};
    account->draft = Json{{"name", "Velho"}, {"appearance", Json::object()}};
    account->start_new_character();
    frames();
    EXPECT_EQ(account->character, Json::object());
    EXPECT_EQ(account->draft, Account::start_draft());
    EXPECT_EQ(account->current_path(), Account::CREATE_SCENE);
}

TEST_F(AccountRoad, SwitchingCharacterKeepsTheSessionAndSigningOutEndsIt) {
    LocalWorld world;
    world.install(*server);
    signed_in_on_login();
    ASSERT_EQ(await(net->enter_world()), "");
    ASSERT_NE(net->socket, nullptr);
    account->character = Json{{"id", "c1"}};

    account->switch_character();
    frames();
    EXPECT_EQ(net->socket, nullptr);
    EXPECT_EQ(net->match_id, "");
    EXPECT_TRUE(net->session.has_value());
    EXPECT_TRUE(Vfs::instance().user_exists(Net::SESSION_FILE));
    EXPECT_TRUE(account->reopen_select);
    EXPECT_EQ(account->character, Json::object());
    EXPECT_EQ(account->current_path(), Account::LOGIN_SCENE);

    ASSERT_EQ(await(net->enter_world()), "");
    account->character = Json{{"id", "c1"}};
    await(account->log_out());
    frames();
    EXPECT_EQ(net->socket, nullptr);
    EXPECT_EQ(net->match_id, "");
    EXPECT_FALSE(net->session.has_value());
    EXPECT_FALSE(Vfs::instance().user_exists(Net::SESSION_FILE));
    EXPECT_EQ(server->counter("session_logout"), 1);
    EXPECT_EQ(account->character, Json::object());
    EXPECT_EQ(account->current_path(), Account::LOGIN_SCENE);
    EXPECT_EQ(stubs.built[std::string(Account::LOGIN_SCENE)], 3);
}

TEST_F(AccountRoad, TheWalletFetchWritesIntoTheSignedInCharacter) {
    sign_in();
    account->character = Json{{"id", "c1"}, {"cash_carried_coins", 1}};
    answer("get_character",
           R"({"ok":true,"character":{"id":"c1","cash_carried_coins":40,"cash_bank_coins":7}})");
    await(net->fetch_wallet());
    EXPECT_EQ(jint(account->character, "cash_carried_coins"), 40);
    EXPECT_EQ(jint(account->character, "cash_bank_coins"), 7);
}
