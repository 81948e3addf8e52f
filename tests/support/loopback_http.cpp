/*
 * Answers HTTP requests from scripted routes, with one thread accepting connections and one worker
 * thread for each connection. Workers look up routes and log targets under _mutex, which also
 * guards the release counter and the worker list. Waiting loops use short timeouts and look at
 * _stop between them, so that shutdown need not wait for a client to act.
 */
#include "tests/support/loopback_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace {

// send() may take only part of the bytes, so the rest is offered again. MSG_NOSIGNAL makes a
// client that has gone away an error here instead of a SIGPIPE that would end the test process.
bool send_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// "/a?x=1" gives "/a"; without a '?' find() returns npos and the whole target is kept.
std::string path_of(std::string_view target) {
    return std::string(target.substr(0, target.find('?')));
}

}  // namespace

LoopbackHttp::LoopbackHttp() {
    _listen = ::socket(AF_INET, SOCK_STREAM, 0);
    if (_listen < 0) throw std::runtime_error("loopback http: no socket");
    int on = 1;
    ::setsockopt(_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname() then reads back for _port.
    addr.sin_port = 0;
    if (::bind(_listen, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
        ::listen(_listen, 16) != 0) {
        ::close(_listen);
        throw std::runtime_error("loopback http: cannot listen");
    }
    socklen_t len = sizeof(addr);
    ::getsockname(_listen, reinterpret_cast<sockaddr*>(&addr), &len);
    _port = ntohs(addr.sin_port);
    _acceptor = std::thread([this] { _accept_loop(); });
}

LoopbackHttp::~LoopbackHttp() {
    _stop = true;
    _cv.notify_all();
    // The acceptor is joined before the list is taken, because it is the one that adds workers;
    // after this the list is complete.
    if (_acceptor.joinable()) _acceptor.join();
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        workers.swap(_workers);
    }
    // Joined without the lock: a worker may still need _mutex to finish, and holding it here would
    // deadlock.
    for (auto& t : workers)
        t.join();
    ::close(_listen);
}

std::string LoopbackHttp::host() const {
    return "127.0.0.1:" + std::to_string(_port);
}

std::string LoopbackHttp::url(std::string_view path) const {
    return "http://" + host() + std::string(path);
}

void LoopbackHttp::route(const std::string& path, Route route) {
    std::lock_guard<std::mutex> lock(_mutex);
    _routes[path] = std::move(route);
}

void LoopbackHttp::release() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // A counter, not a flag: each held worker waits for a number above the one it noted, so a
        // body held later needs another release().
        ++_releases;
    }
    _cv.notify_all();
}

std::vector<std::string> LoopbackHttp::targets() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _targets;
}

int LoopbackHttp::hits(std::string_view path) const {
    std::lock_guard<std::mutex> lock(_mutex);
    int n = 0;
    for (const auto& t : _targets)
        n += path_of(t) == path ? 1 : 0;
    return n;
}

void LoopbackHttp::_accept_loop() {
    while (!_stop) {
        pollfd p{_listen, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        const int fd = ::accept(_listen, nullptr, nullptr);
        if (fd < 0) continue;
        std::lock_guard<std::mutex> lock(_mutex);
        _workers.emplace_back([this, fd] { _serve(fd); });
    }
}

void LoopbackHttp::_serve(int fd) {
    std::string head;
    char buf[2048];
    // Reads up to the blank line that ends the headers; the size limit, a closed connection or
    // _stop also end the loop.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536 && !_stop) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        const ssize_t n = ::recv(fd, buf, sizeof(buf), 0);
        if (n <= 0) break;
        head.append(buf, static_cast<size_t>(n));
    }
    // The target lies between the first two spaces: "GET /a?x=1 HTTP/1.1" gives "/a?x=1". With
    // fewer than two spaces the connection closes unanswered and unlogged.
    const size_t sp1 = head.find(' ');
    const size_t sp2 = sp1 == std::string::npos ? std::string::npos : head.find(' ', sp1 + 1);
    if (sp2 == std::string::npos) {
        ::close(fd);
        return;
    }
    const std::string target = head.substr(sp1 + 1, sp2 - sp1 - 1);
    Route r;
    bool found = false;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Logged before the delay and the answer, so hits() already counts a request that is still
        // waiting. The route is copied, so the lock is not held while sending and a later route()
        // does not alter this answer.
        _targets.push_back(target);
        if (auto it = _routes.find(path_of(target)); it != _routes.end()) {
            r = it->second;
            found = true;
        }
    }
    if (!found) r = Route{404, "", true, -1, 0};
    for (int waited = 0; waited < r.delay_ms && !_stop; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    std::string out = "HTTP/1.1 " + std::to_string(r.status) + " X\r\n";
    if (r.announce_size) {
        // A claimed size changes just the header: 100 claimed for a 10-byte body still sends 10
        // bytes.
        const int64_t size = r.claimed_size >= 0 ? r.claimed_size : int64_t(r.body.size());
        out += "Content-Length: " + std::to_string(size) + "\r\n";
    }
    out += "Connection: close\r\n\r\n";
    // A 10-byte body with hold_after 4 sends 4 bytes now and holds 6; with hold_after 50 all 10 go
    // out and nothing is held.
    const size_t first =
        r.hold_after < 0 ? r.body.size() : std::min(r.body.size(), size_t(r.hold_after));
    bool ok = send_all(fd, out);
    // The trickle covers just this first part; what was held back later goes out in one piece.
    if (r.trickle_ms > 0) {
        for (size_t i = 0; ok && i < first && !_stop; ++i) {
            ok = send_all(fd, std::string_view(r.body).substr(i, 1));
            std::this_thread::sleep_for(std::chrono::milliseconds(r.trickle_ms));
        }
    } else {
        ok = ok && send_all(fd, std::string_view(r.body).substr(0, first));
    }
    if (ok && r.endless) {
        const std::string zeros(64 * 1024, '\0');
        while (!_stop && send_all(fd, zeros)) {
        }
    }
    if (ok && first < r.body.size()) {
        std::unique_lock<std::mutex> lock(_mutex);
        const int64_t mine = _releases;
        _cv.wait(lock, [&] { return _releases > mine || _stop.load(); });
        const bool go_on = _releases > mine;
        lock.unlock();
        if (go_on) send_all(fd, std::string_view(r.body).substr(first));
    }
    ::shutdown(fd, SHUT_WR);
    // Let the client read to the end before the socket goes.
    for (int i = 0; i < 100 && !_stop; ++i) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 10) > 0 && ::recv(fd, buf, sizeof(buf), 0) <= 0) break;
    }
    ::close(fd);
}
