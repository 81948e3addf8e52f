#pragma once
#include <string>
#include <string_view>

#include "engine/core/signal.h"
#include "engine/core/task.h"
#include "engine/io/json.h"
#include "engine/ui/control.h"

class Button;
class Label;
class LineEdit;

// The confirmation of a character's deletion, layered over the character selection: the player
// types the character's name, and only then may delete it for good. Owned by the selection,
// which opens it with open() and answers `deleted`; it frees itself when it closes.
class DeleteCharacterDialog : public Control {
  public:
    // Makes the dialog for the character summary, adds it to parent and returns it.
    static DeleteCharacterDialog* open(Control* parent, const Json& summary);
    // Whether the typed text confirms the name: equal once blanks are trimmed at both ends,
    // without regard to letter case.
    static bool confirms(std::string_view typed, std::string_view name);

    explicit DeleteCharacterDialog(const Json& summary);

    // Closes without deleting.
    void close();

    LineEdit* field() const { return _field; }
    Button* confirm_button() const { return _confirm; }
    Label* error_line() const { return _error; }

    // The server deleted the character (the name is the character's); the dialog is closing.
    Signal<std::string> deleted;

  private:
    void _build();
    void _on_typed(const std::string& text);
    void _show_error(const std::string& text);
    Task<void> _delete();

    std::string _id;
    std::string _name;
    LineEdit* _field = nullptr;
    Button* _confirm = nullptr;
    Label* _error = nullptr;
    bool _closed = false;
};
