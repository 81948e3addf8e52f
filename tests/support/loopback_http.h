#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// A small HTTP/1.1 server on 127.0.0.1 for tests of feeds and downloads: each path answers
// with a status and a body, with or without its size announced, after an optional delay, and
// may hold back the rest of its body after some bytes until release() (or for ever: a stalled
// download). Every request gets one answer and its connection is then closed.
class LoopbackHttp {
  public:
    struct Route {
        int status = 200;
        std::string body;
        bool announce_size = true;
        int64_t hold_after = -1;    // bytes sent before holding back; -1 sends everything
        int delay_ms = 0;           // before the answer starts
        int trickle_ms = 0;         // the body one byte at a time, this far apart
        bool endless = false;       // after the body, zeros until the client goes away
        int64_t claimed_size = -1;  // the Content-Length announced instead of the body's
    };

    LoopbackHttp();
    ~LoopbackHttp();
    LoopbackHttp(const LoopbackHttp&) = delete;
    LoopbackHttp& operator=(const LoopbackHttp&) = delete;

    int port() const { return _port; }
    // "127.0.0.1:<port>", and the address of a path on it.
    std::string host() const;
    std::string url(std::string_view path) const;

    // What a path (without its query) answers; paths without a route answer 404.
    void route(const std::string& path, Route route);
    // Lets every body held back now go on (later ones are held again).
    void release();
    // The request targets (path and query) in the order they came.
    std::vector<std::string> targets() const;
    // How many requests asked for the path (without query).
    int hits(std::string_view path) const;

  private:
    void _accept_loop();
    void _serve(int fd);

    int _listen = -1;
    int _port = 0;
    std::atomic<bool> _stop{false};
    std::thread _acceptor;
    mutable std::mutex _mutex;
    std::condition_variable _cv;
    int64_t _releases = 0;
    std::map<std::string, Route, std::less<>> _routes;
    std::vector<std::string> _targets;
    std::vector<std::thread> _workers;
};
