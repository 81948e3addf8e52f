#pragma once
#include <cstddef>
#include <string>

#include "engine/core/signal.h"
#include "engine/core/task.h"
#include "engine/io/json.h"
#include "engine/ui/control.h"

class Button;
class Label;
class Node;
class VBoxContainer;

// The overlay in which a signed-in player picks the character to play, deletes one, or starts
// a new one. Opened by Account over the sign-in screen when the account has a character; its
// `closed` signal makes Account sign out. Playing goes on through Account into the world. It
// frees itself when closed and lives until then (a successful "Jogar" leaves it in place until
// the world screen replaces everything).
class CharacterSelect : public Control {
  public:
    // Server texts (names, refusals) shown are cut to this many bytes.
    static constexpr size_t MAX_TEXT_BYTES = 240;

    // Makes the overlay, adds it to parent, starts loading the list and returns it.
    static CharacterSelect* open(Node* parent);

    CharacterSelect();

    // Emits closed and removes the overlay (the close button).
    void close();

    VBoxContainer* list() const { return _list; }
    Label* error_line() const { return _error; }
    Button* create_button() const { return _create; }
    bool busy() const { return _busy; }

    // The player closed the overlay; emitted just before it removes itself.
    Signal<> closed;

  private:
    void _build();
    void _show_error(const std::string& text);
    Task<void> _load();
    void _add_card(const Json& summary);
    void _on_play(std::string id);
    Task<void> _play(std::string id);
    void _on_delete(Json summary);

    VBoxContainer* _list = nullptr;
    Label* _error = nullptr;
    Button* _create = nullptr;
    // Guards "Jogar": one selection at a time.
    bool _busy = false;
    bool _closed = false;
};
