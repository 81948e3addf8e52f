/*
 * Shows the mission lines an NPC offers and sends the player's accept, turn-in and abandon
 * requests. All calls pass through _request, which lets one run at a time, and _send, which awaits
 * the reply and hands a successful one to _draw. _draw rebuilds everything below the title, so the
 * panel keeps no mission state of its own: buttons carry copies of the data they need. _closing,
 * set on closing or on leaving the tree, stops a reply that arrives late from touching the
 * widgets.
 */
#include "client/scenes/world/mission_panel.h"

#include <algorithm>
#include <utility>

#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/text_format.h"
#include "client/ui/item_info.h"
#include "client/ui/qty_popup.h"
#include "engine/ui/button.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/label.h"
#include "engine/ui/margin_container.h"
#include "engine/ui/vbox_container.h"

namespace {

// Limit passed to printable() for names and titles that come from the server or the game data.
constexpr size_t MAX_TEXT = 200;
constexpr size_t MAX_REWARD_ITEMS = 20;

Label* add_label(Control* box, const std::string& text, float size, Color color) {
    auto* l = static_cast<Label*>(box->add_child(UiKit::label(text, size, color)));
    // Every text here is composed already translated, or comes from the server.
    l->set_auto_translate(false);
    return l;
}

std::string item_name(const std::string& id) {
    // An item without a name is shown by its id.
    return UiKit::printable(jstr(GameData::instance().item(id), "name", id), MAX_TEXT);
}

std::string translated(const std::string& text) {
    return UiKit::printable(Lang::instance().t(text), MAX_TEXT);
}

}  // namespace

MissionPanel* MissionPanel::open(Node* parent, const std::string& npc_id) {
    if (!parent) return nullptr;
    auto* panel = parent->add<MissionPanel>();
    panel->set_name("MissionPanel");
    // The order matters: _request puts _npc_id into the body, and the reply is drawn into the
    // widgets that _build creates.
    panel->_npc_id = npc_id;
    panel->_build();
    panel->_request("mission_list", Json::object());
    return panel;
}

std::string_view MissionPanel::attr_name(std::string_view id) {
    for (const AttrName& a : ATTR_NAMES)
        if (a.id == id) return a.name;
    // An unknown id gives an empty view, which closing_line shows as a bonus without a name.
    return {};
}

// Adds up all bag stacks of the item; a row without a quantity counts as one, and zero or negative
// ones add nothing. The sum stops at INT32_MAX: the test compares the quantity with the room left,
// so the addition itself cannot overflow.
int64_t MissionPanel::bag_count(const std::string& item_id) {
    int64_t n = 0;
    for (const Json& row : Net::instance().inventory) {
        if (jstr(row, "location") != "bag" || jstr(row, "item_id") != item_id) continue;
        const int64_t qty = jint(row, "qty", 1);
        // A hostile count must not wrap the sum.
        if (qty > 0) n = qty > INT32_MAX - n ? INT32_MAX : n + qty;
    }
    return n;
}

std::string MissionPanel::closing_line(const Json& line) {
    const Lang& lang = Lang::instance();
    const int64_t bonus = jint(line, "bonus");
    std::string bonus_text;
    // A bonus of 0, which is also what a missing field reads as, means that closing the line gives
    // the title alone.
    if (bonus == 0) {
        bonus_text = lang.t("só o título; as etapas seguintes dão +1 de atributo");
    } else {
        const std::string_view name = attr_name(jstr(line, "attr"));
        bonus_text =
            TextFormat::fill(lang.t("+%d %s"), bonus, name.empty() ? std::string() : lang.t(name));
    }
    return TextFormat::fill(lang.t("Fechando os %d levels: título %s (%s)"),
                            jint(line, "levels", 10),
                            UiKit::printable(jstr(line, "title"), MAX_TEXT), bonus_text);
}

// Describes the level after the finished ones: with 3 done and a kill line asking for 10, the text
// starts "Level 4: mate 10" and goes on with the rewards.
std::string MissionPanel::next_line(const Json& line) {
    const Lang& lang = Lang::instance();
    const Json& next = jobj(line, "next");
    const std::string kind = jstr(line, "kind");
    const int64_t qty = jint(next, "qty");
    std::string asks;
    if (kind == "kill")
        asks = TextFormat::fill(lang.t("mate %d"), qty);
    else if (kind == "craft")
        asks = TextFormat::fill(lang.t("entregue %d (aos poucos)"), qty);
    else
        asks = TextFormat::fill(lang.t("entregue %d"), qty);
    std::string rewards;
    size_t items = 0;
    for (const Json& pair : jarr(next, "items")) {
        // Counted before the shape check, so malformed pairs also use up the limit and a long list
        // cannot keep the loop going.
        if (++items > MAX_REWARD_ITEMS) break;
        if (!pair.is_array() || pair.size() < 2 || !pair[0].is_string()) continue;
        // Each item brings its own trailing comma; the coins always follow, so an empty item list
        // needs no special case.
        rewards += TextFormat::fill(lang.t("%d× %s"), as_int(pair[1]),
                                    item_name(pair[0].get<std::string>())) +
                   ", ";
    }
    rewards += GameData::format_price(jint(next, "coins")) + ", " +
               TextFormat::fill(lang.t("%d de prosperidade"), jint(next, "prosperity"));
    return TextFormat::fill(lang.t("Level %d: %s · recompensa: %s"), jint(line, "done") + 1, asks,
                            rewards);
}

void MissionPanel::_build() {
    set_anchors_and_offsets_preset(Preset::FULL_RECT);
    set_theme(UiKit::theme());
    MarginContainer* content = UiKit::screen(this);
    // The corner close, by name, for the scripts that drive the program.
    for (const auto& child : children())
        if (auto* b = dynamic_cast<Button*>(child.get()); b && b->tooltip_text() == "Fechar")
            b->set_name("Close");
    _body = static_cast<VBoxContainer*>(content->add_child(UiKit::vbox(5)));
    _body->set_name("MissionBody");
    _body->set_h_size_flags(SIZE_EXPAND_FILL);
    // The title has to be the first child of the body, because _draw removes all the others and
    // keeps this one.
    _title = add_label(_body, Lang::instance().t("Missões"), 12, UiKit::GOLD);
    _title->set_name("MissionTitle");
}

std::string MissionPanel::title_text() const {
    return _title ? _title->text() : "";
}

void MissionPanel::_request(const std::string& call, Json extra) {
    // A request made while another runs is dropped, not queued, so a double press sends one call.
    if (_busy || _closing) return;
    Json body = Json::object();
    body["npc_id"] = _npc_id;
    // Copied after npc_id, so the call's own fields are added to the one that every request
    // carries.
    for (auto& [k, v] : extra.items())
        body[k] = v;
    start(_send(call, std::move(body)));
}

Task<void> MissionPanel::_send(std::string call, Json body) {
    _busy = true;
    // Noted before the call name is moved away in the next statement.
    const bool turn_in = call == "mission_turn_in";
    const Json reply = co_await Net::instance().call_rpc(std::move(call), std::move(body));
    // The panel may have closed while the reply was under way; the same test follows the second
    // wait below.
    if (_closing) co_return;
    if (!jbool(reply, "ok")) {
        // A refusal leaves the drawn lines as they are and frees the panel, so the player can try
        // again.
        _busy = false;
        const std::string error = jstr(reply, "error");
        UiKit::tell(error.empty() ? Lang::instance().t("O NPC não respondeu.") : error, false);
        co_return;
    }
    if (const std::string text = jstr(reply, "text"); !text.empty()) UiKit::tell(text, true);
    // The bag counts drawn next must already know what the turn-in took; the panel stays busy
    // meanwhile, so a second turn-in cannot go out on the old counts.
    if (turn_in) {
        co_await Net::instance().fetch_inventory();
        if (_closing) co_return;
    }
    _busy = false;
    // Replies to accept, turn-in and abandon are drawn just like the first list, so no separate
    // reload follows them.
    _draw(reply);
}

void MissionPanel::_draw(const Json& reply) {
    const Lang& lang = Lang::instance();
    // Removes from the end down to the title at index 0.
    while (_body->children().size() > 1)
        _body->remove_child(_body->children().back().get());
    // These lists hold bare pointers to the widgets just removed, so they are emptied before new
    // ones are added.
    _accept.clear();
    _turn_in_buttons.clear();
    _abandon.clear();
    _names.clear();
    const int64_t active = jint(reply, "active_count", 0);
    const int64_t max_active = jint(reply, "max_active", DEFAULT_MAX_ACTIVE);
    _title->set_text(TextFormat::fill(lang.t("%s · ativas %d/%d · cidade no tier %d"),
                                      translated(jstr(reply, "title", "Missões")), active,
                                      max_active, jint(reply, "tier", 1)));
    // At the limit, say 3 of 3 active, the accept buttons are still drawn but disabled.
    const bool may_accept = active < max_active;
    size_t count = 0;
    for (const Json& line : jarr(reply, "lines")) {
        if (++count > MAX_LINES) break;
        if (line.is_object()) _draw_line(line, may_accept);
    }
}

// A line takes one of three forms: an active one shows progress with turn-in and abandon buttons,
// an inactive one with a next level shows an accept button, and one with neither has only its
// heading and, for craft, the closing reward.
void MissionPanel::_draw_line(const Json& line, bool may_accept) {
    const Lang& lang = Lang::instance();
    const std::string kind = jstr(line, "kind");
    const std::string target = jstr(line, "target");
    const std::string line_id = jstr(line, "line_id");
    const int64_t done = jint(line, "done");
    const int64_t levels = jint(line, "levels", 10);
    const bool craft = kind == "craft";

    auto* block = static_cast<VBoxContainer*>(_body->add_child(UiKit::vbox(3)));
    block->set_name("MissionLine");
    auto* head = static_cast<HBoxContainer*>(block->add_child(UiKit::hbox(6)));
    if (kind == "deliver" || craft)
        head->add_child(GameData::instance().icon_rect(target, craft ? 24.0f : 18.0f));
    const std::string name = translated(jstr(line, "name"));
    const std::string title =
        craft ? TextFormat::fill(lang.t("%s · etapa %d/%d · level %d/%d"), name,
                                 jint(line, "stage", 1), jint(line, "stages", 6), done, levels)
              : TextFormat::fill(lang.t("%s · level %d/%d"), name, done, levels);
    // Green marks a line whose levels are all done.
    Label* name_label = add_label(head, title, 10, done >= levels ? UiKit::GREEN : UiKit::TEXT);
    name_label->set_h_size_flags(SIZE_EXPAND_FILL);
    _names.push_back(name_label);

    const bool running = jbool(line, "active");
    const int64_t needed = jint(line, "needed");
    const int64_t progress = jint(line, "progress");
    // Read without forcing an object, because the is_object() tests below tell a line with a
    // further level from one without.
    const Json& next = jget(line, "next");
    if (running) {
        auto* row = static_cast<HBoxContainer*>(block->add_child(UiKit::hbox(6)));
        std::string note;
        if (kind == "kill")
            note = TextFormat::fill(lang.t("Mate %d (%d/%d)"), needed, progress, needed);
        else if (craft)
            note = TextFormat::fill(lang.t("Entregues %d/%d · %d na mochila"), progress, needed,
                                    bag_count(target));
        else
            note = TextFormat::fill(lang.t("Entregue %d"), needed);
        add_label(row, note, 9, UiKit::GOLD)->set_h_size_flags(SIZE_EXPAND_FILL);
        auto* turn_in = static_cast<Button*>(row->add_child(UiKit::button("Entregar")));
        turn_in->set_name("TurnIn");
        // The line is captured by value: the reply it belongs to is gone by the time the button is
        // pressed.
        turn_in->pressed.connect(this, [this, line] { _turn_in(line); });
        _turn_in_buttons.push_back(turn_in);
        auto* abandon = static_cast<Button*>(row->add_child(UiKit::button("Desistir")));
        abandon->set_name("Abandon");
        abandon->pressed.connect(this, [this, line_id] {
            _request("mission_abandon", {{"line_id", line_id}});
        });
        _abandon.push_back(abandon);
    } else if (next.is_object()) {
        auto* accept = static_cast<Button*>(block->add_child(UiKit::button("Aceitar")));
        accept->set_name("Accept");
        accept->set_disabled(!may_accept);
        accept->set_h_size_flags(SIZE_SHRINK_BEGIN);
        accept->pressed.connect(this, [this, line_id] {
            _request("mission_accept", {{"line_id", line_id}});
        });
        _accept.push_back(accept);
    }
    if (next.is_object()) add_label(block, next_line(line), 8, UiKit::MUTED);
    if (craft) add_label(block, closing_line(line), 8, UiKit::GOLD);
}

void MissionPanel::_turn_in(const Json& line) {
    // Tested here as well as in _request, so that no quantity popup opens while a request is
    // running.
    if (_busy || _closing) return;
    const std::string line_id = jstr(line, "line_id");
    // Only craft lines are handed in bit by bit; for the other kinds no quantity is sent.
    if (jstr(line, "kind") != "craft") {
        _request("mission_turn_in", {{"line_id", line_id}});
        return;
    }
    const std::string target = jstr(line, "target");
    const int64_t left = jint(line, "needed") - jint(line, "progress");
    // Offers no more than is still missing: with 50 needed, 45 delivered and 12 in the bag, the
    // popup goes up to 5.
    const int64_t have = std::min(bag_count(target), left);
    // With one or none to give there is nothing to choose; the server decides.
    if (have <= 1) {
        _request("mission_turn_in", {{"line_id", line_id}});
        return;
    }
    QtyPopup::ask(this, target, have, Lang::instance().t("Entregar ao NPC"),
                  [this, line_id](int64_t qty) {
                      // The answer comes later and passes the busy and closing tests of _request
                      // again, so it is dropped if either has been set meanwhile.
                      _request("mission_turn_in", {{"line_id", line_id}, {"qty", qty}});
                  });
}

bool MissionPanel::_close() {
    if (_closing) return true;
    // Set before the signal goes out, so a handler that closes the panel again returns at the test
    // above, and `closed` is emitted once.
    _closing = true;
    closed.emit();
    queue_free();
    return true;
}

void MissionPanel::exit_tree() {
    // Covers a panel removed without _close(), for instance together with its parent: a pending
    // reply then stops at its check, and `closed` is not emitted.
    _closing = true;
    Control::exit_tree();
}
