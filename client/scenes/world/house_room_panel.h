#pragma once
#include <cstdint>
#include <string>

#include "client/ui/ui_kit.h"
#include "engine/core/signal.h"
#include "engine/io/json.h"
#include "engine/ui/control.h"

class Button;
class FlowContainer;
class Label;
class VBoxContainer;

// The house's own screen: the main room's furniture, one room's workshop built piece by piece,
// and the hiring of the rooms' workers. It keeps no copy of the house: every redraw reads the
// latest house record, the bag and the housing table, so a pushed record is all it needs. Its
// actions are realtime sends without a reply; the server's texts land in the status line.
// Main thread only.
class HouseRoomPanel : public Control, public ScreenPanel {
  public:
    static constexpr float MIN_WIDTH = 440.0f;
    static constexpr Vec2 LIST_SIZE{430.0f, 260.0f};
    static constexpr float STATUS_WIDTH = 430.0f;
    static constexpr int64_t SECONDS_PER_HOUR = 3600;

    // Adds the panel to the parent in mode "furniture", "workshop" (room 0..3) or "hire", asks
    // for a fresh record and draws; nullptr without a parent.
    static HouseRoomPanel* open(Node* parent, const std::string& mode, int room = -1);

    // Whole hours left of a wage paid until paid_until_ms at Unix time now_s; never below 0.
    static int64_t hours_left(const Json& paid_until_ms, int64_t now_s);
    // The bag count of an item in the inventory rows.
    static int64_t bag_count(const Json& inventory, std::string_view item_id);

    const std::string& mode() const { return _mode; }
    int room() const { return _room; }
    Label* title_label() const { return _title; }
    Label* status_label() const { return _status; }
    VBoxContainer* list() const { return _list; }
    FlowContainer* tabs() const { return _tabs; }

    // Switches to that mode and room, empties the status line and redraws (a tab's press).
    void switch_to(const std::string& mode, int room);
    void redraw();
    // Sets the status line to "..." and sends the action.
    void send(const Json& action);

    Signal<> closed;
    // "Falar com o funcionário" opened the worker's screen into this panel's parent, just
    // before this panel closes.
    Signal<Node*> worker_opened;
    bool _close() override;
    Signal<>* closed_signal() override { return &closed; }

  protected:
    void exit_tree() override;

  private:
    void _build();
    void _draw_tabs(const Json& house);
    void _draw_furniture(const Json& house);
    void _draw_workshop(const Json& house);
    void _draw_hire(const Json& house);
    void _open_worker(int room);
    Label* _add(std::string text, Color color, bool wrapped = false, float size = 8);
    Button* _add_button(std::string text, const Json& action, bool primary = false);

    std::string _mode = "furniture";
    int _room = -1;
    bool _closing = false;
    Label* _title = nullptr;
    FlowContainer* _tabs = nullptr;
    VBoxContainer* _list = nullptr;
    Label* _status = nullptr;
};
