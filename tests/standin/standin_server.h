#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/standin/standin_storage.h"

// A stand-in for the game server, for tests and local runs: the public HTTP API under /v2/ and
// the realtime WebSocket, in exactly the server's wire format (string op codes, omitted zero
// values, {"code","message"} errors, the bare-cid leave ack, text frames, pings). Listens on
// 127.0.0.1 only, on its own I/O thread, from construction to destruction. Every scripting
// call below is thread-safe; handlers run on the server's thread and may script it in turn
// (pushes made from a join handler reach the joiner before the join reply, unless
// set_join_order chooses another order).
class StandinServer {
  public:
    struct Options {
        int port = 0;  // 0: a free port
        std::string server_key = "defaultkey";
        int64_t access_lifetime_s = 60;
        int64_t refresh_lifetime_s = 3600;
        size_t max_message_bytes = 4096;  // incoming envelope limit; bigger kills the socket
        int ping_interval_ms = 15000;
        int pong_wait_ms = 25000;  // no pong or message for this long drops the socket
        size_t outgoing_queue = 64;
        std::string node = "node1";
        bool log_requests = false;  // one line per request on stdout (standalone program)
    };

    // One remote call as a handler sees it.
    struct RpcCall {
        std::string id;
        std::string payload;  // the JSON text the client sent
        std::string user_id;
        std::string username;
    };
    // A handler's answer: a payload text, or an error with a gRPC code (HTTP status from it).
    struct Reply {
        int code = 0;
        std::string payload;
        std::string message;
        static Reply ok(std::string payload) { return Reply{0, std::move(payload), ""}; }
        static Reply error(int grpc_code, std::string message) {
            return Reply{grpc_code, "", std::move(message)};
        }
    };
    using RpcHandler = std::function<Reply(const RpcCall&)>;

    struct Presence {
        std::string user_id;
        std::string session_id;
        std::string username;
    };
    struct JoinRequest {
        std::string match_id;
        Presence who;
        std::map<std::string, std::string> metadata;
    };
    // Nothing accepts the join; a text refuses it with that reason (error code 5).
    using JoinHandler = std::function<std::optional<std::string>(const JoinRequest&)>;
    struct MatchData {
        std::string match_id;
        int64_t op_code = 0;
        std::string data;  // decoded from base64: the sender's JSON text
        Presence from;
    };
    using MatchDataHandler = std::function<void(const MatchData&)>;
    // A member left a match (by leaving or by losing its socket).
    using LeaveHandler = std::function<void(const std::string& match_id, const Presence& who)>;
    // What a successful join sends the joiner: what the join handler pushed, the join reply and
    // the presence event of the join. A running server was seen to send them in varying orders.
    enum class JoinStep { PUSH, REPLY, PRESENCE };
    using JoinOrder = std::array<JoinStep, 3>;
    static constexpr JoinOrder DEFAULT_JOIN_ORDER{JoinStep::PUSH, JoinStep::REPLY,
                                                  JoinStep::PRESENCE};

    // A request as it arrived (for checks of the client's wire form).
    struct Request {
        std::string method;
        std::string target;
        std::map<std::string, std::string> headers;  // lower-case names
        std::string body;
    };

    StandinServer();
    explicit StandinServer(Options options);
    ~StandinServer();
    StandinServer(const StandinServer&) = delete;
    StandinServer& operator=(const StandinServer&) = delete;

    int port() const { return _port; }
    const Options& options() const { return _options; }

    // The server's clock (Unix seconds): real time plus what advance_clock added.
    int64_t now_s() const;
    void advance_clock(int64_t seconds);
    void set_token_lifetimes(int64_t access_s, int64_t refresh_s);
    // Forgets every live token, as a restart of the server does (open sockets stay up).
    void forget_tokens();

    // Remote calls: a handler per id (lower-case), else a canned payload, else 404.
    void on_rpc(const std::string& id, RpcHandler handler);
    void set_canned_reply(const std::string& id, std::string payload_json);
    // The canned payload of that id, if one is set.
    std::optional<std::string> canned_reply(const std::string& id) const;
    // Reads <dir>/<id>.json files as canned payloads; returns how many were taken.
    size_t load_replies(const std::filesystem::path& dir);

    // Faults for the next HTTP request whose path starts with path_prefix ("" = any):
    // the given status and body {"code","message"} ...
    void fail_next(int status, std::string message, int code = -1, std::string path_prefix = "");
    // ... an answer only after ms (beyond the client's time-out) ...
    void delay_next(int ms, std::string path_prefix = "");
    // ... a 200 whose body is not JSON ...
    void malformed_next(std::string path_prefix = "");
    // ... or the connection closed without an answer ...
    void drop_next(std::string path_prefix = "");
    // ... or exactly this status and body (replayed captures).
    void reply_next(int status, std::string body, std::string path_prefix = "");

    // Plain files for GET (update feeds, downloads). With stall_after >= 0 only that many bytes
    // of the body are sent, then nothing more until the client gives up.
    void serve(const std::string& path, std::string body, int64_t stall_after = -1);

    // Accounts.
    bool ban_user(const std::string& user_id);
    // The user id of the account with that e-mail address, or "".
    std::string user_of_email(const std::string& email) const;
    // Reserves a character name for an account, so that e-mail sign-in also finds the account
    // by it; false when the account is unknown or another holds the name.
    bool reserve_name(const std::string& user_id, const std::string& name);
    // The character name the account reserved, or "".
    std::string reserved_name(const std::string& user_id) const;
    // The account that reserved the name (compared without case), or "".
    std::string name_holder(const std::string& name) const;

    // Storage, seeded or inspected directly.
    void put_object(StandinStorage::Object object);
    std::optional<StandinStorage::Object> object(const std::string& collection,
                                                 const std::string& key,
                                                 const std::string& user_id) const;

    // Matches: an authoritative match ("<uuid>.<node>") or a relayed one ("<uuid>.").
    std::string create_match(const std::string& label, bool authoritative = true);
    std::vector<Presence> members(const std::string& match_id) const;
    void on_join(JoinHandler handler);
    void on_leave(LeaveHandler handler);
    // The order in which the joiner gets the three answers of a join (others get the presence
    // event at once). Each of the orders must work for the client.
    void set_join_order(JoinOrder order);
    // The next join of any match is refused with reason ("" gives "Match join rejected").
    void refuse_next_join(std::string reason = "");
    // Match state sent by clients to an authoritative match (relayed ones forward it).
    void on_match_data(MatchDataHandler handler);
    std::vector<MatchData> received_match_data() const;

    // Pushes. An empty user id means every member (match data) or every socket (others).
    void push_match_data(const std::string& match_id, int64_t op_code, const std::string& data_json,
                         std::optional<Presence> from = std::nullopt,
                         const std::string& to_user = "");
    void push_notification(const std::string& user_id, int code, const std::string& content_json,
                           const std::string& subject = "", bool persistent = false,
                           const std::string& sender_id = "");
    // Runs fn on the server's thread once `ms` have passed; dropped when the server stops
    // first. A handler may call it to push something later (a fight's blows).
    void after(int64_t ms, std::function<void()> fn);
    // Any text frame, as it is (malformed envelopes).
    void send_raw(const std::string& text, const std::string& user_id = "");
    // Sockets cut without a closing handshake, or closed normally (1000).
    void drop_sockets(const std::string& user_id = "");
    void close_sockets(const std::string& user_id = "");
    size_t socket_count() const;
    // The envelopes clients sent, as text, oldest first (the last 1000).
    std::vector<std::string> received_envelopes() const;

    // Counters: "authenticate_device", "authenticate_email", "session_refresh", "session_logout",
    // "rpc" and "rpc:<id>", "storage_read", "storage_write", "socket_connect", "match_join",
    // "match_leave", "match_data_send", "malformed_envelope", "http_request",
    // "socket_close_frame" (a client ended its socket with the closing handshake).
    int64_t counter(const std::string& name) const;
    int64_t rpc_count(const std::string& id) const { return counter("rpc:" + id); }
    int64_t refresh_count() const { return counter("session_refresh"); }
    // The HTTP requests received, oldest first (the last 1000).
    std::vector<Request> requests() const;

    struct Impl;

  private:
    Options _options;
    int _port = 0;
    std::unique_ptr<Impl> _impl;
};
