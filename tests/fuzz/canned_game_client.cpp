// Links in place of the network library's game-server client (its other parts stay).
#include "tests/fuzz/canned_game_client.h"

#include "engine/net/game_client.h"
#include "engine/net/realtime_socket.h"

namespace {

// Shared by sign-in, session refresh and storage calls, so each fails with code 403 whatever its
// arguments.
template <class T>
NetResult<T> refused() {
    return NetResult<T>::failure(403, CannedGameClient::reply());
}

}  // namespace

std::string& CannedGameClient::reply() {
    // Built on first use and shared by all clients; a text set for one input stays until the next
    // assignment.
    static std::string text = "{}";
    return text;
}

GameClient::GameClient(Config config) : _config(std::move(config)) {}

GameClient::~GameClient() = default;

Task<NetResult<Session>> GameClient::authenticate_device(std::string, bool, std::string) {
    co_return refused<Session>();
}

Task<NetResult<Session>> GameClient::authenticate_email(std::string, std::string, bool,
                                                        std::string) {
    co_return refused<Session>();
}

Task<NetResult<Session>> GameClient::session_refresh(Session) {
    co_return refused<Session>();
}

Task<NetResult<bool>> GameClient::session_logout(Session) {
    // Logout ignores the reply text and succeeds even when that text is malformed.
    co_return NetResult<bool>::success(true);
}

Task<NetResult<std::string>> GameClient::rpc(Session, std::string, std::string) {
    // The text goes out unparsed as a success, so a reply of "[1" reaches the caller's own JSON
    // handling.
    co_return NetResult<std::string>::success(CannedGameClient::reply());
}

Task<NetResult<std::vector<StorageObject>>> GameClient::read_storage_objects(
    Session, std::vector<StorageObjectId>) {
    co_return refused<std::vector<StorageObject>>();
}

Task<NetResult<bool>> GameClient::write_storage_objects(Session, std::vector<StorageWrite>) {
    co_return refused<bool>();
}

std::unique_ptr<RealtimeSocket> GameClient::create_socket() {
    // No realtime connection exists here; callers get an empty pointer to test before use.
    return nullptr;
}
