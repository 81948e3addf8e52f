#include "engine/core/timer.h"

#include <cmath>

#include "engine/core/clock.h"
#include "engine/core/scene_tree.h"

namespace {
constexpr int64_t MIN_WAIT_US = 1000;

int64_t to_us(double seconds) {
    if (!(seconds * 1e6 >= static_cast<double>(MIN_WAIT_US))) return MIN_WAIT_US;  // also NaN
    if (seconds > 1e9) return static_cast<int64_t>(1e15);
    return static_cast<int64_t>(std::llround(seconds * 1e6));
}
}  // namespace

Timer::Timer(double wait_time_s, bool one_shot, bool autostart)
    : _wait_us(to_us(wait_time_s)), _one_shot(one_shot), _autostart(autostart) {}

void Timer::set_wait_time(double seconds) {
    _wait_us = to_us(seconds);
}

void Timer::start(double seconds) {
    if (seconds > 0) _wait_us = to_us(seconds);
    _left_us = _wait_us;
    _running = true;
    _last_us = Clock::ticks_us();
    _last_frame = SceneTree::instance().frame();
}

void Timer::stop() {
    _running = false;
    _left_us = 0;
}

double Timer::time_left() const {
    return _running ? static_cast<double>(_left_us > 0 ? _left_us : 0) / 1e6 : 0.0;
}

void Timer::ready() {
    if (_autostart && !_running) start();
}

void Timer::process(double /*delta*/) {
    if (!_running) return;
    const int64_t now = Clock::ticks_us();
    const uint64_t frame = tree() ? tree()->frame() : 0;
    // Time only counts across consecutive processed frames: a gap (paused, out of the tree,
    // processing switched off) is not counted down.
    if (frame <= _last_frame + 1 && now > _last_us) _left_us -= now - _last_us;
    _last_us = now;
    _last_frame = frame;
    if (_left_us > 0) return;
    if (_one_shot) {
        _running = false;
        _left_us = 0;
    } else {
        const int64_t behind = -_left_us;
        _left_us = _wait_us - behind % _wait_us;
    }
    // Last thing: a handler may free the timer.
    timeout.emit();
}
