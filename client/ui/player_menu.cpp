/*
 * Builds a modal menu over a parent node and reports at most one choice from it. The static open
 * stores the name and the zone flag, then builds the veil, the panel and a button for each entry
 * of ACTIONS. A button leads to _choose, while the veil, the close button and Escape lead to
 * close; both paths share _closing, so whichever comes first wins and later ones do nothing.
 */
#include "client/ui/player_menu.h"

#include <memory>

#include "client/ui/fit_panel.h"
#include "client/ui/ui_kit.h"
#include "engine/ui/backdrop.h"
#include "engine/ui/button.h"
#include "engine/ui/center_container.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/input_event.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/vbox_container.h"

PlayerMenu* PlayerMenu::open(Node* parent, std::string_view name, bool safe_zone) {
    if (!parent) return nullptr;
    auto* menu = parent->add<PlayerMenu>();
    menu->set_name("PlayerMenu");
    // The name and the zone flag are set before _build, which reads them for the title and for the
    // attack button.
    menu->_name = UiKit::printable(name, MAX_NAME_BYTES);
    menu->_safe = safe_zone;
    menu->_build();
    return menu;
}

void PlayerMenu::_build() {
    set_anchors_and_offsets_preset(Preset::FULL_RECT);
    set_theme(UiKit::theme());
    Backdrop* veil = UiKit::dim(this, DIM_ALPHA);
    veil->clicked.connect(this, [this](MouseButton) { close(); });

    auto* centre = add<CenterContainer>();
    centre->set_anchors_and_offsets_preset(Preset::FULL_RECT);
    // The centring container covers the whole veil, so it must let presses through for a press
    // beside the panel to reach the veil.
    centre->set_mouse_filter(MouseFilter::IGNORE);
    auto* panel = static_cast<FitPanel*>(centre->add_child(UiKit::panel()));
    panel->set_custom_minimum_size({MIN_W, 0});
    auto* col = static_cast<VBoxContainer*>(panel->add_child(UiKit::vbox(4)));

    auto title = UiKit::label(_name, 11, UiKit::GOLD);
    title->set_name("PlayerName");
    // A player's name is shown as it is.
    title->set_auto_translate(false);
    _title = static_cast<Label*>(col->add_child(std::move(title)));
    auto close_b = UiKit::close_button();
    // The plain pointer is taken before ownership moves on in the next call; afterwards close_b is
    // empty.
    _close = close_b.get();
    UiKit::top_close(col, std::move(close_b));
    _close->pressed.connect(this, [this] { close(); });

    for (size_t k = 0; k < ACTIONS.size(); ++k) {
        const Action& a = ACTIONS[k];
        auto* b = static_cast<Button*>(col->add_child(UiKit::button(std::string(a.label))));
        b->set_name(std::string("Action_") + std::string(a.id));
        b->set_h_size_flags(SIZE_EXPAND_FILL);
        if (a.id == "attack") {
            // Still offered in a safe zone: the server answers, the hint says why it may not.
            b->set_text_color(_safe ? UiKit::MUTED : UiKit::RED);
            if (_safe) b->set_tooltip_text(std::string(SAFE_ZONE_HINT));
        }
        // Each button's handler holds its own copy of the id, so it does not depend on the loop's
        // variables.
        const std::string id(a.id);
        b->pressed.connect(this, [this, id] { _choose(id); });
        // Stored at the index of its action, which is how button() gets from an id to its button.
        _buttons[k] = b;
    }

    UiRoot::instance().unhandled_input.connect(this, [this](const InputEvent& e) {
        if (e.is_key_press(Key::ESCAPE)) close();
    });
}

Button* PlayerMenu::button(std::string_view id) const {
    for (size_t k = 0; k < ACTIONS.size(); ++k)
        if (ACTIONS[k].id == id) return _buttons[k];
    return nullptr;
}

void PlayerMenu::_choose(const std::string& id) {
    if (_closing) return;
    // Set before the signal goes out, so a handler that calls close(), or a second press in the
    // same frame, finds the menu already closing and no second choice is sent.
    _closing = true;
    // Freed at the end of the frame, after whatever the answer opens.
    queue_free();
    chosen.emit(id);
}

void PlayerMenu::close() {
    if (_closing) return;
    _closing = true;
    queue_free();
}
