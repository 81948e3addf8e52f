// HTTP replies from a hostile server: a loopback listener answers every request with the input's
// bytes as they are (status line, headers and body, then it closes), and the HTTP client reads
// them as a plain request, as a download to a file, and as the game-server client's sign-in and
// remote-call replies. Nothing may crash, hang past its time-outs or write past its bounds.
// fuzz-max-len: 1048576
// fuzz-replay-only: it links the HTTP client, which clang 14 cannot build with the fuzzer
// fuzz-link: engine_net engine_io engine_core
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/core/scheduler.h"
#include "engine/core/task.h"
#include "engine/net/game_client.h"
#include "engine/net/http_client.h"

namespace {

class RawServer {
  public:
    RawServer() {
        _fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (_fd < 0 || ::bind(_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(_fd, 16) != 0)
            std::abort();
        socklen_t len = sizeof a;
        ::getsockname(_fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        std::thread([this] { _serve(); }).detach();
    }
    void set_reply(std::string bytes) {
        std::lock_guard<std::mutex> lock(_mutex);
        _reply = std::move(bytes);
    }
    int port = 0;

  private:
    void _serve() {
        while (true) {
            const int c = ::accept4(_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) continue;
            timeval tv{0, 200000};
            ::setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            ::setsockopt(c, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
            // The request's head, then the reply whatever was asked.
            std::string head;
            char buf[4096];
            while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
                const ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                head.append(buf, size_t(n));
            }
            std::string reply;
            {
                std::lock_guard<std::mutex> lock(_mutex);
                reply = _reply;
            }
            size_t off = 0;
            while (off < reply.size()) {
                const ssize_t n = ::send(c, reply.data() + off, reply.size() - off, MSG_NOSIGNAL);
                if (n <= 0) break;
                off += size_t(n);
            }
            ::shutdown(c, SHUT_WR);
            ::close(c);
        }
    }
    int _fd = -1;
    std::mutex _mutex;
    std::string _reply;
};

template <class T>
void finish(Task<T>& task) {
    while (!task.done()) {
        Scheduler::instance().wait_for_post(5);
        SceneTree::instance().step(0.005);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static RawServer* server = [] {
        Log::set_level(Log::Level::NONE);
        return new RawServer();
    }();
    static auto http = std::make_shared<HttpClient>();
    static GameClient* client = [] {
        GameClient::Config config;
        config.port = server->port;
        config.server_key = "fuzz";
        config.timeout_ms = 1000;
        config.log_level = Log::Level::NONE;
        return new GameClient(config);
    }();
    server->set_reply(std::string(reinterpret_cast<const char*>(data), size));

    HttpRequest req;
    req.port = server->port;
    req.timeout_ms = 1000;
    req.max_body_bytes = 256 * 1024;
    Task<HttpResponse> plain = http->request(req);
    finish(plain);
    const HttpResponse& res = plain.result();
    if (res.result == HttpResult::OK && res.body.size() > req.max_body_bytes) std::abort();

    const auto file = std::filesystem::temp_directory_path() / "veldrun-http-fuzz.part";
    DownloadLimits limits;
    limits.idle_timeout_ms = 1000;
    limits.timeout_ms = 2000;
    limits.max_bytes = 128 * 1024;
    auto progress = std::make_shared<DownloadProgress>();
    Task<HttpResponse> got = http->download(
        "http://127.0.0.1:" + std::to_string(server->port) + "/p", file, progress, limits);
    finish(got);
    std::error_code ec;
    if (std::filesystem::exists(file, ec) &&
        std::filesystem::file_size(file, ec) > uint64_t(limits.max_bytes))
        std::abort();

    auto signed_in = client->authenticate_device("0123456789abcdef", true, "");
    finish(signed_in);
    // Any session will do for a remote call: nothing checks its signature here.
    static const Session session = *Session::from_tokens(
        "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9."
        "eyJ1aWQiOiJ1LW1lIiwidXNuIjoibWUiLCJleHAiOjQxMDI0NDQ4MDB9.c2ln",
        "");
    auto called = client->rpc(session, "fuzz", "{}");
    finish(called);
    return 0;
}
