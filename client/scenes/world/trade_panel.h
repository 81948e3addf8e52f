#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/signal.h"
#include "engine/core/task.h"
#include "engine/io/json.h"
#include "engine/ui/control.h"

class Button;
class GridContainer;
class Label;
class LineEdit;

// The window of a trade with another player: what each side offers, with its cash and its
// confirmation, the money this player offers, and the bag to offer from. Whole stacks are
// offered by pressing bag items and taken back by pressing them on this player's side; every
// change sends the whole offer, and nothing on screen changes until the server's next trade
// state arrives through `update`. It dims the world and has no close of its own: "Cancelar"
// asks the server, and the window stays until the world screen calls `finish` on the closing
// state. A change the server refuses with a red line asks for a new confirmation. Main thread
// only.
class TradePanel : public Control {
  public:
    static constexpr float MIN_W = 440.0f;
    static constexpr float CELL = 38.0f;
    static constexpr float ICON = 32.0f;
    static constexpr float GAP = 2.0f;
    static constexpr float BAG_CELL = 44.0f;
    static constexpr int BAG_COLS = 8;
    static constexpr float BAG_MIN_H = 96.0f;
    static constexpr float MONEY_W = 80.0f;
    // Limits the protocol table may change (part "social").
    static constexpr int64_t DEFAULT_MAX_ROWS = 8;
    static constexpr int64_t DEFAULT_COLS = 5;
    static constexpr int64_t DEFAULT_SLOTS = 25;
    // Most items one side and the bag show, whatever the server sends.
    static constexpr size_t MAX_SHOWN = 200;

    // One row of this player's offer.
    struct Offer {
        int64_t inventory_id = 0;
        std::string item_id;
        int64_t qty = 1;
    };

    // Creates the panel in parent, builds it and starts the bag fetch (null without a parent).
    static TradePanel* open(Node* parent);

    // Shows a new trade state (TradeState).
    void update(const Json& data);
    // Emits closed and frees the panel (once).
    void finish();

    Signal<> closed;

    // The cells a side's grid shows for that many items: never fewer than `slots`, and always a
    // free cell after the items, filled up to a whole row of `cols`.
    static int64_t cells_for(int64_t items, int64_t cols, int64_t slots);
    // The limits of the protocol table, within sane bounds.
    static int64_t max_rows();
    static int64_t cols();
    static int64_t slots();

    // Offers a bag row (by inventory id) whole, within the limit; once only.
    void offer_bag_row(int64_t inventory_id);
    // Takes an offered row back.
    void withdraw(int64_t inventory_id);
    // Sends the whole offer with the typed money.
    void send_offer();

    const std::vector<Offer>& offer() const { return _offer; }
    bool finished() const { return _finished; }
    Label* title() const { return _title; }
    Label* status() const { return _status; }
    Button* confirm_button() const { return _confirm; }
    Button* cancel_button() const { return _cancel; }
    LineEdit* money_field() const { return _money; }
    GridContainer* mine_grid() const { return _mine.grid; }
    GridContainer* theirs_grid() const { return _theirs.grid; }
    GridContainer* bag_grid() const { return _bag_grid; }

  private:
    struct SideBox {
        GridContainer* grid = nullptr;
        Label* coins = nullptr;
        Control* ok = nullptr;
    };

    void _build();
    SideBox _side(Control* parent, const std::string& heading);
    void _draw_side(SideBox& box, const Json& side, bool mine);
    void _draw_bag();
    void _show_carried();
    void _ask_confirm();
    Task<void> _fetch_bag();

    std::string _partner;
    std::vector<Offer> _offer;
    Json _bag = Json::array();
    int64_t _carried = 0;
    std::string _bag_error;
    bool _finished = false;
    // An offer went out and no trade state has answered it yet.
    bool _change_sent = false;
    Label* _title = nullptr;
    SideBox _mine;
    SideBox _theirs;
    LineEdit* _money = nullptr;
    GridContainer* _bag_grid = nullptr;
    Label* _status = nullptr;
    Button* _confirm = nullptr;
    Button* _cancel = nullptr;
};
