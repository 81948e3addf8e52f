#pragma once
#include <string>

#include "client/ui/ui_kit.h"
#include "engine/core/signal.h"
#include "engine/core/task.h"
#include "engine/io/json.h"
#include "engine/ui/control.h"

class Label;
class VBoxContainer;

// The estate agent's offer: buying a house in one of the layouts (mode "buy") or adding rooms to
// the own house (mode "expand"), over the remote call "house". Every reply rebuilds the balance
// and the list whole; a refused call only writes its error in the status line. The regular rooms
// are offered strictly in order, the extra room at any time once the house exists. There is no
// busy flag: each reply is shown as it comes. No `closed` signal: the close button frees it.
class HousePanel : public Control, public ScreenPanel {
  public:
    static constexpr float MIN_WIDTH = 420.0f;
    static constexpr float BUY_WIDTH = 120.0f;
    static constexpr float STATUS_WIDTH = 400.0f;
    static constexpr std::string_view PICTURE = "client/assets/guide/casa_compra.png";

    // Adds the panel in mode "buy" or "expand" to the parent and asks for the offer; nullptr
    // without a parent.
    static HousePanel* open(Node* parent, const std::string& npc_id, const std::string& mode);

    const std::string& mode() const { return _mode; }
    Label* status_label() const { return _status; }
    Label* balance_label() const { return _balance; }
    VBoxContainer* list() const { return _list; }

    // A successful call whose reply has "text", with the whole reply.
    Signal<Json> changed;

    // Sends one call; "npc_id" is added.
    void send(Json body);
    // Shows a reply as if it had just come (the call's own end).
    void show_reply(const Json& reply);
    bool _close() override;

  private:
    void _build();
    Task<void> _call(Json body);
    void _fill(const Json& reply);
    void _fill_buy(const Json& reply);
    void _fill_expand(const Json& reply);

    std::string _npc_id;
    std::string _mode = "buy";
    bool _closing = false;
    Label* _balance = nullptr;
    VBoxContainer* _list = nullptr;
    Label* _status = nullptr;
};
