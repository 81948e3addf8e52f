#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "client/ui/ui_kit.h"
#include "engine/core/signal.h"
#include "engine/core/task.h"
#include "engine/io/json.h"
#include "engine/ui/control.h"

class Button;
class HBoxContainer;
class Label;
class LineEdit;
class VBoxContainer;
struct InputEvent;

// The full-screen auction house of a city: the city's open auctions with their bids
// ("Leilões"), the bag and storage rows the player can put up ("Leiloar") and the player's own
// recent auctions and bids ("Meus"). The server runs the auctions, their length, minimum bids
// and tax; the panel shows its answers, checks only that typed amounts are positive whole
// numbers and keeps one bid or creation in flight at a time. It has no close operation of its
// own: the frame's corner "X" (and Escape) emits `closed` and frees it. Main thread only.
class AuctionPanel : public Control, public ScreenPanel {
  public:
    // The auction length and the city's share until a reply names them.
    static constexpr int64_t DEFAULT_DAYS = 5;
    static constexpr int64_t DEFAULT_TAX_PCT = 5;
    // Most rows one list shows, however many the server sends.
    static constexpr size_t MAX_ROWS = 200;

    // Creates the auction house in parent, opens it on "Leilões" and loads that; null without
    // a parent.
    static AuctionPanel* open(Control* parent);

    // The time left of an open auction of s seconds.
    static std::string _time_left(int64_t s);

    Signal<> closed;
    Signal<>* closed_signal() override { return &closed; }

    // Makes the tab ("open", "create", "mine") current and loads it.
    void set_tab(std::string_view tab);
    // Clears the list and loads the current tab.
    void load();

    const std::string& tab() const { return _tab; }
    int64_t days() const { return _days; }
    int64_t tax_pct() const { return _tax_pct; }
    bool busy() const { return _busy; }
    VBoxContainer* list() const { return _list; }
    Label* money_line() const { return _money; }
    Button* tab_button(std::string_view tab) const;

  private:
    void _build();
    bool _gone() const;
    void _on_key(const InputEvent& e);
    void _mark_tabs();
    void _line(const std::string& text);
    void _show(const Json& reply, const char* fallback);
    void _auction_row(const Json& a);

    Task<void> _load_list(int64_t load);
    Task<void> _load_create(int64_t load);
    void _bid(int64_t auction_id, LineEdit* field);
    Task<void> _run_bid(int64_t auction_id, int64_t coins);
    void _create(int64_t inventory_id, LineEdit* qty, LineEdit* start);
    Task<void> _run_create(int64_t inventory_id, int64_t qty, int64_t start);

    std::string _tab = "open";
    int64_t _days = DEFAULT_DAYS;
    int64_t _tax_pct = DEFAULT_TAX_PCT;
    int64_t _carried = 0;
    int64_t _bank = 0;
    bool _busy = false;
    // Counts loads: a reply that finds a newer load started is dropped.
    int64_t _loads = 0;
    bool _closing = false;

    std::map<std::string, Button*, std::less<>> _tabs;
    Label* _money = nullptr;
    VBoxContainer* _list = nullptr;
};
