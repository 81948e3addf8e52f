#pragma once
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
struct InputEvent;

// The bank NPC's small screen: the cash carried and the cash in the bank, with a deposit of
// everything carried and a deposit or withdrawal of a typed amount. The server keeps the money;
// every press is one "bank" call answered with both balances, which the panel writes into the
// signed-in character and announces through Net's money_changed (the call is not one after
// which Net fetches the wallet itself). One call at a time; Escape closes it. Main thread only.
class BankPanel : public Control, public ScreenPanel {
  public:
    static constexpr float MIN_WIDTH = 320.0f;
    static constexpr float ICON = 20.0f;

    // Adds the bank of that NPC to the parent and asks for the balances; nullptr without one.
    static BankPanel* open(Node* parent, const std::string& npc_id);
    // The body of one "bank" call: "coins" only for a typed amount whose trimmed text is not
    // empty, read with parse_cash (so letters send 0 and the server answers).
    static Json request_body(const std::string& npc_id, std::string_view action, bool typed_amount,
                             std::string_view typed);

    const std::string& npc_id() const { return _npc_id; }
    bool busy() const { return _busy; }
    Label* carried_label() const { return _carried; }
    Label* bank_label() const { return _bank; }
    Label* hint_label() const { return _hint; }
    LineEdit* amount_field() const { return _amount; }
    Button* deposit_all_button() const { return _deposit_all; }
    Button* deposit_button() const { return _deposit; }
    Button* withdraw_button() const { return _withdraw; }

    // The three presses.
    void deposit_all();
    void deposit();
    void withdraw();

    // Emitted just before the panel is freed.
    Signal<> closed;

    // Emits closed and frees the panel (once).
    bool _close() override;
    Signal<>* closed_signal() override { return &closed; }

  protected:
    void exit_tree() override;

  private:
    void _build();
    void _on_key(const InputEvent& e);
    void _send(std::string_view action, bool typed_amount);
    Task<void> _call(Json body);
    void _show(const Json& reply);

    std::string _npc_id;
    bool _busy = false;
    bool _closing = false;
    Label* _carried = nullptr;
    Label* _bank = nullptr;
    Label* _hint = nullptr;
    LineEdit* _amount = nullptr;
    Button* _deposit_all = nullptr;
    Button* _deposit = nullptr;
    Button* _withdraw = nullptr;
};
