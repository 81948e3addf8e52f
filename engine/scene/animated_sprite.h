#pragma once
#include <memory>
#include <string>

#include "engine/core/signal.h"
#include "engine/scene/node_2d.h"
#include "engine/scene/sprite_frames.h"

// A sprite that plays named animations of a shared SpriteFrames at their fps times the speed
// scale. A looping animation wraps; another stops on its last frame and emits
// animation_finished. frame_changed follows every change of the frame shown.
class AnimatedSprite : public Node2D {
  public:
    AnimatedSprite() = default;

    void set_sprite_frames(std::shared_ptr<SpriteFrames> frames);
    const std::shared_ptr<SpriteFrames>& sprite_frames() const { return _frames; }

    // Starts an animation ("" = the current one) from its first frame, or goes on when it is
    // the one already playing.
    void play(const std::string& name = "");
    // Stops and rewinds to frame 0.
    void stop();
    // Stops where it is.
    void pause() { _playing = false; }
    bool is_playing() const { return _playing; }
    // Shows an animation without starting it (frame 0).
    void set_animation(const std::string& name);
    const std::string& animation() const { return _animation; }
    // Shows a frame of the current animation (clamped), restarting its time.
    void set_frame(int frame);
    int frame() const { return _frame; }
    // Multiplies the animation's fps (0 or more).
    void set_speed_scale(float s);
    float speed_scale() const { return _speed_scale; }

    void set_centered(bool on);
    bool is_centered() const { return _centered; }
    void set_offset(Vec2 offset);
    Vec2 offset() const { return _offset; }
    void set_flip_h(bool on);
    bool is_flipped_h() const { return _flip_h; }
    void set_flip_v(bool on);
    bool is_flipped_v() const { return _flip_v; }

    // Advances the animation by delta seconds.
    void advance(double delta);
    void process(double delta) override { advance(delta); }

    Signal<> frame_changed;
    Signal<> animation_changed;
    Signal<> animation_finished;

  protected:
    void draw() override;

  private:
    const SpriteFrames::Animation* _current() const;

    std::shared_ptr<SpriteFrames> _frames;
    std::string _animation;
    int _frame = 0;
    double _elapsed = 0.0;
    bool _playing = false;
    float _speed_scale = 1.0f;
    bool _centered = true;
    Vec2 _offset;
    bool _flip_h = false;
    bool _flip_v = false;
};
