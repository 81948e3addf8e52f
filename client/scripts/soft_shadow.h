#pragma once
#include <memory>

#include "engine/core/rect2.h"
#include "engine/core/vec2.h"
#include "engine/render/image.h"
#include "engine/scene/sprite.h"

class Node;
class Texture;

// The small dark ellipse under the feet of players and creatures. Every shadow shares one
// generated picture and one "sun" (a shift, a width factor and a strength) that the day cycle
// sets, so that all shadows lean and fade alike; the tree shadows of the ground dressing use
// the same picture, rectangle rule and strength. Shadows are scene dressing: none are made at
// the scene-effect level Off.
class SoftShadow : public Sprite {
  public:
    // Size of the shared picture.
    static constexpr int TEX_W = 32;
    static constexpr int TEX_H = 14;
    // The neutral strength: a shadow is drawn at sun_alpha() / NEUTRAL_ALPHA.
    static constexpr float NEUTRAL_ALPHA = 0.34f;
    // The sun at start.
    static constexpr Vec2 START_SHIFT{0.0f, 1.0f};
    static constexpr float START_STRETCH = 1.0f;

    // The shared picture, made on first use and kept for the run.
    static const std::shared_ptr<Texture>& shadow_texture();
    // The pixels of the shared picture: a solid ellipse that falls off in quarter steps of
    // alpha toward its rim.
    static Image shadow_image();
    // Sets the sun of every shadow.
    static void set_sun(Vec2 shift, float stretch, float alpha);
    static Vec2 sun_shift() { return _sun_shift; }
    static float sun_stretch() { return _sun_stretch; }
    static float sun_alpha() { return _sun_alpha; }
    // The rectangle a shadow of that width takes under the current sun, for a foot point in
    // any coordinates.
    static Rect2 rect_at(Vec2 foot, float width);
    // A new shadow as the node's first child (drawn beneath its other children), already
    // placed; nullptr at the scene-effect level Off.
    static SoftShadow* attach(Node* node, float width, float foot_y);

    explicit SoftShadow(float width = 16.0f, float foot_y = 0.0f);

    // The shadow's width in pixels, and the y of its foot point in the holder's coordinates.
    float width() const { return _width; }
    float foot_y() const { return _foot_y; }
    // Places and fades the shadow for the current sun.
    void update();

    void process(double delta) override;

  private:
    static inline Vec2 _sun_shift = START_SHIFT;
    static inline float _sun_stretch = START_STRETCH;
    static inline float _sun_alpha = NEUTRAL_ALPHA;

    float _width = 16.0f;
    float _foot_y = 0.0f;
};
