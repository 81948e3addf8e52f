/*
 * Shows the friends list the server returns and sends the player's changes to it. Opening builds
 * the widgets and asks for the list; process() repeats the request on a timer, and adding or
 * removing a friend asks again after the reply. Each list reply goes through _show(), which
 * discards the old rows and makes new ones. The server calls are coroutines that check _closing
 * after their wait, before touching any widget.
 */
#include "client/scenes/world/friends_panel.h"

#include <memory>
#include <vector>

#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/text_format.h"
#include "client/ui/fit_panel.h"
#include "client/ui/ui_kit.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/button.h"
#include "engine/ui/center_container.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/input_event.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/scroll_area.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/vbox_container.h"

namespace {

constexpr std::string_view EMPTY_HINT =
    "Nenhum amigo ainda. Escreva o nome e toque em Adicionar, ou toque num jogador e escolha "
    "Adicionar amigo.";

// Prefers the server's "text" and falls back to "error"; with neither the result is empty and
// blanks the status line.
std::string reply_line(const Json& reply) {
    std::string text = jstr(reply, "text");
    return text.empty() ? jstr(reply, "error") : text;
}

}  // namespace

FriendsPanel* FriendsPanel::open(Control* parent) {
    if (!parent) return nullptr;
    auto* panel = parent->add<FriendsPanel>();
    panel->set_name("FriendsPanel");
    // Must come before refresh(), whose reply is written into the list and status widgets made
    // here.
    panel->_build();
    panel->refresh();
    return panel;
}

void FriendsPanel::_build() {
    set_anchors_and_offsets_preset(Preset::FULL_RECT);
    set_theme(UiKit::theme());
    auto* col = UiKit::modal_card(this, MIN_WIDTH);

    col->add_child(UiKit::label("Amigos", 12, UiKit::GOLD));
    auto close = UiKit::close_button();
    close->set_name("FriendsClose");
    close->pressed.connect(this, [this] { _close(); });
    UiKit::top_close(col, std::move(close));

    auto* add_row = static_cast<HBoxContainer*>(col->add_child(UiKit::hbox(4)));
    _name = static_cast<LineEdit*>(add_row->add_child(UiKit::line_edit("Nome do personagem")));
    _name->set_name("FriendName");
    _name->set_h_size_flags(SIZE_EXPAND_FILL);
    // Enter in the field and the button take the same path.
    _name->text_submitted.connect(this, [this](const std::string&) { add_friend(); });
    _add_button = static_cast<Button*>(add_row->add_child(UiKit::button("Adicionar")));
    _add_button->set_name("FriendAdd");
    _add_button->pressed.connect(this, [this] { add_friend(); });

    auto* scroll = col->add<ScrollArea>();
    scroll->set_name("FriendsScroll");
    scroll->set_horizontal_mode(ScrollArea::Mode::DISABLED);
    scroll->set_custom_minimum_size({0, LIST_MIN_H});
    scroll->set_v_size_flags(SIZE_EXPAND_FILL);
    _list = static_cast<VBoxContainer*>(scroll->add_child(UiKit::vbox(4)));
    _list->set_name("FriendsList");
    _list->set_h_size_flags(SIZE_EXPAND_FILL);

    _status = static_cast<Label*>(col->add_child(UiKit::wrapped("", 8, UiKit::MUTED)));
    _status->set_name("FriendsStatus");
    _status->set_auto_translate(false);  // server texts come translated, the count composed so

    UiRoot::instance().unhandled_input.connect(this, [this](const InputEvent& e) { _on_key(e); });
}

// Adds up frame time until the period is reached. The sum is set to zero rather than reduced, so
// one very long frame leads to a single request. Refreshes started elsewhere do not reset it.
void FriendsPanel::process(double delta) {
    if (_closing) return;
    _since_refresh += delta;
    if (_since_refresh < REFRESH_S) return;
    _since_refresh = 0.0;
    refresh();
}

void FriendsPanel::refresh() {
    if (!_closing) start(_refresh());
}

// Requests are not held back while another is waiting, so replies may overlap; each one redraws
// the list completely.
Task<void> FriendsPanel::_refresh() {
    const Json reply = co_await Net::instance().call_rpc("friends_list");
    if (_closing) co_return;
    _show(reply);
}

void FriendsPanel::_show(const Json& reply) {
    // The old rows go at the end of the frame: one of them may be the control under the pointer.
    std::vector<std::shared_ptr<Node>> gone;
    // Detaching a child shifts the rest down, so index 0 is taken until none are left.
    while (_list->child_count() > 0)
        gone.push_back(std::shared_ptr<Node>(_list->remove_child(_list->child(0))));
    // The callback's body is empty on purpose: the old rows live in its capture and are freed with
    // it. Shared pointers keep the lambda copyable, which unique ones would not.
    if (!gone.empty()) SceneTree::instance().defer([gone = std::move(gone)] {});
    // Cleared before the error check, so row_names() matches the emptied list after a failed reply
    // too.
    _rows.clear();
    if (!jbool(reply, "ok")) {
        // A failed list is not an empty one: the error says why nothing shows.
        _status->set_text(jstr(reply, "error"));
        return;
    }
    const Json& friends = jarr(reply, "friends");
    int64_t online = 0, count = 0;
    for (const Json& f : friends) {
        // Counts rows actually made; skipped entries do not use up the limit.
        if (_rows.size() >= MAX_ROWS) break;
        if (!f.is_object()) continue;
        // This cleaned and shortened form is what the row shows and what its buttons pass on.
        const std::string name = UiKit::printable(jstr(f, "name"), MAX_NAME_BYTES);
        if (UiKit::trimmed(name).empty()) continue;
        const bool on = jbool(f, "online");
        _row(name, on);
        ++count;
        if (on) ++online;
    }
    // Also reached when the reply had entries but none with a usable name. Emptying the status
    // removes the line of an earlier reply.
    if (count == 0) {
        auto* hint = static_cast<Label*>(_list->add_child(UiKit::wrapped(std::string(EMPTY_HINT))));
        hint->set_name("FriendsHint");
        hint->set_h_size_flags(SIZE_EXPAND_FILL);
        _status->set_text("");
        return;
    }
    // The online number comes first: two of five friends online gives "2 de 5 online".
    _status->set_text(TextFormat::fill(Lang::instance().t("%d de %d online"), online, count));
}

// Adds one line to the list and records its name. The button handlers capture the name by value,
// because the argument is gone by the time they run.
void FriendsPanel::_row(const std::string& name, bool online) {
    auto* row = static_cast<HBoxContainer*>(_list->add_child(UiKit::hbox(4)));
    row->set_name("Friend_" + name);
    auto* label = static_cast<Label*>(
        row->add_child(UiKit::label("● " + name, 10, online ? UiKit::GREEN : UiKit::RED)));
    label->set_auto_translate(false);  // a player's name, as typed
    label->set_h_size_flags(SIZE_EXPAND_FILL);
    label->set_v_size_flags(SIZE_SHRINK_CENTER);
    // An offline friend gets no message button, just the one for removing.
    if (online) {
        auto* talk = static_cast<Button*>(row->add_child(UiKit::button("Mensagem")));
        talk->set_name("Whisper");
        talk->set_font_size(8);
        talk->pressed.connect(this, [this, name] {
            if (_closing) return;
            // Emitted before closing, so listeners receive the name while the panel is still
            // there.
            whisper_requested.emit(name);
            _close();
        });
    }
    auto* drop = static_cast<Button*>(row->add_child(UiKit::button("X")));
    drop->set_name("Remove");
    drop->set_tooltip_text("Remover");
    drop->pressed.connect(this, [this, name] { remove_friend(name); });
    _rows.push_back(name);
}

std::vector<std::string> FriendsPanel::row_names() const {
    return _rows;
}

// Spaces around the name are dropped first, so "  Ana " is sent as "Ana" and a field of spaces
// sends nothing.
void FriendsPanel::add_friend() {
    if (_closing || !_name) return;
    const std::string name(UiKit::trimmed(_name->text()));
    if (name.empty()) return;
    start(_add(UiKit::printable(name, MAX_NAME_BYTES)));
}

Task<void> FriendsPanel::_add(std::string name) {
    Json body = Json::object();
    body["name"] = std::move(name);
    const Json reply = co_await Net::instance().call_rpc("friend_add", std::move(body));
    if (_closing) co_return;
    // Stays until the next list reply, which replaces it with the online count, an error or
    // nothing.
    _status->set_text(reply_line(reply));
    // A refused name stays in the field, to be corrected.
    if (!jbool(reply, "ok")) co_return;
    _name->set_text("");
    refresh();
}

void FriendsPanel::remove_friend(const std::string& name) {
    if (!_closing) start(_remove(name));
}

// The name is taken by value because it comes from a row's button, and a refresh may discard that
// row while the answer is awaited.
Task<void> FriendsPanel::_remove(std::string name) {
    Json body = Json::object();
    body["name"] = std::move(name);
    const Json reply = co_await Net::instance().call_rpc("friend_remove", std::move(body));
    if (_closing) co_return;
    _status->set_text(reply_line(reply));
    // Whatever the answer, the list then shows what the server holds.
    refresh();
}

void FriendsPanel::_on_key(const InputEvent& e) {
    if (!_closing && e.is_key_press(Key::ESCAPE)) _close();
}

void FriendsPanel::_close() {
    if (_closing) return;
    // Set before emitting, so a listener that calls _close() again returns at once and closed is
    // emitted a single time.
    _closing = true;
    closed.emit();
    queue_free();
}
