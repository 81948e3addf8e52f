#pragma once
#include <string>

#include "engine/core/task.h"
#include "engine/io/json.h"
#include "engine/ui/vbox_container.h"

class Button;
class Label;
class NpcPanel;

// The estate agent's house block in the NPC conversation: a line naming the own house and its
// rooms, the buttons that open the purchase screen over the conversation, and "Entrar em casa"
// (shown only with a house), which sends the entry into the house and closes the conversation.
// Asks "house" once when built; the first reply that says the guide was not seen opens the house
// guide and tells the server it was. A refused reply changes nothing. Main thread only.
class NpcHouseBlock : public VBoxContainer {
  public:
    // Adds the block for that conversation to body and asks for the house.
    static NpcHouseBlock* add_to(VBoxContainer* body, NpcPanel& panel);

    Label* info() const { return _info; }
    Button* enter_button() const { return _enter; }
    // Updates the line and the entry button from a "house" reply (nothing when not ok).
    void update(const Json& reply);

  private:
    Task<void> _load();
    Control* _host() const;

    NpcPanel* _panel = nullptr;
    Label* _info = nullptr;
    Button* _enter = nullptr;
};
