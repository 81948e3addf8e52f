#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "client/ui/ui_kit.h"
#include "engine/core/signal.h"
#include "engine/io/json.h"
#include "engine/ui/control.h"

class ActionHud;
class Button;
class Label;
class Tween;
class VBoxContainer;

// Every ability of the signed-in character as the profile gives it, in three groups (general,
// the profession's, the held weapon's): ability points raise a general ability ("ABILITY_UP"),
// and any ability can be put on one of the action bar's five slots through a slot chooser or by
// dragging its row; a bar slot dropped on the panel leaves the bar. Levels, costs, locks and
// texts are the server's; the panel only sends the raise and edits the bar's local slots. Made by
// the world screen's side panels, docked over the game area or full screen. Main thread only.
class AbilitiesPanel : public Control, public ScreenPanel {
  public:
    // Side length of a row's icon, and the glow's half period.
    static constexpr float ICON_PX = 22.0f;
    static constexpr double GLOW_S = 0.6;
    // A locked ability's icon is drawn at this brightness.
    static constexpr float LOCKED_ICON = 0.45f;

    // Builds the panel into parent (filling it) for side ("game": docked, no title bar) and the
    // action bar (none: nothing can be equipped or dropped), and returns it.
    static AbilitiesPanel* open(Control* parent, const std::string& side = "",
                                ActionHud* action_bar = nullptr);

    Signal<> closed;

    // Emits closed and frees the panel with its chooser (once).
    bool _on_close() override;
    Signal<>* closed_signal() override { return &closed; }

    // Rebuilds the list from the current profile (nothing while the panel is going away).
    void rebuild();
    // Opens the slot chooser for the ability (closing one that is open); nothing without a bar.
    void open_chooser(const std::string& id);
    // The chooser's slot press: the ability goes into the slot, the chooser closes.
    void choose_slot(int slot);
    void close_chooser();
    // Makes the button glow, rising and falling every GLOW_S without end; the tween dies with
    // the button.
    static std::shared_ptr<Tween> glow(Button* b);
    // Whether the panel takes the payload: a bar slot, and only with a bar.
    bool accepts(const Json& payload) const;
    // Empties the payload's bar slot.
    void drop(const Json& payload);

    // ---- What is shown (tests read it) ---------------------------------------------------

    struct Row {
        std::string id;
        Control* box = nullptr;
        Label* name = nullptr;
        Label* status = nullptr;
        Label* detail = nullptr;
        Button* equip = nullptr;
        Button* raise = nullptr;  // null for profession abilities
        Label* text = nullptr;
        bool glowing = false;
    };
    const std::vector<Row>& rows() const { return _rows; }
    // The first row of that ability id, or null.
    const Row* row(const std::string& id) const;
    Label* points_line() const { return _points; }
    VBoxContainer* list() const { return _list; }
    // The open chooser's slot buttons (empty without a chooser).
    Control* chooser() const;
    const std::array<Button*, 5>& chooser_slots() const { return _chooser_slots; }
    const std::string& side() const { return _side; }
    ActionHud* action_bar() const { return _bar; }

  private:
    void _build();
    void _build_header();
    void _add_heading(const std::string& text);
    void _add_row(const Json& entry, int group, int64_t points);
    // The name of the ability in the profile's list ("" when it is not there).
    std::string _name_of(const std::string& id) const;

    std::string _side;
    ActionHud* _bar = nullptr;
    std::weak_ptr<void> _bar_life;
    bool _closing = false;
    Label* _points = nullptr;
    VBoxContainer* _list = nullptr;
    std::vector<Row> _rows;
    std::vector<std::shared_ptr<Tween>> _glows;
    Control* _chooser = nullptr;
    std::weak_ptr<void> _chooser_life;
    std::string _chooser_id;
    std::array<Button*, 5> _chooser_slots{};
};
