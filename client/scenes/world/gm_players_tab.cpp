/*
 * Lists players for the game master and sends the actions chosen on a row. The data path is a
 * loop: load() starts _load(), which fetches the list into _players, and fill() draws the part
 * that matches the filter through _row(). A row's button goes through _act() to _action(), which
 * reports the reply and loads again. The coroutines check _closing after their wait, since stop()
 * may have run meanwhile. The editor is held as a plain pointer beside a lifetime watch, because
 * it can go away on its own.
 */
#include "client/scenes/world/gm_players_tab.h"

#include <memory>
#include <utility>

#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/text_case.h"
#include "client/core/text_format.h"
#include "client/scenes/world/gm_player_editor.h"
#include "client/ui/ui_kit.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/button.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/panel_container.h"

namespace {

// The line a player action leaves in the output: the server's text, else its error.
std::string reply_line(const Json& reply) {
    std::string text = jstr(reply, "text");
    if (text.empty()) text = jstr(reply, "error");
    return text.empty() ? Lang::instance().t("Não deu.") : text;
}

}  // namespace

// Needs calling before the list can show: fill() returns at once while _list is null. The load
// comes last because its reply writes to the labels and containers created here.
void GmPlayersTab::build(Host host) {
    _host = std::move(host);
    set_separation(6);
    set_h_size_flags(SIZE_EXPAND_FILL);
    add_child(UiKit::wrapped(std::string(EXPLANATION), 8, UiKit::MUTED))->set_name("GmPlayersHint");
    auto* top = static_cast<HBoxContainer*>(add_child(UiKit::hbox(4)));
    _filter = static_cast<LineEdit*>(top->add_child(UiKit::line_edit("buscar jogador")));
    _filter->set_name("GmPlayerFilter");
    _filter->set_max_length(MAX_NAME_BYTES);
    _filter->set_h_size_flags(SIZE_EXPAND_FILL);
    // Each edit of the filter redraws from _players, so typing costs no server call.
    _filter->text_changed.connect(this, [this](const std::string&) { fill(); });
    auto* again = static_cast<Button*>(top->add_child(UiKit::button("Atualizar")));
    again->set_name("GmPlayersReload");
    again->pressed.connect(this, [this] { load(); });
    _error_label = static_cast<Label*>(add_child(UiKit::wrapped("", 9, UiKit::RED)));
    _error_label->set_name("GmPlayersError");
    _error_label->set_auto_translate(false);  // the server's text, translated already
    _error_label->set_visible(false);
    _list = static_cast<VBoxContainer*>(add_child(UiKit::vbox(3)));
    _list->set_name("GmPlayerRows");
    _list->set_h_size_flags(SIZE_EXPAND_FILL);
    load();
}

void GmPlayersTab::load() {
    if (!_closing) start(_load());
}

Task<void> GmPlayersTab::_load() {
    // The number marks this load. With loads 1 and 2 under way, reply 1 finds _loads at 2 and is
    // dropped, whichever arrives first.
    const uint64_t mine = ++_loads;
    const Json reply = co_await Net::instance().call_rpc("gm_players");
    // Loads overlap: an older list arriving late would hide a newer one.
    if (_closing || mine != _loads) co_return;
    // Cleared only once the reply is here, so the former rows stay visible during the wait.
    _players.clear();
    _error.clear();
    if (!jbool(reply, "ok")) {
        // A refused list is not an empty one: the error says why nobody shows.
        _error = jstr(reply, "error");
        if (_error.empty()) _error = Lang::instance().t("Não deu.");
    } else {
        for (const Json& p : jarr(reply, "players")) {
            // The cap counts the entries kept; an entry that is not an object is skipped without
            // using up a place.
            if (_players.size() >= MAX_PLAYERS) break;
            if (p.is_object()) _players.push_back(p);
        }
    }
    // The label gets the printable form, while _error keeps the received text for error_text().
    _error_label->set_text(UiKit::printable(_error, 300, true));
    _error_label->set_visible(!_error.empty());
    fill();
}

void GmPlayersTab::fill() {
    if (!_list) return;
    // The old rows go at the end of the frame: the press that refilled may still be running.
    std::vector<std::shared_ptr<Node>> gone;
    // Rows leave the list now, so a lookup by name cannot find an old one, but the shared pointers
    // in the deferred lambda keep them alive until it has run. Destroying them here could free the
    // button whose signal is still on the call stack.
    while (_list->child_count() > 0)
        gone.push_back(std::shared_ptr<Node>(_list->remove_child(_list->child(0))));
    if (!gone.empty()) SceneTree::instance().defer([gone = std::move(gone)] {});
    _rows.clear();
    // Trimmed and lowered on one side, lowered on the other: " ANA " finds "Mariana". A filter of
    // blanks alone becomes empty and lets every player through.
    const std::string filter = TextCase::lower(UiKit::trimmed(_filter ? _filter->text() : ""));
    for (const Json& p : _players) {
        const std::string name = jstr(p, "name");
        if (!filter.empty() && TextCase::lower(name).find(filter) == std::string::npos) continue;
        _row(p);
    }
}

void GmPlayersTab::_row(const Json& player) {
    const std::string name = UiKit::printable(jstr(player, "name"), MAX_NAME_BYTES);
    const bool online = jbool(player, "online");
    const bool edited = jbool(player, "snapshot");
    const bool gm = jstr(player, "role") == "gm";
    Lang& lang = Lang::instance();

    auto* frame = _list->add<PanelContainer>();
    // row() finds a row by this same prefix and name, so the two must change together.
    frame->set_name("Player_" + name);
    frame->set_h_size_flags(SIZE_EXPAND_FILL);
    auto* row = static_cast<HBoxContainer*>(frame->add_child(UiKit::hbox(4)));
    auto* dot = static_cast<Label*>(
        row->add_child(UiKit::label("●", 10, online ? UiKit::GREEN : UiKit::RED)));
    dot->set_name("Online");
    dot->set_tooltip_text(online ? "online" : "offline");
    dot->set_v_size_flags(SIZE_SHRINK_CENTER);
    // A player "Ana" of level 12 in "Vila" reads "Ana · Nv 12 · Vila"; a missing level counts as
    // 1.
    std::string text =
        TextFormat::fill("%s · Nv %d · %s", name, jint(player, "level", 1),
                         UiKit::printable(jstr(player, "zone_name"), MAX_NAME_BYTES));
    if (edited) text += lang.t(" · editado");
    auto* label = static_cast<Label*>(
        row->add_child(UiKit::label(text, 9, edited ? UiKit::GOLD : UiKit::TEXT)));
    label->set_name("PlayerText");
    label->set_auto_translate(false);  // a player's name, as typed
    label->set_ellipsis(true);
    label->set_h_size_flags(SIZE_EXPAND_FILL);
    label->set_v_size_flags(SIZE_SHRINK_CENTER);

    auto button = [&](const std::string& caption, const std::string& id) {
        auto* b = static_cast<Button*>(row->add_child(UiKit::button(caption)));
        b->set_name(id);
        b->set_font_size(8);
        return b;
    };
    Button* role = button(gm ? "Tirar GM" : "Tornar GM", "GmRole");
    // The administrator's game masters are not this panel's to take back.
    if (gm && !jbool(player, "temp_gm")) {
        role->set_disabled(true);
        role->set_tooltip_text("GM do administrador");
    }
    // The handlers capture copies, not the reference to player: it points into _players, which the
    // next load clears while the row still stands. The call asks for the opposite of the role
    // drawn, so a row shown as GM sends "on" as false.
    role->pressed.connect(this, [this, name, gm] {
        _act("gm_player_gm", Json{{"name", name}, {"on", !gm}});
    });
    button("Editar", "Edit")->pressed.connect(this, [this, player] { _open_editor(player); });
    button("Teleport", "Teleport")->pressed.connect(this, [this, name] {
        _act("gm_player_teleport", Json{{"name", name}});
    });
    Button* restore = button("Restaurar", "Restore");
    // Without a snapshot there are no edits to undo, so the button is disabled.
    restore->set_disabled(!edited);
    restore->pressed.connect(this, [this, name] {
        _act("gm_player_restore", Json{{"name", name}});
    });
    _rows.push_back(name);
}

void GmPlayersTab::_act(const std::string& call, Json body) {
    if (!_closing) start(_action(call, std::move(body)));
}

// Both parameters are taken by value because the coroutine outlives the caller's statement. A
// reference to the string made from the literal in a button handler would dangle after the first
// wait.
Task<void> GmPlayersTab::_action(std::string call, Json body) {
    const Json reply = co_await Net::instance().call_rpc(call, std::move(body));
    // After stop() the reply is dropped before it can reach the host's output function.
    if (_closing) co_return;
    if (_host.output)
        _host.output(reply_line(reply), jbool(reply, "ok") ? UiKit::GREEN : UiKit::RED);
    // Whatever the answer, the rows then show what the server holds.
    load();
}

void GmPlayersTab::_open_editor(const Json& player) {
    if (_closing || !_host.editor_parent) return;
    GmPlayerEditor* editor = GmPlayerEditor::open(_host.editor_parent, player);
    if (!editor) return;
    _editor = editor;
    // The watch expires with the editor, which lets editor() tell a live pointer from a dangling
    // one without touching it.
    _editor_life = editor->lifetime().watch();
    editor->changed.connect(this, [this] { load(); });
}

Node* GmPlayersTab::editor() const {
    // Every use of _editor should pass through here, as the pointer itself is not reset when the
    // editor is freed.
    return _editor && !_editor_life.expired() ? _editor : nullptr;
}

std::vector<std::string> GmPlayersTab::row_names() const {
    return _rows;
}

Control* GmPlayersTab::row(const std::string& name) const {
    return _list ? _list->find_child_as<Control>("Player_" + name) : nullptr;
}

Button* GmPlayersTab::row_button(const std::string& name, const std::string& button) const {
    Control* r = row(name);
    return r ? r->find_child_as<Button>(button) : nullptr;
}

std::string GmPlayersTab::row_text(const std::string& name) const {
    Control* r = row(name);
    auto* l = r ? r->find_child_as<Label>("PlayerText") : nullptr;
    return l ? l->text() : "";
}

std::string GmPlayersTab::error_text() const {
    return _error;
}

void GmPlayersTab::stop() {
    // Set before the editor is closed: should closing emit "changed", load() then refuses to
    // start.
    _closing = true;
    if (auto* e = dynamic_cast<GmPlayerEditor*>(editor())) e->_close();
    _editor = nullptr;
}

void GmPlayersTab::exit_tree() {
    // Leaving the tree counts as closing too. A repeated stop() does no harm, because the first
    // one cleared _editor.
    stop();
    VBoxContainer::exit_tree();
}
