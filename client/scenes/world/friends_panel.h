#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/signal.h"
#include "engine/core/task.h"
#include "engine/io/json.h"
#include "engine/ui/control.h"

class Button;
class InputEvent;
class Label;
class LineEdit;
class VBoxContainer;

// The player's friends list, kept by the game server: who is a friend and who of them is
// online, adding one by character name, removing one, and starting a private chat with an
// online friend. Asks for the list when it opens and every REFRESH_S seconds while open; each
// reply rebuilds the whole list, so the latest reply decides what shows. Replies that come
// after it closed change nothing. Main thread only.
class FriendsPanel : public Control {
  public:
    static constexpr double REFRESH_S = 10.0;
    static constexpr float MIN_WIDTH = 300.0f;
    static constexpr float LIST_MIN_H = 200.0f;
    // A list longer than this is shown as its first rows.
    static constexpr size_t MAX_ROWS = 500;
    // A name longer than this many bytes is cut for showing and sending.
    static constexpr size_t MAX_NAME_BYTES = 64;

    // Creates the panel over the whole parent and returns it.
    static FriendsPanel* open(Control* parent);

    // The panel is closing; it frees itself right after.
    Signal<> closed;
    // The player asked to write privately to this online friend; the panel closes right after.
    Signal<std::string> whisper_requested;

    void process(double delta) override;

    // Adds the friend named in the field (nothing for a blank name).
    void add_friend();
    // Removes the listed friend of that name.
    void remove_friend(const std::string& name);
    // Asks for the list again now.
    void refresh();
    // Emits closed and frees the panel (once).
    void _close();

    LineEdit* name_field() const { return _name; }
    Button* add_button() const { return _add_button; }
    VBoxContainer* list() const { return _list; }
    Label* status_line() const { return _status; }
    // The names of the rows shown, in order.
    std::vector<std::string> row_names() const;

  private:
    void _build();
    void _on_key(const InputEvent& e);
    Task<void> _refresh();
    Task<void> _add(std::string name);
    Task<void> _remove(std::string name);
    void _show(const Json& reply);
    void _row(const std::string& name, bool online);

    LineEdit* _name = nullptr;
    Button* _add_button = nullptr;
    VBoxContainer* _list = nullptr;
    Label* _status = nullptr;
    std::vector<std::string> _rows;
    double _since_refresh = 0.0;
    bool _closing = false;
};
