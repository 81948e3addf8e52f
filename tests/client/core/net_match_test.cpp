// The zone match over loopback against the stand-in server: entering and leaving, the status
// words, the ping, socket loss, notifications, and pushed messages reaching the cache.
#include "engine/net/base64.h"
#include "tests/client/core/net_server_fixture.h"

namespace {

// Adds one match and a join_zone that leads into it. A test signs in, enters, and then uses push
// for messages from the server and sent for those from the client.
class NetMatch : public NetServerTest {
  protected:
    // The base set-up comes first, because the server and the Net used here are its work.
    void SetUp() override {
        NetServerTest::SetUp();
        match = server->create_match("cidade");
        // Tests that need a refusal register their own handler under the same name. This one reads
        // the match id when it is called, not when it is registered.
        server->on_rpc("join_zone", [this](const StandinServer::RpcCall&) {
            Json reply = Json::object();
            reply["ok"] = true;
            reply["match_id"] = match;
            reply["zone_id"] = "cidade";
            return StandinServer::Reply::ok(JsonIo::dump(reply));
        });
        // Entering or a push can start these fetches; they get a valid, empty answer and so bring
        // no error into the test.
        server->set_canned_reply("inventory_get", R"({"ok":true,"items":[]})");
        server->set_canned_reply("get_character", R"({"ok":true,"character":{}})");
        net->status_changed.connect([this](std::string s) { statuses.push_back(s); });
    }

    int64_t op(std::string_view name) const { return GameData::instance().opcode(name); }

    // Pushes one message to every member of the match and waits until Net has handled it.
    void push(std::string_view name, const std::string& body) {
        // Read before sending, so that a message handled very quickly still counts as new.
        const size_t before = handled;
        server->push_match_data(match, op(name), body);
        // The count includes messages of every kind, so this relies on nothing else arriving
        // meanwhile. Without count_messages on the current socket the wait runs out after 3000 ms
        // and fails.
        EXPECT_TRUE(loop.run_until_real([&] { return handled > before; }, 3000)) << name;
    }
    // Counts every message Net receives, whatever it is.
    void count_messages() {
        // Needs an existing socket, hence after enter_world. The connection belongs to that
        // socket: one made later is not counted until this is called again.
        net->socket->received_match_state.connect([this](const MatchState&) { ++handled; });
    }

    // Messages of one name that the server received from the client.
    std::vector<StandinServer::MatchData> sent(std::string_view name) const {
        // Keeps the order of receipt, so index 0 is the first message of that name.
        std::vector<StandinServer::MatchData> out;
        for (const auto& m : server->received_match_data()) {
            if (m.op_code == op(name)) out.push_back(m);
        }
        return out;
    }

    void enter() {
        // An empty string means the entry succeeded; anything else is the text shown to the
        // player.
        ASSERT_EQ(await(net->enter_world()), "");
        count_messages();
    }

    std::string match;
    std::vector<std::string> statuses;
    // Only ever goes up; push compares it with its value from before the send.
    size_t handled = 0;
};

}  // namespace

TEST_F(NetMatch, EnteringWalksTheStatusWordsAndJoinsTheZone) {
    sign_in();
    EXPECT_EQ(net->status, "desconectado");
    ASSERT_EQ(await(net->enter_world()), "");
    EXPECT_EQ(statuses, (std::vector<std::string>{"conectando…", "conectado"}));
    EXPECT_EQ(net->match_id, match);
    EXPECT_EQ(net->zone_id, "cidade");
    // Entering once leaves exactly one member on the server, so the join was not sent twice.
    EXPECT_EQ(server->members(match).size(), 1u);
}

TEST_F(NetMatch, ARefusedZoneGivesItsTextOrTheDefault) {
    sign_in();
    // The handler captures this string by reference, so assigning to it later changes the next
    // reply.
    std::string refusal = R"({"ok":false,"error":"Você recebeu 2."})";
    server->on_rpc("join_zone", [&](const StandinServer::RpcCall&) {
        return StandinServer::Reply::ok(refusal);
    });
    // The server's own reason is passed on translated; the reply without one, further down, gives
    // the default text.
    EXPECT_EQ(await(net->enter_world()), "You received 2.");
    EXPECT_EQ(net->status, "fora da zona");
    refusal = R"({"ok":false})";
    EXPECT_EQ(await(net->enter_world()), "Could not enter the zone.");
    EXPECT_EQ(net->match_id, "");
    // A second attempt walks through both words again, although the status already was the final
    // one.
    EXPECT_EQ(statuses, (std::vector<std::string>{"conectando…", "fora da zona", "conectando…",
                                                  "fora da zona"}));
}

TEST_F(NetMatch, ARefusedMatchJoinAndARefusedConnect) {
    sign_in();
    // Here join_zone succeeds and the match join itself is refused, so a match id was already
    // known and has to be cleared again.
    server->refuse_next_join("Zona cheia");
    EXPECT_EQ(await(net->enter_world()), "Zona cheia");
    EXPECT_EQ(net->status, "fora da zona");
    EXPECT_EQ(net->match_id, "");
    // The server goes away: the socket cannot connect.
    net->leave_world();
    server.reset();
    EXPECT_EQ(await(net->enter_world()), "No connection to the server. Check the internet.");
    EXPECT_EQ(net->status, "no connection");  // stored already translated
}

TEST_F(NetMatch, AConnectedSocketIsReusedByTheNextEntry) {
    sign_in();
    enter();
    // A transfer clears the match id at once but leaves the socket open and zone_id on the old
    // zone.
    push("ZONE_TRANSFER", R"({"zone_id":"mina"})");
    EXPECT_EQ(net->match_id, "");
    EXPECT_EQ(net->zone_id, "cidade");
    ASSERT_EQ(await(net->enter_world()), "");
    // Two entries, one connect: only the zone request and the match join are repeated.
    EXPECT_EQ(server->counter("socket_connect"), 1);
    EXPECT_EQ(server->counter("match_join"), 2);
    EXPECT_EQ(server->rpc_count("join_zone"), 2);
}

TEST_F(NetMatch, EnteringRefreshesAStaleSessionBeforeConnecting) {
    // 10 s for the access token and 7200 s for the refresh token, so the 20 s below fall between
    // the two.
    server->set_token_lifetimes(10, 7200);
    sign_in();
    // The access token has expired on both clocks; the refresh token has not.
    server->advance_clock(20);
    // The client's clock counts milliseconds, so this is the same 20 s. Both sides have to agree
    // that the access token is old.
    Clock::advance(20000);
    ASSERT_EQ(await(net->enter_world()), "");
    EXPECT_GE(server->refresh_count(), 1);
    EXPECT_EQ(net->status, "conectado");
}

TEST_F(NetMatch, ThePingGoesOutEveryTwoSecondsAfterTheJoinAndThePongGivesTheRoundTrip) {
    sign_in();
    enter();
    // 16 ms short of two seconds; the settling after it gives a ping sent too early the real time
    // to arrive and be seen.
    loop.run_for(1984);
    settle(200);
    EXPECT_TRUE(sent("PING").empty());
    loop.run_for(16);
    EXPECT_TRUE(loop.run_until_real([&] { return sent("PING").size() == 1; }, 3000));
    const Json body = Json::parse(sent("PING")[0].data);
    // The ping carries the client's clock at the time of sending. The comparison holds because the
    // manual clock does not move while the loop waits in real time.
    EXPECT_EQ(body, Json({{"t", Clock::ticks_ms()}}));
    loop.run_for(2000);
    EXPECT_TRUE(loop.run_until_real([&] { return sent("PING").size() == 2; }, 3000));

    std::vector<int64_t> measured;
    net->ping_measured.connect([&](int64_t ms) { measured.push_back(ms); });
    // Sends back a time 150 ms before now, which is the round trip expected below.
    push("PONG", JsonIo::dump(Json{{"t", Clock::ticks_ms() - 150}}));
    EXPECT_EQ(net->last_ping_ms, 150);
    EXPECT_EQ(measured, (std::vector<int64_t>{150}));
}

TEST_F(NetMatch, ADroppedSocketMeansDisconnectedAndStopsThePing) {
    sign_in();
    enter();
    // Puts a player in the cache, to see that losing the socket does not clear the list.
    push("WELCOME", R"({"players":[{"i":1,"session_id":"s1","user_id":"u1","x":1,"y":1}]})");
    server->drop_sockets();
    EXPECT_TRUE(loop.run_until_real([&] { return net->status == "desconectado"; }, 3000));
    EXPECT_EQ(net->socket, nullptr);
    EXPECT_EQ(net->match_id, "");
    EXPECT_EQ(net->players.size(), 1u);  // the reconnection's welcome replaces them
    // Long enough for two pings, had the timer gone on.
    loop.run_for(4100);
    settle(200);
    EXPECT_TRUE(sent("PING").empty());
    // The reconnection makes a new socket.
    ASSERT_EQ(await(net->enter_world()), "");
    // The lost socket cannot be reused as after a transfer, so the second entry connects again.
    EXPECT_EQ(server->counter("socket_connect"), 2);
}

TEST_F(NetMatch, LeavingTheWorldClosesTheSocketWithoutCountingItAsALoss) {
    sign_in();
    enter();
    net->leave_world();
    EXPECT_EQ(net->socket, nullptr);
    // Gives the closing of the old socket time to be reported; counted as a loss, it would set
    // "desconectado".
    settle(300);
    EXPECT_EQ(net->status, "conectado");  // leaving sets no status word
    EXPECT_TRUE(loop.run_until_real([&] { return server->socket_count() == 0; }, 3000));
}

TEST_F(NetMatch, SendsBeforeTheJoinFinishedOrAfterATransferAreDropped) {
    sign_in();
    net->send_step("n", 1);  // no socket yet
    // Held and not awaited, so the next step is sent while the entry is still under way.
    Task<std::string> entering = net->enter_world();
    net->send_step("n", 2);  // socket, no match
    ASSERT_EQ(await(std::move(entering)), "");
    count_messages();
    // The only step sent inside a joined match. The sequence numbers 1 to 4 tell which one got
    // through.
    net->send_step("n", 3);
    push("ZONE_TRANSFER", R"({"zone_id":"mina"})");
    net->send_step("n", 4);
    settle(300);
    const auto steps = sent("STEP");
    // Dropped steps are not queued: neither 1 nor 2 arrives late once the join is complete.
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].data, R"({"dir":"n","seq":3})");
    EXPECT_EQ(steps[0].match_id, match);
}

// The zone's first push, the join reply and the join's presence event came in varying orders
// from a running server: each of them gives one welcome with the own player.
class NetJoinOrder : public NetMatch,
                     public testing::WithParamInterface<StandinServer::JoinOrder> {};

TEST_P(NetJoinOrder, TheWelcomeCountsInEveryOrderOfTheJoinsAnswers) {
    // Has to be set before entering, since it governs how the server answers the join.
    server->set_join_order(GetParam());
    sign_in();
    const std::string uid = net->session->user_id();
    // Runs while the server handles the join; returning no text accepts it. The WELCOME goes to
    // the joining user alone and carries the session and user id of that join, by which the client
    // finds its own player.
    server->on_join([&](const StandinServer::JoinRequest& j) -> std::optional<std::string> {
        Json w = Json::object();
        w["players"] = Json::array({Json{{"i", 4},
                                         {"session_id", j.who.session_id},
                                         {"user_id", j.who.user_id},
                                         {"x", 5},
                                         {"y", 5}}});
        server->push_match_data(j.match_id, op("WELCOME"), JsonIo::dump(w), std::nullopt,
                                j.who.user_id);
        return std::nullopt;
    });
    int welcomed = 0;
    net->players_changed.connect([&](const std::vector<Net::Record>&) { ++welcomed; });
    ASSERT_EQ(await(net->enter_world()), "");
    EXPECT_TRUE(loop.run_until_real([&] { return welcomed > 0; }, 3000));
    // Leaves time for a second welcome, so that the count below shows one that was handled twice
    // as well as one that was lost.
    settle(200);
    EXPECT_EQ(welcomed, 1);
    EXPECT_EQ(net->my_i(), 4);
    ASSERT_EQ(net->players.size(), 1u);
    EXPECT_EQ(jstr(*net->players[0], "user_id"), uid);
    EXPECT_EQ(net->status, "conectado");
    EXPECT_EQ(net->match_id, match);
}

using Step = StandinServer::JoinStep;
// All six orders of the three answers. In those with PUSH before REPLY the zone's data arrives
// before the client has the answer to its join, and must not be dropped as foreign.
INSTANTIATE_TEST_SUITE_P(
    Orders, NetJoinOrder,
    testing::Values(StandinServer::JoinOrder{Step::PUSH, Step::REPLY, Step::PRESENCE},
                    StandinServer::JoinOrder{Step::PUSH, Step::PRESENCE, Step::REPLY},
                    StandinServer::JoinOrder{Step::REPLY, Step::PUSH, Step::PRESENCE},
                    StandinServer::JoinOrder{Step::REPLY, Step::PRESENCE, Step::PUSH},
                    StandinServer::JoinOrder{Step::PRESENCE, Step::PUSH, Step::REPLY},
                    StandinServer::JoinOrder{Step::PRESENCE, Step::REPLY, Step::PUSH}));
TEST_F(NetMatch, MessagesOfAMatchNeverJoinedAreDroppedAndCounted) {
    sign_in();
    enter();
    push("WELCOME", R"({"players":[{"i":4,"session_id":"s-me","x":5,"y":5}]})");
    ASSERT_EQ(net->players.size(), 1u);
    int changed = 0;
    net->players_changed.connect([&](const std::vector<Net::Record>&) { ++changed; });
    // An id of another match, and an empty one, which must not be taken as belonging to the
    // current match.
    for (const char* other : {"outra.node1", ""}) {
        MatchState m;
        m.match_id = other;
        m.op_code = op("WELCOME");
        m.data = R"({"players":[{"i":9,"session_id":"s-x"},{"i":10,"session_id":"s-y"}]})";
        // Emitted on the socket's own signal, without the server, so it has been handled when the
        // call returns.
        net->socket->received_match_state.emit(m);
    }
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(net->foreign_match_messages, 2);
    // Either body would have put two players in the list; the one from the joined match is still
    // there.
    ASSERT_EQ(net->players.size(), 1u);
    EXPECT_EQ(jint(*net->players[0], "i"), 4);
    // The joined match's own messages still arrive.
    push("WELCOME", R"({"players":[{"i":5,"session_id":"s-me","x":5,"y":5}]})");
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(net->foreign_match_messages, 2);
}

TEST_F(NetMatch, AnInventoryPushWinsOverAFetchInFlight) {
    sign_in();
    enter();
    server->set_canned_reply("inventory_get", R"({"ok":true,"items":[{"id":1,"item_id":"old"}]})");
    int changed = 0;
    net->inventory_changed.connect([&] { ++changed; });
    // Holds the fetch's reply back for 400 ms, so that the push overtakes it.
    server->delay_next(400, "/v2/rpc/inventory_get");
    Task<void> fetch = net->fetch_inventory();
    push("INVENTORY", R"({"items":[{"id":2,"item_id":"new"}]})");
    // The older reply comes in only now and has to be thrown away: one change signal in all, and
    // the pushed item stays.
    await(std::move(fetch));
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(jstr(net->inventory[0], "item_id"), "new");
}

TEST_F(NetMatch, AScriptedSequenceOfPushesLeavesTheCacheAndSignalsInOrder) {
    sign_in();
    enter();
    const std::string uid = net->session->user_id();
    // The fetches that pushes start are counted below; their replies change nothing here.
    server->set_canned_reply("inventory_get", R"({"ok":false})");
    std::vector<std::string> log;
    net->players_changed.connect(
        [&](const std::vector<Net::Record>&) { log.push_back("players"); });
    net->creature_appeared.connect([&](const Net::Record&) { log.push_back("appeared"); });
    net->moved.connect([&](const Json&) { log.push_back("moved"); });
    net->hit.connect([&](const Json&) { log.push_back("hit"); });
    net->died.connect([&](int64_t) { log.push_back("died"); });
    net->stats_changed.connect([&](const Json&) { log.push_back("stats"); });
    net->profile_changed.connect([&](const Json&) { log.push_back("profile"); });
    net->skills_changed.connect([&](const Json&) { log.push_back("skills"); });
    net->inventory_changed.connect([&] { log.push_back("inventory"); });
    net->system_message.connect(
        [&](bool, std::string t, std::string) { log.push_back("system " + t); });
    net->zone_transfer.connect([&](std::string z) { log.push_back("transfer " + z); });

    EXPECT_EQ(net->my_i(), -1);  // before the welcome
    // The signed-in user's id is spliced into the first player, since the own player is recognised
    // by it; the session id "me" is then read from that entry.
    push("WELCOME",
         R"({"players":[{"i":1,"session_id":"me","user_id":")" + uid +
             R"(","x":5,"y":5,"d":"e"},{"i":2,"session_id":"o","user_id":"x","x":9,"y":9}],
                        "creatures":[{"i":10,"t":"rato","x":1,"y":1,"hp":5,"hp_max":5}],"step_ticks":3})");
    EXPECT_EQ(net->my_session_id(), "me");
    EXPECT_EQ(net->my_i(), 1);
    // Handles taken once and read after each push, which shows that the messages change these
    // records and do not replace them.
    const Net::Record own = net->players[0];
    const Net::Record rat = net->creatures.at(10);
    push("MOVED", R"({"moves":[{"i":1,"seq":1,"x":6,"y":5}]})");  // the own step's echo
    EXPECT_EQ(jint(*own, "x"), 6);
    EXPECT_EQ(jstr(*own, "d"), "e");
    push("MOVED", R"({"moves":[{"i":1,"x":5,"y":5,"r":1},{"i":10,"x":2,"y":1,"d":"e"}]})");
    EXPECT_EQ(jint(*own, "x"), 5);
    EXPECT_EQ(jint(*rat, "x"), 2);
    push("HIT", R"({"t":10,"a":1,"dmg":5,"hp":0,"hp_max":5})");
    EXPECT_EQ(jint(*rat, "hp"), 0);
    push("DIED", R"({"i":10})");
    push("STATS", R"({"hp":9,"hp_max":10,"step_ms":250})");
    // STATS changes the own step time alone; the zone's stays at 3 ticks, 300 ms.
    EXPECT_EQ(net->my_step_ms, 250);
    EXPECT_EQ(net->step_ms, 300);
    push("PROFILE", R"({"bag_slots":24,"skills":{}})");
    push("SKILLS", R"({"skills":{"faca":{"level":2}},"trade":{"pesca":{"level":1}}})");
    EXPECT_EQ(jint(net->my_profile, "bag_slots"), 24);
    push("INVENTORY", R"({"items":[{"id":1,"item_id":"faca","qty":1}]})");
    push("SYSTEM", R"({"ok":true,"text":"Você recebeu 2."})");
    EXPECT_EQ(jstr(net->pending_system.back(), "text"), "You received 2.");
    push("ZONE_TRANSFER", R"({"zone_id":"mina"})");
    EXPECT_EQ(net->my_i(), -1);  // after leaving
    // One line per signal over the whole sequence. Replies to the fetches started on the way add
    // none, as inventory_get answers with a refusal here.
    EXPECT_EQ(log, (std::vector<std::string>{"appeared", "players", "moved", "moved", "hit", "died",
                                             "stats", "profile", "skills", "inventory",
                                             "system You received 2.", "transfer mina"}));
    // The system notice and the push refreshed inventory and wallet.
    settle(300);
    EXPECT_GE(server->rpc_count("inventory_get"), 1);
    EXPECT_GE(server->rpc_count("get_character"), 1);
}

TEST_F(NetMatch, SocialNotificationsArePrivateOrFriendsAndNothingElse) {
    sign_in();
    enter();
    const std::string uid = net->session->user_id();
    std::vector<std::string> got;
    net->social_message.connect([&](std::string ch, std::string from, std::string text) {
        got.push_back(ch + "|" + from + "|" + text);
    });
    // The two to be ignored, an unknown code and a list in place of an object, go out first. By
    // the time both valid ones have arrived, these have had their turn.
    server->push_notification(uid, 103, R"({"from":"Ana","text":"x"})");
    server->push_notification(uid, 101, R"(["Ana","oi"])");
    server->push_notification(uid, 101, R"({"from":"Ana","text":"oi"})");
    server->push_notification(uid, 102, R"({"text":"todos"})");
    EXPECT_TRUE(loop.run_until_real([&] { return got.size() == 2; }, 3000));
    settle(200);
    // Code 101 is the private channel and 102 the friends' one. A missing "from" leaves the name
    // empty and does not discard the message.
    EXPECT_EQ(got, (std::vector<std::string>{"privado|Ana|oi", "amigos||todos"}));
}

TEST_F(NetMatch, ObjectsOfManyKeysAreRefusedWholeAndTheZoneGoesOn) {
    sign_in();
    enter();
    push("WELCOME", R"({"players":[{"i":1,"session_id":"s1","user_id":"u1","x":1,"y":1}]})");
    const Net::Record player = net->players.at(0);
    int moves = 0;
    net->moved.connect([&](const Json&) { ++moves; });
    // Builds an object that starts with the given member, followed by n keys named "0" to n - 1.
    // The valid member comes first, so a reader that acted before reaching the cap would move the
    // player.
    auto many_keys = [](int n, std::string_view first) {
        std::string s = "{" + std::string(first);
        for (int k = 0; k < n; ++k)
            s += ",\"" + std::to_string(k) + "\":0";
        return s + "}";
    };
    // A match body of 100,000 keys, read on the main thread: refused by the key cap.
    push("MOVED", many_keys(100000, R"("moves":[{"i":1,"x":9,"y":9}])"));
    EXPECT_EQ(moves, 0);
    EXPECT_EQ(jint(*player, "x"), 1);
    // An envelope of 300,000 extra keys, read on the I/O thread: refused the same way.
    const std::string data = Base64::encode(R"({"moves":[{"i":1,"x":8,"y":8}]})");
    // Sent raw, without push: the envelope itself is refused and gives no match message to wait
    // for. Its "data" is a valid move in Base64, which would put the player at 8.
    server->send_raw(many_keys(300000, R"("match_data":{"match_id":")" + match +
                                           R"(","op_code":")" + std::to_string(op("MOVED")) +
                                           R"(","data":")" + data + "\"}"));
    // The socket still carries what follows.
    push("MOVED", R"({"moves":[{"i":1,"x":2,"y":3}]})");
    // The ordinary push follows on the same socket, so its arrival shows that the envelope before
    // it has been dealt with. One signal in all means neither large object was applied.
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(jint(*player, "x"), 2);
}
