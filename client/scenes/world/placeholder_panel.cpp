/*
 * Builds a themed full-screen frame with a heading and a name, and ends it through one guarded
 * close path. The panel joins its parent first, then gets its screen and id, and only then builds
 * its labels and connects to the unhandled input. Leaving the tree sets the same flag as closing,
 * so a later close call emits nothing.
 */
#include "client/scenes/world/placeholder_panel.h"

#include <utility>

#include "engine/ui/input_event.h"
#include "engine/ui/label.h"
#include "engine/ui/margin_container.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/vbox_container.h"

std::string PlaceholderPanel::heading(Screen screen) {
    switch (screen) {
        case Screen::STORAGE:
            return "Depósito";
        case Screen::QUESTS:
            return "Contratos";
        case Screen::MISSIONS:
            return "Missões";
        case Screen::BANK:
            return "Banco";
        case Screen::MARKET:
            return "Mercado";
        case Screen::AUCTION:
            return "Leilão";
        case Screen::PROFESSION:
            return "Profissão";
    }
    // Every enumerator returns above; this serves only a value outside the enum.
    return "";
}

// Gives nullptr without a parent, so callers must check the result. The screen has to be stored
// before _build, which takes the heading from it.
PlaceholderPanel* PlaceholderPanel::_make(Node* parent, Screen screen, std::string npc_id,
                                          const std::string& title) {
    if (!parent) return nullptr;
    auto* panel = parent->add<PlaceholderPanel>();
    panel->set_name("PlaceholderPanel");
    panel->_screen = screen;
    panel->_npc_id = std::move(npc_id);
    panel->_build(title);
    return panel;
}

PlaceholderPanel* PlaceholderPanel::open_service(Node* parent, Screen screen,
                                                 const std::string& npc_id,
                                                 const std::string& name) {
    return _make(parent, screen, npc_id, name);
}

void PlaceholderPanel::_build(const std::string& title) {
    set_theme(UiKit::theme());
    set_anchors_and_offsets_preset(Preset::FULL_RECT);
    MarginContainer* content = UiKit::screen(this);
    _body = static_cast<VBoxContainer*>(content->add_child(UiKit::vbox(6)));
    _heading =
        static_cast<Label*>(_body->add_child(UiKit::label(heading(_screen), 9, UiKit::MUTED)));
    _heading->set_name("Heading");
    _title = static_cast<Label*>(_body->add_child(UiKit::label(title, 12, UiKit::GOLD)));
    _title->set_name("Title");
    // Names come from the map or the server as they are.
    _title->set_auto_translate(false);
    UiRoot::instance().unhandled_input.connect(this, [this](const InputEvent& e) { _on_key(e); });
}

std::string PlaceholderPanel::heading_text() const {
    return _heading ? _heading->text() : "";
}

std::string PlaceholderPanel::title_text() const {
    return _title ? _title->text() : "";
}

void PlaceholderPanel::_on_key(const InputEvent& e) {
    if (_closing || !e.is_key_press(Key::ESCAPE)) return;
    // One Escape closes one screen: the one opened last.
    if (Node* p = parent()) {
        // Walks the siblings from the newest back to this panel. With A, B and C opened in that
        // order and C already closing, B finds no open panel after it and closes, while A leaves
        // the key to B.
        for (auto it = p->children().rbegin(); it != p->children().rend(); ++it) {
            if (it->get() == this) break;
            if (auto* later = dynamic_cast<PlaceholderPanel*>(it->get()); later && !later->_closing)
                return;
        }
    }
    _close();
}

bool PlaceholderPanel::_close() {
    if (_closing) return true;
    // Set before the signal, so a listener that calls _close again returns at once instead of
    // emitting a second time.
    _closing = true;
    closed.emit();
    queue_free();
    return true;
}

// Covers a panel removed without _close: it counts as closing from then on, and closed is not
// emitted.
void PlaceholderPanel::exit_tree() {
    _closing = true;
    Control::exit_tree();
}
