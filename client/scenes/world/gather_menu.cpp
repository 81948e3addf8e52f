/*
 * Builds a dialog that lists the gathering kinds of the current map with a check box each, and
 * writes the choice into the AutoPlay object it was given. The content is made once, on first
 * entering the tree, from the kinds and the gathering state at that moment. start() and stop()
 * both apply their change and then close(), while the header's close button leaves AutoPlay
 * untouched. _fit_list() keeps the box within the screen by limiting the height of the scrolled
 * list.
 */
#include "client/scenes/world/gather_menu.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/text_format.h"
#include "client/scenes/world/auto_play.h"
#include "client/scenes/world/world_interaction.h"
#include "client/ui/fit_panel.h"
#include "client/ui/item_grid.h"
#include "client/ui/ui_kit.h"
#include "engine/ui/button.h"
#include "engine/ui/center_container.h"
#include "engine/ui/check_box.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_area.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/vbox_container.h"

namespace {

constexpr float DIM_ALPHA = 0.6f;
constexpr float START_MIN_W = 110;
constexpr float STOP_MIN_W = 90;
// Room kept free above and below the box, and the least height of the list.
constexpr float SCREEN_AIR = 24;
constexpr float MIN_LIST_H = 60;

}  // namespace

GatherMenu* GatherMenu::open(Control* parent, AutoPlay& auto_play) {
    if (!parent) return nullptr;
    auto* menu = parent->add<GatherMenu>(auto_play);
    menu->set_name("GatherMenu");
    return menu;
}

// Holds a reference, so the AutoPlay object must outlive the menu.
GatherMenu::GatherMenu(AutoPlay& auto_play) : _auto(auto_play) {}

void GatherMenu::enter_tree() {
    Control::enter_tree();
    // Entering the tree again must not add a second set of widgets.
    if (_built) return;
    _built = true;
    _build();
}

void GatherMenu::_build() {
    set_anchors_and_offsets_preset(Preset::FULL_RECT);
    set_theme(UiKit::theme());
    // Taps beside the box fall on the veil and do nothing.
    UiKit::dim(this, DIM_ALPHA);
    auto* centre = add<CenterContainer>();
    centre->set_anchors_and_offsets_preset(Preset::FULL_RECT);
    // The container covers the whole screen, so it has to let the pointer through to the veil
    // beneath.
    centre->set_mouse_filter(MouseFilter::IGNORE);
    _box = static_cast<FitPanel*>(centre->add_child(UiKit::panel()));
    _box->set_name("GatherBox");
    _box->set_custom_minimum_size({MIN_WIDTH, 0});
    auto* col = static_cast<VBoxContainer*>(_box->add_child(UiKit::vbox(6)));

    ItemGrid::Header head =
        ItemGrid::header(col, Lang::instance().t("Coletar automático"), [this] { close(); });
    head.title->set_font_size(11);

    const std::map<std::string, int> kinds = _auto.kinds_here();
    // The message is added above the list, which is still built but stays empty.
    if (kinds.empty()) {
        auto none = UiKit::wrapped("Este mapa não tem pontos de coleta.", 8, UiKit::RED);
        none->set_name("NoNodes");
        col->add_child(std::move(none));
    }

    _scroll = col->add<ScrollArea>();
    _scroll->set_name("KindScroll");
    _scroll->set_horizontal_mode(ScrollArea::Mode::DISABLED);
    _scroll->set_vertical_mode(ScrollArea::Mode::AUTO);
    _list = static_cast<VBoxContainer*>(_scroll->add_child(UiKit::vbox(6)));
    _list->set_name("KindList");
    _list->set_h_size_flags(SIZE_EXPAND_FILL);

    struct Row {
        std::string kind, name;
        int count = 0;
    };
    std::vector<Row> rows;
    for (const auto& [kind, count] : kinds)
        rows.push_back({kind, WorldInteraction::node_name(kind), count});
    // Sorts by the name shown. The map delivers kinds in id order, and the stable sort keeps that
    // order for equal names.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row& a, const Row& b) { return a.name < b.name; });
    const Json& known = Net::instance().known_nodes;
    for (const Row& r : rows) {
        auto* line = static_cast<HBoxContainer*>(_list->add_child(UiKit::hbox(6)));
        line->set_name("Kind_" + r.kind);
        auto* toggle = line->add<CheckBox>();
        toggle->set_name("Toggle");
        toggle->set_toggle_mode(true);
        // Shows the present choice without emitting the toggle signal.
        toggle->set_pressed_no_signal(_auto.gather_kinds.count(r.kind) != 0);
        _toggles[r.kind] = toggle;
        // A kind missing from known_nodes gets another colour but can still be ticked.
        auto name = UiKit::label(r.name, 10, known.contains(r.kind) ? UiKit::TEXT : UNKNOWN_NAME);
        name->set_name("Name");
        name->set_auto_translate(false);
        name->set_h_size_flags(SIZE_EXPAND_FILL);
        line->add_child(std::move(name));
        auto count = UiKit::label(TextFormat::fill(Lang::instance().t("%d pontos"), r.count), 8,
                                  UiKit::MUTED);
        count->set_name("Count");
        count->set_auto_translate(false);
        line->add_child(std::move(count));
    }

    auto* buttons = static_cast<HBoxContainer*>(col->add_child(UiKit::hbox(6)));
    buttons->set_name("Buttons");
    buttons->set_alignment(BoxContainer::Alignment::CENTER);
    _start = static_cast<Button*>(buttons->add_child(
        UiKit::primary_button(_auto.gathering ? "Atualizar" : "Começar", START_MIN_W)));
    _start->set_name("Start");
    _start->pressed.connect(this, [this] { start(); });
    // The stop button exists only if gathering was on when the menu was built.
    if (_auto.gathering) {
        _stop = static_cast<Button*>(buttons->add_child(UiKit::button("Parar", STOP_MIN_W)));
        _stop->set_name("Stop");
        _stop->pressed.connect(this, [this] { stop(); });
    }
    _fit_list();
    // Measures again after the current call, to catch minimum sizes that settle later.
    call_deferred([this] { _fit_list(); });
}

// Gives the list its natural height, capped by what the screen leaves. With a screen height of 360
// and 110 for the rest of the box, the room is 360 - 24 - 110 = 226: a list of 300 is cut to 226
// and scrolls, one of 90 stays 90. MIN_LIST_H raises the cap on small screens; it does not stretch
// a short list.
void GatherMenu::_fit_list() {
    if (!_scroll || !_list || !_box) return;
    const float natural = _list->combined_minimum_size().y;
    // The scroll area's own minimum is taken out of the box's, so a height set by an earlier run
    // does not count against the new one.
    const float rest =
        std::max(0.0f, _box->combined_minimum_size().y - _scroll->combined_minimum_size().y);
    const float room = UiRoot::instance().screen_size().y - SCREEN_AIR - rest;
    _scroll->set_custom_minimum_size({0, std::clamp(natural, 0.0f, std::max(MIN_LIST_H, room))});
}

CheckBox* GatherMenu::toggle(const std::string& kind) const {
    auto it = _toggles.find(kind);
    return it == _toggles.end() ? nullptr : it->second;
}

// Replaces the old choice with the ticked kinds. Since the check boxes cover this map alone, kinds
// chosen elsewhere are dropped.
void GatherMenu::start() {
    if (_closed) return;
    _auto.gather_kinds.clear();
    for (const auto& [kind, toggle] : _toggles) {
        if (toggle->is_pressed()) _auto.gather_kinds.insert(kind);
    }
    // With nothing ticked this switches gathering off, as stop() does.
    _auto.set_gathering(!_auto.gather_kinds.empty());
    close();
}

// Does not read the check boxes, so ticks changed in this menu are discarded.
void GatherMenu::stop() {
    if (_closed) return;
    _auto.set_gathering(false);
    close();
}

// The flag lets the first of start(), stop() and close() win; later presses before the menu is
// freed do nothing.
void GatherMenu::close() {
    if (_closed) return;
    _closed = true;
    queue_free();
}
