#pragma once
#include <cstddef>
#include <map>
#include <string>

#include "engine/core/signal.h"
#include "engine/core/task.h"
#include "engine/net/net_types.h"
#include "engine/net/session.h"

// The realtime WebSocket of one session. A read is always pending, so the server's pings are
// answered; received messages and the close are emitted on the main loop. Match data for a match
// being joined is delivered even before the join reply arrives.
class RealtimeSocket {
  public:
    virtual ~RealtimeSocket() = default;

    // Opens the socket with the session's access token; ok once the upgrade succeeded.
    virtual Task<NetResult<bool>> connect(Session session, bool appear_online = false) = 0;
    virtual bool is_connected() const = 0;
    // Joins a match by id. A refusal by the server (an error envelope) fails with status 403
    // and the server's code and message; no answer in time, or the socket closing, with 0.
    virtual Task<NetResult<Match>> join_match(std::string match_id,
                                              std::map<std::string, std::string> metadata = {}) = 0;
    // Leaves a match; the server's bare acknowledgement is success.
    virtual Task<NetResult<bool>> leave_match(std::string match_id) = 0;
    // Sends match state (no reply ever comes); dropped with a log line when the envelope would
    // exceed the message limit or the socket is not open.
    virtual void send_match_state(const std::string& match_id, int64_t op_code,
                                  const std::string& data_json) = 0;
    // Closes the socket; `closed` follows.
    virtual void close() = 0;

    // The server's incoming message limit (bytes of one envelope).
    size_t max_message_bytes = 4096;

    Signal<const MatchState&> received_match_state;
    Signal<const Notification&> received_notification;
    Signal<> closed;
};
