#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/task.h"
#include "engine/net/net_types.h"
#include "engine/net/session.h"

class HttpClient;
class RealtimeSocket;

// The game server's public API (HTTP JSON under /v2/ and the realtime socket). Every operation
// is a task that resumes on the main loop; failures come back as NetError, never as exceptions.
class GameClient {
  public:
    struct Config {
        std::string server_key;
        std::string host = "127.0.0.1";
        int port = 7350;
        std::string scheme = "http";
        int timeout_ms = 5000;
        Log::Level log_level = Log::Level::ERROR;
    };

    explicit GameClient(Config config);
    ~GameClient();
    const Config& config() const { return _config; }

    // Device sign-in; `create` is always sent explicitly.
    Task<NetResult<Session>> authenticate_device(std::string id, bool create,
                                                 std::string username = "");
    // E-mail sign-in (the address is sent as given); `create` is always sent explicitly.
    Task<NetResult<Session>> authenticate_email(std::string email, std::string password,
                                                bool create, std::string username = "");
    // A new session for an old one (through its refresh token).
    Task<NetResult<Session>> session_refresh(Session session);
    // Ends the session on the server (both tokens).
    Task<NetResult<bool>> session_logout(Session session);
    // Remote call: payload and result are JSON texts (the wire double-encodes them).
    Task<NetResult<std::string>> rpc(Session session, std::string id, std::string payload);
    Task<NetResult<std::vector<StorageObject>>> read_storage_objects(
        Session session, std::vector<StorageObjectId> ids);
    Task<NetResult<bool>> write_storage_objects(Session session, std::vector<StorageWrite> objects);

    // A realtime socket on this server (not yet connected).
    std::unique_ptr<RealtimeSocket> create_socket();
    // The HTTP client (and I/O thread) this client runs on; downloads may share it.
    std::shared_ptr<HttpClient> http() const { return _http; }

  private:
    Config _config;
    std::shared_ptr<HttpClient> _http;
};
