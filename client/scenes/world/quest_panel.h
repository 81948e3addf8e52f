#pragma once
#include <string>
#include <vector>

#include "client/ui/ui_kit.h"
#include "engine/core/signal.h"
#include "engine/core/task.h"
#include "engine/io/json.h"
#include "engine/ui/control.h"

class Button;
class Label;
class VBoxContainer;

// The contract board of an NPC: the character's active contracts (hunt or deliver) with
// "Entregar" and "Desistir", and the day's offers with "Aceitar", enabled while fewer than
// "max_active" contracts run. Every call carries the NPC's id and answers with the whole board,
// from which the board draws itself anew; a failed call keeps what is shown. One request at a
// time: a press while one is pending is ignored. Closes through its corner "X". Main thread only.
class QuestPanel : public Control, public ScreenPanel {
  public:
    static constexpr int64_t DEFAULT_MAX_ACTIVE = 3;
    // The most rows of each list drawn from one reply.
    static constexpr size_t MAX_ROWS = 50;
    static constexpr float ICON_SIZE = 20.0f;

    static QuestPanel* open(Node* parent, const std::string& npc_id);

    // "Caçar %d %s" for "kill", else "Entregar %d %s", with the creature's or item's name.
    static std::string describe(const std::string& kind, const std::string& target, int64_t n);

    Signal<> closed;
    bool _close() override;
    Signal<>* closed_signal() override { return &closed; }

    const std::string& npc_id() const { return _npc_id; }
    bool busy() const { return _busy; }
    std::string title_text() const;
    // The buttons of the latest drawing, in list order.
    const std::vector<Button*>& accept_buttons() const { return _accept; }
    const std::vector<Button*>& turn_in_buttons() const { return _turn_in; }
    const std::vector<Button*>& abandon_buttons() const { return _abandon; }
    // The description labels of the active contracts, in order.
    const std::vector<Label*>& active_labels() const { return _active_labels; }
    VBoxContainer* body() const { return _body; }

    // Sends one board call with the extra body keys (nothing while one is pending).
    void _request(const std::string& call, Json extra);

  protected:
    void exit_tree() override;

  private:
    void _build();
    Task<void> _send(std::string call, Json body);
    void _draw(const Json& reply);

    std::string _npc_id;
    bool _busy = false;
    bool _closing = false;
    Label* _title = nullptr;
    VBoxContainer* _body = nullptr;
    std::vector<Button*> _accept, _turn_in, _abandon;
    std::vector<Label*> _active_labels;
};
