#pragma once
#include <cstddef>
#include <string>

#include "client/ui/ui_kit.h"
#include "engine/core/signal.h"
#include "engine/core/task.h"
#include "engine/io/json.h"
#include "engine/ui/control.h"

class Label;
class VBoxContainer;
struct InputEvent;

// The day's tasks as the server gives them, each with its cash reward and whether it is done,
// then the bonus for finishing them all. The collection task ("coleta") names the item of the
// day and hands it over with one press. It opens over the NPC conversation, which stays open
// beneath it; closing either leaves the other. The server picks, counts and pays; the panel
// loads once and then changes only through the delivery replies. Main thread only.
class DailyPanel : public Control, public ScreenPanel {
  public:
    static constexpr float MIN_WIDTH = 340.0f;
    static constexpr float ICON = 20.0f;
    // Most tasks one reply draws; a day has a handful.
    static constexpr size_t MAX_TASKS = 40;
    static constexpr const char* COLLECTION = "coleta";

    // Adds the panel for that NPC to the parent and asks for the day's tasks; nullptr without
    // a parent.
    static DailyPanel* open(Node* parent, const std::string& npc_id);

    const std::string& npc_id() const { return _npc_id; }
    VBoxContainer* list() const { return _list; }
    Label* status_line() const { return _status; }

    // "Entregar": one call per press, there is nothing to wait for.
    void deliver();

    Signal<> closed;
    Signal<>* closed_signal() override { return &closed; }
    // Emits closed and frees the panel (once).
    bool _on_close() override;

  protected:
    void exit_tree() override;

  private:
    void _build();
    bool _gone() const;
    void _on_key(const InputEvent& e);
    Task<void> _load();
    Task<void> _deliver();
    void _draw(const Json& reply);
    void _task(const Json& task);

    std::string _npc_id;
    bool _closing = false;
    VBoxContainer* _list = nullptr;
    Label* _status = nullptr;
};
