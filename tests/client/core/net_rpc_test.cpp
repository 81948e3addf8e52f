// Remote calls and the fetches around them, against the stand-in server over loopback: the
// reply rules, the session refresh, the bag-full notice and the money refreshes.
#include "tests/client/core/net_server_fixture.h"

namespace {

// Each test scripts the server first with canned replies, handlers or one-shot failures and
// delays, then starts work on net and pumps the loop until it is done. It then compares the reply,
// the server's counters and the state that net holds. Except where the signed-out case is the
// point, sign_in comes first, because a call without a session is answered on the client. Counters
// run on through a whole test, so loops over cases compare differences from a baseline. Fetches
// that a call starts on its own are not covered by awaiting that call and need settle.
class NetRpc : public NetServerTest {
  protected:
    // The base set-up has to run first, since it creates the server these replies are stored in.
    // With both fetches answered by default, a test that only triggers them in the background
    // still gets well-formed replies.
    void SetUp() override {
        NetServerTest::SetUp();
        server->set_canned_reply("inventory_get", R"({"ok":true,"items":[]})");
        server->set_canned_reply("get_character", R"({"ok":true,"character":{"id":"c1"}})");
    }
    // The count grows for the whole test and covers calls that reached the reply stage, not
    // attempts cut off by fail_next.
    int64_t inventory_fetches() const { return server->rpc_count("inventory_get"); }
    int64_t wallet_fetches() const { return server->rpc_count("get_character"); }
};

}  // namespace

TEST_F(NetRpc, SignedOutSendsNothing) {
    const Json reply = await(net->call_rpc("get_character"));
    // The fallback is true, so a reply with no "ok" key at all would fail here as well as one that
    // says true.
    EXPECT_FALSE(jbool(reply, "ok", true));
    EXPECT_EQ(jstr(reply, "error"), "No session.");
    // A count of zero shows that the error was made on the client and is not an answer from the
    // server.
    EXPECT_EQ(server->counter("rpc"), 0);
}

TEST_F(NetRpc, TheBodyGoesOutAsJsonTextAndTheReplyComesBackWhole) {
    sign_in();
    std::string seen;
    // The handler writes to a local of this test by reference, which holds because the call is
    // awaited before seen is read.
    server->on_rpc("npc_shop", [&](const StandinServer::RpcCall& c) {
        seen = c.payload;
        return StandinServer::Reply::ok(R"({"ok":true,"rows":[1,2],"text":"Você recebeu 3."})");
    });
    const Json reply = await(net->call_rpc("npc_shop", Json{{"npc_id", "n1"}, {"page", 2}}));
    // The comparison is on raw text, so blanks after a colon or comma, or another key order, would
    // fail it.
    EXPECT_EQ(seen, R"({"npc_id":"n1","page":2})");
    EXPECT_TRUE(jbool(reply, "ok"));
    EXPECT_EQ(reply["rows"], Json::parse("[1,2]"));
    EXPECT_EQ(jstr(reply, "text"), "You received 3.");  // server texts arrive translated
}

TEST_F(NetRpc, RepliesThatAreNotObjectsAreInvalid) {
    sign_in();
    // The array and the number are valid JSON but not objects, "hello" is not JSON, and the empty
    // string has nothing to parse. All four must end in the same error reply.
    for (const char* payload : {"[1,2]", "hello", "", "42"}) {
        SCOPED_TRACE(payload);
        server->on_rpc("probe", [payload](const StandinServer::RpcCall&) {
            return StandinServer::Reply::ok(payload);
        });
        const Json reply = await(net->call_rpc("probe"));
        EXPECT_FALSE(jbool(reply, "ok", true));
        EXPECT_EQ(jstr(reply, "error"), "Invalid reply from the server.");
    }
}

TEST_F(NetRpc, A401IsRetriedOnceAfterAForcedRefresh) {
    sign_in();
    server->on_rpc("probe", [](const StandinServer::RpcCall&) {
        return StandinServer::Reply::ok(R"({"ok":true,"n":2})");
    });
    // The failure is armed for one matching request only. The first attempt uses it up, so the
    // repeat after the refresh reaches the handler and brings n = 2.
    server->fail_next(401, "Auth token invalid", 16, "/v2/rpc/probe");
    // Copied before the call, because the refresh replaces the token inside the session.
    const std::string old_token = net->session->token();
    const Json reply = await(net->call_rpc("probe"));
    EXPECT_EQ(jint(reply, "n"), 2);
    EXPECT_EQ(server->refresh_count(), 1);
    EXPECT_EQ(server->rpc_count("probe"), 1);  // the failed attempt never reached the handler
    EXPECT_NE(net->session->token(), old_token);
    // Never a second retry.
    server->fail_next(401, "Auth token invalid", 16, "/v2/rpc/probe");
    // One failure is used by the first attempt and the other by its repeat. Between them comes one
    // refresh, which takes the total from 1 to 2, and the second 401 becomes the final answer.
    server->fail_next(401, "Auth token invalid", 16, "/v2/rpc/probe");
    const Json twice = await(net->call_rpc("probe"));
    EXPECT_EQ(jstr(twice, "error"), "E-mail ou senha incorretos.");
    EXPECT_EQ(server->refresh_count(), 2);
}

TEST_F(NetRpc, A401WithAnExpiredRefreshTokenGivesTheSignInTextWithoutRetrying) {
    // Set before signing in, because the tokens take their lifetimes when they are issued: 3600 s
    // for access and 10 s for refresh.
    server->set_token_lifetimes(3600, 10);
    sign_in();
    // 11000 ms is 11 s, one second past the refresh token's 10 s, while the access token has about
    // 3589 s left. The early refresh before a call therefore plays no part.
    Clock::advance(11000);  // the refresh token is now expired, the access token is not
    server->fail_next(401, "Auth token invalid", 16, "/v2/rpc/probe");
    const Json reply = await(net->call_rpc("probe"));
    EXPECT_EQ(jstr(reply, "error"), "E-mail ou senha incorretos.");
    EXPECT_EQ(server->refresh_count(), 0);
    int64_t attempts = 0;
    // The raw request list is searched because rpc_count leaves out an attempt that fail_next
    // answered.
    for (const auto& r : server->requests())
        attempts += r.target.starts_with("/v2/rpc/probe") ? 1 : 0;
    EXPECT_EQ(attempts, 1);
}

TEST_F(NetRpc, TheSessionIsRefreshedWithinTheMarginOnly) {
    server->set_canned_reply("probe", R"({"ok":true})");
    // With 299 s left the call refreshes first, with 301 s left it does not, so the margin ends
    // between these two. Exactly 300 s is not pinned down here.
    for (auto [lifetime, refreshes] :
         std::initializer_list<std::pair<int64_t, int64_t>>{{299, 1}, {301, 0}}) {
        SCOPED_TRACE(lifetime);
        server->set_token_lifetimes(lifetime, 7200);
        // Dropping the session makes the next sign-in fetch tokens with this round's lifetime.
        net->session.reset();
        sign_in();
        // Now is exactly `lifetime` seconds before the access token's expiry (the server's
        // clock may have ticked on meanwhile).
        Clock::set_wall_ms((net->session->expire_time() - lifetime) * 1000);
        // Taken after signing in and per round, so only a refresh caused by the probe counts.
        const int64_t before = server->refresh_count();
        await(net->call_rpc("probe"));
        EXPECT_EQ(server->refresh_count() - before, refreshes);
    }
}

TEST_F(NetRpc, CallsInTheSameFrameShareOneRefresh) {
    server->set_canned_reply("probe", R"({"ok":true})");
    // 100 s is inside the refresh margin, so each of the three calls finds the token due.
    server->set_token_lifetimes(100, 7200);
    sign_in();
    // Changed after signing in, so it applies to the refreshed token only. With 100 s again, the
    // new token would be due at once and a later call could ask for another refresh.
    server->set_token_lifetimes(3600, 7200);
    // The three calls are started without running the loop in between, so the second and third
    // begin while the first one's refresh is still unanswered.
    Task<Json> a = net->call_rpc("probe");
    Task<Json> b = net->call_rpc("probe");
    Task<Json> c = net->call_rpc("probe");
    EXPECT_TRUE(loop.run_until_real([&] { return a.done() && b.done() && c.done(); }));
    EXPECT_EQ(server->refresh_count(), 1);
    EXPECT_EQ(server->rpc_count("probe"), 3);
    for (const Task<Json>* t : {&a, &b, &c})
        EXPECT_TRUE(jbool(t->result(), "ok"));
}

TEST_F(NetRpc, AFailedRefreshKeepsTheSessionAndTheCallStillGoesOut) {
    server->set_canned_reply("probe", R"({"ok":true})");
    server->set_token_lifetimes(100, 7200);
    sign_in();
    const std::string token = net->session->token();
    // A 500 is a failure of the server, not a refusal of the token. The old access token still has
    // about 100 s to live, so the probe can go out with it and succeed.
    server->fail_next(500, "Error", 13, "/v2/account/session/refresh");
    const Json reply = await(net->call_rpc("probe"));
    EXPECT_TRUE(jbool(reply, "ok"));
    EXPECT_EQ(net->session->token(), token);
}

TEST_F(NetRpc, BagFullTextsRaiseTheRedNoticeWhateverOkSays) {
    sign_in();
    std::vector<std::string> notices;
    // The sink is global and refers to locals of this test; TearDown clears it again.
    NoticeSink::set([&](const std::string& text, uint32_t rgb) {
        EXPECT_EQ(rgb, NoticeSink::RED);
        notices.push_back(text);
    });
    struct Case {
        const char* payload;
        bool notice;
    };
    // The text must be a string under "error" and must open with the known wording. "A mochila
    // cheia" has the words later in the sentence, the fifth row wraps them in an object, and the
    // last has them under "text", so none of these raise a notice. The value of "ok" makes no
    // difference, as the first two rows show.
    for (const Case& c : std::initializer_list<Case>{
             {R"({"ok":false,"error":"Mochila cheia: faca ficou no chão."})", true},
             {R"({"ok":true,"error":"Mochila cheia: faca ficou no chão."})", true},
             {R"({"ok":false,"error":"Só cabem 2."})", true},
             {R"({"ok":false,"error":"A mochila cheia"})", false},
             {R"({"ok":false,"error":{"Message":"Mochila cheia"}})", false},
             {R"({"ok":false,"text":"Mochila cheia: x ficou no chão."})", false},
         }) {
        SCOPED_TRACE(c.payload);
        notices.clear();
        server->set_canned_reply("craft_buy", c.payload);
        const Json reply = await(net->call_rpc("craft_buy"));
        EXPECT_EQ(notices.size(), c.notice ? 1u : 0u);
        // Leaves out the "Só cabem 2." row, which raises a notice but has a different English
        // text.
        if (c.notice && std::string(c.payload).find("Mochila") != std::string::npos) {
            EXPECT_EQ(notices[0], "Backpack full: faca was left on the ground.");
            EXPECT_EQ(jstr(reply, "error"), "Backpack full: faca was left on the ground.");
        }
    }
}

TEST_F(NetRpc, MoneyChangingCallsStartOneInventoryAndOneWalletFetch) {
    sign_in();
    struct Case {
        const char* id;
        int64_t fetches;
    };
    // The names are matched closely: bank_deposit starts the fetches but plain bank does not, and
    // city_donate_item does but city_donate_items does not.
    for (const Case& c : std::initializer_list<Case>{{"npc_buy", 1},
                                                     {"market_search", 1},
                                                     {"auction_list", 1},
                                                     {"storage_get", 1},
                                                     {"bank_deposit", 1},
                                                     {"city_donate_item", 1},
                                                     {"mission_accept", 1},
                                                     {"bank", 0},
                                                     {"city_donate_items", 0},
                                                     {"npc_shop", 0}}) {
        SCOPED_TRACE(c.id);
        // The refusal is deliberate: the fetches start even when the call itself reports failure.
        server->set_canned_reply(c.id, R"({"ok":false,"error":"Sem dinheiro."})");
        const int64_t inv = inventory_fetches();
        const int64_t wallet = wallet_fetches();
        await(net->call_rpc(c.id));
        // The two fetches are not part of the awaited call, so the loop has to run on before they
        // are counted.
        settle();
        EXPECT_EQ(inventory_fetches() - inv, c.fetches);
        EXPECT_EQ(wallet_fetches() - wallet, c.fetches);
    }
}

TEST_F(NetRpc, RequestsDuringAFetchGiveExactlyOneMore) {
    sign_in();
    int changed = 0;
    net->inventory_changed.connect([&] { ++changed; });
    // Holds the first reply back for 300 ms, so that the ten requests below surely arrive while it
    // is out.
    server->delay_next(300, "/v2/rpc/inventory_get");
    Task<void> first = net->fetch_inventory();
    for (int k = 0; k < 10; ++k)
        (void)net->fetch_inventory();  // each returns at once while the first is out
    EXPECT_TRUE(loop.run_until_real([&] { return first.done(); }));
    // Gives further fetches time to show up. Without merging there would be 11 in all; the ten
    // requests together add one, which makes 2.
    settle(500);
    EXPECT_EQ(inventory_fetches(), 2);
    EXPECT_EQ(changed, 2);
}

TEST_F(NetRpc, AnInventoryReplyOvertakenByAPushIsDropped) {
    sign_in();
    server->set_canned_reply("inventory_get", R"({"ok":true,"items":[{"id":1,"item_id":"old"}]})");
    int changed = 0;
    net->inventory_changed.connect([&] { ++changed; });
    server->delay_next(200, "/v2/rpc/inventory_get");
    Task<void> fetch = net->fetch_inventory();
    // Handed straight to net without running the loop, so the push is applied before the delayed
    // reply can be read.
    net->handle_message(GameData::instance().opcode("INVENTORY"),
                        R"({"items":[{"id":2,"item_id":"new"}]})");
    await(std::move(fetch));
    // The one signal comes from the push; a dropped reply must not raise another.
    EXPECT_EQ(changed, 1);
    ASSERT_EQ(net->inventory.size(), 1u);
    EXPECT_EQ(jstr(net->inventory[0], "item_id"), "new");
}

TEST_F(NetRpc, InventoryRepliesWithoutOkAreAppliedWithoutItemsIgnored) {
    sign_in();
    // No "ok" key here: a missing one counts as success, while an explicit false, tried below,
    // does not.
    server->set_canned_reply("inventory_get", R"({"items":[{"id":1,"item_id":"faca"}]})");
    await(net->fetch_inventory());
    EXPECT_EQ(net->inventory.size(), 1u);
    // Each reply lacks something needed: the list itself, success, or a list rather than an
    // object. If the second were applied, the size would fall from 1 to 0.
    for (const char* payload :
         {R"({"ok":true})", R"({"ok":false,"items":[]})", R"({"ok":true,"items":{"a":1}})"}) {
        SCOPED_TRACE(payload);
        server->set_canned_reply("inventory_get", payload);
        await(net->fetch_inventory());
        EXPECT_EQ(net->inventory.size(), 1u);
    }
}

TEST_F(NetRpc, TheWalletFetchCopiesOnlyTheMoneyKeysPresent) {
    sign_in();
    // The record starts with a different name and two amounts, so each key shows whether it was
    // copied. Bank goes from 7 to 900, carried stays at 5 because the reply lacks it, and the name
    // stays Ana.
    CharacterHolder::record() =
        Json{{"name", "Ana"}, {"cash_carried_coins", 5}, {"cash_bank_coins", 7}};
    int money = 0;
    net->money_changed.connect([&] { ++money; });
    server->set_canned_reply("get_character",
                             R"({"ok":true,"character":{"name":"Other","cash_bank_coins":900}})");
    await(net->fetch_wallet());
    EXPECT_EQ(money, 1);
    EXPECT_EQ(jint(CharacterHolder::record(), "cash_bank_coins"), 900);
    EXPECT_EQ(jint(CharacterHolder::record(), "cash_carried_coins"), 5);
    EXPECT_EQ(jstr(CharacterHolder::record(), "name"), "Ana");
    server->set_canned_reply("get_character", R"({"ok":true,"character":{}})");
    await(net->fetch_wallet());
    EXPECT_EQ(money, 2);  // emitted also when neither key came
    server->set_canned_reply("get_character", R"({"ok":false})");
    await(net->fetch_wallet());
    EXPECT_EQ(money, 2);
}

TEST_F(NetRpc, KnownNodesAreReplacedOnSuccessOnly) {
    sign_in();
    int changed = 0;
    net->known_nodes_changed.connect([&] { ++changed; });
    server->set_canned_reply("known_nodes", R"({"ok":true,"kinds":["minerio","arvore"]})");
    await(net->fetch_known_nodes());
    // The list of kinds is turned into an object with each kind as a key set to true.
    EXPECT_EQ(net->known_nodes, Json::parse(R"({"minerio":true,"arvore":true})"));
    // The empty list would clear both nodes if the failed reply were applied.
    server->set_canned_reply("known_nodes", R"({"ok":false,"kinds":[]})");
    await(net->fetch_known_nodes());
    EXPECT_EQ(net->known_nodes.size(), 2u);
    EXPECT_EQ(changed, 1);
}
