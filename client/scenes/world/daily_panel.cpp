/*
 * Shows the day's tasks in a modal card and hands in the collected item. Opening builds the
 * widgets and then starts a coroutine that asks Net for the tasks; a press on the deliver button
 * starts another. Both replies end in the same drawing step, which rebuilds the list from nothing,
 * so an accepted delivery must bring the whole task list again. The panel can close while a call
 * is under way, so each coroutine checks for that after its wait before it touches the widgets.
 */
#include "client/scenes/world/daily_panel.h"

#include <utility>

#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/text_format.h"
#include "client/scenes/world/trade_rows.h"
#include "client/ui/item_grid.h"
#include "client/ui/item_info.h"
#include "engine/ui/button.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/input_event.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/vbox_container.h"

namespace {

std::string t(std::string_view text) {
    return Lang::instance().t(text);
}

// "Title  (+12 cash)": the figure goes in as money, the words translated.
std::string with_reward(std::string_view words, int64_t cash) {
    return t(words) + "  (+" + GameData::format_price(cash) + ")";
}

// A composed line: already translated, so the label must not translate it again.
Label* line(VBoxContainer* list, const std::string& text, float size, Color color, bool done) {
    auto label = TradeRows::plain(done ? text : "• " + text, size, color);
    // Taken before the move below, which hands the label over; the returned pointer is for naming
    // the row, not for keeping, since the next draw clears the list.
    Label* shown = label.get();
    list->add_child(UiKit::checked(std::move(label), done, size));
    return shown;
}

}  // namespace

DailyPanel* DailyPanel::open(Node* parent, const std::string& npc_id) {
    if (!parent) return nullptr;
    auto* panel = parent->add<DailyPanel>();
    panel->set_name("DailyPanel");
    panel->_npc_id = npc_id;
    panel->_build();
    // Must follow _build: the reply is drawn into _list and _status, which are null until then.
    panel->start(panel->_load());
    return panel;
}

void DailyPanel::_build() {
    set_anchors_and_offsets_preset(Preset::FULL_RECT);
    set_theme(UiKit::theme());
    set_mouse_filter(MouseFilter::STOP);
    auto* body = UiKit::modal_card(this, MIN_WIDTH);
    ItemGrid::Header head = ItemGrid::header(body, t("Tarefas do dia"), [this] { _on_close(); });
    head.title->set_name("Title");
    head.close->set_name("Close");
    _list = static_cast<VBoxContainer*>(body->add_child(UiKit::vbox(4)));
    _list->set_name("Tasks");
    _status = static_cast<Label*>(body->add_child(TradeRows::plain("", 8, UiKit::MUTED)));
    _status->set_name("Status");
    _status->set_autowrap(true);
    UiRoot::instance().unhandled_input.connect(this, [this](const InputEvent& e) { _on_key(e); });
}

bool DailyPanel::_gone() const {
    // Three separate ways to be finished: closed by the player, queued for deletion by other code,
    // or taken out of the tree with a parent.
    return _closing || is_queued_for_deletion() || !is_inside_tree();
}

void DailyPanel::_on_key(const InputEvent& e) {
    if (!_gone() && e.is_key_press(Key::ESCAPE)) _on_close();
}

Task<void> DailyPanel::_load() {
    const Json reply = co_await Net::instance().call_rpc("daily_get");
    if (_gone()) co_return;
    _draw(reply);
}

void DailyPanel::deliver() {
    if (!_gone()) start(_deliver());
}

Task<void> DailyPanel::_deliver() {
    Json body = Json::object();
    body["npc_id"] = _npc_id;
    const Json reply = co_await Net::instance().call_rpc("daily_deliver", std::move(body));
    if (_gone()) co_return;
    std::string said = jstr(reply, "text");
    if (said.empty()) said = jstr(reply, "error");
    // Set before the check of "ok", so a refusal shows its reason too. The drawing after a success
    // leaves this line alone, and the server's message stays readable above the return to play.
    _status->set_text(said);
    // A refused delivery stops here because _draw clears the rows first; this way the player keeps
    // the tasks and the button to try again.
    if (!jbool(reply, "ok")) co_return;
    _draw(reply);
    Net::instance().money_changed.emit();
}

void DailyPanel::_draw(const Json& reply) {
    TradeRows::clear(_list);
    if (!jbool(reply, "ok")) {
        // The rows are already gone at this point, so a failed load shows an empty list with the
        // error beneath it.
        _status->set_text(jstr(reply, "error"));
        return;
    }
    size_t shown = 0;
    for (const Json& task : jarr(reply, "tasks")) {
        // Entries that are not objects count toward the limit as well: with 40 allowed, indexes 0
        // to 39 are looked at and the 41st entry ends the loop.
        if (shown++ >= MAX_TASKS) break;
        if (task.is_object()) _task(task);
    }
    const bool bonus_done = jbool(reply, "bonus_done");
    Label* bonus = line(_list, with_reward("Bônus das 3 tarefas", jint(reply, "bonus_cash", 0)), 9,
                        bonus_done ? UiKit::GREEN : UiKit::MUTED, bonus_done);
    bonus->set_name("Bonus");
}

void DailyPanel::_task(const Json& task) {
    const bool done = jbool(task, "done");
    Label* title = line(_list, with_reward(jstr(task, "title"), jint(task, "reward_cash", 0)), 9,
                        done ? UiKit::GREEN : UiKit::GOLD, done);
    title->set_name("TaskTitle");
    auto* about = static_cast<Label*>(
        _list->add_child(TradeRows::plain(t(jstr(task, "text")), 8, UiKit::MUTED)));
    about->set_name("TaskText");
    about->set_autowrap(true);

    const std::string item_id = jstr(task, "item_id");
    // Other tasks end with their title and text; the item row needs both the collection id and an
    // item to show.
    if (jstr(task, "id") != COLLECTION || item_id.empty()) return;
    auto* row = static_cast<HBoxContainer*>(_list->add_child(UiKit::hbox(6)));
    row->set_name("ItemRow");
    row->add_child(GameData::instance().icon_rect(item_id, ICON));
    // An item without a name in the game data is shown by its id.
    const std::string name = jstr(GameData::instance().item(item_id), "name", item_id);
    auto* today = static_cast<Label*>(row->add_child(TradeRows::plain(
        TextFormat::fill(t("Hoje: %d× %s"), jint(task, "qty", 0), name), 8, UiKit::TEXT)));
    today->set_name("ItemLine");
    today->set_h_size_flags(SIZE_EXPAND_FILL);
    // A finished collection keeps its item line but gets no button, so the redraw after a
    // completed delivery takes the button away.
    if (done) return;
    auto* give = static_cast<Button*>(row->add_child(UiKit::button("Entregar")));
    give->set_name("Deliver");
    give->pressed.connect(this, [this] { deliver(); });
}

bool DailyPanel::_on_close() {
    if (_closing) return true;
    // Set before the signal, so a listener that calls back into closing returns early and closed
    // is not emitted twice.
    _closing = true;
    closed.emit();
    queue_free();
    return true;
}

void DailyPanel::exit_tree() {
    // Covers removal without _on_close: replies still due are then ignored, and closed is not
    // emitted.
    _closing = true;
    Control::exit_tree();
}
