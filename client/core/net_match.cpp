// Net: the realtime socket, the zone match, the status word, the ping, notifications and the
// small look-ups of the zone state.
#include "client/core/net.h"

#include <algorithm>

#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "engine/core/clock.h"
#include "engine/core/scheduler.h"

Task<std::string> Net::enter_world() {
    _set_status("conectando…");
    if (!socket) {
        socket = std::shared_ptr<RealtimeSocket>(client->create_socket());
        _watch_socket(socket);
    }
    // Held across the waits: the socket may be dropped meanwhile, its object must not be.
    const std::shared_ptr<RealtimeSocket> sock = socket;
    if (!sock->is_connected()) {
        // A reconnection after a long idle would otherwise offer an expired access token.
        (void)co_await _ensure_session();
        if (!session) {
            _set_status(Lang::instance().t("sem conexão"));
            co_return Lang::instance().t("Sem sessão.");
        }
        auto connected = co_await sock->connect(*session);
        if (!connected.ok() && connected.error.status == 401) {
            // A token the server no longer takes: renewed once, or the session ends there.
            if (co_await _ensure_session(true) && session)
                connected = co_await sock->connect(*session);
            if (!session) co_return Lang::instance().t("Sem sessão.");
        }
        if (!connected.ok()) {
            _set_status(Lang::instance().t("sem conexão"));
            co_return _friendly_error(connected.error);
        }
    }
    Json reply = co_await call_rpc("join_zone");
    if (!jbool(reply, "ok")) {
        _set_status("fora da zona");
        const std::string error = jstr(reply, "error");
        co_return error.empty() ? Lang::instance().t("Não foi possível entrar na zona.") : error;
    }
    zone_id = jstr(reply, "zone_id");
    const std::string joining = jstr(reply, "match_id");
    _joining_match = joining;
    auto joined = co_await sock->join_match(joining);
    _joining_match.clear();
    if (!joined.ok()) {
        _set_status("fora da zona");
        co_return _friendly_error(joined.error);
    }
    if (socket != sock) {
        // Left or lost while joining: the socket that joined is no longer ours.
        co_return Lang::instance().t("Sem conexão com o servidor. Verifique a internet.");
    }
    // Only a joined match counts: until now every send is dropped.
    match_id = joining;
    _set_status("conectado");
    _start_ping();
    co_return "";
}

void Net::leave_match() {
    _stop_ping();
    match_id.clear();
    _joining_match.clear();
    _full_warned = false;
    players.clear();
    _players_by_i.clear();
    creatures.clear();
    depleted.clear();
    corpses = Json::array();
    ground = Json::array();
}

void Net::leave_world() {
    leave_match();
    if (!socket) return;
    // Forgotten before it closes: its close is then not a loss, whenever it is reported.
    const std::shared_ptr<RealtimeSocket> old = socket;
    _drop_socket();
    old->close();
}

void Net::_watch_socket(const std::shared_ptr<RealtimeSocket>& sock) {
    // Events of a socket that is no longer ours (left, or replaced after a loss) are ignored:
    // a late close must not end the match of the socket after it.
    const RealtimeSocket* raw = sock.get();
    sock->received_match_state.connect(_life, [this, raw](const MatchState& m) {
        if (socket.get() != raw) return;
        // A server (or a stale match on the same socket) may push another match's state: a
        // welcome of it would replace this zone's players.
        if (m.match_id.empty() ||
            (m.match_id != match_id && (_joining_match.empty() || m.match_id != _joining_match))) {
            ++foreign_match_messages;
            return;
        }
        handle_message(m.op_code, m.data);
    });
    sock->received_notification.connect(_life, [this, raw](const Notification& n) {
        if (socket.get() == raw) _on_notification(n);
    });
    sock->closed.connect(_life, [this, raw] { _on_socket_closed(raw); });
}

void Net::_drop_socket() {
    if (!socket) return;
    // We may be inside one of its own signals: free it once that has returned.
    Scheduler::instance().post([old = std::move(socket)]() mutable { old.reset(); });
    socket.reset();
}

void Net::_on_socket_closed(const RealtimeSocket* which) {
    if (socket.get() != which) return;
    _stop_ping();
    _drop_socket();
    match_id.clear();
    _set_status("desconectado");
}

void Net::_on_notification(const Notification& n) {
    if (n.code != 101 && n.code != 102) return;
    const auto content = JsonIo::parse_object(n.content, MAX_BODY_BYTES);
    if (!content) return;
    social_message.emit(n.code == 101 ? "privado" : "amigos", jstr(*content, "from"),
                        jstr(*content, "text"));
}

void Net::_set_status(std::string word) {
    status = std::move(word);
    status_changed.emit(status);
}

void Net::_send(std::string_view name, const Json& body) {
    if (!socket || match_id.empty()) return;
    // The library drops a message over the server's size limit with a log line.
    socket->send_match_state(match_id, GameData::instance().opcode(name), JsonIo::dump(body));
}

void Net::_start_ping() {
    _stop_ping();
    _spawn(_ping_loop(_ping_generation));
}

void Net::_stop_ping() {
    ++_ping_generation;
}

Task<void> Net::_ping_loop(uint64_t generation) {
    // Paced from the join, not from each wake-up, so the period does not drift by a frame
    // every tick.
    const int64_t period = static_cast<int64_t>(PING_INTERVAL_SEC * 1000);
    int64_t next = Clock::ticks_ms() + period;
    for (;;) {
        co_await delay_ms(std::max<int64_t>(0, next - Clock::ticks_ms()));
        if (generation != _ping_generation) co_return;
        Json body = Json::object();
        body["t"] = Clock::ticks_ms();
        _send("PING", body);
        next = std::max(next + period, Clock::ticks_ms() + 1);
    }
}

void Net::_story_check() {
    if (jstr(story, "kind") == "craft") _send("STORY", Json{{"a", "check"}});
}

std::string Net::my_session_id() const {
    if (!session || session->user_id().empty()) return "";
    for (const Record& p : players) {
        if (jstr(*p, "user_id") == session->user_id()) return jstr(*p, "session_id");
    }
    return "";
}

int64_t Net::my_i() const {
    const std::string sid = my_session_id();
    if (sid.empty()) return -1;
    for (const Record& p : players) {
        if (jstr(*p, "session_id") == sid) return jint(*p, "i", -1);
    }
    return -1;
}

int64_t Net::dropship_left_s() const {
    if (!dropship.is_object() || dropship.empty()) return 0;
    const int64_t total = jint(dropship, "expires_in_s", 0);
    if (total <= 0) return 0;
    const int64_t elapsed = std::max<int64_t>(0, Clock::ticks_ms() - dropship_received_ms) / 1000;
    return std::max<int64_t>(0, total - elapsed);
}

Json Net::field_mission(std::string_view npc) const {
    for (const Json& m : jarr(field, "missions")) {
        if (jstr(m, "npc") == npc) return m;
    }
    return Json::object();
}
