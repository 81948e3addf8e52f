// A game-server client that reaches no server: every operation fails at once, as with no
// answer. Fuzz targets of the client's own message handling link it in place of the network
// library, so that they build and run without sockets.
#include "engine/net/game_client.h"
#include "engine/net/realtime_socket.h"

namespace {

template <class T>
NetResult<T> offline() {
    return NetResult<T>::failure(0, "offline");
}

}  // namespace

GameClient::GameClient(Config config) : _config(std::move(config)) {}

GameClient::~GameClient() = default;

Task<NetResult<Session>> GameClient::authenticate_device(std::string, bool, std::string) {
    co_return offline<Session>();
}

Task<NetResult<Session>> GameClient::authenticate_email(std::string, std::string, bool,
                                                        std::string) {
    co_return offline<Session>();
}

Task<NetResult<Session>> GameClient::session_refresh(Session) {
    co_return offline<Session>();
}

Task<NetResult<bool>> GameClient::session_logout(Session) {
    co_return offline<bool>();
}

Task<NetResult<std::string>> GameClient::rpc(Session, std::string, std::string) {
    co_return offline<std::string>();
}

Task<NetResult<std::vector<StorageObject>>> GameClient::read_storage_objects(
    Session, std::vector<StorageObjectId>) {
    co_return offline<std::vector<StorageObject>>();
}

Task<NetResult<bool>> GameClient::write_storage_objects(Session, std::vector<StorageWrite>) {
    co_return offline<bool>();
}

std::unique_ptr<RealtimeSocket> GameClient::create_socket() {
    return nullptr;
}
