#pragma once
#include "client/scenes/world/story_radio.h"
#include "engine/ui/control.h"

// The walkie-talkie on the HUD: its picture with a light that pulses slowly and flares with each
// beep, and five signal bars beside it. The story locator writes near, flash and clock every
// frame; the gadget only draws them and lets every pointer event through.
class Gadget : public Control {
  public:
    static constexpr float WIDTH = 56.0f;
    static constexpr float HEIGHT_WITHOUT_ART = 42.0f;
    static constexpr int BARS = 5;
    static constexpr Color BAR_EDGE = Color::from_rgba8(0x1b, 0x1a, 0x1f);

    Gadget();

    // -1 for no signal, else 0 (at the edge of the range) to 1 (on the object).
    double near = -1.0;
    // 1 right after a beep, fading to 0.
    double flash = 0.0;
    // Seconds, for the idle pulse.
    double clock = 0.0;

    // The light's strength: the idle pulse, raised to the flash.
    double glow() const;
    bool has_art() const { return static_cast<bool>(_art.picture); }

  protected:
    void draw() override;

  private:
    StoryRadio::Art _art;
};
