#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "client/ui/ui_kit.h"
#include "engine/core/signal.h"
#include "engine/core/task.h"
#include "engine/io/json.h"
#include "engine/ui/control.h"

class Button;
class Label;
class LineEdit;
class VBoxContainer;
struct InputEvent;

// The full-screen screen of a merchant: single units of what it stocks on "Comprar", the bag
// rows it takes on "Vender", narrowed by a tier stepper and a name search. The server holds the
// stock, the prices, the shop's tier and the money; every press sends its own request and every
// reply reloads the whole shop, so the list shows whichever reload answered last (no busy flag).
// Opened by the world screen as its one NPC screen. Main thread only.
class ShopPanel : public Control, public ScreenPanel {
  public:
    static constexpr std::array<std::string_view, 6> TIERS{"Todos", "T1", "T2", "T3", "T4", "T5"};
    // Most rows the list shows; more matching rows end it with the hint line.
    static constexpr size_t MAX_ROWS = 80;
    static constexpr float ICON_SIZE = 22.0f;

    // Creates the shop of that NPC in parent, loads it and returns it (null without a parent).
    static ShopPanel* open(Control* parent, const std::string& npc_id);

    // The money line of a shop reply: bank balance, the sandbox mark and the shop's tier.
    static std::string money_text(const Json& reply);
    // The text of a stock row ("buy") or an offer row ("sell").
    static std::string row_text(const Json& row, bool buy);

    Signal<> closed;
    // Emits closed and frees the panel (once); the corner "X" and Escape call it.
    bool _on_close() override;
    Signal<>* closed_signal() override { return &closed; }

    // What a player's controls do.
    void set_tab(std::string_view tab);
    void step_tier(int delta);
    // Asks the server for the shop again.
    void load();

    const std::string& npc_id() const { return _npc_id; }
    const std::string& tab() const { return _tab; }
    int tier() const { return _tier; }
    const Json& data() const { return _data; }
    Label* title() const { return _title; }
    Label* money_line() const { return _money; }
    Label* tier_label() const { return _tier_label; }
    LineEdit* search() const { return _search; }
    VBoxContainer* list() const { return _list; }

  private:
    void _build();
    void _render();
    void _add_row(const Json& row, bool buy);
    bool _passes(const std::string& item_id) const;
    void _on_key(const InputEvent& e);
    Task<void> _run_load();
    Task<void> _run_trade(std::string call, Json body);

    std::string _npc_id;
    Json _data = Json::object();
    std::string _tab = "buy";
    int _tier = 0;
    bool _closing = false;

    Label* _title = nullptr;
    Label* _money = nullptr;
    Button* _buy_tab = nullptr;
    Button* _sell_tab = nullptr;
    Label* _tier_label = nullptr;
    LineEdit* _search = nullptr;
    VBoxContainer* _list = nullptr;
};
