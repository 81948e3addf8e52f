#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/net_types.h"

// One message from the realtime socket, decoded.
struct IncomingEnvelope {
    enum class Kind {
        IGNORED,        // a message key this client does not use (presence events, ...)
        ACK,            // only a cid: a request succeeded without a body (match_leave)
        MATCH,          // the reply to match_join
        MATCH_DATA,     // match state pushed by the server
        NOTIFICATIONS,  // one or more notifications
        ERROR,          // an error, as a reply (with cid) or a push
        PONG,
    };
    Kind kind = Kind::IGNORED;
    std::string cid;  // empty for pushes
    std::string key;  // the message key as received
    Match match;
    MatchState match_state;
    std::vector<Notification> notifications;
    int error_code = 0;
    std::string error_message;
};

// The realtime socket's JSON envelopes: the strict forms the server accepts on the way out, and
// a tolerant reader of what it sends (missing fields default, unknown keys are ignored).
class Envelope {
  public:
    // Incoming text, size limit applied by the caller; nothing (with the reason in why) when
    // it is not a JSON object, or a known message in it is of the wrong shape.
    static std::optional<IncomingEnvelope> parse(std::string_view text, std::string* why = nullptr);

    // {"cid":"N","match_join":{"match_id":…,"metadata":{…}}} (metadata omitted when empty).
    static std::string match_join(const std::string& cid, const std::string& match_id,
                                  const std::map<std::string, std::string>& metadata);
    // {"cid":"N","match_leave":{"match_id":…}}
    static std::string match_leave(const std::string& cid, const std::string& match_id);
    // {"match_data_send":{"match_id":…,"op_code":"N","data":"<base64>"}}: no cid, no reply.
    static std::string match_data_send(const std::string& match_id, int64_t op_code,
                                       std::string_view data_json);
};
