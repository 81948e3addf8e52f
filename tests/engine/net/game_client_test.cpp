// GameClient against the stand-in on loopback: every operation, every failure kind.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include "engine/io/json.h"
#include "engine/net/base64.h"
#include "engine/net/game_client.h"
#include "tests/support/standin_fixture.h"

namespace {

// The client is a member with an initialiser, so it is built right after the base part of the
// fixture. client_config() must therefore work as soon as the base constructor has finished.
class GameClientTest : public StandinFixture {
  protected:
    // Creates the account if the device is new, so a test can call it first without any setup. It
    // returns a value and so can only use EXPECT: after a failed sign-in the caller gets an empty
    // Session and its own checks fail in turn.
    Session sign_in(GameClient& client, const std::string& device = "device-0000000001") {
        auto r = finish(client.authenticate_device(device, true));
        EXPECT_TRUE(r.ok()) << r.error.status << " " << r.error.message;
        return r.value.value_or(Session{});
    }
    GameClient client{client_config()};
};

// A port that nobody listens on.
int closed_port() {
    // The socket is bound and closed but never put into the listening state, so a connection to
    // its port is refused.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed structure leaves the port at 0, which asks the system to pick a free one.
    // getsockname then reads back which one it was.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    // getsockname reads this as the size of the buffer before it writes the real length, so it has
    // to be set first.
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

}  // namespace

TEST_F(GameClientTest, DeviceSignInCreatesThenFinds) {
    auto first = finish(client.authenticate_device("device-0000000001", true, "Alice"));
    ASSERT_TRUE(first.ok());
    EXPECT_TRUE(first.value->created());
    EXPECT_EQ(first.value->username(), "Alice");
    EXPECT_FALSE(first.value->user_id().empty());
    // Expiry is compared with the server's clock, not the machine's, because the tests can move
    // the server's clock forward.
    EXPECT_GT(first.value->expire_time(), server->now_s());
    EXPECT_GT(first.value->refresh_expire_time(), first.value->expire_time());

    // With create=false the call can only succeed if the first sign-in really stored the account.
    // The equal user id below shows that it is the same one.
    auto again = finish(client.authenticate_device("device-0000000001", false));
    ASSERT_TRUE(again.ok());
    EXPECT_FALSE(again.value->created());
    EXPECT_EQ(again.value->user_id(), first.value->user_id());

    // The wire form: create always explicit, username URL-encoded, bare account object, Basic
    // with the colon, no compression offered.
    auto reqs = server->requests();
    // Guards the two indexes used below. Requests are kept in order of arrival, so 0 is the
    // creating sign-in and 1 the finding one.
    ASSERT_GE(reqs.size(), 2u);
    EXPECT_EQ(reqs[0].target, "/v2/account/authenticate/device?create=true&username=Alice");
    EXPECT_EQ(reqs[1].target, "/v2/account/authenticate/device?create=false");
    // Compared as parsed JSON so that blanks do not matter. Equality also shows that the id is the
    // only field and is not wrapped in another object.
    EXPECT_EQ(Json::parse(reqs[0].body), Json::parse(R"({"id":"device-0000000001"})"));
    // The server key is the user name of Basic authentication and the password is empty, so the
    // colon must be there before encoding. Header names are looked up in lower case.
    EXPECT_EQ(reqs[0].headers["authorization"], "Basic " + Base64::encode("defaultkey:"));
    EXPECT_EQ(reqs[0].headers["content-type"], "application/json");
    EXPECT_EQ(reqs[0].headers["accept"], "application/json");
    EXPECT_EQ(reqs[0].headers.count("accept-encoding"), 0u);
    EXPECT_EQ(server->counter("authenticate_device"), 2);
}

TEST_F(GameClientTest, UsernamesAreUrlEncoded) {
    auto r = finish(client.authenticate_device("device-0000000002", true, "Zé&x=1"));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value->username(), "Zé&x=1");
    // é is the two UTF-8 bytes C3 A9, and each is escaped on its own. A bare & would end the name
    // at "Zé" and turn the rest into a separate parameter x.
    EXPECT_EQ(server->requests().back().target,
              "/v2/account/authenticate/device?create=true&username=Z%C3%A9%26x%3D1");
}

TEST_F(GameClientTest, SignInFailuresCarryTheServersStatusAndMessage) {
    // Registers the address that the two wrong-password rows rely on. Without it, the row with
    // create=false would find no account, and the one with create=true would make a new one.
    ASSERT_TRUE(
        finish(client.authenticate_email("user@example.com", "correct-horse-1", true)).ok());
    struct Case {
        std::string email, password;
        bool create;
        int status, code;
        std::string message;
    };
    for (const auto& c : std::vector<Case>{
             {"user@example.com", "wrong-password-9", false, 401, 16, "Invalid credentials."},
             {"user@example.com", "wrong-password-9", true, 401, 16, "Invalid credentials."},
             {"nobody@example.com", "whatever-123", false, 404, 5, "User account not found."},
             {"not-an-address", "whatever-123", true, 400, 3, "Invalid email address format."},
             {"short@example.com", "abc", true, 400, 3,
              "Password must be at least 8 characters long."},
             {"a@b.c", "whatever-123", true, 400, 3,
              "Invalid email address, must be 10-255 bytes."},
         }) {
        SCOPED_TRACE(c.email + " / " + c.password);
        auto r = finish(client.authenticate_email(c.email, c.password, c.create));
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error.status, c.status);
        EXPECT_EQ(r.error.code, c.code);
        EXPECT_EQ(r.error.message, c.message);
    }
    // An address already registered signs in with create=true (no "already registered").
    auto again = finish(client.authenticate_email("USER@example.com", "correct-horse-1", true));
    ASSERT_TRUE(again.ok());
    EXPECT_FALSE(again.value->created());

    auto dev = finish(client.authenticate_device("abc", true));
    EXPECT_EQ(dev.error.status, 400);
    EXPECT_EQ(dev.error.message, "Device ID invalid, must be 10-128 bytes.");
    auto unknown = finish(client.authenticate_device("device-unknown-1", false));
    EXPECT_EQ(unknown.error.status, 404);

    // The device id is valid and create is true, so the key is the one thing left to refuse. This
    // 401 has a different message from the one for a wrong password, and callers can tell them
    // apart only by that.
    GameClient wrong_key(GameClient::Config{"wrongkey", "127.0.0.1", server->port(), "http", 5000});
    auto bad = finish(wrong_key.authenticate_device("device-0000000009", true));
    EXPECT_EQ(bad.error.status, 401);
    EXPECT_EQ(bad.error.message, "Server key invalid");
}

TEST_F(GameClientTest, ScriptedStatusesAreReportedAsGiven) {
    // 409 is never produced for an e-mail by the server itself; a test scripts it.
    server->fail_next(409, "Username is already in use.", 6, "/v2/account");
    auto r = finish(client.authenticate_email("user@example.com", "correct-horse-1", true));
    EXPECT_EQ(r.error.status, 409);
    EXPECT_EQ(r.error.code, 6);
    server->fail_next(503, "", -1);
    auto s = finish(client.authenticate_device("device-0000000001", true));
    EXPECT_EQ(s.error.status, 503);
    EXPECT_EQ(s.error.message, "HTTP status 503");  // no message in the body
}

TEST_F(GameClientTest, CapturedReplyBodiesAreRead) {
    // Signing in comes before any scripting, because a scripted reply is given to the next request
    // and the sign-in would use it up.
    Session session = sign_in(client);
    // code and message are what the client must make of each body. message wins over error, even
    // where error is an object, as in the row that gives "boom". Without a message, a textual
    // error is used. If neither can be read, as with the HTML page or the empty body, the text is
    // built from the status. A body without a code gives -1, which keeps it apart from a code of
    // 0.
    struct Case {
        int status;
        std::string body;
        int code;
        std::string message;
    };
    // Error bodies exactly as captured (blanks included), and the shapes that older servers
    // and proxies give.
    for (
        const auto& c : std::vector<Case>{
            {400, R"({"code":3, "message":"Password must be at least 8 characters long."})", 3,
             "Password must be at least 8 characters long."},
            {401, R"({"code":16, "message":"Invalid credentials."})", 16, "Invalid credentials."},
            {404, R"({"code":5, "message":"User account not found."})", 5,
             "User account not found."},
            {400,
             R"({"error":"json: cannot unmarshal object into Go value of type string","message":"json: cannot unmarshal object into Go value of type string","code":3})",
             3, "json: cannot unmarshal object into Go value of type string"},
            {404,
             R"({"error":"RPC function not found","message":"RPC function not found","code":5})", 5,
             "RPC function not found"},
            {500, R"({"error":{"Message":"x","Code":13},"message":"boom","code":13})", 13, "boom"},
            {500, R"({"error":"only an error text"})", -1, "only an error text"},
            {502, "<html>bad gateway</html>", -1, "HTTP status 502"},
            {500, "", -1, "HTTP status 500"},
        }) {
        SCOPED_TRACE(c.body);
        server->reply_next(c.status, c.body);
        // The function name plays no part, since the scripted reply is returned in place of a real
        // call.
        auto r = finish(client.rpc(session, "get_character", "{}"));
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error.status, c.status);
        EXPECT_EQ(r.error.code, c.code);
        EXPECT_EQ(r.error.message, c.message);
    }
    // Success bodies as captured.
    server->reply_next(
        200,
        R"({"payload":"{\"character\":{\"id\":\"c1\",\"name\":\"Teste\",\"zone_id\":\"cidade\"},\"ok\":true}"})");
    auto rpc = finish(client.rpc(session, "get_character", "{}"));
    ASSERT_TRUE(rpc.ok());
    // The reply wraps the function's result as a string inside JSON. The client removes that
    // wrapper and hands over the inner text, so the test has to parse it as a second document.
    auto payload = JsonIo::parse_object(*rpc.value);
    ASSERT_TRUE(payload);
    EXPECT_EQ(jstr(jobj(*payload, "character"), "zone_id"), "cidade");

    // The tokens of a real session are pasted into the scripted bodies, so that the client gets
    // tokens it can read.
    const std::string token = session.token();
    const std::string refresh = session.refresh_token();
    server->reply_next(
        200, R"({"created":true, "token":")" + token + R"(", "refresh_token":")" + refresh + "\"}");
    auto auth = finish(client.authenticate_device("device-0000000001", true));
    ASSERT_TRUE(auth.ok());
    EXPECT_TRUE(auth.value->created());
    server->reply_next(200, R"({"token":")" + token + R"(", "refresh_token":")" + refresh + "\"}");
    auto fresh = finish(client.session_refresh(session));
    ASSERT_TRUE(fresh.ok());
    // The refresh reply has no created field, and that reads as false.
    EXPECT_FALSE(fresh.value->created());
    EXPECT_EQ(fresh.value->refresh_token(), refresh);
}

TEST_F(GameClientTest, TransportFailuresGiveStatusZero) {
    Session session = sign_in(client);
    // Each row carries a function because the fault has to be armed just before the call it is
    // meant for. Armed together while the table is built, the faults would not line up with their
    // rows.
    struct Case {
        const char* what;
        std::function<void()> script;
    };
    for (const auto& c : std::vector<Case>{
             {"malformed reply", [&] { server->malformed_next(); }},
             {"connection dropped", [&] { server->drop_next(); }},
             {"200 with a token nobody can read",
              [&] { server->reply_next(200, R"({"payload":5})"); }},
         }) {
        SCOPED_TRACE(c.what);
        c.script();
        auto r = finish(client.authenticate_device("device-0000000001", true));
        ASSERT_FALSE(r.ok());
        // The last row does get a 200, but its body holds no token. Such a failure must not carry
        // a positive status, or a caller would take it for an answer from the server. Hence the
        // check is for zero or below, along with a message that is not empty.
        EXPECT_LE(r.error.status, 0);
        EXPECT_FALSE(r.error.message.empty());
    }

    // Nothing accepts the connection, so there is no HTTP status to report. The session came from
    // another client, which does not matter because the call takes it as an argument.
    GameClient refused(GameClient::Config{"defaultkey", "127.0.0.1", closed_port(), "http", 2000});
    auto r = finish(refused.rpc(session, "x", "{}"));
    EXPECT_EQ(r.error.status, 0);

    // TLS against a plain HTTP server fails the handshake.
    GameClient tls(GameClient::Config{"defaultkey", "127.0.0.1", server->port(), "https", 2000});
    auto t = finish(tls.authenticate_device("device-0000000001", true));
    EXPECT_EQ(t.error.status, 0);
    EXPECT_NE(t.error.message.find("TLS"), std::string::npos) << t.error.message;
}

TEST_F(GameClientTest, AServerThatNeverAnswersTimesOutWithStatusZero) {
    // The times are ordered so that only the client's own limit can end the call: 300 ms for the
    // client, under 2000 ms allowed by the check, 2500 ms for the wait and 3000 ms before the
    // server replies.
    GameClient quick(client_config(300));
    Session session = sign_in(quick);
    // Set after the sign-in and restricted to the rpc path, so that the delay falls on the call
    // being timed.
    server->delay_next(3000, "/v2/rpc/");
    const auto start = std::chrono::steady_clock::now();
    auto r = finish(quick.rpc(session, "slow", "{}"), 2500);
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error.status, 0);
    EXPECT_NE(r.error.message.find("timed out"), std::string::npos) << r.error.message;
    EXPECT_LT(took, std::chrono::milliseconds(2000));
    // The next call goes through on a fresh connection.
    server->on_rpc("fast",
                   [](const StandinServer::RpcCall&) { return StandinServer::Reply::ok("{}"); });
    EXPECT_TRUE(finish(quick.rpc(session, "fast", "{}")).ok());
}

TEST_F(GameClientTest, RefreshAfterExpiryAndLogoutRevokes) {
    // Must come before the sign-in, because the expiry times are fixed when the tokens are issued.
    // With lifetimes of 10 and 100 seconds the two expiries lie 90 apart, which the check below
    // uses.
    server->set_token_lifetimes(10, 100);
    Session s = sign_in(client);
    EXPECT_EQ(s.expire_time(), s.refresh_expire_time() - 90);

    // At 11 seconds the session token, good for 10, has expired, while the refresh token still has
    // 89 seconds left.
    server->advance_clock(11);
    EXPECT_TRUE(s.is_expired(server->now_s()));
    // The client sends the expired token as it is and passes on the 401. It does not refresh by
    // itself, so that step belongs to the caller.
    auto expired = finish(client.rpc(s, "anything", "{}"));
    EXPECT_EQ(expired.error.status, 401);
    EXPECT_EQ(expired.error.message, "Auth token invalid");

    auto fresh = finish(client.session_refresh(s));
    ASSERT_TRUE(fresh.ok()) << fresh.error.message;
    EXPECT_FALSE(fresh.value->is_expired(server->now_s()));
    EXPECT_EQ(fresh.value->user_id(), s.user_id());
    EXPECT_EQ(server->refresh_count(), 1);
    // The refresh token travels under the plain name "token" in this request. In the logout body
    // further down, "token" is the session token and the refresh token has a key of its own.
    EXPECT_EQ(Json::parse(server->requests().back().body), Json({{"token", s.refresh_token()}}));

    ASSERT_TRUE(finish(client.session_logout(*fresh.value)).ok());
    EXPECT_EQ(server->counter("session_logout"), 1);
    auto body = Json::parse(server->requests().back().body);
    EXPECT_EQ(jstr(body, "token"), fresh.value->token());
    EXPECT_EQ(jstr(body, "refresh_token"), fresh.value->refresh_token());

    // The clock has not moved since the refresh, so neither token has expired. Both are refused
    // only because the logout revoked them.
    auto after = finish(client.session_refresh(*fresh.value));
    EXPECT_EQ(after.error.status, 401);
    EXPECT_EQ(after.error.message, "Refresh token invalid or expired.");
    auto call = finish(client.rpc(*fresh.value, "anything", "{}"));
    EXPECT_EQ(call.error.status, 401);

    // A refresh token past its own expiry is refused too.
    Session other = sign_in(client, "device-0000000002");
    server->advance_clock(101);
    EXPECT_TRUE(other.refresh_expired(server->now_s()));
    EXPECT_EQ(finish(client.session_refresh(other)).error.status, 401);
}

TEST_F(GameClientTest, RpcPayloadIsDoubleEncoded) {
    Session s = sign_in(client);
    std::string seen;
    // Registered with capitals and called in lower case below: the server matches function ids
    // without regard to case. The handler fills seen before it replies, so seen can be read once
    // finish has returned.
    server->on_rpc("Echo_Me", [&seen](const StandinServer::RpcCall& call) {
        seen = call.payload;
        return StandinServer::Reply::ok(R"({"ok":true,"got":)" + call.payload + "}");
    });
    auto r = finish(client.rpc(s, "echo_me", R"({"a":1,"s":"x\"y"})"));
    ASSERT_TRUE(r.ok()) << r.error.message;
    EXPECT_EQ(seen, R"({"a":1,"s":"x\"y"})");
    auto reply = JsonIo::parse_object(*r.value);
    ASSERT_TRUE(reply);
    EXPECT_EQ(jint(jobj(*reply, "got"), "a"), 1);
    const auto req = server->requests().back();
    EXPECT_EQ(req.target, "/v2/rpc/echo_me");
    // The body is one JSON string that holds the payload, so the payload's own quotes are escaped
    // once more: the \" inside x\"y becomes \\\" on the wire. The function still receives the
    // original text, as the check on seen shows.
    EXPECT_EQ(req.body, R"("{\"a\":1,\"s\":\"x\\\"y\"}")");
    EXPECT_EQ(req.headers.at("authorization"), "Bearer " + s.token());
    EXPECT_EQ(server->rpc_count("echo_me"), 1);

    // Empty result payload, function errors, unknown ids, canned replies, escaped ids.
    server->on_rpc("empty",
                   [](const StandinServer::RpcCall&) { return StandinServer::Reply::ok(""); });
    // An empty result is a success with an empty string in value, which is not the same as having
    // no value.
    auto empty = finish(client.rpc(s, "empty", "{}"));
    ASSERT_TRUE(empty.ok());
    EXPECT_EQ(*empty.value, "");
    server->on_rpc("refuse", [](const StandinServer::RpcCall&) {
        return StandinServer::Reply::error(9, "Not now.");
    });
    // The function's own error number ends up in code, while the HTTP status is 400. Both are
    // needed to tell what went wrong.
    auto refused = finish(client.rpc(s, "refuse", "{}"));
    EXPECT_EQ(refused.error.status, 400);
    EXPECT_EQ(refused.error.code, 9);
    EXPECT_EQ(refused.error.message, "Not now.");
    auto missing = finish(client.rpc(s, "no_such_rpc", "{}"));
    EXPECT_EQ(missing.error.status, 404);
    EXPECT_EQ(missing.error.message, "RPC function not found");
    server->set_canned_reply("canned", R"({"ok":true})");
    EXPECT_EQ(*finish(client.rpc(s, "canned", "")).value, R"({"ok":true})");
    // The result is of no interest here, just the path that was sent. A bare slash would split the
    // id into two path segments, so it must go out as %2F, and the blank as %20.
    finish(client.rpc(s, "a/b c", "{}"));
    EXPECT_EQ(server->requests().back().target, "/v2/rpc/a%2Fb%20c");
}

TEST_F(GameClientTest, StorageObjectsByCollectionAndKey) {
    Session s = sign_in(client);
    const std::string flags = R"({"7:cozinha":true})";
    // The fields are collection, key, value, version, read permission and write permission, as the
    // expected body below spells out. The value is JSON text sent as a string, and an empty
    // version is still sent.
    auto w =
        finish(client.write_storage_objects(s, {{"prefs", "tutoriais_vistos", flags, "", 1, 1}}));
    ASSERT_TRUE(w.ok()) << w.error.message;
    EXPECT_EQ(
        Json::parse(server->requests().back().body),
        Json::parse(
            R"({"objects":[{"collection":"prefs","key":"tutoriais_vistos","value":"{\"7:cozinha\":true}","version":"","permission_read":1,"permission_write":1}]})"));

    // A read names the owner as well as the collection and key. The write did not need to, since
    // the object went to the user of the session.
    auto r = finish(client.read_storage_objects(s, {{"prefs", "tutoriais_vistos", s.user_id()}}));
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.value->size(), 1u);
    const StorageObject& o = r.value->front();
    EXPECT_EQ(o.value, flags);
    EXPECT_EQ(o.user_id, s.user_id());
    EXPECT_EQ(o.permission_read, 1);
    EXPECT_EQ(o.permission_write, 1);
    EXPECT_EQ(o.version.size(), 32u);

    // Without a user id the system owner is meant: nothing there.
    auto sys = finish(client.read_storage_objects(s, {{"prefs", "tutoriais_vistos", ""}}));
    ASSERT_TRUE(sys.ok());
    // An object that does not exist is no error: the call succeeds and the list comes back empty.
    // Callers have to check the size before using front().
    EXPECT_TRUE(sys.value->empty());
    EXPECT_EQ(Json::parse(server->requests().back().body),
              Json::parse(R"({"object_ids":[{"collection":"prefs","key":"tutoriais_vistos"}]})"));

    // Zero permissions are sent (omitted would mean 1) and come back omitted, read as 0.
    server->put_object({"pub", "k", "", R"({"a":1})", "", 2, 0});
    auto pub = finish(client.read_storage_objects(s, {{"pub", "k", ""}}));
    ASSERT_EQ(pub.value->size(), 1u);
    EXPECT_EQ(pub.value->front().permission_read, 2);
    EXPECT_EQ(pub.value->front().permission_write, 0);

    // Version checks and value rules come back as 400s.
    auto stale = finish(
        client.write_storage_objects(s, {{"prefs", "tutoriais_vistos", "{}", "0123", 1, 1}}));
    EXPECT_EQ(stale.error.status, 400);
    EXPECT_EQ(stale.error.message, "Storage write rejected - version check failed.");
    // [1] is valid JSON, so this is refused for not being an object and not for its syntax.
    auto list = finish(client.write_storage_objects(s, {{"prefs", "x", "[1]", "", 1, 1}}));
    EXPECT_EQ(list.error.message, "Value must be a JSON object.");
    EXPECT_EQ(server->object("prefs", "tutoriais_vistos", s.user_id())->value, flags);
}

TEST_F(GameClientTest, ConcurrentCallsAllComplete) {
    Session s = sign_in(client);
    server->on_rpc(
        "n", [](const StandinServer::RpcCall& c) { return StandinServer::Reply::ok(c.payload); });
    std::vector<Task<NetResult<std::string>>> calls;
    // Each call sends its own number, so a reply handed to the wrong call would show up in the
    // comparison below. All 20 are started before the first is waited for.
    for (int i = 0; i < 20; ++i)
        calls.push_back(client.rpc(s, "n", std::to_string(i)));
    // The results may be read only when each task is done, hence the ASSERT: going on after a
    // time-out would call result() on an unfinished task.
    ASSERT_TRUE(wait_for([&] {
        for (auto& t : calls)
            if (!t.done()) return false;
        return true;
    }));
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(*calls[i].result().value, std::to_string(i));
    EXPECT_EQ(server->rpc_count("n"), 20);
}

TEST_F(GameClientTest, CallsInFlightOutliveTheirClient) {
    auto doomed = std::make_unique<GameClient>(client_config(300));
    Session s = sign_in(*doomed);
    server->delay_next(1000);
    auto call = doomed->rpc(s, "slow", "{}");
    // Destroys the client while its request is still under way; the task has to finish without it.
    // The reply is held back for 1000 ms and the client's limit is 300 ms, so the call must end as
    // a failure and not hang until finish gives up at 2000 ms.
    doomed.reset();
    auto r = finish(call, 2000);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.error.status, 0);
}
