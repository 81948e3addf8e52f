#pragma once
#include <memory>
#include <string>

#include "engine/ui/button.h"

class Control;

// The HUD's button for what the own tile offers ("Produzir: Oficina", "Falar com: ..."): it
// shows the context's text and hides while there is none. It only reports the press; the
// world screen carries the context out. Main thread only.
class ContextButton : public Button {
  public:
    static constexpr float MIN_WIDTH = 120.0f;
    // Height of the strip above the bottom edge of the HUD that the button keeps clear.
    static constexpr float BOTTOM_GAP = 64.0f;

    // A hidden button at the bottom middle of the HUD, added to it.
    static ContextButton* create(Control* hud);

    // Shows the text, or hides the button for "".
    void show_context(const std::string& text);
};
