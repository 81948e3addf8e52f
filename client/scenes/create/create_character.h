#pragma once
#include <array>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/task.h"
#include "engine/io/json.h"
#include "engine/ui/control.h"

class Button;
class Label;
class LineEdit;
class TextureRect;
class VBoxContainer;

// The creation screen: the player steps through the appearance options with a live preview,
// names the character (or keeps the name the server reserved), and the server checks the name.
// The accepted name and the look go on to the city choice in `draft` of Account, where the
// character is made. Built by Account for its creation path; every new character starts as a
// survivor.
class CreateCharacter : public Control {
  public:
    // The preview is at least this many times a 32-pixel frame, in hard pixels.
    static constexpr int PREVIEW_SCALE = 4;
    // The caption of each appearance part.
    struct PartLabel {
        std::string_view part;
        std::string_view caption;
    };
    static constexpr std::array<PartLabel, 5> LABELS{{{"sex", "Sexo"},
                                                      {"skin", "Pele"},
                                                      {"hair", "Cabelo"},
                                                      {"shirt", "Camisa"},
                                                      {"pants", "Calça"}}};

    CreateCharacter();

    // The appearance being edited (option index per part).
    const Json& appearance() const { return _appearance; }
    // Steps a part's option by -1 or +1, wrapping round; a part without options stays.
    void step(std::string_view part, int delta);

    TextureRect* preview() const { return _preview; }
    // The chooser row of a part, and the label of its option name.
    Control* row(std::string_view part) const;
    Label* option_label(std::string_view part) const;
    // The name field (nullptr while the name is fixed) and the fixed name (nullptr otherwise).
    LineEdit* name_field() const { return _field; }
    Label* fixed_name() const { return _fixed; }
    Label* error_line() const { return _error; }
    Button* next_button() const { return _next; }
    Button* back_button() const { return _back; }

  private:
    void _build();
    void _refresh();
    void _show_error(const std::string& text);
    // Shows the name as a field (filled with `text`) in place of the fixed name.
    void _make_field(const std::string& text);
    Task<void> _check_name();

    Json _appearance = Json::object();
    std::map<std::string, Control*, std::less<>> _rows;
    std::map<std::string, Label*, std::less<>> _values;
    TextureRect* _preview = nullptr;
    VBoxContainer* _name_box = nullptr;
    LineEdit* _field = nullptr;
    Label* _fixed = nullptr;
    std::string _fixed_text;
    Label* _error = nullptr;
    Button* _next = nullptr;
    Button* _back = nullptr;
};
