// The one translation unit that holds Boost.Asio, Boost.Beast and OpenSSL: HTTP(S) requests,
// downloads and WebSockets on one I/O thread, with completions posted to the main loop.
// This Boost detects C++20 coroutines for g++ only; clang (the fuzz builds) has them too.
#if defined(__clang__) && defined(__cpp_impl_coroutine) && !defined(BOOST_ASIO_HAS_CO_AWAIT)
#define BOOST_ASIO_HAS_CO_AWAIT 1
#endif
#include <utility>

#include "engine/net/http_client.h"

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <chrono>
#include <cstdio>
#include <deque>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <thread>
#include <algorithm>

#include "engine/core/pending.h"
#include "engine/core/scheduler.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using SteadyClock = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace {

constexpr auto POOL_IDLE_LIMIT = std::chrono::seconds(30);  // the server drops idle ones at 60 s
// Limits the idle connections kept for one key, not the number in use at once: requests that find
// no idle connection open another.
constexpr size_t POOL_MAX_PER_HOST = 8;
// Set on the parsers of both requests and downloads. A longer header ends the transfer as
// TOO_LARGE.
constexpr size_t HEADER_LIMIT = 64 * 1024;

// Makes a co_await store its error in ec instead of throwing. An exception would leave the
// coroutine before the caller's finish is reached, and the waiter would get no answer. ec must
// live until the await is over, and it has to be tested before the next one overwrites it.
auto redirect(beast::error_code& ec) {
    return asio::redirect_error(asio::use_awaitable, ec);
}

bool is_ip_literal(const std::string& host) {
    beast::error_code ec;
    asio::ip::make_address(host, ec);
    return !ec;
}

// The pool key. The scheme is part of it so that a plain connection is not taken for a TLS one on
// the same host and port. Hosts are compared as written: two spellings of one name get separate
// connections.
std::string port_key(const std::string& scheme, const std::string& host, int port) {
    return scheme + "://" + host + ":" + std::to_string(port);
}

// Maps a failed step to how the transfer ended.
HttpResult classify(const beast::error_code& ec, bool connecting) {
    // The order of these tests matters. The body limit, header limit and end of stream errors
    // belong to the HTTP category as well, so they must be picked out before the category test
    // below turns them into BAD_REPLY.
    if (ec == beast::error::timeout) return HttpResult::TIMED_OUT;
    if (ec == http::error::body_limit || ec == http::error::header_limit ||
        ec == websocket::error::message_too_big)
        return HttpResult::TOO_LARGE;
    if (ec == http::error::end_of_stream || ec == asio::error::eof ||
        ec == asio::error::connection_reset || ec == asio::error::broken_pipe ||
        ec == ssl::error::stream_truncated)
        return connecting ? HttpResult::CANT_CONNECT : HttpResult::CLOSED;
    // Tests the whole OpenSSL error category. A truncated stream is not in it and was treated as a
    // closed connection above.
    if (ec.category() == asio::error::get_ssl_category()) return HttpResult::TLS_FAILED;
    // bad_version serves just as a sample to get hold of the HTTP error category; what is left in
    // that category at this point is a parse error.
    if (&ec.category() == &http::make_error_code(http::error::bad_version).category())
        return HttpResult::BAD_REPLY;
    if (ec == asio::error::operation_aborted) return HttpResult::CANCELLED;
    // The same system error reads as "could not connect" or "closed" depending on the phase the
    // caller says it was in.
    return connecting ? HttpResult::CANT_CONNECT : HttpResult::CLOSED;
}

const char* describe(HttpResult r) {
    switch (r) {
        case HttpResult::OK:
            return "ok";
        case HttpResult::BAD_URL:
            return "bad address";
        case HttpResult::CANT_CONNECT:
            return "cannot connect";
        case HttpResult::TLS_FAILED:
            return "TLS handshake failed";
        case HttpResult::TIMED_OUT:
            return "timed out";
        case HttpResult::CLOSED:
            return "connection closed without an answer";
        case HttpResult::BAD_REPLY:
            return "malformed reply";
        case HttpResult::TOO_LARGE:
            return "reply too large";
        case HttpResult::FILE_ERROR:
            return "cannot write the file";
        case HttpResult::CANCELLED:
            return "cancelled";
    }
    // Reached just for a value that is not one of the enumerators. Without a default case, a
    // compiler that checks switches can point to an enumerator added later and not named here.
    return "?";
}

// For CANT_CONNECT and "cannot resolve x" the text is "cannot connect: cannot resolve x"; without
// a detail it is the description alone. Status 0 means that no HTTP status arrived, and callers
// that have one put it back.
HttpResponse failure(HttpResult r, const std::string& detail) {
    HttpResponse out;
    out.result = r;
    out.status = 0;
    out.error = std::string(describe(r)) + (detail.empty() ? "" : ": " + detail);
    return out;
}

// One TCP connection, with TLS over it for https.
struct Conn {
    // The port_key this connection was opened for, under which put_idle files it again.
    std::string key;
    // Carries the traffic of a plain connection. With TLS it stays unused, because the TLS stream
    // contains a TCP stream of its own.
    beast::tcp_stream tcp;
    std::unique_ptr<beast::ssl_stream<beast::tcp_stream>> tls;
    // Bytes read from the socket but not yet consumed by a parser. It belongs to the connection,
    // since read-ahead data would be lost if every answer used a new buffer.
    beast::flat_buffer buffer;
    SteadyClock::time_point idle_since{};

    // A null context makes a plain connection. The context must outlive the stream made from it.
    Conn(asio::io_context& ioc, ssl::context* tls_ctx) : tcp(ioc) {
        if (tls_ctx) tls = std::make_unique<beast::ssl_stream<beast::tcp_stream>>(ioc, *tls_ctx);
    }
    // Deadlines and socket options have to go through here, so that they reach the TCP stream in
    // use and not the unused tcp member of a TLS connection.
    beast::tcp_stream& lowest() { return tls ? beast::get_lowest_layer(*tls) : tcp; }
};

// Everything of one client that lives on (or for) its I/O thread.
struct IoCore {
    ssl::context tls_ctx{ssl::context::tls_client};  // outlives every stream made from it
    asio::io_context ioc{1};
    // Without this guard run() would return as soon as there was nothing to do, and the thread
    // would end before the first request.
    asio::executor_work_guard<asio::io_context::executor_type> work{ioc.get_executor()};
    std::thread thread;

    // Transfers in flight, by id: what to tell their waiters when the client shuts down.
    std::mutex inflight_mutex;
    // Guarded by inflight_mutex, as the map is: ids are taken on the calling thread and erased on
    // the I/O thread.
    uint64_t next_id = 1;
    std::map<uint64_t, std::function<void()>> inflight;

    // I/O thread only.
    std::multimap<std::string, std::unique_ptr<Conn>> idle;

    // Every WebSocket opened, so that the client's end can close them properly.
    std::mutex links_mutex;
    std::vector<std::weak_ptr<WebSocketLink>> links;
    // Drops dead entries while adding, so the list does not grow with each reconnect. The pointers
    // are weak, so being listed does not keep a closed link alive.
    void remember(const std::shared_ptr<WebSocketLink>& link) {
        std::lock_guard<std::mutex> lock(links_mutex);
        std::erase_if(links, [](const std::weak_ptr<WebSocketLink>& w) { return w.expired(); });
        links.push_back(link);
    }

    IoCore() {
        beast::error_code ec;
        tls_ctx.set_default_verify_paths(ec);
        // The peer's certificate chain must verify against the default paths set above, otherwise
        // the handshake fails. The host name is checked separately for each connection.
        tls_ctx.set_verify_mode(ssl::verify_peer);
        // Comes last: the new thread uses ioc at once, and the other members have to be ready by
        // then.
        thread = std::thread([this] { ioc.run(); });
    }

    // Records how to answer this waiter if the client ends first. It has to run before the job is
    // posted, or finish could look for an id that is not registered yet. The stored function owns
    // copies of p and the answer, so it remains callable after the IoCore is gone.
    template <class T>
    uint64_t track(const Pending<T>& p, T cancelled) {
        std::lock_guard<std::mutex> lock(inflight_mutex);
        const uint64_t id = next_id++;
        inflight.emplace(id, [p, cancelled]() { p.post(cancelled); });
        return id;
    }
    // Takes the entry out before answering, so that the client's end cannot answer the same waiter
    // a second time. The lock is released before the post, which keeps foreign code out of the
    // locked section.
    template <class T>
    void finish(uint64_t id, const Pending<T>& p, T value) {
        {
            std::lock_guard<std::mutex> lock(inflight_mutex);
            inflight.erase(id);
        }
        p.post(std::move(value));
    }

    // An idle connection to key that the server has not closed meanwhile.
    std::unique_ptr<Conn> take_idle(const std::string& key) {
        // Each candidate leaves the pool before it is tested. One that fails is destroyed at the
        // end of its round, which closes it, so a search also clears away the dead connections it
        // meets.
        auto range = idle.equal_range(key);
        for (auto it = range.first; it != range.second;) {
            std::unique_ptr<Conn> c = std::move(it->second);
            it = idle.erase(it);
            if (still_open(*c)) return c;
        }
        return nullptr;
    }
    static bool still_open(Conn& c) {
        auto& sock = c.lowest().socket();
        // Bytes left in the buffer were sent beyond the last answer. The next request would read
        // them as the start of its own.
        if (!sock.is_open() || c.buffer.size() > 0) return false;
        if (SteadyClock::now() - c.idle_since > POOL_IDLE_LIMIT) return false;
        // A readable idle socket is one the server closed (or a TLS close alert): never reuse it.
        beast::error_code ec;
        // The probe must not wait: a blocking read on a quiet socket would stop every transfer on
        // the I/O thread.
        sock.non_blocking(true, ec);
        char byte = 0;
        sock.read_some(asio::buffer(&byte, 1), ec);
        beast::error_code ignored;
        sock.non_blocking(false, ignored);
        // "Nothing to read yet" is the one good outcome. An end of file means closed, and a byte
        // that did arrive has now been taken out of the stream, so that connection cannot be used
        // further.
        return ec == asio::error::would_block;
    }
    void put_idle(std::unique_ptr<Conn> c) {
        // When the key is full, c goes out of scope here and the connection is closed.
        if (idle.count(c->key) >= POOL_MAX_PER_HOST) return;
        c->idle_since = SteadyClock::now();
        // The deadline of the finished request must not carry over to the idle time. exchange sets
        // a new one when it takes the connection again.
        c->lowest().expires_never();
        // Copied first, because the next line gives c away and its key must not be read through a
        // moved pointer.
        const std::string key = c->key;
        idle.emplace(key, std::move(c));
    }
};

}  // namespace

// Adds nothing to IoCore. The helpers in the unnamed namespaces take an IoCore pointer and so need
// not name this nested type.
struct HttpClient::Impl : IoCore {};

namespace {

// Resolves and connects (and shakes hands for TLS) before the deadline.
asio::awaitable<HttpResponse> open_conn(asio::io_context& ioc, Conn& c, const std::string& host,
                                        int port, SteadyClock::time_point deadline) {
    beast::error_code ec;
    auto resolver = std::make_shared<tcp::resolver>(ioc);
    // The TCP stream's own deadline covers connecting, reading and writing but not the name
    // lookup, which therefore gets a separate timer.
    auto watchdog = std::make_shared<asio::steady_timer>(ioc);
    // The flag and the resolver are shared with the timer's handler, since that handler can still
    // run after this coroutine has gone on or ended.
    auto resolve_late = std::make_shared<bool>(false);
    watchdog->expires_at(deadline);
    watchdog->async_wait([resolver, resolve_late](beast::error_code e) {
        // An error means that the timer was cancelled because the lookup finished in time; then
        // there is nothing to stop.
        if (!e) {
            *resolve_late = true;
            resolver->cancel();
        }
    });
    auto results = co_await resolver->async_resolve(host, std::to_string(port), redirect(ec));
    watchdog->cancel();
    // Tested before ec: a lookup stopped by the timer also ends with an error and would otherwise
    // be reported as a name that cannot be resolved.
    if (*resolve_late) co_return failure(HttpResult::TIMED_OUT, "resolving " + host);
    if (ec) co_return failure(HttpResult::CANT_CONNECT, "cannot resolve " + host);

    // The deadline is a point in time, not a duration. If 2000 ms of 5000 went into the lookup,
    // connecting and the TLS handshake share the remaining 3000.
    c.lowest().expires_at(deadline);
    co_await c.lowest().async_connect(results, redirect(ec));
    if (ec) {
        const HttpResult r =
            ec == beast::error::timeout ? HttpResult::TIMED_OUT : HttpResult::CANT_CONNECT;
        co_return failure(r, ec.message());
    }
    beast::error_code ignored;
    // Sends small writes without waiting to collect more. It affects speed alone, so a failure to
    // set it is ignored.
    c.lowest().socket().set_option(tcp::no_delay(true), ignored);
    if (c.tls) {
        if (!is_ip_literal(host)) SSL_set_tlsext_host_name(c.tls->native_handle(), host.c_str());
        // A valid chain proves that the certificate was issued to somebody; this check ties it to
        // the host that was asked for. It has to be set before the handshake, during which it is
        // called.
        c.tls->set_verify_callback(ssl::host_name_verification(host));
        co_await c.tls->async_handshake(ssl::stream_base::client, redirect(ec));
        if (ec) {
            const HttpResult r =
                ec == beast::error::timeout ? HttpResult::TIMED_OUT : HttpResult::TLS_FAILED;
            co_return failure(r, ec.message());
        }
    }
    // A default response stands for success. Callers look at its result and throw the rest away.
    co_return HttpResponse{};
}

// One body for plain and TLS streams. It returns the first error and leaves the connection for the
// caller to drop. The header is read apart from the body so that the announced length can be
// judged in between.
template <class Stream>
asio::awaitable<beast::error_code> write_read(Stream& s, beast::flat_buffer& buffer,
                                              http::request<http::string_body>& msg,
                                              http::response_parser<http::string_body>& parser,
                                              bool& wrote, size_t max_body_bytes) {
    beast::error_code ec;
    co_await http::async_write(s, msg, redirect(ec));
    if (ec) co_return ec;
    wrote = true;
    co_await http::async_read_header(s, buffer, parser, redirect(ec));
    if (ec) co_return ec;
    // This Beast reserves the announced length before it looks at the body limit: a hostile
    // length would take the memory (or throw on the I/O thread) first.
    if (auto len = parser.content_length(); len && *len > max_body_bytes)
        co_return http::error::body_limit;
    // A chunked body announces no length and passes the check above; the parser's own body limit
    // stops it here.
    co_await http::async_read(s, buffer, parser, redirect(ec));
    co_return ec;
}

// Runs on the I/O thread, which is why it may touch the pool without a lock. An answer with an
// HTTP error status still counts as OK here: judging the status is left to the caller.
asio::awaitable<HttpResponse> exchange(IoCore* impl, HttpRequest req) {
    if (req.scheme != "http" && req.scheme != "https")
        co_return failure(HttpResult::BAD_URL, "scheme " + req.scheme);
    if (req.host.empty() || req.port <= 0 || req.port > 65535)
        co_return failure(HttpResult::BAD_URL, "host or port");
    // The comparison is case-sensitive, so "post" is refused where "POST" is accepted.
    const http::verb verb = http::string_to_verb(req.method);
    if (verb == http::verb::unknown) co_return failure(HttpResult::BAD_URL, "method");
    const bool use_tls = req.scheme == "https";
    // One deadline for connecting, sending and reading together. A time-out of 0 or less becomes 1
    // ms; it does not mean waiting without limit.
    const auto deadline = SteadyClock::now() + milliseconds(std::max<int64_t>(1, req.timeout_ms));
    const std::string key = port_key(req.scheme, req.host, req.port);

    // A connection from the pool has already been through the TCP and TLS handshakes, so open_conn
    // is skipped for it.
    std::unique_ptr<Conn> conn = impl->take_idle(key);
    if (!conn) {
        conn = std::make_unique<Conn>(impl->ioc, use_tls ? &impl->tls_ctx : nullptr);
        conn->key = key;
        HttpResponse opened = co_await open_conn(impl->ioc, *conn, req.host, req.port, deadline);
        if (opened.result != HttpResult::OK) co_return opened;
    }

    http::request<http::string_body> msg{verb, req.target, 11};
    // Set before the caller's headers. Since set replaces a field of the same name, a Host given
    // in req.headers wins, and of two equal names the later one stays.
    msg.set(http::field::host, req.host + ":" + std::to_string(req.port));
    for (const auto& [name, value] : req.headers)
        msg.set(name, value);
    msg.keep_alive(true);
    msg.body() = std::move(req.body);
    // Derives Content-Length from the body, so it must follow the line that fills the body in.
    msg.prepare_payload();

    http::response_parser<http::string_body> parser;
    parser.body_limit(req.max_body_bytes);
    parser.header_limit(HEADER_LIMIT);
    // Needed even after open_conn has set it, because a pooled connection arrives with its
    // deadline switched off.
    conn->lowest().expires_at(deadline);
    bool wrote = false;
    beast::error_code ec;
    if (conn->tls) {
        ec = co_await write_read(*conn->tls, conn->buffer, msg, parser, wrote, req.max_body_bytes);
    } else {
        ec = co_await write_read(conn->tcp, conn->buffer, msg, parser, wrote, req.max_body_bytes);
    }
    // Leaving here destroys conn. After a failed exchange the position in the stream is unknown,
    // so the connection must not return to the pool.
    if (ec) co_return failure(classify(ec, false), ec.message());

    HttpResponse out;
    auto& res = parser.get();
    out.status = static_cast<int>(res.result_int());
    out.content_type = std::string(res[http::field::content_type]);
    out.body = std::move(res.body());
    // Kept when the server agrees to keep it open and the answer was read to its end; unread bytes
    // would be mistaken for the next answer.
    if (res.keep_alive() && parser.is_done()) impl->put_idle(std::move(conn));
    co_return out;
}

// Writes the body to the file piece by piece, so memory use does not grow with its size. The
// result is OK for an answered status other than 200 too, and then the file has not been touched.
template <class Stream>
asio::awaitable<HttpResponse> stream_to_file(Stream& s, Conn& c, const UrlParts& url,
                                             const std::filesystem::path& file,
                                             DownloadProgress& progress,
                                             const DownloadLimits& limits,
                                             std::optional<SteadyClock::time_point> deadline) {
    const int64_t idle_ms = limits.idle_timeout_ms;
    beast::error_code ec;
    // Each wait is bounded by the idle time-out and by what is left of the overall one.
    auto arm = [&]() -> bool {
        // With an idle time-out of 10000 ms and 3000 ms left overall, the next wait ends after
        // 3000. Arming anew before each step is what makes the idle time-out count from the last
        // progress.
        auto until = SteadyClock::now() + milliseconds(std::max<int64_t>(1, idle_ms));
        if (deadline) {
            if (SteadyClock::now() >= *deadline) return false;
            until = std::min(until, *deadline);
        }
        c.lowest().expires_at(until);
        return true;
    };
    auto timed_out = [&]() {
        // Both limits show up as the same stream time-out, so the clock decides which of the two
        // the message names.
        const bool overall = deadline && SteadyClock::now() >= *deadline;
        return failure(HttpResult::TIMED_OUT,
                       overall ? "the download took too long"
                               : "no data for " + std::to_string(idle_ms) + " ms");
    };

    http::request<http::empty_body> msg{http::verb::get, url.target, 11};
    msg.set(http::field::host, url.host);
    msg.set(http::field::accept, "*/*");
    // Asks the server to close afterwards: download connections do not go into the pool.
    msg.keep_alive(false);
    if (!arm()) co_return timed_out();
    co_await http::async_write(s, msg, redirect(ec));
    if (ec)
        co_return ec == beast::error::timeout ? timed_out()
                                              : failure(classify(ec, false), ec.message());

    // This body type hands data out through memory supplied by the caller instead of collecting it
    // in the message.
    http::response_parser<http::buffer_body> parser;
    // Not boost::none: this Beast compares a length with an empty optional as "over".
    parser.body_limit(std::numeric_limits<std::uint64_t>::max());
    parser.header_limit(HEADER_LIMIT);
    if (!arm()) co_return timed_out();
    co_await http::async_read_header(s, c.buffer, parser, redirect(ec));
    if (ec)
        co_return ec == beast::error::timeout ? timed_out()
                                              : failure(classify(ec, false), ec.message());

    HttpResponse out;
    out.status = static_cast<int>(parser.get().result_int());
    out.content_type = std::string(parser.get()[http::field::content_type]);
    // Stored before the status is judged, so an error page's length can appear here too. A chunked
    // answer has no length and leaves the value as it was.
    if (auto len = parser.content_length()) progress.expected.store(static_cast<int64_t>(*len));
    if (out.status != 200) co_return out;
    const auto too_large = [&] {
        auto f = failure(HttpResult::TOO_LARGE,
                         "more than " + std::to_string(limits.max_bytes) + " bytes");
        f.status = out.status;
        return f;
    };
    // Refuses an announced excess before the file is opened. A limit of 0 or less means no limit,
    // and a length equal to the limit is allowed.
    if (auto len = parser.content_length();
        len && limits.max_bytes > 0 && *len > static_cast<uint64_t>(limits.max_bytes))
        co_return too_large();

    // Failures past the header keep the status that came.
    auto with_status = [&](HttpResponse f) {
        f.status = out.status;
        return f;
    };
    // Opening empties an existing file, so it waits until the header has been accepted. A failure
    // from here on leaves behind what was written so far.
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    if (!f) co_return with_status(failure(HttpResult::FILE_ERROR, file.string()));
    std::vector<char> chunk(64 * 1024);
    int64_t total = 0;
    // A trickle that keeps the idle time-out at bay is still held to the minimum rate.
    auto window_start = SteadyClock::now();
    int64_t window_bytes = 0;
    while (!parser.is_done()) {
        // Looked at between reads, so a cancellation takes effect after the current wait, which
        // arm has bounded.
        if (progress.cancelled.load())
            co_return with_status(failure(HttpResult::CANCELLED, "download cancelled"));
        // Pointer and size are set anew each round because the parser uses them up: afterwards
        // size tells how much room is left.
        parser.get().body().data = chunk.data();
        parser.get().body().size = chunk.size();
        if (!arm()) co_return with_status(timed_out());
        co_await http::async_read_some(s, c.buffer, parser, redirect(ec));
        // Means that the chunk is full, which is the normal case for a large file and no failure.
        if (ec == http::error::need_buffer) ec = {};
        // With 61440 of the 65536 bytes still free, 4096 have arrived. They are handled before ec
        // is looked at, so data that came together with an error still reaches the file.
        const size_t got = chunk.size() - parser.get().body().size;
        if (got > 0) {
            total += static_cast<int64_t>(got);
            // Checked before writing, so the piece that crosses the limit does not reach the file.
            // This is what holds a body of unannounced length to the limit.
            if (limits.max_bytes > 0 && total > limits.max_bytes) co_return too_large();
            f.write(chunk.data(), static_cast<std::streamsize>(got));
            if (!f) co_return with_status(failure(HttpResult::FILE_ERROR, file.string()));
            progress.received.fetch_add(static_cast<int64_t>(got));
            window_bytes += static_cast<int64_t>(got);
        }
        // Skipped once the body is complete, so a finished download cannot fail for being slow in
        // its last stretch.
        if (limits.min_bytes_per_s > 0 && limits.rate_window_ms > 0 && !parser.is_done()) {
            const auto now = SteadyClock::now();
            const int64_t spent =
                std::chrono::duration_cast<milliseconds>(now - window_start).count();
            if (spent >= limits.rate_window_ms) {
                // Compares by multiplication to stay in whole numbers. With 1000 bytes/s required
                // and 9000 bytes in 12000 ms, 9000000 is less than 12000000 and the download
                // fails. The measured time is used, not the nominal window, since a read can end
                // well past it.
                if (window_bytes * 1000 < limits.min_bytes_per_s * spent)
                    co_return with_status(failure(
                        HttpResult::TIMED_OUT,
                        "slower than " + std::to_string(limits.min_bytes_per_s) + " bytes/s"));
                // The next window starts empty, so a fast beginning cannot make up for a later
                // stall.
                window_start = now;
                window_bytes = 0;
            }
        }
        // A body without a length ends when the server closes the connection. The parser then
        // counts it as complete, and the error is the expected ending.
        if (ec == http::error::end_of_stream && parser.is_done()) break;
        if (ec)
            co_return with_status(ec == beast::error::timeout
                                      ? timed_out()
                                      : failure(classify(ec, false), ec.message()));
    }
    // Closing flushes what the stream still buffers, so a full disk may show up just here. That is
    // why the state is tested once more.
    f.close();
    if (!f) co_return with_status(failure(HttpResult::FILE_ERROR, file.string()));
    co_return out;
}

// Uses a connection of its own rather than one from the pool. url, file and progress live in this
// coroutine's frame, so the references given to stream_to_file stay valid until it ends.
asio::awaitable<HttpResponse> download_op(IoCore* impl, UrlParts url, std::filesystem::path file,
                                          std::shared_ptr<DownloadProgress> progress,
                                          DownloadLimits limits) {
    const int64_t idle_ms = limits.idle_timeout_ms;
    std::optional<SteadyClock::time_point> deadline;
    // An overall time-out of 0 or less leaves the deadline unset, and then the idle time-out and
    // the minimum rate are what bound the download.
    if (limits.timeout_ms > 0) deadline = SteadyClock::now() + milliseconds(limits.timeout_ms);
    // Lookup, connect and TLS handshake together get one idle time-out, cut short by the overall
    // deadline when that comes first.
    auto connect_by = SteadyClock::now() + milliseconds(std::max<int64_t>(1, idle_ms));
    if (deadline) connect_by = std::min(connect_by, *deadline);
    Conn conn(impl->ioc, url.scheme == "https" ? &impl->tls_ctx : nullptr);
    HttpResponse opened = co_await open_conn(impl->ioc, conn, url.host, url.port, connect_by);
    if (opened.result != HttpResult::OK) co_return opened;
    if (conn.tls)
        co_return co_await stream_to_file(*conn.tls, conn, url, file, *progress, limits, deadline);
    co_return co_await stream_to_file(conn.tcp, conn, url, file, *progress, limits, deadline);
}

// One open WebSocket over a plain or a TLS stream. Lives as long as its read loop or its owner.
template <class Next>
class WsLink final : public WebSocketLink, public std::enable_shared_from_this<WsLink<Next>> {
  public:
    // The extra arguments go to the stream below the WebSocket: the TLS context for a TLS link,
    // nothing for a plain one.
    template <class... A>
    explicit WsLink(asio::io_context& ioc, A&&... args)
        : ws(ioc, std::forward<A>(args)...), _ioc(ioc) {}

    // Can be called from another thread, because the work is posted to the I/O thread. Posts run
    // in order, so texts keep the order in which they were sent. A text that finds the link closed
    // or closing is dropped without a report.
    void send_text(std::string text) override {
        asio::post(_ioc, [self = this->shared_from_this(), t = std::move(text)]() mutable {
            self->_queue_write(std::move(t));
        });
    }
    void close() override {
        // The captured self keeps the link alive until the posted job has run, even if the owner
        // lets go at once.
        asio::post(_ioc, [self = this->shared_from_this()]() {
            // A second close does nothing, and from here on _queue_write turns new texts away.
            if (!self->_open || self->_closing) return;
            self->_closing = true;
            self->ws.async_close(websocket::close_code::normal, [self](beast::error_code ec) {
                // If the closing handshake fails, the socket is cut so that the read loop cannot
                // stay waiting on it.
                if (ec) self->abort_now();
            });
        });
    }
    void abort() override {
        asio::post(_ioc, [self = this->shared_from_this()]() { self->abort_now(); });
    }
    bool is_open() const override { return _open.load(); }
    void mark_open() { _open = true; }

    // For the I/O thread. Closing the socket makes the pending read fail, and the read loop then
    // reports the end, so on_closed is not called from here.
    void abort_now() {
        beast::error_code ignored;
        beast::get_lowest_layer(ws).socket().close(ignored);
    }

    // Reads until the socket ends, handing each message to on_text, then reports the close.
    static asio::awaitable<void> read_loop(std::shared_ptr<WsLink> self) {
        // The coroutine holds the link through its parameter, which keeps an open socket alive
        // without an owner. Both callbacks run on the I/O thread.
        beast::error_code ec;
        for (;;) {
            // A new buffer for each message: a read appends to what is there, so an old one would
            // put the last message in front of the next.
            beast::flat_buffer buffer;
            co_await self->ws.async_read(buffer, redirect(ec));
            if (ec) break;
            if (self->on_text) self->on_text(beast::buffers_to_string(buffer.data()));
        }
        // Cleared before on_closed, so the callback already finds the link closed. The client's
        // destructor waits for this flag as well.
        self->_open = false;
        int code = static_cast<int>(self->ws.reason().code);
        // A close frame without a status code is reported as 1005 ("no status received").
        if (code == 0) code = 1005;
        std::string reason(self->ws.reason().reason.c_str());
        // This error alone means that the closing handshake was completed. A server that closes
        // with 4000 is reported with 4000 and its reason; a lost connection gives 1006 and the
        // system's text.
        if (ec != websocket::error::closed) {
            // No closing handshake: 1006 is what the protocol calls an abnormal end.
            code = 1006;
            reason = ec.message();
        }
        beast::error_code ignored;
        beast::get_lowest_layer(self->ws).socket().close(ignored);
        if (self->on_closed) self->on_closed(code, std::move(reason));
        // Releases what the callbacks captured, which also breaks a cycle if one of them holds
        // this link.
        self->on_text = nullptr;
        self->on_closed = nullptr;
    }

    websocket::stream<Next> ws;
    std::function<void(std::string)> on_text;
    std::function<void(int, std::string)> on_closed;

  private:
    void _queue_write(std::string text) {
        if (!_open || _closing) return;
        _queue.push_back(std::move(text));
        // A WebSocket stream allows one write at a time. While one is running, texts wait in the
        // queue and its completion starts the next.
        if (!_writing) _write_next();
    }
    void _write_next() {
        _writing = true;
        // The buffer points into the queue's first string without copying it. Adding at the back
        // of a deque does not move existing elements, and the front is removed after the write has
        // completed, so the pointer holds.
        ws.async_write(asio::buffer(_queue.front()),
                       [self = this->shared_from_this()](beast::error_code ec, size_t) {
                           self->_queue.pop_front();
                           if (ec) {
                               // The read loop sees the broken socket and reports the close.
                               self->_queue.clear();
                               self->_writing = false;
                               return;
                           }
                           if (self->_queue.empty()) {
                               self->_writing = false;
                           } else {
                               // _writing stays true across this call, so a text queued meanwhile
                               // does not start a second write.
                               self->_write_next();
                           }
                       });
    }

    // A reference, so the link must be destroyed before the I/O context is.
    asio::io_context& _ioc;
    std::deque<std::string> _queue;
    bool _writing = false;
    bool _closing = false;
    // Atomic because is_open is called from other threads. The queue and the two flags above are
    // touched on the I/O thread alone and need no lock.
    std::atomic<bool> _open{false};
};

// Goes through lookup, connect, TLS when the stream has it, and the WebSocket upgrade, and returns
// at the first failure. The callbacks move into the link after the upgrade has succeeded, so a
// failed opening is told through the result and not through on_closed.
template <class Next>
asio::awaitable<WebSocketOpenResult> open_ws(IoCore* impl, WebSocketOptions opt,
                                             std::shared_ptr<WsLink<Next>> link) {
    WebSocketOpenResult out;
    const auto deadline = SteadyClock::now() + milliseconds(std::max<int64_t>(1, opt.timeout_ms));
    beast::error_code ec;
    auto& lowest = beast::get_lowest_layer(link->ws);
    {
        // Reuse the connect steps of the HTTP side on a throw-away Conn-like wrapper.
        auto resolver = std::make_shared<tcp::resolver>(impl->ioc);
        auto watchdog = std::make_shared<asio::steady_timer>(impl->ioc);
        auto late = std::make_shared<bool>(false);
        watchdog->expires_at(deadline);
        watchdog->async_wait([resolver, late](beast::error_code e) {
            if (!e) {
                *late = true;
                resolver->cancel();
            }
        });
        auto results =
            co_await resolver->async_resolve(opt.host, std::to_string(opt.port), redirect(ec));
        watchdog->cancel();
        if (*late || ec) {
            const HttpResponse f = failure(*late ? HttpResult::TIMED_OUT : HttpResult::CANT_CONNECT,
                                           "resolving " + opt.host);
            out.result = f.result;
            out.error = f.error;
            co_return out;
        }
        lowest.expires_at(deadline);
        co_await lowest.async_connect(results, redirect(ec));
    }
    if (ec) {
        out.result = ec == beast::error::timeout ? HttpResult::TIMED_OUT : HttpResult::CANT_CONNECT;
        out.error = std::string(describe(out.result)) + ": " + ec.message();
        co_return out;
    }
    beast::error_code ignored;
    lowest.socket().set_option(tcp::no_delay(true), ignored);
    // Decided at compile time, because a plain TCP stream has no handshake or certificate members
    // for this block to compile against.
    if constexpr (!std::is_same_v<Next, beast::tcp_stream>) {
        auto& tls = link->ws.next_layer();
        if (!is_ip_literal(opt.host))
            SSL_set_tlsext_host_name(tls.native_handle(), opt.host.c_str());
        tls.set_verify_callback(ssl::host_name_verification(opt.host));
        co_await tls.async_handshake(ssl::stream_base::client, redirect(ec));
        if (ec) {
            out.result =
                ec == beast::error::timeout ? HttpResult::TIMED_OUT : HttpResult::TLS_FAILED;
            out.error = std::string(describe(out.result)) + ": " + ec.message();
            co_return out;
        }
    }

    // From here the WebSocket's own timers rule; the TCP stream's must be off.
    lowest.expires_never();
    websocket::stream_base::timeout t{};
    // The upgrade gets what is left of the same deadline: after 4200 of 5000 ms it has 800. The
    // minimum of 1 ms keeps an expired deadline from giving a negative duration.
    t.handshake_timeout = std::chrono::duration_cast<websocket::stream_base::duration>(std::max(
        milliseconds(1), std::chrono::duration_cast<milliseconds>(deadline - SteadyClock::now())));
    // At least one second. With the pings below, a quiet connection whose server still answers
    // does not run into this time-out, while a dead one does.
    t.idle_timeout = milliseconds(std::max<int64_t>(1000, opt.idle_timeout_ms));
    t.keep_alive_pings = true;
    link->ws.set_option(t);
    // A longer message makes the read fail, which ends the link with an abnormal close.
    link->ws.read_message_max(opt.max_read_bytes);
    // Marks outgoing messages as text frames instead of binary ones.
    link->ws.text(true);
    websocket::response_type res;
    co_await link->ws.async_handshake(res, opt.host + ":" + std::to_string(opt.port), opt.target,
                                      redirect(ec));
    if (ec) {
        // The server answered over HTTP but did not switch protocols. Its status and body are
        // passed on, since they tell why; other failures have no status.
        if (ec == websocket::error::upgrade_declined) {
            out.status = static_cast<int>(res.result_int());
            out.error = "upgrade refused: " + res.body();
        } else {
            out.result = classify(ec, true);
            out.error = std::string(describe(out.result)) + ": " + ec.message();
        }
        co_return out;
    }
    out.status = static_cast<int>(res.result_int());
    // Both callbacks must be in place before the read loop starts, or an early message would find
    // none and be lost.
    link->on_text = std::move(opt.on_text);
    link->on_closed = std::move(opt.on_closed);
    out.link = link;
    // Open before the read loop starts: a send posted from the main thread may run first.
    link->mark_open();
    impl->remember(link);
    // The loop owns a reference of its own, so the link goes on reading even if the caller drops
    // the one in the result.
    asio::co_spawn(impl->ioc, WsLink<Next>::read_loop(link), asio::detached);
    co_return out;
}

}  // namespace

HttpClient::HttpClient() {
    // The scheduler must outlive the I/O thread that posts to it.
    Scheduler::instance();
    // Starts the I/O thread as well, in the constructor of IoCore.
    _impl = std::make_unique<Impl>();
}

// Must not run on the I/O thread, which cannot join itself.
HttpClient::~HttpClient() {
    // Open sockets end with the closing handshake while the I/O thread still runs, so that the
    // server sees a goodbye rather than a dropped connection; a server that does not answer
    // holds the end for CLOSE_WAIT_MS at most.
    std::vector<std::shared_ptr<WebSocketLink>> open;
    {
        // The I/O thread may be adding a link at this moment. The strong references taken here
        // keep the links alive while their closing is awaited.
        std::lock_guard<std::mutex> lock(_impl->links_mutex);
        for (const auto& w : _impl->links) {
            if (auto link = w.lock(); link && link->is_open()) open.push_back(std::move(link));
        }
    }
    for (const auto& link : open)
        link->close();
    const auto until = SteadyClock::now() + milliseconds(CLOSE_WAIT_MS);
    auto any_open = [&open] {
        return std::any_of(open.begin(), open.end(), [](const auto& l) { return l->is_open(); });
    };
    // The read loops clear the flags on the I/O thread, so this thread has to look repeatedly.
    // With no open socket it does not wait at all.
    while (any_open() && SteadyClock::now() < until)
        std::this_thread::sleep_for(milliseconds(2));
    // Let go here: a link must not outlive the I/O context it was made on.
    open.clear();
    _impl->work.reset();
    // Makes run() return although transfers are still pending; releasing the work guard alone
    // would wait for them to finish.
    _impl->ioc.stop();
    // After the join no other thread uses the IoCore. Transfers that finished earlier have left
    // the map, so what remains has had no answer yet.
    if (_impl->thread.joinable()) _impl->thread.join();
    std::map<uint64_t, std::function<void()>> left;
    {
        std::lock_guard<std::mutex> lock(_impl->inflight_mutex);
        // Moved out because the map dies with _impl, while its functions are needed after that.
        left.swap(_impl->inflight);
    }
    _impl.reset();  // destroys the io_context and with it every suspended transfer
    // Each remaining waiter gets the CANCELLED answer it was registered with. Without this, tasks
    // waiting on a transfer would stay suspended.
    for (auto& [id, tell] : left)
        tell();
}

Task<HttpResponse> HttpClient::request(HttpRequest request) {
    Pending<HttpResponse> done;
    // The plain pointer is enough for the posted work: the destructor joins the I/O thread before
    // it frees what this points to.
    IoCore* impl = _impl.get();
    const uint64_t id = impl->track(done, failure(HttpResult::CANCELLED, ""));
    asio::post(impl->ioc, [impl, id, done, req = std::move(request)]() mutable {
        // The coroutine lambda captures nothing and takes everything as parameters. Parameters are
        // kept in the coroutine's frame, whereas captures belong to the lambda object, which is
        // gone after the first suspension.
        asio::co_spawn(
            impl->ioc,
            [](IoCore* impl, uint64_t id, Pending<HttpResponse> done,
               HttpRequest req) -> asio::awaitable<void> {
                HttpResponse res = co_await exchange(impl, std::move(req));
                impl->finish(id, done, std::move(res));
            }(impl, id, done, std::move(req)),
            asio::detached);
    });
    co_return co_await done;
}

Task<HttpResponse> HttpClient::download(std::string url, std::filesystem::path file,
                                        std::shared_ptr<DownloadProgress> progress,
                                        int64_t idle_timeout_ms, int64_t timeout_ms) {
    // Limits that are not among the parameters keep the defaults of DownloadLimits.
    DownloadLimits limits;
    limits.idle_timeout_ms = idle_timeout_ms;
    limits.timeout_ms = timeout_ms;
    co_return co_await download(std::move(url), std::move(file), std::move(progress), limits);
}

Task<HttpResponse> HttpClient::download(std::string url, std::filesystem::path file,
                                        std::shared_ptr<DownloadProgress> progress,
                                        DownloadLimits limits) {
    auto parts = parse_url(url);
    // A bad address is answered here at once, without an entry in the in-flight map or any work
    // for the I/O thread.
    if (!parts) co_return failure(HttpResult::BAD_URL, "");
    // The transfer writes its counters without testing the pointer, so a caller that does not want
    // them gets an object nobody reads.
    if (!progress) progress = std::make_shared<DownloadProgress>();
    Pending<HttpResponse> done;
    IoCore* impl = _impl.get();
    const uint64_t id = impl->track(done, failure(HttpResult::CANCELLED, ""));
    asio::post(impl->ioc, [=, p = *parts]() {
        asio::co_spawn(
            impl->ioc,
            [](IoCore* impl, uint64_t id, Pending<HttpResponse> done, UrlParts p,
               std::filesystem::path file, std::shared_ptr<DownloadProgress> progress,
               DownloadLimits limits) -> asio::awaitable<void> {
                HttpResponse res = co_await download_op(impl, p, file, progress, limits);
                impl->finish(id, done, std::move(res));
            }(impl, id, done, p, file, progress, limits),
            asio::detached);
    });
    co_return co_await done;
}

Task<WebSocketOpenResult> HttpClient::open_websocket(WebSocketOptions options) {
    WebSocketOpenResult cancelled;
    cancelled.result = HttpResult::CANCELLED;
    cancelled.error = describe(HttpResult::CANCELLED);
    // The schemes are those of HTTP: "https" selects TLS, and "ws" or "wss" is refused.
    if (options.scheme != "http" && options.scheme != "https") {
        WebSocketOpenResult bad;
        bad.result = HttpResult::BAD_URL;
        bad.error = "scheme " + options.scheme;
        co_return bad;
    }
    Pending<WebSocketOpenResult> done;
    IoCore* impl = _impl.get();
    const uint64_t id = impl->track(done, cancelled);
    asio::post(impl->ioc, [impl, id, done, opt = std::move(options)]() mutable {
        // The stream type is fixed at compile time, so each scheme has its own branch with the
        // same steps. The link is created on the I/O thread that will use it.
        if (opt.scheme == "https") {
            using L = WsLink<beast::ssl_stream<beast::tcp_stream>>;
            auto link = std::make_shared<L>(impl->ioc, impl->tls_ctx);
            asio::co_spawn(
                impl->ioc,
                [](IoCore* impl, uint64_t id, Pending<WebSocketOpenResult> done,
                   WebSocketOptions opt, std::shared_ptr<L> link) -> asio::awaitable<void> {
                    auto r = co_await open_ws(impl, std::move(opt), link);
                    impl->finish(id, done, std::move(r));
                }(impl, id, done, std::move(opt), link),
                asio::detached);
        } else {
            using L = WsLink<beast::tcp_stream>;
            auto link = std::make_shared<L>(impl->ioc);
            asio::co_spawn(
                impl->ioc,
                [](IoCore* impl, uint64_t id, Pending<WebSocketOpenResult> done,
                   WebSocketOptions opt, std::shared_ptr<L> link) -> asio::awaitable<void> {
                    auto r = co_await open_ws(impl, std::move(opt), link);
                    impl->finish(id, done, std::move(r));
                }(impl, id, done, std::move(opt), link),
                asio::detached);
        }
    });
    co_return co_await done;
}

// Waits on the I/O thread but runs fn through the scheduler. A delay below 0 counts as 0. Unlike
// transfers, these timers are not tracked: if the client ends first, fn is dropped without being
// called.
void HttpClient::call_later(int64_t ms, std::function<void()> fn) {
    IoCore* impl = _impl.get();
    asio::post(impl->ioc, [impl, ms, fn = std::move(fn)]() mutable {
        auto timer =
            std::make_shared<asio::steady_timer>(impl->ioc, milliseconds(std::max<int64_t>(0, ms)));
        // The handler holds the timer, which has no other owner once this job returns; without
        // that the timer would be destroyed and its wait cancelled.
        timer->async_wait([timer, fn = std::move(fn)](beast::error_code ec) mutable {
            if (!ec) Scheduler::instance().post(std::move(fn));
        });
    });
}

std::optional<UrlParts> HttpClient::parse_url(std::string_view url) {
    UrlParts p;
    const size_t sep = url.find("://");
    if (sep == std::string_view::npos) return std::nullopt;
    p.scheme = std::string(url.substr(0, sep));
    // Lower-cased so that later comparisons with "https", which choose TLS and the default port,
    // match any spelling.
    for (auto& c : p.scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (p.scheme != "http" && p.scheme != "https") return std::nullopt;
    std::string_view rest = url.substr(sep + 3);
    const size_t slash = rest.find_first_of("/?");
    std::string_view authority = rest.substr(0, slash);
    p.target = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
    // A request target has to start with a slash, so a query that follows the host directly gets
    // one.
    if (!p.target.empty() && p.target[0] == '?') p.target = "/" + p.target;
    // An address with a user name or password in front of the host is refused, rather than having
    // that part taken for the host.
    if (authority.find('@') != std::string_view::npos) return std::nullopt;
    p.port = p.scheme == "https" ? 443 : 80;
    std::string_view host = authority;
    // An IPv6 address contains colons itself, so the brackets, not the last colon, mark where it
    // ends. They are removed from the host; what remains in authority is empty or the port with
    // its colon.
    if (!authority.empty() && authority[0] == '[') {
        const size_t close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = authority.substr(1, close - 1);
        authority = authority.substr(close + 1);
        if (!authority.empty() && authority[0] != ':') return std::nullopt;
    } else {
        const size_t colon = authority.rfind(':');
        host = authority.substr(0, colon);
        authority = colon == std::string_view::npos ? std::string_view{} : authority.substr(colon);
    }
    if (!authority.empty()) {
        const std::string_view digits = authority.substr(1);
        // Five digits at most, so the sum below cannot exceed 99999 and overflow is out of the
        // question. A colon without a number is refused.
        if (digits.empty() || digits.size() > 5) return std::nullopt;
        int port = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') return std::nullopt;
            port = port * 10 + (c - '0');
        }
        if (port <= 0 || port > 65535) return std::nullopt;
        p.port = port;
    }
    if (host.empty()) return std::nullopt;
    p.host = std::string(host);
    for (char c : p.target) {
        // The target is copied into the request line, which a space or a line break would split.
        // The cast keeps bytes from 0x80 up from counting as negative and being refused where char
        // is signed.
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) return std::nullopt;
    }
    return p;
}

// Works byte by byte and leaves just the unreserved characters as they are. A space becomes "%20",
// a slash "%2F", and a two-byte UTF-8 letter becomes two groups such as "%C3%A9". Encoding a text
// twice would encode its percent signs again.
std::string HttpClient::url_encode(std::string_view text) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            // The upper four bits, then the lower four. c is unsigned, so both indexes stay within
            // 0 to 15: 0x2F gives '2' and 'F'.
            out.push_back(HEX[c >> 4]);
            out.push_back(HEX[c & 15]);
        }
    }
    return out;
}
