// The stand-in's transport (Boost.Asio and Beast) and its routing of the server's API.
// This Boost detects C++20 coroutines for g++ only; clang (the fuzz builds) has them too.
#if defined(__clang__) && defined(__cpp_impl_coroutine) && !defined(BOOST_ASIO_HAS_CO_AWAIT)
#define BOOST_ASIO_HAS_CO_AWAIT 1
#endif
#include <utility>

#include "tests/standin/standin_server.h"

// g++ 12 misreads the frame allocation of asio's coroutines as mismatched new and delete.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <variant>

#include "tests/standin/standin_accounts.h"
#include "tests/standin/standin_codec.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using SteadyClock = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace {

// A request body over 262144 bytes makes the read fail, and http_session then ends the connection
// without an answer.
constexpr size_t BODY_LIMIT = 256 * 1024;
// Cap for each of the three logs: requests, envelopes and received match data. The oldest entry
// goes first, while the counters keep counting, so a long test should compare counters and not log
// sizes.
constexpr size_t HISTORY = 1000;

// Makes a co_await store its error in ec instead of throwing. The caller's ec is held by
// reference, so it must outlive the operation, and it has to be read before the next awaited call
// overwrites it.
auto redirect(beast::error_code& ec) {
    return asio::redirect_error(asio::use_awaitable, ec);
}

// A planned misbehaviour, used up by the first HTTP request whose path begins with prefix. STATUS
// reads status, message and code, RAW reads status and body, DELAY reads delay_ms; MALFORMED and
// DROP need no more than the prefix.
struct Fault {
    enum class Kind { STATUS, DELAY, MALFORMED, DROP, RAW };
    Kind kind = Kind::STATUS;
    int status = 500;
    std::string message;
    int code = -1;
    int delay_ms = 0;
    // An empty prefix matches any path.
    std::string prefix;
    std::string body;
};

struct Served {
    std::string body;
    // Number of body bytes to send before going silent; a negative value sends the whole body.
    int64_t stall_after = -1;
};

struct Answer {
    int status = 200;
    std::string body = "{}";
    std::string content_type = "application/json";
    // Sent as the WWW-Authenticate header; when empty the header is left out.
    std::string www_authenticate;
};

Answer json_answer(int status, const Json& body) {
    return Answer{status, JsonIo::dump(body), "application/json", ""};
}

// {"code","message"}: the shape of every endpoint's errors but the remote call's.
Answer error_answer(const StandinOutcome& o) {
    Json body = Json::object();
    body["code"] = o.code;
    body["message"] = o.message;
    Answer a = json_answer(o.status, body);
    // Code 16 maps to HTTP 401, the status that goes with a WWW-Authenticate header.
    if (o.code == 16) a.www_authenticate = o.message;
    return a;
}

Answer outcome_answer(const StandinOutcome& o) {
    return o.ok() ? json_answer(200, o.body) : error_answer(o);
}

// The remote call's errors carry "error" next to "message" and "code".
Answer rpc_error(int code, const std::string& message) {
    Json body = Json::object();
    body["error"] = message;
    body["message"] = message;
    body["code"] = code;
    Answer a = json_answer(StandinOutcome::http_status(code), body);
    if (code == 16) a.www_authenticate = message;
    return a;
}

// Strict field check for realtime messages: one unknown key fails the object. With an empty list
// just {} passes, which is how "ping" and "pong" bodies are checked. A value that is not an object
// fails too.
bool only_keys(const Json& o, std::initializer_list<const char*> allowed) {
    if (!o.is_object()) return false;
    for (const auto& [k, v] : o.items()) {
        bool ok = false;
        for (const char* a : allowed)
            ok = ok || k == a;
        if (!ok) return false;
    }
    return true;
}

bool is_string_or_absent(const Json& o, const char* key) {
    return !jhas(o, key) || jget(o, key).is_string();
}

// Takes an op code as a JSON integer or as decimal text, since protobuf's JSON form writes 64-bit
// integers as strings. "12" and 12 both give 12; "", "-", "+5" and "1.5" give nothing.
std::optional<int64_t> parse_op_code(const Json& v) {
    if (v.is_number_integer() || v.is_number_unsigned()) return as_int(v);
    if (!v.is_string()) return std::nullopt;
    const std::string s = v.get<std::string>();
    // The longest 64-bit value, -9223372036854775808, has 20 characters, so longer text cannot
    // fit.
    if (s.empty() || s.size() > 20) return std::nullopt;
    size_t i = s[0] == '-' ? 1 : 0;
    if (i == s.size()) return std::nullopt;
    for (size_t j = i; j < s.size(); ++j) {
        if (s[j] < '0' || s[j] > '9') return std::nullopt;
    }
    // Twenty digits can still be out of range, for example 99999999999999999999; stoll throws then
    // and the op code counts as unreadable.
    try {
        return std::stoll(s);
    } catch (...) {
        return std::nullopt;
    }
}

// Empty fields are left out instead of being written as "", as in the other messages built here.
Json presence_json(const StandinServer::Presence& p) {
    Json j = Json::object();
    if (!p.user_id.empty()) j["user_id"] = p.user_id;
    if (!p.session_id.empty()) j["session_id"] = p.session_id;
    if (!p.username.empty()) j["username"] = p.username;
    return j;
}

std::string lower(std::string s) {
    // tolower is undefined for negative values, so bytes above 127 pass through unsigned char
    // first.
    for (auto& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// One accepted realtime socket.
struct WsConn : std::enable_shared_from_this<WsConn> {
    websocket::stream<beast::tcp_stream> ws;
    // Set before the socket is put in the sockets map and not changed afterwards, which lets
    // members() read it from a test thread. The sending state below belongs to the server thread
    // alone.
    StandinServer::Presence who;
    size_t queue_limit = 64;
    // Messages not yet fully written. While writing is true the front one is in flight and has to
    // stay where it is.
    std::deque<std::string> out;
    bool writing = false;
    // Set once and never cleared. From then on send discards its text and ping_loop stops.
    bool closing = false;
    // Time of the last message or pong from the client; ping_loop measures silence from it.
    SteadyClock::time_point last_seen = SteadyClock::now();
    // While set, what is sent waits here (a join's pushes, to be put in the chosen order).
    std::optional<std::vector<std::string>> held;

    explicit WsConn(beast::tcp_stream stream) : ws(std::move(stream)) {}

    // Queues one text message and starts the writer if it is idle. It has to run on the server
    // thread and does not touch the server's mutex, so callers may hold that lock, as
    // presence_event does.
    void send(std::string text) {
        if (closing) return;
        if (held) {
            held->push_back(std::move(text));
            return;
        }
        // The message being written counts as well: with a limit of 64, one in flight and 63
        // waiting fill the queue, and the next send drops the connection.
        if (out.size() >= queue_limit) {
            // The server drops a client that reads too slowly.
            drop();
            return;
        }
        out.push_back(std::move(text));
        if (!writing) write_next();
    }
    // Writes the front message and then chains to the next one, because a websocket stream allows
    // one write at a time. It needs a non-empty queue and no write in progress.
    void write_next() {
        writing = true;
        // The buffer points into out.front(). Appending to a deque leaves references to its
        // elements valid, so send may go on queuing; the element is popped in the handler, when
        // the write is over.
        ws.async_write(asio::buffer(out.front()),
                       [self = shared_from_this()](beast::error_code ec, size_t) {
                           self->out.pop_front();
                           // After a failed write the stream is of no use, so the rest of the
                           // queue is thrown away. The pending read in ws_session fails too and
                           // does the cleanup.
                           if (ec) {
                               self->out.clear();
                               self->writing = false;
                               return;
                           }
                           if (self->out.empty()) {
                               self->writing = false;
                           } else {
                               self->write_next();
                           }
                       });
    }
    // Cuts the TCP connection without a close frame. It leaves the sockets map and the matches
    // alone: the pending read of ws_session fails as a result and calls disconnect, which needs
    // the mutex that callers of drop may be holding.
    void drop() {
        closing = true;
        beast::error_code ignored;
        beast::get_lowest_layer(ws).socket().shutdown(tcp::socket::shutdown_both, ignored);
        beast::get_lowest_layer(ws).socket().close(ignored);
    }
    // Starts the websocket closing handshake, and falls back to drop if that fails. Repeated calls
    // do nothing. Text that has to reach the client must be sent before this call, because closing
    // makes send discard it.
    void close_with(websocket::close_reason reason) {
        if (closing) return;
        closing = true;
        ws.async_close(reason, [self = shared_from_this()](beast::error_code ec) {
            if (ec) self->drop();
        });
    }
};

}  // namespace

// Everything asynchronous runs on the one thread that drives ioc. The mutex is there because tests
// call the public methods from their own threads. Coroutines and handlers therefore take it for
// short blocks and release it before a co_await or a user callback.
struct StandinServer::Impl {
    StandinServer::Options opt;
    asio::io_context ioc{1};
    tcp::acceptor acceptor{ioc};
    std::thread thread;
    // Seconds added to the real clock by advance_clock. Atomic because now_s is called both with
    // and without the mutex.
    std::atomic<int64_t> clock_offset{0};

    // Not recursive: a function that locks it must not be called with it held. That concerns
    // check_bearer, call_rpc, presence_event, left and malformed. Mutable so that the const
    // getters can lock it.
    mutable std::mutex m;
    StandinAccounts accounts;
    StandinStorage storage;
    // Keys are lower-case, as in canned, and call_rpc lower-cases nothing itself, so its callers
    // pass a lowered id. A handler wins over a canned reply with the same id.
    std::map<std::string, RpcHandler> handlers;
    std::map<std::string, std::string> canned;
    std::map<std::string, Served> files;
    std::deque<Fault> faults;
    std::map<std::string, int64_t> counters;
    std::deque<Request> requests;
    std::deque<std::string> envelopes;
    // What the server keeps for one match. An authoritative match passes data to the data handler,
    // any other relays it between the members. Sessions of closed sockets are taken out by
    // disconnect.
    struct MatchInfo {
        std::string label;
        bool authoritative = true;
        std::vector<std::string> sessions;  // session ids, join order
    };
    std::map<std::string, MatchInfo> matches;
    JoinHandler join_handler;
    LeaveHandler leave_handler;
    JoinOrder join_order = DEFAULT_JOIN_ORDER;
    // Absent means no refusal is planned; an empty string means refuse with the default text. join
    // uses it up.
    std::optional<std::string> refuse_next;
    MatchDataHandler data_handler;
    std::deque<MatchData> received;
    std::map<std::string, std::shared_ptr<WsConn>> sockets;  // by session id

    explicit Impl(const Options& o) : opt(o), accounts(o.access_lifetime_s, o.refresh_lifetime_s) {}

    int64_t now_s() const {
        return std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
                   .count() +
               clock_offset.load();
    }
    // A name not seen before starts at zero. The caller holds the mutex.
    void count(const std::string& name) { ++counters[name]; }

    // Runs fn on the server thread: at once when already there (handlers), else posted.
    void on_server(std::function<void()> fn) {
        // Running at once matters for a join handler: what it pushes must arrive while the
        // joiner's held list is set. fn usually takes the mutex, so the caller must not hold it.
        if (ioc.get_executor().running_in_this_thread()) {
            fn();
        } else {
            asio::post(ioc, std::move(fn));
        }
    }

    // Gives the oldest fault whose prefix fits the path and removes it. With faults for "/v2/rpc"
    // and "" queued in that order, a request to /v2/storage takes the second and the first stays.
    // The caller holds the mutex.
    std::optional<Fault> take_fault(const std::string& path) {
        for (auto it = faults.begin(); it != faults.end(); ++it) {
            if (path.rfind(it->prefix, 0) == 0) {
                Fault f = *it;
                faults.erase(it);
                return f;
            }
        }
        return std::nullopt;
    }

    // ---- HTTP API -------------------------------------------------------------------------

    std::optional<StandinOutcome> check_server_key(const http::request<http::string_body>& req) {
        // An empty result means the key was accepted; otherwise the caller answers with the
        // returned error.
        const std::string auth(req[http::field::authorization]);
        if (auth.empty()) return StandinOutcome::error(16, "Server key required");
        if (auth.rfind("Basic ", 0) != 0) return StandinOutcome::error(16, "Server key invalid");
        auto decoded = StandinCodec::unbase64(auth.substr(6));
        if (!decoded) return StandinOutcome::error(16, "Server key invalid");
        // Basic credentials are "name:password", and the server key is the name. "abc:xyz" gives
        // the key abc; the part after the colon is not compared, but the colon must be there.
        const size_t colon = decoded->find(':');
        if (colon == std::string::npos || decoded->substr(0, colon) != opt.server_key)
            return StandinOutcome::error(16, "Server key invalid");
        return std::nullopt;
    }

    // The caller of a Bearer request, or the error to answer with.
    std::variant<StandinAccounts::Caller, StandinOutcome> check_bearer(
        const http::request<http::string_body>& req, bool rpc) {
        const std::string auth(req[http::field::authorization]);
        if (auth.empty())
            return StandinOutcome::error(
                16, rpc ? "Auth token or HTTP key required" : "Auth token required");
        if (auth.rfind("Bearer ", 0) != 0) return StandinOutcome::error(16, "Auth token invalid");
        // Taken here, so route calls this function before it locks the mutex for its own work.
        std::lock_guard<std::mutex> lock(m);
        auto caller = accounts.check_access(auth.substr(7), now_s());
        if (!caller) return StandinOutcome::error(16, "Auth token invalid");
        return *caller;
    }

    // Three results: true, false, or nothing for a value it does not know, which route turns into
    // an error. Case is ignored, so "TRUE" and "1" are the same.
    static std::optional<bool> create_flag(const std::map<std::string, std::string>& q) {
        auto it = q.find("create");
        if (it == q.end()) return true;  // absent means true
        const std::string v = lower(it->second);
        if (v == "true" || v == "1") return true;
        if (v == "false" || v == "0") return false;
        return std::nullopt;
    }

    // Each endpoint checks the method, then the credentials, and then locks and counts, so the
    // endpoint counters leave out requests refused for either reason. http_request counts those as
    // well.
    Answer route(const http::request<http::string_body>& req) {
        const std::string target(req.target());
        const std::string path = StandinCodec::path(target);
        const auto query = StandinCodec::query(target);
        const bool post = req.method() == http::verb::post;
        // A body that is not JSON becomes an empty object, so the account and storage rules report
        // a missing field instead of a syntax error. route_rpc parses the raw body again because
        // it does report syntax errors.
        const Json body = JsonIo::parse(req.body()).value_or(Json::object());

        if (path == "/v2/account/authenticate/device" || path == "/v2/account/authenticate/email") {
            if (!post) return error_answer(StandinOutcome::error(12, "Method Not Allowed"));
            if (auto e = check_server_key(req)) return error_answer(*e);
            auto create = create_flag(query);
            if (!create) return error_answer(StandinOutcome::error(3, "Invalid create flag."));
            std::optional<std::string> username;
            if (auto it = query.find("username"); it != query.end()) username = it->second;
            std::lock_guard<std::mutex> lock(m);
            // The two paths that get here end in "device" and "email", so the last letter tells
            // them apart.
            if (path.back() == 'e') {
                count("authenticate_device");
                return outcome_answer(
                    accounts.authenticate_device(body, *create, username, now_s()));
            }
            count("authenticate_email");
            return outcome_answer(accounts.authenticate_email(body, *create, username, now_s()));
        }
        if (path == "/v2/account/session/refresh") {
            if (!post) return error_answer(StandinOutcome::error(12, "Method Not Allowed"));
            if (auto e = check_server_key(req)) return error_answer(*e);
            std::lock_guard<std::mutex> lock(m);
            count("session_refresh");
            return outcome_answer(accounts.refresh(body, now_s()));
        }
        if (path == "/v2/session/logout") {
            if (!post) return error_answer(StandinOutcome::error(12, "Method Not Allowed"));
            auto who = check_bearer(req, false);
            if (auto* e = std::get_if<StandinOutcome>(&who)) return error_answer(*e);
            std::lock_guard<std::mutex> lock(m);
            count("session_logout");
            return outcome_answer(
                accounts.logout(std::get<StandinAccounts::Caller>(who), body, now_s()));
        }
        if (path == "/v2/storage") {
            // On this path POST reads objects and PUT writes them.
            if (!post && req.method() != http::verb::put)
                return error_answer(StandinOutcome::error(12, "Method Not Allowed"));
            auto who = check_bearer(req, false);
            if (auto* e = std::get_if<StandinOutcome>(&who)) return error_answer(*e);
            const auto& caller = std::get<StandinAccounts::Caller>(who);
            std::lock_guard<std::mutex> lock(m);
            if (post) {
                count("storage_read");
                return outcome_answer(storage.read(caller.user_id, body));
            }
            count("storage_write");
            return outcome_answer(storage.write(caller.user_id, body, now_s()));
        }
        // The prefix is eight characters long; a path that ends there has no function id and falls
        // through to 404.
        if (path.rfind("/v2/rpc/", 0) == 0 && path.size() > 8) {
            if (!post && req.method() != http::verb::get)
                return error_answer(StandinOutcome::error(12, "Method Not Allowed"));
            // The mere presence of the name counts, so "unwrap", "unwrap=true" and "unwrap=false"
            // all switch it on.
            return route_rpc(req, path.substr(8), query.count("unwrap") > 0);
        }
        return error_answer(StandinOutcome::error(5, "Not Found"));
    }

    Answer route_rpc(const http::request<http::string_body>& req, const std::string& escaped_id,
                     bool unwrap) {
        auto who = check_bearer(req, true);
        if (auto* e = std::get_if<StandinOutcome>(&who)) return rpc_error(e->code, e->message);
        const auto& caller = std::get<StandinAccounts::Caller>(who);
        // An id with a broken escape is used as it came, and then most likely matches no function.
        // Lower case is what on_rpc and set_canned_reply store.
        const std::string id = lower(StandinCodec::url_decode(escaped_id).value_or(escaped_id));

        // The body is the payload's JSON text inside a JSON string.
        std::string payload;
        // With unwrap, payloads travel as plain bodies in both directions. Without it, a body
        // holding the JSON string "{\"a\":1}" gives the payload {"a":1}, while the bare object
        // {"a":1} is refused with code 3, HTTP 400. An empty body gives an empty payload.
        if (unwrap) {
            payload = req.body();
        } else if (!req.body().empty()) {
            auto parsed = JsonIo::parse(req.body());
            if (!parsed) return rpc_error(3, "json: invalid character in the request body");
            if (!parsed->is_string()) {
                const char* kind = parsed->is_object()    ? "object"
                                   : parsed->is_array()   ? "array"
                                   : parsed->is_number()  ? "number"
                                   : parsed->is_boolean() ? "bool"
                                                          : "null";
                return rpc_error(3, std::string("json: cannot unmarshal ") + kind +
                                        " into Go value of type string");
            }
            payload = parsed->get<std::string>();
        }
        auto reply = call_rpc(id, payload, caller.user_id, caller.username);
        if (!reply) return rpc_error(5, "RPC function not found");
        if (reply->code != 0) return rpc_error(reply->code, reply->message);
        if (unwrap) return Answer{200, reply->payload, "application/json", ""};
        Json body = Json::object();
        body["payload"] = reply->payload;
        return json_answer(200, body);
    }

    // Runs the handler of id (outside the lock) or gives its canned payload.
    std::optional<Reply> call_rpc(const std::string& id, const std::string& payload,
                                  const std::string& user_id, const std::string& username) {
        RpcHandler handler;
        {
            // The handler is copied under the lock and called after it is released, so it may push
            // messages or call other server methods, and on_rpc may replace it meanwhile. Calls to
            // unknown ids are counted too.
            std::lock_guard<std::mutex> lock(m);
            count("rpc");
            count("rpc:" + id);
            auto h = handlers.find(id);
            if (h != handlers.end()) {
                handler = h->second;
            } else if (auto c = canned.find(id); c != canned.end()) {
                return Reply::ok(c->second);
            } else {
                return std::nullopt;
            }
        }
        return handler(RpcCall{id, payload, user_id, username});
    }

    // Serves one connection, request after request, until the client stops keep-alive, an error
    // occurs or a fault ends it. A websocket upgrade hands the stream to ws_session for good.
    asio::awaitable<void> http_session(tcp::socket socket) {
        beast::tcp_stream stream(std::move(socket));
        // Kept across requests, because a read may already have taken in the start of the next
        // one. The parser is made anew each time, since it handles a single message.
        beast::flat_buffer buffer;
        beast::error_code ec;
        for (;;) {
            http::request_parser<http::string_body> parser;
            parser.body_limit(BODY_LIMIT);
            // Covers both the wait for the next request and the reading of it; an idle connection
            // is closed after a minute.
            stream.expires_after(std::chrono::seconds(60));
            co_await http::async_read(stream, buffer, parser, redirect(ec));
            if (ec) break;
            http::request<http::string_body> req = parser.release();
            // Checked before the logging block, so upgrades do not appear in requests(), do not
            // raise http_request and do not use up a fault. The HTTP deadline is lifted because
            // the websocket has its own timeouts.
            if (websocket::is_upgrade(req)) {
                stream.expires_never();
                co_await ws_session(std::move(stream), std::move(req));
                co_return;
            }
            const std::string path = StandinCodec::path(std::string(req.target()));
            std::optional<Fault> fault;
            {
                std::lock_guard<std::mutex> lock(m);
                count("http_request");
                Request r{
                    std::string(req.method_string()), std::string(req.target()), {}, req.body()};
                // Names are lowered so that tests can look them up in one spelling. If a header is
                // repeated, the last value stays.
                for (const auto& f : req)
                    r.headers[lower(std::string(f.name_string()))] = std::string(f.value());
                requests.push_back(std::move(r));
                if (requests.size() > HISTORY) requests.pop_front();
                fault = take_fault(path);
            }
            std::optional<Served> file;
            // The file is copied under the lock, because writing it takes several awaited steps
            // during which serve may replace it.
            if (req.method() == http::verb::get) {
                std::lock_guard<std::mutex> lock(m);
                if (auto it = files.find(path); it != files.end()) file = it->second;
            }
            // A fault on the same path goes before the file, so a download can be made to fail as
            // well.
            if (file && !fault) {
                if (!co_await serve_file(stream, *file)) break;
                if (!req.keep_alive()) break;
                continue;
            }
            Answer a;
            // Leaves the loop without writing a response, so the client sees the connection end
            // instead of a status.
            if (fault && fault->kind == Fault::Kind::DROP) break;
            if (fault && fault->kind == Fault::Kind::DELAY) {
                // Suspends this coroutine alone; other connections go on being served. After the
                // wait, none of the branches below fits a DELAY fault and the request is routed as
                // usual.
                asio::steady_timer t(ioc, milliseconds(fault->delay_ms));
                co_await t.async_wait(redirect(ec));
                if (ec) break;
            }
            if (fault && fault->kind == Fault::Kind::STATUS) {
                Json body = Json::object();
                body["code"] = fault->code;
                body["message"] = fault->message;
                a = json_answer(fault->status, body);
            } else if (fault && fault->kind == Fault::Kind::RAW) {
                a = Answer{fault->status, fault->body, "application/json", ""};
            } else if (fault && fault->kind == Fault::Kind::MALFORMED) {
                a = Answer{200, "<html>502 bad gateway", "text/html", ""};
            } else {
                a = route(req);
            }
            if (opt.log_requests) {
                std::printf("%s %s -> %d\n", std::string(req.method_string()).c_str(), path.c_str(),
                            a.status);
                std::fflush(stdout);
            }
            http::response<http::string_body> res{static_cast<http::status>(a.status),
                                                  req.version()};
            res.set(http::field::content_type, a.content_type);
            res.set(http::field::cache_control, "no-store, no-cache, must-revalidate");
            if (!a.www_authenticate.empty())
                res.set(http::field::www_authenticate, a.www_authenticate);
            res.keep_alive(req.keep_alive());
            res.body() = std::move(a.body);
            // Works out Content-Length from the body, so it has to follow the assignment of the
            // body.
            res.prepare_payload();
            stream.expires_after(std::chrono::seconds(10));
            co_await http::async_write(stream, res, redirect(ec));
            if (ec || !req.keep_alive()) break;
        }
        stream.socket().shutdown(tcp::socket::shutdown_send, ec);
    }

    // Writes a served file by hand, so that it can stop part-way. False: connection is done.
    asio::awaitable<bool> serve_file(beast::tcp_stream& stream, const Served& f) {
        // The header states the full size even if the body will be cut. With ten bytes and
        // stall_after 4 the client is promised 10 and gets 4. With stall_after 20 the minimum is
        // 10, so the file arrives complete.
        std::string head =
            "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
            std::to_string(f.body.size()) + "\r\n\r\n";
        const size_t n = f.stall_after < 0
                             ? f.body.size()
                             : std::min(f.body.size(), static_cast<size_t>(f.stall_after));
        head.append(f.body, 0, n);
        beast::error_code ec;
        stream.expires_after(std::chrono::seconds(30));
        co_await asio::async_write(stream, asio::buffer(head), redirect(ec));
        if (ec) co_return false;
        if (n == f.body.size()) co_return true;
        // Stalled: wait for the client to hang up (or the server to stop).
        char byte;
        // The read ends when the client closes, sends anything, or a minute has passed. In each
        // case the result is false, so the half-sent response is not followed by another one on
        // the same connection.
        stream.expires_after(std::chrono::seconds(60));
        co_await stream.async_read_some(asio::buffer(&byte, 1), redirect(ec));
        co_return false;
    }

    // ---- realtime socket ------------------------------------------------------------------

    asio::awaitable<void> plain_answer(beast::tcp_stream& stream, unsigned version, int status,
                                       const std::string& text) {
        http::response<http::string_body> res{static_cast<http::status>(status), version};
        res.set(http::field::content_type, "text/plain; charset=utf-8");
        // The session returns right after this answer, so the client is told not to reuse the
        // connection.
        res.keep_alive(false);
        res.body() = text + "\n";
        res.prepare_payload();
        beast::error_code ec;
        co_await http::async_write(stream, res, redirect(ec));
        stream.socket().shutdown(tcp::socket::shutdown_send, ec);
    }

    asio::awaitable<void> ws_session(beast::tcp_stream stream,
                                     http::request<http::string_body> req) {
        // Path, format and token are checked before the handshake, so a refused client gets an
        // ordinary HTTP status instead of a websocket that closes.
        const std::string target(req.target());
        const auto query = StandinCodec::query(target);
        if (StandinCodec::path(target) != "/ws") {
            co_await plain_answer(stream, req.version(), 404, "404 page not found");
            co_return;
        }
        if (auto f = query.find("format");
            f != query.end() && f->second != "json" && f->second != "protobuf") {
            co_await plain_answer(stream, req.version(), 400, "Invalid format parameter");
            co_return;
        }
        std::string token;
        const std::string auth(req[http::field::authorization]);
        // An Authorization header rules out the query token: if it is there but not a Bearer one,
        // token stays empty and the answer is 401, even when the URL carries a token.
        if (!auth.empty()) {
            if (auth.rfind("Bearer ", 0) == 0) token = auth.substr(7);
        } else if (auto t = query.find("token"); t != query.end()) {
            token = t->second;
        }
        std::optional<StandinAccounts::Caller> caller;
        {
            // The lock ends with this block, before the co_await below. Held over a suspension, it
            // would block the next coroutine that locks it on the same thread, and neither could
            // go on.
            std::lock_guard<std::mutex> lock(m);
            if (!token.empty()) caller = accounts.check_access(token, now_s());
        }
        if (!caller) {
            co_await plain_answer(stream, req.version(), 401, "Missing or invalid token");
            co_return;
        }

        // Shared between this coroutine, ping_loop, the sockets map and the completion handlers;
        // the stream goes when the last of them lets go.
        auto conn = std::make_shared<WsConn>(std::move(stream));
        conn->queue_limit = opt.outgoing_queue;
        // The session id is new for each socket, so one user with two sockets counts as two
        // members of a match.
        conn->who = Presence{caller->user_id, StandinCodec::uuid(), caller->username};
        websocket::stream_base::timeout t{};
        t.handshake_timeout = std::chrono::seconds(30);
        // The stream's own idle timeout and pings are off, because ping_loop decides when a silent
        // client is dropped.
        t.idle_timeout = websocket::stream_base::none();
        t.keep_alive_pings = false;
        conn->ws.set_option(t);
        conn->ws.read_message_max(opt.max_message_bytes);
        conn->ws.control_callback(
            [w = std::weak_ptr<WsConn>(conn)](websocket::frame_type kind, beast::string_view) {
                if (kind != websocket::frame_type::pong) return;
                if (auto c = w.lock()) c->last_seen = SteadyClock::now();
            });
        beast::error_code ec;
        co_await conn->ws.async_accept(req, redirect(ec));
        if (ec) co_return;
        conn->ws.text(true);
        {
            std::lock_guard<std::mutex> lock(m);
            count("socket_connect");
            // Registered after the handshake, so pushes do not find a half-open socket. There is
            // no co_await between here and the first send, so the status event is the first
            // message on the connection.
            sockets[conn->who.session_id] = conn;
        }
        Json joins = Json::array();
        joins.push_back(presence_json(conn->who));
        conn->send(JsonIo::dump(Json{{"status_presence_event", Json{{"joins", joins}}}}));
        asio::co_spawn(ioc, ping_loop(conn), asio::detached);

        for (;;) {
            beast::flat_buffer buffer;
            // Pongs are processed inside this read as well, so the control callback can run while
            // a read is pending.
            co_await conn->ws.async_read(buffer, redirect(ec));
            if (ec) break;
            conn->last_seen = SteadyClock::now();
            if (!conn->ws.got_text()) {
                // Text frames only: a binary frame ends the connection.
                conn->close_with(websocket::close_reason(websocket::close_code::unknown_data));
                break;
            }
            // Handled to the end before the next read, which keeps the replies to one client in
            // the order of its messages.
            if (!handle_envelope(conn, beast::buffers_to_string(buffer.data()))) break;
        }
        // This error means that a close frame arrived. A cut connection ends with a different one.
        // After a break from the loop's other exits ec still holds the success of the last read,
        // so neither of those is counted.
        if (ec == websocket::error::closed) {
            std::lock_guard<std::mutex> lock(m);
            count("socket_close_frame");
        }
        // Set before disconnect, so that pushes made by a leave handler are not queued for a
        // connection that is ending.
        conn->closing = true;
        disconnect(conn);
        // Let the closing handshake or the drop finish before the stream goes.
        for (int i = 0; i < 50 && conn->ws.is_open(); ++i) {
            asio::steady_timer wait(ioc, milliseconds(20));
            co_await wait.async_wait(redirect(ec));
            if (ec) break;
        }
    }

    // conn is taken by value: the coroutine is detached, and its frame has to keep the connection
    // alive by itself.
    asio::awaitable<void> ping_loop(std::shared_ptr<WsConn> conn) {
        beast::error_code ec;
        asio::steady_timer timer(ioc);
        while (conn->ws.is_open() && !conn->closing) {
            timer.expires_after(milliseconds(opt.ping_interval_ms));
            co_await timer.async_wait(redirect(ec));
            // Checked again because the connection may have ended during the wait.
            if (ec || !conn->ws.is_open() || conn->closing) break;
            // Silence is judged at each wake-up, not at the exact moment. With pings every 100 ms
            // and a pong wait of 250 ms, a client that says nothing is dropped at 300 ms.
            if (SteadyClock::now() - conn->last_seen > milliseconds(opt.pong_wait_ms)) {
                conn->drop();
                break;
            }
            conn->ws.async_ping({}, [conn](beast::error_code) {});
        }
    }

    // Takes a finished session out of the sockets and its matches, then tells the others. The
    // notices are collected first and sent after the lock is released, because presence_event and
    // left take the mutex themselves.
    void disconnect(const std::shared_ptr<WsConn>& conn) {
        std::vector<std::pair<std::string, std::vector<std::string>>> notify;
        {
            std::lock_guard<std::mutex> lock(m);
            sockets.erase(conn->who.session_id);
            for (auto& [id, match] : matches) {
                auto& s = match.sessions;
                // The list is copied after the erase, so it holds the remaining members. Matches
                // the session was not in give no notice.
                if (std::erase(s, conn->who.session_id) > 0) notify.emplace_back(id, s);
            }
        }
        for (const auto& [match_id, others] : notify) {
            presence_event(match_id, others, conn->who, false);
            left(match_id, conn->who);
        }
    }

    void left(const std::string& match_id, const Presence& who) {
        LeaveHandler handler;
        {
            std::lock_guard<std::mutex> lock(m);
            // Copied so that the handler runs without the mutex and may call back into the server.
            handler = leave_handler;
        }
        if (handler) handler(match_id, who);
    }

    // Sends one join or leave event to the listed sessions. A session whose socket has gone
    // meanwhile is skipped. The caller passes its own copy of the list and must not hold the
    // mutex.
    void presence_event(const std::string& match_id, const std::vector<std::string>& to,
                        const Presence& who, bool join) {
        Json list = Json::array();
        list.push_back(presence_json(who));
        Json ev = Json::object();
        ev["match_id"] = match_id;
        ev[join ? "joins" : "leaves"] = list;
        const std::string text = JsonIo::dump(Json{{"match_presence_event", ev}});
        std::lock_guard<std::mutex> lock(m);
        for (const auto& sid : to) {
            if (auto it = sockets.find(sid); it != sockets.end()) it->second->send(text);
        }
    }

    static void send_error(WsConn& c, const std::string& cid, int code,
                           const std::string& message) {
        Json err = Json::object();
        // Zero values and an empty cid are left out. These codes belong to the realtime protocol
        // and are not the gRPC codes of the HTTP side: an unknown function is 6 here and 5 there.
        if (code != 0) err["code"] = code;
        err["message"] = message;
        Json env = Json::object();
        if (!cid.empty()) env["cid"] = cid;
        env["error"] = std::move(err);
        c.send(JsonIo::dump(env));
    }

    // Closes the socket the way the server does on an envelope it cannot parse: no reply, a
    // close frame without a status code.
    bool malformed(WsConn& c) {
        {
            std::lock_guard<std::mutex> lock(m);
            count("malformed_envelope");
        }
        c.close_with(websocket::close_reason{});
        // Returns false in every case, so that handle_envelope can pass it straight on as its own
        // result.
        return false;
    }

    // Checks the part before the first dot and ignores the rest, which may be empty: create_match
    // ends the id of a relayed match with the dot. An id without a dot fails.
    static bool valid_match_id(const std::string& id) {
        const size_t dot = id.find('.');
        return dot != std::string::npos && StandinCodec::is_uuid(id.substr(0, dot));
    }

    // False when the socket is to be closed.
    bool handle_envelope(const std::shared_ptr<WsConn>& conn, const std::string& text) {
        {
            std::lock_guard<std::mutex> lock(m);
            // Logged before parsing, so envelopes that turn out to be malformed are in the log
            // too.
            envelopes.push_back(text);
            if (envelopes.size() > HISTORY) envelopes.pop_front();
        }
        auto doc = JsonIo::parse(text);
        if (!doc || !doc->is_object()) return malformed(*conn);
        std::string cid;
        std::string key;
        // Points into doc, which lives until the end of this function; no copy of the message is
        // made.
        const Json* body = nullptr;
        int keys = 0;
        // Besides an optional "cid", an envelope may hold one key, and that key names the message
        // type. {"cid":"1","ping":{}} is fine, two types at once are malformed, and none at all is
        // treated like an unknown type.
        for (const auto& [k, v] : doc->items()) {
            if (k == "cid") {
                if (!v.is_string()) return malformed(*conn);
                cid = v.get<std::string>();
            } else {
                ++keys;
                key = k;
                body = &v;
            }
        }
        if (keys > 1) return malformed(*conn);
        static const std::set<std::string> KNOWN = {"match_join", "match_leave", "match_data_send",
                                                    "ping",       "pong",        "rpc"};
        if (keys == 0 || !KNOWN.count(key)) {
            send_error(*conn, cid, 1, "Unrecognized message.");
            // The error is sent first, because close_with makes any later send a no-op.
            conn->close_with(websocket::close_reason(websocket::close_code::normal));
            return false;
        }
        const Json& b = *body;
        if (key == "ping") {
            if (!only_keys(b, {})) return malformed(*conn);
            Json env = Json::object();
            if (!cid.empty()) env["cid"] = cid;
            env["pong"] = Json::object();
            conn->send(JsonIo::dump(env));
            return true;
        }
        // Nothing else to do for a pong message: ws_session has already updated last_seen for it.
        if (key == "pong") return only_keys(b, {}) ? true : malformed(*conn);
        if (key == "match_join") {
            if (!only_keys(b, {"match_id", "token", "metadata"}) ||
                !is_string_or_absent(b, "match_id") || !is_string_or_absent(b, "token"))
                return malformed(*conn);
            std::map<std::string, std::string> metadata;
            if (jhas(b, "metadata")) {
                if (!jget(b, "metadata").is_object()) return malformed(*conn);
                for (const auto& [k, v] : jget(b, "metadata").items()) {
                    if (!v.is_string()) return malformed(*conn);
                    metadata[k] = v.get<std::string>();
                }
            }
            join(conn, cid, jstr(b, "match_id"), jstr(b, "token"), std::move(metadata));
            return true;
        }
        if (key == "match_leave") {
            if (!only_keys(b, {"match_id"}) || !is_string_or_absent(b, "match_id"))
                return malformed(*conn);
            leave(conn, cid, jstr(b, "match_id"));
            return true;
        }
        if (key == "match_data_send") {
            if (!only_keys(b, {"match_id", "op_code", "data", "presences", "reliable"}) ||
                !is_string_or_absent(b, "match_id") || !is_string_or_absent(b, "data"))
                return malformed(*conn);
            if (jhas(b, "reliable") && !jget(b, "reliable").is_boolean()) return malformed(*conn);
            // An absent op code means 0, and match_data_text leaves out 0 in the other direction.
            int64_t op = 0;
            if (jhas(b, "op_code")) {
                auto parsed = parse_op_code(jget(b, "op_code"));
                if (!parsed) return malformed(*conn);
                op = *parsed;
            }
            // Decoded here, so that handlers and received_match_data see the raw bytes and not the
            // base64 text.
            auto data = StandinCodec::unbase64(jstr(b, "data"));
            if (!data) return malformed(*conn);
            std::vector<std::string> targets;
            if (jhas(b, "presences")) {
                if (!jget(b, "presences").is_array()) return malformed(*conn);
                for (const auto& p : jget(b, "presences")) {
                    if (!only_keys(p,
                                   {"user_id", "session_id", "username", "persistence", "status"}))
                        return malformed(*conn);
                    // Other presence fields are accepted but play no part; the session id alone
                    // picks the receiver.
                    targets.push_back(jstr(p, "session_id"));
                }
            }
            data_send(conn, jstr(b, "match_id"), op, std::move(*data), targets);
            return true;
        }
        // rpc
        if (!only_keys(b, {"id", "payload", "http_key"}) || !is_string_or_absent(b, "id") ||
            !is_string_or_absent(b, "payload"))
            return malformed(*conn);
        const std::string id = lower(jstr(b, "id"));
        // The same lookup as for HTTP calls, so handlers, canned replies and the "rpc" counters
        // are shared by both ways in.
        auto reply = call_rpc(id, jstr(b, "payload"), conn->who.user_id, conn->who.username);
        if (!reply) {
            send_error(*conn, cid, 6, "RPC function not found");
        } else if (reply->code != 0) {
            // The realtime side reports a handler's failure with code 7 and keeps the message,
            // whatever code the handler gave.
            send_error(*conn, cid, 7, reply->message);
        } else {
            Json r = Json::object();
            r["id"] = id;
            if (!reply->payload.empty()) r["payload"] = reply->payload;
            Json env = Json::object();
            if (!cid.empty()) env["cid"] = cid;
            env["rpc"] = std::move(r);
            conn->send(JsonIo::dump(env));
        }
        return true;
    }

    // Joins in four phases: add the session under the lock, run the handler without it, build the
    // reply under the lock again, then send. It does not suspend, so no other message from a
    // client is handled in between.
    void join(const std::shared_ptr<WsConn>& conn, const std::string& cid,
              const std::string& match_id, const std::string& token,
              std::map<std::string, std::string> metadata) {
        if (match_id.empty() && token.empty())
            return send_error(*conn, cid, 3, "No match ID or token found");
        if (match_id.empty()) return send_error(*conn, cid, 3, "Invalid matchmaker token");
        if (!valid_match_id(match_id)) return send_error(*conn, cid, 3, "Invalid match ID");
        JoinHandler handler;
        std::optional<std::string> refusal;
        bool added = false;
        {
            std::lock_guard<std::mutex> lock(m);
            count("match_join");
            auto it = matches.find(match_id);
            if (it == matches.end()) return send_error(*conn, cid, 4, "Match not found");
            // Looked at after the match was found, so a join to an unknown match does not use up
            // the planned refusal.
            if (refuse_next) {
                refusal = refuse_next->empty() ? "Match join rejected" : *refuse_next;
                refuse_next.reset();
            } else {
                // A member from here on, so that what the handler pushes reaches the joiner
                // before the reply (as the zone's first message does on the real server).
                auto& s = it->second.sessions;
                // Joining twice does not list the session twice. added records whether this call
                // put it there, so a refusal takes back no more than its own change.
                if (std::find(s.begin(), s.end(), conn->who.session_id) == s.end()) {
                    s.push_back(conn->who.session_id);
                    added = true;
                }
            }
            handler = join_handler;
        }
        JoinOrder order = DEFAULT_JOIN_ORDER;
        {
            std::lock_guard<std::mutex> lock(m);
            order = join_order;
        }
        // What the handler pushes to the joiner is held back and sent in the chosen order.
        std::vector<std::string> pushed;
        if (!refusal && handler) {
            // From here until the reset, send puts whatever goes to this socket into held instead
            // of the queue. Other members get their messages at once.
            conn->held.emplace();
            // Called without the mutex; its pushes run at once through on_server, which is why
            // they are complete when it returns. A returned text refuses the join.
            refusal = handler(JoinRequest{match_id, conn->who, std::move(metadata)});
            pushed = std::move(*conn->held);
            conn->held.reset();
            if (refusal && refusal->empty()) refusal = "Match join rejected";
            if (refusal && added) {
                std::lock_guard<std::mutex> lock(m);
                if (auto it = matches.find(match_id); it != matches.end())
                    std::erase(it->second.sessions, conn->who.session_id);
            }
        }
        if (refusal) {
            // A refused joiner still gets what the handler pushed, ahead of the error.
            for (auto& text : pushed)
                conn->send(std::move(text));
            return send_error(*conn, cid, 5, *refusal);
        }

        Json reply = Json::object();
        std::vector<std::string> members_now;
        {
            // The match is looked up anew, because the lock was released while the handler ran and
            // an old iterator could not be relied on.
            std::lock_guard<std::mutex> lock(m);
            auto it = matches.find(match_id);
            if (it == matches.end()) return send_error(*conn, cid, 4, "Match not found");
            auto& s = it->second.sessions;
            if (std::find(s.begin(), s.end(), conn->who.session_id) == s.end())
                s.push_back(conn->who.session_id);
            Json others = Json::array();
            for (const auto& sid : s) {
                // The joiner is left out, so size counts the others: the third member to join gets
                // size 2 and two presences. For the first one both fields are missing.
                if (sid == conn->who.session_id) continue;
                if (auto so = sockets.find(sid); so != sockets.end())
                    others.push_back(presence_json(so->second->who));
            }
            reply["match_id"] = match_id;
            if (it->second.authoritative) reply["authoritative"] = true;
            if (it->second.authoritative && !it->second.label.empty())
                reply["label"] = it->second.label;
            if (!others.empty()) {
                reply["size"] = others.size();
                reply["presences"] = std::move(others);
            }
            reply["self"] = presence_json(conn->who);
            members_now = s;
        }
        Json env = Json::object();
        env["cid"] = cid;
        env["match"] = std::move(reply);
        std::vector<std::string> others_now;
        for (const auto& sid : members_now)
            if (sid != conn->who.session_id) others_now.push_back(sid);
        // The other members hear of the join before the joiner gets its reply. The joiner's own
        // event is a separate step below.
        presence_event(match_id, others_now, conn->who, true);
        // Sends the handler's pushes, the reply and the joiner's own presence event in the order
        // set by set_join_order. The pushes are moved out, so they can go out once.
        for (const JoinStep step : order) {
            if (step == JoinStep::PUSH) {
                for (auto& text : pushed)
                    conn->send(std::move(text));
            } else if (step == JoinStep::REPLY) {
                conn->send(JsonIo::dump(env));
            } else {
                presence_event(match_id, {conn->who.session_id}, conn->who, true);
            }
        }
    }

    void leave(const std::shared_ptr<WsConn>& conn, const std::string& cid,
               const std::string& match_id) {
        if (!valid_match_id(match_id)) return send_error(*conn, cid, 3, "Invalid match ID");
        std::vector<std::string> others;
        bool was_member = false;
        {
            std::lock_guard<std::mutex> lock(m);
            count("match_leave");
            if (auto it = matches.find(match_id); it != matches.end()) {
                // A session that was not a member is acknowledged all the same, but causes no
                // event and no call of the leave handler. others is copied after the erase and so
                // leaves out the leaver.
                was_member = std::erase(it->second.sessions, conn->who.session_id) > 0;
                others = it->second.sessions;
            }
        }
        // The acknowledgement is the bare cid.
        Json env = Json::object();
        env["cid"] = cid;
        conn->send(JsonIo::dump(env));
        if (was_member) {
            presence_event(match_id, others, conn->who, false);
            left(match_id, conn->who);
        }
    }

    // Logs match data and passes it on: relayed matches forward it to sockets, authoritative ones
    // give it to the data handler. The sender gets no acknowledgement, and an unknown match is
    // ignored like a foreign one.
    void data_send(const std::shared_ptr<WsConn>& conn, const std::string& match_id, int64_t op,
                   std::string data, const std::vector<std::string>& targets) {
        if (!valid_match_id(match_id)) return send_error(*conn, "", 3, "Invalid match ID");
        MatchData md{match_id, op, std::move(data), conn->who};
        MatchDataHandler handler;
        {
            std::lock_guard<std::mutex> lock(m);
            auto it = matches.find(match_id);
            if (it == matches.end()) return;
            const auto& s = it->second.sessions;
            // Data for a match the sender is not in is dropped without a word.
            if (std::find(s.begin(), s.end(), conn->who.session_id) == s.end()) return;
            count("match_data_send");
            received.push_back(md);
            if (received.size() > HISTORY) received.pop_front();
            if (!it->second.authoritative) {
                // A relayed match forwards to the others (or to the listed ones).
                const std::string text = match_data_text(md.match_id, md.op_code, md.data, md.from);
                for (const auto& sid : s) {
                    // Without targets everyone but the sender gets the data; with targets just
                    // those listed, the sender included. If A sends in a match of A, B and C, an
                    // empty list reaches B and C, and the list A, C reaches A and C.
                    if (sid == conn->who.session_id && targets.empty()) continue;
                    if (!targets.empty() &&
                        std::find(targets.begin(), targets.end(), sid) == targets.end())
                        continue;
                    if (auto so = sockets.find(sid); so != sockets.end()) so->second->send(text);
                }
                return;
            }
            handler = data_handler;
        }
        // Reached for authoritative matches alone, with the lock released, so the handler may
        // answer with push_match_data.
        if (handler) handler(md);
    }

    static std::string match_data_text(const std::string& match_id, int64_t op,
                                       const std::string& data,
                                       const std::optional<Presence>& from) {
        Json md = Json::object();
        md["match_id"] = match_id;
        if (from) md["presence"] = presence_json(*from);
        // Written as a string, so 5 becomes "5", which parse_op_code reads back. Zero and empty
        // data are left out.
        if (op != 0) md["op_code"] = std::to_string(op);
        if (!data.empty()) md["data"] = StandinCodec::base64(data);
        md["reliable"] = true;
        return JsonIo::dump(Json{{"match_data", md}});
    }

    // Sockets of a user ("" = all), server thread, lock held.
    std::vector<std::shared_ptr<WsConn>> sockets_of(const std::string& user_id) {
        // Returns owning copies, so the callers' loops do not depend on the map while they send or
        // close.
        std::vector<std::shared_ptr<WsConn>> out;
        for (auto& [sid, c] : sockets) {
            if (user_id.empty() || c->who.user_id == user_id) out.push_back(c);
        }
        return out;
    }

    asio::awaitable<void> accept_loop() {
        beast::error_code ec;
        for (;;) {
            tcp::socket socket(ioc);
            co_await acceptor.async_accept(socket, redirect(ec));
            if (ec) {
                // Ends when the acceptor is cancelled or closed; any other error concerns one
                // connection attempt, and the loop accepts the next.
                if (ec == asio::error::operation_aborted || !acceptor.is_open()) co_return;
                continue;
            }
            // Turns off Nagle's algorithm, so small messages go out at once and do not distort a
            // test's timing.
            socket.set_option(tcp::no_delay(true), ec);
            asio::co_spawn(ioc, http_session(std::move(socket)), asio::detached);
        }
    }
};

StandinServer::StandinServer() : StandinServer(Options{}) {}

// Opens the port before the thread starts, so a failure reaches the caller as an exception and
// clients can connect as soon as the constructor returns.
StandinServer::StandinServer(Options options) : _options(std::move(options)) {
    _impl = std::make_unique<Impl>(_options);
    auto& a = _impl->acceptor;
    const tcp::endpoint ep(asio::ip::make_address("127.0.0.1"),
                           static_cast<unsigned short>(_options.port));
    beast::error_code ec;
    a.open(ep.protocol(), ec);
    // Each step runs if the ones before it succeeded, so ec holds the first failure when it is
    // reported.
    if (!ec) a.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) a.bind(ep, ec);
    if (!ec) a.listen(asio::socket_base::max_listen_connections, ec);
    if (ec)
        throw std::runtime_error("stand-in server: cannot listen on 127.0.0.1:" +
                                 std::to_string(_options.port) + ": " + ec.message());
    // Read back from the socket: with port 0 the system picks a free one, and this is how its
    // number becomes known.
    _port = a.local_endpoint().port();
    // Queued before run() is called. An io_context without work returns from run at once, and the
    // pending accept is what keeps the thread going.
    asio::co_spawn(_impl->ioc, _impl->accept_loop(), asio::detached);
    _impl->thread = std::thread([this] { _impl->ioc.run(); });
}

StandinServer::~StandinServer() {
    // Stop and join come first. After them nothing runs on the server thread, so the sockets can
    // be cleared without the mutex. It also lets posted functions hold a plain Impl pointer.
    _impl->ioc.stop();
    if (_impl->thread.joinable()) _impl->thread.join();
    _impl->sockets.clear();
}

int64_t StandinServer::now_s() const {
    return _impl->now_s();
}

// Adds up over several calls. It moves token expiry and time stamps, but not the steady timers
// behind delays, pings and after().
void StandinServer::advance_clock(int64_t seconds) {
    _impl->clock_offset.fetch_add(seconds);
}

void StandinServer::set_token_lifetimes(int64_t access_s, int64_t refresh_s) {
    std::lock_guard<std::mutex> lock(_impl->m);
    _impl->accounts.set_lifetimes(access_s, refresh_s);
}

void StandinServer::forget_tokens() {
    std::lock_guard<std::mutex> lock(_impl->m);
    _impl->accounts.forget_tokens();
}

// Replaces an earlier handler for the same id in any spelling. The handler later runs on the
// server thread without the mutex.
void StandinServer::on_rpc(const std::string& id, RpcHandler handler) {
    std::lock_guard<std::mutex> lock(_impl->m);
    _impl->handlers[lower(id)] = std::move(handler);
}

void StandinServer::set_canned_reply(const std::string& id, std::string payload_json) {
    std::lock_guard<std::mutex> lock(_impl->m);
    _impl->canned[lower(id)] = std::move(payload_json);
}

std::optional<std::string> StandinServer::canned_reply(const std::string& id) const {
    std::lock_guard<std::mutex> lock(_impl->m);
    auto it = _impl->canned.find(lower(id));
    if (it == _impl->canned.end()) return std::nullopt;
    return it->second;
}

// Registers each JSON file in dir as the canned reply for its name: get_info.json answers
// "get_info". Returns how many were registered; files that do not qualify are passed over.
size_t StandinServer::load_replies(const std::filesystem::path& dir) {
    size_t n = 0;
    std::error_code ec;
    // With ec given, a directory that cannot be opened yields no entries instead of an exception,
    // and the result is 0.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
        const std::string id = entry.path().stem().string();
        bool ok = !id.empty();
        for (char c : id)
            ok = ok && (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-');
        if (!ok) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto doc = JsonIo::parse(text);
        if (!doc) {
            std::fprintf(stderr, "stand-in server: %s is not JSON, skipped\n",
                         entry.path().c_str());
            continue;
        }
        // Stored in the form JsonIo writes, not as the file's own text. The call takes the mutex
        // itself, so no lock is held while files are read.
        set_canned_reply(id, JsonIo::dump(*doc));
        ++n;
    }
    return n;
}

// Plans one error answer in the server's shape. Faults wait in a queue, so several calls hit
// several requests in turn, as take_fault picks the oldest one that fits.
void StandinServer::fail_next(int status, std::string message, int code, std::string path_prefix) {
    std::lock_guard<std::mutex> lock(_impl->m);
    Fault f;
    f.kind = Fault::Kind::STATUS;
    f.status = status;
    f.message = std::move(message);
    f.code = code;
    f.prefix = std::move(path_prefix);
    _impl->faults.push_back(std::move(f));
}

// The delayed request is still answered normally afterwards, unlike with the other faults.
void StandinServer::delay_next(int ms, std::string path_prefix) {
    std::lock_guard<std::mutex> lock(_impl->m);
    Fault f;
    f.kind = Fault::Kind::DELAY;
    f.delay_ms = ms;
    f.prefix = std::move(path_prefix);
    _impl->faults.push_back(std::move(f));
}

void StandinServer::malformed_next(std::string path_prefix) {
    std::lock_guard<std::mutex> lock(_impl->m);
    Fault f;
    f.kind = Fault::Kind::MALFORMED;
    f.prefix = std::move(path_prefix);
    _impl->faults.push_back(std::move(f));
}

void StandinServer::drop_next(std::string path_prefix) {
    std::lock_guard<std::mutex> lock(_impl->m);
    Fault f;
    f.kind = Fault::Kind::DROP;
    f.prefix = std::move(path_prefix);
    _impl->faults.push_back(std::move(f));
}

// The body is sent exactly as given, labelled as JSON, which allows replies that no endpoint would
// produce.
void StandinServer::reply_next(int status, std::string body, std::string path_prefix) {
    std::lock_guard<std::mutex> lock(_impl->m);
    Fault f;
    f.kind = Fault::Kind::RAW;
    f.status = status;
    f.body = std::move(body);
    f.prefix = std::move(path_prefix);
    _impl->faults.push_back(std::move(f));
}

// Matches the whole path, not a prefix, and answers GET requests alone. A second call for the same
// path replaces the file.
void StandinServer::serve(const std::string& path, std::string body, int64_t stall_after) {
    std::lock_guard<std::mutex> lock(_impl->m);
    _impl->files[path] = Served{std::move(body), stall_after};
}

bool StandinServer::ban_user(const std::string& user_id) {
    std::lock_guard<std::mutex> lock(_impl->m);
    return _impl->accounts.ban(user_id);
}

std::string StandinServer::user_of_email(const std::string& email) const {
    std::lock_guard<std::mutex> lock(_impl->m);
    const auto* a = _impl->accounts.find_email(email);
    // An unknown address gives an empty string, not an error.
    return a ? a->user_id : "";
}

bool StandinServer::reserve_name(const std::string& user_id, const std::string& name) {
    std::lock_guard<std::mutex> lock(_impl->m);
    return _impl->accounts.reserve_name(user_id, name);
}

std::string StandinServer::reserved_name(const std::string& user_id) const {
    std::lock_guard<std::mutex> lock(_impl->m);
    return _impl->accounts.reserved_name(user_id);
}

std::string StandinServer::name_holder(const std::string& name) const {
    std::lock_guard<std::mutex> lock(_impl->m);
    return _impl->accounts.name_holder(name);
}

void StandinServer::put_object(StandinStorage::Object object) {
    std::lock_guard<std::mutex> lock(_impl->m);
    // A create time of 0 means "now" and sets both times; with any other value the two are kept as
    // passed.
    if (object.create_time == 0) object.create_time = object.update_time = _impl->now_s();
    _impl->storage.put(std::move(object));
}

std::optional<StandinStorage::Object> StandinServer::object(const std::string& collection,
                                                            const std::string& key,
                                                            const std::string& user_id) const {
    std::lock_guard<std::mutex> lock(_impl->m);
    return _impl->storage.get(collection, key, user_id);
}

std::string StandinServer::create_match(const std::string& label, bool authoritative) {
    // An authoritative id is the UUID, a dot and the node name; a relayed one ends with the dot.
    // The dot has to stay in both, because valid_match_id asks for it.
    const std::string id = StandinCodec::uuid() + "." + (authoritative ? _options.node : "");
    std::lock_guard<std::mutex> lock(_impl->m);
    _impl->matches[id] = Impl::MatchInfo{label, authoritative, {}};
    return id;
}

std::vector<StandinServer::Presence> StandinServer::members(const std::string& match_id) const {
    std::lock_guard<std::mutex> lock(_impl->m);
    std::vector<Presence> out;
    auto it = _impl->matches.find(match_id);
    if (it == _impl->matches.end()) return out;
    // In join order. A session without a registered socket is left out, so the list can be shorter
    // than the stored one.
    for (const auto& sid : it->second.sessions) {
        if (auto s = _impl->sockets.find(sid); s != _impl->sockets.end())
            out.push_back(s->second->who);
    }
    return out;
}

void StandinServer::on_join(JoinHandler handler) {
    std::lock_guard<std::mutex> lock(_impl->m);
    _impl->join_handler = std::move(handler);
}

void StandinServer::on_leave(LeaveHandler handler) {
    std::lock_guard<std::mutex> lock(_impl->m);
    _impl->leave_handler = std::move(handler);
}

void StandinServer::set_join_order(JoinOrder order) {
    std::lock_guard<std::mutex> lock(_impl->m);
    _impl->join_order = order;
}

// Applies to the next join that finds its match. A second call before that replaces the reason and
// does not plan a second refusal.
void StandinServer::refuse_next_join(std::string reason) {
    std::lock_guard<std::mutex> lock(_impl->m);
    _impl->refuse_next = std::move(reason);
}

void StandinServer::on_match_data(MatchDataHandler handler) {
    std::lock_guard<std::mutex> lock(_impl->m);
    _impl->data_handler = std::move(handler);
}

std::vector<StandinServer::MatchData> StandinServer::received_match_data() const {
    std::lock_guard<std::mutex> lock(_impl->m);
    return {_impl->received.begin(), _impl->received.end()};
}

// Runs fn on the server thread after the delay, without the mutex, so fn may call the push
// methods. Pending calls are lost when the server is destroyed.
void StandinServer::after(int64_t ms, std::function<void()> fn) {
    Impl* impl = _impl.get();
    impl->on_server([impl, ms, fn = std::move(fn)]() mutable {
        // The timer is created on the server thread and kept alive by its own handler; as a local
        // it would be destroyed at once and the wait cancelled. A negative delay counts as 0.
        auto timer =
            std::make_shared<asio::steady_timer>(impl->ioc, milliseconds(std::max<int64_t>(0, ms)));
        timer->async_wait([timer, fn = std::move(fn)](const beast::error_code& ec) {
            if (!ec) fn();
        });
    });
}

void StandinServer::push_match_data(const std::string& match_id, int64_t op_code,
                                    const std::string& data_json, std::optional<Presence> from,
                                    const std::string& to_user) {
    Impl* impl = _impl.get();
    // Captures copies, because from a test thread this is posted and may run after the caller's
    // arguments are gone.
    impl->on_server([impl, match_id, op_code, data_json, from, to_user]() {
        const std::string text = Impl::match_data_text(match_id, op_code, data_json, from);
        std::lock_guard<std::mutex> lock(impl->m);
        auto it = impl->matches.find(match_id);
        if (it == impl->matches.end()) return;
        for (const auto& sid : it->second.sessions) {
            auto s = impl->sockets.find(sid);
            if (s == impl->sockets.end()) continue;
            // With to_user set, the members belonging to that user get the data, on each of their
            // sockets in the match; an empty to_user reaches all members.
            if (!to_user.empty() && s->second->who.user_id != to_user) continue;
            s->second->send(text);
        }
    });
}

void StandinServer::push_notification(const std::string& user_id, int code,
                                      const std::string& content_json, const std::string& subject,
                                      bool persistent, const std::string& sender_id) {
    Impl* impl = _impl.get();
    impl->on_server([=]() {
        Json n = Json::object();
        n["id"] = StandinCodec::uuid();
        if (!subject.empty()) n["subject"] = subject;
        // The content travels as JSON text inside a string and is not parsed here.
        if (!content_json.empty()) n["content"] = content_json;
        if (code != 0) n["code"] = code;
        n["sender_id"] = sender_id.empty() ? StandinCodec::NIL_UUID : sender_id;
        n["create_time"] = StandinCodec::rfc3339(impl->now_s());
        if (persistent) n["persistent"] = true;
        Json list = Json::array();
        list.push_back(std::move(n));
        const std::string text =
            JsonIo::dump(Json{{"notifications", Json{{"notifications", list}}}});
        // Taken after the message is built. Sending under it is possible because send does not
        // lock.
        std::lock_guard<std::mutex> lock(impl->m);
        for (auto& c : impl->sockets_of(user_id))
            c->send(text);
    });
}

// Sends the text unchanged and unchecked, so a test can give the client broken envelopes. It still
// passes through the queue and its limit. An empty user_id reaches all sockets.
void StandinServer::send_raw(const std::string& text, const std::string& user_id) {
    Impl* impl = _impl.get();
    impl->on_server([=]() {
        std::lock_guard<std::mutex> lock(impl->m);
        for (auto& c : impl->sockets_of(user_id))
            c->send(text);
    });
}

// The sockets stay registered until their read loops notice the cut, so socket_count falls a
// little later than this call.
void StandinServer::drop_sockets(const std::string& user_id) {
    Impl* impl = _impl.get();
    impl->on_server([=]() {
        std::lock_guard<std::mutex> lock(impl->m);
        for (auto& c : impl->sockets_of(user_id))
            c->drop();
    });
}

void StandinServer::close_sockets(const std::string& user_id) {
    Impl* impl = _impl.get();
    impl->on_server([=]() {
        std::lock_guard<std::mutex> lock(impl->m);
        // Unlike drop, this sends a close frame with the normal code, and the client sees an
        // orderly end.
        for (auto& c : impl->sockets_of(user_id))
            c->close_with(websocket::close_reason(websocket::close_code::normal));
    });
}

size_t StandinServer::socket_count() const {
    std::lock_guard<std::mutex> lock(_impl->m);
    return _impl->sockets.size();
}

std::vector<std::string> StandinServer::received_envelopes() const {
    std::lock_guard<std::mutex> lock(_impl->m);
    return {_impl->envelopes.begin(), _impl->envelopes.end()};
}

int64_t StandinServer::counter(const std::string& name) const {
    std::lock_guard<std::mutex> lock(_impl->m);
    // Uses find, so asking for an unknown name gives 0 without creating an entry.
    auto it = _impl->counters.find(name);
    return it == _impl->counters.end() ? 0 : it->second;
}

std::vector<StandinServer::Request> StandinServer::requests() const {
    std::lock_guard<std::mutex> lock(_impl->m);
    return {_impl->requests.begin(), _impl->requests.end()};
}
