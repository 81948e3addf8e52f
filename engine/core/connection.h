#pragma once
#include <memory>

// The state one signal keeps per connected callback.
struct SlotState {
    bool active = true;
    bool has_owner = false;
    std::weak_ptr<void> owner;

    bool alive() const { return active && (!has_owner || !owner.expired()); }
};

// A handle to one signal connection; it does not keep the connection alive by itself.
class Connection {
  public:
    Connection() = default;
    explicit Connection(std::weak_ptr<SlotState> slot) : _slot(std::move(slot)) {}

    // Stops further calls of the connected callback; safe after the signal is gone.
    void disconnect() {
        if (auto s = _slot.lock()) s->active = false;
        _slot.reset();
    }
    bool connected() const {
        auto s = _slot.lock();
        return s && s->alive();
    }

  private:
    std::weak_ptr<SlotState> _slot;
};

// Disconnects on destruction: for connections held by a temporary owner.
class ScopedConnection {
  public:
    ScopedConnection() = default;
    ScopedConnection(Connection c) : _c(c) {}  // NOLINT: implicit by design
    ScopedConnection(ScopedConnection&& o) noexcept : _c(o._c) { o._c = Connection(); }
    ScopedConnection& operator=(ScopedConnection&& o) noexcept {
        if (this != &o) {
            _c.disconnect();
            _c = o._c;
            o._c = Connection();
        }
        return *this;
    }
    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection& operator=(const ScopedConnection&) = delete;
    ~ScopedConnection() { _c.disconnect(); }
    void disconnect() { _c.disconnect(); }

  private:
    Connection _c;
};
