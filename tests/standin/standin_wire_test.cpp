// The stand-in's answers compared with the captured exchanges: same shapes, same strictness.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>

#include "engine/io/json.h"
#include "engine/io/vfs.h"
#include "engine/net/base64.h"
#include "engine/net/game_client.h"
#include "engine/net/http_client.h"
#include "tests/support/standin_fixture.h"

namespace {

// Field names only, so that a test can compare the shape of an answer whose tokens and ids differ
// between runs. A missing field fails the comparison just as an extra one does.
std::set<std::string> keys(const Json& j) {
    std::set<std::string> out;
    for (const auto& [k, v] : j.items())
        out.insert(k);
    return out;
}

// Talks to the server with plain HTTP requests and raw WebSocket texts, so the tests can send
// forms that a well-behaved client would not and see the answers unprocessed.
class StandinWireTest : public StandinFixture {
  protected:
    // Sends one request and waits for its answer. An empty auth leaves the Authorization header
    // out altogether, which is how the tests reach the "token required" error.
    HttpResponse call(const std::string& method, const std::string& target, const std::string& body,
                      const std::string& auth) {
        HttpRequest r;
        r.method = method;
        r.port = server->port();
        r.target = target;
        r.body = body;
        if (!auth.empty()) r.headers.push_back({"Authorization", auth});
        return finish(http.request(r));
    }
    // The server key is the user name and the password is empty, so the colon at the end must
    // stay: the key without it is refused as invalid.
    std::string basic() const {
        return "Basic " + Base64::encode(server->options().server_key + ":");
    }
    Session sign_in() {
        GameClient c(client_config());
        return *finish(c.authenticate_device("device-0000000001", true, "dev")).value;
    }

    // A raw WebSocket whose received texts and close code are collected.
    struct Raw {
        // Guards texts and close_code, which the socket's handlers write while the test body polls
        // them.
        std::mutex m;
        std::vector<std::string> texts;
        // -1 means that no close has been reported yet; the tests wait for it to change.
        int close_code = -1;
        std::shared_ptr<WebSocketLink> link;
        size_t count() {
            std::lock_guard<std::mutex> lock(m);
            return texts.size();
        }
        // Returns a copy, so the text stays valid after the lock is released even if a new message
        // makes the vector grow.
        std::string at(size_t i) {
            std::lock_guard<std::mutex> lock(m);
            return texts.at(i);
        }
        int closed() {
            std::lock_guard<std::mutex> lock(m);
            return close_code;
        }
    };
    // Opens a socket with the token in the query. A refused upgrade still returns a record, but
    // with a null link and the HTTP status in *status, so callers check the link before they send.
    std::shared_ptr<Raw> open_raw(const std::string& token, int* status = nullptr) {
        auto raw = std::make_shared<Raw>();
        WebSocketOptions o;
        o.port = server->port();
        o.target = "/ws?lang=en&status=false&token=" + HttpClient::url_encode(token);
        // Weak: the link holds these handlers and the record holds the link.
        std::weak_ptr<Raw> weak = raw;
        o.on_text = [weak](std::string t) {
            // Fails once the test has dropped the record, and a late event is then ignored.
            auto raw = weak.lock();
            if (!raw) return;
            std::lock_guard<std::mutex> lock(raw->m);
            raw->texts.push_back(std::move(t));
        };
        o.on_closed = [weak](int code, std::string) {
            auto raw = weak.lock();
            if (!raw) return;
            std::lock_guard<std::mutex> lock(raw->m);
            raw->close_code = code;
        };
        auto r = finish(http.open_websocket(o));
        if (status) *status = r.status;
        // The handlers never touch link, so a text that arrives before this line is stored just
        // the same.
        raw->link = r.link;
        return raw;
    }

    HttpClient http;
};

}  // namespace

TEST_F(StandinWireTest, HttpAnswersHaveTheCapturedShapes) {
    auto created = call("POST", "/v2/account/authenticate/device?create=true&username=dev&",
                        R"({"id":"sample-device-"})", basic());
    ASSERT_EQ(created.status, 200);
    auto body = JsonIo::parse_object(created.body);
    EXPECT_EQ(keys(*body), (std::set<std::string>{"created", "token", "refresh_token"}));
    // The same device id signs in a second time and finds the account made above, so the created
    // flag is false and, as a zero value, left out.
    auto again = JsonIo::parse_object(call("POST", "/v2/account/authenticate/device?create=true",
                                           R"({"id":"sample-device-"})", basic())
                                          .body);
    EXPECT_EQ(keys(*again), (std::set<std::string>{"token", "refresh_token"}));  // created omitted

    // Errors outside the remote call: {"code","message"} only; 401s name the cause in a header.
    auto wrong = call("POST", "/v2/account/authenticate/device?create=true",
                      R"({"id":"probe-device-000001"})", "Basic d3JvbmdrZXk6");
    EXPECT_EQ(wrong.status, 401);
    // Both sides are parsed before they are compared, so white space in the answer does not
    // matter.
    EXPECT_EQ(*JsonIo::parse_object(wrong.body),
              Json::parse(R"({"code":16, "message":"Server key invalid"})"));
    auto nocolon = call("POST", "/v2/account/authenticate/device",
                        R"({"id":"probe-device-000001"})", "Basic " + Base64::encode("defaultkey"));
    EXPECT_EQ(JsonIo::parse_object(nocolon.body)->at("message"), "Server key invalid");
    auto refresh = call("POST", "/v2/account/session/refresh", R"({"token":"abc"})", basic());
    EXPECT_EQ(refresh.status, 401);
    EXPECT_EQ(*JsonIo::parse_object(refresh.body),
              Json::parse(R"({"code":16, "message":"Refresh token invalid or expired."})"));
    auto route = call("GET", "/v2/nowhere", "", "");
    EXPECT_EQ(route.status, 404);
    EXPECT_EQ(*JsonIo::parse_object(route.body),
              Json::parse(R"({"code":5,"message":"Not Found"})"));
    // A known path with a method it does not support gives 501, while the unknown path above gives
    // 404.
    EXPECT_EQ(call("DELETE", "/v2/storage", "", "").status, 501);

    // The remote call's errors carry "error" too.
    auto bearer = "Bearer " + jstr(*body, "token");
    server->set_canned_reply(
        "get_character",
        R"({"character":{"id":"c1","name":"Teste","zone_id":"cidade"},"ok":true})");
    // The body of a remote call is a JSON string that itself holds JSON text, hence the quotes
    // around {}. The answer is wrapped too, as text under "payload".
    auto ok = call("POST", "/v2/rpc/get_character", R"("{}")", bearer);
    EXPECT_EQ(keys(*JsonIo::parse_object(ok.body)), (std::set<std::string>{"payload"}));
    // A bare object is refused here because the body must be a JSON string; the same body passes
    // with ?unwrap further down.
    auto object = call("POST", "/v2/rpc/get_character", R"({"a":1})", bearer);
    EXPECT_EQ(object.status, 400);
    EXPECT_EQ(
        *JsonIo::parse_object(object.body),
        Json::parse(
            R"({"error":"json: cannot unmarshal object into Go value of type string","message":"json: cannot unmarshal object into Go value of type string","code":3})"));
    auto unknown = call("POST", "/v2/rpc/no_such_rpc", R"("{}")", bearer);
    EXPECT_EQ(
        *JsonIo::parse_object(unknown.body),
        Json::parse(
            R"({"error":"RPC function not found","message":"RPC function not found","code":5})"));
    auto noauth = call("POST", "/v2/rpc/get_character", R"("{}")", "");
    EXPECT_EQ(
        *JsonIo::parse_object(noauth.body),
        Json::parse(
            R"({"error":"Auth token or HTTP key required","message":"Auth token or HTTP key required","code":16})"));
    // A token that is present but invalid gets a different message from a missing one, though both
    // carry code 16.
    auto badauth = call("POST", "/v2/rpc/get_character", R"("{}")", "Bearer abc.def.ghi");
    EXPECT_EQ(
        *JsonIo::parse_object(badauth.body),
        Json::parse(R"({"error":"Auth token invalid","message":"Auth token invalid","code":16})"));
    // With unwrap the body is taken as plain JSON and the canned object comes back directly,
    // without the "payload" wrapper.
    auto unwrap = call("POST", "/v2/rpc/get_character?unwrap", R"({"a":1})", bearer);
    EXPECT_EQ(jstr(jobj(*JsonIo::parse_object(unwrap.body), "character"), "zone_id"), "cidade");
    // Only the calls that reached the function count.
    EXPECT_EQ(server->rpc_count("get_character"), 2);
}

TEST_F(StandinWireTest, TheUpgradeRefusesBadTokens) {
    int status = 0;
    auto raw = open_raw("bad", &status);
    EXPECT_EQ(status, 401);
    EXPECT_FALSE(raw->link);
}

// Follows one socket through a fixed sequence and reads each text by its index: 0 status, 1 pong,
// 2 pushed match data, 3 join reply, 4 presence, 5 leave ack, 6 and 7 errors. One more or one
// fewer message shifts all later checks.
TEST_F(StandinWireTest, SocketExchangesHaveTheCapturedShapes) {
    Session s = sign_in();
    const std::string zone = server->create_match("cidade");
    // Pushes to the joiner alone while its join is still being handled; the empty optional then
    // accepts the join.
    server->on_join([this](const StandinServer::JoinRequest& j) {
        server->push_match_data(j.match_id, 2, R"({"players":[]})", std::nullopt, j.who.user_id);
        return std::optional<std::string>{};
    });
    auto raw = open_raw(s.token());
    ASSERT_TRUE(raw->link);
    // The server sends this event unasked after the upgrade. Waiting for it first fixes the
    // indexes of the replies that follow.
    ASSERT_TRUE(wait_for([&] { return raw->count() == 1; }));
    EXPECT_EQ(keys(*JsonIo::parse_object(raw->at(0))),
              (std::set<std::string>{"status_presence_event"}));

    raw->link->send_text(R"({"ping":{},"cid":"1"})");
    raw->link->send_text(R"({"match_join":{"match_id":")" + zone + R"("},"cid":"2"})");
    // Five texts: the status event, the pong and the three answers of the join.
    ASSERT_TRUE(wait_for([&] { return raw->count() == 5; }));
    EXPECT_EQ(*JsonIo::parse_object(raw->at(1)), Json::parse(R"({"cid":"1","pong":{}})"));
    // The zone's first message comes before the join reply.
    auto welcome = *JsonIo::parse_object(raw->at(2));
    EXPECT_EQ(keys(jobj(welcome, "match_data")),
              (std::set<std::string>{"match_id", "op_code", "data", "reliable"}));
    // The op code was pushed as the integer 2 but travels as a string.
    EXPECT_EQ(jobj(welcome, "match_data")["op_code"], "2");
    auto reply = *JsonIo::parse_object(raw->at(3));
    EXPECT_EQ(jstr(reply, "cid"), "2");
    EXPECT_EQ(keys(jobj(reply, "match")),
              (std::set<std::string>{"match_id", "authoritative", "label", "self"}));
    EXPECT_EQ(keys(*JsonIo::parse_object(raw->at(4))),
              (std::set<std::string>{"match_presence_event"}));

    // Numbers are accepted for the op code; the leave ack is the bare cid.
    raw->link->send_text(R"({"match_data_send":{"match_id":")" + zone +
                         R"(","op_code":9,"data":"eyJ0Ijo0Mn0="}})");
    raw->link->send_text(R"({"match_leave":{"match_id":")" + zone + R"("},"cid":"3"})");
    // The match data gets no answer, so only the leave ack raises the count from 5 to 6. As it was
    // sent after the data, the test takes the ack as proof that the data has been handled and
    // checks it without another wait.
    ASSERT_TRUE(wait_for([&] { return raw->count() == 6; }));
    EXPECT_EQ(*JsonIo::parse_object(raw->at(5)), Json::parse(R"({"cid":"3"})"));
    ASSERT_EQ(server->received_match_data().size(), 1u);
    EXPECT_EQ(server->received_match_data()[0].op_code, 9);
    EXPECT_EQ(server->received_match_data()[0].data, R"({"t":42})");

    // A missing match answers with the same cid; a bad id in a send is an error push without.
    raw->link->send_text(
        R"({"cid":"4","match_join":{"match_id":"deadbeef-0000-0000-0000-000000000000.node1"}})");
    raw->link->send_text(R"({"match_data_send":{"match_id":"nodot","op_code":"1"}})");
    ASSERT_TRUE(wait_for([&] { return raw->count() == 8; }));
    EXPECT_EQ(*JsonIo::parse_object(raw->at(6)),
              Json::parse(R"({"cid":"4","error":{"code":4,"message":"Match not found"}})"));
    EXPECT_EQ(*JsonIo::parse_object(raw->at(7)),
              Json::parse(R"({"error":{"code":3,"message":"Invalid match ID"}})"));
    // Neither error closed the socket, unlike the malformed envelopes in the next test.
    EXPECT_EQ(raw->closed(), -1);
}

// Each bad envelope ends its socket, so every case opens a new one with the same token.
TEST_F(StandinWireTest, MalformedEnvelopesCloseTheSocketWithoutAReply) {
    Session s = sign_in();
    const std::string zone = server->create_match("cidade");
    // In order: data that is not base64, a cid that is a number, an unknown field inside a known
    // message, two messages in one envelope, and text that is not JSON.
    for (const std::string& bad : std::vector<std::string>{
             R"({"match_data_send":{"match_id":")" + zone +
                 R"(","op_code":"9","data":"{\"t\":43}"}})",
             R"({"cid":2,"match_join":{"match_id":")" + zone + R"("}})",
             R"({"match_join":{"match_id":")" + zone + R"(","extra":1}})",
             R"({"ping":{},"pong":{}})",
             "not json",
         }) {
        SCOPED_TRACE(bad);
        auto raw = open_raw(s.token());
        ASSERT_TRUE(raw->link);
        // The status event has to be in before the bad text goes out; a count still at 1 after the
        // close then shows that no reply was sent.
        ASSERT_TRUE(wait_for([&] { return raw->count() == 1; }));
        raw->link->send_text(bad);
        ASSERT_TRUE(wait_for([&] { return raw->closed() != -1; }));
        EXPECT_EQ(raw->closed(), 1005);  // a close frame without a status code
        EXPECT_EQ(raw->count(), 1u);
    }
    // One for each case of the loop, since the counter starts with this test's server.
    EXPECT_EQ(server->counter("malformed_envelope"), 5);

    // An unknown message key is answered with code 1, then the socket closes.
    auto raw = open_raw(s.token());
    ASSERT_TRUE(wait_for([&] { return raw->count() == 1; }));
    raw->link->send_text(R"({"cid":"5","channel_join":{}})");
    ASSERT_TRUE(wait_for([&] { return raw->closed() != -1; }));
    // The error text arrives before the close, so it can be counted once the close is seen. The
    // assertion also protects the at(1) below.
    ASSERT_EQ(raw->count(), 2u);
    EXPECT_EQ(*JsonIo::parse_object(raw->at(1)),
              Json::parse(R"({"cid":"5","error":{"code":1,"message":"Unrecognized message."}})"));
}

TEST_F(StandinWireTest, AFrameOverTheLimitKillsTheConnection) {
    Session s = sign_in();
    auto raw = open_raw(s.token());
    ASSERT_TRUE(wait_for([&] { return raw->count() == 1; }));
    // A well-formed ping whose cid alone has 5000 bytes, above the default limit of 4096, so only
    // its size can be the cause of the close.
    raw->link->send_text(R"({"ping":{},"cid":")" + std::string(5000, '1') + "\"}");
    ASSERT_TRUE(wait_for([&] { return raw->closed() != -1; }));
    // Just the status event: the ping got no pong. The close code is left unchecked, as only the
    // end of the connection matters here.
    EXPECT_EQ(raw->count(), 1u);
}

TEST_F(StandinWireTest, CannedRepliesComeFromFiles) {
    const auto dir = Vfs::instance().user_root() / "replies";
    std::filesystem::create_directories(dir);
    // Each stream is a temporary that closes at the end of its statement, so the files are
    // complete before load_replies reads them.
    std::ofstream(dir / "get_inventory.json") << R"({"ok": true, "items": []})";
    std::ofstream(dir / "broken.json") << "{not json";
    std::ofstream(dir / "bad name.json") << "{}";
    std::ofstream(dir / "notes.txt") << "{}";
    // Only get_inventory is taken: broken.json does not parse, "bad name" has a space in its id
    // and notes.txt has another extension.
    EXPECT_EQ(server->load_replies(dir), 1u);
    GameClient c(client_config());
    Session s = *finish(c.authenticate_device("device-0000000001", true)).value;
    auto r = finish(c.rpc(s, "get_inventory", "{}"));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(*JsonIo::parse_object(*r.value), Json::parse(R"({"ok":true,"items":[]})"));
    // A rejected file leaves its id without a canned payload, so the call fails like one to an
    // unknown function.
    EXPECT_EQ(finish(c.rpc(s, "broken", "{}")).error.status, 404);
}
