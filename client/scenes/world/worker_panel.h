#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "client/ui/item_grid.h"
#include "client/ui/ui_kit.h"
#include "engine/core/signal.h"
#include "engine/core/task.h"
#include "engine/io/json.h"
#include "engine/ui/control.h"

class Button;
class Label;
class VBoxContainer;

// A house worker's screen for one room: the workshop's recipes up to the room's tier, the
// order being put together (recipe and quantity), the worker's queue with play and pause, and
// the worker's own storage beside the bag. Production lives on the server and is read from the
// latest house record at every redraw; the storage side is shown from the storage calls'
// replies. Main thread only.
class WorkerPanel : public Control, public ScreenPanel {
  public:
    static constexpr float SLOT = 40.0f;
    static constexpr int COLUMNS = 5;
    static constexpr Vec2 MAX_BOX{900.0f, 580.0f};
    static constexpr float WIDTH_SHARE = 0.94f;
    static constexpr float HEIGHT_SHARE = 0.88f;
    static constexpr int64_t DEFAULT_MAX_QTY = 99;
    static constexpr int64_t DEFAULT_QUEUE_MAX = 3;
    static constexpr int64_t DEFAULT_TIME_MULT = 2;
    static constexpr int64_t DEFAULT_TIME_S = 10;

    // Adds the screen of room 0..2's worker to the parent, asks for a fresh record and loads
    // the worker's storage; nullptr without a parent.
    static WorkerPanel* open(Node* parent, int room);

    int room() const { return _room; }
    const std::string& storage_id() const { return _storage_id; }
    const std::string& selected() const { return _selected; }
    int64_t quantity() const { return _qty; }
    bool busy() const { return _busy; }
    // The worker storage count of an item (1 for an entry without "qty").
    int64_t stored(std::string_view item_id) const;

    Label* title_label() const { return _header.title; }
    Label* status_label() const { return _status; }
    Label* state_label() const { return _state; }
    Button* play_button() const { return _play; }
    Button* take_all_button() const { return _take_all; }
    VBoxContainer* recipe_list() const { return _recipes; }
    VBoxContainer* detail() const { return _detail; }
    VBoxContainer* queue() const { return _queue; }
    const ItemGrid::Column& store_column() const { return _store; }
    const ItemGrid::Column& bag_column() const { return _bag; }

    // The recipe list's press, the quantity buttons ("−" is -1) and the order button.
    void select(const std::string& recipe_id);
    void change_qty(int64_t by);
    void add_order();
    void toggle_play();
    // Taps on a filled cell and drops on a grid: "bag" takes back, "storage" gives.
    void tap_store(int64_t inventory_id);
    void tap_bag(int64_t inventory_id);
    void drop_on(std::string_view to, const Json& payload);
    void take_all();
    void redraw();
    // Sets the status line to "..." and sends the action.
    void send(const Json& action);

    Signal<> closed;
    bool _close() override;
    Signal<>* closed_signal() override { return &closed; }

  protected:
    void exit_tree() override;

  private:
    void _build();
    void _draw_recipes(const Json& ws, int64_t tier);
    void _draw_detail();
    void _draw_queue(const Json& worker);
    const Json& _worker() const;
    const Json& _workshop() const;
    void _offer_move(int64_t inventory_id, std::string_view to);
    void _move(int64_t inventory_id, std::string to, int64_t qty);
    void _load();
    Task<void> _call(std::string id, Json body, bool clears_busy);
    void _show(const Json& reply);
    Json _body() const;
    void _set_status(const std::string& text, Color color);

    int _room = 0;
    std::string _storage_id;
    std::string _selected;
    int64_t _qty = 1;
    bool _busy = false;
    bool _closing = false;
    Json _store_rows = Json::array();
    Json _bag_rows = Json::array();
    std::map<int64_t, Json> _entries;
    ItemGrid::Header _header;
    VBoxContainer* _recipes = nullptr;
    VBoxContainer* _detail = nullptr;
    VBoxContainer* _queue = nullptr;
    Button* _play = nullptr;
    Label* _state = nullptr;
    ItemGrid::Column _store;
    ItemGrid::Column _bag;
    Button* _take_all = nullptr;
    Label* _status = nullptr;
};
