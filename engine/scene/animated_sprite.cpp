/*
 * Steps through the frames of a named animation and draws the current one. advance gathers elapsed
 * time and turns it into frame steps; the setters change the same frame, time and playing state,
 * and ask for a redraw when the picture may differ. Signals run handlers in the middle of these
 * methods, so state is settled before most emits and checked again after them in advance.
 */
#include "engine/scene/animated_sprite.h"

#include <algorithm>
#include <cmath>

// Keeps the animation name and the playing flag, so a playing sprite goes on with the same name in
// the new set. No signal is emitted.
void AnimatedSprite::set_sprite_frames(std::shared_ptr<SpriteFrames> frames) {
    _frames = std::move(frames);
    _frame = 0;
    _elapsed = 0.0;
    queue_redraw();
}

const SpriteFrames::Animation* AnimatedSprite::_current() const {
    // Looked up by name on each call; null without a frame set.
    return _frames ? _frames->animation(_animation) : nullptr;
}

void AnimatedSprite::set_animation(const std::string& name) {
    if (name == _animation) return;
    _animation = name;
    _frame = 0;
    _elapsed = 0.0;
    queue_redraw();
    animation_changed.emit();
    frame_changed.emit();
}

void AnimatedSprite::play(const std::string& name) {
    if (!name.empty() && name != _animation) {
        // set_animation already rewinds to frame 0, so the restart below is only for the name
        // already shown.
        set_animation(name);
    } else if (!_playing) {
        // Replaying a finished one-shot starts it over.
        const SpriteFrames::Animation* a = _current();
        if (a && !a->loop && _frame >= static_cast<int>(a->frames.size()) - 1) set_frame(0);
    }
    _playing = true;
}

void AnimatedSprite::stop() {
    _playing = false;
    if (_frame != 0) {
        _frame = 0;
        queue_redraw();
        frame_changed.emit();
    }
    _elapsed = 0.0;
}

void AnimatedSprite::set_frame(int frame) {
    const SpriteFrames::Animation* a = _current();
    int count = a ? static_cast<int>(a->frames.size()) : 0;
    int f = count > 0 ? std::clamp(frame, 0, count - 1) : 0;
    // Time restarts even when the frame stays the same, so the frame is then shown for a full
    // step.
    _elapsed = 0.0;
    if (f == _frame) return;
    _frame = f;
    queue_redraw();
    frame_changed.emit();
}

void AnimatedSprite::set_speed_scale(float s) {
    // NaN and infinity fall back to normal speed, and negative values become 0, which halts
    // advance.
    _speed_scale = std::isfinite(s) ? std::max(0.0f, s) : 1.0f;
}

void AnimatedSprite::set_centered(bool on) {
    _centered = on;
    queue_redraw();
}

void AnimatedSprite::set_offset(Vec2 offset) {
    _offset = offset;
    queue_redraw();
}

void AnimatedSprite::set_flip_h(bool on) {
    _flip_h = on;
    queue_redraw();
}

void AnimatedSprite::set_flip_v(bool on) {
    _flip_v = on;
    queue_redraw();
}

void AnimatedSprite::advance(double delta) {
    if (!_playing || delta <= 0.0) return;
    const SpriteFrames::Animation* a = _current();
    if (!a || a->frames.empty() || a->fps <= 0.0f || _speed_scale <= 0.0f) return;
    int count = static_cast<int>(a->frames.size());
    // Seconds per frame: 10 fps at a speed scale of 2 gives 0.05. A delta of 0.12 from zero then
    // moves two frames and carries about 0.02 over.
    double step = 1.0 / (a->fps * _speed_scale);
    _elapsed += delta;
    // Bounded: a long pause skips whole cycles instead of looping over them.
    if (a->loop && _elapsed > step * count) _elapsed = std::fmod(_elapsed, step * count);
    while (_elapsed >= step) {
        _elapsed -= step;
        if (_frame + 1 < count) {
            ++_frame;
        } else if (a->loop) {
            _frame = 0;
        } else {
            // Cleared before the signal, so a handler that calls play() to start again is not
            // overruled afterwards.
            _playing = false;
            _elapsed = 0.0;
            animation_finished.emit();
            return;
        }
        queue_redraw();
        frame_changed.emit();
        // A handler may have changed the animation or stopped it.
        if (!_playing || _current() != a) return;
    }
}

void AnimatedSprite::draw() {
    const SpriteFrames::Animation* a = _current();
    if (!a || a->frames.empty()) return;
    // The clamp keeps the index inside the list even if the animation has become shorter since
    // _frame was set.
    const SpriteFrames::Frame& f = a->frames[static_cast<size_t>(
        std::clamp(_frame, 0, static_cast<int>(a->frames.size()) - 1))];
    if (!f.texture) return;
    Vec2 size = f.region.size;
    Vec2 pos = _offset;
    if (_centered) pos -= size * 0.5f;
    draw_texture_rect_region(f.texture, Rect2(pos, size), f.region, Color(), _flip_h, _flip_v);
}
