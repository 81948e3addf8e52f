#pragma once
#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/connection.h"
#include "engine/core/lifetime.h"

// A list of callbacks called in connection order on emit. A connection made with an owner dies
// with that owner. Connecting, disconnecting and emitting again from inside a callback are safe:
// an emit calls the callbacks connected when it began that are still connected.
template <class... Args>
class Signal {
  public:
    using Fn = std::function<void(Args...)>;

    Signal() = default;
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;
    ~Signal() {
        if (_alive) *_alive = false;
    }

    // Calls fn on every emit until disconnected.
    Connection connect(Fn fn) { return _add(std::move(fn), nullptr); }
    // Calls fn on every emit while owner lives.
    Connection connect(const Lifetime& owner, Fn fn) { return _add(std::move(fn), &owner); }
    // Calls fn on every emit while the owner object (anything with lifetime()) lives.
    template <class Owner>
    Connection connect(const Owner* owner, Fn fn) {
        return _add(std::move(fn), &owner->lifetime());
    }
    // Calls fn once, on the next emit.
    Connection connect_once(Fn fn) {
        auto holder = std::make_shared<std::weak_ptr<SlotState>>();
        auto c = _add(
            [holder, fn = std::move(fn)](Args... args) {
                if (auto s = holder->lock()) s->active = false;
                fn(args...);
            },
            nullptr);
        *holder = _slots.back();
        return c;
    }

    void emit(Args... args) const {
        if (_slots.empty()) return;
        // A callback may destroy the signal itself (a handler that frees the signal's node).
        if (!_alive) _alive = std::make_shared<bool>(true);
        const std::shared_ptr<bool> alive = _alive;
        ++_depth;
        // Snapshot: callbacks may connect or disconnect while we iterate.
        std::vector<std::shared_ptr<Slot>> snapshot(_slots.begin(), _slots.end());
        for (const auto& s : snapshot) {
            if (s->alive()) s->fn(args...);
            if (!*alive) return;
        }
        --_depth;
        if (_depth == 0) _prune();
    }

    // Number of live connections.
    size_t count() const {
        size_t n = 0;
        for (const auto& s : _slots)
            n += s->alive() ? 1 : 0;
        return n;
    }
    void disconnect_all() {
        for (auto& s : _slots)
            s->active = false;
        if (_depth == 0) _slots.clear();
    }

  private:
    struct Slot : SlotState {
        Fn fn;
    };

    Connection _add(Fn fn, const Lifetime* owner) {
        auto s = std::make_shared<Slot>();
        s->fn = std::move(fn);
        if (owner) {
            s->has_owner = true;
            s->owner = owner->watch();
        }
        // Pruning on every connect would make a burst of connects quadratic (a tween per
        // moving figure in a crowd); dead slots are swept once they could make up half the
        // list, so a connect stays amortised constant and the list at most twice the live ones.
        if (_depth == 0 && _slots.size() >= _prune_at) _prune();
        _slots.push_back(s);
        return Connection(std::weak_ptr<SlotState>(std::static_pointer_cast<SlotState>(s)));
    }

    void _prune() const {
        std::erase_if(_slots, [](const std::shared_ptr<Slot>& s) { return !s->alive(); });
        _prune_at = std::max<size_t>(MIN_PRUNE, 2 * _slots.size());
    }

    static constexpr size_t MIN_PRUNE = 16;
    mutable std::vector<std::shared_ptr<Slot>> _slots;
    mutable size_t _prune_at = MIN_PRUNE;
    mutable int _depth = 0;
    mutable std::shared_ptr<bool> _alive;
};
