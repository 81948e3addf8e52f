#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/signal.h"
#include "engine/core/task.h"
#include "engine/ui/control.h"

class Button;
class Label;
class ScrollDropdown;
class Slider;
class VBoxContainer;

// The small settings dialog. It keeps no settings of its own: each control calls the service
// that owns the setting (Lang for the language, Sound for volumes and mute, SceneFx for the
// scene-effect level, the host for the window mode), and those services save their files.
// In the world it also shows the character and the connection line and leads to the guide,
// feedback, another character and signing out; over the sign-in screen it opens without that
// part. It frees itself when closed.
class SettingsPanel : public Control {
  public:
    // Least width of the dialog's box.
    static constexpr float MIN_WIDTH = 280.0f;
    // Seconds after a window switch before the window button is relabelled.
    static constexpr int64_t WINDOW_RELABEL_MS = 300;
    // The version shown when the build sets none.
    static constexpr std::string_view DEFAULT_VERSION = "0.1";

    // A character name longer than this many bytes is cut for showing.
    static constexpr size_t MAX_NAME_BYTES = 64;
    // The guides that "Ver a apresentação" shows, one after the other.
    static constexpr std::string_view INTRO_GUIDES[] = {"apresentacao_ilha", "apresentacao_cidade"};

    // The in-world form, added to parent and returned; net_text gives the connection text,
    // asked again every frame while the dialog is open.
    static SettingsPanel* open(Control* parent, std::function<std::string()> net_text);
    // The sign-in form (no character line, connection line or character buttons), added to
    // parent and returned.
    static SettingsPanel* open_login(Control* parent);

    // Emitted by the close operation, which then frees the dialog.
    Signal<> closed;

    // Emits closed and frees the dialog.
    void _on_close();

    void process(double delta) override;

    // The in-world parts (null on the sign-in form, and the feedback dialog while none is open).
    Label* character_line() const { return _character; }
    Label* net_line() const { return _net_line; }
    Control* feedback() const;

  private:
    void _build(bool in_world);
    void _world_rows(VBoxContainer* col);
    void _world_buttons(VBoxContainer* col);
    void _show_intro();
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
    Label* _character = nullptr;
    Label* _net_line = nullptr;
    std::function<std::string()> _net_text;
    Control* _feedback = nullptr;
    std::weak_ptr<void> _feedback_life;
    bool _leaving = false;
    bool _closing = false;
};
