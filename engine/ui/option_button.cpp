/*
 * Keeps a list of entries with one selected, and builds a popup for them each time it is opened.
 * The popup belongs to the scene tree, not to the button, so the button holds a plain pointer with
 * a lifetime watch and closes the popup when it is cleared, leaves the tree or is destroyed.
 * Picking an entry selects it, closes the popup and then emits the signal.
 */
#include "engine/ui/option_button.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_tree.h"
#include "engine/ui/backdrop.h"
#include "engine/ui/overlay_layer.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/scroll_area.h"
#include "engine/ui/style_box.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/vbox_container.h"

OptionButton::OptionButton() {
    set_alignment(HAlign::LEFT);
    set_clip_text(true, true);
    set_toggle_mode(false);
    pressed.connect(this, [this] { show_popup(); });
}

OptionButton::~OptionButton() {
    hide_popup();
}

void OptionButton::add_item(std::string text, int id) {
    // The size is read before the entry is added, so the first entry without an id gets 0.
    // Duplicate ids are accepted.
    _items.push_back({std::move(text), id >= 0 ? id : static_cast<int>(_items.size())});
    if (_selected < 0) select(0);
}

void OptionButton::clear() {
    _items.clear();
    _selected = -1;
    set_text("");
    // The popup's buttons refer to entries by index, so they must not outlive the list.
    hide_popup();
}

std::string OptionButton::item_text(int index) const {
    if (index < 0 || index >= item_count()) return {};
    return _items[static_cast<size_t>(index)].text;
}

int OptionButton::item_id(int index) const {
    if (index < 0 || index >= item_count()) return -1;
    return _items[static_cast<size_t>(index)].id;
}

void OptionButton::select(int index) {
    if (index < 0 || index >= item_count()) return;
    _selected = index;
    set_text(_items[static_cast<size_t>(index)].text);
}

std::vector<Button*> OptionButton::popup_entries() const {
    std::vector<Button*> out;
    // The tree may have freed the layer already; the watch tells without touching the pointer.
    if (!_popup || _popup_life.expired()) return out;
    if (auto* column = _popup->root()->find_child_as<VBoxContainer>("Entries")) {
        for (Control* c : column->child_controls()) {
            if (auto* b = dynamic_cast<Button*>(c)) out.push_back(b);
        }
    }
    return out;
}

void OptionButton::show_popup() {
    if (is_popup_open() || _items.empty() || !is_inside_tree()) return;
    UiRoot& ui = UiRoot::instance();
    ui.update_layout();
    auto layer = std::make_unique<OverlayLayer>(POPUP_LAYER, "OptionPopup");
    layer->set_theme(effective_theme());
    Control* root = layer->root();
    auto* veil = root->add<Backdrop>(Color(0, 0, 0, 0));
    veil->clicked.connect(this, [this](MouseButton) { hide_popup(); });
    auto* panel = root->add<PanelContainer>();
    panel->set_theme_kind("PopupPanel");
    auto* scroll = panel->add<ScrollArea>();
    scroll->set_horizontal_mode(ScrollArea::Mode::DISABLED);
    auto* column = scroll->add<VBoxContainer>();
    column->set_name("Entries");
    column->set_h_size_flags(SIZE_EXPAND_FILL);
    column->set_separation(2);
    for (size_t i = 0; i < _items.size(); ++i) {
        auto* b = column->add<Button>(_items[i].text);
        b->set_alignment(HAlign::LEFT);
        b->set_auto_translate(is_auto_translating());
        b->set_focus_mode(FocusMode::NONE);
        if (static_cast<int>(i) == _selected) b->set_text_color(theme_color("font_pressed_color"));
        const int index = static_cast<int>(i);
        // The signal goes out last, so a handler sees the new selection and a closed popup.
        b->pressed.connect(this, [this, index] {
            select(index);
            hide_popup();
            item_selected.emit(index);
        });
    }
    // Both are taken before the layer is moved into the tree, which leaves the local pointer
    // empty.
    _popup = layer.get();
    _popup_life = _popup->lifetime().watch();
    SceneTree::instance().root()->add_child(std::move(layer));
    // The new controls need a layout before their minimum sizes are read below.
    ui.update_layout();

    const Rect2 me = screen_rect();
    const Vec2 screen = ui.screen_size();
    const float want =
        column->combined_minimum_size().y + panel->theme_stylebox("panel").minimum_size().y;
    const float h = std::min(want, screen.y * MAX_HEIGHT_FRACTION);
    const float w = std::max(me.size.x, panel->combined_minimum_size().x);
    float top = me.end().y + 2;
    // On a screen 1000 high, a list wanting 900 gets 600. Below a button spanning 700 to 730 it
    // would start at 732 and pass 996, so it goes above, at 98.
    if (top + h > screen.y - 4) top = std::max(4.0f, me.position.y - h - 2);
    const float left = std::clamp(me.position.x, 4.0f, std::max(4.0f, screen.x - w - 4));
    scroll->set_custom_minimum_size({0, h - panel->theme_stylebox("panel").minimum_size().y});
    panel->set_position({left, top});
    panel->set_size({w, h});
    ui.update_layout();
    if (_selected >= 0) {
        const auto entries = column->child_controls();
        // Scrolling to the selected entry needs the final sizes, hence the layout just before.
        scroll->ensure_control_visible(entries[static_cast<size_t>(_selected)]);
    }
}

void OptionButton::hide_popup() {
    if (!_popup) return;
    OverlayLayer* p = _popup;
    // Cleared first, so a nested call returns at once.
    _popup = nullptr;
    if (_popup_life.expired()) return;
    // Freeing is deferred because this can run inside the signal of one of the popup's own
    // buttons; hiding it makes it disappear now.
    p->queue_free();
    p->set_visible(false);
}

void OptionButton::exit_tree() {
    hide_popup();
    Button::exit_tree();
}
