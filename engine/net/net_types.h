#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A failure of the game-server library: the HTTP status of the answer (0 or below when no
// answer came: refused connection, time-out, TLS failure, malformed reply) and a message.
struct NetError {
    int status = 0;
    std::string message;
    int code = -1;  // the server's own error code when it gave one
};

// Either a value or a failure.
template <class T>
struct NetResult {
    std::optional<T> value;
    NetError error;

    bool ok() const { return value.has_value(); }
    static NetResult success(T v) { return NetResult{std::move(v), {}}; }
    static NetResult failure(int status, std::string message, int code = -1) {
        return NetResult{std::nullopt, NetError{status, std::move(message), code}};
    }
};

struct StorageObjectId {
    std::string collection;
    std::string key;
    std::string user_id;  // empty = the system owner, not the caller
};

struct StorageObject {
    std::string collection;
    std::string key;
    std::string user_id;
    std::string value;  // JSON object text
    std::string version;
    int permission_read = 1;
    int permission_write = 1;
};

struct StorageWrite {
    std::string collection;
    std::string key;
    std::string value;    // JSON object text
    std::string version;  // "" upsert, "*" create only, "<hash>" update only that version
    int permission_read = 1;
    int permission_write = 1;
};

struct Presence {
    std::string user_id;
    std::string session_id;
    std::string username;
};

struct Match {
    std::string match_id;
    bool authoritative = false;
    std::string label;
    std::vector<Presence> presences;
    Presence self;
};

// One realtime message of a match: op code and the JSON text that the base64 data carried.
struct MatchState {
    std::string match_id;
    int64_t op_code = 0;
    std::string data;
    std::optional<Presence> presence;  // absent when the server itself sent it
};

struct Notification {
    std::string id;
    std::string subject;
    int code = 0;
    std::string content;  // JSON text
    std::string sender_id;
    bool persistent = false;
};
