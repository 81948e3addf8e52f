// The realtime socket against the stand-in on loopback.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "engine/io/json.h"
#include "engine/net/base64.h"
#include "engine/net/game_client.h"
#include "engine/net/http_client.h"
#include "engine/net/realtime_socket.h"
#include "engine/net/ws_realtime_socket.h"
#include "tests/support/standin_fixture.h"

namespace {

// Logs one user in, makes one match and records what the socket's signals deliver. The socket
// starts unconnected, so a test picks its own moment to connect and join. The signal handlers fill
// plain vectors and a plain counter, which wait_for polls without a lock; callbacks installed on
// the server need their own mutex or atomic where they share data with the test.
class RealtimeSocketTest : public StandinFixture {
  protected:
    // options() is static because it is called to build the base's argument, before this object's
    // own members exist.
    RealtimeSocketTest() : StandinFixture(options()) {}
    static StandinServer::Options options() {
        StandinServer::Options o;
        // The two times are short so that an idle test of about a second sees several pings and
        // outlasts the pong wait more than once.
        o.ping_interval_ms = 100;
        o.pong_wait_ms = 350;
        return o;
    }

    void SetUp() override {
        // Login comes first: connect needs the session it yields, and a failed assertion leaves
        // SetUp before the session is read from an absent value.
        auto r = finish(client.authenticate_device("device-0000000001", true, "Alice"));
        ASSERT_TRUE(r.ok());
        session = *r.value;
        zone = server->create_match("cidade");
        socket = client.create_socket();
        // The handlers are attached before any connect, so the first message of a connection is
        // already recorded.
        socket->received_match_state.connect([this](const MatchState& m) { states.push_back(m); });
        socket->received_notification.connect(
            [this](const Notification& n) { notes.push_back(n); });
        socket->closed.connect([this] { ++closes; });
    }

    void connect_and_join() {
        // The connection has to be up before the join, which travels over it as an envelope. Tests
        // that look at one of these two steps by itself call connect and join_match directly
        // instead.
        auto c = finish(socket->connect(session));
        ASSERT_TRUE(c.ok()) << c.error.message;
        auto j = finish(socket->join_match(zone));
        ASSERT_TRUE(j.ok()) << j.error.message;
    }

    // Envelopes the server got of one message key.
    std::vector<Json> sent(const std::string& key) {
        std::vector<Json> out;
        // Keeps the order in which the server received the envelopes, which lets tests index the
        // result. Texts that don't parse as an object are skipped here; tests watch those through
        // the malformed_envelope counter.
        for (const auto& text : server->received_envelopes()) {
            auto j = JsonIo::parse_object(text);
            if (j && jhas(*j, key)) out.push_back(*j);
        }
        return out;
    }

    // Declared before the socket it creates, so the socket is destroyed first: members go in
    // reverse order of declaration.
    GameClient client{client_config(1000)};
    Session session;
    std::string zone;
    std::unique_ptr<RealtimeSocket> socket;
    std::vector<MatchState> states;
    std::vector<Notification> notes;
    int closes = 0;
};

}  // namespace

TEST_F(RealtimeSocketTest, ConnectsJoinsAndLeaves) {
    auto c = finish(socket->connect(session));
    ASSERT_TRUE(c.ok()) << c.error.message;
    EXPECT_TRUE(socket->is_connected());
    auto j = finish(socket->join_match(zone, {{"k", "v"}}));
    ASSERT_TRUE(j.ok()) << j.error.message;
    EXPECT_EQ(j.value->match_id, zone);
    EXPECT_TRUE(j.value->authoritative);
    EXPECT_EQ(j.value->label, "cidade");
    EXPECT_EQ(j.value->self.user_id, session.user_id());
    EXPECT_EQ(j.value->self.username, "Alice");
    ASSERT_EQ(server->members(zone).size(), 1u);
    auto joins = sent("match_join");
    ASSERT_EQ(joins.size(), 1u);
    // The join is the first request on this socket, and its cid is the text "1", not a number.
    EXPECT_EQ(jstr(joins[0], "cid"), "1");
    // The whole body is compared, so an additional or missing field fails too, not only a wrong
    // match id or metadata.
    EXPECT_EQ(jobj(joins[0], "match_join"),
              Json::parse(R"({"match_id":")" + zone + R"(","metadata":{"k":"v"}})"));

    // The server's member list is read right after the reply, so the server must have removed the
    // user by the time it answers.
    auto l = finish(socket->leave_match(zone));
    EXPECT_TRUE(l.ok()) << l.error.message;
    EXPECT_TRUE(server->members(zone).empty());
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(server->counter("malformed_envelope"), 0);
}

TEST_F(RealtimeSocketTest, ABadTokenIsRefusedBeforeTheUpgrade) {
    // The extra letter lands in the token's last segment. The claims before it stay readable, so
    // from_tokens still gives a session and the refusal has to come from the server.
    Session bad = *Session::from_tokens(session.token() + "x", session.refresh_token());
    auto c = finish(socket->connect(bad));
    ASSERT_FALSE(c.ok());
    EXPECT_EQ(c.error.status, 401);
    EXPECT_FALSE(socket->is_connected());
    // After logout the token is refused too.
    ASSERT_TRUE(finish(client.session_logout(session)).ok());
    EXPECT_EQ(finish(socket->connect(session)).error.status, 401);
    // Neither attempt reached an open connection, so closed must stay silent: it reports the loss
    // of a link, not a failure to make one.
    EXPECT_EQ(closes, 0);
}

TEST_F(RealtimeSocketTest, JoinFailuresCarryTheServersCodeAndMessage) {
    ASSERT_TRUE(finish(socket->connect(session)).ok());
    // The id has the right shape but names no match, which gives code 4. The id without a dot
    // below fails on its form and gives code 3.
    auto missing = finish(socket->join_match("deadbeef-0000-0000-0000-000000000000.node1"));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error.code, 4);
    EXPECT_EQ(missing.error.message, "Match not found");
    // A status above 0 marks an answer from the server. A join that times out carries status 0, so
    // callers can tell the two apart.
    EXPECT_GT(missing.error.status, 0);
    auto bad = finish(socket->join_match("no-dot"));
    EXPECT_EQ(bad.error.code, 3);
    EXPECT_EQ(bad.error.message, "Invalid match ID");
    // The refusal is used up by one join: the same zone accepts the next attempt further down.
    server->refuse_next_join("Zona cheia");
    auto refused = finish(socket->join_match(zone));
    EXPECT_EQ(refused.error.code, 5);
    EXPECT_EQ(refused.error.message, "Zona cheia");
    // The socket stays usable.
    EXPECT_TRUE(finish(socket->join_match(zone)).ok());
    EXPECT_EQ(closes, 0);
}

TEST_F(RealtimeSocketTest, MatchDataBeforeTheJoinReplyIsDelivered) {
    // The callback runs while the server is still handling the join, so the pushed state goes out
    // ahead of the reply. Returning an empty optional lets the join through.
    server->on_join([this](const StandinServer::JoinRequest& j) {
        server->push_match_data(j.match_id, 2, R"({"players":[]})", std::nullopt, j.who.user_id);
        return std::optional<std::string>{};
    });
    ASSERT_TRUE(finish(socket->connect(session)).ok());
    auto join = socket->join_match(zone);
    bool state_first = false;
    // Attached after the join was sent, yet in time: messages are handed over by the main loop,
    // which next runs inside finish. The handler notes whether the join was still open when the
    // state came.
    socket->received_match_state.connect([&](const MatchState&) { state_first = !join.done(); });
    auto j = finish(join);
    ASSERT_TRUE(j.ok());
    ASSERT_TRUE(wait_for([&] { return !states.empty(); }));
    EXPECT_TRUE(state_first);
    EXPECT_EQ(states[0].op_code, 2);
    EXPECT_EQ(states[0].data, R"({"players":[]})");
    EXPECT_EQ(states[0].match_id, zone);
}

TEST_F(RealtimeSocketTest, SendsMatchStateAsTheServerWantsIt) {
    connect_and_join();
    std::vector<StandinServer::MatchData> got;
    // Guards got, which the server's callback fills while the test's wait reads its size.
    std::mutex m;
    server->on_match_data([&](const StandinServer::MatchData& d) {
        std::lock_guard<std::mutex> lock(m);
        got.push_back(d);
    });
    socket->send_match_state(zone, 1, R"({"dir":"right","seq":1})");
    socket->send_match_state(zone, 9, R"({"t":1798676869407})");
    ASSERT_TRUE(wait_for([&] {
        std::lock_guard<std::mutex> lock(m);
        return got.size() == 2;
    }));
    EXPECT_EQ(got[0].op_code, 1);
    EXPECT_EQ(got[0].data, R"({"dir":"right","seq":1})");
    EXPECT_EQ(got[0].from.user_id, session.user_id());
    auto sends = sent("match_data_send");
    ASSERT_EQ(sends.size(), 2u);
    // Match data expects no reply, so it carries no cid, unlike the join.
    EXPECT_FALSE(jhas(sends[0], "cid"));
    const Json& body = jobj(sends[1], "match_data_send");
    // On the wire the op code is text even though the caller passes a number; a plain number here
    // would fail the check.
    EXPECT_TRUE(jget(body, "op_code").is_string());
    EXPECT_EQ(jstr(body, "op_code"), "9");
    // The payload is padded base64. The 19 bytes sent with op code 9 make six groups of three and
    // one byte over, so 28 characters ending in two padding signs.
    EXPECT_EQ(jstr(body, "data"), "eyJ0IjoxNzk4Njc2ODY5NDA3fQ==");
    EXPECT_EQ(server->counter("malformed_envelope"), 0);
    EXPECT_EQ(closes, 0);
}

TEST_F(RealtimeSocketTest, ReceivesMatchStateWithStringOrNumberOpCodes) {
    connect_and_join();
    server->push_match_data(zone, 3, R"({"moves":[{"i":1,"x":6,"y":5}]})",
                            StandinServer::Presence{"u-1", "s-1", "Bob"});
    // Written by hand to put the op code in as a bare number and to leave the presence out. The
    // socket must read 10 all the same and report no presence.
    server->send_raw(R"({"match_data":{"match_id":")" + zone +
                     R"(","op_code":10,"data":"eyJ0Ijo0Mn0="}})");
    server->push_match_data(zone, 0, "");
    ASSERT_TRUE(wait_for([&] { return states.size() == 3; }));
    EXPECT_EQ(states[0].op_code, 3);
    ASSERT_TRUE(states[0].presence);
    EXPECT_EQ(states[0].presence->username, "Bob");
    auto moves = JsonIo::parse_object(states[0].data);
    ASSERT_TRUE(moves);
    // Reads a value out of the decoded text, which shows that the payload came through base64 as
    // whole JSON.
    EXPECT_EQ(jint(jarr(*moves, "moves")[0], "x"), 6);
    EXPECT_EQ(states[1].op_code, 10);
    EXPECT_EQ(states[1].data, R"({"t":42})");
    EXPECT_FALSE(states[1].presence);
    EXPECT_EQ(states[2].op_code, 0);  // omitted zero values
    EXPECT_EQ(states[2].data, "");
}

TEST_F(RealtimeSocketTest, NotificationsCarryJsonContent) {
    connect_and_join();
    // Two notifications with different persistence: the first asks for it, the second leaves the
    // argument out and must arrive as not persistent. They are read by index, so they have to
    // arrive in the order they were pushed.
    server->push_notification(session.user_id(), 101, R"({"from":"Bob","text":"oi"})", "msg", true);
    server->push_notification(session.user_id(), 102, R"({"from":"Ana","text":"x"})");
    ASSERT_TRUE(wait_for([&] { return notes.size() == 2; }));
    EXPECT_EQ(notes[0].code, 101);
    EXPECT_TRUE(notes[0].persistent);
    EXPECT_EQ(notes[0].sender_id, "00000000-0000-0000-0000-000000000000");
    auto content = JsonIo::parse_object(notes[0].content);
    ASSERT_TRUE(content);
    EXPECT_EQ(jstr(*content, "from"), "Bob");
    EXPECT_EQ(notes[1].code, 102);
    EXPECT_FALSE(notes[1].persistent);
}

TEST_F(RealtimeSocketTest, AMalformedEnvelopeIsDroppedWithoutClosing) {
    std::vector<std::string> lines;
    auto old = Log::set_sink([&](Log::Level, std::string_view l) { lines.emplace_back(l); });
    connect_and_join();
    // The five texts fail in different ways: not JSON, JSON but no object, data that is not
    // base64, an op code that is no number, and a fractional cid. The count of five log lines
    // below depends on this list, so a new entry changes it.
    for (const char* junk : {"not json", "[1]", R"({"match_data":{"data":"{raw}"}})",
                             R"({"match_data":{"op_code":"x"}})", R"({"cid":5.5})"})
        server->send_raw(junk);
    // A good message after the bad ones serves as a marker. Messages are handled in order, so once
    // it arrives the bad ones have been dealt with and the log can be counted.
    server->push_match_data(zone, 4, R"({"ok":1})");
    ASSERT_TRUE(wait_for([&] { return states.size() == 1; }));
    Log::set_sink(old);
    EXPECT_EQ(states[0].op_code, 4);
    EXPECT_TRUE(socket->is_connected());
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) {
                                return l.find("malformed envelope") != std::string::npos;
                            }),
              5);
    // Still usable both ways.
    EXPECT_TRUE(finish(socket->leave_match(zone)).ok());
}

TEST_F(RealtimeSocketTest, AFloodOfMalformedEnvelopesLogsAFewLinesAndKeepsTheLink) {
    // Only a count is kept, and it is atomic so that the sink may be called from another thread
    // than the one reading it.
    std::atomic<int> logged{0};
    auto old = Log::set_sink([&](Log::Level, std::string_view l) {
        if (l.find("malformed envelope") != std::string_view::npos) ++logged;
    });
    connect_and_join();
    // In batches the server's own outgoing queue holds.
    for (int batch = 0; batch < 10; ++batch) {
        // Ten batches of 40 make 400 bad envelopes, with about 300 ms of pauses in all. The exact
        // count below holds only while the whole flood falls inside one logging window, so longer
        // pauses or more batches could let a second window add lines.
        for (int i = 0; i < 40; ++i)
            server->send_raw("not json");
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    server->push_match_data(zone, 4, R"({"ok":1})");
    ASSERT_TRUE(wait_for([&] { return states.size() == 1; }));
    Log::set_sink(old);
    EXPECT_EQ(logged.load(), WsRealtimeSocket::MALFORMED_LINES_PER_WINDOW);
    EXPECT_TRUE(socket->is_connected());
    EXPECT_EQ(closes, 0);
}

TEST_F(RealtimeSocketTest, ADroppedSocketRaisesClosed) {
    connect_and_join();
    // A request for a match the user never joined, started just before the drop so that it can
    // still be open when the link goes.
    auto pending = socket->leave_match("ffffffff-0000-0000-0000-000000000000.node1");
    server->drop_sockets();
    ASSERT_TRUE(wait_for([&] { return closes == 1; }));
    EXPECT_FALSE(socket->is_connected());
    // A request in flight fails with status 0 when the socket goes.
    auto r = finish(pending);
    (void)r;
    // Sends after the close are dropped quietly; a new connect works.
    socket->send_match_state(zone, 1, "{}");
    // The same socket object connects again after a loss. Doing so raises no further closed, so
    // the count stays at 1.
    ASSERT_TRUE(finish(socket->connect(session)).ok());
    EXPECT_TRUE(socket->is_connected());
    EXPECT_EQ(closes, 1);
}

TEST_F(RealtimeSocketTest, ServerCloseAndOwnCloseRaiseClosedOnce) {
    connect_and_join();
    server->close_sockets();
    ASSERT_TRUE(wait_for([&] { return closes == 1; }));
    ASSERT_TRUE(finish(socket->connect(session)).ok());
    // is_connected turns false at once, within close itself, while the closed signal is waited for
    // and may come later.
    socket->close();
    EXPECT_FALSE(socket->is_connected());
    ASSERT_TRUE(wait_for([&] { return closes == 2; }));
    ASSERT_TRUE(wait_for([&] { return server->socket_count() == 0; }));
    // The condition is never true, so the loop runs for the full 100 ms. A second closed for the
    // same ending would show up in that time and make the count 3.
    loop.run_until_real([] { return false; }, 100);
    EXPECT_EQ(closes, 2);
}

TEST_F(RealtimeSocketTest, PingsAreAnsweredWhileIdle) {
    connect_and_join();
    // The server pings every 100 ms and drops a socket that stays silent for 350 ms.
    loop.run_until_real([] { return false; }, 1200);
    // In 1200 ms the server sends about twelve pings and its 350 ms limit passes more than three
    // times, so a socket that left them unanswered would be gone by now.
    EXPECT_TRUE(socket->is_connected());
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(server->socket_count(), 1u);
}

TEST_F(RealtimeSocketTest, EnvelopesOverTheLimitAreDroppedNotSent) {
    connect_and_join();
    std::vector<std::string> lines;
    auto old = Log::set_sink([&](Log::Level, std::string_view l) { lines.emplace_back(l); });
    // 3000 bytes of JSON grow to 4000 in base64, plus the envelope: over 4096.
    const std::string big = R"({"s":")" + std::string(3000, 'a') + "\"}";
    // With the 8 bytes around the letters this is 3008 bytes, or 4012 in base64. Only 84 are left
    // under 4096, too few for the match id and the field names.
    socket->send_match_state(zone, 5, big);
    // 2908 bytes become 3880 in base64, which leaves 216 for the rest of the envelope.
    const std::string fits = R"({"s":")" + std::string(2900, 'a') + "\"}";
    socket->send_match_state(zone, 6, fits);
    // One received message is enough to wait for: the small one was sent second, so the large one
    // would have arrived before it and raised the count to 2.
    ASSERT_TRUE(wait_for([&] { return server->counter("match_data_send") == 1; }));
    Log::set_sink(old);
    EXPECT_EQ(server->received_match_data().back().op_code, 6);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("over the server's limit of 4096"), std::string::npos) << lines[0];
    EXPECT_TRUE(socket->is_connected());

    // The limit is a setting.
    socket->max_message_bytes = 8192;
    socket->send_match_state(zone, 7, big);
    ASSERT_TRUE(wait_for([&] { return closes == 1; }));  // the stand-in enforces its own 4096
}

TEST_F(RealtimeSocketTest, AJoinThatIsNeverAnsweredTimesOut) {
    ASSERT_TRUE(finish(socket->connect(session)).ok());
    // The server sits on the join for 1500 ms, while finish is given 3000. The failure therefore
    // has to come from the client's own time limit, and status 0 says that no server answered.
    server->on_join([](const StandinServer::JoinRequest&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        return std::optional<std::string>{};
    });
    auto j = finish(socket->join_match(zone), 3000);
    ASSERT_FALSE(j.ok());
    EXPECT_EQ(j.error.status, 0);
}

TEST_F(RealtimeSocketTest, DestroyingTheSocketMidJoinIsSafe) {
    ASSERT_TRUE(finish(socket->connect(session)).ok());
    server->on_join([](const StandinServer::JoinRequest&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return std::optional<std::string>{};
    });
    auto j = socket->join_match(zone);
    // The socket goes while the server still holds the join for 100 ms. The pending result
    // outlives it and must end as a failure instead of staying open for good.
    socket.reset();
    auto r = finish(j, 2000);
    EXPECT_FALSE(r.ok());
    // Keeps the loop running past the server's delay, so a late reply for the destroyed socket
    // would be handled within this test and not in a later one.
    loop.run_until_real([] { return false; }, 300);
}

// Builds its own server and loop because the fixture's options are fixed and this test needs a far
// larger outgoing queue on the server's side.
TEST(RealtimeSocketBacklog, AMainLoopThatFallsBehindClosesTheSocket) {
    StandinServer::Options o;
    o.outgoing_queue = 100000;  // the stand-in must not be the one to give up
    StandinServer server(o);
    TestLoop loop;
    GameClient::Config c;
    c.server_key = o.server_key;
    c.port = server.port();
    GameClient client(c);
    auto auth = client.authenticate_device("device-0000000001", true);
    ASSERT_TRUE(loop.run_until_real([&] { return auth.done(); }));
    const Session session = *auth.result().value;
    const std::string zone = server.create_match("z");
    auto socket = client.create_socket();
    int64_t received = 0;
    int closes = 0;
    socket->received_match_state.connect([&](const MatchState&) { ++received; });
    socket->closed.connect([&] { ++closes; });
    auto conn = socket->connect(session);
    ASSERT_TRUE(loop.run_until_real([&] { return conn.done(); }));
    auto join = socket->join_match(zone);
    ASSERT_TRUE(loop.run_until_real([&] { return join.done(); }));
    ASSERT_TRUE(join.result().ok());

    // The main loop sleeps while more messages arrive than it may owe.
    const int64_t sent = WsRealtimeSocket::MAX_BACKLOG + 2000;
    for (int64_t i = 0; i < sent; ++i)
        server.push_match_data(zone, 1, "{}");
    // The I/O thread cuts the socket by itself, without the main loop.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (server.socket_count() > 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(server.socket_count(), 0u);
    // The link is already cut, but closed reaches the handler only once the main loop runs again.
    ASSERT_TRUE(loop.run_until_real([&] { return closes == 1; }));
    // Messages queued before the cut are still handed over, up to the limit; those beyond it are
    // not.
    EXPECT_LE(received, WsRealtimeSocket::MAX_BACKLOG);
    EXPECT_GT(received, 0);
    EXPECT_FALSE(socket->is_connected());
}

// The program's end destroys the socket and its client at once: the server must still see the
// closing handshake, every time, and the end must not wait long for it.
TEST_F(RealtimeSocketTest, TheClientsEndSendsTheCloseFrameBeforeItsThreadStops) {
    constexpr int RUNS = 6;
    for (int run = 0; run < RUNS; ++run) {
        SCOPED_TRACE(run);
        // A client for each run, so that its destruction, and the end of its thread, is part of
        // what is timed. The fixture's own client lives on through all runs.
        auto own = std::make_unique<GameClient>(client_config(1000));
        std::unique_ptr<RealtimeSocket> sock = own->create_socket();
        ASSERT_TRUE(finish(sock->connect(session)).ok());
        const auto start = std::chrono::steady_clock::now();
        // The socket goes first and the client right after it, with no loop run in between, so the
        // close frame has to leave during these two calls.
        sock.reset();
        own.reset();
        const auto spent = std::chrono::steady_clock::now() - start;
        EXPECT_LT(spent, std::chrono::milliseconds(HttpClient::CLOSE_WAIT_MS + 200));
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The server counts the frames on its own time, hence the wait. The fixture's socket is never
    // connected in this test and adds none, so the total must equal the number of runs.
    while (server->counter("socket_close_frame") < RUNS && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(server->counter("socket_close_frame"), RUNS);
}
