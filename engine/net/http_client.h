#pragma once
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/task.h"
#include "engine/net/websocket_link.h"

// How a transfer ended, before any HTTP status is looked at.
enum class HttpResult {
    OK = 0,
    BAD_URL = 1,
    CANT_CONNECT = 2,  // host not resolved, connection refused or unreachable
    TLS_FAILED = 3,
    TIMED_OUT = 4,
    CLOSED = 5,     // the server closed the connection without an answer
    BAD_REPLY = 6,  // not HTTP, or broken framing
    TOO_LARGE = 7,
    FILE_ERROR = 8,
    CANCELLED = 9,  // the client was shut down
};

struct HttpRequest {
    std::string method = "GET";
    std::string scheme = "http";  // "http" or "https"
    std::string host = "127.0.0.1";
    int port = 80;
    std::string target = "/";  // path and query, already escaped
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    int64_t timeout_ms = 5000;  // the whole exchange, connection included
    size_t max_body_bytes = 16u * 1024u * 1024u;
};

struct HttpResponse {
    HttpResult result = HttpResult::OK;
    int status = 0;  // 0 when no answer came
    std::string body;
    std::string error;  // what went wrong when result is not OK
    std::string content_type;
};

// Bytes of a running download, written by the I/O thread and read by anyone.
struct DownloadProgress {
    std::atomic<int64_t> received{0};
    std::atomic<int64_t> expected{-1};  // the size the server announced, -1 until known
    // Set by anyone to end the download (it then fails with CANCELLED).
    std::atomic<bool> cancelled{false};
};

// What a download may take before it fails. Zero leaves a bound out.
struct DownloadLimits {
    int64_t idle_timeout_ms = 30000;  // no byte for this long
    int64_t timeout_ms = 0;           // the whole transfer
    int64_t max_bytes = 0;            // a larger announced size fails before the body
    int64_t min_bytes_per_s = 0;      // measured over each rate window of the body
    int64_t rate_window_ms = 10000;
};

struct UrlParts {
    std::string scheme;
    std::string host;
    int port = 0;
    std::string target;
};

// What a new WebSocket is opened with. The two handlers run on the I/O thread and must only
// do thread-safe work (parse, count, post to the main loop).
struct WebSocketOptions {
    std::string scheme = "http";  // the server's scheme: "https" gives wss
    std::string host = "127.0.0.1";
    int port = 80;
    std::string target = "/";
    int64_t timeout_ms = 5000;  // connection and upgrade
    // A silent connection is pinged after half of this and dropped after all of it.
    int64_t idle_timeout_ms = 45000;
    size_t max_read_bytes = 4u * 1024u * 1024u;
    std::function<void(std::string text)> on_text;
    std::function<void(int code, std::string reason)> on_closed;  // once, after the last text
};

struct WebSocketOpenResult {
    HttpResult result = HttpResult::OK;
    int status = 0;  // the HTTP status of a refused upgrade
    std::string error;
    std::shared_ptr<WebSocketLink> link;
};

// HTTP(S) and WebSocket client on one I/O thread of its own. Operations are tasks that resume
// on the main loop. Idle keep-alive connections are reused. Destroying the client ends every
// transfer in flight (they resume with CANCELLED).
class HttpClient {
  public:
    // The longest the client's end waits for its open sockets' closing handshakes.
    static constexpr int64_t CLOSE_WAIT_MS = 300;

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // One request and its answer; never throws, every failure is in the response.
    Task<HttpResponse> request(HttpRequest request);
    // Downloads url into file (replacing it) while updating progress. Fails when no byte comes
    // for idle_timeout_ms, or when the whole transfer takes more than timeout_ms (0: no limit).
    // Only a 200 answer is written; the response's body stays empty.
    Task<HttpResponse> download(std::string url, std::filesystem::path file,
                                std::shared_ptr<DownloadProgress> progress, int64_t idle_timeout_ms,
                                int64_t timeout_ms = 0);
    // The same with every bound: past max_bytes it fails TOO_LARGE, slower than the minimum
    // rate it fails TIMED_OUT.
    Task<HttpResponse> download(std::string url, std::filesystem::path file,
                                std::shared_ptr<DownloadProgress> progress, DownloadLimits limits);
    // Opens a WebSocket; the result holds the link once the upgrade succeeded.
    Task<WebSocketOpenResult> open_websocket(WebSocketOptions options);
    // Runs fn on the main loop once ms of real time have passed (time-outs that must run
    // while the game's clock is paused or manual).
    void call_later(int64_t ms, std::function<void()> fn);

    // "scheme://host[:port]/target" split up; nothing for anything else.
    static std::optional<UrlParts> parse_url(std::string_view url);
    // Percent-encoding of a query value or a path segment (unreserved characters kept).
    static std::string url_encode(std::string_view text);

  private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};
