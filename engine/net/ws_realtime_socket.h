#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "engine/core/lifetime.h"
#include "engine/core/log.h"
#include "engine/core/pending.h"
#include "engine/net/envelope.h"
#include "engine/net/realtime_socket.h"

class HttpClient;
class WebSocketLink;

// The realtime socket over a WebSocket of HttpClient, speaking the server's JSON envelopes.
// Owned by whoever made it (GameClient::create_socket); everything it emits, it emits on the
// main loop. Envelopes are decoded on the I/O thread and handed over already parsed.
class WsRealtimeSocket final : public RealtimeSocket {
  public:
    struct Config {
        std::string host = "127.0.0.1";
        int port = 7350;
        std::string scheme = "http";
        int timeout_ms = 5000;  // connect and request replies
        Log::Level log_level = Log::Level::ERROR;
    };
    // More envelopes than this waiting for the main loop means it cannot keep up: the socket
    // is closed rather than memory growing without bound.
    static constexpr int64_t MAX_BACKLOG = 8192;
    // A server flooding malformed envelopes must not flood the log: this many lines a window,
    // then one count of the rest when the next window opens.
    static constexpr int64_t MALFORMED_LINES_PER_WINDOW = 8;
    static constexpr int64_t MALFORMED_WINDOW_MS = 10000;
    // The largest envelope read from the server.
    static constexpr size_t MAX_INCOMING_BYTES = 4u * 1024u * 1024u;
    // The status of a request the server answered with an error envelope (the socket has no
    // HTTP status of its own); the error's code and message come with it.
    static constexpr int REALTIME_REFUSED_STATUS = 403;

    WsRealtimeSocket(std::shared_ptr<HttpClient> http, Config config);
    ~WsRealtimeSocket() override;

    Task<NetResult<bool>> connect(Session session, bool appear_online = false) override;
    bool is_connected() const override { return _connected; }
    Task<NetResult<Match>> join_match(std::string match_id,
                                      std::map<std::string, std::string> metadata = {}) override;
    Task<NetResult<bool>> leave_match(std::string match_id) override;
    void send_match_state(const std::string& match_id, int64_t op_code,
                          const std::string& data_json) override;
    void close() override;

    const Lifetime& lifetime() const { return _lifetime; }

  private:
    struct Reply {
        bool answered = false;  // false: time-out or socket closed
        std::string failure;
        IncomingEnvelope env;
    };
    // Shared with the I/O thread's handlers of one connection.
    struct Wire {
        std::atomic<int64_t> backlog{0};
        std::atomic<bool> overflowed{false};
        Log::Level log_level = Log::Level::ERROR;
        std::mutex link_mutex;
        std::weak_ptr<WebSocketLink> link;  // set once the upgrade succeeded
        // Malformed envelopes logged in the current window, and those left unlogged since the
        // last line; read and written on the I/O thread alone.
        int64_t malformed_window_start_ms = -MALFORMED_WINDOW_MS;
        int64_t malformed_logged = 0;
        int64_t malformed_unlogged = 0;
    };

    void _log(Log::Level level, const std::string& line) const;
    Task<Reply> _request(std::string cid, std::string text);
    void _on_envelope(const IncomingEnvelope& env);
    void _on_closed(int code, const std::string& reason);
    void _fail_requests(const std::string& why);

    std::shared_ptr<HttpClient> _http;
    Config _config;
    std::shared_ptr<WebSocketLink> _link;
    std::shared_ptr<Wire> _wire;
    uint64_t _generation = 0;  // which connection the posted events belong to
    bool _connected = false;
    bool _connecting = false;
    bool _closed_during_connect = false;
    int64_t _next_cid = 1;
    std::map<std::string, Pending<Reply>> _requests;
    Lifetime _lifetime;
};
