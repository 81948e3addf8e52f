/*
 * Shows the chosen row on the button and, on a press, builds the list as an overlay under the
 * scene root rather than under the button. A press on a row goes through pick, which selects,
 * closes and then emits. The labels and ids are parallel vectors, and the row buttons of an open
 * list follow the same order, so one index serves all three. Since the overlay is not a child of
 * the button, the destructor and exit_tree both close it.
 */
#include "client/ui/scroll_dropdown.h"

#include <algorithm>

#include "client/ui/ui_kit.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/backdrop.h"
#include "engine/ui/overlay_layer.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/scroll_area.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/vbox_container.h"

ScrollDropdown::ScrollDropdown() {
    set_alignment(HAlign::LEFT);
    set_clip_text(true, true);
    set_custom_minimum_size({0, float(UiKit::TOUCH_HEIGHT)});
    pressed.connect(this, [this] { open_list(); });
}

ScrollDropdown::~ScrollDropdown() {
    close_list();
}

void ScrollDropdown::add_item(std::string label, int64_t id) {
    // The id is pushed before the label, so the label count is still this row's index: a third row
    // added without an id gets 2.
    _ids.push_back(id >= 0 ? id : int64_t(_labels.size()));
    _labels.push_back(std::move(label));
    // After clear() nothing is selected, so the next row added is selected again.
    if (selected < 0) select(0);
}

void ScrollDropdown::clear() {
    _labels.clear();
    _ids.clear();
    selected = -1;
    set_text("");
}

void ScrollDropdown::select(int64_t index) {
    if (index < 0 || index >= item_count()) return;
    selected = index;
    _show_selected();
}

// Labels are stored untranslated, so a language change only needs this to run again.
void ScrollDropdown::_show_selected() {
    if (selected < 0 || selected >= item_count()) return;
    // The row is translated before the mark is put after it; the whole is no catalogue key.
    set_text(tr(_labels[size_t(selected)]) + "  v");
}

void ScrollDropdown::_translation_changed() {
    _show_selected();
    Button::_translation_changed();
}

std::string ScrollDropdown::get_item_text(int64_t index) const {
    if (index < 0 || index >= item_count()) return "";
    return _labels[size_t(index)];
}

int64_t ScrollDropdown::get_item_id(int64_t index) const {
    if (index < 0 || index >= item_count()) return -1;
    return _ids[size_t(index)];
}

// An index out of range does nothing and leaves the list open. The signal comes last, so a
// listener already finds the new selection and a closed list.
void ScrollDropdown::pick(int64_t index) {
    if (index < 0 || index >= item_count()) return;
    select(index);
    close_list();
    item_selected.emit(index);
}

Rect2 ScrollDropdown::list_rect(Rect2 button, Vec2 screen, int64_t rows) {
    const float width = std::max(button.size.x, MIN_LIST_WIDTH);
    const float wanted = float(std::max<int64_t>(rows, 0)) * (UiKit::TOUCH_HEIGHT + 2) + 16;
    // On a screen 400 high the list is at most 240 high, and further rows are reached by
    // scrolling.
    const float height = std::min(wanted, screen.y * MAX_HEIGHT_FRACTION);
    float top = button.end().y + 2;
    // For a button from y 300 to 340 on that screen, a 240 high list would end at 582, past 396,
    // so it goes above at 300 - 240 - 2 = 58. With too little room there either, it starts at
    // EDGE_GAP and may cover the button.
    if (top + height > screen.y - EDGE_GAP) {
        top = std::max(EDGE_GAP, button.position.y - height - 2);
    }
    // A list wider than the screen keeps its left edge on the screen.
    const float left = std::max(EDGE_GAP, std::min(button.position.x, screen.x - width - EDGE_GAP));
    return {left, top, width, height};
}

// The raw pointer alone is not enough: the layer may be freed from elsewhere, which the weak
// pointer shows.
bool ScrollDropdown::is_open() const {
    return _layer && !_layer_life.expired();
}

OverlayLayer* ScrollDropdown::list_layer() const {
    return is_open() ? _layer : nullptr;
}

void ScrollDropdown::open_list() {
    if (is_open() || _labels.empty() || !is_inside_tree()) return;
    Node* root = SceneTree::instance().root();
    if (!root) return;
    auto* layer = static_cast<OverlayLayer*>(
        root->add_child(std::make_unique<OverlayLayer>(LIST_LAYER, "DropdownList")));
    _layer = layer;
    _layer_life = layer->lifetime().watch();
    layer->set_theme(UiKit::theme());

    auto* veil = layer->root()->add<Backdrop>(Color(0, 0, 0, 0.35f));
    veil->set_anchors_and_offsets_preset(Preset::FULL_RECT);
    veil->clicked.connect(this, [this](MouseButton b) {
        if (b == MouseButton::LEFT) close_list();
    });

    const Rect2 r = list_rect(screen_rect(), UiRoot::instance().screen_size(), item_count());
    auto* panel = layer->root()->add<PanelContainer>();
    panel->set_anchors_preset(Preset::TOP_LEFT);
    panel->set_offsets(r.position.x, r.position.y, r.end().x, r.end().y);
    _list_scroll = panel->add<ScrollArea>();
    _list_scroll->set_horizontal_mode(ScrollArea::Mode::DISABLED);
    // Takes off again the 16 px that list_rect adds around the rows.
    _list_scroll->set_custom_minimum_size({r.size.x - 16, r.size.y - 16});
    auto* column = _list_scroll->add<VBoxContainer>();
    column->set_separation(2);
    column->set_h_size_flags(SIZE_EXPAND_FILL);
    _rows.clear();
    for (int64_t i = 0; i < item_count(); ++i) {
        auto* row = column->add<Button>(_labels[size_t(i)]);
        row->set_alignment(HAlign::LEFT);
        // Rows get the raw label and translate it only if the button itself does.
        row->set_auto_translate(is_auto_translating());
        row->set_custom_minimum_size({0, float(UiKit::TOUCH_HEIGHT)});
        if (i == selected) row->set_text_color(UiKit::GOLD);
        row->pressed.connect(this, [this, i] { pick(i); });
        _rows.push_back(row);
    }
    // Once the rows have their places, the selected one is brought into view.
    auto once = std::make_shared<Connection>();
    *once = SceneTree::instance().frame_ended.connect(this, [this, once] {
        // Runs for one frame only. The connection is shared because it is filled in after the
        // lambda has captured it.
        once->disconnect();
        // Scrolling to a row needs its final position, so the layout is brought up to date first.
        UiRoot::instance().update_layout();
        if (is_open() && selected >= 0 && size_t(selected) < _rows.size() && _list_scroll) {
            _list_scroll->ensure_control_visible(_rows[size_t(selected)]);
        }
    });
}

void ScrollDropdown::close_list() {
    // Freed at the end of the frame: a row's press may be what closes it.
    if (is_open()) _layer->queue_free();
    // Forgotten at once, although the layer lives until the frame ends, so the list can be opened
    // again straight away.
    _layer = nullptr;
    _layer_life.reset();
    _list_scroll = nullptr;
    _rows.clear();
}

void ScrollDropdown::exit_tree() {
    close_list();
    Button::exit_tree();
}
