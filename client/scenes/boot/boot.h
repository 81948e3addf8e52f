#pragma once
#include <string_view>

#include "engine/core/color.h"
#include "engine/core/task.h"
#include "engine/core/vec2.h"
#include "engine/ui/control.h"

class Label;

// The first screen of every run (Account's BOOT_SCENE), also reached again from the loading
// cover's "Voltar ao início": the splash with a status line. It starts reading the world screen
// ahead, runs the update check (waiting on its window when it shows one), then the opening
// notes, then the intro comic, and opens the sign-in screen, each step after the one before.
class Boot : public Control {
  public:
    static constexpr Color SPLASH_BG = Color::from_rgba8(0x0e, 0x0d, 0x10);
    static constexpr Vec2 LOGO_MIN{260, 190};
    static constexpr float STATUS_GAP = 10.0f;

    Boot();

    // The status line under the logo.
    Label* status() const { return _status; }

  protected:
    void ready() override;

  private:
    Task<void> _run();

    Label* _status = nullptr;
};
