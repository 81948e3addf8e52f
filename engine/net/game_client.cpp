/*
 * Turns sign-in, session, remote call and storage operations into HTTP requests and their JSON
 * answers into typed results. The public methods hand copies of the config and the shared HTTP
 * client to coroutines in the unnamed namespace, so a running task does not depend on the
 * GameClient that started it. Those coroutines build a request with make_request, send it through
 * call, and convert the JSON object that comes back. Errors take one route: call makes the
 * NetError and the coroutine above it passes it on unchanged. The realtime socket made here runs
 * on the same HTTP client.
 */
#include "engine/net/game_client.h"

#include "engine/io/json.h"
#include "engine/net/base64.h"
#include "engine/net/http_client.h"
#include "engine/net/ws_realtime_socket.h"

namespace {

using Config = GameClient::Config;

// A line goes out when its level compares equal to or above config.log_level, so the order of the
// Log::Level enumerators decides what is filtered.
void log_at(const Config& config, Log::Level level, const std::string& line) {
    if (level >= config.log_level) Log::write(level, line);
}

// Authorizes calls made without a session, which are the sign-ins and the refresh. The text
// encoded is the key as user name, then the colon, then nothing.
std::string basic_auth(const std::string& server_key) {
    // The colon is required even though the password is empty.
    return "Basic " + Base64::encode(server_key + ":");
}

std::string bearer(const Session& session) {
    return "Bearer " + session.token();
}

// Host, port, scheme and time-out come from the config, so a caller chooses just the method, the
// target and who it speaks for. The target goes out as given: whatever is put into it must already
// be URL-encoded.
HttpRequest make_request(const Config& config, std::string method, std::string target,
                         std::string authorization, const Json& body) {
    HttpRequest req;
    req.method = std::move(method);
    req.scheme = config.scheme;
    req.host = config.host;
    req.port = config.port;
    req.target = std::move(target);
    req.timeout_ms = config.timeout_ms;
    // No Accept-Encoding: the server would compress its answer.
    req.headers = {{"Content-Type", "application/json"},
                   {"Accept", "application/json"},
                   {"Authorization", std::move(authorization)}};
    req.body = JsonIo::dump(body);
    return req;
}

// A failed answer: the HTTP status, the body's "message" (else its "error" when that is a text),
// and its "code"; no answer at all gives status 0.
NetError error_of(const HttpResponse& res) {
    // Without an HTTP answer there is no body to look at, so the transport's own text becomes the
    // message and the code stays -1.
    if (res.result != HttpResult::OK) return NetError{0, res.error, -1};
    NetError e{res.status, "", -1};
    // With status 404 and the body {"error":"x","message":"y","code":5} this gives status 404,
    // message "y" and code 5. A body that is not a JSON object leaves the code at -1 and gets the
    // message "HTTP status 404" below.
    if (auto body = JsonIo::parse_object(res.body)) {
        const Json& message = jget(*body, "message");
        const Json& error = jget(*body, "error");
        if (message.is_string()) {
            e.message = message.get<std::string>();
        } else if (error.is_string()) {
            e.message = error.get<std::string>();
        }
        const Json& code = jget(*body, "code");
        // A code that is not a number is passed over, which keeps -1 as the sign for "no code
        // given".
        if (code.is_number()) e.code = static_cast<int>(as_int(code, -1));
    }
    if (e.message.empty()) e.message = "HTTP status " + std::to_string(res.status);
    return e;
}

// Sends one request; the JSON object of a 200 answer, or the failure.
Task<NetResult<Json>> call(std::shared_ptr<HttpClient> http, Config config, std::string what,
                           HttpRequest req) {
    HttpResponse res = co_await http->request(std::move(req));
    // Success is exactly 200. Another 2xx status is treated as a failure too, and its NetError
    // carries that status.
    if (res.result != HttpResult::OK || res.status != 200) {
        NetError e = error_of(res);
        // An answered refusal is logged at INFO, a transfer that brought no answer at ERROR. The
        // body and the tokens stay out of the line, apart from the message text the server chose
        // to send.
        log_at(config, res.result == HttpResult::OK ? Log::Level::INFO : Log::Level::ERROR,
               "GameClient: " + what + " failed (" + std::to_string(e.status) + "): " + e.message);
        co_return NetResult<Json>{std::nullopt, std::move(e)};
    }
    auto body = JsonIo::parse_object(res.body);
    if (!body) {
        log_at(config, Log::Level::ERROR,
               "GameClient: " + what + ": the answer is not a JSON object");
        // Status 0 here although the server said 200: callers see a reply they cannot use in the
        // same way as no reply.
        co_return NetResult<Json>::failure(0, "malformed reply: not a JSON object");
    }
    co_return NetResult<Json>::success(std::move(*body));
}

// Shared by the sign-ins and the refresh. A failed call is passed through with its error
// untouched; r.value may be read just after that check.
NetResult<Session> session_of(const NetResult<Json>& r, const Config& config, std::string_view what,
                              const std::string& old_refresh = "") {
    if (!r.ok()) return NetResult<Session>{std::nullopt, r.error};
    std::string refresh = jstr(*r.value, "refresh_token");
    // A refresh may leave the refresh token out; keep the one we have then.
    if (refresh.empty()) refresh = old_refresh;
    // The session is built from the token's text, so a 200 answer whose token from_tokens does not
    // accept still ends as a failure, with status 0.
    auto s = Session::from_tokens(jstr(*r.value, "token"), std::move(refresh),
                                  jbool(*r.value, "created"));
    if (!s) {
        log_at(config, Log::Level::ERROR,
               "GameClient: " + std::string(what) + ": the token in the answer cannot be read");
        return NetResult<Session>::failure(0, "malformed reply: unreadable token");
    }
    return NetResult<Session>::success(std::move(*s));
}

// Starts the query string, so it must be appended to a path that has none yet. For true and "a b"
// it gives "?create=true&username=a%20b"; with an empty user name the second parameter is left
// out.
std::string create_query(bool create, const std::string& username) {
    std::string q = std::string("?create=") + (create ? "true" : "false");
    if (!username.empty()) q += "&username=" + HttpClient::url_encode(username);
    return q;
}

// JSON text carried inside a JSON string; an object (from a raw-mode server) as its text.
std::string text_field(const Json& rec, std::string_view key) {
    // The string "{\"a\":1}" and the object {"a":1} both come out as the text {"a":1}, so callers
    // need not know which form the server used. A null gives empty text, not the word null.
    const Json& v = jget(rec, key);
    if (v.is_string()) return v.get<std::string>();
    if (v.is_null()) return "";
    return JsonIo::dump(v);
}

// Takes its arguments by value because a coroutine keeps references as references: they could
// dangle once the calling function has returned.
Task<NetResult<Session>> auth(std::shared_ptr<HttpClient> http, Config config, std::string what,
                              HttpRequest req) {
    auto r = co_await call(http, config, what, std::move(req));
    co_return session_of(r, config, what);
}

// Goes out under the server key, not under the session's own token. The field named "token"
// carries the refresh token here, whereas in logout it carries the session token.
Task<NetResult<Session>> refresh(std::shared_ptr<HttpClient> http, Config config, Session session) {
    Json body = Json::object();
    body["token"] = session.refresh_token();
    auto r = co_await call(http, config, "session refresh",
                           make_request(config, "POST", "/v2/account/session/refresh",
                                        basic_auth(config.server_key), body));
    co_return session_of(r, config, "session refresh", session.refresh_token());
}

// The answer's content is not used, yet call still insists on a JSON object, so a 200 with some
// other body is reported as a failed logout.
Task<NetResult<bool>> logout(std::shared_ptr<HttpClient> http, Config config, Session session) {
    Json body = Json::object();
    body["token"] = session.token();
    body["refresh_token"] = session.refresh_token();
    auto r =
        co_await call(http, config, "session logout",
                      make_request(config, "POST", "/v2/session/logout", bearer(session), body));
    if (!r.ok()) co_return NetResult<bool>{std::nullopt, r.error};
    co_return NetResult<bool>::success(true);
}

// The id is URL-encoded because it is one path segment: "a/b" must travel as "a%2Fb" or the slash
// would address another path. The payload {"a":1} is sent as "{\"a\":1}", quotes included.
Task<NetResult<std::string>> rpc_call(std::shared_ptr<HttpClient> http, Config config,
                                      Session session, std::string id, std::string payload) {
    // The body is the payload's text as a JSON string literal.
    auto r = co_await call(http, config, "rpc " + id,
                           make_request(config, "POST", "/v2/rpc/" + HttpClient::url_encode(id),
                                        bearer(session), Json(std::move(payload))));
    if (!r.ok()) co_return NetResult<std::string>{std::nullopt, r.error};
    co_return NetResult<std::string>::success(text_field(*r.value, "payload"));
}

// One request covers the whole list. The result holds what the server returned, in its order, so
// it can be shorter than ids and must be matched by collection, key and user rather than by
// position.
Task<NetResult<std::vector<StorageObject>>> storage_read(std::shared_ptr<HttpClient> http,
                                                         Config config, Session session,
                                                         std::vector<StorageObjectId> ids) {
    Json list = Json::array();
    for (const auto& id : ids) {
        Json o = Json::object();
        o["collection"] = id.collection;
        o["key"] = id.key;
        // An empty user id is left out of the request instead of being sent as an empty string.
        if (!id.user_id.empty()) o["user_id"] = id.user_id;
        list.push_back(std::move(o));
    }
    Json body = Json::object();
    body["object_ids"] = std::move(list);
    auto r = co_await call(http, config, "storage read",
                           make_request(config, "POST", "/v2/storage", bearer(session), body));
    using R = NetResult<std::vector<StorageObject>>;
    if (!r.ok()) co_return R{std::nullopt, r.error};
    std::vector<StorageObject> out;
    for (const auto& o : jarr(*r.value, "objects")) {
        // An entry that is not an object is skipped, and the rest of the answer is still used.
        if (!o.is_object()) continue;
        StorageObject s;
        s.collection = jstr(o, "collection");
        s.key = jstr(o, "key");
        s.user_id = jstr(o, "user_id");
        s.value = text_field(o, "value");
        s.version = jstr(o, "version");
        // The server leaves zero permissions out.
        s.permission_read = static_cast<int>(jint(o, "permission_read", 0));
        s.permission_write = static_cast<int>(jint(o, "permission_write", 0));
        out.push_back(std::move(s));
    }
    co_return R::success(std::move(out));
}

// The objects travel together in one PUT, and the caller gets one yes or no for the list. The
// answer's body is not handed on.
Task<NetResult<bool>> storage_write(std::shared_ptr<HttpClient> http, Config config,
                                    Session session, std::vector<StorageWrite> objects) {
    Json list = Json::array();
    for (const auto& w : objects) {
        Json o = Json::object();
        o["collection"] = w.collection;
        o["key"] = w.key;
        o["value"] = w.value;
        // The version is sent as it stands in the StorageWrite, also when it is empty.
        o["version"] = w.version;
        // Sent even when 0: an omitted permission means 1 to the server.
        o["permission_read"] = w.permission_read;
        o["permission_write"] = w.permission_write;
        list.push_back(std::move(o));
    }
    Json body = Json::object();
    body["objects"] = std::move(list);
    auto r = co_await call(http, config, "storage write",
                           make_request(config, "PUT", "/v2/storage", bearer(session), body));
    if (!r.ok()) co_return NetResult<bool>{std::nullopt, r.error};
    co_return NetResult<bool>::success(true);
}

}  // namespace

// Each GameClient starts its own HttpClient, and with it an I/O thread. The shared pointer lets
// running calls and users of http() keep that client beyond this object.
GameClient::GameClient(Config config)
    : _config(std::move(config)), _http(std::make_shared<HttpClient>()) {}

GameClient::~GameClient() = default;

// Not a coroutine itself: the request, with its own copy of the body, is finished before auth is
// called, so the task needs nothing from this object afterwards.
Task<NetResult<Session>> GameClient::authenticate_device(std::string id, bool create,
                                                         std::string username) {
    Json body = Json::object();
    body["id"] = std::move(id);
    return auth(_http, _config, "device sign-in",
                make_request(_config, "POST",
                             "/v2/account/authenticate/device" + create_query(create, username),
                             basic_auth(_config.server_key), body));
}

Task<NetResult<Session>> GameClient::authenticate_email(std::string email, std::string password,
                                                        bool create, std::string username) {
    Json body = Json::object();
    body["email"] = std::move(email);
    body["password"] = std::move(password);
    return auth(_http, _config, "e-mail sign-in",
                make_request(_config, "POST",
                             "/v2/account/authenticate/email" + create_query(create, username),
                             basic_auth(_config.server_key), body));
}

Task<NetResult<Session>> GameClient::session_refresh(Session session) {
    return refresh(_http, _config, std::move(session));
}

Task<NetResult<bool>> GameClient::session_logout(Session session) {
    return logout(_http, _config, std::move(session));
}

Task<NetResult<std::string>> GameClient::rpc(Session session, std::string id, std::string payload) {
    return rpc_call(_http, _config, std::move(session), std::move(id), std::move(payload));
}

Task<NetResult<std::vector<StorageObject>>> GameClient::read_storage_objects(
    Session session, std::vector<StorageObjectId> ids) {
    return storage_read(_http, _config, std::move(session), std::move(ids));
}

Task<NetResult<bool>> GameClient::write_storage_objects(Session session,
                                                        std::vector<StorageWrite> objects) {
    return storage_write(_http, _config, std::move(session), std::move(objects));
}

// The host, port, scheme, time-out and log level are copied at this moment. Passing _http on means
// that the socket shares the I/O thread of the HTTP calls; the server key is not handed over.
std::unique_ptr<RealtimeSocket> GameClient::create_socket() {
    WsRealtimeSocket::Config c;
    c.host = _config.host;
    c.port = _config.port;
    c.scheme = _config.scheme;
    c.timeout_ms = _config.timeout_ms;
    c.log_level = _config.log_level;
    return std::make_unique<WsRealtimeSocket>(_http, c);
}
