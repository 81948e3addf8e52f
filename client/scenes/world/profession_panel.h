#pragma once
#include <map>
#include <string>

#include "client/ui/ui_kit.h"
#include "engine/core/signal.h"
#include "engine/core/task.h"
#include "engine/io/json.h"
#include "engine/ui/control.h"

class Button;
class Label;
class ProfessionGuide;

// The profession master's screen: the vocations grouped by role, the selected one described
// beside the profession guide, and a choose button that arms on the first press and sends the
// change on the second. The server makes the change and announces it to the zone; the world
// screen then closes every panel of GROUP. Without an answer the button is usable again after
// REARM_MS. Main thread only.
class ProfessionPanel : public Control, public ScreenPanel {
  public:
    static constexpr const char* GROUP = "profession_panel";
    static constexpr int64_t REARM_MS = 2000;

    // Adds the screen for that NPC to the parent and returns it; nullptr without a parent.
    static ProfessionPanel* open(Node* parent, const std::string& npc_id);
    // The vocation id of the starting survivor: "survivor" of "profession" in the shared
    // character rules, or "sobrevivente" when the rules lack it. Changes nothing.
    static std::string survivor_id();
    // Whether the signed-in character still has the survivor's vocation.
    static bool is_survivor();

    const std::string& npc_id() const { return _npc_id; }
    const std::string& selected() const { return _selected; }
    bool confirming() const { return _confirming; }
    Label* intro_label() const { return _intro; }
    Label* heading_label() const { return _heading; }
    Label* description_label() const { return _description; }
    Button* choose_button() const { return _choose; }
    ProfessionGuide* guide() const { return _guide; }
    // The toggle of a vocation, or nullptr.
    Button* vocation_button(const std::string& vocation_id) const;

    void select(const std::string& vocation_id);
    // The choose button's press: arms, or sends when armed.
    void choose();

    Signal<> closed;
    // Emits closed and frees the panel (once).
    bool _on_close() override;
    Signal<>* closed_signal() override { return &closed; }

  protected:
    void exit_tree() override;

  private:
    void _build();
    void _refresh_button();
    Task<void> _rearm();

    std::string _npc_id;
    Json _file = Json::object();
    std::string _selected;
    bool _confirming = false;
    bool _closing = false;
    // Vocation id to its role; the buttons in the order built.
    std::map<std::string, const Json*> _role_of;
    std::map<std::string, Button*> _buttons;
    Label* _intro = nullptr;
    Label* _heading = nullptr;
    Label* _description = nullptr;
    Button* _choose = nullptr;
    ProfessionGuide* _guide = nullptr;
};
