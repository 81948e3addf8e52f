#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/task.h"
#include "engine/render/image.h"
#include "engine/ui/control.h"

class Button;
class CheckBox;
class Label;
class LineEdit;

// The sign-in screen: a guest account bound to the device, a character name with its
// password, or a sign-up with name, e-mail and password (the name is then reserved). Every way
// in ends in the account service's routing, which opens character selection over this screen
// or replaces it with character creation. It also keeps the saved login (encrypted, bound to
// this device), opens the settings dialog and replays the intro comic. Owned by the tree as the
// current screen; its requests die with it.
class Login : public Control {
  public:
    // The saved login: section "login", keys save_name, save_password, name, password.
    static constexpr std::string_view SAVE = "login.cfg";
    static constexpr std::string_view COVER = "cover_login.jpg";
    static constexpr std::string_view LOGO = "logo_veldrun.png";
    static constexpr int MIN_PASSWORD = 8;
    // The longest error line shown (a few lines of the column).
    static constexpr size_t MAX_ERROR_BYTES = 240;
    // Name lengths when the character rules give none.
    static constexpr int NAME_MIN_DEFAULT = 3;
    static constexpr int NAME_MAX_DEFAULT = 16;
    // The longest name field any rules table may ask for.
    static constexpr int NAME_MAX_LIMIT = 64;

    // Builds the screen, adds it to parent and returns it.
    static Login* open(Node* parent);
    Login();

    // The pass phrase of the saved login: the build's fixed part, then this device's id.
    static std::string pass_phrase();
    // The eye of the password buttons, 20 x 20, gold; struck through in red when `struck`.
    static Image eye_icon(bool struck);
    // What a failed name-and-password sign-in shows for the service's error text.
    static std::string rewrite_sign_in_error(std::string_view error);
    // Whether a request started here is still waiting.
    bool is_busy() const { return _busy; }

  protected:
    void ready() override;

  private:
    void _build();
    std::unique_ptr<Control> _build_sign_in();
    std::unique_ptr<Control> _build_sign_up();
    // A masked password field with its eye button, added to row.
    LineEdit* _password_field(Control* row, std::string placeholder, std::string eye_name);
    CheckBox* _toggle(Control* row, std::string text, std::string name);
    void _relabel();
    void _show_sign_up(bool on);
    void _set_error(std::string text);
    void _set_busy(bool on);
    void _read_saved_login();
    void _write_saved_login();
    void _open_intro();

    Task<void> _guest();
    Task<void> _sign_in();
    Task<void> _sign_up();
    // The common ending: routes on an empty error, else shows it and frees the buttons.
    Task<void> _finish(std::string error);

    int _name_min = NAME_MIN_DEFAULT;
    int _name_max = NAME_MAX_DEFAULT;
    Control* _sign_in_box = nullptr;
    Control* _sign_up_box = nullptr;
    LineEdit* _in_name = nullptr;
    LineEdit* _in_password = nullptr;
    LineEdit* _up_name = nullptr;
    LineEdit* _up_email = nullptr;
    LineEdit* _up_password = nullptr;
    CheckBox* _save_name = nullptr;
    CheckBox* _save_password = nullptr;
    Label* _error = nullptr;
    std::vector<Button*> _busy_list;
    bool _busy = false;
    bool _route_on_ready = false;
};
