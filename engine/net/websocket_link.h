#pragma once
#include <string>

// One open WebSocket made by HttpClient. Callable from the main thread; the work happens on
// the I/O thread, in call order.
class WebSocketLink {
  public:
    virtual ~WebSocketLink() = default;
    // Queues one text frame.
    virtual void send_text(std::string text) = 0;
    // Starts the closing handshake (normal close); the link's close handler follows.
    virtual void close() = 0;
    // Drops the connection at once, without a closing handshake.
    virtual void abort() = 0;
    // Whether the socket is still open (it may close at any moment from the other side).
    virtual bool is_open() const = 0;
};
