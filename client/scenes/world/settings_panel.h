#pragma once
#include <string>
#include <string_view>

#include "engine/core/signal.h"
#include "engine/core/task.h"
#include "engine/ui/control.h"

class Button;
class Label;
class ScrollDropdown;
class Slider;

// The small settings dialog. It keeps no settings of its own: each control calls the service
// that owns the setting (Lang for the language, Sound for volumes and mute, SceneFx for the
// scene-effect level, the host for the window mode), and those services save their files.
// Opened over the sign-in screen in its sign-in form; it frees itself when closed.
class SettingsPanel : public Control {
  public:
    // Least width of the dialog's box.
    static constexpr float MIN_WIDTH = 280.0f;
    // Seconds after a window switch before the window button is relabelled.
    static constexpr int64_t WINDOW_RELABEL_MS = 300;
    // The version shown when the build sets none.
    static constexpr std::string_view DEFAULT_VERSION = "0.1";

    // The sign-in form (no character line, connection line or character buttons), added to
    // parent and returned.
    static SettingsPanel* open_login(Control* parent);

    // Emitted by the close operation, which then frees the dialog.
    Signal<> closed;

    // Emits closed and frees the dialog.
    void _on_close();

  private:
    void _build();
    // Writes the texts composed in code in the current language.
    void _relabel();
    Task<void> _relabel_window_later();

    Label* _version = nullptr;
    ScrollDropdown* _language = nullptr;
    Slider* _sfx = nullptr;
    Slider* _music = nullptr;
    Button* _sound = nullptr;
    Button* _scene_fx = nullptr;
    Button* _window = nullptr;
    bool _closing = false;
};
