#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/task.h"
#include "engine/io/json.h"
#include "engine/ui/vbox_container.h"

class Button;
class Label;
class LineEdit;

// The game master's list of players: a row per player with its online dot, level, zone and
// whether it has been edited, the role switch, the editor, bringing the player over and
// undoing the edits. The filter works on the list held, without asking again. Replies to the
// player actions go to the host's output line, and every one reloads the list so that the rows
// show the server's state. Loads may overlap (no busy flag): only the newest one draws.
// Main thread only.
class GmPlayersTab : public VBoxContainer {
  public:
    static constexpr std::string_view EXPLANATION =
        "Prepare um testador: Editar muda nível, atributos, skills, habilidades, itens e dinheiro "
        "e manda para qualquer zona; Teleport traz o jogador até você; Restaurar volta tudo como "
        "era antes da primeira edição (itens, nível e posição).";
    static constexpr size_t MAX_PLAYERS = 500;
    static constexpr size_t MAX_NAME_BYTES = 40;

    struct Host {
        // The output line of the panel.
        std::function<void(const std::string& text, Color color)> output;
        // Where the editor opens: over the panel, beside it rather than inside, so that the
        // panel's corner button does not cover the editor's.
        Node* editor_parent = nullptr;
    };

    // Builds the tab and loads the list once.
    void build(Host host);
    // Calls "gm_players" again.
    void load();
    // Refills the rows from the held list and the filter.
    void fill();
    // The panel is closing: replies still on their way change nothing, and the editor goes
    // with it.
    void stop();

    // ---- What the tab shows (tests) ---------------------------------------------------------
    LineEdit* filter_field() const { return _filter; }
    // The names of the rows shown, in order.
    std::vector<std::string> row_names() const;
    Control* row(const std::string& name) const;
    Button* row_button(const std::string& name, const std::string& button) const;
    // The text of a row ("" without that row).
    std::string row_text(const std::string& name) const;
    // The red error of a failed load ("" while the list is fine).
    std::string error_text() const;
    Node* editor() const;

  protected:
    void exit_tree() override;

  private:
    Task<void> _load();
    void _row(const Json& player);
    void _act(const std::string& call, Json body);
    Task<void> _action(std::string call, Json body);
    void _open_editor(const Json& player);

    Host _host;
    bool _closing = false;
    uint64_t _loads = 0;
    std::vector<Json> _players;
    std::string _error;
    LineEdit* _filter = nullptr;
    VBoxContainer* _list = nullptr;
    Label* _error_label = nullptr;
    std::vector<std::string> _rows;
    Node* _editor = nullptr;
    std::weak_ptr<void> _editor_life;
};
