#pragma once
#include <string>

#include "client/ui/ui_kit.h"
#include "engine/core/signal.h"
#include "engine/ui/control.h"

class Label;
class VBoxContainer;
struct InputEvent;

// Stands in for an NPC service screen that is not built yet: a full-screen frame naming the NPC
// under the screen's heading, with the corner close and Escape. It is a real screen to the world
// screen's routing (it counts as the one NPC screen, announces `closed`), so the real screens
// take its place without changing the routing. Main thread only.
class PlaceholderPanel : public Control, public ScreenPanel {
  public:
    // Which screen it stands for.
    enum class Screen { STORAGE, QUESTS, MISSIONS, BANK, MARKET, AUCTION, PROFESSION };

    // A service screen that a conversation asked for.
    static PlaceholderPanel* open_service(Node* parent, Screen screen, const std::string& npc_id,
                                          const std::string& name);

    // The heading of each screen, untranslated.
    static std::string heading(Screen screen);

    Screen screen() const { return _screen; }
    const std::string& npc_id() const { return _npc_id; }
    // Closed and waiting to be freed.
    bool closing() const { return _closing; }
    // The heading and title as shown.
    std::string heading_text() const;
    std::string title_text() const;

    // Emitted just before the panel is freed.
    Signal<> closed;

    // Emits closed and frees the panel (once).
    bool _close() override;
    Signal<>* closed_signal() override { return &closed; }

  protected:
    void exit_tree() override;

  private:
    static PlaceholderPanel* _make(Node* parent, Screen screen, std::string npc_id,
                                   const std::string& title);
    void _build(const std::string& title);
    void _on_key(const InputEvent& e);

    Screen _screen = Screen::STORAGE;
    std::string _npc_id;
    bool _closing = false;
    Label* _heading = nullptr;
    Label* _title = nullptr;
    VBoxContainer* _body = nullptr;
};
