#pragma once
#include "engine/ui/color_rect.h"

// The dimming veil of a modal screen or dialog: it covers its whole parent and swallows every
// pointer event that lands on it (presses, releases, motion, wheel), so nothing beneath
// reacts; `clicked` tells its owner of each press (a press outside a dialog may close it).
class Backdrop : public ColorRect {
  public:
    explicit Backdrop(Color c = Color(0, 0, 0, 0.5f));

    // Emitted on every button press that lands on the veil, with the button.
    Signal<MouseButton> clicked;
    // Emitted on every turn of the wheel over the veil.
    Signal<> wheeled;

    ThemeKinds theme_kinds() const override { return {{"Backdrop"}, 1}; }

  protected:
    void _gui_input(InputEvent& event) override;
};
