/*
 * Builds and plays animations as an ordered list of groups, where the steps of one group share a
 * start time. The builder calls fill the groups until the first counted frame; after that each
 * tick of SceneTree::processing adds its delta to the current group, runs that group's steps and
 * carries spare time onward. Finishing, killing and losing the owner all go through one ending
 * path, which detaches the tick and wakes the waiting coroutines.
 */
#include "engine/core/tween.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene_tree.h"
#include "engine/core/scheduler.h"

TweenPtr Tween::create(Node* owner) {
    // The constructor is private, so std::make_shared can't reach it.
    TweenPtr t(new Tween());
    if (owner) {
        t->_bound = true;
        t->_owner = owner;
        t->_owner_life = owner->lifetime().watch();
    }
    // The connection holds the tween while it runs; _end disconnects it.
    t->_tick = SceneTree::instance().processing.connect([t](double delta) { t->_advance(delta); });
    return t;
}

// The group lasts as long as its slowest step, delay included: 0.2 + 0.5 beside 0 + 0.6 gives 0.7.
double Tween::Group::duration() const {
    double d = 0.0;
    for (const auto& s : steps)
        d = std::max(d, s->_delay + s->_duration);
    return d;
}

Tween::Step& Tween::_add_step(Step::Kind kind, double seconds) {
    if (_started || !_running) {
        // Steps added to a running or ended tween would change what is already under way.
        Log::error("Tween: a step was added after the tween started; it is ignored");
        // Callers chain setters on the returned reference, so a refused step still needs a real
        // object; resetting it drops what the previous refused call left there.
        static Step ignored;
        ignored = Step();
        return ignored;
    }
    // A pending chain() beats both parallel flags, and the first step always opens a group. Both
    // one-shot flags are used up by this step.
    const bool together = !_groups.empty() && !_chain_next && (_parallel_next || _parallel_all);
    _parallel_next = false;
    _chain_next = false;
    if (!together) _groups.emplace_back();
    auto step = std::make_unique<Step>();
    step->_kind = kind;
    step->_duration = seconds > 0 ? seconds : 0.0;  // NaN and negatives become 0
    Step& ref = *step;
    _groups.back().steps.push_back(std::move(step));
    return ref;
}

Tween::Step& Tween::interval(double seconds) {
    return _add_step(Step::Kind::INTERVAL, seconds);
}

Tween::Step& Tween::callback(std::function<void()> fn) {
    Step& s = _add_step(Step::Kind::CALLBACK, 0.0);
    s._call = std::move(fn);
    return s;
}

Tween& Tween::parallel() {
    _parallel_next = true;
    return *this;
}

Tween& Tween::set_parallel(bool on) {
    _parallel_all = on;
    return *this;
}

Tween& Tween::chain() {
    _chain_next = true;
    _parallel_next = false;
    return *this;
}

Tween& Tween::set_loops(int n) {
    _loops = n < 0 ? 0 : n;
    return *this;
}

void Tween::kill() {
    _end(false);
}

void Tween::_end(bool completed) {
    // Makes ending a one-time event: a kill() from a `finished` handler does nothing.
    if (!_running) return;
    _running = false;
    // Set before the waiters are woken, because Awaiter::await_resume returns it.
    _finished = completed;
    _tick.disconnect();
    auto waiters = std::move(_waiters);
    _waiters.clear();
    for (auto& w : waiters)
        Scheduler::instance().wake(w);
    if (completed) finished.emit();
}

bool Tween::_run_group(Group& g) {
    bool all_done = true;
    for (size_t i = 0; i < g.steps.size(); ++i) {
        Step& s = *g.steps[i];
        if (s._done) continue;
        // Time since this step's own start; negative while its delay is still running.
        const double local = g.elapsed - s._delay;
        if (local < 0) {
            all_done = false;
            continue;
        }
        // A step whose target is gone counts as done, so it can't hold up its group.
        if (s._has_target && s._target.expired()) {
            s._done = true;
            continue;
        }
        if (!s._begun) {
            s._begun = true;
            if (s._begin) s._begin();
            if (!_running) return false;
        }
        switch (s._kind) {
            case Step::Kind::CALLBACK:
                s._done = true;
                if (s._call) s._call();
                break;
            case Step::Kind::INTERVAL:
                if (local >= s._duration) {
                    s._done = true;
                } else {
                    all_done = false;
                }
                break;
            case Step::Kind::VALUE: {
                // A zero duration jumps straight to the end value and avoids dividing by zero;
                // otherwise 0.3 s into 0.4 s gives 0.75.
                const double k = s._duration <= 0 ? 1.0 : std::min(1.0, local / s._duration);
                if (k >= 1.0) s._done = true;
                if (s._apply) s._apply(Easing::apply(s._ease, k));
                if (!s._done) all_done = false;
                break;
            }
        }
        // A setter or callback may have killed the tween or freed its owner.
        if (!_running || (_bound && _owner_life.expired())) return false;
    }
    return all_done;
}

void Tween::_advance(double delta) {
    if (!_running) return;
    if (_bound && _owner_life.expired()) {
        _end(false);
        return;
    }
    // _owner is a raw pointer, read only after the expiry check above. Returning here adds no
    // time, so the countdown holds.
    if (_bound && (!_owner->is_inside_tree() || !_owner->can_process())) return;
    auto self = shared_from_this();  // handlers may drop the last outside reference
    _started = true;
    if (_groups.empty()) {
        _end(true);
        return;
    }
    double dt = delta > 0 ? delta : 0.0;
    double pass_time = 0.0;
    int passes = 0;
    while (true) {
        Group& g = _groups[_current];
        if (!g.started) {
            g.started = true;
            g.elapsed = 0.0;
            // Clearing the flags lets a looped group play again, and a step with a getter reads
            // its start value afresh.
            for (auto& s : g.steps) {
                s->_begun = false;
                s->_done = false;
            }
        }
        g.elapsed += dt;
        dt = 0.0;
        const bool done = _run_group(g);
        if (!_running) return;
        if (_bound && _owner_life.expired()) {
            _end(false);
            return;
        }
        if (!done) return;
        const double length = g.duration();
        // With length 0.5 and elapsed 0.53, the next group starts 0.03 s in, so long sequences
        // don't drift.
        dt = std::max(0.0, g.elapsed - length);  // time left over for the next group
        pass_time += length;
        g.started = false;
        if (++_current < _groups.size()) continue;
        _current = 0;
        ++_loops_done;
        // Checked before the pass limits below, so a last pass that takes no time still finishes
        // the tween in this frame.
        if (_loops > 0 && _loops_done >= _loops) {
            _end(true);
            return;
        }
        // An endless loop of instant steps would never give the frame back.
        if (pass_time <= 0.0 || ++passes >= MAX_PASSES_PER_FRAME) return;
        pass_time = 0.0;
    }
}
