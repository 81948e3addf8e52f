/*
 * Shows the contracts an NPC offers and the ones the player holds, and sends each accept, turn-in
 * and abandon press to the server. Opening builds the frame and requests the board; the buttons go
 * through the same _request and _send. A successful reply to any of these calls is drawn as the
 * new board, so each must carry the "active" and "offers" lists, and no row is changed ahead of
 * the answer. _busy allows one call at a time, and once _closing is set nothing more is sent or
 * drawn.
 */
#include "client/scenes/world/quest_panel.h"

#include <utility>

#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/text_format.h"
#include "client/ui/item_info.h"
#include "engine/ui/button.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/label.h"
#include "engine/ui/margin_container.h"
#include "engine/ui/vbox_container.h"

namespace {

// Limit for a creature's or item's name inside a contract line.
constexpr size_t MAX_NAME = 200;

Label* add_label(Control* box, const std::string& text, float size, Color color) {
    return static_cast<Label*>(box->add_child(UiKit::label(text, size, color)));
}

// The row's picture: a delivery shows its item, a hunt an empty square so descriptions align.
void add_icon(HBoxContainer* row, const std::string& kind, const std::string& target) {
    // Any kind other than "deliver" gets the empty square, which has the size of the icon.
    if (kind == "deliver") {
        row->add_child(GameData::instance().icon_rect(target, QuestPanel::ICON_SIZE));
        return;
    }
    auto* gap = row->add<Control>();
    gap->set_custom_minimum_size({QuestPanel::ICON_SIZE, QuestPanel::ICON_SIZE});
    gap->set_mouse_filter(Control::MouseFilter::IGNORE);
}

}  // namespace

// _npc_id must be set before the request, which puts it in the body, and _build must have made the
// title and body that _draw fills when the reply comes.
QuestPanel* QuestPanel::open(Node* parent, const std::string& npc_id) {
    if (!parent) return nullptr;
    auto* panel = parent->add<QuestPanel>();
    panel->set_name("QuestPanel");
    panel->_npc_id = npc_id;
    panel->_build();
    panel->_request("quest_board", Json::object());
    return panel;
}

// Only "kill" reads as a hunt; any other kind is worded as a delivery. A target without a name in
// the game data is shown by its id, so ("kill", "lobo", 5) without a name gives "Caçar 5 lobo" in
// Portuguese.
std::string QuestPanel::describe(const std::string& kind, const std::string& target, int64_t n) {
    const GameData& data = GameData::instance();
    const Lang& lang = Lang::instance();
    if (kind == "kill")
        return TextFormat::fill(
            lang.t("Caçar %d %s"), n,
            UiKit::printable(jstr(data.creature(target), "name", target), MAX_NAME));
    return TextFormat::fill(lang.t("Entregar %d %s"), n,
                            UiKit::printable(jstr(data.item(target), "name", target), MAX_NAME));
}

void QuestPanel::_build() {
    set_anchors_and_offsets_preset(Preset::FULL_RECT);
    set_theme(UiKit::theme());
    MarginContainer* content = UiKit::screen(this);
    // The corner close, by name, for the scripts that drive the program.
    for (const auto& child : children())
        if (auto* b = dynamic_cast<Button*>(child.get()); b && b->tooltip_text() == "Fechar")
            b->set_name("Close");
    _body = static_cast<VBoxContainer*>(content->add_child(UiKit::vbox(5)));
    _body->set_name("BoardBody");
    _body->set_h_size_flags(SIZE_EXPAND_FILL);
    // The title has to stay the first child of _body: _draw keeps that one and removes everything
    // after it. Until the first good reply it is all the board shows.
    _title = add_label(_body, "Quadro de missões", 12, UiKit::GOLD);
    _title->set_name("BoardTitle");
}

// Empty as long as _build has not made the title.
std::string QuestPanel::title_text() const {
    return _title ? _title->text() : "";
}

void QuestPanel::_request(const std::string& call, Json extra) {
    // A press during a running call is dropped, not queued, so a double press sends one request.
    if (_busy || _closing) return;
    Json body = Json::object();
    body["npc_id"] = _npc_id;
    // The call's own fields join the NPC's id in one body: {"quest_id": 7} is sent with "npc_id"
    // beside it. A field of the same name in `extra` would replace the id.
    for (auto& [k, v] : extra.items())
        body[k] = v;
    start(_send(call, std::move(body)));
}

// The arguments are taken by value because the coroutine goes on after _request has returned;
// references to the caller's variables would dangle after the wait.
Task<void> QuestPanel::_send(std::string call, Json body) {
    _busy = true;
    const Json reply = co_await Net::instance().call_rpc(std::move(call), std::move(body));
    // Cleared before any of the exits below, so the buttons work again after a refusal as well.
    _busy = false;
    if (_closing) co_return;
    // A refused call only shows a message; the rows drawn before stay as they are.
    if (!jbool(reply, "ok")) {
        const std::string error = jstr(reply, "error");
        UiKit::tell(error.empty() ? Lang::instance().t("O quadro não respondeu.") : error, false);
        co_return;
    }
    if (const std::string text = jstr(reply, "text"); !text.empty()) UiKit::tell(text, true);
    _draw(reply);
}

void QuestPanel::_draw(const Json& reply) {
    const Lang& lang = Lang::instance();
    const Json& active = jarr(reply, "active");
    const Json& offers = jarr(reply, "offers");
    // The default applies when the reply does not state the limit.
    const int64_t max_active = jint(reply, "max_active", DEFAULT_MAX_ACTIVE);
    const int64_t count = int64_t(active.size());

    // Everything below the title is drawn anew.
    while (_body->children().size() > 1)
        _body->remove_child(_body->children().back().get());
    // These lists hold plain pointers to controls of the rows just removed, so they are emptied
    // with them and filled again below.
    _accept.clear();
    _turn_in.clear();
    _abandon.clear();
    _active_labels.clear();
    // The title now holds a translated text with its numbers filled in, so it must not be
    // translated again as a fixed label.
    _title->set_auto_translate(false);
    _title->set_text(
        TextFormat::fill(lang.t("Quadro de missões · seus contratos %d/%d"), count, max_active));

    add_label(_body, "Seus contratos", 10, UiKit::GOLD);
    if (active.empty())
        add_label(_body, "Nenhum. Aceite um contrato do dia abaixo.", 9, UiKit::MUTED);
    size_t rows = 0;
    for (const Json& c : active) {
        // Limits the rows only; the count in the title still covers all active contracts.
        if (++rows > MAX_ROWS) break;
        const std::string kind = jstr(c, "kind");
        const std::string target = jstr(c, "target");
        const int64_t needed = jint(c, "needed");
        const int64_t progress = jint(c, "progress");
        const int64_t id = jint(c, "id");
        auto* row = static_cast<HBoxContainer*>(_body->add_child(UiKit::hbox(6)));
        add_icon(row, kind, target);
        std::string text = describe(kind, target, needed);
        if (kind == "kill") text += TextFormat::fill("  (%d/%d)", progress, needed);
        // The server checks a delivery against the bag, so only a hunt shows itself done.
        const bool done = kind == "kill" && progress >= needed;
        // Completion changes the colour alone: a hunt at 5 of 5 turns green, while one at 3 of 5
        // and every delivery keep the normal text colour. The turn-in button is there in each
        // case, and the server's reply decides.
        Label* l = add_label(row, text, 9, done ? UiKit::GREEN : UiKit::TEXT);
        l->set_auto_translate(false);
        l->set_h_size_flags(SIZE_EXPAND_FILL);
        _active_labels.push_back(l);
        add_label(row, "+" + GameData::format_price(jint(c, "reward_coins")), 9, UiKit::GOLD)
            ->set_auto_translate(false);
        auto* turn_in = static_cast<Button*>(row->add_child(UiKit::button("Entregar")));
        turn_in->set_name("TurnIn");
        // The id is captured by value, since the reply it was read from is gone by the time the
        // button is pressed.
        turn_in->pressed.connect(this, [this, id] {
            _request("quest_turn_in", {{"quest_id", id}});
        });
        _turn_in.push_back(turn_in);
        auto* abandon = static_cast<Button*>(row->add_child(UiKit::button("Desistir")));
        abandon->set_name("Abandon");
        abandon->pressed.connect(this, [this, id] {
            _request("quest_abandon", {{"quest_id", id}});
        });
        _abandon.push_back(abandon);
    }

    add_label(_body, "Contratos do dia", 10, UiKit::GOLD);
    if (offers.empty())
        add_label(_body, "Você já aceitou todos os contratos de hoje. Volte amanhã.", 9,
                  UiKit::MUTED);
    // With a limit of 3, two contracts leave the accept buttons usable and three disable them; the
    // offers themselves stay visible.
    const bool can_accept = count < max_active;
    rows = 0;
    for (const Json& o : offers) {
        if (++rows > MAX_ROWS) break;
        const std::string kind = jstr(o, "kind");
        const std::string target = jstr(o, "target");
        // An offer's id is read as text and sent as "offer_id", whereas an accepted contract has a
        // number sent as "quest_id"; the two are not interchangeable.
        const std::string id = jstr(o, "id");
        auto* row = static_cast<HBoxContainer*>(_body->add_child(UiKit::hbox(6)));
        add_icon(row, kind, target);
        Label* l = add_label(row, describe(kind, target, jint(o, "qty")), 9, UiKit::TEXT);
        l->set_auto_translate(false);
        l->set_h_size_flags(SIZE_EXPAND_FILL);
        add_label(row, "+" + GameData::format_price(jint(o, "reward_coins")), 9, UiKit::GOLD)
            ->set_auto_translate(false);
        auto* accept = static_cast<Button*>(row->add_child(UiKit::button("Aceitar")));
        accept->set_name("Accept");
        accept->set_disabled(!can_accept);
        accept->pressed.connect(this, [this, id] { _request("quest_accept", {{"offer_id", id}}); });
        _accept.push_back(accept);
    }
}

bool QuestPanel::_close() {
    if (_closing) return true;
    // Set before emitting, so a second close from inside a listener returns at once and the signal
    // goes out a single time.
    _closing = true;
    closed.emit();
    queue_free();
    return true;
}

void QuestPanel::exit_tree() {
    // Leaving the tree by another way than _close also stops later requests and the drawing of a
    // late reply, without emitting `closed`.
    _closing = true;
    Control::exit_tree();
}
