#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/core/signal.h"
#include "engine/ui/control.h"

class Button;
class Label;

// The modal list of actions on another player, opened when the player taps that player: the
// name, the close button and one button per action. It only reports the choice; the world
// screen carries it out. The close button, a press beside the panel or Escape close it
// without a choice; a choice closes it too.
class PlayerMenu : public Control {
  public:
    struct Action {
        std::string_view id;
        std::string_view label;
    };
    static constexpr std::array<Action, 7> ACTIONS{{{"friend", "Adicionar amigo"},
                                                    {"whisper", "Mensagem"},
                                                    {"duel", "Duelar"},
                                                    {"trade", "Trocar"},
                                                    {"follow", "Seguir"},
                                                    {"group", "Convidar para o grupo"},
                                                    {"attack", "Atacar"}}};
    static constexpr std::string_view SAFE_ZONE_HINT = "Zona segura: sem PvP (só duelo).";
    static constexpr float MIN_W = 180.0f;
    static constexpr float DIM_ALPHA = 0.35f;
    // A name from the server is cut to this many bytes before it is shown.
    static constexpr size_t MAX_NAME_BYTES = 64;

    // Creates a menu for that player, adds it to parent and returns it (null without one).
    static PlayerMenu* open(Node* parent, std::string_view name, bool safe_zone);

    const std::string& player_name() const { return _name; }
    bool safe() const { return _safe; }
    // The button of an action id, or null.
    Button* button(std::string_view id) const;
    Button* close_button() const { return _close; }
    Label* name_label() const { return _title; }
    // Closes without a choice.
    void close();
    bool closing() const { return _closing; }

    // The action picked; the menu closes right after.
    Signal<std::string> chosen;

  private:
    void _build();
    void _choose(const std::string& id);

    std::string _name;
    bool _safe = true;
    bool _closing = false;
    Label* _title = nullptr;
    Button* _close = nullptr;
    std::array<Button*, ACTIONS.size()> _buttons{};
};
