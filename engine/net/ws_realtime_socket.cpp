/*
 * Carries requests and pushed events over one WebSocket, split between two threads. The I/O thread
 * parses each frame and posts the result to the main loop, where _on_envelope either completes the
 * request waiting under the same cid or emits a signal. Posted work passes two guards before it
 * touches the socket: the lifetime watch tells whether the object still exists, and the generation
 * tells whether the event belongs to the current connection. Requests end by an answer, by the
 * timer or by _fail_requests, and all three go through the same pending reply.
 */
#include "engine/net/ws_realtime_socket.h"

#include <chrono>

#include "engine/core/scheduler.h"
#include "engine/net/http_client.h"

namespace {
constexpr const char* NOT_OPEN = "the realtime socket is not connected";

// A free function with the threshold passed in, so that the I/O thread can log from the Wire's
// copy of the level without reading the socket.
void log_at(Log::Level threshold, Log::Level level, const std::string& line) {
    if (level >= threshold) Log::write(level, line);
}
}  // namespace

WsRealtimeSocket::WsRealtimeSocket(std::shared_ptr<HttpClient> http, Config config)
    : _http(std::move(http)), _config(std::move(config)) {}

WsRealtimeSocket::~WsRealtimeSocket() {
    ++_generation;
    // An open link says goodbye with a close frame (the client's end waits for it briefly);
    // what it reports afterwards finds this socket gone.
    if (_link && _link->is_open()) {
        _link->close();
    } else if (_link) {
        _link->abort();
    }
    _link.reset();
    // Waiting requests resume later, see that the socket is gone and touch nothing of it.
    _fail_requests("the realtime socket was destroyed");
}

void WsRealtimeSocket::_log(Log::Level level, const std::string& line) const {
    log_at(_config.log_level, level, line);
}

// The coroutine may resume after the socket was destroyed or closed, so the result of the open is
// checked in a fixed order: object alive, generation unchanged, link present, not already closed.
// The link is stored only after all four.
Task<NetResult<bool>> WsRealtimeSocket::connect(Session session, bool appear_online) {
    using R = NetResult<bool>;
    if (_connected) co_return R::success(true);
    if (_connecting) co_return R::failure(0, "the realtime socket is already connecting");
    _connecting = true;
    _closed_during_connect = false;
    // Raising the number cuts off events still queued from an earlier connection. For example, the
    // first connect takes 1; a close() during the wait makes it 2, and on resuming 1 != 2 drops
    // the result.
    const uint64_t gen = ++_generation;
    // Shared ownership lets the handlers keep counting after the socket itself is gone.
    auto wire = std::make_shared<Wire>();
    wire->log_level = _config.log_level;
    const std::weak_ptr<void> alive = _lifetime.watch();
    // A raw pointer, to be dereferenced only on the main loop and only after the alive check.
    WsRealtimeSocket* self = this;

    WebSocketOptions opt;
    opt.scheme = _config.scheme;
    opt.host = _config.host;
    opt.port = _config.port;
    opt.target = std::string("/ws?lang=en&status=") + (appear_online ? "true" : "false") +
                 "&token=" + HttpClient::url_encode(session.token());
    opt.timeout_ms = _config.timeout_ms;
    opt.max_read_bytes = MAX_INCOMING_BYTES;
    // I/O thread: decode here so that the main loop gets ready records.
    opt.on_text = [wire, alive, self, gen](std::string text) {
        std::string why;
        auto env = Envelope::parse(text, &why);
        if (!env) {
            const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now().time_since_epoch())
                                    .count();
            // The window start begins at minus one window length, so the first malformed envelope
            // opens a new window. With 20 in one window, 8 are logged and 12 counted; the count is
            // written when the next malformed envelope arrives at least 10000 ms after the window
            // began.
            if (now - wire->malformed_window_start_ms >= MALFORMED_WINDOW_MS) {
                if (wire->malformed_unlogged > 0) {
                    log_at(wire->log_level, Log::Level::ERROR,
                           "Realtime: dropped " + std::to_string(wire->malformed_unlogged) +
                               " more malformed envelopes from the server");
                }
                wire->malformed_window_start_ms = now;
                wire->malformed_logged = 0;
                wire->malformed_unlogged = 0;
            }
            if (wire->malformed_logged < MALFORMED_LINES_PER_WINDOW) {
                ++wire->malformed_logged;
                log_at(wire->log_level, Log::Level::ERROR,
                       "Realtime: dropped a malformed envelope from the server (" + why + ")");
            } else {
                ++wire->malformed_unlogged;
            }
            return;
        }
        if (env->kind == IncomingEnvelope::Kind::IGNORED) return;
        // Once cut for falling behind, what the link still reads is dropped: the main loop may
        // have caught up meanwhile, and the socket is going away.
        if (wire->overflowed.load()) return;
        // fetch_add returns the count before the addition: 8191 lets this envelope in as the
        // 8192nd, while 8192 refuses it and the addition is taken back.
        if (wire->backlog.fetch_add(1) >= MAX_BACKLOG) {
            wire->backlog.fetch_sub(1);
            // exchange returns the old flag, so the message and the cut happen once per
            // connection.
            if (!wire->overflowed.exchange(true)) {
                log_at(wire->log_level, Log::Level::ERROR,
                       "Realtime: the main loop is not keeping up with the server; closing the "
                       "socket");
                // Cut here: the main loop is the one that is behind.
                std::shared_ptr<WebSocketLink> link;
                {
                    std::lock_guard<std::mutex> lock(wire->link_mutex);
                    link = wire->link.lock();
                }
                // The local shared pointer keeps the link alive for the abort, which runs after
                // the mutex is released.
                if (link) link->abort();
            }
            return;
        }
        Scheduler::instance().post([wire, alive, self, gen, e = std::move(*env)]() {
            // Lowered before the guards, so that an envelope of a dead or replaced connection
            // still gives its place back.
            wire->backlog.fetch_sub(1);
            // The order matters: the generation can be read through self only once the object is
            // known to exist.
            if (alive.expired() || self->_generation != gen) return;
            self->_on_envelope(e);
        });
    };
    opt.on_closed = [alive, self, gen](int code, std::string reason) {
        Scheduler::instance().post([alive, self, gen, code, reason = std::move(reason)]() {
            if (alive.expired() || self->_generation != gen) return;
            self->_on_closed(code, reason);
        });
    };

    // The local copy keeps the client alive across the wait even if the socket, and its own
    // pointer, are destroyed.
    auto http = _http;
    WebSocketOpenResult res = co_await http->open_websocket(std::move(opt));
    // Must come before any use of a member, since the members are gone when the watch has expired.
    if (alive.expired()) {
        if (res.link) res.link->abort();
        co_return R::failure(0, "the realtime socket was destroyed");
    }
    _connecting = false;
    if (_generation != gen) {
        if (res.link) res.link->abort();
        co_return R::failure(0, "the realtime socket was closed while connecting");
    }
    if (!res.link) {
        _log(Log::Level::INFO, "Realtime: connection failed: " + res.error);
        // The HTTP status is passed on only when the exchange itself succeeded, for example a 401
        // answer to the upgrade; otherwise the caller gets 0.
        const int status = res.result == HttpResult::OK ? res.status : 0;
        co_return R::failure(status, res.error.empty() ? "connection failed" : res.error);
    }
    // The close event has already been handled here. Storing the link now would leave the socket
    // marked connected with no further close event to clear it.
    if (_closed_during_connect) {
        co_return R::failure(0, "the server closed the realtime socket at once");
    }
    _link = res.link;
    _wire = wire;
    {
        // The I/O thread reads this pointer when it cuts the connection, hence the lock. It is
        // weak so that handlers holding the Wire do not keep the link alive.
        std::lock_guard<std::mutex> lock(wire->link_mutex);
        wire->link = res.link;
    }
    _connected = true;
    co_return R::success(true);
}

// The map, the timer and this coroutine hold the same pending reply. The timer is not cancelled
// when an answer arrives, so set() must tolerate a later second call. Callers check beforehand
// that _link is set.
Task<WsRealtimeSocket::Reply> WsRealtimeSocket::_request(std::string cid, std::string text) {
    Pending<Reply> reply;
    // Registered before sending, so that the answer finds its entry.
    _requests.emplace(cid, reply);
    _link->send_text(std::move(text));
    _http->call_later(_config.timeout_ms, [reply]() {
        Reply r;
        r.failure = "no reply from the server in time";
        reply.set(std::move(r));
    });
    const std::weak_ptr<void> alive = _lifetime.watch();
    Reply r = co_await reply;
    // After a time-out this removes the entry, and a late answer is then treated as one to an old
    // request. After _fail_requests the map is already empty and the erase does nothing.
    if (!alive.expired()) _requests.erase(cid);
    co_return r;
}

Task<NetResult<Match>> WsRealtimeSocket::join_match(std::string match_id,
                                                    std::map<std::string, std::string> metadata) {
    using R = NetResult<Match>;
    if (!_connected || !_link) co_return R::failure(0, NOT_OPEN);
    const std::string cid = std::to_string(_next_cid++);
    std::string text = Envelope::match_join(cid, match_id, metadata);
    if (text.size() > max_message_bytes)
        co_return R::failure(0, "the match join request is over the server's message limit");
    Reply r = co_await _request(cid, std::move(text));
    // Status 0 marks a failure without an answer (time-out or closed socket); a refusal by the
    // server carries 403 with its own code and message.
    if (!r.answered) co_return R::failure(0, r.failure);
    if (r.env.kind == IncomingEnvelope::Kind::ERROR)
        co_return R::failure(REALTIME_REFUSED_STATUS, r.env.error_message, r.env.error_code);
    if (r.env.kind != IncomingEnvelope::Kind::MATCH)
        co_return R::failure(0, "malformed reply to the match join: " + r.env.key);
    co_return R::success(std::move(r.env.match));
}

Task<NetResult<bool>> WsRealtimeSocket::leave_match(std::string match_id) {
    using R = NetResult<bool>;
    if (!_connected || !_link) co_return R::failure(0, NOT_OPEN);
    const std::string cid = std::to_string(_next_cid++);
    Reply r = co_await _request(cid, Envelope::match_leave(cid, match_id));
    if (!r.answered) co_return R::failure(0, r.failure);
    if (r.env.kind == IncomingEnvelope::Kind::ERROR)
        co_return R::failure(REALTIME_REFUSED_STATUS, r.env.error_message, r.env.error_code);
    // The acknowledgement is the bare cid; anything else with our cid is taken as success too.
    co_return R::success(true);
}

// Sent without a cid and without waiting: a drop shows only in the log, not to the caller.
void WsRealtimeSocket::send_match_state(const std::string& match_id, int64_t op_code,
                                        const std::string& data_json) {
    if (!_connected || !_link) {
        _log(Log::Level::DEBUG, "Realtime: match state dropped: the socket is not connected");
        return;
    }
    std::string text = Envelope::match_data_send(match_id, op_code, data_json);
    if (text.size() > max_message_bytes) {
        // The server would close the socket on it.
        _log(Log::Level::ERROR, "Realtime: match state with op code " + std::to_string(op_code) +
                                    " dropped: " + std::to_string(text.size()) +
                                    " bytes is over the server's limit of " +
                                    std::to_string(max_message_bytes));
        return;
    }
    _link->send_text(std::move(text));
}

void WsRealtimeSocket::close() {
    if (_connecting && !_link) {
        // The connect in flight sees the new generation and drops its result.
        ++_generation;
        _connecting = false;
        return;
    }
    if (!_link) return;
    // The link and the generation are left as they are, so that the close event still passes its
    // guard and _on_closed finds a link and emits closed. Requests fail at once instead of waiting
    // for that event.
    _link->close();
    _connected = false;
    _fail_requests("the realtime socket was closed");
}

void WsRealtimeSocket::_on_envelope(const IncomingEnvelope& env) {
    if (!env.cid.empty()) {
        auto it = _requests.find(env.cid);
        if (it != _requests.end()) {
            Reply r;
            r.answered = true;
            r.env = env;
            // The entry stays in the map; the waiting _request erases it when it resumes.
            it->second.set(std::move(r));
            return;
        }
        if (env.kind == IncomingEnvelope::Kind::ERROR) {
            _log(Log::Level::WARN, "Realtime: server error " + std::to_string(env.error_code) +
                                       " for an old request: " + env.error_message);
        }
        // Match data and notifications are delivered even with an unknown cid. Other kinds stop
        // here: if request 7 timed out, its late match reply is dropped.
        if (env.kind != IncomingEnvelope::Kind::MATCH_DATA &&
            env.kind != IncomingEnvelope::Kind::NOTIFICATIONS)
            return;
    }
    // Taken before emitting, because a listener may destroy the socket. The envelope belongs to
    // the posted task, so looping over it stays valid until the check.
    const std::weak_ptr<void> alive = _lifetime.watch();
    switch (env.kind) {
        case IncomingEnvelope::Kind::MATCH_DATA:
            received_match_state.emit(env.match_state);
            break;
        case IncomingEnvelope::Kind::NOTIFICATIONS:
            for (const auto& n : env.notifications) {
                if (alive.expired()) return;  // a listener dropped the socket
                received_notification.emit(n);
            }
            break;
        case IncomingEnvelope::Kind::ERROR:
            _log(Log::Level::WARN, "Realtime: server error " + std::to_string(env.error_code) +
                                       ": " + env.error_message);
            break;
        default:
            break;
    }
}

void WsRealtimeSocket::_on_closed(int code, const std::string& reason) {
    // No link is stored yet, so the event is only noted for connect(), which reports the failure
    // itself; closed is not emitted.
    if (_connecting) {
        _closed_during_connect = true;
        return;
    }
    const bool was_open = _link != nullptr;
    _link.reset();
    _wire.reset();
    _connected = false;
    _fail_requests("the realtime socket closed");
    _log(Log::Level::INFO, "Realtime: socket closed (" + std::to_string(code) +
                               (reason.empty() ? "" : " " + reason) + ")");
    // Emitted last, when the state is already reset: a listener may connect again or destroy the
    // socket.
    if (was_open) closed.emit();
}

void WsRealtimeSocket::_fail_requests(const std::string& why) {
    // Moved to a local first, so that the loop does not depend on the member map; clear() then
    // gives the moved-from map a definite empty state.
    auto waiting = std::move(_requests);
    _requests.clear();
    for (auto& [cid, reply] : waiting) {
        Reply r;
        r.failure = why;
        reply.set(std::move(r));
    }
}
