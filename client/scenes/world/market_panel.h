#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "client/ui/ui_kit.h"
#include "engine/core/color.h"
#include "engine/core/signal.h"
#include "engine/core/task.h"
#include "engine/io/json.h"
#include "engine/ui/control.h"

class Button;
class HBoxContainer;
class LineEdit;
class VBoxContainer;
struct InputEvent;

// The full-screen player market of a city: buying other players' listings one unit at a time
// ("Comprar"), selling at once to the NPC it was opened through ("Vender já", only with an NPC
// id), listing the player's own bag and storage items at a unit price ("Colocar à venda") and the
// player's own listings with their cancel ("Meus anúncios"). The server keeps the listings,
// prices, tax and money; the panel shows its answers, narrows the buy and sell lists by item
// group and name, and checks only that typed quantities and prices are positive whole numbers.
// Buying, listing and selling to the NPC share one busy flag. It has no close operation of its
// own: the frame's corner "X" (and Escape) emits `closed` and frees it. Main thread only.
class MarketPanel : public Control, public ScreenPanel {
  public:
    struct Group {
        std::string_view label;
        std::array<std::string_view, 7> categories;  // "" past the last one; none for "Todos"
    };
    static constexpr std::array<Group, 6> GROUPS{{
        {"Todos", {}},
        {"Armas", {"weapon", "ammo"}},
        {"Armaduras", {"armor", "backpack"}},
        {"Ferram.", {"tool"}},
        {"Consum.", {"food", "consumable"}},
        {"Materiais",
         {"raw", "refined", "component", "container", "ingredient", "construction", "furniture"}},
    }};
    // The city's tax until a search reply names it.
    static constexpr int64_t DEFAULT_TAX_PCT = 5;
    // Most rows one list shows, however many the server sends.
    static constexpr size_t MAX_ROWS = 200;
    static constexpr float ICON_SIZE = 22.0f;

    // Creates the market in parent (with the instant-sale tab only for an NPC id), opens it on
    // the buy tab and loads that; null without a parent.
    static MarketPanel* open(Control* parent, const std::string& npc_id = "");

    // An amount as plain decimal digits, without grouping (prefills money fields).
    static std::string _cash_text(int64_t coins);
    // A typed quantity: the trimmed text as a whole number; 0 for anything else, an overflowing
    // number included.
    static int64_t _typed_qty(std::string_view text);
    // The one-line label of an item: name, rarity suffix, " +upgrade" above 0, "  ×qty" above 1.
    static std::string item_label(const std::string& item_id, int64_t rarity, int64_t upgrade,
                                  int64_t qty);
    // The colour of a rarity grade (clamped to 0..4).
    static Color rarity_color(int64_t rarity);
    // The shown word of a listing status and its colour.
    static std::string status_word(std::string_view status);

    Signal<> closed;
    Signal<>* closed_signal() override { return &closed; }

    // What a player's controls do.
    void set_tab(std::string_view tab);
    void set_group(size_t index);
    // Clears the list and loads the current tab.
    void load();

    // The one item the search text names (see the rules in the source), or "".
    std::string _searched_item() const;
    // Whether the item passes the current group and search text.
    bool _matches(const std::string& item_id) const;

    const std::string& npc_id() const { return _npc_id; }
    const std::string& tab() const { return _tab; }
    size_t group() const { return _group; }
    int64_t tax_pct() const { return _tax_pct; }
    bool busy() const { return _busy; }
    LineEdit* search() const { return _search; }
    HBoxContainer* filter_row() const { return _filters; }
    VBoxContainer* list() const { return _list; }
    // The tab buttons by tab id ("buy", "instant", "sell", "mine"); null for a missing one.
    Button* tab_button(std::string_view tab) const;

  private:
    void _build();
    void _clear();
    bool _gone() const;
    bool _current(int64_t load, const std::string& tab) const;
    void _on_key(const InputEvent& e);
    void _line(const std::string& text);
    HBoxContainer* _row(const std::string& item_id, const Json& card_row);
    void _icon_label(HBoxContainer* row, const std::string& item_id, const std::string& label,
                     int64_t rarity);

    Task<void> _run_tab(int64_t load, std::string tab);
    Task<void> _load_buy(int64_t load);
    Task<void> _load_sell(int64_t load);
    Task<void> _load_instant(int64_t load);
    Task<void> _load_mine(int64_t load);

    Task<void> _buy(int64_t listing_id, int64_t unit_price);
    void _list_item(int64_t inventory_id, LineEdit* qty, LineEdit* price);
    Task<void> _run_list(int64_t inventory_id, int64_t qty, int64_t price);
    Task<void> _reference(std::string item_id, int64_t rarity, LineEdit* price);
    Task<void> _sell_now(int64_t inventory_id, int64_t qty);
    Task<void> _cancel(int64_t listing_id);

    std::string _npc_id;
    std::string _tab = "buy";
    size_t _group = 0;
    int64_t _tax_pct = DEFAULT_TAX_PCT;
    bool _busy = false;
    // Counts loads: a reply that finds a newer load started is dropped, so that rows never
    // show twice.
    int64_t _loads = 0;
    bool _closing = false;

    std::map<std::string, Button*, std::less<>> _tabs;
    HBoxContainer* _filters = nullptr;
    LineEdit* _search = nullptr;
    VBoxContainer* _list = nullptr;
};
