#pragma once
#include <coroutine>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/connection.h"
#include "engine/core/easing.h"
#include "engine/core/signal.h"
#include "engine/core/vec2.h"
#include "engine/core/wait_slot.h"

class Node;
class Tween;
using TweenPtr = std::shared_ptr<Tween>;

// A timed animation: steps that run one after another (or side by side after `parallel()`),
// each moving one value (a real, a Vec2 or a Color) through its setter along an easing curve,
// waiting, or calling a function. It runs from the frame after it is made, driven by
// SceneTree::processing (the frame's delta), and ends by finishing (emitting `finished`), by
// kill(), or when the node it is bound to is freed. A bound tween waits while its node is
// outside the tree or paused. The tree keeps a running tween alive; holders keep a TweenPtr
// only to kill it or wait for it. Steps are added before its first frame.
class Tween : public std::enable_shared_from_this<Tween> {
  public:
    // One step; its setters return the step so that calls chain.
    class Step {
      public:
        // The curve of a value step (LINEAR by default).
        Step& set_ease(Ease ease) {
            _ease = ease;
            return *this;
        }
        // Seconds this step waits, from the start of its group, before it begins.
        Step& set_delay(double seconds) {
            _delay = seconds > 0 ? seconds : 0.0;
            return *this;
        }

      private:
        friend class Tween;
        enum class Kind { VALUE, INTERVAL, CALLBACK };
        Kind _kind = Kind::INTERVAL;
        double _delay = 0.0;
        double _duration = 0.0;
        Ease _ease = Ease::LINEAR;
        std::function<void()> _begin;        // value steps: takes the start value
        std::function<void(double)> _apply;  // value steps: eased progress 0..1
        std::function<void()> _call;         // callbacks
        bool _has_target = false;
        std::weak_ptr<void> _target;  // the step is skipped once its target is gone
        bool _begun = false;
        bool _done = false;
    };

    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    // A tween bound to owner (it dies with it and pauses with it); nullptr makes it unbound.
    static TweenPtr create(Node* owner);

    // Moves a value from `from` to `to` over `seconds`, through set. T (taken from `to`): float,
    // double, Vec2 or Color; colours are not clamped, so a modulate may go above 1.
    template <class T>
    Step& tween_method(std::type_identity_t<std::function<void(T)>> set,
                       std::type_identity_t<T> from, T to, double seconds) {
        auto st =
            std::make_shared<ValueState<T>>(ValueState<T>{std::move(set), {}, from, to, true});
        return _add_value<T>(st, seconds);
    }
    // Moves a value to `to` over `seconds`, starting from what get gives when the step begins
    // (after its delay), so a step that follows another starts where that one ended.
    template <class T>
    Step& tween_property(std::type_identity_t<std::function<T()>> get,
                         std::type_identity_t<std::function<void(T)>> set, T to, double seconds) {
        auto st = std::make_shared<ValueState<T>>(
            ValueState<T>{std::move(set), std::move(get), T{}, to, false});
        return _add_value<T>(st, seconds);
    }
    // Member form: tween_property(sprite, &Sprite::position, &Sprite::set_position, to, s).
    // When obj has a lifetime() the step is skipped once obj is gone.
    template <class Obj, class Getter, class Setter, class T>
    requires std::is_member_pointer_v<Getter> && std::is_member_pointer_v<Setter> Step&
    tween_property(Obj* obj, Getter get, Setter set, T to, double seconds) {
        auto& step = tween_property<T>([obj, get]() -> T { return T(std::invoke(get, obj)); },
                                       [obj, set](T v) { std::invoke(set, obj, v); }, to, seconds);
        if constexpr (requires { obj->lifetime().watch(); }) {
            step._has_target = true;
            step._target = obj->lifetime().watch();
        }
        return step;
    }
    // Waits `seconds`.
    Step& interval(double seconds);
    // Calls fn when the step is reached.
    Step& callback(std::function<void()> fn);

    // The next step runs together with the previous one (same start).
    Tween& parallel();
    // From now on every step runs together with the previous one (true) or after it (false).
    Tween& set_parallel(bool on = true);
    // The next step starts after everything before it, whatever set_parallel says.
    Tween& chain();
    // Runs the whole sequence n times; 0 repeats it for ever. The default is 1.
    Tween& set_loops(int n = 0);

    // Stops at once: no more values, callbacks or `finished`; waiters resume with false.
    void kill();
    // Still animating (not finished, not killed, owner alive).
    bool is_running() const { return _running; }
    // Completed loops so far.
    int loops_done() const { return _loops_done; }

    // Emitted once when the last loop ends (never for endless loops or a killed tween).
    Signal<> finished;

    // Awaitable (`bool ok = co_await *tween;`): resumes on the main loop when the tween ends;
    // true when it finished, false when it was killed or its owner was freed.
    struct Awaiter {
        TweenPtr tween;
        WaitSlotPtr slot;
        bool await_ready() const noexcept { return !tween->_running; }
        void await_suspend(std::coroutine_handle<> h) {
            slot = std::make_shared<WaitSlot>();
            slot->handle = h;
            tween->_waiters.push_back(slot);
        }
        bool await_resume() const noexcept { return tween->_finished; }
        ~Awaiter() {
            if (slot) slot->cancelled = true;
        }
    };
    Awaiter operator co_await() { return Awaiter{shared_from_this(), nullptr}; }

    // The most loop passes one frame may run; a pass that takes no time ends the frame.
    static constexpr int MAX_PASSES_PER_FRAME = 100;

  private:
    template <class T>
    struct ValueState {
        std::function<void(T)> set;
        std::function<T()> get;
        T from;
        T to;
        bool has_from;
    };

    Tween() = default;

    template <class T>
    static T _lerp(const T& a, const T& b, double k) {
        if constexpr (std::is_arithmetic_v<T>) {
            return static_cast<T>(a + (b - a) * k);
        } else {
            return a.lerp(b, static_cast<float>(k));
        }
    }

    template <class T>
    Step& _add_value(std::shared_ptr<ValueState<T>> st, double seconds) {
        Step& s = _add_step(Step::Kind::VALUE, seconds);
        s._begin = [st] {
            if (!st->has_from && st->get) st->from = st->get();
        };
        s._apply = [st](double k) {
            if (st->set) st->set(k >= 1.0 ? st->to : _lerp(st->from, st->to, k));
        };
        return s;
    }

    struct Group {
        std::vector<std::unique_ptr<Step>> steps;
        double elapsed = 0.0;
        bool started = false;
        double duration() const;
    };

    Step& _add_step(Step::Kind kind, double seconds);
    void _advance(double delta);
    // Runs the current group to `elapsed`; true when every step of it is done.
    bool _run_group(Group& g);
    void _end(bool completed);

    std::vector<Group> _groups;
    size_t _current = 0;
    int _loops = 1;
    int _loops_done = 0;
    bool _parallel_all = false;
    bool _parallel_next = false;
    bool _chain_next = false;
    bool _started = false;
    bool _running = true;
    bool _finished = false;
    bool _bound = false;
    Node* _owner = nullptr;
    std::weak_ptr<void> _owner_life;
    Connection _tick;
    std::vector<WaitSlotPtr> _waiters;
};
