/*
 * Builds the bank window and turns each press into one "bank" call whose reply redraws it. A press
 * goes through _send, which takes the busy flag; request_body forms the body, _call waits for the
 * reply and _show writes both balances into the labels, the character and the button states. No
 * balance is worked out here: the amounts shown come from the last reply that was ok. The widgets
 * must be built before the first call starts, since _show uses their pointers unchecked. Once
 * _closing is set, presses, Escape and late replies do nothing.
 */
#include "client/scenes/world/bank_panel.h"

#include <utility>

#include "client/core/account.h"
#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/text_format.h"
#include "client/ui/fit_panel.h"
#include "engine/ui/button.h"
#include "engine/ui/input_event.h"
#include "engine/ui/center_container.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/vbox_container.h"

namespace {

std::string t(std::string_view text) {
    return Lang::instance().t(text);
}

// A balance row: the item picture (when the art has it) and its label.
Label* balance_row(VBoxContainer* body, std::string_view icon_item, const char* name) {
    auto* row = static_cast<HBoxContainer*>(body->add_child(UiKit::hbox(6)));
    auto* icon = row->add<TextureRect>();
    // The picture is scaled into a fixed ICON square whatever its own size, and the square is kept
    // when there is no picture, so both balance labels line up.
    icon->set_ignore_texture_size(true);
    icon->set_stretch(TextureRect::Stretch::KEEP_ASPECT_CENTERED);
    icon->set_custom_minimum_size({BankPanel::ICON, BankPanel::ICON});
    icon->set_texture(GameData::instance().item_icon(icon_item));
    auto* label = static_cast<Label*>(row->add_child(UiKit::label("", 10, UiKit::TEXT)));
    label->set_name(name);
    // _show sets text that is already translated and filled in, so the label must not translate it
    // again.
    label->set_auto_translate(false);
    return label;
}

// Whether a screen opened after this one stands beside it in the parent (it takes the Escape).
bool covered_by_later_screen(const Node* self) {
    // Walks the siblings from the last back to this panel, so only those added after it count:
    // with children A, bank, B it tests B and stops at the bank.
    const Node* p = self->parent();
    if (!p) return false;
    for (auto it = p->children().rbegin(); it != p->children().rend(); ++it) {
        if (it->get() == self) return false;
        // A screen already queued for deletion no longer holds Escape back from this one.
        if (!(*it)->is_queued_for_deletion() && dynamic_cast<const ScreenPanel*>(it->get()))
            return true;
    }
    return false;
}

}  // namespace

// The parent owns the panel; the returned pointer is good only until the panel is freed. The first
// "get" goes straight to _call, not through _send, so it leaves _busy false.
BankPanel* BankPanel::open(Node* parent, const std::string& npc_id) {
    if (!parent) return nullptr;
    auto* panel = parent->add<BankPanel>();
    panel->set_name("BankPanel");
    panel->_npc_id = npc_id;
    panel->_build();
    // The first answer fills the labels; until then every button may be pressed.
    panel->start(panel->_call(request_body(npc_id, "get", false, "")));
    return panel;
}

Json BankPanel::request_body(const std::string& npc_id, std::string_view action, bool typed_amount,
                             std::string_view typed) {
    Json body = Json::object();
    body["npc_id"] = npc_id;
    body["action"] = std::string(action);
    // An empty field and "deposit all" give the same body, with no "coins" key at all, which is
    // not the same as sending 0.
    if (typed_amount && !UiKit::trimmed(typed).empty()) body["coins"] = GameData::parse_cash(typed);
    return body;
}

void BankPanel::_build() {
    set_anchors_and_offsets_preset(Preset::FULL_RECT);
    set_theme(UiKit::theme());
    set_mouse_filter(MouseFilter::STOP);
    auto* body = UiKit::modal_card(this, MIN_WIDTH);

    auto* head = static_cast<HBoxContainer*>(body->add_child(UiKit::hbox(6)));
    auto* title = static_cast<Label*>(head->add_child(UiKit::label("Banco", 12, UiKit::GOLD)));
    title->set_name("Title");
    title->set_h_size_flags(SIZE_EXPAND_FILL);
    auto close = UiKit::close_button();
    close->set_name("Close");
    close->pressed.connect(this, [this] { _close(); });
    head->add_child(std::move(close));

    _carried = balance_row(body, "moeda", "Carried");
    _bank = balance_row(body, "nota", "Bank");

    _deposit_all = static_cast<Button*>(
        body->add_child(UiKit::button("Depositar tudo o que está na mochila", MIN_WIDTH - 20)));
    _deposit_all->set_name("DepositAll");
    _deposit_all->pressed.connect(this, [this] { deposit_all(); });

    auto* row = static_cast<HBoxContainer*>(body->add_child(UiKit::hbox(6)));
    _amount = static_cast<LineEdit*>(row->add_child(UiKit::line_edit("valor em cash (ex.: 50)")));
    _amount->set_name("Amount");
    _amount->set_h_size_flags(SIZE_EXPAND_FILL);
    _deposit = static_cast<Button*>(row->add_child(UiKit::button("Depositar")));
    _deposit->set_name("Deposit");
    _deposit->pressed.connect(this, [this] { deposit(); });
    _withdraw = static_cast<Button*>(row->add_child(UiKit::button("Sacar")));
    _withdraw->set_name("Withdraw");
    _withdraw->pressed.connect(this, [this] { withdraw(); });

    _hint = static_cast<Label*>(body->add_child(UiKit::wrapped(
        "Sem cash na mochila: para guardar, primeiro ganhe ou saque cash.", 8, UiKit::MUTED)));
    _hint->set_name("Hint");
    _hint->set_visible(false);
    UiRoot::instance().unhandled_input.connect(this, [this](const InputEvent& e) { _on_key(e); });
}

void BankPanel::_on_key(const InputEvent& e) {
    // With a later screen open beside it the bank leaves the key alone, so one Escape does not
    // close both.
    if (_closing || !e.is_key_press(Key::ESCAPE) || covered_by_later_screen(this)) return;
    _close();
}

void BankPanel::deposit_all() {
    _send("deposit", false);
}

void BankPanel::deposit() {
    _send("deposit", true);
}

void BankPanel::withdraw() {
    _send("withdraw", true);
}

void BankPanel::_send(std::string_view action, bool typed_amount) {
    // A press while a call is out is dropped, not queued, so a quick double press cannot send the
    // same deposit twice.
    if (_busy || _closing) return;
    _busy = true;
    start(_call(request_body(_npc_id, action, typed_amount, _amount ? _amount->text() : "")));
}

// The body is taken by value because the coroutine is still running after the caller's temporary
// is gone.
Task<void> BankPanel::_call(Json body) {
    const Json reply = co_await Net::instance().call_rpc("bank", std::move(body));
    // Cleared for a refusal as well as a success, or the buttons would stay dead after the first
    // error.
    _busy = false;
    if (_closing) co_return;
    _show(reply);
}

void BankPanel::_show(const Json& reply) {
    // A refusal leaves balances, buttons and the typed amount as they were, so the player can
    // correct the amount and press again.
    if (!jbool(reply, "ok")) {
        std::string error = jstr(reply, "error");
        if (error.empty()) error = t("O banco não respondeu.");
        UiKit::tell(error, false);
        return;
    }
    const int64_t carried = jint(reply, "carried", 0);
    const int64_t bank = jint(reply, "bank", 0);
    _carried->set_text(TextFormat::fill(t("Na mochila: %s"), GameData::format_price(carried)));
    _bank->set_text(TextFormat::fill(t("No banco: %s"), GameData::format_price(bank)));
    // Written before money_changed is emitted, so that a listener reading the character finds the
    // new balances.
    Json& character = Account::instance().character;
    if (character.is_object()) {
        character["cash_carried_coins"] = carried;
        character["cash_bank_coins"] = bank;
    }
    Net::instance().money_changed.emit();
    // With 0 carried and 500 in the bank, both deposit buttons go off, the hint shows and only the
    // withdrawal stays on.
    _deposit_all->set_disabled(carried <= 0);
    _deposit->set_disabled(carried <= 0);
    _withdraw->set_disabled(bank <= 0);
    _hint->set_visible(carried <= 0);
    // A reply without a text, unlike one that reports something, leaves the field alone.
    if (const std::string text = jstr(reply, "text"); !text.empty()) {
        _amount->set_text("");
        UiKit::tell(text, true);
    }
}

bool BankPanel::_close() {
    if (_closing) return true;
    // Set before the signal, so a listener that calls _close again returns at once and closed is
    // not emitted twice.
    _closing = true;
    closed.emit();
    queue_free();
    return true;
}

void BankPanel::exit_tree() {
    // Covers a panel taken out with its parent, without _close: a late reply is ignored, and
    // closed is not emitted.
    _closing = true;
    Control::exit_tree();
}
